#include "simulatedlogger.h"
#include "udevbed.h"

#include <utility>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// logdesk-cli watch as a process, its JSON lines read as they come.
class WatchProcess
{
public:
    explicit WatchProcess(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment(); // the test bed's too
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (env.contains(QStringLiteral("LSAN_OPTIONS")))
            env.insert(QStringLiteral("LSAN_OPTIONS"),
                       env.value(QStringLiteral("LSAN_OPTIONS")) + QStringLiteral(":print_suppressions=0"));
        m_process.setProcessEnvironment(env);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this]() {
            m_buffer += m_process.readAllStandardOutput();
            int end;
            while ((end = m_buffer.indexOf('\n')) >= 0) {
                m_lines.append(QJsonDocument::fromJson(m_buffer.left(end)).object());
                m_buffer.remove(0, end + 1);
            }
        });
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this]() { m_err += m_process.readAllStandardError(); });
        m_process.start(QStringLiteral(LOGDESK_CLI_PATH), QStringList{QStringLiteral("watch")} + args);
    }
    ~WatchProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // The next line whose "event" is the one given, waiting for it; the lines before it are passed.
    QJsonObject next(const QString& event, int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            while (m_read < m_lines.size()) {
                const QJsonObject line = m_lines.at(m_read++);
                if (line.value(QStringLiteral("event")).toString() == event)
                    return line;
            }
            QTest::qWait(20);
        }
        return QJsonObject();
    }

    // Stops it as a service manager would; its exit code.
    int terminate()
    {
        ::kill(pid_t(m_process.processId()), SIGTERM);
        QElapsedTimer clock;
        clock.start();
        while (m_process.state() != QProcess::NotRunning && clock.elapsed() < 10000)
            QTest::qWait(20);
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
                   ? m_process.exitCode()
                   : -1;
    }

    // Its exit code once it ends by itself; -1 when it does not within the time.
    int exitCode(int timeoutMs = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_process.state() != QProcess::NotRunning && clock.elapsed() < timeoutMs)
            QTest::qWait(20);
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
                   ? m_process.exitCode()
                   : -1;
    }

    QByteArray err() const { return m_err; }
    QByteArray rest() const { return m_buffer; }

private:
    QProcess m_process;
    QByteArray m_buffer;
    QByteArray m_err;
    QList<QJsonObject> m_lines;
    int m_read = 0;
};

} // namespace

// logdesk-cli watch on a mocked device tree (umockdev): simulated loggers served on the tty
// nodes' pseudo-terminals are plugged in and pulled out while the station runs.
class TestCliWatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reportsArrivalsAndRemovals();
    void downloadsEachLoggerAsItArrives();
    void configuresEachLoggerAfterItsDownload();
    void storesNoDownloadWithoutItsAlarmInformation();
    void findsAVolumeThatComesAfterThePort_data();
    void findsAVolumeThatComesAfterThePort();

private:
    // A simulated logger behind a new tty node; returns its USB device's syspath. Its volume is
    // volumes/<serial> unless volumeDir says otherwise, there volumeDelayMs after the port.
    QString plug(const QString& serial, const QString& bus, const QString& tty, int records,
                 const QList<FaultRule>& faults = {}, const QString& volumeDir = QString(), int volumeDelayMs = 0);

    std::unique_ptr<UdevBed> m_bed;
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<std::shared_ptr<SimulatedLogger>> m_loggers;
};

void TestCliWatch::init()
{
    m_bed = std::make_unique<UdevBed>();
    if (!m_bed->isValid())
        QSKIP("needs the umockdev preload library (run through umockdev-wrapper)");
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestCliWatch::cleanup()
{
    m_loggers.clear();
    m_bed.reset();
    m_dir.reset();
}

QString TestCliWatch::plug(const QString& serial, const QString& bus, const QString& tty, int records,
                           const QList<FaultRule>& faults, const QString& volumeDir, int volumeDelayMs)
{
    UsbSerialSpec spec;
    spec.serial = serial;
    spec.busName = bus;
    spec.ttyName = tty;
    SimulatorConfig config;
    config.serialNumber = serial;
    config.pastRecords = records;
    config.volumeDir = volumeDir.isEmpty() ? m_dir->filePath(QStringLiteral("volumes/") + serial) : volumeDir;
    config.volumeDelayMs = volumeDelayMs;
    config.faults = faults;
    auto logger = std::make_shared<SimulatedLogger>(config);
    const QString syspath = m_bed->plug(spec);
    if (!logger->plugInOn(m_bed->masterFd(spec), UdevBed::devNode(spec)))
        return QString();
    m_loggers.append(logger);
    return syspath;
}

void TestCliWatch::reportsArrivalsAndRemovals()
{
    const QString early = plug("EARLY-1", "1-1", "ttyACM0", 5); // already there when the watch starts
    WatchProcess watch({});
    QJsonObject line = watch.next("arrival");
    QCOMPARE(line.value("serialNumber").toString(), QString("EARLY-1"));
    QCOMPARE(line.value("port").toString(), QString("/dev/ttyACM0"));
    QCOMPARE(line.value("vendorId").toInt(), 0x2E88);
    QCOMPARE(line.value("productId").toInt(), 0x4608);

    QTest::qWait(300); // the watch's monitor is listening by now
    const QString later = plug("Later-2", "1-2", "ttyACM1", 5);
    line = watch.next("arrival");
    QCOMPARE(line.value("serialNumber").toString(), QString("Later-2"));
    QCOMPARE(line.value("port").toString(), QString("/dev/ttyACM1"));

    m_bed->unplug(early);
    line = watch.next("removal");
    QCOMPARE(line.value("serialNumber").toString(), QString("EARLY-1"));
    QCOMPARE(line.value("port").toString(), QString("/dev/ttyACM0"));

    QCOMPARE(watch.terminate(), 0);
    QVERIFY2(watch.rest().isEmpty(), watch.rest().constData()); // nothing half-written
    QVERIFY2(!watch.err().contains("ERROR"), watch.err().constData());
}

void TestCliWatch::downloadsEachLoggerAsItArrives()
{
    const QString history = m_dir->filePath("history");
    WatchProcess watch({"--download", "--save", "--history-dir", history, "--volume", m_dir->filePath("volumes")});
    QTest::qWait(500);

    // Two loggers at once: downloaded one after the other.
    plug("ST-A", "1-1", "ttyACM0", 40);
    plug("ST-B", "1-2", "ttyACM1", 25);
    QHash<QString, QJsonObject> downloads;
    for (int i = 0; i < 2; ++i) {
        const QJsonObject line = watch.next("download", 60000);
        QVERIFY2(!line.isEmpty(), watch.err().constData());
        downloads.insert(line.value("serialNumber").toString(), line);
    }
    for (const QJsonObject& d : std::as_const(downloads))
        QVERIFY2(d.value("outcome").toString() == QLatin1String("ok"), QJsonDocument(d).toJson().constData());
    QCOMPARE(downloads.value("ST-A").value("count").toInt(), 40);
    QCOMPARE(downloads.value("ST-B").value("count").toInt(), 25);
    QVERIFY(downloads.value("ST-B").value("summary").toObject().contains("verdict"));
    const QString saved = downloads.value("ST-A").value("history").toObject().value("file").toString();
    QVERIFY2(QFileInfo(saved).isFile(), qPrintable(saved));
    QCOMPARE(QDir(history).entryList({"*.d"}, QDir::Files).size(), 2);

    // A logger pulled out in the middle of its download: the outcome says so, and the station goes on.
    FaultRule slowMark;
    QString error;
    QVERIFY(FaultRule::parse("b3=delay:900", &slowMark, &error));
    const QString pulled = plug("ST-C", "1-3", "ttyACM2", 10, {slowMark});
    QVERIFY(!watch.next("arrival").isEmpty());
    QTest::qWait(400);
    m_bed->unplug(pulled);
    const QJsonObject line = watch.next("download", 60000);
    QCOMPARE(line.value("serialNumber").toString(), QString("ST-C"));
    QCOMPARE(line.value("outcome").toString(), QString("removed"));
    QVERIFY(line.contains("error"));
    QCOMPARE(QDir(history).entryList({"*.d"}, QDir::Files).size(), 2);

    plug("ST-D", "1-4", "ttyACM3", 3);
    const QJsonObject last = watch.next("download", 60000);
    QVERIFY2(last.value("outcome").toString() == QLatin1String("ok"), QJsonDocument(last).toJson().constData());
    QCOMPARE(watch.terminate(), 0);
}

// The station judges and stores by the same rule as the window and download: without the
// recording's alarm information there is no verdict and nothing enters the history.
void TestCliWatch::storesNoDownloadWithoutItsAlarmInformation()
{
    const QString history = m_dir->filePath("history");
    WatchProcess watch({"--download", "--save", "--history-dir", history, "--volume", m_dir->filePath("volumes")});
    QTest::qWait(500);
    FaultRule silentAlarmInfo;
    QString error;
    QVERIFY(FaultRule::parse("b4=none", &silentAlarmInfo, &error));
    plug("ST-U", "1-1", "ttyACM0", 8, {silentAlarmInfo});
    const QJsonObject line = watch.next("download", 60000);
    QVERIFY2(!line.isEmpty(), watch.err().constData());
    QCOMPARE(line.value("outcome").toString(), QString("failed"));
    QVERIFY2(line.value("count").toInt() == 8, QJsonDocument(line).toJson().constData());
    QCOMPARE(line.value("summary").toObject().value("verdict").toString(), QString("UNKNOWN"));
    QVERIFY(!line.contains("history"));
    QVERIFY2(line.value("error").toString().contains("alarmInfo"), qPrintable(line.value("error").toString()));
    QCOMPARE(QDir(history).entryList({"*.d"}, QDir::Files).size(), 0);
    QCOMPARE(watch.terminate(), 0);
}

// --volume DIR not there yet when the download begins: DIR comes with the volume, as the logger's
// own folder in it or as the one volume.
void TestCliWatch::findsAVolumeThatComesAfterThePort_data()
{
    QTest::addColumn<QString>("volumeDir"); // the logger's, under the test's folder
    QTest::newRow("own folder") << "volumes/LATE-1";
    QTest::newRow("the one volume") << "volumes";
}

void TestCliWatch::findsAVolumeThatComesAfterThePort()
{
    QFETCH(QString, volumeDir);
    WatchProcess watch({"--download", "--volume", m_dir->filePath("volumes")});
    plug("LATE-1", "1-1", "ttyACM0", 12, {}, m_dir->filePath(volumeDir), 1500);
    const QJsonObject line = watch.next("download", 60000);
    QVERIFY2(line.value("outcome").toString() == QLatin1String("ok"), QJsonDocument(line).toJson().constData());
    QCOMPARE(line.value("count").toInt(), 12);
    QCOMPARE(watch.terminate(), 0);
}

void TestCliWatch::configuresEachLoggerAfterItsDownload()
{
    const QString profile = m_dir->filePath("profile.json");
    QFile file(profile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"format": "logdesk-profile", "version": 1, "interval": 300, "highTemp": 8, "lowTemp": 2,
                   "startMode": 1, "description": "dispatch"})");
    file.close();

    // A bad profile ends the station at once, before any logger is touched.
    QFile bad(m_dir->filePath("bad.json"));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(R"({"format": "logdesk-profile", "version": 1, "interval": 7})");
    bad.close();
    WatchProcess refused({"--configure", bad.fileName()});
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY2(refused.err().contains("interval"), refused.err().constData());

    const QString history = m_dir->filePath("history");
    WatchProcess watch({"--download", "--save", "--history-dir", history, "--volume", m_dir->filePath("volumes"),
                        "--configure", profile, "--start"});
    QTest::qWait(500);
    plug("CF-A", "1-1", "ttyACM0", 30);
    const QJsonObject download = watch.next("download", 60000);
    QCOMPARE(download.value("outcome").toString(), QString("ok"));
    QCOMPARE(download.value("count").toInt(), 30);
    const QJsonObject configured = watch.next("configured", 60000);
    QVERIFY2(!configured.isEmpty(), watch.err().constData());
    QCOMPARE(configured.value("serialNumber").toString(), QString("CF-A"));
    QCOMPARE(configured.value("outcome").toString(), QString("ok"));
    QCOMPARE(configured.value("started").toBool(), true);
    QCOMPARE(configured.value("mismatch").toObject(), QJsonObject());
    // The data was kept before the logger was given its new settings.
    QCOMPARE(QDir(history).entryList({"*.d"}, QDir::Files).size(), 1);
    const LoggerSettings& s = m_loggers.last()->state().settings();
    QCOMPARE(int(s.intervalUnits), 60);
    QCOMPARE(int(s.highTemp), 800);
    QCOMPARE(int(s.lowTemp), 200);
    QCOMPARE(s.description, QByteArray("dispatch"));
    QCOMPARE(int(s.recording), 1);
    QCOMPARE(watch.terminate(), 0);

    // The audit trail has what the station did, in order, as write and start enter it.
    QFile audit(QDir(history).filePath("audit.jsonl"));
    QVERIFY(audit.open(QIODevice::ReadOnly));
    QStringList actions;
    QJsonObject changes;
    for (const QByteArray& line : audit.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty())
            continue;
        actions << o.value("action").toString();
        if (o.value("action").toString() == QLatin1String("settings-written")) {
            QCOMPARE(o.value("serial").toString(), QString("CF-A"));
            changes = o.value("changes").toObject();
        }
    }
    QCOMPARE(actions, QStringList({"download-saved", "settings-written", "recording-started"}));
    QCOMPARE(changes.value("description").toObject().value("new").toString(), QString("dispatch"));
    QVERIFY2(changes.contains("interval"), QJsonDocument(changes).toJson().constData());
}

QTEST_MAIN(TestCliWatch)
#include "tst_cli_watch.moc"
