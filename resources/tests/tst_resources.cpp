// Every image the style sheet and the windows name is compiled in and loads; the style sheet parses.

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
}

QString styleSheet()
{
    QFile file(QStringLiteral(":/image/black.css"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

} // namespace

class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void styleSheetImagesExist();
    void windowImagesLoad_data();
    void windowImagesLoad();
    void applicationIconHasTheTitleBarSize();
    void styleSheetParses();
};

void TestResources::styleSheetImagesExist()
{
    const QString css = styleSheet();
    QVERIFY(!css.isEmpty());
    // Plain Latin-1 text without a zero byte, which would cut the sheet short.
    QVERIFY(!css.contains(QChar(0)));

    // The four arrow images of the scroll bars are named by the sheet but are not resources:
    // those buttons show no image.
    const QSet<QString> arrows = {
        QStringLiteral(":/image/add-line_vertical.png"), QStringLiteral(":/image/add-line_horizontal.png"),
        QStringLiteral(":/image/sub-line_vertical.png"), QStringLiteral(":/image/sub-line_horizontal.png")};
    QSet<QString> named;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("url\\(([^)]+)\\)")).globalMatch(css);
    while (it.hasNext())
        named.insert(it.next().captured(1));
    QCOMPARE(named.size(), 15); // 3 title bar buttons x 2, the icon, the handle, 3 list arrows, 4 scroll arrows
    for (const QString &name : named) {
        if (arrows.contains(name)) {
            QVERIFY2(!QFile::exists(name), qPrintable(name));
            continue;
        }
        QVERIFY2(!QImage(name).isNull(), qPrintable(name));
    }
}

void TestResources::windowImagesLoad_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    // The header buttons name their icons with ":image/", the actions with ":/image/".
    for (const char *name : {"stop3", "download3", "history3", "export3", "parameter3", "options3", "help3", "exit3"})
        QTest::newRow(name) << QStringLiteral(":image/%1.png").arg(QLatin1String(name)) << 32;
    for (const char *name : {"exit3", "parameter", "download2", "history2", "options", "export", "csv", "pdf",
                             "stop2", "help"})
        QTest::newRow(name) << QStringLiteral(":/image/%1.png").arg(QLatin1String(name)) << 32;
    for (const char *name : {"minimize", "maximize", "close", "minimize2", "maximize2", "close2"})
        QTest::newRow(name) << QStringLiteral(":/image/%1.png").arg(QLatin1String(name)) << 16;
}

void TestResources::windowImagesLoad()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    const QImage image(name);
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(image.hasAlphaChannel());
}

void TestResources::applicationIconHasTheTitleBarSize()
{
    QImageReader reader(QStringLiteral(":/image/app.ico"));
    QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
    QSet<int> sizes;
    do {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        sizes.insert(image.width());
    } while (reader.jumpToNextImage());
    for (int size : {16, 20, 24, 32, 48, 256})
        QVERIFY2(sizes.contains(size), qPrintable(QString::number(size)));

    // The 20-pixel icon label gets its own drawing, not a scaled one.
    const QIcon icon(QStringLiteral(":/image/app.ico"));
    QCOMPARE(icon.actualSize(QSize(20, 20)), QSize(20, 20));
    QVERIFY(icon.availableSizes().contains(QSize(20, 20)));
}

void TestResources::styleSheetParses()
{
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    qApp->setStyleSheet(styleSheet());
    QPushButton close;
    close.setObjectName(QStringLiteral("titleBar_CloseButton"));
    close.ensurePolished();
    QPushButton plain;
    plain.ensurePolished();
    // The rules reach the buttons: the dark button with light text.
    const QColor text = plain.palette().color(QPalette::ButtonText);
    qInstallMessageHandler(previous);
    qApp->setStyleSheet(QString());
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
    QCOMPARE(text, QColor(0xF0, 0xF0, 0xF0));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
