// The exports read back by real readers: the spreadsheet by openpyxl, the CSV by Python's csv
// module, the PDF by poppler's pdfinfo, pdftotext, pdffonts and pdfimages.
#include "reportfixture.h"

#include <csvexport.h>
#include <pdfreport.h>
#include <reportcontent.h>
#include <xlsxexport.h>

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <ctime>

#include <sys/resource.h>

// Picks the exporter in the table-driven tests; Q_DECLARE_METATYPE lets it serve as a QTest column
// type.
enum class Format { Csv, Xlsx, Pdf };
Q_DECLARE_METATYPE(Format)

namespace {

// Dispatches to the three exporters' write with the same content, path and progress. The return
// after the switch is reached only for a value outside the enum.
ExportResult exportAs(Format format, const ReportContent& content, const QString& path,
                      const ExportProgress& progress = ExportProgress())
{
    switch (format) {
    case Format::Csv:
        return CsvExport::write(content, path, progress);
    case Format::Xlsx:
        return XlsxExport::write(content, path, progress);
    case Format::Pdf:
        return PdfReport::write(content, path, progress);
    }
    return ExportResult();
}

// Runs the interpreter with the script given by -c, then the arguments, and parses its standard
// output as JSON. On empty output it logs the tool's error text and returns a null document, whose
// object() is empty, so the caller's QCOMPAREs fail instead of crashing.
QJsonDocument runPython(const QString& script, const QStringList& args)
{
    QString error;
    const QByteArray out = runTool(python(), QStringList{QStringLiteral("-c"), script} + args, &error);
    if (out.isEmpty())
        qWarning().noquote() << error;
    return QJsonDocument::fromJson(out);
}

} // namespace

// Each test builds a Download, its Summary and a ReportContent, writes one format, then reads the
// file back with an outside tool. Tests that check a folder is left empty use a QTemporaryDir of
// their own; the others write into m_dir.
class TestReportExports : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void csvReadsBack_data();
    void csvReadsBack();
    void csvPlainFormatKeepsItsBytes();
    void xlsxReadsBack();
    void xlsxSummaryKeepsNumbers_data();
    void xlsxSummaryKeepsNumbers();
    void pdfReadsBack();
    void pdfOfLoggerWithoutHumidity();
    void pdfTellsTheClockWentBack();
    void progressAndCancel_data();
    void progressAndCancel();
    void fullDiskLeavesNoFile_data();
    void fullDiskLeavesNoFile();
    void failedExportLeavesNoFile_data();
    void failedExportLeavesNoFile();

private:
    // Shared output folder for the read-back tests; one file name per test or data row keeps them
    // apart.
    QTemporaryDir m_dir;
};

void TestReportExports::initTestCase()
{
    // The samples cross the spring change of Central European time.
    qputenv("TZ", "Europe/Berlin");
    // tzset makes the C library take up the new TZ now. Setting TZ is process-wide, so it must
    // happen before any test converts times.
    tzset();
    QVERIFY(m_dir.isValid());
}

void TestReportExports::csvReadsBack_data()
{
    QTest::addColumn<quint8>("unit");
    QTest::newRow("celsius") << quint8(0);
    QTest::newRow("fahrenheit") << quint8(1);
}

void TestReportExports::csvReadsBack()
{
    QFETCH(quint8, unit);
    // One file per unit (samples-0.csv, samples-1.csv), read back with Python's csv module, which
    // gives every field as a string.
    const Download d = makeDownload(1500, 60, unit);
    const Summary s = Summary::compute(d);
    const ReportContent content(d, s);
    const QString path = m_dir.filePath(QStringLiteral("samples-%1.csv").arg(unit));
    const ExportResult r = CsvExport::write(content, path);
    QVERIFY2(r.ok, qPrintable(r.errorText));

    const QJsonDocument doc = runPython(QStringLiteral(R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
print(json.dumps({"header": rows[0], "rows": rows[1:]}))
)"),
                                        {path});
    const QJsonObject o = doc.object();
    const QString tu = unit == 0 ? QStringLiteral("°C") : QStringLiteral("°F");
    QCOMPARE(o.value("header").toArray().toVariantList(),
             QVariantList({"No.", "Time", "Temperature (" + tu + ")", "Humidity (%RH)"}));
    const QJsonArray rows = o.value("rows").toArray();
    QCOMPARE(rows.size(), d.count());
    // The logger's clock at UTC+01:00: 12:00 UTC is 13:00; at 01:00 UTC on 2024-03-31, when this PC's
    // zone (Berlin) goes to 03:00, the logger's clock reads 02:00 and keeps its offset.
    QCOMPARE(rows.at(0).toArray().at(1).toString(), QStringLiteral("2024-03-30T13:00:00+01:00"));
    // 1711846800 - 1711800000 = 46800 s, which is 780 one-minute rows after the first. Row 779 is
    // the last before 01:00 UTC and row 780 the first at it.
    const int beforeChange = int((1711846800 - 1711800000) / 60) - 1;
    QCOMPARE(rows.at(beforeChange).toArray().at(1).toString(), QStringLiteral("2024-03-31T01:59:00+01:00"));
    QCOMPARE(rows.at(beforeChange + 1).toArray().at(1).toString(), QStringLiteral("2024-03-31T02:00:00+01:00"));
    for (int i : {0, 1, 777, d.count() - 1}) {
        const QJsonArray row = rows.at(i).toArray();
        QCOMPARE(row.at(0).toString().toInt(), i + 1);
        // Fahrenheit is c × 1.8 + 32, rounded to hundredths: 25.0 gives 77, -0.5 gives 31.1.
        const double expected = unit == 0 ? d.temperatures.at(i) : std::round((d.temperatures.at(i) * 1.8 + 32) * 100) / 100;
        QCOMPARE(row.at(2).toString().toDouble(), expected);
        QCOMPARE(row.at(3).toString().toDouble(), d.humidities.at(i));
    }
}

// The older columns `download --csv` writes, which scripts read: the logger's wall clock as it wrote
// it (a logger at UTC+08:00, a time in the hour Berlin skips and an unreadable one), Celsius and
// %RH whatever the display unit, a humidity column also for a logger without humidity, an empty
// field for a value that could not be read. The window's format of the same samples beside it.
void TestReportExports::csvPlainFormatKeepsItsBytes()
{
    // Four records built by hand: a valid time, a time in the hour Berlin skips, an invalid
    // QDateTime, and a year's last second. A NaN temperature stands for a value that could not be
    // read.
    DataStore store;
    store.times = {QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC),
                   QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC), QDateTime(),
                   QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC)};
    store.temperatures = {25.0, -0.5, 7.25, qQNaN()};
    store.humidities = {45.6, 0, 50, 61.2};
    DeviceParam device;
    device.model = 3;
    // timeZone 8 is written as the +08:00 suffix in the Numbered format. Model 3 gets no humidity
    // column there, though Plain keeps one.
    device.timeZone = 8;
    device.unit = 1;
    device.downloadUnit = 1;
    const Download d = Download::fromRecords(device, DataParam(), store);
    // Writes into an in-memory buffer. On failure it returns "failed", so the comparison shows a
    // clear mismatch rather than an empty array.
    auto written = [&d](CsvFormat format) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        return CsvExport::writeTo(&buffer, d, format) ? buffer.data() : QByteArray("failed");
    };
    // Plain has no index and no offset, stays in Celsius and %RH, and leaves a field empty for the
    // invalid time and the NaN temperature.
    QCOMPARE(written(CsvFormat::Plain), QByteArray("time,temperature,humidity\n"
                                                   "2024-01-02T03:04:05,25,45.6\n"
                                                   "2024-03-31T02:30:00,-0.5,0\n"
                                                   ",7.25,50\n"
                                                   "2024-12-31T23:59:59,,61.2\n"));
    // Numbered converts to °F: 7.25 °C becomes 45.05, and -0.5 becomes 31.1.
    QCOMPARE(written(CsvFormat::Numbered), QByteArray("No.,Time,Temperature (°F)\n"
                                                      "1,2024-01-02T03:04:05+08:00,77\n"
                                                      "2,2024-03-31T02:30:00+08:00,31.1\n"
                                                      "3,,45.05\n"
                                                      "4,2024-12-31T23:59:59+08:00,\n"));
}

void TestReportExports::xlsxReadsBack()
{
    Download d = makeDownload(2000);
    // Row 5 must still be exported, with an empty time cell and its temperature, as checked at the
    // rows below.
    d.times[5] = Download::kInvalidTime; // a row the logger gave no time for stays, without a time
    const Summary s = Summary::compute(d);
    QCOMPARE(s.verdict, Verdict::Alarm);
    const ReportContent content(d, s);
    const QString path = m_dir.filePath(QStringLiteral("report.xlsx"));
    const ExportResult r = XlsxExport::write(content, path);
    QVERIFY2(r.ok, qPrintable(r.errorText));

    // Reads the Data sheet from its second row: index, time as ISO text or None, openpyxl's date
    // flag for the time cell, temperature and humidity. It maps each Summary row with both a label
    // and a value, turning dates into ISO text.
    const QJsonDocument doc = runPython(QStringLiteral(R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
data = wb["Data"]
summary = wb["Summary"]
rows = []
for row in data.iter_rows(min_row=2, values_only=False):
    rows.append([row[0].value, row[1].value.isoformat() if row[1].value is not None else None,
                 row[1].is_date, row[2].value, row[3].value])
verdict = None
labels = {}
for row in summary.iter_rows(values_only=True):
    if row[0] is not None and row[1] is not None:
        labels[str(row[0])] = row[1].isoformat() if hasattr(row[1], "isoformat") else row[1]
print(json.dumps({"sheets": wb.sheetnames, "header": [c.value for c in data[1]], "freeze": data.freeze_panes,
                  "rows": rows, "labels": labels}))
)"),
                                        {path});
    const QJsonObject o = doc.object();
    QCOMPARE(o.value("sheets").toArray().toVariantList(), QVariantList({"Summary", "Data"}));
    QCOMPARE(o.value("header").toArray().toVariantList(),
             QVariantList({"No.", "Time", "Temperature (°C)", "Humidity (%RH)"}));
    QCOMPARE(o.value("freeze").toString(), QStringLiteral("A2"));
    const QJsonArray rows = o.value("rows").toArray();
    QCOMPARE(rows.size(), d.count());
    const QJsonArray first = rows.at(0).toArray();
    QCOMPARE(first.at(0).toInt(), 1);
    QCOMPARE(first.at(1).toString(), QStringLiteral("2024-03-30T13:00:00"));
    QVERIFY(first.at(2).toBool());
    QCOMPARE(first.at(3).toDouble(), d.temperatures.at(0));
    QCOMPARE(first.at(4).toDouble(), d.humidities.at(0));
    QVERIFY(rows.at(5).toArray().at(1).isNull());
    QCOMPARE(rows.at(5).toArray().at(3).toDouble(), d.temperatures.at(5));
    // The logger's clock keeps UTC+01:00 after this PC's zone went to summer time: no jump.
    QCOMPARE(rows.at(1000).toArray().at(1).toString(), QStringLiteral("2024-03-31T05:40:00"));

    const QJsonObject labels = o.value("labels").toObject();
    QCOMPARE(labels.value("Verdict").toString(), QStringLiteral("ALARM"));
    QCOMPARE(labels.value("Serial number").toString(), d.device.serialNumber);
    QCOMPARE(labels.value("First sample").toString(), QStringLiteral("2024-03-30T13:00:00"));
    QCOMPARE(labels.value("Maximum temperature").toDouble(), s.temperature.maximum);
}

void TestReportExports::xlsxSummaryKeepsNumbers_data()
{
    QTest::addColumn<quint8>("unit");
    // A positive count replaces the Download's announcedCount, so the Samples line carries the "of
    // N announced" remark in column C.
    QTest::addColumn<int>("announced"); // 0: as many as read
    QTest::addColumn<int>("unreadable");
    QTest::newRow("celsius") << quint8(0) << 0 << 0;
    QTest::newRow("fahrenheit, fewer than announced") << quint8(1) << 2100 << 3;
}

// Counts, statistics and alarm limits are number cells, rounded to the decimals their format shows.
void TestReportExports::xlsxSummaryKeepsNumbers()
{
    QFETCH(quint8, unit);
    QFETCH(int, announced);
    QFETCH(int, unreadable);
    Download d = makeDownload(2000, 60, unit);
    if (announced > 0)
        d.announcedCount = announced;
    d.unreadableRows = unreadable;
    const Summary s = Summary::compute(d);
    QVERIFY(s.mktValid);
    const ReportContent content(d, s);
    // The data tag in the file name gives each row its own workbook in the shared folder.
    const QString path = m_dir.filePath(QStringLiteral("summary-%1.xlsx").arg(QTest::currentDataTag()));
    const ExportResult r = XlsxExport::write(content, path);
    QVERIFY2(r.ok, qPrintable(r.errorText));

    // Rows before the one labelled "Alarm" are summary lines: label, value cell and the text after
    // it. Later rows form the alarm table, read by its header's "Limit" and "Excursions" columns
    // until a row without a label. bool is excluded from "number" because Python's bool is an int.
    const QJsonDocument doc = runPython(QStringLiteral(R"(
import json, sys, openpyxl
summary = openpyxl.load_workbook(sys.argv[1])["Summary"]
def cell(c):
    return {"value": c.value, "number": isinstance(c.value, (int, float)) and not isinstance(c.value, bool),
            "format": c.number_format}
lines, alarms, header = {}, {}, None
for row in summary.iter_rows():
    label = row[0].value
    if header is not None:
        if not label:
            break  # the alarm table ends
        alarms[label] = {"limit": cell(row[header.index("Limit")]), "excursions": cell(row[header.index("Excursions")])}
    elif label == "Alarm":
        header = [c.value for c in row]
    elif label and row[1].value is not None:
        lines[label] = dict(cell(row[1]), after=row[2].value)
print(json.dumps({"lines": lines, "alarms": alarms}, default=str))
)"),
                                        {path});
    const QJsonObject lines = doc.object().value("lines").toObject();
    const QJsonObject alarms = doc.object().value("alarms").toObject();
    // A summary value must be a numeric cell holding the rounded value, with exactly the given
    // number format.
    const auto expectNumber = [](const QJsonObject& cell, double value, const QString& format) {
        QVERIFY2(cell.value("number").toBool(), qPrintable(QJsonDocument(cell).toJson(QJsonDocument::Compact)));
        QCOMPARE(cell.value("value").toDouble(), value);
        QCOMPARE(cell.value("format").toString(), format);
    };

    const QJsonObject samples = lines.value("Samples").toObject();
    expectNumber(samples, s.count, "0");
    QCOMPARE(samples.value("after").toString(),
             announced > 0 ? QStringLiteral("of %1 announced by the logger").arg(announced) : QString());
    QCOMPARE(lines.contains("Unreadable rows"), unreadable > 0);
    if (unreadable > 0)
        expectNumber(lines.value("Unreadable rows").toObject(), unreadable, "0");

    // Celsius shows one decimal and Fahrenheit two, so the expected cell value is rounded the same
    // way.
    const QString tf = unit == 0 ? QStringLiteral("0.0") : QStringLiteral("0.00");
    const double scale = unit == 0 ? 10 : 100;
    const auto shown = [&](double celsius) { return std::round(celsiusToUnit(celsius, unit) * scale) / scale; };
    // Guards the data: if the average already had no further decimals, a writer that skipped
    // rounding would still pass.
    QVERIFY(shown(s.temperature.average) != celsiusToUnit(s.temperature.average, unit)); // rounding shows
    expectNumber(lines.value("Average temperature").toObject(), shown(s.temperature.average), tf);
    expectNumber(lines.value("Mean kinetic temperature").toObject(), shown(s.mkt), tf);
    expectNumber(lines.value("Maximum temperature").toObject(), shown(s.temperature.maximum), tf);
    expectNumber(lines.value("Average humidity").toObject(), std::round(s.humidity.average * 10) / 10, "0.0");

    const QString tu = unit == 0 ? QStringLiteral("°C") : QStringLiteral("°F");
    const QJsonObject high = alarms.value("High temperature").toObject();
    // The limit 30 °C is converted to the unit, and the format carries the quoted unit, e.g. 0.0
    // "°C".
    expectNumber(high.value("limit").toObject(), celsiusToUnit(30, unit), tf + " \"" + tu + '"');
    expectNumber(high.value("excursions").toObject(), s.alarm(AlarmKind::HighTemperature).excursions, "0");
    QVERIFY(s.alarm(AlarmKind::HighTemperature).excursions > 0);
    // The humidity limit keeps %RH and one decimal whatever the temperature unit.
    expectNumber(alarms.value("High humidity").toObject().value("limit").toObject(), 80, "0.0 \"%RH\"");
    // An alarm that is off has no excursions to count.
    QCOMPARE(alarms.value("Low humidity").toObject().value("excursions").toObject().value("value"), QJsonValue());
}

void TestReportExports::pdfReadsBack()
{
    const Download d = makeDownload(1000);
    const Summary s = Summary::compute(d);
    const ReportContent content(d, s);
    const QString path = m_dir.filePath(QStringLiteral("report.pdf"));
    const ExportResult r = PdfReport::write(content, path);
    QVERIFY2(r.ok, qPrintable(r.errorText));
    // 1000 samples fill at least five A4 pages.
    QVERIFY(r.pages >= 5);

    QString error;
    const QByteArray info = runTool(QStringLiteral("pdfinfo"), {path}, &error);
    QVERIFY2(!info.isEmpty(), qPrintable(error));
    // pdfinfo prints a "Pages:" line; its count must match what the exporter reported.
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info));
    QVERIFY2(pages.hasMatch(), info.constData());
    QCOMPARE(pages.captured(1).toInt(), r.pages);
    QVERIFY(info.contains("A4"));

    const QString first = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                                     {"-layout", "-f", "1", "-l", "1", path, "-"}));
    // Each text must appear on page 1 in pdftotext's layout output; a failure prints the whole
    // page.
    for (const QString& text : {QStringLiteral("Temperature and humidity report"), QStringLiteral("ID 007"),
                                QStringLiteral("SN20240007"), QStringLiteral("Verdict: ALARM"),
                                QStringLiteral("High temperature"),
                                QStringLiteral("Times as recorded by the logger: UTC+01:00"),
                                QStringLiteral("page 1 of %1").arg(r.pages)})
        QVERIFY2(first.contains(text), qPrintable(text + QLatin1String(" not in:\n") + first));
    const QString last = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                                   {"-layout", "-f", QString::number(r.pages), "-l",
                                                    QString::number(r.pages), path, "-"}));
    // The footer on the last page numbers it as the last of the total.
    QVERIFY2(last.contains(QStringLiteral("page %1 of %1").arg(r.pages)), qPrintable(last));
    QVERIFY2(last.contains(QStringLiteral("1000")), qPrintable(last));

    // Every font embedded; the chart is paths, not a picture.
    const QByteArray fonts = runTool(QStringLiteral("pdffonts"), {path});
    const QList<QByteArray> lines = fonts.split('\n');
    QVERIFY(lines.size() > 3);
    // pdffonts prints a column header line and a dashed line first, so fonts start at index 2.
    // Every font line must have a " yes " column, blank lines from the split excepted.
    for (int i = 2; i < lines.size(); ++i) {
        if (lines.at(i).trimmed().isEmpty())
            continue;
        QVERIFY2(lines.at(i).contains(" yes "), fonts.constData());
    }
    const QByteArray images = runTool(QStringLiteral("pdfimages"), {"-list", path});
    QCOMPARE(images.trimmed().split('\n').size(), 2); // the list's header only
}

void TestReportExports::pdfOfLoggerWithoutHumidity()
{
    // Model 3 with unit 1 gives a temperature-only report in °F, with no %RH anywhere in the text.
    Download d = makeDownload(300, 300, 1);
    d.device.model = 3;
    const Summary s = Summary::compute(d);
    const ReportContent content(d, s);
    const QString path = m_dir.filePath(QStringLiteral("temperature.pdf"));
    const ExportResult r = PdfReport::write(content, path);
    QVERIFY2(r.ok, qPrintable(r.errorText));
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {"-layout", path, "-"}));
    QVERIFY(text.contains(QStringLiteral("Temperature report")));
    QVERIFY(text.contains(QStringLiteral("°F")));
    QVERIFY(!text.contains(QStringLiteral("%RH")));
}

// A battery change set the clock from 2024 back to 2000 halfway: the report says where, and its
// duration is the time covered, not a negative one or nought.
void TestReportExports::pdfTellsTheClockWentBack()
{
    Download d = makeDownload(120, 60);
    // From index 60 on, the times restart at this value a minute apart. The clock therefore goes
    // back at sample 61, counted from 1.
    const qint64 y2000 = 946684800; // 2000-01-01 00:00:00 UTC, 01:00 on the logger's clock
    for (int i = 60; i < d.times.size(); ++i)
        d.times[i] = y2000 + (i - 60) * 60;
    const Summary s = Summary::compute(d);
    const ReportContent content(d, s);
    const QString path = m_dir.filePath(QStringLiteral("clock.pdf"));
    const ExportResult r = PdfReport::write(content, path);
    QVERIFY2(r.ok, qPrintable(r.errorText));
    const QString text = QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {path, "-"})).simplified();
    QVERIFY2(text.contains(QStringLiteral("Logger clock")), qPrintable(text.left(3000)));
    QVERIFY2(text.contains(QStringLiteral("went back at sample 61")), qPrintable(text.left(3000)));
    QVERIFY2(text.contains(QStringLiteral("The logger's clock went back from 2024-03-30 13:59:00 to 2000-01-01 "
                                          "01:00:00 at sample 61")),
             qPrintable(text.left(3000)));
    // The duration adds both stretches: 13:00 to 13:59 and 01:00 to 01:59, 59 + 59 = 118 minutes,
    // that is 01:58:00.
    QVERIFY2(text.contains(QStringLiteral(" 01:58:00 ")), qPrintable(text.left(3000)));
}

void TestReportExports::progressAndCancel_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("name");
    // The PDF needs fewer samples to reach the same number of pages and bytes.
    QTest::addColumn<int>("samples"); // enough for a few progress steps, and more than 32 KiB
    QTest::newRow("csv") << Format::Csv << "c.csv" << 9000;
    QTest::newRow("xlsx") << Format::Xlsx << "c.xlsx" << 9000;
    QTest::newRow("pdf") << Format::Pdf << "c.pdf" << 1200;
}

void TestReportExports::progressAndCancel()
{
    QFETCH(Format, format);
    QFETCH(QString, name);
    QFETCH(int, samples);
    const Download d = makeDownload(samples);
    const Summary s = Summary::compute(d);
    const ReportContent content(d, s);
    QTemporaryDir dir;

    QVector<qint64> seen;
    qint64 total = -1;
    ExportProgress progress;
    // Records every reported count and the last total. Afterwards at least three calls are needed,
    // in non-decreasing order, with the last one equal to the total.
    progress.progress = [&](qint64 done, qint64 all) {
        seen << done;
        total = all;
    };
    ExportResult r = exportAs(format, content, dir.filePath(name), progress);
    QVERIFY2(r.ok, qPrintable(r.errorText));
    QVERIFY(seen.size() >= 3);
    QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    QCOMPARE(seen.last(), total);

    // Cancelled half way: nothing left, not even the earlier complete file's temporary copy.
    QFile::remove(dir.filePath(name));
    int calls = 0;
    // The first two queries answer false and every later one true, so the export stops after it
    // has begun writing.
    progress.cancelled = [&] { return ++calls > 2; };
    r = exportAs(format, content, dir.filePath(name), progress);
    QVERIFY(!r.ok);
    QVERIFY(r.cancelled);
    QVERIFY(!r.errorText.isEmpty());
    // Hidden entries are listed too, so scratch and temporary files of both the finished and the
    // cancelled export must be gone.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestReportExports::fullDiskLeavesNoFile_data()
{
    // The same three formats and sizes, each of which writes more than the 32 KiB limit set below.
    progressAndCancel_data();
}

void TestReportExports::fullDiskLeavesNoFile()
{
    QFETCH(Format, format);
    QFETCH(QString, name);
    QFETCH(int, samples);
    const Download d = makeDownload(samples);
    const Summary s = Summary::compute(d);
    const ReportContent content(d, s);
    QTemporaryDir dir;

    // The process may write no file beyond 32 KiB: the system refuses the write as a full disk
    // would, part way through the export.
    struct rlimit old;
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
    // By default, exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process. Ignored, the
    // write fails with EFBIG instead, which the exporter must report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, so restoring the old one afterwards is allowed.
    small.rlim_cur = 32 * 1024;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The limit and signal are restored right after the export, before any check can leave the
    // test early, so later tests can write large files again.
    const ExportResult r = exportAs(format, content, dir.filePath(name));
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    QVERIFY(!r.ok);
    QVERIFY(!r.cancelled);
    // The message of ExportFile::describeError for a write refused for its size.
    QVERIFY2(r.errorText.contains(QStringLiteral("larger than the disk or the system allows")), qPrintable(r.errorText));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestReportExports::failedExportLeavesNoFile_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("target");  // relative to a fresh folder
    QTest::addColumn<QString>("words");   // in the message
    // Three formats times three targets give nine rows, named like "pdf: missing folder".
    const struct {
        Format format;
        const char* name;
    } formats[] = {{Format::Csv, "csv"}, {Format::Xlsx, "xlsx"}, {Format::Pdf, "pdf"}};
    for (const auto& f : formats) {
        QTest::addRow("%s: a folder", f.name) << f.format << "folder" << "is a folder";
        QTest::addRow("%s: missing folder", f.name) << f.format << "missing/report" << "does not exist";
        // An absolute target passes through QDir::filePath unchanged, and no new file can be
        // created under /proc.
        QTest::addRow("%s: folder without new files", f.name) << f.format << "/proc/report" << "No file can be made";
    }
}

void TestReportExports::failedExportLeavesNoFile()
{
    QFETCH(Format, format);
    QFETCH(QString, target);
    QFETCH(QString, words);
    const Download d = makeDownload(100);
    const Summary s = Summary::compute(d);
    const ReportContent content(d, s);
    QTemporaryDir dir;
    // "folder" exists before the export, so the first target names a folder rather than a file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    const ExportResult r = exportAs(format, content, QDir(dir.path()).filePath(target));
    QVERIFY(!r.ok);
    QVERIFY2(r.errorText.contains(words), qPrintable(r.errorText));
    // Afterwards only the prepared folder may remain, and it must still be empty.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("folder")});
    QCOMPARE(QDir(dir.filePath(QStringLiteral("folder"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

QTEST_MAIN(TestReportExports)
#include "tst_reportexports.moc"
