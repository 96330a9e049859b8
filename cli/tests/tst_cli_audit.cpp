/*
 * Qt Test suite that drives the command-line tool against one simulated logger, shared by every
 * test, and checks the audit trail the tool keeps in the History folder. The first test runs a
 * fixed chain of commands and then reads the trail entry by entry, so the order of those commands
 * fixes the indices it checks. It ends by editing the trail by hand and expecting verify to name
 * the line. The second test edits copies of one saved download with SQL and expects verify, list,
 * show, export and sign to tell them apart. The third makes the trail unwritable and expects each
 * action to be refused without effect.
 */
#include "clitestutil.h"

#include <simulatedlogger.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The audit trail, record fingerprints and sign-off end to end: logdesk-cli acts on a simulated
// logger and its History, then lists and verifies the trail, verifies and signs stored downloads,
// and refuses to act when the trail cannot be written.
class TestCliAudit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyActionIsInTheTrail();
    void changedRecordsAreFoundAndNotSigned();
    void unwritableTrailStopsTheAction();

private:
    // These arguments point the tool at the simulated logger, and each test appends its command
    // after them.
    QStringList logger() const { return {"--port", m_logger->portPath(), "--volume", m_logger->volumePath()}; }
    QTemporaryDir m_dir;
    QString m_history;
    std::unique_ptr<SimulatedLogger> m_logger;
};

namespace {

// Reads JSON Lines output, one object per non-empty line. A line that is not a JSON object still
// counts, as an empty object, so size checks see it.
QList<QJsonObject> jsonLines(const QByteArray& text)
{
    QList<QJsonObject> out;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty())
            out << QJsonDocument::fromJson(line).object();
    return out;
}

QStringList actions(const QList<QJsonObject>& entries)
{
    QStringList out;
    for (const QJsonObject& e : entries)
        out << e.value("action").toString();
    return out;
}

// Needs pdftotext on the PATH. If it is missing or fails, the text is empty and the contains
// checks fail.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every text cell of the spreadsheet's Summary sheet, read back with openpyxl.
QStringList summaryCells(const QString& path)
{
    QProcess p;
    // The script prints the string cells as one JSON array on standard output. If Python or
    // openpyxl fails, the output does not parse and the list is empty.
    p.start(QStringLiteral("/usr/bin/python3"),
            {"-c", "import json, sys, openpyxl\n"
                   "wb = openpyxl.load_workbook(sys.argv[1])\n"
                   "print(json.dumps([c for r in wb['Summary'].iter_rows(values_only=True) for c in r "
                   "if isinstance(c, str)]))\n",
             path});
    p.waitForFinished(60000);
    QStringList out;
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        out << v.toString();
    return out;
}

QStringList historyFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.d")}, QDir::Files);
}

// Runs SQL on a history file, as someone with a database editor would.
bool tamper(const QString& path, const QString& sql)
{
    // The inner scope destroys the connection handle before removeDatabase, which Qt needs in
    // order to drop the named connection cleanly. Because the name is fixed, calls must not
    // overlap.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    return ok;
}

} // namespace

void TestCliAudit::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_history = m_dir.filePath(QStringLiteral("History"));
    SimulatorConfig config;
    // One logger serves every test, with 300 past records to download.
    config.pastRecords = 300;
    config.recording = 0;
    m_logger = makeLogger(config);
    QVERIFY(m_logger);
}

void TestCliAudit::everyActionIsInTheTrail()
{
    const QString h = m_history;
    // Every command gets the same History folder, so all their actions land in one trail.
    CliRun run = runCli(logger() << "write" << "highTemp=31.5" << "--history-dir" << h);
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    run = runCli(logger() << "start" << "--history-dir" << h);
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    run = runCli(logger() << "stop" << "--history-dir" << h);
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QString pdf = m_dir.filePath(QStringLiteral("a.pdf"));
    run = runCli(logger() << "download" << "--save" << "--pdf" << pdf << "--history-dir" << h);
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    // Later commands name the saved record by its bare file name together with --history-dir.
    const QString file = QFileInfo(run.json().value("history").toObject().value("file").toString()).fileName();
    const int count = run.json().value("summary").toObject().value("count").toInt();
    // The comment holds a comma and non-ASCII text, and it must come back unchanged from the JSON,
    // the PDF and the spreadsheet.
    run = runCli({"history", "sign", file, "--meaning", "approved", "--comment", "released, 温度 ok", "--history-dir", h});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QCOMPARE(run.json().value("meaning").toString(), QStringLiteral("approved"));
    QCOMPARE(run.json().value("comment").toString(), QStringLiteral("released, 温度 ok"));
    // The reports of the signed record: fingerprint, integrity and the sign-off.
    const QString signedPdf = m_dir.filePath(QStringLiteral("signed.pdf"));
    const QString signedXlsx = m_dir.filePath(QStringLiteral("signed.xlsx"));
    run = runCli({"history", "export", file, "--pdf", signedPdf, "--xlsx", signedXlsx, "--history-dir", h});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QString report = pdfText(signedPdf);
    QVERIFY2(report.contains(QStringLiteral("Record intact since it was saved at")), qPrintable(report.left(3000)));
    QVERIFY(report.contains(QStringLiteral("released, 温度 ok")) && report.contains(QStringLiteral("Approved")));
    const QStringList book = summaryCells(signedXlsx);
    QVERIFY(book.contains(QStringLiteral("Approved")));
    run = runCli({"history", "delete", file, "--history-dir", h});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());

    run = runCli({"audit", "list", "--history-dir", h});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QList<QJsonObject> entries = jsonLines(run.out);
    // There are nine entries in command order. The download with --pdf adds download-saved and
    // export-written, and the export with --pdf and --xlsx adds two export-written entries. So
    // indices 3, 4, 5 and 8 below are the save, its PDF, the sign-off and the delete.
    QCOMPARE(actions(entries), (QStringList{"settings-written", "recording-started", "recording-stopped",
                                            "download-saved", "export-written", "review-signed", "export-written",
                                            "export-written", "history-deleted"}));
    const QJsonObject changes = entries.at(0).value("changes").toObject();
    QCOMPARE(changes.value("highTemp").toObject().value("new").toDouble(), 31.5);
    QVERIFY(changes.value("highTemp").toObject().contains("old"));
    // The first entry records highTemp with its old and new values, and deviceTime must not appear
    // among the changes.
    QVERIFY(!changes.contains("deviceTime"));
    for (const QJsonObject& e : entries) {
        QCOMPARE(e.value("program").toString().section(' ', 0, 0), QStringLiteral("logdesk-cli"));
        QVERIFY(!e.value("user").toString().isEmpty());
        // Every entry, the first included, has a 64-character prev, the length of a hex SHA-256
        // digest.
        QCOMPARE(e.value("prev").toString().size(), 64);
    }
    const QString fingerprint = entries.at(3).value("fingerprint").toString();
    QCOMPARE(fingerprint.size(), 64);
    QCOMPARE(entries.at(3).value("count").toInt(), count);
    QCOMPARE(entries.at(4).value("format").toString(), QStringLiteral("pdf"));
    QFile exported(pdf);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    // The logged sha256 must equal a hash of the PDF on disk, computed here independently.
    QCOMPARE(entries.at(4).value("sha256").toString(),
             QString::fromLatin1(QCryptographicHash::hash(exported.readAll(), QCryptographicHash::Sha256).toHex()));
    QCOMPARE(entries.at(5).value("fingerprint").toString(), fingerprint);
    QCOMPARE(entries.at(5).value("meaning").toString(), QStringLiteral("approved"));
    QCOMPARE(entries.at(5).value("comment").toString(), QStringLiteral("released, 温度 ok"));
    // The delete entry carries the save's fingerprint, which ties both entries to one record.
    QCOMPARE(entries.at(8).value("fingerprint").toString(), fingerprint);
    // Entry 6 is the first export of the signed record, and it names the record by file name.
    QCOMPARE(entries.at(6).value("file").toString(), file);

    run = runCli({"audit", "list", "--action", "review-signed", "--since", "2000-01-01", "--history-dir", h});
    QCOMPARE(jsonLines(run.out).size(), 1);
    // A since date far in the future matches nothing, which gives exit 0 and empty output rather
    // than an error.
    run = runCli({"audit", "list", "--since", "2999-01-01T00:00:00Z", "--history-dir", h});
    QVERIFY2(run.exitCode == 0 && run.out.isEmpty(), run.describe());

    run = runCli({"audit", "verify", "--history-dir", h});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QCOMPARE(run.json().value("entries").toInt(), 9);
    QCOMPARE(run.json().value("state").toString(), QStringLiteral("intact"));

    // The sign-off edited by hand: verify names its line.
    QFile trail(QDir(h).filePath(QStringLiteral("audit.jsonl")));
    QVERIFY(trail.open(QIODevice::ReadOnly));
    QByteArray text = trail.readAll();
    trail.close();
    text.replace("\"approved\"", "\"rejected\"");
    QVERIFY(trail.open(QIODevice::WriteOnly | QIODevice::Truncate));
    trail.write(text);
    trail.close();
    run = runCli({"audit", "verify", "--history-dir", h});
    QVERIFY2(run.finished && run.exitCode == 7, run.describe());
    QCOMPARE(run.json().value("line").toInt(), 6);
    QVERIFY2(run.err.contains("line 6"), run.err.constData());
}

void TestCliAudit::changedRecordsAreFoundAndNotSigned()
{
    QTemporaryDir dir;
    const QString h = dir.filePath(QStringLiteral("History"));
    CliRun run = runCli(logger() << "download" << "--save" << "--history-dir" << h);
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    const QString path = run.json().value("history").toObject().value("file").toString();
    const QString copy = dir.filePath(QStringLiteral("copy.d"));
    QString fingerprint;

    struct Case {
        const char* name;
        QString sql;
    };
    // VACUUM rewrites the file without changing its content, so the copy must stay intact. Each
    // other case changes one stored value and must read as modified.
    const Case cases[] = {
        {"untouched after a vacuum", QStringLiteral("VACUUM")},
        {"catalog verdict flipped", QStringLiteral("UPDATE meta SET value = CASE value WHEN 'OK' THEN 'ALARM' ELSE 'OK' END "
                                                   "WHERE key = 'verdict'")},
        {"record field changed", QStringLiteral("UPDATE device SET value = value + 10 WHERE field = 'highTemp'")},
        {"unreadable count changed", QStringLiteral("UPDATE meta SET value = value + 1 WHERE key = 'unreadable_rows'")},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy of the saved file, so changes from earlier cases do
        // not pile up.
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
        QVERIFY2(tamper(copy, c.sql), c.name);
        // The original and the copy are verified together, one JSON line each. Both report the
        // same stored fingerprint while only the copy's state changes.
        run = runCli({"history", "verify", path, copy, "--history-dir", h});
        const QList<QJsonObject> states = jsonLines(run.out);
        QCOMPARE(states.size(), 2);
        QCOMPARE(states.at(0).value("state").toString(), QStringLiteral("intact"));
        const bool vacuum = QByteArray(c.name).startsWith("untouched");
        QCOMPARE(states.at(1).value("state").toString(), vacuum ? QStringLiteral("intact") : QStringLiteral("modified"));
        QCOMPARE(states.at(1).value("fingerprint").toString(), states.at(0).value("fingerprint").toString());
        QVERIFY2(run.exitCode == (vacuum ? 0 : 7), c.name);
        fingerprint = states.at(0).value("fingerprint").toString();
    }
    // The last one stays modified: it is marked in list and show, and cannot be signed.
    QVERIFY(QFile::rename(copy, QDir(h).filePath(QStringLiteral("changed.d"))));
    run = runCli({"history", "list", "--history-dir", h});
    QStringList listed;
    for (const QJsonValue& e : run.json().value("entries").toArray())
        listed << e.toObject().value("state").toString();
    // Sorting makes the check independent of the order in which list returns the files.
    listed.sort();
    QCOMPARE(listed, (QStringList{"intact", "modified"}));
    run = runCli({"history", "show", "changed.d", "--history-dir", h});
    QCOMPARE(run.json().value("state").toString(), QStringLiteral("modified"));
    const QString pdf = dir.filePath(QStringLiteral("changed.pdf"));
    const QString xlsx = dir.filePath(QStringLiteral("changed.xlsx"));
    run = runCli({"history", "export", "changed.d", "--pdf", pdf, "--xlsx", xlsx, "--history-dir", h});
    QVERIFY2(run.finished && run.exitCode == 0, run.describe());
    QVERIFY(pdfText(pdf).contains(QStringLiteral("MODIFIED since it was saved")));
    const QStringList book = summaryCells(xlsx);
    QVERIFY(book.contains(QStringLiteral("MODIFIED since it was saved")));
    QVERIFY(book.contains(fingerprint));
    // Signing a modified record is refused with exit 7.
    run = runCli({"history", "sign", "changed.d", "--meaning", "reviewed", "--history-dir", h});
    QVERIFY2(run.exitCode == 7 && run.err.contains("changed after it was saved"), run.describe());
    // Without named files, verify checks the whole folder, which holds two files. It exits with 7
    // because one of them is modified.
    run = runCli({"history", "verify", "--history-dir", h});
    QCOMPARE(run.exitCode, 7);
    QCOMPARE(jsonLines(run.out).size(), 2);
}

void TestCliAudit::unwritableTrailStopsTheAction()
{
    QTemporaryDir dir;
    const QString h = dir.filePath(QStringLiteral("History"));
    // A trail that cannot be opened for writing, whoever runs the test.
    QVERIFY(QDir().mkpath(QDir(h).filePath(QStringLiteral("audit.jsonl"))));
    const auto before = m_logger->state().settings().highTemp;

    CliRun run = runCli(logger() << "write" << "highTemp=12" << "--history-dir" << h);
    QVERIFY2(run.finished && run.exitCode == 5, run.describe());
    QVERIFY2(run.err.contains("audit trail"), run.err.constData());
    // before was read from the logger's state in this process, so an equal value shows the refused
    // write never reached the device.
    QCOMPARE(m_logger->state().settings().highTemp, before);

    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    run = runCli(logger() << "download" << "--save" << "--pdf" << pdf << "--history-dir" << h);
    QVERIFY2(run.finished && run.exitCode == 5, run.describe());
    // The refused download leaves neither a History file nor the PDF.
    QVERIFY(historyFiles(h).isEmpty());
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(QDir(h).entryList(QDir::Files | QDir::Hidden).isEmpty()); // no temporary file left
}

QTEST_GUILESS_MAIN(TestCliAudit)
#include "tst_cli_audit.moc"
