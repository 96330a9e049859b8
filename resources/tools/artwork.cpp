// logdesk-artwork: turns the SVG drawings of resources/svg into the PNG and ICO files the program
// compiles in, at build time. It reads job files, one job a line:
//
//   png  <output> <drawing.svg> <size> [#from=#to ...]
//   ico  <output> <drawing.svg>@<size> [<drawing.svg>@<size> ...]
//
// <size> is "32" or "8x24". The optional colour pairs replace one colour of the drawing by another
// before it is rendered, so the light glyphs of the dark header and the dark glyphs of the light tool
// bar come from one drawing. Empty lines and lines starting with '#' are skipped. Outputs are written
// under --out-dir (folders are made), drawings are read from --svg-dir. Any failure ends the tool
// with a message and exit code 1.

#include <QBuffer>
#include <QByteArray>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>
#include <vector>

namespace {

// Carries a message from fail up to runJobFile, which prefixes the job file and line, and then to
// main, which prints it and exits with 1.
struct Failure {
    QString what;
};

[[noreturn]] void fail(const QString &what)
{
    throw Failure{what};
}

// "32" gives 32x32 and "8x24" gives 8x24; okH starts true because a single number parses no
// height. More than one 'x', non-numbers, and sides of zero, below zero or above 1024 all fail.
QSize parseSize(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false;
    bool okH = true;
    const int w = parts.value(0).toInt(&okW);
    const int h = parts.size() > 1 ? parts.value(1).toInt(&okH) : w;
    if (parts.size() > 2 || !okW || !okH || w <= 0 || h <= 0 || w > 1024 || h > 1024)
        fail(QStringLiteral("bad size \"%1\"").arg(text));
    return QSize(w, h);
}

QImage render(const QString &svgPath, const QSize &size, const QStringList &recolor)
{
    QFile file(svgPath);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1: %2").arg(svgPath, file.errorString()));
    QByteArray svg = file.readAll();
    // Recolouring is a text replacement on the SVG bytes before parsing, applied pair by pair in
    // the order given on the job line.
    for (const QString &pair : recolor) {
        const QStringList colours = pair.split(QLatin1Char('='));
        if (colours.size() != 2 || !colours[0].startsWith(QLatin1Char('#'))
            || !colours[1].startsWith(QLatin1Char('#')))
            fail(QStringLiteral("bad colour pair \"%1\" (expected #from=#to)").arg(pair));
        const QByteArray from = colours[0].toLatin1();
        // The colour must be present exactly or ignoring case, or the job fails; then both the
        // given spelling and its lower-case form are replaced, so "#FFFFFF" also catches
        // "#ffffff".
        if (!svg.contains(from) && !svg.toUpper().contains(from.toUpper()))
            fail(QStringLiteral("%1 has no colour %2 to replace").arg(svgPath, colours[0]));
        svg.replace(from, colours[1].toLatin1());
        svg.replace(from.toLower(), colours[1].toLatin1());
    }
    QSvgRenderer renderer;
    if (!renderer.load(svg) || !renderer.isValid())
        fail(QStringLiteral("%1 is not a drawing this tool can read").arg(svgPath));
    // Starts fully transparent so everything the drawing leaves unpainted keeps alpha 0, which
    // later sets the icon mask.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Ends painting before the image is returned, so the drawing is complete in it.
    painter.end();
    return image;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        fail(QStringLiteral("PNG encoding failed"));
    return bytes;
}

// A 32-bit bottom-up DIB with its AND mask, the form every icon reader accepts.
QByteArray dibBytes(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // Mask rows hold one bit per pixel padded to whole 4-byte words; for example, width 16 gives 4
    // bytes and width 48 gives 8.
    const int maskStride = ((w + 31) / 32) * 4;
    // Zero-filled, so header fields not set below and every mask bit start at 0.
    QByteArray bytes(40 + w * h * 4 + maskStride * h, '\0');
    uchar *p = reinterpret_cast<uchar *>(bytes.data());
    qToLittleEndian<quint32>(40, p);
    qToLittleEndian<qint32>(w, p + 4);
    qToLittleEndian<qint32>(h * 2, p + 8); // colour rows and mask rows
    qToLittleEndian<quint16>(1, p + 12);
    qToLittleEndian<quint16>(32, p + 14);
    qToLittleEndian<quint32>(static_cast<quint32>(w * h * 4 + maskStride * h), p + 20);
    uchar *pixels = p + 40;
    uchar *mask = pixels + w * h * 4;
    // DIB rows run bottom-up, so output row 0 takes the image's last scan line; each pixel is
    // stored as blue, green, red, alpha.
    for (int row = 0; row < h; ++row) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(h - 1 - row));
        for (int x = 0; x < w; ++x) {
            uchar *px = pixels + (row * w + x) * 4;
            px[0] = static_cast<uchar>(qBlue(line[x]));
            px[1] = static_cast<uchar>(qGreen(line[x]));
            px[2] = static_cast<uchar>(qRed(line[x]));
            px[3] = static_cast<uchar>(qAlpha(line[x]));
            // A fully transparent pixel sets its mask bit, highest bit first; for example, x = 10
            // sets 0x20 in byte 1 of the row.
            if (qAlpha(line[x]) == 0)
                mask[row * maskStride + x / 8] |= static_cast<uchar>(0x80 >> (x % 8));
        }
    }
    return bytes;
}

// The icon container: a directory of entries, small ones as DIBs, 256 pixels and up as PNG.
QByteArray icoBytes(const std::vector<QImage> &images)
{
    std::vector<QByteArray> entries;
    for (const QImage &image : images)
        entries.push_back(image.width() >= 256 ? pngBytes(image) : dibBytes(image));
    const int count = static_cast<int>(images.size());
    // A 6-byte header (type 1 and the count) is followed by one 16-byte directory entry per image;
    // image data follows in the same order, so with 3 images the first offset is 54.
    QByteArray out(6 + 16 * count, '\0');
    uchar *p = reinterpret_cast<uchar *>(out.data());
    qToLittleEndian<quint16>(1, p + 2);
    qToLittleEndian<quint16>(static_cast<quint16>(count), p + 4);
    quint32 offset = static_cast<quint32>(out.size());
    for (int i = 0; i < count; ++i) {
        uchar *e = p + 6 + 16 * i;
        const QImage &image = images[static_cast<size_t>(i)];
        // A side of 256 is written as 0 because the byte cannot hold it.
        e[0] = static_cast<uchar>(image.width() >= 256 ? 0 : image.width());
        e[1] = static_cast<uchar>(image.height() >= 256 ? 0 : image.height());
        qToLittleEndian<quint16>(1, e + 4);
        qToLittleEndian<quint16>(32, e + 6);
        qToLittleEndian<quint32>(static_cast<quint32>(entries[static_cast<size_t>(i)].size()), e + 8);
        qToLittleEndian<quint32>(offset, e + 12);
        offset += static_cast<quint32>(entries[static_cast<size_t>(i)].size());
    }
    for (const QByteArray &entry : entries)
        out += entry;
    return out;
}

void write(const QString &path, const QByteArray &bytes)
{
    // Makes any missing output folders first. QSaveFile writes to a temporary file and replaces
    // the target only on commit, so a failed job leaves the previous output in place.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        fail(QStringLiteral("cannot make the folder of %1").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void runJob(const QStringList &words, const QDir &svgDir, const QDir &outDir)
{
    // A job line is its kind, its output path taken relative to the output folder, and then the
    // fields of that kind.
    const QString kind = words.value(0);
    if (words.size() < 3)
        fail(QStringLiteral("a job needs a kind, an output and a drawing"));
    const QString output = outDir.filePath(words[1]);
    if (kind == QLatin1String("png")) {
        if (words.size() < 4)
            fail(QStringLiteral("a png job needs a size"));
        const QImage image = render(svgDir.filePath(words[2]), parseSize(words[3]), words.mid(4));
        write(output, pngBytes(image));
    } else if (kind == QLatin1String("ico")) {
        std::vector<QImage> images;
        for (const QString &part : words.mid(2)) {
            // The last '@' separates the drawing from the size, so a drawing path may contain '@';
            // at <= 0 rejects a missing '@' or an empty drawing name.
            const int at = part.lastIndexOf(QLatin1Char('@'));
            if (at <= 0)
                fail(QStringLiteral("bad icon entry \"%1\" (expected drawing.svg@size)").arg(part));
            const QSize size = parseSize(part.mid(at + 1));
            if (size.width() != size.height() || size.width() > 256)
                fail(QStringLiteral("icon entries are square and at most 256 pixels: %1").arg(part));
            // Icon entries are rendered with no colour replacement.
            images.push_back(render(svgDir.filePath(part.left(at)), size, {}));
        }
        write(output, icoBytes(images));
    } else {
        fail(QStringLiteral("unknown job kind \"%1\"").arg(kind));
    }
}

void runJobFile(const QString &path, const QDir &svgDir, const QDir &outDir)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    QTextStream in(&file);
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Counted before blank and comment lines are skipped, so messages name the line's real
        // position in the file.
        ++lineNo;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        try {
            // Splitting skips empty parts, so fields may be separated by several spaces.
            runJob(line.split(QLatin1Char(' '), Qt::SkipEmptyParts), svgDir, outDir);
        } catch (const Failure &f) {
            // Rethrown as "file:line: message" so main reports where the failing job is.
            fail(QStringLiteral("%1:%2: %3").arg(path).arg(lineNo).arg(f.what));
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders the SVG drawings named in job files to PNG and ICO files."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("svg-dir"), QStringLiteral("Folder of the drawings."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("out-dir"), QStringLiteral("Folder the outputs go to."),
                      QStringLiteral("dir")});
    parser.addPositionalArgument(QStringLiteral("jobs"), QStringLiteral("Job files."), QStringLiteral("jobs..."));
    parser.process(app);
    // Without both folders and at least one job file, the tool exits with 1 before doing any work.
    if (!parser.isSet(QStringLiteral("svg-dir")) || !parser.isSet(QStringLiteral("out-dir"))
        || parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "logdesk-artwork: --svg-dir, --out-dir and at least one job file are needed\n");
        return 1;
    }
    try {
        const QDir svgDir(parser.value(QStringLiteral("svg-dir")));
        const QDir outDir(parser.value(QStringLiteral("out-dir")));
        // Job files run in the order given; the first failure stops everything after it, while
        // outputs already written stay.
        for (const QString &jobs : parser.positionalArguments())
            runJobFile(jobs, svgDir, outDir);
    } catch (const Failure &f) {
        std::fprintf(stderr, "logdesk-artwork: %s\n", qPrintable(f.what));
        return 1;
    }
    return 0;
}
