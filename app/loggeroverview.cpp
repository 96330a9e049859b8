/*
 * Fills one card with plain-text lines. It shows either the connected logger or, when none is
 * connected, how to connect one and the latest readable downloads of the History. Each show call
 * first clears the card, then appends labels through addLine and, for the alarm limits, one grid
 * through addLimitRow, so the card holds only what the last call added. Helpers turn intervals,
 * clock differences and UTC offsets into short texts. texts() reads the shown lines back in layout
 * order.
 */
#include "loggeroverview.h"

#include "accesshint.h"

#include <historylistmodel.h>
#include <historystore.h>
#include <loggerstatus.h>
#include <loglink.h>
#include <summary.h>

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// At most this many download buttons appear under Latest downloads, newest first.
constexpr int kLatestDownloads = 5;

// Rules keyed on the role property let the role argument of addLine give each line its look.
const char kStyle[] =
    "QFrame#frmOverviewCard{background:#ffffff;border:1px solid #c8c8c8;border-radius:8px;}"
    "QFrame#frmOverviewCard QLabel{color:#202020;background:transparent;}"
    // Under the card's own rule, which names the card: as specific, and later, so they win.
    "QFrame#frmOverviewCard QLabel[role='title']{font-size:16pt;font-weight:bold;}"
    "QFrame#frmOverviewCard QLabel[role='state']{font-size:13pt;font-weight:bold;color:#1d5a9e;}"
    "QFrame#frmOverviewCard QLabel[role='heading']{font-weight:bold;margin-top:8px;}"
    "QFrame#frmOverviewCard QLabel[role='warning']{color:#b03a00;font-weight:bold;}"
    "QFrame#frmOverviewCard QLabel[role='command']{font-family:monospace;background:#eeeeee;padding:4px;}"
    "QPushButton[role='download']{text-align:left;color:#202020;background:#f4f4f4;border:1px solid #d6d6d6;"
    "padding:6px;}"
    "QPushButton[role='download']:hover, QPushButton[role='download']:focus{background:#e2ecf7;"
    "border:1px solid #1d5a9e;}";

QString loggerTimeText(const QDateTime& t)
{
    // Shown to the minute in the time's own zone, with no zone appended.
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

LoggerOverview::LoggerOverview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("wgtOverview"));
    setStyleSheet(QLatin1String(kStyle));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A small window scrolls the card instead of cutting it.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrOverview"));
    // Resizable so the page follows the viewport width and the card can shrink to its 300-pixel
    // minimum before scrolling starts.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("wgtOverviewPage"));
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(24, 24, 24, 24);
    // Side stretches of 1 and a column stretch of 6 keep the card centred at about six eighths of
    // the width, up to its 760-pixel maximum.
    pageLayout->addStretch(1);
    auto* column = new QVBoxLayout;
    pageLayout->addLayout(column, 6);
    pageLayout->addStretch(1);

    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("frmOverviewCard"));
    card->setMinimumWidth(300);
    card->setMaximumWidth(760);
    card->setAccessibleName(tr("Logger overview"));
    m_card = card;
    // Every line a show call adds goes into this layout, which clear empties.
    m_lines = new QVBoxLayout(card);
    m_lines->setContentsMargins(20, 16, 20, 16);
    m_lines->setSpacing(6);
    column->addWidget(card);
    // The stretch below the card keeps it at the top instead of spreading it over the height.
    column->addStretch(1);
}

void LoggerOverview::clear()
{
    // Items are taken from the front until none are left, so the loop always ends on an empty
    // layout.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once because deleteLater deletes only when control returns to the event
            // loop; until then the old line would still be drawn beside the new ones.
            w->hide();
            w->deleteLater();
        }
        // The limit grid is a nested layout: its labels are removed here, and deleting its item
        // then deletes the grid itself.
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w = inner->widget()) {
                    w->hide();
                    w->deleteLater();
                }
                delete inner;
            }
        }
        delete item;
    }
}

QLabel* LoggerOverview::addLine(const QString& text, const QString& objectName, const char* role)
{
    auto* label = new QLabel(text, m_card);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Texts from the logger (its description) are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    // Selectable so that a user can copy a serial number or the access command.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The accessible name is set once, because a line's text does not change after it is added.
    label->setAccessibleName(text);
    if (role)
        label->setProperty("role", QLatin1String(role));
    m_lines->addWidget(label);
    return label;
}

// Picks the largest whole unit: 7200 gives 2 h, 600 gives 10 min and 90 gives 90 s. Zero or a
// negative value stays in seconds.
QString LoggerOverview::intervalText(int seconds)
{
    if (seconds > 0 && seconds % 3600 == 0)
        return tr("%1 h").arg(seconds / 3600);
    if (seconds > 0 && seconds % 60 == 0)
        return tr("%1 min").arg(seconds / 60);
    return tr("%1 s").arg(seconds);
}

QString LoggerOverview::clockText(qint64 aheadSeconds)
{
    // The unit follows the absolute difference: 90 stays 90 s, 3000 rounds to 50 min, 18000 to 5 h
    // and 200000 to 2 days.
    const qint64 amount = qAbs(aheadSeconds);
    QString size;
    if (amount < 120)
        size = tr("%1 s").arg(int(amount));
    else if (amount < 2 * 3600)
        size = tr("%1 min").arg(int(std::lround(amount / 60.0)));
    else if (amount < 2 * 86400)
        size = tr("%1 h").arg(int(std::lround(amount / 3600.0)));
    else
        size = tr("%1 days").arg(std::lround(amount / 86400.0));
    // The logger gives its clock to the second, read a fraction of a second before the PC's: a
    // second either way is no difference anyone can measure here.
    if (amount <= 1)
        return tr("in step with this PC");
    // The sign picks the wording: -300 gives "5 min behind this PC".
    return aheadSeconds > 0 ? tr("%1 ahead of this PC").arg(size) : tr("%1 behind this PC").arg(size);
}

QString LoggerOverview::zoneText(int utcOffsetSeconds)
{
    // Minutes come from the absolute offset and the sign is added separately: -16200 gives
    // UTC-04:30 and 28800 gives UTC+08:00.
    const int minutes = qAbs(utcOffsetSeconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(utcOffsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

void LoggerOverview::addLimitRow(QGridLayout* grid, int row, const QString& name, bool applies, quint8 mode,
                                 double limit, const QString& unit, int delaySeconds)
{
    QString value;
    const QString modeText = Loglink::alarmModeToStr(mode);
    // A limit that does not apply to the model adds no row, so its row number stays unused in the
    // grid.
    if (!applies)
        return;
    // An empty mode text reads as off, and the limit is still printed with one decimal in the
    // user's locale.
    if (modeText.isEmpty())
        value = tr("%1 %2, off").arg(QLocale().toString(limit, 'f', 1), unit);
    else if (delaySeconds <= 0)
        value = tr("%1 %2, %3, at once").arg(QLocale().toString(limit, 'f', 1), unit, modeText);
    else
        value = tr("%1 %2, %3, after %4").arg(QLocale().toString(limit, 'f', 1), unit, modeText,
                                              intervalText(delaySeconds));
    auto* nameLabel = new QLabel(name, m_card);
    auto* valueLabel = new QLabel(value, m_card);
    nameLabel->setObjectName(QStringLiteral("lblLimitName%1").arg(row));
    valueLabel->setObjectName(QStringLiteral("lblLimit%1").arg(row));
    valueLabel->setTextFormat(Qt::PlainText);
    valueLabel->setWordWrap(true);
    nameLabel->setAccessibleName(name);
    valueLabel->setAccessibleName(QStringLiteral("%1: %2").arg(name, value));
    // The buddy ties the name label to its value label.
    nameLabel->setBuddy(valueLabel);
    grid->addWidget(nameLabel, row, 0, Qt::AlignTop);
    grid->addWidget(valueLabel, row, 1, Qt::AlignTop);
}

void LoggerOverview::showLogger(const DeviceParam& device, const DataParam* store, const QDateTime& readAtUtc)
{
    clear();
    // One status, derived from the device, the optional store and the read time with this PC's UTC
    // offset at that moment, drives the state, store and clock lines.
    const LoggerStatus status = LoggerStatus::from(device, store, readAtUtc,
                                                   readAtUtc.toLocalTime().offsetFromUtc());

    // The title pads the ID to three digits, so ID 7 shows as 007.
    addLine(QStringLiteral("%1   ID %2").arg(Loglink::modelToStr(device.model))
                .arg(uint(device.deviceId), 3, 10, QLatin1Char('0')),
            QStringLiteral("lblOverviewTitle"), "title");
    if (!device.serialNumber.isEmpty())
        addLine(tr("Serial number %1").arg(device.serialNumber), QStringLiteral("lblOverviewSerial"));
    if (!device.description.isEmpty())
        addLine(device.description, QStringLiteral("lblOverviewDescription"));

    QString state;
    const QString every = intervalText(status.intervalSeconds);
    switch (status.activity) {
    case LoggerActivity::Recording:
        // An invalid start time leaves the start out, and only the interval is shown.
        state = status.since.isValid() ? tr("Recording since %1, every %2").arg(loggerTimeText(status.since), every)
                                       : tr("Recording, every %1").arg(every);
        break;
    case LoggerActivity::WaitingForTime:
        state = tr("Waiting to start at %1, then every %2").arg(loggerTimeText(status.startsAt), every);
        break;
    case LoggerActivity::WaitingForKey:
        state = tr("Waiting for the key: press the logger's key to start recording");
        break;
    case LoggerActivity::Stopped:
        state = status.memoryFull ? tr("Stopped: the memory is full") : tr("Stopped");
        break;
    }
    addLine(state, QStringLiteral("lblOverviewState"), "state");

    // The sample count is shown only when the store was read; exactly one sample takes the
    // singular.
    if (status.storeKnown) {
        QString stored = status.samplesStored == 1
            ? tr("1 sample stored")
            : tr("%1 samples stored").arg(QLocale().toString(qulonglong(status.samplesStored)));
        if (status.memoryFull)
            stored += QLatin1String(" · ") + tr("no room left");
        addLine(stored, QStringLiteral("lblOverviewStored"));
    }

    addLine(tr("Alarm limits"), QStringLiteral("lblOverviewLimitsHeading"), "heading");
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setColumnStretch(1, 1);
    // A unit of 0 shows °C and any other value °F; the temperature limits are converted with the
    // same unit.
    const QString tUnit = device.unit == 0 ? QStringLiteral("°C") : QStringLiteral("°F");
    // Model 3 gets no humidity rows; every other model does.
    const bool humidity = device.model != 3;
    // Rows 0 to 3 are fixed, so a row number always names the same limit, whatever the model.
    addLimitRow(grid, 0, tr("High temperature"), true, device.htAlarmMode, celsiusToUnit(device.highTemp, device.unit),
                tUnit, device.htAlarmTime);
    addLimitRow(grid, 1, tr("Low temperature"), true, device.ltAlarmMode, celsiusToUnit(device.lowTemp, device.unit),
                tUnit, device.ltAlarmTime);
    addLimitRow(grid, 2, tr("High humidity"), humidity, device.hhAlarmMode, device.highHum, QStringLiteral("%RH"),
                device.hhAlarmTime);
    addLimitRow(grid, 3, tr("Low humidity"), humidity, device.lhAlarmMode, device.lowHum, QStringLiteral("%RH"),
                device.lhAlarmTime);
    // The grid is added as one nested layout, which clear and texts handle apart from the plain
    // lines.
    m_lines->addLayout(grid);

    addLine(tr("Clock"), QStringLiteral("lblOverviewClockHeading"), "heading");
    if (status.clockKnown) {
        addLine(tr("Logger clock %1 (%2), %3")
                    .arg(device.deviceTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         zoneText(status.utcOffsetSeconds), clockText(status.clockAheadSeconds)),
                QStringLiteral("lblOverviewClock"), status.clockWarning() ? "warning" : nullptr);
        // Shown when the logger's UTC offset differs from this PC's, with both offsets written as
        // zone texts.
        if (status.zoneDiffers)
            addLine(tr("The logger keeps time in %1, this PC in %2. Times are shown as the logger "
                       "records them.")
                        .arg(zoneText(status.utcOffsetSeconds),
                             zoneText(readAtUtc.toLocalTime().offsetFromUtc())),
                    QStringLiteral("lblOverviewZone"), "warning");
        if (status.clockWarning())
            addLine(status.armed ? tr("To set the logger's clock to this PC's, stop it, then open Parameters and "
                                      "write them.")
                                 : tr("To set the logger's clock to this PC's, open Parameters and write them."),
                    QStringLiteral("lblOverviewClockHint"));
    } else {
        addLine(tr("The logger's clock was not read."), QStringLiteral("lblOverviewClock"));
    }
    // The next steps as the header offers them: Parameters only while the logger is stopped.
    QString next;
    // Three cases: not armed, armed and recording, or armed and waiting to start.
    if (!status.armed)
        next = tr("Download reads the samples; Parameters changes the settings.");
    else if (status.activity == LoggerActivity::Recording)
        next = tr("Download reads the samples so far; Stop ends the recording, then Parameters changes the settings.");
    else
        next = tr("Stop cancels the waiting start, then Parameters changes the settings.");
    addLine(next, QStringLiteral("lblOverviewNext"));
}

void LoggerOverview::showNotConnected(const QString& historyFolder)
{
    clear();
    addLine(tr("No logger connected"), QStringLiteral("lblOverviewTitle"), "title");
    addLine(tr("Plug the logger into a USB port of this PC. It is connected by itself within a few seconds."),
            QStringLiteral("lblOverviewPlug"));
    // Empty on platforms that need no command, so neither access line is shown there.
    const QString command = portAccessCommand();
    if (!command.isEmpty()) {
        addLine(tr("If the logger is plugged in but no port can be opened, give your user access to serial ports "
                   "once, then log out and in again:"),
                QStringLiteral("lblOverviewAccess"));
        addLine(command, QStringLiteral("lblOverviewCommand"), "command");
    }

    QList<HistoryEntry> entries = HistoryStore::catalog(historyFolder);
    // Unreadable entries are dropped before sorting and counting, so they never fill one of the
    // five places.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const HistoryEntry& e) { return !e.readable; }),
                  entries.end());
    // The stable sort puts the newest first and keeps catalog order among equal download times.
    std::stable_sort(entries.begin(), entries.end(), [](const HistoryEntry& a, const HistoryEntry& b) {
        return a.downloadedAt > b.downloadedAt;
    });
    // If every entry is unreadable, the History counts as empty here.
    if (entries.isEmpty()) {
        addLine(tr("The History is empty: downloads are kept there once a logger is connected."),
                QStringLiteral("lblOverviewHistoryEmpty"));
        return;
    }
    addLine(tr("Latest downloads"), QStringLiteral("lblOverviewLatest"), "heading");
    const QLocale locale;
    for (int i = 0; i < entries.size() && i < kLatestDownloads; ++i) {
        const HistoryEntry& e = entries.at(i);
        QStringList parts;
        // The ID is padded to three digits, followed by the serial number and description when
        // present, joined by dots.
        parts << QStringLiteral("ID %1").arg(e.deviceId, 3, 10, QLatin1Char('0'));
        if (!e.serialNumber.isEmpty())
            parts << e.serialNumber;
        if (!e.description.isEmpty())
            parts << e.description;
        const QString who = parts.join(QStringLiteral(" · "));
        QStringList facts;
        // An unknown download time leaves out the "downloaded" fact instead of showing a made-up
        // date.
        if (e.downloadedAt != Download::kInvalidTime)
            facts << tr("downloaded %1")
                         .arg(QDateTime::fromSecsSinceEpoch(e.downloadedAt).toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        facts << (e.count == 1 ? tr("1 sample") : tr("%1 samples").arg(QLocale().toString(e.count)));
        facts << HistoryListModel::verdictText(e.verdict);
        const QString text = who + QLatin1Char('\n') + facts.join(QStringLiteral(" · "));
        auto* button = new QPushButton(text, m_card);
        button->setObjectName(QStringLiteral("btnOverviewDownload%1").arg(i));
        button->setProperty("role", QLatin1String("download"));
        button->setAccessibleName(tr("Open the download %1, %2").arg(who, facts.join(QStringLiteral(", "))));
        button->setCursor(Qt::PointingHandCursor);
        // The path is copied into the lambda so the button keeps it after the entries list is
        // gone.
        const QString path = e.filePath;
        connect(button, &QPushButton::clicked, this, [this, path] { emit openDownload(path); });
        m_lines->addWidget(button);
    }
}

// Labels and buttons give their text as it is; the limit grid gives one "name: value" line per
// row.
QStringList LoggerOverview::texts() const
{
    QStringList out;
    for (int i = 0; i < m_lines->count(); ++i) {
        QLayoutItem* item = m_lines->itemAt(i);
        if (auto* label = qobject_cast<QLabel*>(item->widget()))
            out << label->text();
        else if (auto* button = qobject_cast<QPushButton*>(item->widget()))
            out << button->text();
        else if (auto* grid = qobject_cast<QGridLayout*>(item->layout())) {
            // Only rows that hold both a name label and a value label give a line; any other row
            // is skipped.
            for (int r = 0; r < grid->rowCount(); ++r) {
                auto* name = grid->itemAtPosition(r, 0) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 0)->widget())
                                                         : nullptr;
                auto* value = grid->itemAtPosition(r, 1) ? qobject_cast<QLabel*>(grid->itemAtPosition(r, 1)->widget())
                                                          : nullptr;
                if (name && value)
                    out << name->text() + QLatin1String(": ") + value->text();
            }
        }
    }
    return out;
}
