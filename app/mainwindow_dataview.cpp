// The main window's side of the data view: its entries, Download, History and Export, the end of
// a download with its messages, and the signals of the view.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "app_log.h"
#include "apppaths.h"
#include "centralupload.h"
#include "loggeroverview.h"

#include <loglink.h>
#include <plainmessage.h>
#include <viewpane.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QToolButton>

void MainWindow::createViewEntries()
{
    auto entry = std::make_unique<ViewEntry>();
    entry->mode = Global::Normal;
    entry->name = QStringLiteral("Normal");
    m_viewEntries.push_back(std::move(entry));
}

QString MainWindow::historyDir() const
{
    return m_historyDir.isEmpty() ? AppPaths::current().historyDir() : m_historyDir;
}

void MainWindow::setHistoryDir(const QString& folder)
{
    m_historyDir = folder;
}

Viewpane* MainWindow::findView(Global::Mode mode, ViewEntry** entry) const
{
    for (const std::unique_ptr<ViewEntry>& e : m_viewEntries) {
        if (e->mode != mode)
            continue;
        if (entry)
            *entry = e.get();
        return e->view.data();
    }
    if (entry)
        *entry = nullptr;
    return nullptr;
}

Viewpane* MainWindow::openView(Global::Mode mode)
{
    ViewEntry* entry = nullptr;
    Viewpane* view = findView(mode, &entry);
    if (!view && entry && mode == Global::Normal) {
        view = new Viewpane(m_loglink, mode, this, Qt::FramelessWindowHint);
        connect(view, &Viewpane::subClose, this, &MainWindow::slotViewpaneClose);
        connect(view, &Viewpane::updateParam, this, &MainWindow::slotViewpaneUpdateParam);
        connect(view, &Viewpane::dowloadProgress, this, &MainWindow::slotViewpaneDowloadProgress);
        connect(view, &Viewpane::downloadStored, this, [this, view](const QString& file, const QStringList& replaced) {
            m_centralUpload->queueSaved(view->getHistoryFilesPath(), file, replaced);
        });
        view->setHistoryFilesPath(historyDir());
        view->setOptionParam(m_optionParam);
        // Listed when its History tab is shown: a download or an opened file does not wait for it.
        view->setHistoryCatalog(view->getHistoryFilesPath());
        view->setAttribute(Qt::WA_DeleteOnClose);
        connect(view, &QObject::destroyed, this, &MainWindow::updateOverview, Qt::QueuedConnection);
        view->setWindowTitle(entry->name);
        m_mdiArea->addSubWindow(view);
        entry->view = view;
    }
    if (!view)
        return nullptr;
    m_mdiArea->setActiveSubWindow(view);
    view->showMaximized();
    updateOverview();
    return view;
}

void MainWindow::slotViewpaneClose(Global::Mode m)
{
    ViewEntry* entry = nullptr;
    if (Viewpane* view = findView(m, &entry)) {
        entry->view = nullptr;
        view->close(); // deletes itself
        m_mdiArea->activateNextSubWindow();
    }
    setExportEnabled(false);
    refreshStyle();
    updateOverview();
}

void MainWindow::on_actionDownloadData_triggered(bool checked)
{
    Q_UNUSED(checked);
    // One download at a time: its end restores what the start changed, once.
    if (m_downloadRunning || !m_loglink->actived() || m_loglink->isDownloading())
        return;
    Viewpane* view = openView(Global::Normal);
    if (!view)
        return;
    view->hide();
    setExportEnabled(false);
    view->setOptionParam(m_optionParam);
    view->setEnabled(false);
    updateOverview();
    view->doRead();
    if (!view->isDownloading()) {
        view->setEnabled(true);
        view->showMaximized();
        refreshStyle();
        return;
    }
    m_downloadRunning = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setDownloadEnabled(false);
    refreshStyle();
}

void MainWindow::instrumReadStoreDataCompleted()
{
    if (!m_downloadRunning)
        return; // a download this window did not start (a test or tool on the same link)
    m_downloadRunning = false;
    QApplication::restoreOverrideCursor();
    setDownloadEnabled(m_loglink->actived());
    refreshStyle();
    QString reason;
    if (Viewpane* view = findView(Global::Normal)) {
        view->setEnabled(true);
        view->showMaximized();
        updateOverview();
        // The view stores and shows the download before the user is told.
        view->takeDownload();
        reason = view->failureReason();
    }
    // Downloads still waiting for the central store are tried again after every download; one the
    // view just saved has started that already.
    if (!m_centralUpload->isRunning())
        m_centralUpload->sync(historyDir());
    QCoreApplication::processEvents();

    const int announced = m_loglink->getDataParam().recordCount;
    const Loglink::DownloadOutcome outcome = m_loglink->lastDownloadOutcome();
    // The view has taken the samples over from the link: the import's count is what was received
    // (every other outcome leaves none).
    const int received = outcome == Loglink::DownloadOutcome::Ok ? m_loglink->lastImport().rows : 0;
    qCDebug(lcApp) << "MainWindow::instrumReadStoreDataCompleted" << announced << received << int(outcome);
    // A download whose requests or import failed is a failure whatever count the logger gave
    // (a failed store read leaves the count at 0, which would read as "empty").
    const bool failed = outcome == Loglink::DownloadOutcome::RequestsFailed
        || outcome == Loglink::DownloadOutcome::ImportFailed;
    const QString title = QStringLiteral("Tempora");
    if (received == 0 && !reason.isEmpty()) {
        slotViewpaneClose(Global::Normal);
        PlainMessage::warning(this, title, tr("Failed to download data. %1").arg(reason));
    } else if (outcome == Loglink::DownloadOutcome::Cancelled) {
        slotViewpaneClose(Global::Normal);
        QMessageBox::information(this, title, tr("The download was cancelled."), QMessageBox::Ok);
    } else if (received == 0 && (failed || announced > 0)) {
        slotViewpaneClose(Global::Normal);
        QMessageBox::information(this, title, tr("Failed to download data."), QMessageBox::Ok);
    } else if (received == 0) {
        slotViewpaneClose(Global::Normal);
        QMessageBox::information(this, title, tr("The data is empty."), QMessageBox::Ok);
    } else {
        // Fewer samples than the logger announced: say so instead of claiming the whole store.
        QString text = received < announced
            ? tr("Downloaded %1 of the %2 samples the logger announced.").arg(received).arg(announced)
            : tr("Successful to download data: %n samples.", nullptr, received);
        // The view's banner says it too, but the box is what the user reads: a download that
        // did not reach the History must not read as a plain success.
        const Viewpane* view = findView(Global::Normal);
        const QString notStored = view ? view->notStoredReason() : QString();
        if (notStored.isEmpty()) {
            PlainMessage::information(this, tr("Tempora"), text);
        } else {
            text = tr("%1 It could not be saved in the History: %2").arg(text, notStored);
            PlainMessage::warning(this, tr("Tempora"), text);
        }
    }
}

void MainWindow::updateOverview()
{
    if (!m_overview)
        return;
    const Viewpane* view = findView(Global::Normal);
    const bool viewShown = view && !view->isHidden();
    m_overview->setVisible(!viewShown);
    m_mdiArea->setVisible(viewShown);
    if (viewShown)
        return;
    if (m_loglink->actived() && m_statusReadAt.isValid())
        m_overview->showLogger(m_loglink->getDeviceParam(),
                               m_statusComplete ? &m_loglink->getDataParam() : nullptr, m_statusReadAt);
    else if (!m_loglink->actived())
        m_overview->showNotConnected(historyDir());
}

void MainWindow::openHistoryDownload(const QString& path)
{
    Viewpane* view = openView(Global::Normal);
    if (!view)
        return;
    view->setOptionParam(m_optionParam);
    view->openHistoryFile(path);
}

void MainWindow::on_actionHistory_triggered(bool checked)
{
    Q_UNUSED(checked);
    if (historyIsEmpty()) {
        QMessageBox::information(this, QString(), tr("The history is empty."), QMessageBox::Ok);
        return;
    }
    Viewpane* view = openView(Global::Normal);
    if (!view)
        return;
    view->setOptionParam(m_optionParam);
    view->getHistoryCatalog(view->getHistoryFilesPath());
}

bool MainWindow::historyIsEmpty() const
{
    QStringList files;
    findFiles(historyDir(), QStringLiteral("d"), true, &files);
    return files.isEmpty();
}

void MainWindow::findFiles(const QString& folder, const QString& suffix, bool topLevelOnly, QStringList* out)
{
    const QFileInfoList entries = QDir(folder).entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            const QString name = entry.fileName();
            // A link to a folder could lead back up the tree: followed never.
            if (topLevelOnly || name == QLatin1String(".") || name == QLatin1String("..") || entry.isSymLink())
                continue;
            findFiles(entry.filePath(), suffix, topLevelOnly, out);
        } else if (suffix.isEmpty() || entry.suffix().compare(suffix, Qt::CaseInsensitive) == 0) {
            out->append(entry.filePath());
        }
    }
}

void MainWindow::on_actionCSV_triggered()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (Viewpane* view = findView(Global::Normal))
        view->ExportToExcel();
    QApplication::restoreOverrideCursor();
}

void MainWindow::on_actionPDF_triggered()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (Viewpane* view = findView(Global::Normal))
        view->exportToPdf();
    QApplication::restoreOverrideCursor();
}

void MainWindow::slotViewpaneUpdateParam(DeviceParam* deviceParam, DataParam* dataParam)
{
    Q_UNUSED(dataParam);
    if (deviceParam)
        showDeviceId(*deviceParam);
    if (sender()) {
        setExportEnabled(true);
        refreshStyle();
    }
}

void MainWindow::slotViewpaneDowloadProgress(int cur, int total)
{
    Q_UNUSED(cur);
    Q_UNUSED(total);
}

void MainWindow::slotDownloadProgressCanceled()
{
    if (Viewpane* view = findView(Global::Normal))
        view->setStopDownload(true);
}

void MainWindow::optionsChanged()
{
    if (Viewpane* view = findView(Global::Normal))
        view->setOptionParam(m_optionParam);
}
