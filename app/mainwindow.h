#pragma once

#include "optionparam.h"

#include <viewglobal.h>

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class CentralUpload;
class DataParam;
class DeviceParam;
class LoggerOverview;
class Loglink;
class QLabel;
class QMdiArea;
class QMenu;
class QStatusBar;
class QTimer;
class QToolButton;
class Setform;
class TitleBar;
class Viewpane;

// One data view the main window may hold: the mode it was made for, its title, and the view
// while it is open.
struct ViewEntry
{
    Global::Mode mode = Global::Normal;
    QString name;
    QPointer<Viewpane> view;
};

namespace Ui {
class MainWindow;
}

// The program's window and the owner of the connection to the logger. It connects at start and
// whenever the logger is plugged in, keeps the commands in step with the logger's state, and
// offers them as large buttons in a dark header under its own title bar (the window is
// frameless). Settings are edited in the parameters dialog; downloads, history and export go
// through the data view (mainwindow_dataview.cpp).
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The options file of the running program (see AppPaths).
    explicit MainWindow(QWidget* parent = nullptr);
    // The options file at optionsPath.
    explicit MainWindow(const QString& optionsPath, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Connect to this serial device instead of searching by USB identity, and take the samples
    // from this folder instead of the logger's volume. Set before the event loop runs.
    void setDeviceOverride(const QString& portPath, const QString& volumeDir);

    // Shows the data view, the exports and the manual in this language for this run (the
    // translators are the caller's); the stored choice is written back at exit unless the user
    // chooses another language in the Options dialog.
    void setLanguageForThisRun(const QString& code);

    Loglink* loglink() const { return m_loglink; }
    const OptionParam& optionParam() const { return m_optionParam; }
    // The uploads to the central store (tests point them at their own command-line tool).
    CentralUpload* centralUpload() const { return m_centralUpload; }
    QString title() const { return m_title; }
    // The folder of stored downloads: the program's History folder unless set (tests).
    QString historyDir() const;
    void setHistoryDir(const QString& folder);

    // The view of the first entry of this mode, or null; entry, when given, receives the entry.
    Viewpane* findView(Global::Mode mode, ViewEntry** entry = nullptr) const;
    // Whether there is no stored download to show.
    bool historyIsEmpty() const;
    // Collects into out the files of folder whose suffix equals suffix ignoring case (every file
    // when suffix is empty), searching sub-folders too unless topLevelOnly.
    static void findFiles(const QString& folder, const QString& suffix, bool topLevelOnly, QStringList* out);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private slots:
    void on_actionExit_triggered(bool checked = false);
    void on_actionManual_triggered(bool checked = false);
    void on_actionDownloadData_triggered(bool checked = false);
    void on_actionHistory_triggered(bool checked = false);
    void on_actionSetParameters_triggered(bool checked = false);
    void slotViewpaneClose(Global::Mode m);
    void on_actionOptions_triggered();
    void slotViewpaneUpdateParam(DeviceParam* deviceParam, DataParam* dataParam);
    void slotViewpaneDowloadProgress(int cur, int total);
    void on_actionCSV_triggered();
    void on_actionPDF_triggered();
    void on_actionStop_triggered();
    void slotDownloadProgressCanceled();
    void refreshStyle();
    void instrumOpened();
    void instrumClosed();
    void instrumArrival(bool isHaveValidPort);
    void instrumRemoved(bool isHaveValidPort);
    void instrumReadParamCompleted();
    void instrumWriteParamCompleted();
    void instrumReadStoreDataCompleted();

private:
    void buildInterface();
    QToolButton* createHeaderButton(const QString& icon, const QString& text);
    void setDeviceActionsEnabled(bool on);
    // Download and its action; never on while a download runs.
    void setDownloadEnabled(bool on);
    void setExportEnabled(bool on);
    void showDeviceId(const DeviceParam& param);
    bool connectDevice();
    bool hasValidPort() const;
    // A failed open in the status bar; a port the user may not open also in a box, once.
    void reportOpenFailure(const QString& path, const QString& name);
    void connectAtStart();
    // A port given on the command line that was pulled out is opened again once it is back.
    void retryGivenPort();
    void delayWithEvents(int ms);
    // Hands the user options to the data view after a change.
    void optionsChanged();
    void createViewEntries();
    Viewpane* openView(Global::Mode mode);
    void loadOptions();
    void placeForFirstStart();
    void saveOptions();
    // The overview fills the central area while no data view shows; it tells the logger's state
    // or, with none connected, what to do and the latest downloads.
    void updateOverview();
    void openHistoryDownload(const QString& path);
    // The central store from the options (or LOGDESK_DB) handed to the uploads and the view.
    void applyDatabase();
    void centralUploadFinished(int sent, int pending, const QString& error);

    std::unique_ptr<Ui::MainWindow> ui;
    QString m_optionsPath;
    QString m_portOverride;
    QMdiArea* m_mdiArea = nullptr;
    LoggerOverview* m_overview = nullptr;
    bool m_statusComplete = false; // every request of that read was answered
    QDateTime m_statusReadAt; // when the logger's settings were read last, by this PC's clock; null: none
    QLabel* m_lblConnection = nullptr;
    QLabel* m_lblId = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QPointer<Setform> m_setform;
    OptionParam m_optionParam;
    Loglink* m_loglink = nullptr;
    TitleBar* m_titleBar = nullptr;
    QMenu* m_exportMenu = nullptr;
    QToolButton* m_btnStop = nullptr;
    QToolButton* m_btnDownload = nullptr;
    QToolButton* m_btnHistory = nullptr;
    QToolButton* m_btnExport = nullptr;
    QToolButton* m_btnParameters = nullptr;
    QToolButton* m_btnLanguage = nullptr;
    QToolButton* m_btnManual = nullptr;
    QToolButton* m_btnExit = nullptr;
    QString m_title;
    bool m_languageForThisRun = false;
    QString m_storedLanguage; // the options file's language while another is shown for this run
    bool stopRequested = false;
    // The audit trail: the settings as last read, and the action a write or stop waits to enter
    // once the logger's settings are read back.
    std::unique_ptr<DeviceParam> m_lastRead;
    QString m_pendingAudit;
    bool auditTrailUsable();
    void enterPendingAudit();
    std::vector<std::unique_ptr<ViewEntry>> m_viewEntries;
    QString m_historyDir;
    bool m_accessHintShown = false;
    bool m_downloadRunning = false;
    QTimer* m_portRetry = nullptr;
    CentralUpload* m_centralUpload = nullptr;
    QString m_databasePassword;           // this run only, never written
    bool m_databaseFromEnvironment = false; // LOGDESK_DB: not written to the options either
};
