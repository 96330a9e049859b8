// The audit trail: the chain of a written trail, each kind of tampering named at its line, two
// processes appending at once, and a write that fails leaving the file as it was.

#include "audittrail.h"

#include "records.h"

#include <QtTest>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>

namespace {

const char kEmptySha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Runs as a child: appends count entries tagged with writer to the trail of folder. With a limit,
// the files this process writes may not grow beyond that many bytes (a full disk, in effect).
int childAppend(const QString& folder, const QString& writer, int count, qint64 limit)
{
    // RLIMIT_FSIZE makes a write past the limit raise SIGXFSZ, which by default ends the process;
    // ignoring it makes the write fail instead, so append can report the error and the child can
    // exit with 1, which failedWriteLeavesTheFileAsItWas expects.
    if (limit > 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{rlim_t(limit), rlim_t(limit)};
        setrlimit(RLIMIT_FSIZE, &r);
    }
    // Each entry carries its writer and a seq from 0 upward, so the parent can check that every
    // writer's entries appear in the order it appended them.
    for (int i = 0; i < count; ++i) {
        const AuditResult r = AuditTrail::append(folder, auditaction::exportWritten(),
                                                 {{QStringLiteral("writer"), writer}, {QStringLiteral("seq"), i}});
        // The error text goes to stderr, where the parent looks for "cannot be written".
        if (!r.ok) {
            fprintf(stderr, "%s\n", qPrintable(r.errorText));
            return 1;
        }
    }
    return 0;
}

// Splits the trail into its lines, dropping the empty piece after the final newline. Gives an
// empty list when the file cannot be opened.
QList<QByteArray> lines(const QString& folder)
{
    QFile f(AuditTrail::filePath(folder));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> l = f.readAll().split('\n');
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// Rewrites the trail from scratch, one '\n' after each line, so a tampered list replaces the file
// completely.
void writeLines(const QString& folder, const QList<QByteArray>& l)
{
    QFile f(AuditTrail::filePath(folder));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QByteArray& line : l)
        f.write(line + '\n');
}

} // namespace

class TestAuditTrail : public QObject
{
    Q_OBJECT
private slots:
    void writtenTrailIsChainedAndComplete();
    void tamperingIsNamedAtItsLine_data();
    void tamperingIsNamedAtItsLine();
    void twoProcessesAppendingKeepTheChain();
    void failedWriteLeavesTheFileAsItWas();
    void unusableFolderFailsClearly();
    void settingsChangesListOldAndNew();
};

void TestAuditTrail::writtenTrailIsChainedAndComplete()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("History")); // made on first use
    AuditTrail::setProgram(QStringLiteral("logdesk-test 9.99"));
    // A folder that does not exist yet counts as an intact, empty trail.
    QVERIFY(AuditTrail::verify(folder).intact); // no file yet: an empty trail
    QVERIFY(AuditTrail::append(folder, auditaction::downloadSaved(),
                               {{QStringLiteral("file"), QStringLiteral("a \"quoted\" 文件.d")},
                                {QStringLiteral("count"), 3}}).ok);
    QVERIFY(AuditTrail::append(folder, auditaction::historyDeleted(), {{QStringLiteral("file"), QStringLiteral("b.d")}}).ok);

    const QList<QByteArray> l = lines(folder);
    QCOMPARE(l.size(), 2);
    QVERIFY(l.at(0).startsWith("{\"time\":\""));
    const QJsonObject first = QJsonDocument::fromJson(l.at(0)).object();
    const QJsonObject second = QJsonDocument::fromJson(l.at(1)).object();
    // The first entry's prev holds the fixed start value. Each later prev is the hex SHA-256 of
    // the exact bytes of the line before it.
    QCOMPARE(first.value("prev").toString(), QString::fromLatin1(kEmptySha256));
    QCOMPARE(second.value("prev").toString(), AuditTrail::sha256Hex(l.at(0)));
    QVERIFY(QDateTime::fromString(first.value("time").toString(), Qt::ISODateWithMs).isValid());
    QVERIFY(first.value("time").toString().endsWith(QLatin1Char('Z')));
    QCOMPARE(first.value("program").toString(), QStringLiteral("logdesk-test 9.99"));
    QCOMPARE(first.value("user").toString(), AuditActor::current().user);
    QVERIFY(!first.value("user").toString().isEmpty());
    QVERIFY(first.contains("host") && first.contains("name"));
    QCOMPARE(first.value("file").toString(), QStringLiteral("a \"quoted\" 文件.d"));
    QCOMPARE(first.value("count").toInt(), 3);

    const AuditVerifyResult v = AuditTrail::verify(folder);
    QVERIFY(v.ok && v.intact);
    QCOMPARE(v.count, 2);
    const AuditReadResult r = AuditTrail::read(folder);
    QCOMPARE(r.entries.size(), 2);
    QCOMPARE(r.entries.at(1).action(), auditaction::historyDeleted());
    // Entries know their line in the file, counted from 1.
    QCOMPARE(r.entries.at(1).line, 2);
}

void TestAuditTrail::tamperingIsNamedAtItsLine_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("brokenLine");
    QTest::newRow("a value edited") << "edit 2" << 2;
    QTest::newRow("the last line edited") << "edit 4" << 4;
    QTest::newRow("a line removed") << "remove 2" << 2;
    QTest::newRow("the first line removed") << "remove 1" << 1;
    QTest::newRow("two lines swapped") << "swap 2" << 2;
    QTest::newRow("a line copied") << "copy 3" << 4;
    QTest::newRow("a line cut short") << "cut 3" << 3;
}

void TestAuditTrail::tamperingIsNamedAtItsLine()
{
    QFETCH(QString, change);
    QFETCH(int, brokenLine);
    QTemporaryDir dir;
    for (int i = 0; i < 4; ++i)
        QVERIFY(AuditTrail::append(dir.path(), auditaction::exportWritten(), {{QStringLiteral("seq"), i}}).ok);
    QList<QByteArray> l = lines(dir.path());
    const int n = change.section(QLatin1Char(' '), 1).toInt() - 1;
    const QString what = change.section(QLatin1Char(' '), 0, 0);
    // Entry i was appended with seq i, so the line at index n holds "seq":n and the edit changes
    // only that value.
    if (what == QLatin1String("edit"))
        l[n].replace("\"seq\":" + QByteArray::number(n), "\"seq\":7");
    else if (what == QLatin1String("remove"))
        l.removeAt(n);
    else if (what == QLatin1String("swap"))
        l.swapItemsAt(n, n + 1);
    else if (what == QLatin1String("copy"))
        l.insert(n + 1, l.at(n));
    else
        l[n].chop(10);
    // After tampering, verify must still succeed in reading the file (ok) while reporting it as
    // not intact.
    writeLines(dir.path(), l);
    const AuditVerifyResult v = AuditTrail::verify(dir.path());
    QVERIFY(v.ok);
    QVERIFY(!v.intact);
    QCOMPARE(v.brokenLine, brokenLine);
    QVERIFY2(v.reason.contains(QStringLiteral("line %1").arg(brokenLine)), qPrintable(v.reason));
}

// Two child processes of this same test binary each append 1000 entries at once. The trail must
// end up with all 2000 entries, still chained.
void TestAuditTrail::twoProcessesAppendingKeepTheChain()
{
    QTemporaryDir dir;
    constexpr int kEach = 1000;
    QList<QProcess*> writers;
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B")}) {
        auto* p = new QProcess(this);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--append"), dir.path(), name, QString::number(kEach)});
        writers.append(p);
    }
    for (QProcess* p : writers) {
        // Generous timeout: each append rewrites or locks the shared trail, and the two children
        // compete for it.
        QVERIFY(p->waitForFinished(240000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }
    const AuditVerifyResult v = AuditTrail::verify(dir.path());
    QVERIFY2(v.intact, qPrintable(v.reason));
    QCOMPARE(v.count, 2 * kEach);
    // Every entry there, each writer's in its own order.
    QHash<QString, int> next;
    for (const AuditEntry& e : AuditTrail::read(dir.path()).entries) {
        const QString writer = e.fields.value("writer").toString();
        QCOMPARE(e.fields.value("seq").toInt(), next.value(writer));
        next[writer] += 1;
    }
    QCOMPARE(next.value("A"), kEach);
    QCOMPARE(next.value("B"), kEach);
}

// A write that fails must leave the file byte for byte as before and still verifiable.
void TestAuditTrail::failedWriteLeavesTheFileAsItWas()
{
    QTemporaryDir dir;
    QVERIFY(AuditTrail::append(dir.path(), auditaction::exportWritten(), {{QStringLiteral("seq"), 0}}).ok);
    QFile f(AuditTrail::filePath(dir.path()));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // The disk fills up part-way through the next line.
    QProcess p;
    // The child may grow the file only 40 bytes past its current size. That is too little for
    // another entry, so the write fails part-way through the line.
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--append"), dir.path(), QStringLiteral("C"), QStringLiteral("1"),
             QString::number(before.size() + 40)});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY2(p.readAllStandardError().contains("cannot be written"), "the failure is told");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QVERIFY(AuditTrail::verify(dir.path()).intact);
}

// Two unusable folders, a plain file and a path beneath one, must both fail with Unwritable. Both
// error texts must mention the audit trail, and checkWritable must refuse them up front.
void TestAuditTrail::unusableFolderFailsClearly()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("plain")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    for (const QString& folder : {file.fileName(), dir.filePath(QStringLiteral("plain/sub"))}) {
        const AuditResult r = AuditTrail::append(folder, auditaction::exportWritten(), {});
        QVERIFY(!r.ok);
        QCOMPARE(r.error, AuditError::Unwritable);
        QVERIFY2(r.errorText.contains(QStringLiteral("audit trail")), qPrintable(r.errorText));
        QVERIFY(!AuditTrail::checkWritable(folder).ok);
    }
    // A trail that is a folder.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("h/audit.jsonl")));
    QVERIFY(!AuditTrail::checkWritable(dir.filePath(QStringLiteral("h"))).ok);
}

// deviceTime and writeFlag differ between a and b, yet only description and highTemp are expected
// among the changes. Each change holds the old and new value.
void TestAuditTrail::settingsChangesListOldAndNew()
{
    DeviceParam a;
    a.highTemp = 30;
    a.description = QStringLiteral("cold room");
    a.deviceTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    DeviceParam b = a;
    b.highTemp = 25.5;
    b.description = QStringLiteral("冷库");
    b.deviceTime = a.deviceTime.addSecs(5);
    b.writeFlag = 1;
    const QJsonObject changes = AuditTrail::settingsChanges(a, b);
    // QJsonObject keeps its keys sorted, so the expected list is in alphabetical order.
    QCOMPARE(changes.keys(), (QStringList{QStringLiteral("description"), QStringLiteral("highTemp")}));
    QCOMPARE(changes.value("highTemp").toObject().value("old").toDouble(), 30.0);
    QCOMPARE(changes.value("highTemp").toObject().value("new").toDouble(), 25.5);
    QCOMPARE(changes.value("description").toObject().value("new").toString(), QStringLiteral("冷库"));
}

// The binary also serves as the child writer: "--append folder writer count [limit]" runs
// childAppend and exits. Any other command line runs the tests.
int main(int argc, char* argv[])
{
    if (argc >= 5 && qstrcmp(argv[1], "--append") == 0) {
        QCoreApplication app(argc, argv);
        return childAppend(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]),
                           argc >= 6 ? atoll(argv[5]) : 0);
    }
    QCoreApplication app(argc, argv);
    TestAuditTrail test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_audittrail.moc"
