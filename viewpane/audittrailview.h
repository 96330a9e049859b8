#pragma once

#include "viewpane_global.h"

#include <audittrail.h>

#include <QAbstractTableModel>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

// The entries of an audit trail as rows, newest first: time, who, action, logger and the action's
// own fields in words. Read-only.
class VIEWPANE_EXPORT AuditTrailModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColTime = 0, ColUser, ColAction, ColLogger, ColDetails, ColLine, ColumnCount };

    explicit AuditTrailModel(QObject* parent = nullptr);

    // entries in file order; action and serial filter them when not empty.
    void setEntries(const QList<AuditEntry>& entries, const QString& action, const QString& serial);

    // The words for an action name ("download-saved" -> "Download saved"); the name itself when unknown.
    static QString actionText(const QString& action);
    // An entry's own fields (all but who, when, where and the chain) in one line.
    static QString detailsText(const AuditEntry& entry);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void retranslate();

private:
    QList<AuditEntry> m_rows;
};

// The audit trail of a History folder, beside the History list: whether its chain is intact (or
// the first line that breaks it), and its entries, filtered by action and logger. It only shows.
class VIEWPANE_EXPORT AuditTrailView : public QWidget
{
    Q_OBJECT
public:
    explicit AuditTrailView(QWidget* parent = nullptr);

    void setFolder(const QString& folder);
    // Reads and checks the trail again, keeping the filters.
    void refresh();
    void retranslate();

private:
    void applyFilter();
    void fillFilters();

    QString m_folder;
    QList<AuditEntry> m_entries;
    AuditVerifyResult m_verify;
    QLabel* m_state = nullptr;
    QComboBox* m_action = nullptr;
    QComboBox* m_logger = nullptr;
    QLabel* m_actionLabel = nullptr;
    QLabel* m_loggerLabel = nullptr;
    QPushButton* m_refresh = nullptr;
    QTableView* m_table = nullptr;
    AuditTrailModel* m_model = nullptr;
};
