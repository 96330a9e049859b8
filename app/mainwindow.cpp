/*
 * Runs the program's main window: a frameless window with a header row of buttons that call the
 * same slots as the hidden tool bar's actions, an MDI area sharing one grid cell with the logger
 * overview, and a status bar. The logger link is opened at start, when a port arrives, or once a
 * second for a port given on the command line, and its signals set which actions are enabled and
 * what the overview and status bar show. Writes and stops go ahead only when the History's audit
 * trail is writable, and each confirmed one is entered there by the next complete read that
 * follows it, compared with the read before. Options are read in the constructor and written in
 * the destructor; a database password is kept only in memory for the run. Downloads waiting for
 * the central store are sent at start and after each change of database.
 */
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "app_log.h"
#include "apppaths.h"
#include "centralupload.h"
#include "loggeroverview.h"
#include "manuallocator.h"
#include "optiondialog.h"
#include "optionsfile.h"
#include "platform.h"
#include "titlebar.h"

#include <audittrail.h>
#include <centralstore.h>
#include <logdesk_version.h>
#include <loggerstatus.h>
#include <loglink.h>
#ifdef LOGDESK_HAVE_SETFORM
#include <setform.h>
#endif
#include <viewpane.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

// The port is there but this user may not read and write it: on Linux, a logger on a system
// without the package's udev rule, for a user outside the dialout group.
bool portAccessDenied(const QString& path)
{
    const QFileInfo info(path);
    // A path that does not exist gives false, so a port that has vanished is reported with the
    // link's own open error rather than the permission hint; an existing port that cannot be
    // either read or written counts as denied.
    return info.exists() && !(info.isReadable() && info.isWritable());
}

// The [enabled='false'] rule is matched only when a widget is polished, which is why refreshStyle
// polishes the header buttons again after their enabled state changes.
const char kHeaderButtonStyle[] =
    "QToolButton{background-color: #464646;color:#ffffff;border:0px solid #636363;border-radius:9px;padding: 3px;}"
    "QToolButton[enabled='false']{color: #666666;}"
    "QToolButton:hover{background-color: #8c8c8c;}"
    "QToolButton:pressed{background-color: #a0a0a0;}";

// The white header icons would look as bright when disabled as when enabled: their disabled
// form is the same drawing, faded like the disabled text.
QIcon headerIcon(const QString& resource)
{
    QIcon icon(resource);
    // Taken at the header buttons' icon size (32x32, as set in createHeaderButton); a resource
    // that cannot be loaded gives a null pixmap, and the icon is then returned as it is.
    const QSize size(32, 32);
    const QPixmap normal = icon.pixmap(size);
    if (normal.isNull())
        return icon;
    // The copy keeps the device pixel ratio, so on a 2x screen the faded drawing has the same
    // logical size as the normal one, and the transparent fill keeps the area outside the drawing
    // clear.
    QPixmap faded(normal.size());
    faded.setDevicePixelRatio(normal.devicePixelRatio());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.3);
    painter.drawPixmap(0, 0, normal);
    painter.end();
    // Only the Disabled mode is added; the Normal and Active forms still come from the resource.
    icon.addPixmap(faded, QIcon::Disabled);
    return icon;
}

// The application-wide style sheet; the platform style stays when it is missing.
void applyStyleSheet()
{
    // The sheet is read from the resources as ":/image/black.css"; if it cannot be opened, nothing
    // is set.
    QFile file(QStringLiteral(":/image/%1.css").arg(QStringLiteral("black")));
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray css = file.readAll();
    // Everything from the first NUL byte on is dropped, so trailing zero bytes never reach the
    // parser; with no NUL, indexOf gives -1 and the whole sheet is kept.
    const int zero = css.indexOf('\0');
    if (zero >= 0)
        css.truncate(zero);
    qApp->setStyleSheet(QString::fromLatin1(css));
}

} // namespace

// Uses the current per-user options file; the second constructor takes any options path.
MainWindow::MainWindow(QWidget* parent) : MainWindow(AppPaths::current().optionsFile(), parent) {}

MainWindow::MainWindow(const QString& optionsPath, QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow), m_optionsPath(optionsPath)
{
    ui->setupUi(this);
    m_loglink = new Loglink(this);
    createViewEntries();
    buildInterface();
    // Created before loadOptions and applyDatabase below, since applyDatabase hands it the
    // database and password that loadOptions found.
    m_centralUpload = new CentralUpload(this);
    connect(m_centralUpload, &CentralUpload::finished, this, &MainWindow::centralUploadFinished);
    // A long sync (a History saved before a database was set) tells how far it got.
    connect(m_centralUpload, &CentralUpload::progress, this, [this](int done, int total) {
        // A sync of a single download reports only its result, through centralUploadFinished;
        // counts are shown only when more than one is being sent.
        if (total > 1)
            m_statusBar->showMessage(tr("Sending to the central store: %1 of %2 downloads.").arg(done).arg(total));
    });
    // Runs after buildInterface, so the restored geometry and state apply to widgets that already
    // exist.
    loadOptions();
    applyDatabase();

    connect(m_loglink, &Instrum::opened, this, &MainWindow::instrumOpened);
    connect(m_loglink, &Instrum::closed, this, &MainWindow::instrumClosed);
    connect(m_loglink, &Instrum::arrival, this, &MainWindow::instrumArrival);
    connect(m_loglink, &Instrum::removed, this, &MainWindow::instrumRemoved);
    connect(m_loglink, &Loglink::ReadParamCompleted, this, &MainWindow::instrumReadParamCompleted);
    connect(m_loglink, &Loglink::WriteParamCompleted, this, &MainWindow::instrumWriteParamCompleted);
    connect(m_loglink, &Loglink::ReadStoreDataCompleted, this, &MainWindow::instrumReadStoreDataCompleted);

    // The header buttons stand in for the tool bar; its actions stay reachable through the slots
    // and the export menu.
    ui->mainToolBar->hide();
    // Started only while a port is given on the command line and the window is not connected;
    // retryGivenPort stops it.
    m_portRetry = new QTimer(this);
    m_portRetry->setInterval(1000);
    connect(m_portRetry, &QTimer::timeout, this, &MainWindow::retryGivenPort);
    // Queued until the event loop runs, which is after main() has called setDeviceOverride; a
    // direct call here would try to connect before the given port is known.
    QTimer::singleShot(0, this, &MainWindow::connectAtStart);
}

MainWindow::~MainWindow()
{
    // Options are saved first, while the window still has the geometry and state that saveGeometry
    // and saveState read.
    saveOptions();
    m_loglink->close();
}

void MainWindow::setDeviceOverride(const QString& portPath, const QString& volumeDir)
{
    // Read by connectAtStart, retryGivenPort and instrumArrival: when it is not empty, this path
    // is opened instead of searching the system's ports.
    m_portOverride = portPath;
    m_loglink->setVolumeRoot(volumeDir);
}

void MainWindow::buildInterface()
{
    applyStyleSheet();
    // With no frame, TitleBar draws the title and mousePressEvent lets the window be dragged.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    // The hidden tool bar holds every action; only the export menu reaches the user.
    m_exportMenu = new QMenu(this);
    m_exportMenu->setObjectName(QStringLiteral("menuExport"));
    m_exportMenu->addAction(ui->actionCSV);
    m_exportMenu->addAction(ui->actionPDF);
    ui->actionExport->setMenu(m_exportMenu);
    QToolBar* bar = ui->mainToolBar;
    bar->addAction(ui->actionStop);
    bar->addAction(ui->actionDownloadData);
    bar->addAction(ui->actionHistory);
    bar->addAction(ui->actionExport);
    // InstantPopup makes a click open the menu at once instead of triggering the action.
    if (auto* exportButton = qobject_cast<QToolButton*>(bar->widgetForAction(ui->actionExport)))
        exportButton->setPopupMode(QToolButton::InstantPopup);
    bar->addSeparator();
    bar->addAction(ui->actionSetParameters);
    bar->addSeparator();
    bar->addAction(ui->actionOptions);
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bar->addWidget(spacer);
    bar->addAction(ui->actionManual);
    bar->addAction(ui->actionExit);
    ui->actionExport->setEnabled(false);

    // The MDI area and the overview are both placed in cell (1,0) of the central grid, below the
    // header.
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setTabsClosable(true);
    m_mdiArea->setTabsMovable(true);
    m_mdiArea->setBackground(Qt::NoBrush);
    // Only tab bars that already exist at this point lose their base line.
    for (QTabBar* tabs : m_mdiArea->findChildren<QTabBar*>())
        tabs->setDrawBase(false);

    m_titleBar = new TitleBar(this);
    // TitleBar sees the window's events before the window handles them.
    installEventFilter(m_titleBar);
    m_title = QStringLiteral("%1 V%2").arg(tr("Tempora"), QStringLiteral(LOGDESK_VERSION));
    if (AppPaths::demoMode())
        m_title = tr("%1 (demo)").arg(m_title);
    setWindowTitle(m_title);
    m_titleBar->setWindowTitle(m_title);
    qCDebug(lcApp).noquote() << "MainWindow::MainWindow" << m_title;
    setWindowIcon(QIcon(QStringLiteral(":/image/app.ico")));

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("wgtHeader"));
    header->setStyleSheet(QStringLiteral("background-color: #464646"));
    // Fixed at 115 pixels: the title bar takes row 0 of the header grid and the button row takes
    // row 1.
    header->setFixedHeight(115);
    auto* headerLayout = new QGridLayout(header);
    headerLayout->setSpacing(0);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    auto* titleLayout = new QGridLayout;
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->addWidget(m_titleBar, 0, 0);
    headerLayout->addLayout(titleLayout, 0, 0);

    auto* buttonRow = new QGridLayout;
    buttonRow->setSpacing(15);
    buttonRow->setContentsMargins(10, 0, 10, 0);
    headerLayout->addLayout(buttonRow, 1, 0);

    m_btnStop = createHeaderButton(QStringLiteral(":image/stop3.png"), tr("Stop"));
    m_btnDownload = createHeaderButton(QStringLiteral(":image/download3.png"), tr("Download"));
    m_btnHistory = createHeaderButton(QStringLiteral(":image/history3.png"), tr("History"));
    m_btnExport = createHeaderButton(QStringLiteral(":image/export3.png"), tr("Export"));
    m_btnParameters = createHeaderButton(QStringLiteral(":image/parameter3.png"), tr("Parameters"));
    m_btnLanguage = createHeaderButton(QStringLiteral(":image/options3.png"), tr("Language"));
    auto* headerSpacer = new QWidget(header);
    headerSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_btnManual = createHeaderButton(QStringLiteral(":image/help3.png"), tr("Manual"));
    m_btnExit = createHeaderButton(QStringLiteral(":image/exit3.png"), tr("Exit"));
    // The buttons fill columns 0 to 8 from left to right; the expanding spacer in column 6 pushes
    // Manual and Exit to the right edge.
    int column = 0;
    for (QWidget* item : std::initializer_list<QWidget*>{m_btnStop, m_btnDownload, m_btnHistory, m_btnExport,
                                                         m_btnParameters, m_btnLanguage, headerSpacer, m_btnManual,
                                                         m_btnExit}) {
        buttonRow->addWidget(item, 0, column++);
        if (item != headerSpacer)
            item->setMinimumWidth(120);
    }

    m_btnStop->setToolTip(tr("Ends the recording, or cancels the start the logger is waiting for"));
    m_btnStop->setAccessibleDescription(m_btnStop->toolTip());
    // Each header button calls the slot of its tool bar action; Language opens the options dialog,
    // and Export has no slot since its menu holds the CSV and PDF actions.
    connect(m_btnStop, &QToolButton::clicked, this, &MainWindow::on_actionStop_triggered);
    connect(m_btnDownload, &QToolButton::clicked, this, &MainWindow::on_actionDownloadData_triggered);
    connect(m_btnHistory, &QToolButton::clicked, this, &MainWindow::on_actionHistory_triggered);
    m_btnExport->setMenu(m_exportMenu);
    m_btnExport->setPopupMode(QToolButton::InstantPopup);
    connect(m_btnParameters, &QToolButton::clicked, this, &MainWindow::on_actionSetParameters_triggered);
    connect(m_btnLanguage, &QToolButton::clicked, this, &MainWindow::on_actionOptions_triggered);
    connect(m_btnManual, &QToolButton::clicked, this, &MainWindow::on_actionManual_triggered);
    connect(m_btnExit, &QToolButton::clicked, this, &MainWindow::on_actionExit_triggered);

    auto* central = new QFrame(this);
    central->setObjectName(QStringLiteral("frmCentral"));
    auto* centralLayout = new QGridLayout(central);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(header, 0, 0);
    centralLayout->addWidget(m_mdiArea, 1, 0);
    // Its History list emits openDownload, which opens that download through openHistoryDownload.
    m_overview = new LoggerOverview(central);
    centralLayout->addWidget(m_overview, 1, 0);
    connect(m_overview, &LoggerOverview::openDownload, this, &MainWindow::openHistoryDownload);
    setCentralWidget(central); // deletes the form's placeholder

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    setStatusBar(m_statusBar);
    // Both labels are normal status bar widgets, so a temporary message from showMessage covers
    // them while it is shown.
    m_lblConnection = new QLabel(m_statusBar);
    m_lblConnection->setObjectName(QStringLiteral("lblConnection"));
    m_lblConnection->setMinimumWidth(60);
    m_lblConnection->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblId = new QLabel(m_statusBar);
    m_lblId->setObjectName(QStringLiteral("lblId"));
    m_lblId->setMinimumWidth(160);
    m_lblId->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_statusBar->addWidget(m_lblConnection, 0);
    m_statusBar->addWidget(m_lblId, 0);

    // The starting state: Stop is hidden and disabled, and Parameters, Download and Export stay
    // disabled until a logger is opened and read.
    ui->actionStop->setVisible(false);
    ui->actionStop->setEnabled(false);
    m_btnStop->setVisible(false);
    m_btnStop->setEnabled(false);
    ui->actionSetParameters->setEnabled(false);
    ui->actionDownloadData->setEnabled(false);
    m_btnParameters->setEnabled(false);
    m_btnDownload->setEnabled(false);
    setExportEnabled(false);
    // Polishes again so the [enabled='false'] rule shows the disabled buttons faded.
    refreshStyle();
}

QToolButton* MainWindow::createHeaderButton(const QString& icon, const QString& text)
{
    auto* button = new QToolButton(this);
    // The object name follows the shown, translated text: "Stop" gives "btnStop", and another
    // language gives other names.
    button->setObjectName(QStringLiteral("btn%1").arg(text));
    // The header's fixed button size, holding a 32-pixel icon with its text under it.
    button->setFixedSize(80, 62);
    button->setIconSize(QSize(32, 32));
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setText(text);
    button->setAccessibleName(text);
    button->setIcon(headerIcon(icon));
    button->setStyleSheet(QLatin1String(kHeaderButtonStyle));
    return button;
}

void MainWindow::mousePressEvent(QMouseEvent* event)
{
    // A press that reaches the window rather than a child starts a move through startWindowMove,
    // since the window has no system frame.
    startWindowMove(this);
    event->accept();
}

void MainWindow::setDeviceActionsEnabled(bool on)
{
    // Covers Parameters and Download only; Stop is set by instrumReadParamCompleted from the
    // logger's state.
    ui->actionSetParameters->setEnabled(on);
    m_btnParameters->setEnabled(on);
    setDownloadEnabled(on);
    refreshStyle();
}

void MainWindow::setDownloadEnabled(bool on)
{
    // A running download keeps Download off whatever the caller asks: on=true while
    // m_downloadRunning is set still disables it.
    on = on && !m_downloadRunning;
    ui->actionDownloadData->setEnabled(on);
    m_btnDownload->setEnabled(on);
}

void MainWindow::setExportEnabled(bool on)
{
    ui->actionExport->setEnabled(on);
    m_btnExport->setEnabled(on);
}

void MainWindow::refreshStyle()
{
    // The application-wide unpolish and polish make the whole style sheet be matched again.
    style()->unpolish(qApp);
    style()->polish(qApp);
    // Rules on a property ([enabled='false']) are matched when a widget is polished: polish the
    // header buttons again so they show their current state.
    for (QToolButton* button : {m_btnStop, m_btnDownload, m_btnHistory, m_btnExport, m_btnParameters, m_btnLanguage,
                                m_btnManual, m_btnExit}) {
        // A button not yet created is skipped.
        if (!button)
            continue;
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

void MainWindow::showDeviceId(const DeviceParam& param)
{
    // The ID is padded with zeros to three decimal digits: deviceId 7 shows "ID:007 ", while 1234
    // shows "ID:1234 ".
    m_lblId->setText(QStringLiteral("ID:%1 ").arg(uint(param.deviceId), 3, 10, QLatin1Char('0')));
}

bool MainWindow::hasValidPort() const
{
    // A device given on the command line is valid while it is open; the USB search may not see it.
    return m_portOverride.isEmpty() ? m_loglink->isHaveValidPort() : m_loglink->actived();
}

void MainWindow::connectAtStart()
{
    // Counts as connected only when the port opened and hasValidPort agrees.
    const bool connected = connectDevice() && hasValidPort();
    setDeviceActionsEnabled(connected);
    // A given port that is not there yet is looked for once a second by retryGivenPort.
    if (!connected && !m_portOverride.isEmpty())
        m_portRetry->start();
    // Only when the status bar is empty, so an open error left by reportOpenFailure stays in view.
    if (!connected && m_statusBar->currentMessage().isEmpty())
        m_statusBar->showMessage(tr("No logger connected. Plug the logger in; it is connected by itself."));
    updateOverview();
    // Downloads a station saved while the central store could not be reached.
    m_centralUpload->sync(historyDir());
}

void MainWindow::retryGivenPort()
{
    // The timer stops itself once the link is open, whether opened here or through instrumArrival.
    if (m_portOverride.isEmpty() || m_loglink->actived()) {
        m_portRetry->stop();
        return;
    }
    // Any device path may be given, one the USB notices never name (a link, a pseudo-terminal):
    // it is looked for once a second while the window is not connected.
    if (!QFileInfo::exists(m_portOverride))
        return;
    // connectDevice opens m_portOverride, since it is not empty here.
    const bool connected = connectDevice() && hasValidPort();
    setDeviceActionsEnabled(connected);
    if (connected)
        m_portRetry->stop();
}

bool MainWindow::connectDevice()
{
    // An open link is reported as connected without opening it again.
    if (m_loglink->actived())
        return true;

    if (!m_portOverride.isEmpty()) {
        qCDebug(lcApp) << "MainWindow::connectDevice" << m_portOverride;
        // A given path is opened as it is, at 115200 baud, 8 data bits, no parity and one stop
        // bit, the same settings as a found port.
        const bool ok = m_loglink->openDevice(m_portOverride, QSerialPort::Baud115200, QSerialPort::Data8,
                                              QSerialPort::NoParity, QSerialPort::OneStop);
        if (!ok)
            reportOpenFailure(m_portOverride, m_portOverride);
        return ok;
    }

    // The system's logger ports and those of extra device sources (the demo's simulated logger).
    const QList<SerialPortDescription> ports = m_loglink->loggerPorts();
    // No port found gives false without a message; the callers show their own hints.
    if (ports.isEmpty())
        return false;

    // With a single port, it is opened without asking.
    SerialPortDescription chosen = ports.first();
    if (ports.size() > 1) {
        QStringList lines;
        for (const SerialPortDescription& port : ports)
            lines << QStringLiteral("%1 (%2)").arg(port.description, port.portName);
        bool ok = false;
        // The list cannot be edited and the first line is preselected; cancelling sets ok to
        // false.
        const QString line = QInputDialog::getItem(this, QString(), tr("Equipments:"), lines, 0, false, &ok);
        // The port is the one on the chosen line, by its place in the list: a port name found
        // somewhere in the text (a description may name another port) does not decide.
        const int index = lines.indexOf(line);
        if (!ok || line.isEmpty() || index < 0)
            return false;
        chosen = ports.at(index);
    }

    qCDebug(lcApp) << "MainWindow::connectDevice" << chosen.portName;
    const bool ok = m_loglink->open(chosen, QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity,
                                    QSerialPort::OneStop);
    // The system location is checked for permission, while the shorter port name is what the user
    // sees.
    if (!ok)
        reportOpenFailure(chosen.systemLocation, chosen.portName);
    return ok;
}

void MainWindow::reportOpenFailure(const QString& path, const QString& name)
{
    // Not a permission problem: the link's last open error is shown.
    if (!portAccessDenied(path)) {
        m_statusBar->showMessage(tr("Cannot open %1: %2").arg(name, m_loglink->lastOpenError()));
        return;
    }
    m_statusBar->showMessage(tr("No permission to open the logger's port %1: install the Logdesk package or "
                                "join the dialout group.")
                                 .arg(name));
    // Said at length once per run; every later attempt (each plug-in) only updates the status bar.
    if (m_accessHintShown)
        return;
    // Set before the modal box opens, so an attempt handled while the box is shown does not open a
    // second box.
    m_accessHintShown = true;
    QMessageBox::information(this, QString(),
                             tr("The logger is plugged in, but your user may not open its port %1.\n\n"
                                "Install the Logdesk package: its udev rule gives the user at the desktop "
                                "access to the logger. Then plug the logger in again.\n\n"
                                "Or ask your administrator to add you to the dialout group "
                                "(sudo adduser %2 dialout), then log out and in again.")
                                 .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(qgetenv("USER"))),
                             QMessageBox::Ok);
}

void MainWindow::delayWithEvents(int ms)
{
    // A nested loop: signals (a removal, say) are handled while waiting.
    QEventLoop loop;
    // The timer belongs to the loop, so it quits the loop after ms milliseconds; loop.exec()
    // returns only then.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void MainWindow::instrumOpened()
{
    m_lblConnection->setText(tr("Connected"));
    m_statusBar->clearMessage();
    // The link asks for the logger's settings at once; Stop and the overview are updated when that
    // read completes.
    if (m_loglink)
        m_loglink->readStatus();
    setDeviceActionsEnabled(true);
}

void MainWindow::instrumClosed()
{
    // An open settings dialog is closed, since there is no longer a logger to write to.
    if (m_setform)
        m_setform->reject();
    setDeviceActionsEnabled(false);
    m_statusBar->clearMessage();
    m_lblConnection->setText(tr("Disconnected"));
    m_lblId->setText(QString());
    ui->actionStop->setVisible(false);
    ui->actionStop->setEnabled(false);
    m_btnStop->setVisible(false);
    m_btnStop->setEnabled(false);
    // With no read time, the overview no longer shows a logger that is gone.
    m_statusReadAt = QDateTime();
    updateOverview();
    // A given port that disappears is looked for again once a second.
    if (!m_portOverride.isEmpty())
        m_portRetry->start();
}

void MainWindow::instrumArrival(bool isHaveValidPort)
{
    Q_UNUSED(isHaveValidPort);
    QPointer<MainWindow> self(this);
    // The system needs a moment before the new port can be opened.
    delayWithEvents(1000);
    // The nested loop may handle the window's deletion during the wait, so the guard ends here if
    // the window is gone.
    if (!self)
        return;
    // A given port is tried whatever the search finds; it may be no logger's port.
    if (m_portOverride.isEmpty() && !hasValidPort())
        return;
    // connectDevice returns true at once for a link that is already open; a failed open leaves the
    // device actions off.
    setDeviceActionsEnabled(connectDevice() ? hasValidPort() : false);
}

void MainWindow::instrumRemoved(bool isHaveValidPort)
{
    // Only the removal of a port that counted as valid turns the device actions off.
    if (isHaveValidPort)
        setDeviceActionsEnabled(false);
}

void MainWindow::instrumReadParamCompleted()
{
    // A read cut short by a disconnection ends after closed(): the window stays not connected.
    if (!m_loglink->actived())
        return;
    if (m_setform) {
        // The dialog is started disabled (see on_actionSetParameters_triggered) and becomes usable
        // once the settings have been read.
        m_setform->setEnabled(true);
#ifdef LOGDESK_HAVE_SETFORM
        m_setform->displayParameters();
#endif
    }
    if (m_loglink->lastSequenceOk())
        m_statusBar->clearMessage();
    else
        m_statusBar->showMessage(tr("The logger did not answer. Check the cable and read again."));

    const DeviceParam& param = m_loglink->getDeviceParam();
    if (m_loglink->lastSequenceOk()) {
        // Must run before m_lastRead is replaced: enterPendingAudit compares m_lastRead, the read
        // before the change, with the settings just read; swapped, every write would record no
        // changes.
        enterPendingAudit();
        // Only a complete read becomes the base for the next comparison.
        m_lastRead = std::make_unique<DeviceParam>(param);
    }
    showDeviceId(param);
    // Also while the logger waits for its start time or its key: Stop is then the way to cancel
    // that start, and the settings can be written once it is stopped.
    const bool armed = LoggerStatus::isArmed(param);
    m_btnStop->setVisible(armed);
    m_btnStop->setEnabled(armed);
    // While armed, Parameters stays off even though instrumOpened enabled it, and Stop takes its
    // place.
    m_btnParameters->setEnabled(!armed);
    refreshStyle();
    m_statusReadAt = QDateTime::currentDateTimeUtc();
    // Whether the read was complete, for the overview together with the read time.
    m_statusComplete = m_loglink->lastSequenceOk();
    updateOverview();
}

void MainWindow::instrumWriteParamCompleted()
{
    if (m_setform)
        m_setform->setEnabled(true);
    const bool ok = m_loglink->lastSequenceOk();
    // The flag is consumed here, so a later settings write is not taken for a stop.
    const bool stop = stopRequested;
    stopRequested = false;
    if (ok)
        m_pendingAudit = stop ? auditaction::recordingStopped() : auditaction::settingsWritten();
    m_loglink->readStatus();
    // The box is modal: a signal arriving meanwhile must already see the request as answered.
    if (!ok)
        QMessageBox::warning(this, QString(), stop ? tr("Failed to stop recording!") : tr("Failed to write parameters!"),
                             QMessageBox::Ok);
    else if (!stop)
        QMessageBox::information(this, QString(), tr("Successful to write parameters."), QMessageBox::Ok);
}

void MainWindow::on_actionStop_triggered()
{
    if (!m_loglink)
        return;
    // Checked before the command is sent, so the logger is never stopped when the stop could not
    // be entered.
    if (!auditTrailUsable())
        return;
    // Tells instrumWriteParamCompleted that the coming write result is a stop.
    stopRequested = true;
    m_loglink->cmdStopRecording();
}

bool MainWindow::auditTrailUsable()
{
    const AuditResult r = AuditTrail::checkWritable(historyDir());
    if (r.ok)
        return true;
    qCWarning(lcApp).noquote() << "MainWindow" << r.errorText;
    QMessageBox::warning(this, QString(),
                         tr("The audit trail of the history folder cannot be written, so nothing was changed on the "
                            "logger. Check that you may write to %1 and that the disk has free space.")
                             .arg(QDir::toNativeSeparators(historyDir())));
    return false;
}

// A write or stop the logger confirmed, entered with the settings read back after it.
void MainWindow::enterPendingAudit()
{
    // With nothing pending, a read makes no entry; clearing before writing means a failed entry is
    // not tried again on the next read.
    if (m_pendingAudit.isEmpty())
        return;
    const QString action = m_pendingAudit;
    m_pendingAudit.clear();
    const DeviceParam& now = m_loglink->getDeviceParam();
    // With no earlier complete read, a default DeviceParam serves as the before state.
    const DeviceParam before = m_lastRead ? *m_lastRead : DeviceParam();
    AuditFields fields{{QStringLiteral("serial"), now.serialNumber}};
    QList<QPair<QString, AuditFields>> entries;
    if (action == auditaction::settingsWritten()) {
        fields.append({QStringLiteral("changes"), AuditTrail::settingsChanges(before, now)});
        entries.append({action, fields});
        // A write that starts recording gives two entries: before.recording 0 and now.recording 1
        // adds recordingStarted after settingsWritten.
        if (before.recording == 0 && now.recording != 0)
            entries.append({auditaction::recordingStarted(), {{QStringLiteral("serial"), now.serialNumber}}});
    } else {
        entries.append({action, fields});
    }
    for (const auto& e : entries) {
        const AuditResult r = AuditTrail::append(historyDir(), e.first, e.second);
        // The first failure stops the loop: later entries are not written, and one warning is
        // shown.
        if (!r.ok) {
            qCWarning(lcApp).noquote() << "MainWindow" << r.errorText;
            QMessageBox::warning(this, QString(),
                                 tr("The logger took the change, but the audit trail of the history folder could not "
                                    "be written. Check that you may write to %1 and that the disk has free space.")
                                     .arg(QDir::toNativeSeparators(historyDir())));
            return;
        }
    }
}

void MainWindow::on_actionSetParameters_triggered(bool checked)
{
    Q_UNUSED(checked);
#ifdef LOGDESK_HAVE_SETFORM
    // Checked before the dialog opens, so the settings cannot be written while their entry could
    // not be made.
    if (!auditTrailUsable())
        return;
    auto* dialog = new Setform(m_loglink, this, Qt::WindowFlags());
    m_setform = dialog;
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Stays disabled until instrumReadParamCompleted has the settings and enables it.
    dialog->setEnabled(false);
    dialog->setProfileFolder(m_optionParam.profileFolder);
    // Copies the dialog's profile folder when it finishes, before the dialog is deleted on close.
    connect(dialog, &QDialog::finished, this, [this, dialog]() { m_optionParam.profileFolder = dialog->profileFolder(); });
    dialog->exec();
    // Cleared after exec returns, so instrumReadParamCompleted and instrumClosed do not use a
    // closed dialog.
    m_setform = nullptr;
#endif
}

void MainWindow::on_actionOptions_triggered()
{
    OptionDialog dialog(this);
    for (int i = 0; i < dialog.cbbLanguage->count(); ++i) {
        // Matched case-insensitively against each item's data; with no match, the dialog keeps its
        // own default choice.
        if (dialog.cbbLanguage->itemData(i).toString().compare(m_optionParam.language, Qt::CaseInsensitive) == 0) {
            dialog.cbbLanguage->setCurrentIndex(i);
            break;
        }
    }
    // The address without its password; a password of this run is never shown back.
    dialog.edtDatabase->setText(m_optionParam.database);
    dialog.edtDatabase->setCursorPosition(0);
    if (!m_databasePassword.isEmpty())
        dialog.edtDatabasePassword->setPlaceholderText(tr("(set for this run)"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString password;
    // A password written inside the address is taken out of it into password.
    const QString database = CentralStore::withoutPassword(dialog.edtDatabase->text().trimmed(), &password);
    // Order of choice: the password field, then a password inside the address, then the earlier
    // password when the address has not changed; for example, the same address with both empty
    // keeps the password given before.
    if (!dialog.edtDatabasePassword->text().isEmpty())
        password = dialog.edtDatabasePassword->text();
    else if (password.isEmpty() && database == m_optionParam.database)
        password = m_databasePassword; // unchanged: the password given earlier stays
    // Only a change reapplies the database and sends the pending downloads; saving with nothing
    // changed does neither.
    if (database != m_optionParam.database || password != m_databasePassword) {
        // A database the user set is no longer one from the environment, so saveOptions stores it.
        m_databaseFromEnvironment = false;
        m_optionParam.database = database;
        // Clearing the address also drops the password.
        m_databasePassword = database.isEmpty() ? QString() : password;
        applyDatabase();
        m_centralUpload->sync(historyDir());
    }
    const QString code = dialog.cbbLanguage->currentData().toString();
    const QString old = m_optionParam.language;
    m_optionParam.language = code;
    // Only a different language ends the run-only language, so saveOptions then stores it;
    // choosing the same code keeps the run-only mode.
    if (code != old)
        m_languageForThisRun = false; // a choice of the user's own is stored
    if (code != old)
        QMessageBox::information(this, tr("Tempora"), tr("Changes will take effect when you restart application."),
                                 QMessageBox::Ok);
    // The data view adopts the new code (mainwindow_dataview.cpp).
    optionsChanged();
}

void MainWindow::on_actionManual_triggered(bool checked)
{
    Q_UNUSED(checked);
    const QString path = ManualLocator::find(m_optionParam.language);
    // Not found: the message names the file looked for and the installed documents folder.
    if (path.isEmpty()) {
        QMessageBox::information(this, QString(),
                                 tr("The user manual \"%1\" was not found. It is looked for in the working folder, "
                                    "next to the program and in %2.")
                                     .arg(ManualLocator::fileName(m_optionParam.language),
                                          QDir::toNativeSeparators(AppPaths::installedDocDir())),
                                 QMessageBox::Ok);
        return;
    }
    qCDebug(lcApp) << "MainWindow::on_actionManual_triggered" << path;
    // Found but not opened: the user is given the path to open with a PDF viewer.
    if (!openDocument(path))
        QMessageBox::information(this, QString(),
                                 tr("The user manual could not be opened. Open \"%1\" with a PDF viewer.")
                                     .arg(QDir::toNativeSeparators(path)),
                                 QMessageBox::Ok);
}

void MainWindow::on_actionExit_triggered(bool checked)
{
    Q_UNUSED(checked);
    close();
}

void MainWindow::loadOptions()
{
    bool placed = false;
    for (const auto& item : OptionsFile::readValues(m_optionsPath)) {
        if (item.first == QLatin1String("Geometry"))
            placed = restoreGeometry(QByteArray::fromHex(item.second.toLatin1())) || placed;
        else if (item.first == QLatin1String("State"))
            restoreState(QByteArray::fromHex(item.second.toLatin1()), 0);
        else if (item.first == QLatin1String("Language"))
            m_optionParam.language = item.second;
        else if (item.first == QLatin1String("ProfileFolder"))
            m_optionParam.profileFolder = item.second;
        else if (item.first == QLatin1String("Database"))
            m_optionParam.database = CentralStore::withoutPassword(item.second);
    }
    // The environment's database serves while the options name none, as for the command line.
    const QString environment = centralStoreFromEnvironment();
    // Used only when the options name no database; the flag keeps saveOptions from writing it to
    // the options file.
    if (m_optionParam.database.isEmpty() && !environment.isEmpty()) {
        m_optionParam.database = CentralStore::withoutPassword(environment, &m_databasePassword);
        m_databaseFromEnvironment = true;
    }
    // With no usable stored geometry, the window is sized and centred as for a first start.
    if (!placed)
        placeForFirstStart();
}

void MainWindow::setLanguageForThisRun(const QString& code)
{
    // Only the first call remembers the options' language; a second call keeps the one remembered
    // before.
    if (!m_languageForThisRun)
        m_storedLanguage = m_optionParam.language;
    m_languageForThisRun = true;
    m_optionParam.language = code;
    optionsChanged();
}

void MainWindow::placeForFirstStart()
{
    // The header alone is over a thousand pixels wide; the data view needs height below it. A
    // first start gets a size that shows both, within the screen, in its middle.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Example: a hint of 1100x500 on a 1366x728 available area is expanded to 1200x760, then
    // bounded to 1200x728.
    const QSize wanted = QSize(1200, 760).expandedTo(minimumSizeHint()).boundedTo(available.size());
    resize(wanted);
    // The top-left corner goes half the size up and left of the area's centre, so the window sits
    // in the middle.
    move(available.center() - QPoint(wanted.width() / 2, wanted.height() / 2));
}

void MainWindow::saveOptions()
{
    // The per-user folder does not exist before the first run.
    QDir().mkpath(QFileInfo(m_optionsPath).absolutePath());
    // The profile folder is always written; a database only when the user set one, and then
    // without its password.
    QList<QPair<QString, QString>> extra{{QStringLiteral("ProfileFolder"), m_optionParam.profileFolder}};
    if (!m_databaseFromEnvironment && !m_optionParam.database.isEmpty())
        extra.append({QStringLiteral("Database"), CentralStore::withoutPassword(m_optionParam.database)});
    // With a run-only language, the language stored before it is written back, so --language does
    // not change the stored choice.
    OptionsFile::write(m_optionsPath, saveGeometry(), saveState(0),
                       m_languageForThisRun ? m_storedLanguage : m_optionParam.language, extra);
}

void MainWindow::applyDatabase()
{
    m_centralUpload->setDatabase(m_optionParam.database, m_databasePassword);
    // So the data view adopts the changed options, as after the options dialog.
    optionsChanged();
}

void MainWindow::centralUploadFinished(int sent, int pending, const QString& error)
{
    // The reason is the server's own words (English): in the tool tip, the line stays short.
    m_statusBar->setToolTip(pending > 0 ? error : QString());
    // Pending downloads give a message that stays; a sync that only sent shows its count for 10
    // seconds; with neither, the status bar is left as it is.
    if (pending > 0)
        m_statusBar->showMessage(tr("Not yet sent to the central store: %n download(s), kept in the History; Logdesk "
                                    "tries again at start and after the next download.",
                                    nullptr, pending));
    else if (sent > 0)
        m_statusBar->showMessage(tr("Sent to the central store: %n download(s).", nullptr, sent), 10000);
    // Only the Normal view, if one is open, refreshes its upload marks after a sync.
    if (Viewpane* view = findView(Global::Normal))
        view->refreshUploadMarks();
}
