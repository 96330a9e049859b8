/*
 * Shows a History folder's audit trail. AuditTrailView reads and verifies the trail file through
 * AuditTrail, states in a label whether the chain holds, and passes the entries and the two combo
 * box filters to AuditTrailModel. The model keeps the matching entries newest first and renders
 * each one as time, user, action, logger, details and line. refresh() rebuilds the filter choices
 * before applying them, so earlier selections carry over where they still exist. valueText turns
 * each JSON value type, and old/new pairs, into display text.
 */
#include "audittrailview.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The logger's serial member: both the Logger filter's key and a common field kept out of the
// details.
const QString kSerial = QStringLiteral("serial");

// Members every line has: who, when, where and the chain. The rest is the action's own.
bool isCommonField(const QString& key)
{
    // Built once. "serial" is listed here because it has its own Logger column instead of
    // appearing in the details.
    static const QSet<QString> common{QStringLiteral("time"), QStringLiteral("user"),    QStringLiteral("name"),
                                      QStringLiteral("host"), QStringLiteral("program"), QStringLiteral("action"),
                                      QStringLiteral("prev"), QStringLiteral("hash"),    kSerial};
    return common.contains(key);
}

QString valueText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Whole numbers go through qint64 and print with all their digits and no exponent. Other
        // numbers keep up to 15 significant digits, so 21.5 stays 21.5.
        return d == qint64(d) ? QString::number(qint64(d)) : QString::number(d, 'g', 15);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("-");
    case QJsonValue::Array:
        // Arrays appear as compact JSON, e.g. [1,2].
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: {
        // {"old":5,"new":10} shows "5 → 10". Any other object, including one with extra members,
        // lists its members as "key: value" joined by commas, recursing into nested values.
        const QJsonObject o = v.toObject();
        // A changed setting: old -> new.
        if (o.size() == 2 && o.contains(QStringLiteral("old")) && o.contains(QStringLiteral("new")))
            return QStringLiteral("%1 → %2").arg(valueText(o.value(QStringLiteral("old"))),
                                                  valueText(o.value(QStringLiteral("new"))));
        QStringList parts;
        for (auto it = o.begin(); it != o.end(); ++it)
            parts << QStringLiteral("%1: %2").arg(it.key(), valueText(it.value()));
        return parts.join(QStringLiteral(", "));
    }
    // Undefined falls through to the empty string.
    case QJsonValue::Undefined:
        break;
    }
    return QString();
}

} // namespace

AuditTrailModel::AuditTrailModel(QObject* parent) : QAbstractTableModel(parent)
{
}

// Filters in file order, then reverses, so row 0 is the newest kept entry. An empty action or
// serial lets every entry through on that test. For example, entries A, B, C with only A and C
// matching give rows C, A. The reset brackets make views drop all old rows.
void AuditTrailModel::setEntries(const QList<AuditEntry>& entries, const QString& action, const QString& serial)
{
    beginResetModel();
    m_rows.clear();
    for (const AuditEntry& e : entries) {
        if (!action.isEmpty() && e.action() != action)
            continue;
        // An entry with no serial member compares as empty, so it is dropped whenever a logger
        // filter is set.
        if (!serial.isEmpty() && e.fields.value(kSerial).toString() != serial)
            continue;
        m_rows.append(e);
    }
    std::reverse(m_rows.begin(), m_rows.end()); // newest first
    endResetModel();
}

// Compared against the auditaction names. Any other name is returned unchanged, so unknown actions
// still show something readable.
QString AuditTrailModel::actionText(const QString& action)
{
    if (action == auditaction::settingsWritten())
        return tr("Settings written");
    if (action == auditaction::recordingStarted())
        return tr("Recording started");
    if (action == auditaction::recordingStopped())
        return tr("Recording stopped");
    if (action == auditaction::downloadSaved())
        return tr("Download saved");
    if (action == auditaction::downloadReplaced())
        return tr("Download replaced");
    if (action == auditaction::exportWritten())
        return tr("Export written");
    if (action == auditaction::historyDeleted())
        return tr("Download deleted");
    if (action == auditaction::reviewSigned())
        return tr("Review signed");
    return action;
}

// Common fields are skipped. A "changes" object is flattened so that each changed setting becomes
// its own part. For example, {"changes":{"interval":{"old":60,"new":30}},"file":"a.csv"} gives
// "interval: 60 → 30; file: a.csv". Parts are joined with "; ", while members inside one value use
// ", ".
QString AuditTrailModel::detailsText(const AuditEntry& entry)
{
    QStringList parts;
    for (auto it = entry.fields.begin(); it != entry.fields.end(); ++it) {
        if (isCommonField(it.key()))
            continue;
        if (it.key() == QLatin1String("changes") && it.value().isObject()) {
            const QJsonObject changes = it.value().toObject();
            for (auto c = changes.begin(); c != changes.end(); ++c)
                parts << QStringLiteral("%1: %2").arg(c.key(), valueText(c.value()));
            continue;
        }
        parts << QStringLiteral("%1: %2").arg(it.key(), valueText(it.value()));
    }
    return parts.join(QStringLiteral("; "));
}

int AuditTrailModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : m_rows.size();
}

int AuditTrailModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AuditTrailModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index whose row lies past the current rows.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const AuditEntry& e = m_rows.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case ColTime: {
            // Stored in UTC; shown in this PC's time, as the History list shows its times.
            const QDateTime t = QDateTime::fromString(e.time(), Qt::ISODate);
            // If the stored text does not parse as an ISO date, it is shown raw rather than blank.
            return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : e.time();
        }
        case ColUser: {
            const QString user = e.fields.value(QStringLiteral("user")).toString();
            const QString name = e.fields.value(QStringLiteral("name")).toString();
            const QString host = e.fields.value(QStringLiteral("host")).toString();
            // Name "Lab A", user "op1" and host "PC7" give "Lab A (op1) @ PC7". Without a name
            // this is "op1 @ PC7", and without a host the "@" part is dropped.
            const QString who = name.isEmpty() ? user : QStringLiteral("%1 (%2)").arg(name, user);
            return host.isEmpty() ? who : QStringLiteral("%1 @ %2").arg(who, host);
        }
        case ColAction:
            return actionText(e.action());
        case ColLogger:
            return e.fields.value(kSerial).toString();
        case ColDetails:
            return detailsText(e);
        case ColLine:
            return e.line;
        }
    } else if (role == Qt::ToolTipRole && index.column() == ColDetails) {
        // Texts from files and loggers are no markup.
        return Qt::convertFromPlainText(QString::fromUtf8(e.text));
    } else if (role == Qt::TextAlignmentRole && index.column() == ColLine) {
        // The line number column is right-aligned, like other numbers.
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant AuditTrailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and non-display roles go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColTime: return tr("Time");
    case ColUser: return tr("User");
    case ColAction: return tr("Action");
    case ColLogger: return tr("Logger");
    case ColDetails: return tr("Details");
    case ColLine: return tr("Line");
    }
    return {};
}

void AuditTrailModel::retranslate()
{
    // Header and every cell are announced as changed so that views fetch the action words and
    // titles again in the new language.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Skipped with no rows, since index(-1, …) would be invalid.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, ColumnCount - 1));
}

// Builds the status label, the filter row and the table. The model is parented to the table, so it
// is destroyed with it. The closing retranslate() sets all texts; at that point no folder is set,
// so nothing is read.
AuditTrailView::AuditTrailView(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("lblAuditState"));
    m_state->setWordWrap(true);
    m_state->setTextFormat(Qt::PlainText);
    layout->addWidget(m_state);

    auto* filters = new QHBoxLayout;
    m_actionLabel = new QLabel(this);
    m_action = new QComboBox(this);
    m_action->setObjectName(QStringLiteral("cbbAuditAction"));
    m_actionLabel->setBuddy(m_action);
    m_loggerLabel = new QLabel(this);
    m_logger = new QComboBox(this);
    m_logger->setObjectName(QStringLiteral("cbbAuditLogger"));
    m_logger->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_loggerLabel->setBuddy(m_logger);
    m_refresh = new QPushButton(this);
    m_refresh->setObjectName(QStringLiteral("btnAuditRefresh"));
    filters->addWidget(m_actionLabel);
    filters->addWidget(m_action);
    filters->addSpacing(12);
    filters->addWidget(m_loggerLabel);
    filters->addWidget(m_logger);
    filters->addStretch();
    filters->addWidget(m_refresh);
    layout->addLayout(filters);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tblAudit"));
    m_model = new AuditTrailModel(m_table);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    // Details takes the spare width; applyFilter sizes the other columns to their contents.
    m_table->horizontalHeader()->setSectionResizeMode(AuditTrailModel::ColDetails, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);

    // activated is emitted only on a user's choice, so the clear() and addItem() calls in
    // fillFilters do not start filtering part-way through.
    connect(m_action, QOverload<int>::of(&QComboBox::activated), this, &AuditTrailView::applyFilter);
    connect(m_logger, QOverload<int>::of(&QComboBox::activated), this, &AuditTrailView::applyFilter);
    connect(m_refresh, &QPushButton::clicked, this, &AuditTrailView::refresh);
    retranslate();
}

void AuditTrailView::setFolder(const QString& folder)
{
    // Only stored: nothing is read until refresh().
    m_folder = folder;
}

// Reads the entries and verifies the chain in separate calls, and the verify result alone decides
// between the intact, broken and empty states. The status follows this order: no folder,
// unreadable, broken, empty, intact. Filters are refilled before they are applied, so the combo
// data applyFilter reads is current.
void AuditTrailView::refresh()
{
    m_entries.clear();
    m_verify = AuditVerifyResult();
    QString error;
    if (!m_folder.isEmpty()) {
        const AuditReadResult read = AuditTrail::read(m_folder);
        m_verify = AuditTrail::verify(m_folder);
        if (read.ok)
            m_entries = read.entries;
        else
            error = read.errorText;
    }
    fillFilters();
    applyFilter();

    QString text;
    bool bad = false;
    if (m_folder.isEmpty()) {
        text = tr("No history folder.");
    } else if (!error.isEmpty() || !m_verify.ok) {
        text = tr("The audit trail %1 cannot be read.").arg(QDir::toNativeSeparators(AuditTrail::filePath(m_folder)));
        bad = true;
    } else if (!m_verify.intact) {
        text = tr("The audit trail is BROKEN at line %1: a line was changed, removed, added or moved there, so the "
                  "entries from that line on cannot be relied on. (%2)")
                   .arg(m_verify.brokenLine)
                   .arg(m_verify.reason);
        bad = true;
    } else if (m_verify.count == 0) {
        text = tr("The audit trail is empty: nothing has been recorded in this History folder yet.");
    } else {
        // %n picks the plural form from the entry count.
        text = tr("The audit trail is intact: %n entries, each chained to the one before.", nullptr, m_verify.count);
    }
    m_state->setText(text);
    m_state->setAccessibleName(text);
    // Unreadable and broken trails get the red box; the other states get plain padding.
    m_state->setStyleSheet(bad ? QStringLiteral("QLabel{background:#fde8e8;color:#8a1010;padding:4px;border:1px solid #e0a0a0;}")
                               : QStringLiteral("QLabel{padding:4px;}"));
}

// Remembers each combo's current data, rebuilds the items and selects that data again. When
// findData returns -1, qMax selects row 0 ("All…"). For example, a logger filter on a serial no
// longer in the file falls back to All loggers. The action list is fixed. The logger list holds
// the distinct serials of all entries, sorted, whatever action is selected.
void AuditTrailView::fillFilters()
{
    const QString action = m_action->currentData().toString();
    const QString serial = m_logger->currentData().toString();
    m_action->clear();
    m_action->addItem(tr("All actions"), QString());
    for (const QString& a : {auditaction::settingsWritten(), auditaction::recordingStarted(),
                             auditaction::recordingStopped(), auditaction::downloadSaved(),
                             auditaction::downloadReplaced(), auditaction::exportWritten(),
                             auditaction::historyDeleted(), auditaction::reviewSigned()})
        m_action->addItem(AuditTrailModel::actionText(a), a);
    m_action->setCurrentIndex(qMax(0, m_action->findData(action)));

    QStringList serials;
    for (const AuditEntry& e : qAsConst(m_entries)) {
        const QString s = e.fields.value(QStringLiteral("serial")).toString();
        if (!s.isEmpty() && !serials.contains(s))
            serials << s;
    }
    serials.sort();
    m_logger->clear();
    m_logger->addItem(tr("All loggers"), QString());
    for (const QString& s : qAsConst(serials))
        m_logger->addItem(s, s);
    m_logger->setCurrentIndex(qMax(0, m_logger->findData(serial)));
}

void AuditTrailView::applyFilter()
{
    // Column widths other than Details depend on the rows shown, so they are recomputed after each
    // filter.
    m_model->setEntries(m_entries, m_action->currentData().toString(), m_logger->currentData().toString());
    for (int c : {AuditTrailModel::ColTime, AuditTrailModel::ColUser, AuditTrailModel::ColAction,
                  AuditTrailModel::ColLogger, AuditTrailModel::ColLine})
        m_table->resizeColumnToContents(c);
}

// refresh() refills the combos with translated texts, which is why it runs here. It is skipped
// while nothing is loaded and no folder is set, so construction reads no file.
void AuditTrailView::retranslate()
{
    m_actionLabel->setText(tr("Action"));
    m_loggerLabel->setText(tr("Logger"));
    m_action->setAccessibleName(tr("Show the entries of this action"));
    m_logger->setAccessibleName(tr("Show the entries of this logger"));
    m_refresh->setText(tr("Refresh"));
    m_table->setAccessibleName(tr("Audit trail, newest first"));
    m_model->retranslate();
    if (!m_entries.isEmpty() || !m_folder.isEmpty())
        refresh();
}
