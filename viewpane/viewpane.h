#pragma once

#include "viewglobal.h"
#include "viewpane_global.h"

#include <QMdiSubWindow>
#include <memory>

class DataParam;
class Download;
class DeviceParam;
class Loglink;
class ViewExporter;
struct OptionParam;
class ViewpanePrivate;

// The data view window: runs a download through the Loglink and shows it, or a stored download,
// as chart, table and summary; lists the stored downloads of its History folder.
class VIEWPANE_EXPORT Viewpane : public QMdiSubWindow
{
    Q_OBJECT
public:
    Viewpane(Loglink* loglink, Global::Mode mode, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Viewpane() override;

    // The folder of stored downloads; the program's History folder unless set.
    QString getHistoryFilesPath() const;
    void setHistoryFilesPath(const QString& folder);
    // Reads the stored downloads of the folder into the history list and shows the list.
    void getHistoryCatalog(const QString& path);
    // The folder the history list shows, read only when the History tab is first shown: a view
    // made for a download does not wait for the folder to be listed.
    void setHistoryCatalog(const QString& path);
    void setOptionParam(const OptionParam& option);
    // Starts a download and returns; progress shows in a dialog with Cancel, which stays up
    // (saying it stops) until the download has ended. Loglink's ReadStoreDataCompleted ends it.
    // Does nothing without a connected logger or while a download runs.
    void doRead();
    // Whether a download started by doRead has not ended yet.
    bool isDownloading() const;
    void ExportToExcel();
    void exportToPdf();
    void setStopDownload(bool stop);
    // Ends the download under way once Loglink has sent ReadStoreDataCompleted: closes the
    // progress, and when the download succeeded with samples stores it in the history, shows it
    // and emits updateParam. Once per download; later calls do nothing.
    void takeDownload();
    // Why the download takeDownload showed last was not stored in the history (the reason, one
    // sentence, translated); empty when it was stored or none was shown.
    QString notStoredReason() const;
    // Why the download takeDownload ended last brought no samples (one or two sentences,
    // translated): a request unanswered, no drive, no or an unreadable sample file, the logger
    // pulled out. Empty when samples came, when there were none to get, or when it was cancelled.
    QString failureReason() const;

    // Shows a download without storing it (tools and tests).
    void showDownload(const Download& download);
    // Opens a stored download; false (with a message to the user) when it cannot be read.
    bool openHistoryFile(const QString& path);
    // Reads again which stored downloads reached the central store (after an upload ended).
    void refreshUploadMarks();
    // The exports in use; none until the exports library registers one (not owned).
    static void setExporter(ViewExporter* exporter);
    static ViewExporter* exporter();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void subClose(Global::Mode mode);
    void updateParam(DeviceParam* deviceParam, DataParam* dataParam);
    void dowloadProgress(int cur, int total);
    // A finished download was saved in the History as file, replacing the older files replaced.
    void downloadStored(const QString& file, const QStringList& replaced);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class ViewpanePrivate;
    std::unique_ptr<ViewpanePrivate> d;
};
