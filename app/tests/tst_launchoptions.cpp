// The program's own command-line options; everything else is the toolkit's and no error.
#include <launchoptions.h>

#include <QTest>

class TestLaunchOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestLaunchOptions::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("volume");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QString>("language");

    QTest::newRow("nothing") << QStringList{} << true << false << "" << "" << false << false << "";
    QTest::newRow("demo") << QStringList{"--demo"} << true << true << "" << "" << false << false << "";
    QTest::newRow("port and volume")
        << QStringList{"--port", "/dev/ttyUSB0", "--volume=/media/LOGGER"} << true << false << "/dev/ttyUSB0"
        << "/media/LOGGER" << false << false << "";
    QTest::newRow("toolkit options pass") << QStringList{"-platform", "offscreen", "-style", "fusion", "--demo"}
                                          << true << true << "" << "" << false << false << "";
    QTest::newRow("stray words pass") << QStringList{"file.d"} << true << false << "" << "" << false << false << "";
    QTest::newRow("version") << QStringList{"--version"} << true << false << "" << "" << true << false << "";
    QTest::newRow("help") << QStringList{"-h"} << true << false << "" << "" << false << true << "";
    QTest::newRow("help-all") << QStringList{"--help-all"} << true << false << "" << "" << false << true << "";
    QTest::newRow("port without its path") << QStringList{"--port"} << false << false << "" << "" << false << false << "";
    QTest::newRow("port with an empty path") << QStringList{"--port="} << false << false << "" << "" << false << false << "";
    QTest::newRow("language, any case") << QStringList{"--language", "cn"} << true << false << "" << "" << false
                                        << false << "CN";
    QTest::newRow("language not offered") << QStringList{"--language=de"} << false << false << "" << "" << false
                                          << false << "";
    QTest::newRow("language without its code") << QStringList{"--language"} << false << false << "" << "" << false
                                               << false << "";
    QTest::newRow("demo and port") << QStringList{"--demo", "--port", "/dev/pts/3"} << false << true << "/dev/pts/3"
                                   << "" << false << false << "";
}

void TestLaunchOptions::parse()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(bool, demo);
    QFETCH(QString, port);
    QFETCH(QString, volume);
    QFETCH(bool, version);
    QFETCH(bool, help);
    QFETCH(QString, language);
    args.prepend(QStringLiteral("logdesk"));
    const LaunchOptions options = LaunchOptions::parse(args);
    QCOMPARE(options.ok, ok);
    QCOMPARE(options.error.isEmpty(), ok);
    if (!ok)
        return;
    QCOMPARE(options.demo, demo);
    QCOMPARE(options.port, port);
    QCOMPARE(options.volume, volume);
    QCOMPARE(options.version, version);
    QCOMPARE(options.help, help);
    QCOMPARE(options.language, language);
}

QTEST_GUILESS_MAIN(TestLaunchOptions)
#include "tst_launchoptions.moc"
