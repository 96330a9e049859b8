// Where the program keeps its options and History (next to a writable program, else in the
// user's folders; a demo beside them) and where it finds its manual.
#include <apppaths.h>
#include <manuallocator.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestFileLocations : public QObject
{
    Q_OBJECT
private slots:
    void writableProgramFolderIsPortable_data();
    void writableProgramFolderIsPortable();
    void unwritableProgramFolderUsesTheUserFolders();
    void installedProgramUsesTheUserFoldersEvenWhenWritable();
    void manualFileFollowsTheLanguage_data();
    void manualFileFollowsTheLanguage();
    void manualIsTakenFromTheFirstFolderHoldingIt();
};

void TestFileLocations::writableProgramFolderIsPortable_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("base");
    QTest::newRow("real") << false << "";
    QTest::newRow("demo") << true << "/demo";
}

void TestFileLocations::writableProgramFolderIsPortable()
{
    QFETCH(bool, demo);
    QFETCH(QString, base);
    QTemporaryDir app;
    const AppPaths paths(app.path(), QStringLiteral("/cfg"), QStringLiteral("/data"), demo);
    QVERIFY(paths.isPortable());
    QCOMPARE(paths.optionsFile(), app.path() + base + QStringLiteral("/options.xml"));
    QCOMPARE(paths.historyDir(), app.path() + base + QStringLiteral("/History"));
}

void TestFileLocations::unwritableProgramFolderUsesTheUserFolders()
{
    QTemporaryDir app;
    QVERIFY(QFile::setPermissions(app.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                  QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QString programDir = app.path();
    // The superuser writes anywhere; a folder of a process entry refuses even the superuser.
    if (QFileInfo(programDir).isWritable())
        programDir = QStringLiteral("/proc/1");
    QVERIFY(!QFileInfo(programDir).isWritable());

    const AppPaths real(programDir, QStringLiteral("/home/u/.config/logdesk"), QStringLiteral("/home/u/.local/share/logdesk"), false);
    QVERIFY(!real.isPortable());
    QCOMPARE(real.optionsFile(), QStringLiteral("/home/u/.config/logdesk/options.xml"));
    QCOMPARE(real.historyDir(), QStringLiteral("/home/u/.local/share/logdesk/History"));

    const AppPaths demo(programDir, QStringLiteral("/home/u/.config/logdesk"), QStringLiteral("/home/u/.local/share/logdesk"), true);
    QCOMPARE(demo.optionsFile(), QStringLiteral("/home/u/.config/logdesk/demo/options.xml"));
    QCOMPARE(demo.historyDir(), QStringLiteral("/home/u/.local/share/logdesk/demo/History"));

    QFile::setPermissions(app.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestFileLocations::installedProgramUsesTheUserFoldersEvenWhenWritable()
{
    // bin/ and share/logdesk/ side by side, as the package lays them out; writable, as for root.
    QTemporaryDir prefix;
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(prefix.path()).mkpath(QStringLiteral("share/logdesk")));
    const AppPaths paths(prefix.filePath(QStringLiteral("bin")), QStringLiteral("/cfg"), QStringLiteral("/data"), false);
    QVERIFY(!paths.isPortable());
    QCOMPARE(paths.optionsFile(), QStringLiteral("/cfg/options.xml"));
    QCOMPARE(paths.historyDir(), QStringLiteral("/data/History"));
}

void TestFileLocations::manualFileFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("file");
    QTest::newRow("CN") << "CN" << QString::fromUtf8("软件用户手册.pdf");
    QTest::newRow("EN") << "EN" << "Software User Manual.pdf";
    QTest::newRow("empty") << "" << "Software User Manual.pdf";
    // Only the exact code the language dialog stores selects the Chinese manual.
    QTest::newRow("cn") << "cn" << "Software User Manual.pdf";
}

void TestFileLocations::manualFileFollowsTheLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, file);
    QCOMPARE(ManualLocator::fileName(code), file);
}

void TestFileLocations::manualIsTakenFromTheFirstFolderHoldingIt()
{
    QTemporaryDir work, program, docs;
    const QStringList dirs{work.path(), program.path(), docs.path()};
    const QString english = QStringLiteral("Software User Manual.pdf");
    QCOMPARE(ManualLocator::find(QStringLiteral("EN"), dirs), QString());

    QFile(docs.filePath(english)).open(QIODevice::WriteOnly);
    QCOMPARE(ManualLocator::find(QStringLiteral("EN"), dirs), QFileInfo(docs.filePath(english)).absoluteFilePath());
    QFile(program.filePath(english)).open(QIODevice::WriteOnly);
    QCOMPARE(ManualLocator::find(QStringLiteral("EN"), dirs), QFileInfo(program.filePath(english)).absoluteFilePath());
    // The Chinese manual is a different file.
    QCOMPARE(ManualLocator::find(QStringLiteral("CN"), dirs), QString());
    // A folder of that name is not a manual.
    QVERIFY(QDir(work.path()).mkdir(english));
    QCOMPARE(ManualLocator::find(QStringLiteral("EN"), dirs), QFileInfo(program.filePath(english)).absoluteFilePath());
}

QTEST_GUILESS_MAIN(TestFileLocations)
#include "tst_filelocations.moc"
