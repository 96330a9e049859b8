/*
 * Implements the data view: a tabbed MDI subwindow that shows one download (chart, sample table
 * and summary), lists the stored downloads of a history folder, and shows that folder's audit
 * trail. doRead starts a download on the link and shows a modal progress dialog. The link's
 * completion reaches onDownloadCompleted, which hands the result to DownloadPolicy for storing,
 * shows it and adds the saved file to the list. Stored files open through openHistoryFile, which
 * also loads their integrity and sign-offs into the record that exports receive. ViewpanePrivate
 * holds all state, including the download that the table model, the summary view and exports point
 * into, so every new download goes through its showDownload. Chart and table selections follow
 * each other through a syncing flag, and exports go through one process-wide ViewExporter.
 */
#include "viewpane.h"

#include "audittrailview.h"
#include "comparewindow.h"
#include "historylistmodel.h"
#include "plainmessage.h"
#include "samplechart.h"
#include "sampletablemodel.h"
#include "summaryview.h"
#include "viewdata.h"
#include "viewexporter.h"
#include "viewpane_log.h"

#include <audittrail.h>
#include <download.h>
#include <downloadpolicy.h>
#include <historystore.h>
#include <recordedclock.h>
#include <reportcontent.h>
#include <loglink.h>
#include <optionparam.h>
#include <summary.h>

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <qcustomplot.h>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// One exporter serves every view in the process and is set through Viewpane::setExporter; while it
// is null, both export actions only tell the user that exporting is not available.
ViewExporter* g_exporter = nullptr;

// The download's progress. Cancel (its button, Escape or closing it) asks the view to stop and
// leaves the dialog up, saying so, until the download has ended: the logger is busy until then,
// and a dialog gone at once would read as "stopped" and invite another download.
class DownloadProgressDialog : public QProgressDialog
{
public:
    // Cutting every connection from canceled to the dialog itself leaves the signal to the view's
    // connection, which doRead makes later, so the dialog stays up showing the stopping text until
    // closeProgress deletes it.
    explicit DownloadProgressDialog(QWidget* parent) : QProgressDialog(parent)
    {
        // The dialog's own answer to Cancel hides it.
        disconnect(this, &QProgressDialog::canceled, this, nullptr);
    }

    // Escape reaches QDialog::reject, which would close the dialog; here it only asks to stop, as
    // the Cancel button does.
    void reject() override { emit canceled(); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Ignoring the event keeps the dialog on screen; the canceled signal turns the close into
        // a stop request, and setStopDownload acts on only the first of these.
        event->ignore();
        emit canceled();
    }
};

// The names of a download's requests, as the view tells which went unanswered.
QString requestName(quint8 id)
{
    // Known ids get a translated name. Any other id falls to the default and is written as two
    // lowercase hex digits, so id 0x0C gives "request 0c".
    switch (id) {
    case 0x01: return Viewpane::tr("settings");
    case 0x02: return Viewpane::tr("alarm settings");
    case 0x03: return Viewpane::tr("language");
    case 0xA1: return Viewpane::tr("serial number");
    case 0xA2: return Viewpane::tr("description");
    case 0xB2: return Viewpane::tr("store information");
    case 0xB3: return Viewpane::tr("mark");
    case 0xB4: return Viewpane::tr("alarm information");
    case 0xB5: return Viewpane::tr("configuration time");
    default: return Viewpane::tr("request %1").arg(id, 2, 16, QLatin1Char('0'));
    }
}

// Names are compared, not ids, and the first appearance is kept: ids {0xB3, 0x02, 0xB3} give
// "mark, alarm settings", joined with the translated separator.
QString requestNames(const QList<quint8>& ids)
{
    QStringList names;
    for (quint8 id : ids) {
        const QString name = requestName(id);
        if (!names.contains(name))
            names << name;
    }
    return names.join(Viewpane::tr(", ", "between names in a list"));
}

} // namespace

ViewExporter::~ViewExporter() = default;

// Holds all of the view's state behind Viewpane's d pointer; q leads back to the widget for
// signals, dialog parents and tr. The download and summary members are what the table model, the
// summary view, updateParam receivers and exports point into, so only showDownload replaces them.
class ViewpanePrivate
{
public:
    explicit ViewpanePrivate(Viewpane* q) : q(q) {}

    void build();
    void retranslate();
    // The summary, when given, is the download's own (computed by the caller already).
    void showDownload(Download download, const Summary* computed = nullptr);
    void showBanner(const QString& text, bool warning);
    void refreshCatalog();
    void addToCatalog(const HistorySaveResult& saved);
    void showCatalogState(const QString& selected);
    void showCatalogInfo();
    void openSelectedHistory();
    void deleteSelectedHistory();
    // The readable downloads selected in the list, in the list's order.
    QStringList selectedHistoryPaths() const;
    void compareSelectedHistory();
    void signSelectedHistory();
    void onDownloadCompleted();
    void onProgress(int done, int total);
    void onVolumeWait(int attempt, int attempts);
    void onConnectionClosed();
    QString failureText(Loglink::DownloadOutcome outcome) const;
    void closeProgress();
    void selectSampleInTable(int sample);
    ViewExport exportRequest();

    Viewpane* q;
    // A QPointer, so it reads null once the link object is destroyed; stopDownload is called only
    // after checking it.
    QPointer<Loglink> loglink;
    Global::Mode mode = Global::Normal;
    QString historyFolder;
    // The folder that the History list reads and the audit tab prefers. It is separate from
    // historyFolder, where finished downloads are stored.
    QString catalogPath;
    bool catalogListed = false; // the list holds catalogPath's downloads (read when first shown)
    // Why the last finished download was not stored in the history. doRead and onDownloadCompleted
    // clear it, and it stays empty when the download was stored.
    QString notStoredReason;
    // The text failureText gave for the last download; empty on success or cancellation.
    QString failureReason;
    // The user's language code from setOptionParam; it only travels to exports.
    QString language;

    Download download;
    Summary summary;
    ReportRecord record;  // the shown download as a stored record
    QString recordFile;   // its history file, empty when it is not stored
    // Set by the first showDownload and never cleared; the title, and whether an export runs at
    // all, depend on it.
    bool hasData = false;
    // True from a readAllData the link accepted until onDownloadCompleted. It keeps doRead from
    // starting a second download and makes completion run once.
    bool downloading = false;
    bool stopping = false;      // Cancel was pressed; the download has not ended yet
    bool disconnected = false;  // the connection closed while the download ran
    // Raised while one side of the chart and table pair moves the other, so the moved side's
    // change is not sent back.
    bool syncing = false;

    QTabWidget* tabs = nullptr;
    QWidget* dataPage = nullptr;
    QWidget* historyPage = nullptr;
    AuditTrailView* auditPage = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* banner = nullptr;
    QLabel* emptyLabel = nullptr;
    QCheckBox* filterBox = nullptr;
    QPushButton* closeButton = nullptr;
    QSplitter* splitter = nullptr;
    SampleChart* chart = nullptr;
    QTableView* table = nullptr;
    SampleTableModel* tableModel = nullptr;
    SummaryView* summaryView = nullptr;
    QLabel* summaryTitle = nullptr;

    QTableView* historyView = nullptr;
    HistoryListModel* historyModel = nullptr;
    QLabel* historyInfo = nullptr;
    QPushButton* openButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* compareButton = nullptr;
    QPushButton* signButton = nullptr;
    QPushButton* refreshButton = nullptr;

    // A QPointer, so it reads null once the dialog is deleted, whether by closeProgress or
    // together with the owner window it is parented to.
    QPointer<QProgressDialog> progress;
};

// build must run before retranslate, which sets the texts on the widgets build creates. The link's
// signals are connected only when a link is given; without one, doRead returns at once, but stored
// downloads can still be opened.
Viewpane::Viewpane(Loglink* loglink, Global::Mode mode, QWidget* parent, Qt::WindowFlags flags)
    : QMdiSubWindow(parent, flags)
    , d(new ViewpanePrivate(this))
{
    setObjectName(QStringLiteral("Viewpane"));
    d->loglink = loglink;
    d->mode = mode;
    // The default store folder beside the executable; setHistoryFilesPath can change it.
    d->historyFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/History");
    d->build();
    d->retranslate();
    if (loglink) {
        // The main window, connected earlier, calls takeDownload itself before it tells the user;
        // this one serves a view on its own.
        connect(loglink, &Loglink::ReadStoreDataCompleted, this, &Viewpane::takeDownload);
        connect(loglink, &Loglink::downloadProgress, this, [this](int done, int total) { d->onProgress(done, total); });
        connect(loglink, &Loglink::volumeWait, this,
                [this](int attempt, int attempts) { d->onVolumeWait(attempt, attempts); });
        // A closed connection matters only during a download; onConnectionClosed ignores it
        // otherwise.
        connect(loglink, &Instrum::closed, this, [this] { d->onConnectionClosed(); });
    }
}

Viewpane::~Viewpane()
{
    // The progress dialog is parented to the owner window, not to this view, so it is deleted here
    // or it would outlive the view.
    d->closeProgress();
    // The models point into the download; let them go first.
    d->tableModel->setDownload(nullptr, Thresholds());
}

void ViewpanePrivate::build()
{
    auto* root = new QWidget(q);
    root->setObjectName(QStringLiteral("viewpaneRoot"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(6, 6, 6, 6);
    tabs = new QTabWidget(root);
    tabs->setObjectName(QStringLiteral("tabViewpane"));
    closeButton = new QPushButton(root);
    closeButton->setObjectName(QStringLiteral("btnCloseView"));
    tabs->setCornerWidget(closeButton, Qt::TopRightCorner);
    // The button only emits subClose with the view's mode; closing is left to the receiver.
    QObject::connect(closeButton, &QPushButton::clicked, q, [this] { emit q->subClose(mode); });
    layout->addWidget(tabs);

    // Data page: title and filter, then chart over table on the left, summary on the right.
    dataPage = new QWidget(tabs);
    auto* dl = new QVBoxLayout(dataPage);
    dl->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    titleLabel = new QLabel(dataPage);
    titleLabel->setObjectName(QStringLiteral("lblViewTitle"));
    QFont tf = titleLabel->font();
    tf.setBold(true);
    // The title font is 10% larger and bold; summaryTitle reuses it.
    tf.setPointSizeF(tf.pointSizeF() * 1.1);
    titleLabel->setFont(tf);
    titleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The description and serial number are the logger's text, never markup.
    titleLabel->setTextFormat(Qt::PlainText);
    filterBox = new QCheckBox(dataPage);
    filterBox->setObjectName(QStringLiteral("cbOutOfRangeOnly"));
    top->addWidget(titleLabel, 1);
    top->addWidget(filterBox);
    dl->addLayout(top);
    banner = new QLabel(dataPage);
    banner->setObjectName(QStringLiteral("lblBanner"));
    banner->setWordWrap(true);
    banner->setTextFormat(Qt::PlainText);
    banner->hide();
    dl->addWidget(banner);
    // Shown until the first showDownload hides it and reveals the splitter.
    emptyLabel = new QLabel(dataPage);
    emptyLabel->setObjectName(QStringLiteral("lblNoData"));
    emptyLabel->setAlignment(Qt::AlignCenter);
    dl->addWidget(emptyLabel);

    splitter = new QSplitter(Qt::Horizontal, dataPage);
    auto* left = new QSplitter(Qt::Vertical, splitter);
    chart = new SampleChart(left);
    table = new QTableView(left);
    table->setObjectName(QStringLiteral("tblSamples"));
    tableModel = new SampleTableModel(table);
    table->setModel(tableModel);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    // Fixed row heights: the view never measures a million rows.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 6 pixels, so a 14-pixel font gives 20-pixel rows.
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    left->addWidget(chart);
    left->addWidget(table);
    // Extra height goes 3 parts to the chart for every 2 parts to the table.
    left->setStretchFactor(0, 3);
    left->setStretchFactor(1, 2);
    auto* right = new QWidget(splitter);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    summaryTitle = new QLabel(right);
    summaryTitle->setObjectName(QStringLiteral("lblSummary"));
    summaryTitle->setFont(tf);
    summaryView = new SummaryView(right);
    summaryTitle->setBuddy(summaryView);
    rl->addWidget(summaryTitle);
    rl->addWidget(summaryView);
    right->setMinimumWidth(260);
    splitter->addWidget(left);
    splitter->addWidget(right);
    // Extra width goes 3 parts to the chart and table for every 1 part to the summary; setSizes
    // gives the starting 900 and 340 pixels.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({900, 340});
    // However small the window, the chart and the summary keep their minimum sizes instead of
    // collapsing to nothing; the table gives way first.
    splitter->setChildrenCollapsible(false);
    left->setChildrenCollapsible(false);
    // The table keeps at least three rows of height when it gives way.
    table->setMinimumHeight(table->verticalHeader()->defaultSectionSize() * 3);
    dl->addWidget(splitter, 1);
    // The splitter stays hidden and the filter disabled until a download is shown.
    splitter->hide();
    filterBox->setEnabled(false);

    // Keeps the same sample current across the filter change. The row is turned into its sample
    // before the model changes and back into that sample's new row after it. If the filter hides
    // the sample, selectSampleInTable clears the selection. For example, the sample at row 57
    // unfiltered may sit at row 3 when only out-of-range samples are listed.
    QObject::connect(filterBox, &QCheckBox::toggled, q, [this](bool on) {
        const QModelIndex cur = table->currentIndex();
        const int sample = cur.isValid() ? tableModel->sampleAt(cur.row()) : -1;
        tableModel->setOutOfRangeOnly(on);
        if (sample >= 0)
            selectSampleInTable(sample);
    });
    // From table to chart. The handler returns while selectSampleInTable is moving the table to
    // match the chart, so the chart is not told of a change it caused. Raising syncing around
    // selectSample makes any table row change that call leads to return here at once.
    QObject::connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, q,
                     [this](const QModelIndex& current) {
                         if (syncing || !current.isValid())
                             return;
                         syncing = true;
                         chart->selectSample(tableModel->sampleAt(current.row()));
                         syncing = false;
                     });
    // On each model reset, every connection from the table's selection model to the view is
    // dropped and the same handler is connected again, so exactly one row-change connection to q
    // exists after each reset.
    QObject::connect(tableModel, &QAbstractItemModel::modelReset, q, [this] {
        QObject::disconnect(table->selectionModel(), nullptr, q, nullptr);
        QObject::connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, q,
                         [this](const QModelIndex& current) {
                             if (syncing || !current.isValid())
                                 return;
                             syncing = true;
                             chart->selectSample(tableModel->sampleAt(current.row()));
                             syncing = false;
                         });
    });
    // From chart to table: a clicked sample becomes the table's current row, centred.
    QObject::connect(chart, &SampleChart::sampleClicked, q, [this](int sample) { selectSampleInTable(sample); });

    // History page: the list and its buttons.
    historyPage = new QWidget(tabs);
    auto* hl = new QVBoxLayout(historyPage);
    hl->setContentsMargins(4, 4, 4, 4);
    historyInfo = new QLabel(historyPage);
    historyInfo->setObjectName(QStringLiteral("lblHistoryInfo"));
    historyInfo->setWordWrap(true);
    historyInfo->setTextFormat(Qt::PlainText);
    hl->addWidget(historyInfo);
    historyView = new QTableView(historyPage);
    historyView->setObjectName(QStringLiteral("tblHistory"));
    historyModel = new HistoryListModel(historyView);
    historyView->setModel(historyModel);
    // The central store's column stays hidden until setOptionParam finds a database set.
    historyView->setColumnHidden(HistoryListModel::ColCentral, true);
    historyView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several downloads may be selected, to compare them.
    historyView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    historyView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    historyView->setAlternatingRowColors(true);
    historyView->verticalHeader()->hide();
    historyView->horizontalHeader()->setStretchLastSection(false);
    historyView->horizontalHeader()->setSectionResizeMode(HistoryListModel::ColDescription, QHeaderView::Stretch);
    // Columns fit to the rows on screen and a few hundred more, not to a thousand: the rows of a
    // column are alike (times of one format, counts, verdicts), and measuring a thousand of them for
    // six columns took most of the time the History button takes with thousands of downloads.
    historyView->horizontalHeader()->setResizeContentsPrecision(200);
    // The view's eventFilter gives the list its Enter and Delete keys.
    historyView->installEventFilter(q);
    hl->addWidget(historyView, 1);
    auto* buttons = new QHBoxLayout;
    openButton = new QPushButton(historyPage);
    openButton->setObjectName(QStringLiteral("btnOpenHistory"));
    deleteButton = new QPushButton(historyPage);
    deleteButton->setObjectName(QStringLiteral("btnDeleteHistory"));
    refreshButton = new QPushButton(historyPage);
    refreshButton->setObjectName(QStringLiteral("btnRefreshHistory"));
    signButton = new QPushButton(historyPage);
    signButton->setObjectName(QStringLiteral("btnSignHistory"));
    buttons->addWidget(openButton);
    buttons->addWidget(signButton);
    buttons->addWidget(deleteButton);
    compareButton = new QPushButton(historyPage);
    compareButton->setObjectName(QStringLiteral("btnCompareHistory"));
    compareButton->setEnabled(false);
    buttons->addWidget(compareButton);
    buttons->addStretch(1);
    buttons->addWidget(refreshButton);
    hl->addLayout(buttons);
    QObject::connect(openButton, &QPushButton::clicked, q, [this] { openSelectedHistory(); });
    QObject::connect(deleteButton, &QPushButton::clicked, q, [this] { deleteSelectedHistory(); });
    QObject::connect(compareButton, &QPushButton::clicked, q, [this] { compareSelectedHistory(); });
    QObject::connect(historyView->selectionModel(), &QItemSelectionModel::selectionChanged, q,
                     [this] { compareButton->setEnabled(selectedHistoryPaths().size() >= 2); });
    QObject::connect(signButton, &QPushButton::clicked, q, [this] { signSelectedHistory(); });
    QObject::connect(refreshButton, &QPushButton::clicked, q, [this] { refreshCatalog(); });
    QObject::connect(historyView, &QTableView::doubleClicked, q, [this] { openSelectedHistory(); });

    // The audit trail of the same folder, beside the list; read when it is shown.
    auditPage = new AuditTrailView(tabs);
    auditPage->setObjectName(QStringLiteral("pageAudit"));

    // retranslate names the tabs by index 0, 1 and 2, so this order and its order must match.
    tabs->addTab(dataPage, QString());
    tabs->addTab(historyPage, QString());
    tabs->addTab(auditPage, QString());
    QObject::connect(tabs, &QTabWidget::currentChanged, q, [this](int index) {
        // The folder is read on the first showing only. Later changes come from Refresh,
        // addToCatalog, getHistoryCatalog, or setHistoryCatalog, which clears catalogListed.
        if (tabs->widget(index) == historyPage && !catalogListed)
            refreshCatalog();
        if (tabs->widget(index) == auditPage) {
            // The audit tab falls back to the store folder when no list folder is set, and it is
            // read again at every showing.
            auditPage->setFolder(catalogPath.isEmpty() ? historyFolder : catalogPath);
            auditPage->refresh();
        }
    });
    q->setWidget(root);
    // Tab moves from the filter through the chart's plot and the table to the summary, matching
    // the screen's reading order.
    QWidget::setTabOrder(filterBox, chart->plot());
    QWidget::setTabOrder(chart->plot(), table);
    QWidget::setTabOrder(table, summaryView);
}

void ViewpanePrivate::retranslate()
{
    tabs->setTabText(0, Viewpane::tr("Data"));
    tabs->setTabText(1, Viewpane::tr("History"));
    tabs->setTabText(2, Viewpane::tr("Audit trail"));
    tabs->setAccessibleName(Viewpane::tr("Data view"));
    closeButton->setText(Viewpane::tr("Close"));
    closeButton->setAccessibleName(Viewpane::tr("Close the data view"));
    filterBox->setText(Viewpane::tr("Only out-of-range samples"));
    filterBox->setAccessibleName(Viewpane::tr("Show only samples beyond an alarm threshold"));
    table->setAccessibleName(Viewpane::tr("Samples"));
    summaryTitle->setText(Viewpane::tr("Summary"));
    emptyLabel->setText(Viewpane::tr("No data shown yet. Download from the logger, or open a stored download on the History tab."));
    historyView->setAccessibleName(Viewpane::tr("Stored downloads"));
    openButton->setText(Viewpane::tr("Open"));
    openButton->setAccessibleName(Viewpane::tr("Open the selected download"));
    deleteButton->setText(Viewpane::tr("Delete…"));
    deleteButton->setAccessibleName(Viewpane::tr("Delete the selected download"));
    compareButton->setText(Viewpane::tr("Compare"));
    compareButton->setAccessibleName(Viewpane::tr("Compare the selected downloads on one chart"));
    compareButton->setToolTip(Viewpane::tr("Select two or more downloads (Ctrl or Shift and click), then compare them"));
    signButton->setText(Viewpane::tr("Sign…"));
    signButton->setAccessibleName(Viewpane::tr("Sign off the selected download as reviewed, approved or rejected"));
    refreshButton->setText(Viewpane::tr("Refresh"));
    refreshButton->setAccessibleName(Viewpane::tr("Read the history folder again"));
    titleLabel->setAccessibleName(Viewpane::tr("Logger"));
    // The title exists only once a download is shown. A model with no name shows its number, and
    // the id is padded to at least three digits: 7 gives "007", while 1234 stays "1234". The
    // description follows after three spaces when the logger has one.
    if (hasData) {
        const QString model = Loglink::modelToStr(download.device.model);
        QString title = Viewpane::tr("%1   ID %2   SN %3")
                            .arg(model.isEmpty() ? QString::number(download.device.model) : model)
                            .arg(download.device.deviceId, 3, 10, QLatin1Char('0'))
                            .arg(download.device.serialNumber);
        if (!download.device.description.isEmpty())
            title += QStringLiteral("   ") + download.device.description;
        titleLabel->setText(title);
    }
    // The list's words in the new language; the folder is not read again for them.
    if (catalogPath.isEmpty())
        historyInfo->setText(Viewpane::tr("No history folder."));
    else if (catalogListed)
        showCatalogInfo();
}

void Viewpane::changeEvent(QEvent* event)
{
    // The table model, the history model and the audit page keep their own texts, so each gets its
    // own retranslate; the base class still sees the event.
    if (event->type() == QEvent::LanguageChange) {
        d->retranslate();
        d->tableModel->retranslate();
        d->historyModel->retranslate();
        d->auditPage->retranslate();
    }
    QMdiSubWindow::changeEvent(event);
}

QString Viewpane::getHistoryFilesPath() const
{
    return d->historyFolder;
}

void Viewpane::setHistoryFilesPath(const QString& folder)
{
    // The new folder affects only later downloads' storing, the audit tab's fallback and exports;
    // the listed folder stays catalogPath.
    d->historyFolder = folder;
}

void Viewpane::getHistoryCatalog(const QString& path)
{
    // The folder is read before the tab switches, so the tab change finds catalogListed already
    // true and does not read it a second time.
    d->catalogPath = path;
    d->refreshCatalog();
    d->tabs->setCurrentWidget(d->historyPage);
}

void Viewpane::setHistoryCatalog(const QString& path)
{
    // The list is emptied at once so no row of the old folder remains. The new folder is read now
    // only when History is on screen, otherwise on its first showing.
    d->catalogPath = path;
    d->catalogListed = false;
    d->historyModel->setEntries({});
    if (d->tabs->currentWidget() == d->historyPage)
        d->refreshCatalog();
}

void ViewpanePrivate::refreshCatalog()
{
    // With no folder only the text changes; rows already listed remain.
    if (catalogPath.isEmpty()) {
        historyInfo->setText(Viewpane::tr("No history folder."));
        return;
    }
    // The current file is remembered by path, not by row, because rows shift when the folder is
    // read again.
    const QString selected = [this] {
        const HistoryEntry* e = historyModel->entryAt(historyView->currentIndex().row());
        return e ? e->filePath : QString();
    }();
    // The flag is set even when the folder turns out empty or unreadable, so showing the tab does
    // not retry; Refresh does.
    catalogListed = true;
    historyModel->setEntries(HistoryStore::catalog(catalogPath));
    showCatalogState(selected);
}

// A save adds its file's row and takes out the rows of the files it replaced; the folder is not
// read again. A save elsewhere than the listed folder, or a new file that could not be read back,
// reads the folder.
void ViewpanePrivate::addToCatalog(const HistorySaveResult& saved)
{
    // A list not read yet will read the folder, the new file with it, when it is shown.
    if (catalogPath.isEmpty() || !catalogListed)
        return;
    // Both sides are absolute folder paths: the saved file's folder against catalogPath itself.
    // The same folder written relatively or absolutely therefore still matches. An empty entry
    // name marks a file that could not be read back.
    if (saved.entry.fileName.isEmpty()
        || QFileInfo(saved.filePath).absolutePath() != QFileInfo(catalogPath).absoluteFilePath()) {
        refreshCatalog();
        return;
    }
    const QString selected = [this] {
        const HistoryEntry* e = historyModel->entryAt(historyView->currentIndex().row());
        return e ? e->filePath : QString();
    }();
    // Removal runs before insertion, so a new file whose path is among the replaced ones keeps its
    // fresh row.
    historyModel->removePaths(saved.replacedPaths);
    historyModel->insertEntry(saved.entry);
    showCatalogState(selected);
}

void ViewpanePrivate::showCatalogInfo()
{
    const QList<HistoryEntry>& entries = historyModel->entries();
    // For example, 5 rows of which 2 cannot be read give "Stored downloads in the folder: 3."
    // followed by "Files that cannot be read: 2.". With no readable row, the "No stored downloads"
    // sentence is used, even when unreadable files follow it.
    const int unreadable = int(std::count_if(entries.begin(), entries.end(), [](const HistoryEntry& e) { return !e.readable; }));
    const int readable = int(entries.size()) - unreadable;
    QString info = readable == 0
        ? Viewpane::tr("No stored downloads in %1.").arg(QDir::toNativeSeparators(catalogPath))
        : Viewpane::tr("Stored downloads in %1: %n. Double-click one to open it.", nullptr, readable)
              .arg(QDir::toNativeSeparators(catalogPath));
    // The unreadable count is appended as a second sentence through a translatable pattern, so a
    // language can join the two its own way.
    if (unreadable > 0)
        info = Viewpane::tr("%1 %2", "two sentences in a row")
                   .arg(info, Viewpane::tr("Files that cannot be read: %n. Select one to see why.", nullptr, unreadable));
    historyInfo->setText(info);
}

void ViewpanePrivate::showCatalogState(const QString& selected)
{
    const QList<HistoryEntry>& entries = historyModel->entries();
    // Reselects the remembered file at its new row. When the file is gone, nothing matches and the
    // fallback below picks a row.
    for (int i = 0; i < entries.size(); ++i) {
        if (entries[i].filePath == selected)
            historyView->selectRow(i);
    }
    showCatalogInfo();
    // Every column but Description is fitted to its contents, measured over the rows set by
    // setResizeContentsPrecision in build; Description stretches.
    historyView->resizeColumnToContents(HistoryListModel::ColDevice);
    historyView->resizeColumnToContents(HistoryListModel::ColPeriod);
    historyView->resizeColumnToContents(HistoryListModel::ColCount);
    historyView->resizeColumnToContents(HistoryListModel::ColVerdict);
    historyView->resizeColumnToContents(HistoryListModel::ColRecord);
    historyView->resizeColumnToContents(HistoryListModel::ColCentral);
    // The newest readable download is where a user most likely wants to go.
    if (!historyView->currentIndex().isValid()) {
        // Scans from the end for the last readable row. An unreadable row is never chosen, so when
        // every file is unreadable nothing is selected.
        for (int i = entries.size() - 1; i >= 0; --i) {
            if (entries[i].readable) {
                historyView->selectRow(i);
                break;
            }
        }
    }
    // Enabled for any row, readable or not: Delete removes unreadable files, and Open and Sign
    // report why they cannot proceed.
    openButton->setEnabled(!entries.isEmpty());
    deleteButton->setEnabled(!entries.isEmpty());
    signButton->setEnabled(!entries.isEmpty());
}

void Viewpane::refreshUploadMarks()
{
    // Only the upload marks are read again, not the folder, so only the central column's width can
    // change.
    d->historyModel->readUploadMarks();
    d->historyView->resizeColumnToContents(HistoryListModel::ColCentral);
}

void ViewpanePrivate::openSelectedHistory()
{
    // Opens only the current row's file, not every selected one; with no entry at the current row
    // nothing happens.
    const HistoryEntry* e = historyModel->entryAt(historyView->currentIndex().row());
    if (e)
        q->openHistoryFile(e->filePath);
}

void Viewpane::showDownload(const Download& download)
{
    // The record is reset after the data is shown, so a download shown this way counts as not
    // stored: exports get no integrity or sign-offs and an empty historyFile. Hiding the banner
    // also removes any warning left from the previous download.
    d->showDownload(download);
    d->record = ReportRecord();
    d->recordFile.clear();
    d->banner->hide();
    d->tabs->setCurrentWidget(d->dataPage);
    // The pointers lead to the view's own copy and stay valid while the view lives; a later
    // download replaces the values behind them.
    emit updateParam(&d->download.device, &d->download.data);
}

bool Viewpane::openHistoryFile(const QString& path)
{
    // The wait cursor is restored before any message, so the message never appears under a busy
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    HistoryOpenResult r = HistoryStore::open(path);
    QApplication::restoreOverrideCursor();
    // On failure, the shown download, record and banner are left as they were.
    if (!r.ok) {
        qCDebug(lcViewpane).noquote() << "Viewpane::openHistoryFile" << path << r.errorText;
        PlainMessage::information(this, tr("History"),
                                  tr("The stored download %1 cannot be opened.\n%2")
                                      .arg(QFileInfo(path).fileName(), HistoryListModel::errorText(r.error)));
        return false;
    }
    d->showDownload(std::move(r.download));
    d->record = ReportRecord();
    d->record.stored = true;
    d->record.integrity = r.integrity;
    // Sign-offs are looked up in the audit trail of the file's own folder by the fingerprint that
    // open returned.
    d->record.signOffs = AuditTrail::signOffs(QFileInfo(path).absolutePath(), r.integrity.fingerprint);
    d->recordFile = QFileInfo(path).absoluteFilePath();
    // Any other state hides the banner, including a warning left from the previous download.
    if (r.integrity.state == IntegrityState::Modified)
        d->showBanner(tr("MODIFIED since it was saved: this stored download no longer matches the fingerprint it "
                         "was saved with, so its values, settings or verdict were changed afterwards. Do not rely "
                         "on it."),
                      true);
    else
        d->banner->hide();
    d->tabs->setCurrentWidget(d->dataPage);
    emit updateParam(&d->download.device, &d->download.data);
    return true;
}

QStringList ViewpanePrivate::selectedHistoryPaths() const
{
    // Selected rows are not necessarily in row order, so they are sorted first. For example, if
    // rows 4, 1 and 3 are selected and row 3 cannot be read, the result is the paths of rows 1 and
    // 4.
    QModelIndexList rows = historyView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex& index : qAsConst(rows)) {
        const HistoryEntry* e = historyModel->entryAt(index.row());
        if (e && e->readable)
            paths << e->filePath;
    }
    return paths;
}

void ViewpanePrivate::compareSelectedHistory()
{
    const QStringList paths = selectedHistoryPaths();
    // With fewer than two readable files there is nothing to compare, and it returns without a
    // message.
    if (paths.size() < 2)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Comparison comparison;
    QString error;
    // Every file is read here; on failure the message carries the error text open returned.
    const bool ok = comparison.open(paths, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        QMessageBox::information(q, QString(), Viewpane::tr("The downloads could not be compared: %1").arg(error),
                                 QMessageBox::Ok);
        return;
    }
    // The comparison moves into the window. Parented to the view, the window is deleted with it;
    // it is not modal, and each Compare opens another one.
    auto* window = new CompareWindow(std::move(comparison), q);
    window->show();
}

void ViewpanePrivate::signSelectedHistory()
{
    const HistoryEntry* e = historyModel->entryAt(historyView->currentIndex().row());
    if (!e)
        return;
    const QString path = e->filePath;
    // The file is verified on disk now rather than trusting the list's row; only an Intact file
    // can be signed.
    const HistoryIntegrity integrity = HistoryStore::verify(path);
    if (integrity.state != IntegrityState::Intact) {
        QMessageBox::warning(q, Viewpane::tr("Sign"),
                             integrity.state == IntegrityState::Modified
                                 ? Viewpane::tr("This stored download was changed after it was saved. It cannot be signed.")
                                 : Viewpane::tr("This stored download carries no fingerprint to sign (it was saved by an "
                                                "older version, or cannot be read)."));
        return;
    }
    const AuditActor actor = AuditActor::current();
    QDialog dialog(q);
    dialog.setWindowTitle(Viewpane::tr("Sign off a stored download"));
    auto* form = new QFormLayout(&dialog);
    auto* meaning = new QComboBox(&dialog);
    meaning->setObjectName(QStringLiteral("cbSignMeaning"));
    // Each item's data holds the meaning key passed to appendSignOff; the visible text is for
    // display only.
    for (const QString& m : AuditTrail::signMeanings())
        meaning->addItem(ReportContent::meaningText(m), m);
    meaning->setAccessibleName(Viewpane::tr("Meaning of the sign-off"));
    auto* comment = new QPlainTextEdit(&dialog);
    comment->setObjectName(QStringLiteral("teSignComment"));
    comment->setTabChangesFocus(true);
    comment->setAccessibleName(Viewpane::tr("Comment"));
    comment->setMinimumHeight(70);
    // An empty name, or one equal to the account name, shows the account alone; otherwise it shows
    // "name (account)". Only the first 16 characters of the fingerprint are shown, followed by an
    // ellipsis.
    auto* note = new QLabel(Viewpane::tr("Signed as %1 on %2. The sign-off is entered in the audit trail with your "
                                         "operating-system account and the record's fingerprint %3. It attributes the "
                                         "review to the account you are logged in as; it is not a password-checked "
                                         "electronic signature.")
                                .arg(actor.name.isEmpty() || actor.name == actor.user
                                         ? actor.user
                                         : QStringLiteral("%1 (%2)").arg(actor.name, actor.user),
                                     actor.host, integrity.fingerprint.left(16) + QStringLiteral("…")),
                            &dialog);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(Viewpane::tr("Sign"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(new QLabel(Viewpane::tr("Stored download:")), new QLabel(e->fileName));
    form->addRow(Viewpane::tr("Meaning:"), meaning);
    form->addRow(Viewpane::tr("Comment:"), comment);
    form->addRow(note);
    form->addRow(buttons);
    // 460 pixels wide, as tall as the form needs.
    dialog.resize(460, dialog.sizeHint().height());
    // Cancelling or closing the dialog enters nothing in the audit trail.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The file is opened again here only for the serial number written with the sign-off.
    const HistoryOpenResult opened = HistoryStore::open(path);
    const AuditResult r = AuditTrail::appendSignOff(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(),
                                                    opened.download.device.serialNumber, integrity.fingerprint,
                                                    meaning->currentData().toString(), comment->toPlainText());
    if (!r.ok) {
        qCDebug(lcViewpane).noquote() << "Viewpane::signSelectedHistory" << r.errorText;
        QMessageBox::warning(q, Viewpane::tr("Sign"),
                             Viewpane::tr("The sign-off could not be entered in the audit trail. Check that you may "
                                          "write to the history folder and that the disk has free space."));
        return;
    }
    // When the signed file is the one shown, its sign-offs are read again so later exports include
    // the new one; the audit tab picks it up at its next showing.
    if (recordFile == QFileInfo(path).absoluteFilePath())
        record.signOffs = AuditTrail::signOffs(QFileInfo(path).absolutePath(), integrity.fingerprint);
    QMessageBox::information(q, Viewpane::tr("Sign"), Viewpane::tr("The sign-off was entered in the audit trail."));
}

void ViewpanePrivate::deleteSelectedHistory()
{
    const HistoryEntry* e = historyModel->entryAt(historyView->currentIndex().row());
    if (!e)
        return;
    // A readable file is described by serial number, sample count and first time with its offset,
    // as in "the download of SN (120 samples, time and offset)"; an unreadable one by its file
    // name.
    const QString what = e->readable
        ? Viewpane::tr("the download of %1 (%2 samples, %3)")
              .arg(e->serialNumber)
              .arg(e->count)
              .arg(HistoryListModel::timeText(*e, e->firstTime) + QLatin1Char(' ')
                   + RecordedClock::of(*e).offsetText())
        : e->fileName;
    // No is the default button, so pressing Enter does not delete.
    const auto answer = PlainMessage::show(q, QMessageBox::Question, Viewpane::tr("Delete"),
                                           Viewpane::tr("Delete %1 from the history? This cannot be undone.").arg(what),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const QString path = e->filePath;
    // The list showed the file and the user chose it there, readable or not.
    const HistoryRemoveResult r = HistoryStore::remove(path, HistoryStore::RemoveScope::AnyListedFile);
    if (!r.ok) {
        qCDebug(lcViewpane).noquote() << "Viewpane::deleteSelectedHistory" << path << r.errorText;
        PlainMessage::information(q, Viewpane::tr("Delete"),
                                  Viewpane::tr("%1 could not be deleted.\n%2")
                                      .arg(QFileInfo(path).fileName(), HistoryListModel::errorText(r.error)));
    } else {
        // Only a file actually removed is dropped from the pending uploads.
        PendingUploads::forget(path);
    }
    // The list is read again in both outcomes, so it shows what is on disk.
    refreshCatalog();
}

void Viewpane::setOptionParam(const OptionParam& option)
{
    // The language is only stored here, to be passed to exports.
    d->language = option.language;
    // The central store's column only where one is set.
    d->historyView->setColumnHidden(HistoryListModel::ColCentral, option.database.isEmpty());
}

void ViewpanePrivate::showDownload(Download value, const Summary* computed)
{
    // The model is detached before download is reassigned, because it holds a pointer into that
    // member and the move replaces the data it reads.
    tableModel->setDownload(nullptr, Thresholds());
    download = std::move(value);
    // onDownloadCompleted passes the summary DownloadPolicy already computed; other callers get
    // one computed here.
    summary = computed ? *computed : Summary::compute(download);
    hasData = true;
    const Thresholds thresholds = Thresholds::of(summary);
    // Unchecking runs the filter handler against the detached model, so every new download starts
    // with all its samples listed.
    filterBox->setChecked(false);
    tableModel->setDownload(&download, thresholds);
    chart->setSeries(chartSeriesFor(download, summary));
    summaryView->showSummary(&download, &summary);
    filterBox->setEnabled(true);
    emptyLabel->hide();
    splitter->show();
    // retranslate rebuilds the title now that hasData is set.
    retranslate();
}

void ViewpanePrivate::showBanner(const QString& text, bool warning)
{
    // The banner's plain text format, set in build, shows logger text exactly as it is.
    banner->setText(text);
    banner->setStyleSheet(warning ? QStringLiteral("QLabel{background:#fde8e8;color:#8a1010;padding:4px;border:1px solid #e0a0a0;}")
                                  : QStringLiteral("QLabel{background:#e8f2fd;color:#103a6a;padding:4px;border:1px solid #a0c0e0;}"));
    // The accessible name carries the whole message for screen readers.
    banner->setAccessibleName(text);
    banner->show();
}

void ViewpanePrivate::selectSampleInTable(int sample)
{
    // rowOf gives a negative row for a sample the table does not list, such as one hidden by the
    // filter; the selection is then cleared.
    const int row = tableModel->rowOf(sample);
    // Raised so the table's row change does not go back to the chart that caused it.
    syncing = true;
    if (row < 0) {
        table->clearSelection();
    } else {
        table->selectRow(row);
        table->scrollTo(tableModel->index(row, 0), QAbstractItemView::PositionAtCenter);
    }
    syncing = false;
}

void Viewpane::doRead()
{
    // Does nothing without a link, while a download runs, or when the link is not active.
    if (!d->loglink || d->downloading || !d->loglink->actived())
        return;
    // The dialog's owner is the top-level window holding this subwindow; when the view is its own
    // window, the dialog has no parent.
    QWidget* owner = window() != this ? window() : nullptr;
    // Any leftover dialog goes, and both reasons are cleared, so a caller never reads the previous
    // download's texts.
    d->closeProgress();
    d->failureReason.clear();
    d->notStoredReason.clear();
    d->stopping = false;
    d->disconnected = false;
    // Refused while an earlier download has not ended; nothing is shown for it then.
    if (!d->loglink->readAllData()) {
        qCDebug(lcViewpane) << "Viewpane::doRead" << "a download is already under way";
        return;
    }
    // Set only once the link has accepted the download, so a refused start leaves the view idle.
    d->downloading = true;
    auto* dialog = new DownloadProgressDialog(owner);
    dialog->setObjectName(QStringLiteral("dlgDownloadProgress"));
    dialog->setWindowTitle(tr("Download"));
    dialog->setLabelText(tr("Reading the logger…"));
    dialog->setCancelButtonText(tr("Cancel"));
    dialog->setAccessibleName(tr("Download progress"));
    // A range of 0 to 0 shows a busy bar until the first progress report.
    dialog->setRange(0, 0);
    // Reaching the maximum neither hides nor resets the dialog; only closeProgress removes it.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // Shown at once, and modal to its owner window only.
    dialog->setMinimumDuration(0);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumWidth(420);
    // Cancel, Escape and closing the dialog all end up here through canceled.
    connect(dialog, &QProgressDialog::canceled, this, [this] { setStopDownload(true); });
    d->progress = dialog;
    dialog->show();
    qCDebug(lcViewpane) << "Viewpane::doRead";
}

bool Viewpane::isDownloading() const
{
    return d->downloading;
}

void ViewpanePrivate::onProgress(int done, int total)
{
    // Reports for a download this view did not start, or that has already ended, are ignored.
    if (!downloading)
        return;
    // The signal is relayed even while stopping, but the dialog is not updated then, so its
    // stopping text stays.
    emit q->dowloadProgress(done, total);
    if (!progress || stopping)
        return;
    progress->setRange(0, total);
    progress->setValue(done);
    // For example, done 3 of total 5 reads "step 3 of 5" at 60%; done 5 of 5 reads "Reading the
    // samples…". A total of 0 keeps the bar busy.
    progress->setLabelText(done >= total ? Viewpane::tr("Reading the samples…")
                                         : Viewpane::tr("Reading the logger: step %1 of %2…").arg(done).arg(total));
}

void ViewpanePrivate::onVolumeWait(int attempt, int attempts)
{
    if (!downloading || !progress || stopping)
        return;
    // For example, attempt 4 of 30 fills the bar to 4/30 while waiting for the drive.
    progress->setRange(0, attempts);
    progress->setValue(attempt);
    progress->setLabelText(Viewpane::tr("Waiting for the logger's drive to appear: %1 of at most %2 seconds…")
                               .arg(attempt)
                               .arg(attempts));
}

void ViewpanePrivate::onConnectionClosed()
{
    // Acts once per download; the rest follows when the link reports completion.
    if (!downloading || disconnected)
        return;
    // A logger pulled out never shows its drive: the download ends now, not after the wait.
    qCDebug(lcViewpane) << "Viewpane::onConnectionClosed" << "during the download";
    // The flag makes failureText report the disconnection above any outcome.
    disconnected = true;
    if (loglink)
        loglink->stopDownload();
}

void ViewpanePrivate::closeProgress()
{
    // Deleted at once rather than later; the QPointer then reads null.
    if (progress)
        delete progress.data();
}

void Viewpane::setStopDownload(bool stop)
{
    // Only a stop request counts, and only once while a download runs; later Cancels do nothing.
    if (!stop || !d->downloading || d->stopping)
        return;
    qCDebug(lcViewpane) << "Viewpane::setStopDownload";
    d->stopping = true;
    if (d->progress) {
        d->progress->setLabelText(tr("Stopping the download…"));
        d->progress->setRange(0, 0); // busy, no share done: what is left is only the stop
        d->progress->setValue(0);
        // The dialog's first push button is its Cancel button; disabling it shows that the stop is
        // under way.
        if (QPushButton* cancel = d->progress->findChild<QPushButton*>())
            cancel->setEnabled(false);
    }
    if (d->loglink)
        d->loglink->stopDownload();
}

void Viewpane::takeDownload()
{
    // Can run twice for one download, once from the main window and once from the view's own
    // connection; the second call returns at the downloading check.
    d->onDownloadCompleted();
}

QString Viewpane::notStoredReason() const
{
    // Meaningful after a download has finished; empty while one runs or when the last one was
    // stored.
    return d->notStoredReason;
}

QString Viewpane::failureReason() const
{
    // When a finished download shows nothing, this tells why; it stays empty for a cancelled
    // download.
    return d->failureReason;
}

QString ViewpanePrivate::failureText(Loglink::DownloadOutcome outcome) const
{
    // A disconnection takes precedence over whatever outcome the link reports.
    if (disconnected)
        return Viewpane::tr("The logger was disconnected during the download.");
    const Loglink::ImportReport import = loglink->lastImport();
    const QString path = QDir::toNativeSeparators(import.path);
    switch (outcome) {
    case Loglink::DownloadOutcome::RequestsFailed:
        // The request named in the message is the one requestName calls store information.
        return Viewpane::tr("The logger did not answer the request for its %1, so its samples were not read. "
                            "Check the cable and download again.")
            .arg(requestName(0xB2));
    case Loglink::DownloadOutcome::ImportFailed:
        switch (import.error) {
        case Loglink::ImportError::NoVolume:
            return Viewpane::tr("The logger's drive did not appear. Plug the logger in again and download again.");
        case Loglink::ImportError::FolderUnreadable:
            return Viewpane::tr("The logger's drive %1 cannot be read: permission denied.").arg(path);
        case Loglink::ImportError::NoSampleFile:
            return Viewpane::tr("There is no sample file (CSV) on the logger's drive %1.").arg(path);
        case Loglink::ImportError::FileUnreadable:
            return Viewpane::tr("The sample file %1 cannot be read: %2").arg(path, import.detail);
        case Loglink::ImportError::FileTooLarge:
            return Viewpane::tr("The sample file %1 is too large to import.").arg(path);
        // No error, or any error not listed above, gives the general message below.
        case Loglink::ImportError::None:
            break;
        }
        return Viewpane::tr("The samples could not be read from the logger's drive.");
    case Loglink::DownloadOutcome::Ok:
        // The link reported success, yet no temperature was read while the logger announced a
        // count: for example, 120 announced and none in the file.
        if (loglink->getDataStore().temperatures.isEmpty() && loglink->getDataParam().recordCount > 0)
            return Viewpane::tr("The logger announced %1 samples, but its sample file %2 holds none.")
                .arg(loglink->getDataParam().recordCount)
                .arg(path);
        return QString();
    case Loglink::DownloadOutcome::Cancelled:
    // A cancelled download is not reported as a failure, so the text is empty.
    case Loglink::DownloadOutcome::None:
        break;
    }
    return QString();
}

void ViewpanePrivate::onDownloadCompleted()
{
    if (!downloading)
        return;
    // The flags are cleared first, so a second completion call returns at the check above.
    downloading = false;
    stopping = false;
    notStoredReason.clear();
    // The dialog goes before anything else is shown or asked.
    closeProgress();
    const Loglink::DownloadOutcome outcome = loglink->lastDownloadOutcome();
    failureReason = failureText(outcome);
    qCDebug(lcViewpane).noquote() << "Viewpane::onDownloadCompleted" << int(outcome) << failureReason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // DownloadPolicy decides, from the link's state, whether the download is stored in
    // historyFolder and what is shown.
    FinishedDownload finished = DownloadPolicy::finish(*loglink, historyFolder);
    // The view holds the samples from here on; the link's own lists would double the memory a
    // big download takes. Its import report still tells how many were read.
    loglink->getDataStore().clear();
    // Only a successful download with samples is shown.
    if (!finished.hasSamples()) {
        // This path also restores the cursor; failureReason tells the caller why nothing was
        // shown.
        QApplication::restoreOverrideCursor();
        return;
    }
    // Store state, save result and unreadable count are copied before finished.download is moved
    // away.
    const DownloadStore stored = finished.store;
    const HistorySaveResult saved = finished.saved;
    const int unreadable = finished.download.unreadableRows;
    showDownload(std::move(finished.download), &finished.summary);
    record = ReportRecord();
    recordFile.clear();
    // A download just stored is marked Intact with the fingerprint and save time from the save
    // itself, without verifying the file again.
    if (stored == DownloadStore::Stored) {
        record.stored = true;
        record.integrity.state = IntegrityState::Intact;
        record.integrity.fingerprint = saved.fingerprint;
        record.integrity.savedAt = saved.savedAt;
        recordFile = saved.filePath;
        emit q->downloadStored(saved.filePath, saved.replacedPaths);
    }
    tabs->setCurrentWidget(dataPage);
    QApplication::restoreOverrideCursor();
    // The first matching case wins: refused, then failed to store, then replaced an older
    // download, then unreadable rows, and otherwise no banner.
    if (stored == DownloadStore::Refused) {
        qCDebug(lcViewpane).noquote() << "Viewpane::onDownloadCompleted" << finished.errorText;
        const QString names = requestNames(finished.unanswered);
        // notStoredReason holds only the unanswered requests, for callers to report; the banner
        // adds what follows from them.
        notStoredReason = Viewpane::tr("The logger did not answer the requests for: %1.").arg(names);
        showBanner(Viewpane::tr("The logger did not answer the requests for: %1. The figures that depend on them may "
                                "not match the logger. This download was not stored in the history: download again "
                                "to store it.")
                       .arg(names),
                   true);
    } else if (stored == DownloadStore::Failed) {
        qCDebug(lcViewpane).noquote() << "Viewpane::onDownloadCompleted" << "not stored:" << saved.errorText;
        notStoredReason = HistoryListModel::errorText(saved.error);
        showBanner(Viewpane::tr("The download could not be stored in the history. %1").arg(HistoryListModel::errorText(saved.error)),
                   true);
    } else if (saved.replacedOlder) {
        showBanner(Viewpane::tr("This recording had been downloaded before: the earlier download in the history was replaced by this one, which holds at least the same samples."),
                   false);
    } else if (unreadable > 0) {
        showBanner(Viewpane::tr("%n row(s) of the logger's file hold no readable value: they are marked in the table and count in no figure.",
                                nullptr, unreadable),
                   false);
    } else {
        banner->hide();
    }
    // The list gains the saved file only when the save succeeded.
    if (saved.ok)
        addToCatalog(saved);
    emit q->updateParam(&download.device, &download.data);
}

ViewExport ViewpanePrivate::exportRequest()
{
    // Every pointer leads into this view's own members, valid only while the view lives and until
    // another download replaces them.
    ViewExport what;
    what.download = &download;
    what.summary = &summary;
    what.chart = chart;
    what.language = language;
    // HistoryStore builds the suggested name from the download itself.
    what.suggestedName = HistoryStore::fileNameFor(download);
    what.parent = q;
    what.record = &record;
    what.historyFolder = historyFolder;
    // Empty when the shown download is not stored, so the export carries no stored file.
    what.historyFile = recordFile;
    return what;
}

void Viewpane::ExportToExcel()
{
    // With nothing shown, the action does nothing and shows no message.
    if (!d->hasData)
        return;
    if (!g_exporter) {
        QMessageBox::information(this, tr("Export"), tr("Exporting is not available in this version of the program."));
        return;
    }
    g_exporter->exportToExcel(d->exportRequest());
}

void Viewpane::exportToPdf()
{
    if (!d->hasData)
        return;
    if (!g_exporter) {
        QMessageBox::information(this, tr("Export"), tr("Exporting is not available in this version of the program."));
        return;
    }
    g_exporter->exportToPdf(d->exportRequest());
}

void Viewpane::setExporter(ViewExporter* exporter)
{
    // Replaces any earlier exporter for every view; no view ever deletes it.
    g_exporter = exporter;
}

ViewExporter* Viewpane::exporter()
{
    return g_exporter;
}

// The history list answers Enter (open) and Delete (delete after asking).
bool Viewpane::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the history list are handled. Returning true keeps the list from also
    // acting on Enter or Delete; every other event goes to the base class.
    if (watched == d->historyView && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            d->openSelectedHistory();
            return true;
        }
        if (key == Qt::Key_Delete) {
            d->deleteSelectedHistory();
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

// Closing during a download stops it: nothing of it is imported or stored.
void Viewpane::closeEvent(QCloseEvent* event)
{
    // setStopDownload acts only while a download runs. The close then proceeds, so when completion
    // arrives the closing view takes nothing.
    setStopDownload(true);
    d->closeProgress();
    QMdiSubWindow::closeEvent(event);
}
