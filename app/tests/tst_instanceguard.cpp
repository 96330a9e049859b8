// One instance per user: a second guard finds the first and hands over its message; leftovers of
// a crash do not block the next start. Each test gets its own
// runtime folder, so nothing here meets a program the user runs.
#include <instanceguard.h>
#include <instancename.h>

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestInstanceGuard : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void secondGuardFindsTheFirstAndHandsOverItsMessage();
    void messageToNobodyFailsWithinItsTime();
    void leftoversOfACrashDoNotBlock();

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    QByteArray m_oldRuntime;
};

void TestInstanceGuard::init()
{
    m_runtime = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
}

void TestInstanceGuard::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
    m_runtime.reset();
}

void TestInstanceGuard::secondGuardFindsTheFirstAndHandsOverItsMessage()
{
    InstanceGuard first(QStringLiteral("tst-a"));
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &InstanceGuard::messageReceived);

    InstanceGuard second(QStringLiteral("tst-a"));
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage(QString::fromUtf8("raise_window_noop ü"), 3000));
    QCOMPARE(received.count(), 1);
    QCOMPARE(received.at(0).at(0).toString(), QString::fromUtf8("raise_window_noop ü"));

    // Another id is another program.
    InstanceGuard other(QStringLiteral("tst-b"));
    QVERIFY(!other.isRunning());
}

void TestInstanceGuard::messageToNobodyFailsWithinItsTime()
{
    // A lock held by a live process (this one) but no server: the message cannot be taken.
    QLockFile lock(instanceLockPath(QStringLiteral("tst-c")));
    QVERIFY(lock.tryLock(0));
    InstanceGuard second(QStringLiteral("tst-c"));
    QVERIFY(second.isRunning());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!second.sendMessage(QStringLiteral("hello"), 300));
    QVERIFY(timer.elapsed() < 3000);
}

void TestInstanceGuard::leftoversOfACrashDoNotBlock()
{
    // A lock written by a process that has ended, and its socket file.
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    QVERIFY(gone.waitForFinished(5000));
    const qint64 deadPid = gone.processId() ? gone.processId() : 999999;
    QFile lock(instanceLockPath(QStringLiteral("tst-d")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\ntst_instanceguard\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socket(instanceServerName(QStringLiteral("tst-d")));
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    InstanceGuard first(QStringLiteral("tst-d"));
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &InstanceGuard::messageReceived);
    InstanceGuard second(QStringLiteral("tst-d"));
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage(QStringLiteral("raise_window_noop"), 3000));
    QCOMPARE(received.count(), 1);
}

QTEST_MAIN(TestInstanceGuard)
#include "tst_instanceguard.moc"
