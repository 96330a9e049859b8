// Several processes saving into one History folder at once: the program, the command-line tool
// and a station may all store the same recording at the same moment.
#include "folderlock.h"
#include "historyindex.h"
#include "historystore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

constexpr qint64 kStart = 1704067200; // 2024-01-01 00:00:00 UTC
const char kSaveOption[] = "--save-after-go";

Download recording()
{
    Download d;
    d.device.serialNumber = QStringLiteral("SN1");
    d.device.deviceId = 7;
    d.downloadedAt = kStart + 86400;
    for (int i = 0; i < 200; ++i) {
        d.times.append(kStart + 30 * qint64(i));
        d.temperatures.append(20 + i % 7);
        d.humidities.append(40 + i % 9);
    }
    return d;
}

// The child: says it is ready, waits for a line on its standard input, saves, prints the file.
int saveAfterGo(const QString& folder)
{
    const Download d = recording();
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    const HistorySaveResult r = HistoryStore::save(d, folder);
    std::cout << (r.ok ? "saved " : "failed ") << r.filePath.toStdString() << std::endl;
    return r.ok ? 0 : 1;
}

} // namespace

class TestHistoryConcurrency : public QObject
{
    Q_OBJECT
private slots:
    void twoSavesOfOneRecordingAtOnceKeepOne();
    void folderLockIsHeldByOneAtATime();
};

void TestHistoryConcurrency::twoSavesOfOneRecordingAtOnceKeepOne()
{
    constexpr int kRounds = 50;
    constexpr int kSavers = 2;
    for (int round = 0; round < kRounds; ++round) {
        // In memory where the system has it: no disk to wait for, so the saves meet.
        QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/historyconcurrency-XXXXXX")
                                                                      : QDir::tempPath() + QStringLiteral("/historyconcurrency-XXXXXX"));
        const QString folder = dir.filePath(QStringLiteral("History"));
        QProcess savers[kSavers];
        for (QProcess& p : savers) {
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p.start(QCoreApplication::applicationFilePath(), {QLatin1String(kSaveOption), folder});
            QVERIFY(p.waitForStarted(30000));
        }
        for (QProcess& p : savers) {
            while (!p.canReadLine())
                QVERIFY2(p.waitForReadyRead(30000), "a saver never got ready");
            QCOMPARE(p.readLine().trimmed(), QByteArray("ready"));
        }
        // All go at once.
        for (QProcess& p : savers)
            p.write("go\n");
        for (QProcess& p : savers)
            QVERIFY(p.waitForBytesWritten(30000));
        for (QProcess* p = savers; p != savers + kSavers; ++p) {
            QVERIFY(p->waitForFinished(60000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, p->readAll().constData());
        }
        // One download of the recording stays, whole; nothing else is left.
        QStringList mine;
        for (const HistoryEntry& e : HistoryStore::catalog(folder)) {
            if (e.serialNumber == QLatin1String("SN1"))
                mine << e.filePath;
        }
        QVERIFY2(mine.size() == 1, qPrintable(QStringLiteral("round %1: %2 files").arg(round).arg(mine.size())));
        QCOMPARE(HistoryStore::open(mine.first()).download, recording());
        // No temporary file or lock left behind; the folder's index stays.
        QCOMPARE(QDir(folder).entryList({QStringLiteral(".*")}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{HistoryIndex::fileName()});
    }
}

void TestHistoryConcurrency::folderLockIsHeldByOneAtATime()
{
    QTemporaryDir dir;
    FolderLock first(dir.path());
    QVERIFY(first.lock());
    QVERIFY(first.isLocked());
    FolderLock second(dir.path());
    QVERIFY(!second.lock(100));
    QVERIFY2(second.errorString().contains(QStringLiteral("busy")), qPrintable(second.errorString()));
    first.unlock();
    QVERIFY(second.lock(100));
    QVERIFY(QFileInfo::exists(dir.filePath(FolderLock::fileName())));
    second.unlock();
    QVERIFY(!QFileInfo::exists(dir.filePath(FolderLock::fileName())));

    // A folder that takes no files cannot be locked, and says why.
    FolderLock missing(dir.filePath(QStringLiteral("missing")));
    QVERIFY(!missing.lock(100));
    QVERIFY(!missing.errorString().isEmpty());
}

int main(int argc, char* argv[])
{
    if (argc == 3 && qstrcmp(argv[1], kSaveOption) == 0) {
        QCoreApplication app(argc, argv);
        return saveAfterGo(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestHistoryConcurrency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historyconcurrency.moc"
