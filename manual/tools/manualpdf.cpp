// logdesk-manual: renders a user manual written in Markdown into an A4 PDF at build time.
//
// The source begins with a block of settings between two "---" lines:
//   title: ...        the manual's title (cover, page headers, PDF title)
//   subtitle: ...     a line under the title on the cover
//   edition: ...      a line at the foot of the cover ("{version}" is replaced by --version)
//   contents: ...     the heading of the table of contents
//   page: ...         the page number text, "%1" the page and "%2" the number of pages
// Chapters are "#" headings (numbered 1, 2, ...), sections "##" (1.1, 1.2, ...), "###" unnumbered.
// An image written as ![text](icon:NAME) is the drawing svg/NAME.svg of the program's images, shown
// as the program shows it: light on the dark header colour when NAME ends in "3" (the file name of a
// header icon), else as drawn. An image written as ![text](shot:NAME) is the screenshot
// images/NAME.png next to the source, as wide as the text (at most a third of the page high).
//
// Cover, contents with page numbers, chapters; a header with the title and the chapter, the page
// number at the foot; headings never left alone at the foot of a page. Any failure (a missing font,
// an unreadable source, a PDF that cannot be written) ends the tool with a message and exit code 1.

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QAbstractTextDocumentLayout>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Failure {
    QString what;
};

[[noreturn]] void fail(const QString &what)
{
    throw Failure{what};
}

constexpr int kDpi = 300;
constexpr qreal kMm = kDpi / 25.4;
// Lengths in text formats (margins, padding, line spacing, image sizes) count in pixels of a 96 dpi
// screen; the layout scales them to the page.
constexpr qreal kDocMm = 96 / 25.4;
const QColor kAccent(0xDC, 0x50, 0x00);
const QColor kHeader(0x46, 0x46, 0x46);
const QColor kText(0x22, 0x22, 0x22);
const QColor kQuiet(0x77, 0x77, 0x77);

struct Settings {
    QString title, subtitle, edition, contents, page;
};

struct Fonts {
    QString body;
    QString mono;
};

struct Heading {
    int level = 0;
    QString number;
    QString text;
    int position = 0; // of its block in the content document
};

// Splits the settings block off the Markdown text.
QString takeSettings(const QString &source, Settings *settings, const QString &version)
{
    const QRegularExpression front(QStringLiteral("\\A---\\n(.*?)\\n---\\n"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = front.match(source);
    if (!m.hasMatch())
        fail(QStringLiteral("the source does not begin with a settings block between \"---\" lines"));
    for (const QString &line : m.captured(1).split(QLatin1Char('\n'))) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        const QString key = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed().replace(QLatin1String("{version}"), version);
        if (key == QLatin1String("title"))
            settings->title = value;
        else if (key == QLatin1String("subtitle"))
            settings->subtitle = value;
        else if (key == QLatin1String("edition"))
            settings->edition = value;
        else if (key == QLatin1String("contents"))
            settings->contents = value;
        else if (key == QLatin1String("page"))
            settings->page = value;
        else
            fail(QStringLiteral("unknown setting \"%1\"").arg(key));
    }
    if (settings->title.isEmpty() || settings->contents.isEmpty() || !settings->page.contains(QLatin1String("%1")))
        fail(QStringLiteral("the settings need a title, a contents heading and a page text with %1"));
    return source.mid(m.capturedLength()).replace(QLatin1String("{version}"), version);
}

QImage iconImage(const QString &svgDir, const QString &name)
{
    const QString path = svgDir + QLatin1Char('/') + name + QStringLiteral(".svg");
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        fail(QStringLiteral("the image %1 is not a drawing this tool can read").arg(path));
    const int px = 128;
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

// Header icons ("...3") are light glyphs; on paper they sit on a tile of the header's colour.
QImage headerTile(const QImage &glyph)
{
    QImage tile(glyph.size() * 3 / 2, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHeader);
    painter.drawRoundedRect(QRectF(tile.rect()), tile.width() * 0.14, tile.width() * 0.14);
    painter.drawImage((tile.width() - glyph.width()) / 2, (tile.height() - glyph.height()) / 2, glyph);
    return tile;
}

// Whether the format asks for a monospace family, by the single family or the list of them.
bool namesMonospace(const QTextCharFormat &format)
{
    QStringList families = format.fontFamilies().toStringList();
    families.append(format.stringProperty(QTextFormat::FontFamily));
    for (const QString &family : families) {
        if (family.contains(QLatin1String("mono"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QTextCharFormat charFormat(const QString &family, qreal points, bool bold, const QColor &colour)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setForeground(colour);
    return f;
}

// Screenshots: as wide as the text, never taller than a third of the page.
void placeShots(QTextDocument *doc, const QString &imageDir, qreal textWidth, qreal pageHeight)
{
    const QRegularExpression marker(QStringLiteral("\u2063shot:([A-Za-z0-9_-]+)\u2063"));
    for (;;) {
        const QTextCursor found = doc->find(marker);
        if (found.isNull())
            return;
        const QString name = marker.match(found.selectedText()).captured(1);
        const QString path = imageDir + QLatin1Char('/') + name + QStringLiteral(".png");
        const QImage shot(path);
        if (shot.isNull())
            fail(QStringLiteral("cannot read the screenshot %1").arg(path));
        const QUrl url(QStringLiteral("shot:") + name);
        doc->addResource(QTextDocument::ImageResource, url, shot);
        QTextImageFormat image;
        image.setName(url.toString());
        qreal w = textWidth;
        qreal h = w * shot.height() / shot.width();
        if (h > pageHeight / 3) {
            h = pageHeight / 3;
            w = h * shot.width() / shot.height();
        }
        image.setWidth(w);
        image.setHeight(h);
        QTextCursor cursor = found;
        cursor.removeSelectedText();
        cursor.insertImage(image);
    }
}

// The Markdown reader keeps only one image per paragraph, so images are written into the text as
// markers ("\u2063icon:NAME\u2063", see markImages) and put in place here.
void placeImages(QTextDocument *doc, const QString &svgDir)
{
    const QRegularExpression marker(QStringLiteral("\u2063icon:([A-Za-z0-9_-]+)\u2063"));
    for (;;) {
        const QTextCursor found = doc->find(marker);
        if (found.isNull())
            return;
        const QString name = marker.match(found.selectedText()).captured(1);
        QString drawing = name;
        const bool header = drawing.endsWith(QLatin1Char('3'));
        if (header)
            drawing.chop(1);
        const QImage glyph = iconImage(svgDir, drawing);
        const QUrl url(QStringLiteral("icon:") + name);
        doc->addResource(QTextDocument::ImageResource, url, header ? headerTile(glyph) : glyph);
        QTextImageFormat image;
        image.setName(url.toString());
        const qreal side = (header ? 8.0 : 5.0) * kDocMm;
        image.setWidth(side);
        image.setHeight(side);
        image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        QTextCursor cursor = found;
        cursor.removeSelectedText();
        cursor.insertImage(image);
    }
}

// ![text](icon:NAME) becomes a marker that placeImages turns into the image.
QString markImages(const QString &markdown)
{
    QString text = markdown;
    text.replace(QRegularExpression(QStringLiteral("!\\[[^\\]]*\\]\\(icon:([A-Za-z0-9_-]+)\\)")),
                 QStringLiteral("\u2063icon:\\1\u2063"));
    text.replace(QRegularExpression(QStringLiteral("!\\[[^\\]]*\\]\\(shot:([A-Za-z0-9_-]+)\\)")),
                 QStringLiteral("\u2063shot:\\1\u2063"));
    return text;
}

// Gives the imported Markdown the manual's look and numbers the headings.
// Lines of a set height, in points of the text's size, for blocks without pictures: lines as high
// as the font's own metrics came out a fraction of a point apart between toolkit versions, enough
// to move a page break.
void fixLineHeight(QTextBlockFormat *bf, qreal points, qreal factor)
{
    bf->setLineHeight(points * factor * 96 / 72, QTextBlockFormat::FixedHeight);
}

bool hasPicture(const QTextBlock &block)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            return true;
    }
    return false;
}

bool isCode(const QTextBlock &block)
{
    const QTextBlockFormat bf = block.blockFormat();
    return bf.hasProperty(QTextFormat::BlockCodeFence) || bf.nonBreakableLines();
}

// One toolkit version's Markdown reader ends a fenced code block with an empty line, the other's
// does not: the empty last line goes, so the pages break alike.
void dropEmptyCodeEnds(QTextDocument *doc)
{
    QList<int> ends;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (isCode(block) && block.text().isEmpty() && block.previous().isValid() && isCode(block.previous())
            && !(block.next().isValid() && isCode(block.next())))
            ends.prepend(block.position());
    }
    for (int position : ends) {
        QTextCursor cursor(doc->findBlock(position));
        cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

std::vector<Heading> styleContent(QTextDocument *doc, const Fonts &fonts)
{
    dropEmptyCodeEnds(doc);
    std::vector<Heading> headings;
    int chapter = 0;
    int section = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat bf = block.blockFormat();
        const int level = bf.headingLevel();
        if (level > 0) {
            QString number;
            if (level == 1) {
                number = QString::number(++chapter);
                section = 0;
            } else if (level == 2) {
                number = QStringLiteral("%1.%2").arg(chapter).arg(++section);
            }
            const QString text = block.text();
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            const qreal size = level == 1 ? 18 : level == 2 ? 13 : 11;
            const QColor colour = level == 1 ? kAccent : kText;
            cursor.setCharFormat(charFormat(fonts.body, size, true, colour));
            if (!number.isEmpty()) {
                QTextCursor at(block);
                at.insertText(number + QStringLiteral("  "), charFormat(fonts.body, size, true, colour));
            }
            bf.setTopMargin(level == 1 ? 9 * kDocMm : level == 2 ? 5.5 * kDocMm : 4 * kDocMm);
            bf.setBottomMargin(level == 1 ? 3.5 * kDocMm : 2 * kDocMm);
            fixLineHeight(&bf, size, 1.17);
            cursor.setBlockFormat(bf);
            if (level <= 2)
                headings.push_back({level, number, text, block.position()});
            continue;
        }
        if (isCode(block)) {
            bf.setBackground(QColor(0xF2, 0xF2, 0xF2));
            bf.setLeftMargin(2 * kDocMm);
            bf.setRightMargin(2 * kDocMm);
            bf.setTopMargin(0);
            // Air under the block, as under a paragraph.
            const bool lastLine = !(block.next().isValid() && isCode(block.next()));
            bf.setBottomMargin(lastLine ? 2.8 * kDocMm : 0);
            fixLineHeight(&bf, 8.5, 1.17);
            cursor.setBlockFormat(bf);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.setCharFormat(charFormat(fonts.mono, 8.5, false, kText));
            continue;
        }
        if (QTextList *list = block.textList()) {
            // Items close together, the list as a whole spaced like a paragraph.
            const bool last = list->itemNumber(block) == list->count() - 1;
            bf.setTopMargin(0);
            bf.setBottomMargin(last ? 2.8 * kDocMm : 1 * kDocMm);
        } else if (!cursor.currentTable()) {
            bf.setTopMargin(0);
            bf.setBottomMargin(2.8 * kDocMm);
        }
        if (bf.hasProperty(QTextFormat::BlockQuoteLevel) && bf.intProperty(QTextFormat::BlockQuoteLevel) > 0) {
            bf.setBackground(QColor(0xFB, 0xEE, 0xE6));
            bf.setLeftMargin(2 * kDocMm);
            bf.setRightMargin(0);
            bf.setTopMargin(1 * kDocMm);
            bf.setBottomMargin(3 * kDocMm);
            bf.setTextIndent(0);
        }
        if (hasPicture(block))
            bf.setLineHeight(1.3 * kDocMm, QTextBlockFormat::LineDistanceHeight);
        else
            fixLineHeight(&bf, 10, 1.544);
        cursor.setBlockFormat(bf);
        // Fragment by fragment: body text in the body font, code spans in the fixed one, images sized.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCursor span(doc);
            span.setPosition(fragment.position());
            span.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            const QTextCharFormat cf = fragment.charFormat();
            if (cf.isImageFormat())
                continue;
            const bool fixed = cf.fontFixedPitch() || cf.hasProperty(QTextFormat::FontFixedPitch)
                || namesMonospace(cf);
            QTextCharFormat f;
            f.setFontFamilies({fixed ? fonts.mono : fonts.body});
            f.setFontPointSize(fixed ? 9 : 10);
            if (fixed)
                f.setForeground(QColor(0x8A, 0x2E, 0x00));
            span.mergeCharFormat(f);
        }
    }

    // Tables: thin rules, a tinted header row that repeats on a new page, cells with air.
    for (QTextFrame *frame : doc->rootFrame()->childFrames()) {
        QTextTable *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat tf = table->format();
        tf.setBorder(0.6);
        tf.setBorderBrush(QColor(0xB0, 0xB0, 0xB0));
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setCellSpacing(0);
        tf.setCellPadding(1.5 * kDocMm);
        tf.setHeaderRowCount(1);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setTopMargin(0.5 * kDocMm);
        tf.setBottomMargin(4 * kDocMm);
        // A column that holds nothing but images (the buttons' icons) is only as wide as they are.
        QVector<QTextLength> widths;
        for (int col = 0; col < table->columns(); ++col) {
            bool imagesOnly = table->rows() > 1;
            for (int row = 1; row < table->rows() && imagesOnly; ++row) {
                const QTextTableCell cell = table->cellAt(row, col);
                QTextCursor c = cell.firstCursorPosition();
                c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
                const QString text = c.selectedText();
                imagesOnly = !text.trimmed().isEmpty() && text.trimmed().remove(QChar::ObjectReplacementCharacter).isEmpty();
            }
            widths << (imagesOnly ? QTextLength(QTextLength::FixedLength, 17 * kDocMm)
                                  : QTextLength(QTextLength::VariableLength, 0));
        }
        tf.setColumnWidthConstraints(widths);
        table->setFormat(tf);
        for (int row = 0; row < table->rows(); ++row) {
            for (int col = 0; col < table->columns(); ++col) {
                QTextTableCell cell = table->cellAt(row, col);
                QTextCharFormat cf = cell.format();
                if (row == 0)
                    cf.setBackground(QColor(0xEE, 0xEE, 0xEE));
                cell.setFormat(cf);
                QTextCursor c = cell.firstCursorPosition();
                c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                QTextCharFormat text;
                text.setFontPointSize(9);
                if (row == 0)
                    text.setFontWeight(QFont::Bold);
                c.mergeCharFormat(text);
                QTextBlockFormat bf = c.blockFormat();
                bf.setBottomMargin(0);
                if (hasPicture(c.block()))
                    bf.setLineHeight(0.4 * kDocMm, QTextBlockFormat::LineDistanceHeight);
                else
                    fixLineHeight(&bf, 9, 1.2);
                c.mergeBlockFormat(bf);
            }
        }
    }
    return headings;
}

qreal pageHeight(const QTextDocument &doc)
{
    return doc.pageSize().height();
}

int pageOf(const QTextDocument &doc, qreal y)
{
    return int(std::floor(y / pageHeight(doc)));
}

bool isHeading(const QTextBlock &block)
{
    return block.isValid() && block.blockFormat().headingLevel() > 0;
}

void setBreakBefore(const QTextBlock &block, bool on)
{
    QTextCursor cursor(block);
    QTextBlockFormat bf = block.blockFormat();
    bf.setPageBreakPolicy(on ? QTextFormat::PageBreak_AlwaysBefore : QTextFormat::PageBreak_Auto);
    cursor.setBlockFormat(bf);
}

// Starts a new page at `block`, taking along the headings right above it (a chapter heading and the
// first section heading stay together); a break set earlier on one of those moves to the first.
void breakBefore(QTextBlock block)
{
    while (isHeading(block.previous())) {
        setBreakBefore(block, false);
        block = block.previous();
    }
    setBreakBefore(block, true);
}

// Top of the content of `block` (below its top margin) and bottom of its second line.
qreal blockTop(const QTextDocument &doc, const QTextBlock &block)
{
    return doc.documentLayout()->blockBoundingRect(block).top() + block.blockFormat().topMargin();
}

qreal secondLineBottom(const QTextDocument &doc, const QTextBlock &block)
{
    const QRectF rect = doc.documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return rect.bottom();
    const QTextLine line = layout->lineAt(qMin(1, layout->lineCount() - 1));
    return rect.top() + line.y() + line.height();
}

bool atPageTop(const QTextDocument &doc, qreal y)
{
    return y - pageOf(doc, y) * pageHeight(doc) < 0.05 * pageHeight(doc);
}

// Finds the first place where a page ends badly and mends it; false when there is none.
// A heading must not end a page: it goes to the next page with the text it heads. A small table
// that would be split goes to the next page whole, with the short paragraph that introduces it.
bool mendOnePageEnd(QTextDocument *doc)
{
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (!isHeading(block) || !block.next().isValid())
            continue;
        const qreal top = blockTop(*doc, block);
        const QTextBlock next = block.next();
        if (isHeading(next))
            continue; // judged with the heading below it
        if (pageOf(*doc, secondLineBottom(*doc, next)) > pageOf(*doc, top) && !atPageTop(*doc, top)) {
            breakBefore(block);
            return true;
        }
    }
    const qreal half = 0.5 * pageHeight(*doc);
    for (QTextFrame *frame : doc->rootFrame()->childFrames()) {
        QTextTable *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        const QRectF rect = doc->documentLayout()->frameBoundingRect(table);
        const qreal top = rect.top() + table->format().topMargin();
        const qreal bottom = rect.bottom() - table->format().bottomMargin();
        if (rect.height() > half || pageOf(*doc, bottom - 1) == pageOf(*doc, top) || atPageTop(*doc, top))
            continue;
        const QTextBlock intro = doc->findBlock(table->firstPosition()).previous();
        if (intro.isValid() && !intro.textList() && intro.layout() && intro.layout()->lineCount() <= 3
            && !atPageTop(*doc, blockTop(*doc, intro))) {
            breakBefore(intro);
        } else {
            QTextTableFormat tf = table->format();
            tf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            table->setFormat(tf);
        }
        return true;
    }
    return false;
}

void mendPageEnds(QTextDocument *doc)
{
    for (int pass = 0; pass < 60 && mendOnePageEnd(doc); ++pass) {
    }
}

void drawPage(QPainter *painter, QTextDocument *doc, int page, const QRectF &body)
{
    painter->save();
    painter->translate(body.topLeft());
    const QRectF clip(0, page * pageHeight(*doc), body.width(), pageHeight(*doc));
    painter->translate(0, -clip.top());
    painter->setClipRect(clip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, kText);
    doc->documentLayout()->draw(painter, context);
    painter->restore();
}

void drawText(QPainter *painter, const QRectF &rect, int flags, const QString &text, const QString &family,
              qreal points, bool bold, const QColor &colour)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(rect, flags, text);
}

struct Manual {
    Settings settings;
    Fonts fonts;
    QString svgDir;
    QString imageDir; // the screenshots: images/ next to the source
    QString coverIcon;
};

void render(const Manual &m, const QString &markdown, const QString &output)
{
    QPdfWriter writer(output);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kDpi);
    writer.setTitle(m.settings.title);
    writer.setCreator(QStringLiteral("Logdesk"));
    const QRectF paper(0, 0, writer.width(), writer.height());
    const QRectF body = paper.adjusted(22 * kMm, 24 * kMm, -22 * kMm, -22 * kMm);

    QFont baseFont(m.fonts.body);
    baseFont.setPointSizeF(10);

    QTextDocument content;
    content.documentLayout()->setPaintDevice(&writer);
    content.setDefaultFont(baseFont);
    content.setDocumentMargin(0);
    content.setPageSize(body.size());
    content.setMarkdown(markImages(markdown), QTextDocument::MarkdownDialectGitHub);
    placeImages(&content, m.svgDir);
    // The document measures in pixels of a 96 dpi screen (kDocMm per millimetre).
    placeShots(&content, m.imageDir, body.width() / kMm * kDocMm, body.height() / kMm * kDocMm);
    const std::vector<Heading> headings = styleContent(&content, m.fonts);
    if (headings.empty())
        fail(QStringLiteral("the manual has no chapters"));
    mendPageEnds(&content);
    const int contentPages = content.pageCount();

    // The contents: one line per chapter and section, page numbers at the right.
    QTextDocument toc;
    toc.documentLayout()->setPaintDevice(&writer);
    toc.setDefaultFont(baseFont);
    toc.setDocumentMargin(0);
    toc.setPageSize(body.size());
    QTextCursor tc(&toc);
    QTextBlockFormat tocTitle;
    tocTitle.setBottomMargin(6 * kDocMm);
    tc.setBlockFormat(tocTitle);
    tc.insertText(m.settings.contents, charFormat(m.fonts.body, 18, true, kAccent));
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setCellPadding(0.8 * kDocMm);
    tf.setCellSpacing(0);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 10),
                                  QTextLength(QTextLength::PercentageLength, 80),
                                  QTextLength(QTextLength::PercentageLength, 10)});
    QTextTable *table = tc.insertTable(int(headings.size()), 3, tf);
    // First pass with placeholders to learn how many pages the contents take.
    auto fillToc = [&](int offset) {
        for (size_t i = 0; i < headings.size(); ++i) {
            const Heading &h = headings[i];
            const bool chapter = h.level == 1;
            const QTextCharFormat f = charFormat(m.fonts.body, chapter ? 10.5 : 9.5, chapter, kText);
            const int row = int(i);
            const QTextBlock headBlock = content.findBlock(h.position);
            const qreal y = content.documentLayout()->blockBoundingRect(headBlock).top()
                + headBlock.blockFormat().topMargin();
            const int page = pageOf(content, y) + 1 + offset;
            const QStringList cells = {h.number, h.text, QString::number(page)};
            for (int col = 0; col < 3; ++col) {
                QTextTableCell cell = table->cellAt(row, col);
                QTextCursor c = cell.firstCursorPosition();
                c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                c.removeSelectedText();
                QTextBlockFormat bf;
                bf.setAlignment(col == 2 ? Qt::AlignRight : Qt::AlignLeft);
                if (col < 2 && !chapter)
                    bf.setLeftMargin(col == 0 ? 4 * kDocMm : 0);
                bf.setTopMargin(chapter && row > 0 ? 2 * kDocMm : 0);
                fixLineHeight(&bf, chapter ? 10.5 : 9.5, 1.2);
                c.setBlockFormat(bf);
                c.insertText(cells[col], f);
            }
        }
    };
    fillToc(0);
    const int tocPages = toc.pageCount();
    const int offset = 1 + tocPages; // the cover, then the contents
    fillToc(offset);
    if (toc.pageCount() != tocPages)
        fail(QStringLiteral("the contents changed length while numbering"));
    const int total = offset + contentPages;

    QPainter painter;
    if (!painter.begin(&writer))
        fail(QStringLiteral("cannot write %1").arg(output));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    // Cover.
    {
        const qreal iconSide = 42 * kMm;
        const QRectF iconRect(body.left(), body.top() + 40 * kMm, iconSide, iconSide);
        QSvgRenderer icon(m.coverIcon);
        if (!icon.isValid())
            fail(QStringLiteral("the cover icon %1 is not a drawing this tool can read").arg(m.coverIcon));
        icon.render(&painter, iconRect);
        painter.fillRect(QRectF(body.left(), iconRect.bottom() + 12 * kMm, body.width(), 1.2 * kMm), kAccent);
        const QRectF titleRect(body.left(), iconRect.bottom() + 18 * kMm, body.width(), 40 * kMm);
        drawText(&painter, titleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m.settings.title,
                 m.fonts.body, 30, true, kText);
        const QRectF subRect(body.left(), titleRect.top() + 30 * kMm, body.width(), 30 * kMm);
        drawText(&painter, subRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m.settings.subtitle,
                 m.fonts.body, 14, false, kQuiet);
        const QRectF editionRect(body.left(), body.bottom() - 12 * kMm, body.width(), 12 * kMm);
        drawText(&painter, editionRect, Qt::AlignLeft | Qt::AlignBottom, m.settings.edition, m.fonts.body, 11, false,
                 kQuiet);
    }

    auto furniture = [&](int pageNumber, const QString &chapter) {
        const QRectF head(body.left(), 11 * kMm, body.width(), 7 * kMm);
        drawText(&painter, head, Qt::AlignLeft | Qt::AlignBottom, m.settings.title, m.fonts.body, 8, false, kQuiet);
        drawText(&painter, head, Qt::AlignRight | Qt::AlignBottom, chapter, m.fonts.body, 8, false, kQuiet);
        painter.fillRect(QRectF(body.left(), head.bottom() + 1.5 * kMm, body.width(), 0.25 * kMm),
                         QColor(0xC8, 0xC8, 0xC8));
        const QRectF foot(body.left(), paper.bottom() - 16 * kMm, body.width(), 6 * kMm);
        drawText(&painter, foot, Qt::AlignHCenter | Qt::AlignTop,
                 m.settings.page.arg(pageNumber).arg(total), m.fonts.body, 8, false, kQuiet);
    };

    for (int page = 0; page < tocPages; ++page) {
        writer.newPage();
        furniture(2 + page, m.settings.contents);
        drawPage(&painter, &toc, page, body);
    }

    // The chapter named in a page's header is the one the page begins in.
    std::vector<QString> chapterOfPage(static_cast<size_t>(contentPages));
    for (const Heading &h : headings) {
        if (h.level != 1)
            continue;
        const qreal top = blockTop(content, content.findBlock(h.position));
        const int page = pageOf(content, top) + (atPageTop(content, top) ? 0 : 1);
        for (int p = qMax(0, page); p < contentPages; ++p)
            chapterOfPage[size_t(p)] = h.number + QStringLiteral("  ") + h.text;
    }
    for (int page = 0; page < contentPages; ++page) {
        writer.newPage();
        furniture(offset + 1 + page, chapterOfPage[size_t(page)]);
        drawPage(&painter, &content, page, body);
    }
    if (!painter.end())
        fail(QStringLiteral("cannot finish %1").arg(output));
}

} // namespace

int main(int argc, char *argv[])
{
    // The text layout turns the document's screen pixels into the page's by the screen's DPI; the
    // offscreen screen reports 100 with one toolkit version and 96 with the other, which made every
    // margin and line distance 4% apart. The manual is laid out for 96, whatever the screen.
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a user manual written in Markdown into an A4 PDF."));
    parser.addHelpOption();
    const QCommandLineOption fontFile(QStringLiteral("font-file"), QStringLiteral("A font file to use (repeatable)."),
                                      QStringLiteral("file"));
    const QCommandLineOption font(QStringLiteral("font"), QStringLiteral("Family of the text."), QStringLiteral("family"));
    const QCommandLineOption mono(QStringLiteral("mono"), QStringLiteral("Family of commands and code."),
                                  QStringLiteral("family"));
    const QCommandLineOption svgDir(QStringLiteral("svg-dir"), QStringLiteral("Folder of the program's drawings."),
                                    QStringLiteral("dir"));
    const QCommandLineOption cover(QStringLiteral("cover-icon"), QStringLiteral("Drawing on the cover."),
                                   QStringLiteral("svg"));
    const QCommandLineOption version(QStringLiteral("program-version"), QStringLiteral("Version for {version}."),
                                     QStringLiteral("text"));
    parser.addOptions({fontFile, font, mono, svgDir, cover, version});
    parser.addPositionalArgument(QStringLiteral("source"), QStringLiteral("The manual in Markdown."));
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("The PDF to write."));
    parser.process(app);

    QString partial;
    try {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 2 || !parser.isSet(font) || !parser.isSet(svgDir) || !parser.isSet(cover))
            fail(QStringLiteral("usage: logdesk-manual --font FAMILY --svg-dir DIR --cover-icon SVG [--mono FAMILY] "
                                "[--font-file FILE]... SOURCE.md OUTPUT.pdf"));
        for (const QString &file : parser.values(fontFile)) {
            if (QFontDatabase::addApplicationFont(file) < 0)
                fail(QStringLiteral("cannot load the font file %1").arg(file));
        }
        Manual m;
        m.fonts.body = parser.value(font);
        m.fonts.mono = parser.isSet(mono) ? parser.value(mono) : m.fonts.body;
        for (const QString &family : {m.fonts.body, m.fonts.mono}) {
            if (!QFontDatabase().families().contains(family))
                fail(QStringLiteral("the font \"%1\" is not installed (scripts/install-deps.sh installs it)").arg(family));
        }
        m.svgDir = parser.value(svgDir);
        m.coverIcon = parser.value(cover);
        m.imageDir = QFileInfo(args[0]).absolutePath() + QStringLiteral("/images");
        QFile source(args[0]);
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
            fail(QStringLiteral("cannot read %1: %2").arg(args[0], source.errorString()));
        const QString markdown = takeSettings(QString::fromUtf8(source.readAll()), &m.settings, parser.value(version));
        const QString output = args[1];
        partial = output + QStringLiteral(".part");
        QFile::remove(partial);
        render(m, markdown, partial);
        QFile::remove(output);
        if (!QFile::rename(partial, output))
            fail(QStringLiteral("cannot move the finished manual to %1").arg(output));
    } catch (const Failure &f) {
        if (!partial.isEmpty())
            QFile::remove(partial);
        std::fprintf(stderr, "logdesk-manual: %s\n", qPrintable(f.what));
        return 1;
    }
    return 0;
}
