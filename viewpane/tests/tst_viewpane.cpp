/*
 * Drives Viewpane end to end: downloads from a SimulatedLogger through a Loglink, shown, stored
 * and replacing earlier history files; cancelled and failing downloads; the chart, table and
 * summary following each other; the compare window, limit lines and shading, decimation of large
 * series and time-axis labels; the history list's unreadable, modified and time-zone cases; and
 * exports through a registered exporter. Modal dialogs are answered by timers polling the active
 * modal widget every 20 ms, since the calls under test block inside their event loops. Screenshots
 * are saved only when LOGDESK_SHOT_DIR is set.
 */
#include "historylistmodel.h"
#include "comparewindow.h"
#include "samplechart.h"
#include "summaryview.h"
#include "sampletablemodel.h"
#include "testdownloads.h"
#include "viewexporter.h"
#include "viewpane.h"

#include <historystore.h>
#include <loglink.h>
#include <qcustomplot.h>
#include <simulatedlogger.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTranslator>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Declared here and registered in initTestCase so QSignalSpy can hold these pointer arguments and
// value<DeviceParam*>() can read them back.
Q_DECLARE_METATYPE(DeviceParam*)
Q_DECLARE_METATYPE(DataParam*)

namespace {

// A Loglink connected to a simulated logger whose volume it reads directly.
struct SimRig
{
    // Declared before link, so on destruction the link goes first and then the simulated logger it
    // was talking to.
    std::unique_ptr<SimulatedLogger> logger;
    Loglink link;

    // Fails if the simulated logger cannot be plugged in or its port will not open; the link's
    // volume root is set to the simulator's folder before opening.
    bool start(SimulatorConfig config)
    {
        logger = std::make_unique<SimulatedLogger>(config);
        if (!logger->plugIn())
            return false;
        link.setVolumeRoot(logger->volumePath());
        return link.openDevice(logger->portPath(), QSerialPort::Baud115200, QSerialPort::Data8, QSerialPort::NoParity,
                               QSerialPort::OneStop);
    }
};

// Answers every message box that opens, noting its text.
struct BoxCloser
{
    QStringList texts;
    QTimer timer;
    // Prefers Yes, then Ok, else rejects, so confirmations are accepted; texts keeps each box's
    // text in order. The timer lives as long as the closer, so one made in a block stops answering
    // at the block's end.
    BoxCloser()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts << box->text();
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            }
        });
        timer.start();
    }
};

QStringList historyFiles(const QString& dir)
{
    // Without QDir::CaseSensitive the pattern also matches names ending in .D.
    return QDir(dir).entryList({QStringLiteral("*.d")}, QDir::Files);
}

QProgressDialog* progressDialog()
{
    // Found among top-level widgets; null when none exists, which the tests use to check the
    // dialog has gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w))
            return p;
    return nullptr;
}

// Counts each export call and keeps the last download it was given, so a test can check Viewpane
// sends both exports to whatever exporter is registered.
struct FakeExporter : ViewExporter
{
    int excel = 0, pdf = 0;
    const Download* seen = nullptr;
    void exportToExcel(const ViewExport& what) override { ++excel; seen = what.download; }
    void exportToPdf(const ViewExport& what) override { ++pdf; seen = what.download; }
};

} // namespace

class TestViewpane : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<DeviceParam*>();
        qRegisterMetaType<DataParam*>();
#ifdef LOGDESK_CN_QM
        // For looking at the windows in Chinese (LOGDESK_SHOT_LANG=CN; the English checks then fail).
        if (qEnvironmentVariable("LOGDESK_SHOT_LANG") == QLatin1String("CN")) {
            auto* translator = new QTranslator(this);
            if (translator->load(QStringLiteral(LOGDESK_CN_QM)))
                QCoreApplication::installTranslator(translator);
            QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        }
#endif
    }
    void downloadIsShownStoredAndReported();
    void cancelDuringTheVolumeWaitStoresNothing();
    void failedDownloadLeavesNoHistory_data();
    void failedDownloadLeavesNoHistory();
    void chartAndTableFollowEachOther();
    void limitsAreLabelledLinesAndOnlyTemperatureIsShaded();
    void compareAlignsOnRealTimeAndOnTimeSinceStart();
    void loggerWithoutHumidityHasNoHumidityAxis();
    void millionSamplesPlotAFewPointsPerPixel();
    void timeAxisLabelsNeverOverlap_data();
    void timeAxisLabelsNeverOverlap();
    void historyListsUnreadableFilesAndOpensGoodOnes();
    void historyShowsEachRecordingInItsLoggersClock();
    void exportsGoThroughTheRegisteredExporter();
    void modifiedRecordIsMarkedAndOpensWithABanner();
};

void TestViewpane::downloadIsShownStoredAndReported()
{
    QTemporaryDir history;
    SimulatorConfig config;
    config.pastRecords = 300;
    SimRig rig;
    QVERIFY(rig.start(config));
    Viewpane view(&rig.link, Global::Normal);
    view.setHistoryFilesPath(history.path());
    QSignalSpy updated(&view, &Viewpane::updateParam);
    QSignalSpy progress(&view, &Viewpane::dowloadProgress);
    // doRead shows the progress dialog at once and returns before the download ends; updateParam
    // marks the end.
    view.doRead();
    QVERIFY(progressDialog() && progressDialog()->isVisible());
    QVERIFY(updated.wait(20000));
    QVERIFY(!progressDialog());
    // The last progress report has its done count equal to its total.
    QCOMPARE(progress.last().at(0).toInt(), progress.last().at(1).toInt());
    QCOMPARE(view.findChild<QTableView*>(QStringLiteral("tblSamples"))->model()->rowCount(), 300);
    QCOMPARE(historyFiles(history.path()).size(), 1);
    // The first updateParam's first argument is the DeviceParam of the logger read, matching the
    // link's own serial.
    auto* device = updated.first().at(0).value<DeviceParam*>();
    QVERIFY(device);
    QCOMPARE(device->serialNumber, rig.link.getDeviceParam().serialNumber);

    // A second download of the same recording replaces the first in the history.
    view.doRead();
    QVERIFY(updated.wait(20000));
    // Still one file: the second download replaced the first.
    QCOMPARE(historyFiles(history.path()).size(), 1);
}

void TestViewpane::cancelDuringTheVolumeWaitStoresNothing()
{
    QTemporaryDir history;
    SimulatorConfig config;
    config.pastRecords = 50;
    SimRig rig;
    QVERIFY(rig.start(config));
    rig.link.setVolumeRoot(history.filePath(QStringLiteral("NEVER"))); // a volume that never comes
    Viewpane view(&rig.link, Global::Normal);
    view.setHistoryFilesPath(history.path());
    QSignalSpy updated(&view, &Viewpane::updateParam);
    QSignalSpy completed(&rig.link, &Loglink::ReadStoreDataCompleted);
    QElapsedTimer sinceCancel;
    // volumeWait reports each attempt at finding the volume; on the first the dialog counts it out
    // of 11 and Cancel is clicked.
    connect(&rig.link, &Loglink::volumeWait, this, [&](int attempt) {
        if (attempt == 1) {
            QProgressDialog* dialog = progressDialog();
            QVERIFY(dialog);
            QVERIFY(dialog->labelText().contains(QStringLiteral("1 of at most 11")));
            sinceCancel.start();
            dialog->findChild<QPushButton*>()->click(); // Cancel
        }
    });
    view.doRead();
    QVERIFY(completed.wait(20000));
    // The read must end within a second of the cancel rather than wait out the remaining attempts.
    QVERIFY(sinceCancel.isValid() && sinceCancel.elapsed() < 1000);
    QCOMPARE(rig.link.lastDownloadOutcome(), Loglink::DownloadOutcome::Cancelled);
    // A short wait lets queued signals arrive before checking that nothing was shown.
    QTest::qWait(50);
    QCOMPARE(updated.count(), 0);
    QVERIFY(!progressDialog());
    QVERIFY(historyFiles(history.path()).isEmpty());
}

void TestViewpane::failedDownloadLeavesNoHistory_data()
{
    QTest::addColumn<int>("silentId");
    QTest::addColumn<bool>("shown");
    // Without the store information nothing is imported; without the alarm information the
    // samples come but the thresholds may be stale: shown with a warning, never stored.
    QTest::newRow("store information unanswered") << 0xB2 << false;
    QTest::newRow("alarm information unanswered") << 0xB4 << true;
}

void TestViewpane::failedDownloadLeavesNoHistory()
{
    QFETCH(int, silentId);
    QFETCH(bool, shown);
    QTemporaryDir history;
    SimulatorConfig config;
    config.pastRecords = 50;
    FaultRule silent;
    // A rule given only an id leaves the request of that id unanswered, as the row name says.
    silent.id = silentId;
    config.faults << silent;
    SimRig rig;
    QVERIFY(rig.start(config));
    Viewpane view(&rig.link, Global::Normal);
    view.setHistoryFilesPath(history.path());
    QSignalSpy updated(&view, &Viewpane::updateParam);
    QSignalSpy completed(&rig.link, &Loglink::ReadStoreDataCompleted);
    view.doRead();
    QVERIFY(completed.wait(30000));
    QTest::qWait(50);
    QCOMPARE(updated.count(), shown ? 1 : 0);
    // isVisibleTo is used because the view is never shown: it tells whether the banner would be
    // visible once the view is.
    QCOMPARE(view.findChild<QLabel*>(QStringLiteral("lblBanner"))->isVisibleTo(&view), shown);
    // Neither case writes a history file, even when the samples are shown.
    QVERIFY(historyFiles(history.path()).isEmpty());
}

void TestViewpane::chartAndTableFollowEachOther()
{
    Viewpane view(nullptr, Global::Normal);
    view.resize(1200, 800);
    view.show();
    view.showDownload(syntheticDownload(5000));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto* table = view.findChild<QTableView*>(QStringLiteral("tblSamples"));
    auto* chart = view.findChild<SampleChart*>();

    // Unfiltered, row 1234 is sample 1234, and the chart follows the table.
    table->selectRow(1234);
    QCOMPARE(chart->selectedSample(), 1234);

    // A click on the chart selects the nearest sample's row.
    chart->resetZoom();
    QCustomPlot* plot = chart->plot();
    plot->replot();
    const double key = chart->series().keys[4000];
    // A click at the pixel of sample 4000's key, halfway down the plot.
    const QPoint at(int(plot->xAxis->coordToPixel(key)), plot->axisRect()->center().y());
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, at);
    const int picked = chart->selectedSample();
    // One pixel spans about 5000 / width samples, so the nearest sample may be that far off plus
    // one; at 1000 px that allows 6.
    QVERIFY2(std::abs(picked - 4000) <= 5000 / plot->axisRect()->width() + 1, qPrintable(QString::number(picked)));
    QCOMPARE(table->currentIndex().row(), picked);

    // With the filter on, a sample in range has no row: the table selects nothing.
    view.findChild<QCheckBox*>(QStringLiteral("cbOutOfRangeOnly"))->setChecked(true);
    chart->selectSample(10);
    emit chart->sampleClicked(10);
    QVERIFY(!table->selectionModel()->hasSelection());
    view.findChild<QCheckBox*>(QStringLiteral("cbOutOfRangeOnly"))->setChecked(false);

    // The keyboard moves the read-out sample by sample and a screen at a time, the table follows,
    // and the values reach a screen reader as the chart's description.
    chart->selectSample(2000);
    plot->setFocus();
    // Right moves one sample on; the two Lefts that follow go from 2001 back to 1999.
    QTest::keyClick(plot, Qt::Key_Right);
    QCOMPARE(chart->selectedSample(), 2001);
    QCOMPARE(table->currentIndex().row(), 2001);
    QVERIFY2(plot->accessibleDescription().contains(QStringLiteral("Temperature")),
             qPrintable(plot->accessibleDescription()));
    QTest::keyClick(plot, Qt::Key_Left);
    QTest::keyClick(plot, Qt::Key_Left);
    QCOMPARE(chart->selectedSample(), 1999);
    // A tenth of the recording in view, so PageDown moves the range forward and must keep the
    // selected sample inside it.
    chart->zoomBy(0.1);
    plot->replot();
    const QCPRange before = plot->xAxis->range();
    QTest::keyClick(plot, Qt::Key_PageDown);
    QVERIFY(chart->selectedSample() > 1999);
    QVERIFY(plot->xAxis->range().lower > before.lower);
    QVERIFY(plot->xAxis->range().contains(chart->series().keys[size_t(chart->selectedSample())]));
    QTest::keyClick(plot, Qt::Key_Home);
    // Home then three PageUps cannot go below sample 0.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(plot, Qt::Key_PageUp);
    QCOMPARE(chart->selectedSample(), 0); // stops at the first sample

    // A small window keeps the chart and the summary.
    view.resize(900, 440);
    // QTRY because the new size is laid out only once events run; the chart keeps its minimum
    // height and the summary stays wider than 200 px.
    QTRY_VERIFY(chart->height() >= chart->minimumSizeHint().height());
    QVERIFY(plot->axisRect()->height() >= 60);
    QVERIFY(view.findChild<SummaryView*>()->width() > 200);
    if (!qEnvironmentVariableIsEmpty("LOGDESK_SHOT_DIR"))
        view.grab().save(qEnvironmentVariable("LOGDESK_SHOT_DIR") + QStringLiteral("/chart-small.png"));
    view.resize(1200, 800);
    QTest::qWait(50);
    if (!qEnvironmentVariableIsEmpty("LOGDESK_SHOT_DIR"))
        view.grab().save(qEnvironmentVariable("LOGDESK_SHOT_DIR") + QStringLiteral("/chart-large.png"));
}

// Three stored downloads selected in the History list and compared: one series each, on real
// time where the same instant has the same key, or from each recording's start; the summaries
// side by side; limits drawn per download when they differ.
void TestViewpane::compareAlignsOnRealTimeAndOnTimeSinceStart()
{
    QTemporaryDir history;
    // Added to each recording's times: none, 90 minutes and two days.
    const qint64 shifts[] = {0, 90 * 60, 2 * 86400};
    for (int i = 0; i < 3; ++i) {
        Download d = syntheticDownload(3000 + 500 * i);
        d.device.serialNumber = QStringLiteral("CMP-%1").arg(i);
        d.device.deviceId = quint8(20 + i);
        d.device.description = QStringLiteral("Fridge %1").arg(i + 1);
        // The third download's high limit is 9 °C, so the limits differ and each download's lines
        // are drawn.
        d.device.highTemp = d.data.highTemp = 8 + (i == 2 ? 1 : 0);
        d.downloadUnit = i == 1 ? 1 : 0; // one recorded in Fahrenheit
        d.downloadedAt = 1790000000 + i;
        // The second logger keeps UTC+08:00, which must not move its keys in real time.
        d.clockOffsetSeconds = i == 1 ? 8 * 3600 : 0; // one logger set to another zone
        for (qint64& t : d.times)
            t += shifts[i];
        QVERIFY(HistoryStore::save(d, history.path()).ok);
    }
    Viewpane view(nullptr, Global::Normal);
    view.resize(1200, 800);
    view.show();
    view.getHistoryCatalog(history.path());
    auto* list = view.findChild<QTableView*>(QStringLiteral("tblHistory"));
    auto* compare = view.findChild<QPushButton*>(QStringLiteral("btnCompareHistory"));
    QVERIFY(compare);
    list->selectRow(0);
    // A single selected row leaves Compare disabled.
    QVERIFY(!compare->isEnabled()); // one is no comparison
    list->selectAll();
    QVERIFY(compare->isEnabled());
    compare->click();
    auto* window = view.findChild<CompareWindow*>();
    QVERIFY(window);
    QCOMPARE(window->comparison().items.size(), 3);
    QCOMPARE(window->plot()->graphCount(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i)
        names << window->plot()->graph(i)->name();
    for (int i = 0; i < 3; ++i)
        QVERIFY2(names.join('|').contains(QStringLiteral("ID 0%1 · CMP-%2 · Fridge %3").arg(20 + i).arg(i).arg(i + 1)),
                 qPrintable(names.join('|')));
    QVERIFY(window->plot()->graph(0)->pen().style() != window->plot()->graph(1)->pen().style());
    // One unit on the axis: the Fahrenheit recording is drawn in the first one's Celsius, and the
    // window says so.
    QVERIFY(window->plot()->yAxis->label().contains(QStringLiteral("°C")));
    for (int i = 0; i < 3; ++i) {
        bool found = false;
        const QCPRange values = window->plot()->graph(i)->data()->valueRange(found);
        // Drawn in °C the samples stay below 12; the Fahrenheit recording left unconverted would
        // show around 41 to 49.
        QVERIFY(found && values.upper < 12); // the samples stay below 10 °C, 50 °F
    }
    // QTRY because the unit label shows only once the window does.
    QTRY_VERIFY(window->findChild<QLabel*>(QStringLiteral("lblCompareUnit"))->isVisible());
    // Once laid out, each series is drawn from columns as wide as a pixel, not squeezed into the
    // few columns of the window before it showed.
    QTRY_VERIFY2(window->plot()->graph(0)->data()->size() > 200,
                 qPrintable(QString::number(window->plot()->graph(0)->data()->size())));

    // Real time: the first samples lie as far apart as the recordings began, whatever zone each
    // logger was set to; the axis names its clock, the first download's.
    auto startOf = [&](int serial) {
        for (int i = 0; i < 3; ++i)
            if (window->comparison().items[i].download.device.serialNumber == QStringLiteral("CMP-%1").arg(serial))
                return window->keysOf(i).front();
        return -1.0;
    };
    QCOMPARE(window->alignment(), CompareAlignment::RealTime);
    // Real time aligns on the instant: the gaps equal the shifts, whatever zone each logger was
    // set to.
    QCOMPARE(startOf(1) - startOf(0), double(shifts[1]));
    QCOMPARE(startOf(2) - startOf(0), double(shifts[2]));
    QVERIFY2(window->plot()->xAxis->label().contains(QStringLiteral("UTC+00:00")), qPrintable(window->plot()->xAxis->label()));
    // Since start: every recording begins at 0, samples a minute apart.
    window->setAlignment(CompareAlignment::SinceStart);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(window->keysOf(i).front(), 0.0);
        // Samples 60 s apart put the eleventh at 600 s.
        QCOMPARE(window->keysOf(i)[10], 600.0);
    }
    // The longest recording has 4000 samples, so since start the axis ends by 4000 × 60 s.
    QVERIFY(window->plot()->xAxis->range().upper <= 4000 * 60.0 + 1);

    auto* table = window->findChild<QTableWidget*>(QStringLiteral("tblCompare"));
    // One label column and one per download.
    QCOMPARE(table->columnCount(), 4);
    QVERIFY(table->rowCount() >= 10);
    // Each download's times are its own logger's clock, and the table says which.
    QStringList clocks;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0) && table->item(r, 0)->text() == QStringLiteral("Logger's clock"))
            for (int c = 1; c < 4; ++c)
                clocks << table->item(r, c)->text();
    // Sorted, so the order of the download columns does not matter.
    clocks.sort();
    QCOMPARE(clocks, (QStringList{"UTC+00:00", "UTC+00:00", "UTC+08:00"}));
    // The limits differ (one high limit is 9 °C): each download's are drawn.
    int lines = 0;
    for (int i = 0; i < window->plot()->itemCount(); ++i)
        lines += qobject_cast<QCPItemStraightLine*>(window->plot()->item(i)) ? 1 : 0;
    // Six straight lines across the three downloads.
    QCOMPARE(lines, 6);
    window->setAlignment(CompareAlignment::RealTime);
    if (!qEnvironmentVariableIsEmpty("LOGDESK_SHOT_DIR")) {
        window->resize(1100, 760);
        QTest::qWait(100);
        // Rebuilt after the resize so the series are decimated for the new width before the grab.
        window->rebuild();
        window->plot()->replot();
        window->grab().save(qEnvironmentVariable("LOGDESK_SHOT_DIR") + QStringLiteral("/%1-compare.png")
                                .arg(qEnvironmentVariable("LOGDESK_SHOT_LANG", QStringLiteral("EN")).toLower()));
    }
}

void TestViewpane::limitsAreLabelledLinesAndOnlyTemperatureIsShaded()
{
    Viewpane view(nullptr, Global::Normal);
    Download d = syntheticDownload(500);
    // With all four recording alarms on, the chart has all four limits, the low humidity one
    // included.
    d.data.alarmMode1 = d.data.alarmMode2 = d.data.alarmMode3 = d.data.alarmMode4 = 1; // the recording's alarms
    view.showDownload(d);
    auto* chart = view.findChild<SampleChart*>();
    QCustomPlot* plot = chart->plot();
    QStringList labels;
    int bands = 0;
    for (int i = 0; i < plot->itemCount(); ++i) {
        if (auto* text = qobject_cast<QCPItemText*>(plot->item(i)))
            labels << text->text();
        if (auto* rect = qobject_cast<QCPItemRect*>(plot->item(i))) {
            ++bands;
            QCOMPARE(rect->topLeft->valueAxis(), plot->yAxis); // never on the humidity axis
        }
    }
    const ChartSeries& s = chart->series();
    QVERIFY(s.hasHighTemp && s.hasLowTemp && s.hasHighHum && s.hasLowHum);
    // Two bands, both on the temperature axis: above the high limit and below the low one.
    QCOMPARE(bands, 2);
    QVERIFY2(labels.contains(SampleChart::limitLabel(true, s.highTemp, QStringLiteral("°C"))), qPrintable(labels.join('|')));
    QVERIFY2(labels.contains(SampleChart::limitLabel(false, s.lowHum, QStringLiteral("%RH"))), qPrintable(labels.join('|')));
    // Side, value to one decimal, then the unit.
    QCOMPARE(SampleChart::limitLabel(true, 30, QStringLiteral("°C")), QStringLiteral("High 30.0 °C"));
    // The legend explains the lines and the shading.
    QStringList legend;
    // Only plottable legend items are read; their names must cover the lines and the shading.
    for (int i = 0; i < plot->legend->itemCount(); ++i)
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(plot->legend->item(i)))
            legend << item->plottable()->name();
    for (const char* name : {"Temperature limits", "Above the high temperature limit", "Below the low temperature limit",
                             "Humidity limits"})
        QVERIFY2(legend.contains(QLatin1String(name)), qPrintable(legend.join('|')));
}

void TestViewpane::loggerWithoutHumidityHasNoHumidityAxis()
{
    Viewpane view(nullptr, Global::Normal);
    view.showDownload(syntheticDownload(100, 3));
    auto* chart = view.findChild<SampleChart*>();
    // A model 3 logger has no humidity, so the right-hand axis is hidden.
    QVERIFY(!chart->plot()->yAxis2->visible());
    QVERIFY(!chart->hasHumidity());
    QCOMPARE(view.findChild<QTableView*>(QStringLiteral("tblSamples"))->model()->columnCount(), 3);
    view.showDownload(syntheticDownload(100, 1));
    // The same chart shows the axis again for a model that records humidity.
    QVERIFY(chart->plot()->yAxis2->visible());
}

void TestViewpane::millionSamplesPlotAFewPointsPerPixel()
{
    Viewpane view(nullptr, Global::Normal);
    view.resize(1200, 800);
    view.show();
    view.showDownload(syntheticDownload(1000000));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto* chart = view.findChild<SampleChart*>();
    chart->resetZoom();
    const int width = chart->plot()->axisRect()->width();
    // Two series, temperature and humidity, each within 2 × width + 2 points.
    QVERIFY(chart->plottedPoints() <= 2 * (2 * width + 2));
    // A thousandth of a million samples is about a thousand, few enough for each to be drawn.
    chart->zoomBy(0.001); // about a thousand samples: each one drawn
    QTest::qWait(10);
    QVERIFY(chart->plottedPoints() >= 2 * 900);
    QVERIFY(chart->plottedPoints() <= 2 * (2 * width + 2));
}

void TestViewpane::timeAxisLabelsNeverOverlap_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("zoom"); // of the whole recording; 0: the shortest span
    for (int width : {1600, 700, 300}) {
        for (double zoom : {1.0, 0.3, 0.05, 0.004, 0.0})
            QTest::addRow("%d px, zoom %g", width, zoom) << width << zoom;
    }
}

// Three weeks of 10-minute samples: the tick labels ("MM-dd HH:mm", the year under the first)
// keep a gap between them at any width and zoom, stay inside the plot, and no two show the same text.
void TestViewpane::timeAxisLabelsNeverOverlap()
{
    QFETCH(int, width);
    QFETCH(double, zoom);
    ChartSeries series;
    const double start = QDateTime(QDate(2026, 11, 20), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // 21 days of 144 ten-minute samples, 3024 in all.
    for (int i = 0; i < 21 * 144; ++i) {
        series.keys.push_back(start + i * 600.0);
        series.sampleIndex.push_back(i);
        series.temperature.push_back(20 + std::sin(i / 50.0));
        series.humidity.push_back(50 + 10 * std::cos(i / 70.0));
    }
    series.temperatureUnit = QStringLiteral("°C");
    SampleChart chart;
    chart.resize(width, 400);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    chart.setSeries(series);
    chart.resetZoom();
    // A zoom of 0 asks for a span of 1e-9, which the chart widens to its shortest.
    chart.zoomBy(zoom > 0 ? zoom : 1e-9);
    QCPAxis* axis = chart.plot()->xAxis;
    chart.plot()->replot();
    chart.plot()->replot(); // the second with the margins of the first
    const QFontMetrics metrics(axis->tickLabelFont());
    QStringList shown;
    QVector<double> pixels;
    const QRect rect = chart.plot()->axisRect()->rect();
    QVector<double> labelHalves;
    for (int i = 0; i < axis->tickVector().size(); ++i) {
        // Ticks outside the visible range or left without a label are not counted.
        if (!axis->range().contains(axis->tickVector()[i]) || axis->tickVectorLabels()[i].isEmpty())
            continue;
        shown << axis->tickVectorLabels()[i];
        pixels << axis->coordToPixel(axis->tickVector()[i]);
        // Half the width of the label's first line; the year sits on a second line.
        labelHalves << metrics.horizontalAdvance(shown.last().section(QLatin1Char('\n'), 0, 0)) / 2.0;
    }
    // Every label inside the plot's width (unless the plot is too narrow for any to fit).
    for (int i = 0; shown.size() > 1 && i < shown.size(); ++i)
        QVERIFY2(pixels[i] - labelHalves[i] >= rect.left() - 1 && pixels[i] + labelHalves[i] <= rect.right() + 1,
                 qPrintable(shown[i]));
    // At least one label shows at any width and zoom.
    QVERIFY2(!shown.isEmpty(), qPrintable(QString::number(axis->range().size())));
    // The year under the first label only (the recording stays within one year).
    QVERIFY2(shown.first().endsWith(QLatin1String("\n2026")), qPrintable(shown.first()));
    for (int i = 1; i < shown.size(); ++i)
        QVERIFY2(!shown[i].contains(QLatin1Char('\n')), qPrintable(shown[i]));
    for (int i = 1; i < shown.size(); ++i) {
        const int widest = std::max(metrics.horizontalAdvance(shown[i - 1].section(QLatin1Char('\n'), 0, 0)),
                                    metrics.horizontalAdvance(shown[i].section(QLatin1Char('\n'), 0, 0)));
        // Centres must lie at least the wider label plus an average character apart.
        QVERIFY2(pixels[i] - pixels[i - 1] >= widest + metrics.averageCharWidth(),
                 qPrintable(shown.join(QLatin1String(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        QVERIFY2(shown[i] != shown[i - 1], qPrintable(shown[i]));
    }
}

void TestViewpane::historyListsUnreadableFilesAndOpensGoodOnes()
{
    QTemporaryDir history;
    const HistorySaveResult saved = HistoryStore::save(syntheticDownload(500), history.path());
    QVERIFY(saved.ok);
    // An upper-case extension and bytes that are no database: the catalog still lists the file, as
    // unreadable.
    QFile junk(history.filePath(QStringLiteral("junk.D")));
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("not a database at all") > 0);
    junk.close();

    Viewpane view(nullptr, Global::Normal);
    view.getHistoryCatalog(history.path());
    auto* list = view.findChild<QTableView*>(QStringLiteral("tblHistory"));
    QCOMPARE(list->model()->rowCount(), 2);
    bool sawUnreadable = false;
    for (int r = 0; r < 2; ++r)
        sawUnreadable |= list->model()->index(r, HistoryListModel::ColDescription).data().toString() == QStringLiteral("Unreadable");
    QVERIFY(sawUnreadable);

    BoxCloser boxes;
    // Opening it fails with one message that names the file.
    QVERIFY(!view.openHistoryFile(junk.fileName()));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts.first().contains(QStringLiteral("junk.D")));

    QSignalSpy updated(&view, &Viewpane::updateParam);
    // A good file emits updateParam once and fills the table with its 500 samples.
    QVERIFY(view.openHistoryFile(saved.filePath));
    QCOMPARE(updated.count(), 1);
    QCOMPARE(view.findChild<QTableView*>(QStringLiteral("tblSamples"))->model()->rowCount(), 500);

    // Delete asks first (the closer answers Yes), then the list follows the folder.
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, HistoryListModel::ColDescription).data().toString() == QStringLiteral("Unreadable"))
            list->selectRow(r);
    // The closer answers the confirmation Yes; its text names junk.D, the file goes, and the list
    // drops to one row.
    view.findChild<QPushButton*>(QStringLiteral("btnDeleteHistory"))->click();
    QCOMPARE(boxes.texts.size(), 2);
    QVERIFY(boxes.texts.last().contains(QStringLiteral("junk.D")));
    QVERIFY(!QFile::exists(junk.fileName()));
    QCOMPARE(list->model()->rowCount(), 1);
}

// Two recordings of loggers set to UTC+08:00 and UTC-05:00, listed on PCs in Berlin and Shanghai:
// the list and the delete question show each recording's times as its logger recorded them, with
// its offset, the same on every PC.
void TestViewpane::historyShowsEachRecordingInItsLoggersClock()
{
    QTemporaryDir history;
    const qint64 wall = QDateTime(QDate(2026, 3, 20), QTime(8, 0), Qt::UTC).toSecsSinceEpoch();
    for (int offset : {8 * 3600, -5 * 3600}) {
        Download d = syntheticDownload(10);
        d.device.serialNumber = offset > 0 ? QStringLiteral("SN-EAST") : QStringLiteral("SN-WEST");
        d.clockOffsetSeconds = offset;
        for (int i = 0; i < d.count(); ++i)
            d.times[i] = wall - offset + 60 * qint64(i);
        QVERIFY(HistoryStore::save(d, history.path()).ok);
    }
    const QStringList expected = {QStringLiteral("2026-03-20 08:00 to 2026-03-20 08:09 (UTC+08:00)"),
                                  QStringLiteral("2026-03-20 08:00 to 2026-03-20 08:09 (UTC-05:00)")};
    for (const char* zone : {"Europe/Berlin", "Asia/Shanghai"}) {
        // The PC's zone changes through TZ, and tzset makes the C library read it again; the rows
        // must not change.
        qputenv("TZ", zone);
        tzset();
        Viewpane view(nullptr, Global::Normal);
        view.resize(1000, 400);
        view.getHistoryCatalog(history.path());
        auto* list = view.findChild<QTableView*>(QStringLiteral("tblHistory"));
        if (!qEnvironmentVariableIsEmpty("LOGDESK_SHOT_DIR")) {
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            view.grab().save(QStringLiteral("%1/%2-history-%3.png")
                                 .arg(qEnvironmentVariable("LOGDESK_SHOT_DIR"),
                                      qEnvironmentVariable("LOGDESK_SHOT_LANG", QStringLiteral("EN")).toLower(),
                                      QString::fromLatin1(zone).section(QLatin1Char('/'), 1).toLower()));
        }
        QStringList periods;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            periods << list->model()->index(r, HistoryListModel::ColPeriod).data().toString();
        // The two offsets differ, so each row names its own.
        QCOMPARE(periods, expected);

        // The delete question is read and answered No.
        QStringList asked;
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, &answer, [&asked] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked << box->text();
                // No keeps the file, so both remain afterwards.
                box->button(QMessageBox::No)->click();
            }
        });
        answer.start();
        // Row 1 is SN-WEST, and the question shows its start in its logger's clock with the
        // offset.
        list->selectRow(1);
        view.findChild<QPushButton*>(QStringLiteral("btnDeleteHistory"))->click();
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().contains(QStringLiteral("SN-WEST")) &&
                     asked.first().contains(QStringLiteral("2026-03-20 08:00 UTC-05:00")),
                 qPrintable(asked.first()));
        QCOMPARE(historyFiles(history.path()).size(), 2);
        // With differing offsets the header stays plain.
        QCOMPARE(list->model()->headerData(HistoryListModel::ColPeriod, Qt::Horizontal).toString(),
                 QStringLiteral("Period"));
    }
    // Restores the PC's zone for the tests that follow.
    qunsetenv("TZ");
    tzset();

    // Recordings that share their offset: the header names it once, the rows stay short.
    for (const QString& name : historyFiles(history.path()))
        if (name.contains(QStringLiteral("SN-WEST")))
            QVERIFY(HistoryStore::remove(history.filePath(name)).ok);
    Viewpane view(nullptr, Global::Normal);
    view.getHistoryCatalog(history.path());
    const QAbstractItemModel* model = view.findChild<QTableView*>(QStringLiteral("tblHistory"))->model();
    QCOMPARE(model->rowCount(), 1);
    // A single offset moves into the header and the rows drop it.
    QCOMPARE(model->headerData(HistoryListModel::ColPeriod, Qt::Horizontal).toString(),
             QStringLiteral("Period (UTC+08:00)"));
    QCOMPARE(model->index(0, HistoryListModel::ColPeriod).data().toString(),
             QStringLiteral("2026-03-20 08:00 to 2026-03-20 08:09"));
}

void TestViewpane::exportsGoThroughTheRegisteredExporter()
{
    Viewpane view(nullptr, Global::Normal);
    {
        BoxCloser boxes;
        // With nothing shown nothing happens and no box opens.
        view.ExportToExcel(); // nothing shown: nothing happens
        QTest::qWait(50);
        QVERIFY(boxes.texts.isEmpty());
        view.showDownload(syntheticDownload(10));
        // A download but no exporter: one message tells the user.
        view.exportToPdf(); // no exporter: the user is told
        QCOMPARE(boxes.texts.size(), 1);
    }
    FakeExporter exporter;
    Viewpane::setExporter(&exporter);
    view.ExportToExcel();
    view.exportToPdf();
    // The exporter is static and outlives this local object, so it is cleared before the test
    // returns.
    Viewpane::setExporter(nullptr);
    QCOMPARE(exporter.excel, 1);
    QCOMPARE(exporter.pdf, 1);
    // The exporter was given the shown download, all 10 samples.
    QVERIFY(exporter.seen && exporter.seen->count() == 10);
}

void TestViewpane::modifiedRecordIsMarkedAndOpensWithABanner()
{
    QTemporaryDir history;
    const HistorySaveResult intact = HistoryStore::save(syntheticDownload(300), history.path());
    Download other = syntheticDownload(200);
    other.device.serialNumber = QStringLiteral("SN-OTHER");
    const HistorySaveResult changed = HistoryStore::save(other, history.path());
    QVERIFY(intact.ok && changed.ok);
    {
        // A separate connection edits the file directly, outside HistoryStore; the block ends db's
        // handle before removeDatabase, which Qt expects of a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
        db.setDatabaseName(changed.filePath);
        QVERIFY(db.open());
        // Overwrites the stored verdict and raises the stored high temperature by 20.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE meta SET value = 'OK' WHERE key = 'verdict'")));
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("UPDATE device SET value = value + 20 WHERE field = 'highTemp'")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tamper"));

    Viewpane view(nullptr, Global::Normal);
    view.resize(1000, 640);
    view.getHistoryCatalog(history.path());
    auto* list = view.findChild<QTableView*>(QStringLiteral("tblHistory"));
    QStringList states;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        states << list->model()->index(r, HistoryListModel::ColRecord).data().toString();
    states.sort();
    // Sorted, since the row order is not relied on.
    QCOMPARE(states, (QStringList{QStringLiteral("Intact"), QStringLiteral("MODIFIED")}));

    auto* banner = view.findChild<QLabel*>(QStringLiteral("lblBanner"));
    QVERIFY(view.openHistoryFile(changed.filePath));
    // The banner shows for the modified record and hides again once an intact one is opened.
    QVERIFY(!banner->isHidden());
    QVERIFY(banner->text().contains(QStringLiteral("MODIFIED")));
    QVERIFY(view.openHistoryFile(intact.filePath));
    QVERIFY(banner->isHidden());
}

QTEST_MAIN(TestViewpane)
#include "tst_viewpane.moc"
