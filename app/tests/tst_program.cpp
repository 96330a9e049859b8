// The program as a process: a second start raises the first and ends with 0; asked to stop by
// the system, it ends normally and writes its options. Each test has its own runtime folder, so
// nothing here meets a program the user runs.
#include <instanceguard.h>
#include <quitsignals.h>
#include <singleapplication.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <pthread.h>

class TestProgram : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void secondProgramRaisesTheFirstAndEndsWithZero();
    void terminationEndsNormallyAndKeepsTheOptions();
    void stopAskedForWhileStartingEndsTheEventLoop();

private:
    QProcessEnvironment environment() const;
    std::unique_ptr<QTemporaryDir> m_runtime;
    QByteArray m_oldRuntime;
};

void TestProgram::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void TestProgram::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    m_runtime.reset();
}

QProcessEnvironment TestProgram::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime->path());
    return env;
}

void TestProgram::secondProgramRaisesTheFirstAndEndsWithZero()
{
    // This process plays the first instance of the program.
    InstanceGuard first(QStringLiteral("myAppID"));
    QVERIFY(!first.isRunning());
    QWidget window;
    window.showMinimized();
    QVERIFY(window.isMinimized());
    QSignalSpy received(&first, &InstanceGuard::messageReceived);
    connect(&first, &InstanceGuard::messageReceived, &window, [&window] { SingleApplication::activate(&window); });

    QProcess second;
    second.setProcessEnvironment(environment());
    QSignalSpy finished(&second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    second.start(QStringLiteral(LOGDESK_PATH), QStringList());
    QVERIFY(finished.wait(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("raise_window_noop"));
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
}

void TestProgram::terminationEndsNormallyAndKeepsTheOptions()
{
    // A copy of the program in a folder of its own keeps its options there.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("logdesk"));
    QVERIFY(QFile::copy(QStringLiteral(LOGDESK_PATH), program));
    QProcess process;
    process.setProcessEnvironment(environment());
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start(program, QStringList());
    QVERIFY(process.waitForStarted(5000));
    // Running once it listens for a second instance.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(m_runtime->path()).entryList({QStringLiteral("*.socket")}, QDir::System).isEmpty(),
                             10000);
    process.terminate();
    QVERIFY(finished.wait(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QFile options(folder.filePath(QStringLiteral("options.xml")));
    QVERIFY(options.open(QIODevice::ReadOnly));
    QVERIFY(options.readAll().contains("<Geometry>"));
}

// The program is seen running (its instance socket listens) before it can take the signals: one
// that comes in that moment is held back and ends the event loop once it runs, as any other stop.
void TestProgram::stopAskedForWhileStartingEndsTheEventLoop()
{
#ifdef Q_OS_LINUX
    holdTerminationSignals();
    // To this thread: the test runner's own threads take process signals as crashes.
    QCOMPARE(::pthread_kill(::pthread_self(), SIGTERM), 0); // held: this process goes on
    QObject owner;
    quitOnTerminationSignals(&owner);
    QTimer::singleShot(20000, &owner, [] { QCoreApplication::exit(1); });
    QCOMPARE(QCoreApplication::exec(), 0);
#else
    QSKIP("stops come as window messages here");
#endif
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
