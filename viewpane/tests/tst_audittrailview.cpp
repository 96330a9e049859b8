/*
 * Tests the audit-trail view against a real trail written into a temporary folder. initTestCase
 * appends three entries through AuditTrail::append; each test then builds an AuditTrailView on a
 * folder, refreshes it, and reads the table model and state label it finds by object name. The
 * first test checks newest-first order, the detail text and the logger and action filters. The
 * second edits a copy of the trail and expects the label to name the broken line while the rows
 * still show. shoot needs m_view set to the current view first.
 */
#include <audittrailview.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// The window's audit trail: newest first, filtered by action and logger, and the chain's state
// told, a broken one naming its line.
class TestAuditTrailView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newestFirstFilteredAndIntact();
    void brokenChainNamesItsLine();

private:
    // Reads a cell's display text through m_table, so m_table must already point at the current
    // view's table; an index out of range is invalid and gives an empty string.
    QString column(int row, int col) const { return m_table->model()->index(row, col).data().toString(); }
    void shoot(const QString& name);

    // Holds the original trail for the whole run; the broken-chain test edits only a copy, so the
    // entries written here stay intact.
    QTemporaryDir m_dir;
    QTableView* m_table = nullptr;
    AuditTrailView* m_view = nullptr;
};

void TestAuditTrailView::initTestCase()
{
#ifdef LOGDESK_CN_QM
    if (qEnvironmentVariable("LOGDESK_SHOT_LANG") == QLatin1String("CN")) {
        auto* translator = new QTranslator(this);
        if (translator->load(QStringLiteral(LOGDESK_CN_QM)))
            QCoreApplication::installTranslator(translator);
    }
#endif
    const QString folder = m_dir.path();
    // The old/new pair becomes "interval: 60 → 120" on the view's row, and the broken-chain test
    // rewrites the 120 in the file.
    QJsonObject changes{{QStringLiteral("interval"), QJsonObject{{QStringLiteral("old"), 60}, {QStringLiteral("new"), 120}}}};
    QVERIFY(AuditTrail::append(folder, auditaction::settingsWritten(),
                               {{QStringLiteral("serial"), QStringLiteral("SN-A")}, {QStringLiteral("changes"), changes}})
                .ok);
    QVERIFY(AuditTrail::append(folder, auditaction::recordingStarted(), {{QStringLiteral("serial"), QStringLiteral("SN-A")}}).ok);
    // Appended last, so the newest-first table shows it at row 0 while its line in the file is 3.
    QVERIFY(AuditTrail::append(folder, auditaction::downloadSaved(),
                               {{QStringLiteral("file"), QStringLiteral("ID001_SN-B_20260101-000000.d")},
                                {QStringLiteral("serial"), QStringLiteral("SN-B")},
                                {QStringLiteral("count"), 4000},
                                {QStringLiteral("verdict"), QStringLiteral("OK")}})
                .ok);
}

void TestAuditTrailView::shoot(const QString& name)
{
    const QString dir = qEnvironmentVariable("LOGDESK_SHOT_DIR");
    // With LOGDESK_SHOT_DIR unset nothing is grabbed, so ordinary runs write no files.
    if (dir.isEmpty())
        return;
    const QString lang = qEnvironmentVariable("LOGDESK_SHOT_LANG", QStringLiteral("EN"));
    // Lets pending layout and paint events run so the grab shows the laid-out view.
    QCoreApplication::processEvents();
    // For example, a shot folder "shots", language CN and name audit-intact give
    // shots/cn-audit-intact.png.
    m_view->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, lang.toLower(), name));
}

void TestAuditTrailView::newestFirstFilteredAndIntact()
{
    AuditTrailView view;
    m_view = &view;
    view.resize(1000, 400);
    view.setFolder(m_dir.path());
    view.refresh();
    view.show();
    m_table = view.findChild<QTableView*>(QStringLiteral("tblAudit"));
    shoot(QStringLiteral("audit-intact"));
    QVERIFY(view.findChild<QLabel*>(QStringLiteral("lblAuditState"))->text().contains(QStringLiteral("intact: 3 entries")));
    QCOMPARE(m_table->model()->rowCount(), 3);
    QCOMPARE(column(0, AuditTrailModel::ColAction), QStringLiteral("Download saved"));
    QCOMPARE(column(0, AuditTrailModel::ColLine), QStringLiteral("3"));
    QVERIFY2(column(0, AuditTrailModel::ColDetails).contains(QStringLiteral("count: 4000")),
             qPrintable(column(0, AuditTrailModel::ColDetails)));
    QCOMPARE(column(2, AuditTrailModel::ColDetails), QStringLiteral("interval: 60 → 120"));
    QCOMPARE(column(2, AuditTrailModel::ColLogger), QStringLiteral("SN-A"));

    auto* logger = view.findChild<QComboBox*>(QStringLiteral("cbbAuditLogger"));
    // setCurrentIndex does not emit activated as a user's choice would, so the test emits it to
    // drive the filter the same way.
    logger->setCurrentIndex(logger->findData(QStringLiteral("SN-A")));
    emit logger->activated(logger->currentIndex());
    // Only the two SN-A entries remain; the download entry is for SN-B.
    QCOMPARE(m_table->model()->rowCount(), 2);
    auto* action = view.findChild<QComboBox*>(QStringLiteral("cbbAuditAction"));
    action->setCurrentIndex(action->findData(auditaction::recordingStarted()));
    emit action->activated(action->currentIndex());
    // Both filters hold at once: SN-A and recording started leave one row.
    QCOMPARE(m_table->model()->rowCount(), 1);
    QCOMPARE(column(0, AuditTrailModel::ColAction), QStringLiteral("Recording started"));
    // The filters stay through a refresh.
    view.refresh();
    QCOMPARE(m_table->model()->rowCount(), 1);
}

void TestAuditTrailView::brokenChainNamesItsLine()
{
    QTemporaryDir copy;
    // The copy keeps m_dir's trail unaltered for the other test.
    QVERIFY(QFile::copy(AuditTrail::filePath(m_dir.path()), AuditTrail::filePath(copy.path())));
    QFile file(AuditTrail::filePath(copy.path()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // Same length of lines and same line count, so only the first entry's content differs from
    // what the chain expects.
    text.replace("\"new\":120", "\"new\":30"); // line 1 edited
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    AuditTrailView view;
    m_view = &view;
    view.resize(1000, 400);
    view.setFolder(copy.path());
    view.refresh();
    shoot(QStringLiteral("audit-broken"));
    const QString state = view.findChild<QLabel*>(QStringLiteral("lblAuditState"))->text();
    // The edited first entry is the one the label must name.
    QVERIFY2(state.contains(QStringLiteral("BROKEN at line 1")), qPrintable(state));
    // The entries still show: a reader sees what the file says and that it cannot be relied on.
    QCOMPARE(view.findChild<QTableView*>(QStringLiteral("tblAudit"))->model()->rowCount(), 3);
}

QTEST_MAIN(TestAuditTrailView)
#include "tst_audittrailview.moc"
