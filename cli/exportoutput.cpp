/*
 * Turns a download's Summary into the JSON the commands print, and writes the --csv, --xlsx and
 * --pdf files. Summary times go through writeRecordedTime with a RecordedClock built from the
 * download, so they carry the logger's offset; writeComputerTime reuses the same formatting with
 * this computer's offset at each instant. checkExportTargets tests the targets without writing
 * into them. writeExports builds one ReportContent, shares it among the formats, and passes each
 * file written to auditExport.
 */
#include "exportoutput.h"

#include "auditcommands.h"

#include "jsonwriter.h"
#include "progressline.h"

#include <computerclock.h>
#include <csvexport.h>
#include <exportfile.h>
#include <pdfreport.h>
#include <recordedclock.h>
#include <reportcontent.h>
#include <summary.h>
#include <xlsxexport.h>

#include <QDateTime>
#include <QIODevice>

#include <cerrno>
#include <cmath>

namespace {

// Forwards to writeRecordedTime, which exportoutput.h declares, so it can be called here before
// its definition below.
void timeValue(JsonWriter& w, const RecordedClock& clock, qint64 utcSeconds)
{
    writeRecordedTime(w, clock, utcSeconds);
}

// Indexed by int(a.kind): the entry at position k is the JSON name of alarm kind k, and the array
// holds kAlarmKindCount names.
const char* const kAlarmKeys[kAlarmKindCount] = {"highTemperature", "lowTemperature", "highHumidity",
                                                 "lowHumidity"};

// Opens an object and leaves it open, so the caller can add fields such as "mkt" for temperature.
// Every caller must end the object itself.
void writeQuantity(JsonWriter& w, const RecordedClock& clock, const QuantityStats& q)
{
    w.beginObject();
    w.key("minimum");
    w.value(q.minimum);
    w.key("minimumTime");
    timeValue(w, clock, q.minimumTime);
    w.key("maximum");
    w.value(q.maximum);
    w.key("maximumTime");
    timeValue(w, clock, q.maximumTime);
    w.key("average");
    w.value(q.average);
}

} // namespace

// An empty text from isoText becomes JSON null, so a time the clock cannot express is never
// written as an empty string.
void writeRecordedTime(JsonWriter& w, const RecordedClock& clock, qint64 utcSeconds)
{
    const QByteArray text = clock.isoText(utcSeconds);
    if (text.isEmpty())
        w.null();
    else
        w.value(QString::fromLatin1(text));
}

// The invalid marker is turned into null before any offset is asked for. Otherwise the offset
// comes from the given clock when there is one, or from the system for this one instant. It is
// then wrapped in a RecordedClock, so the format matches the recorded times.
void writeComputerTime(JsonWriter& w, qint64 utcSeconds, ComputerClock* clock)
{
    if (utcSeconds == RecordedClock::kInvalidTime) {
        w.null();
        return;
    }
    const int offset = clock ? clock->offsetAt(utcSeconds) : ComputerClock::systemOffsetAt(utcSeconds);
    writeRecordedTime(w, RecordedClock(offset), utcSeconds);
}

// One clock built from the download formats every time in the summary, so all of them carry the
// logger's offset. The row counts come from two places: unreadableRows from the download, the rest
// from the summary.
void writeSummaryJson(JsonWriter& w, const Download& download, const Summary& s)
{
    const RecordedClock clock = RecordedClock::of(download);
    w.beginObject();
    w.key("count");
    w.value(qint64(s.count));
    w.key("unreadableRows");
    w.value(qint64(download.unreadableRows));
    w.key("intervalSeconds");
    w.value(qint64(s.intervalSeconds));
    w.key("firstTime");
    timeValue(w, clock, s.firstTime);
    w.key("lastTime");
    timeValue(w, clock, s.lastTime);
    w.key("durationSeconds");
    w.value(s.durationSeconds());
    // Where the logger's clock went back: how often, and the first place (its sample, from 0).
    w.key("clockWentBack");
    if (s.clockJumped()) {
        w.beginObject();
        w.key("count");
        w.value(qint64(s.clockJumps));
        w.key("index");
        w.value(qint64(s.clockJumpIndex));
        w.key("from");
        timeValue(w, clock, s.clockJumpFrom);
        w.key("to");
        timeValue(w, clock, s.clockJumpTo);
        w.endObject();
    } else {
        w.null();
    }
    // The logger's clock read at the download minus the PC's (both in the logger's zone), and
    // whether it is off by more than a few minutes; null when the clock was not read.
    w.key("clockAheadSeconds");
    // clockAheadSeconds becomes null when the clock was not checked. clockWrong is written in
    // every case, as whatever clockWrong() returns.
    if (s.clockChecked)
        w.value(s.clockAheadSeconds);
    else
        w.null();
    w.key("clockWrong");
    w.value(s.clockWrong());
    w.newline();
    w.key("temperature");
    // writeQuantity leaves the object open so "mkt" can join it. An invalid mkt becomes null while
    // the minimum, maximum and average stay.
    if (s.temperature.isValid()) {
        writeQuantity(w, clock, s.temperature);
        w.key("mkt");
        if (s.mktValid)
            w.value(s.mkt);
        else
            w.null();
        w.endObject();
    } else {
        w.null();
    }
    w.newline();
    w.key("humidity");
    // Humidity needs both a logger with humidity and valid statistics; either one missing gives
    // null.
    if (download.hasHumidity() && s.humidity.isValid()) {
        writeQuantity(w, clock, s.humidity);
        w.endObject();
    } else {
        w.null();
    }
    w.newline();
    w.key("alarms");
    w.beginArray();
    for (const AlarmStats& a : s.alarms) {
        // Alarms that do not apply are left out of the array entirely, not written as null.
        if (!a.applies)
            continue;
        w.newline();
        w.beginObject();
        w.key("alarm");
        w.value(QString::fromLatin1(kAlarmKeys[int(a.kind)]));
        w.key("enabled");
        w.value(a.enabled);
        w.key("mode");
        w.value(qint64(a.mode));
        w.key("threshold");
        w.value(a.threshold);
        w.key("delaySeconds");
        w.value(qint64(a.delaySeconds));
        // The logger's settings now, where they differ from the recording's.
        if (a.settingsChanged) {
            w.key("now");
            w.beginObject();
            w.key("mode");
            w.value(qint64(a.currentMode));
            w.key("threshold");
            w.value(a.currentThreshold);
            w.key("delaySeconds");
            w.value(qint64(a.currentDelaySeconds));
            w.endObject();
        }
        w.key("excursions");
        w.value(qint64(a.excursions));
        w.key("longestSeconds");
        w.value(qint64(a.longestSeconds));
        w.key("totalSeconds");
        w.value(qint64(a.totalSeconds));
        w.key("firstTime");
        // The choice goes by firstIndex, not firstTime: a negative index means the alarm was never
        // out of range, and gives null.
        if (a.firstIndex >= 0)
            timeValue(w, clock, a.firstTime);
        else
            w.null();
        w.key("verdict");
        w.value(verdictText(a.verdict));
        w.endObject();
    }
    w.newline();
    w.endArray();
    w.newline();
    w.key("verdict");
    w.value(verdictText(s.verdict));
    w.endObject();
}

QString checkExportTargets(const CliOptions& options, bool checkCsv, const QString& source)
{
    // The source goes through the same finalPath as the targets, so both are compared in one form.
    // With no source, sourceFile stays empty and matches nothing, since empty finals are skipped.
    const QString sourceFile = source.isEmpty() ? QString() : ExportFile::finalPath(source);
    QStringList seen; // the files the targets name in the end
    const QStringList paths{options.csvFile, options.xlsxFile, options.pdfFile};
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        if (path.isEmpty())
            continue;
        // Two outputs into one file would keep only the last, and an output over the source would
        // destroy what it is made from: both are refused before anything is written. A device or
        // a pipe (no final file) may take several.
        const QString file = ExportFile::finalPath(path);
        if (!file.isEmpty() && file == sourceFile)
            return QStringLiteral("cannot write %1: it is the history file being exported").arg(path);
        if (!file.isEmpty() && seen.contains(file))
            return QStringLiteral("cannot write %1: another output of this command goes to the same file").arg(path);
        // Empty finals (devices, pipes) are added as well, but they are never looked up, so
        // several outputs may share one device.
        seen << file;
        // With checkCsv false the csv target still takes part in the collision checks above. Only
        // its trial open is skipped.
        if (i == 0 && !checkCsv)
            continue; // opened by the caller
        // Makes and drops an empty file beside the target; the target itself is not touched.
        ExportFile check(path);
        if (!check.openNamed())
            return QStringLiteral("cannot write %1: %2").arg(path, check.errorString());
        check.discard();
    }
    return QString();
}

// Writes in the order csv, xlsx, pdf, each independently. A failure is recorded and the next
// format is still tried. A successful file that the audit trail rejects also adds a message.
QStringList writeExports(const Download& download, const Summary& summary, const CliOptions& options, bool writeCsv,
                         QIODevice* err, const QString& historyFile, const ReportRecord* record)
{
    ReportContent content(download, summary);
    if (record)
        content.setRecord(*record);
    ProgressLine line(err);
    QStringList failures;
    const auto written = [&](const QString& path, const QString& format) {
        const QString unaudited = auditExport(options, path, format, download, historyFile);
        if (!unaudited.isEmpty())
            failures << unaudited;
    };

    if (writeCsv && !options.csvFile.isEmpty()) {
        ExportFile file(options.csvFile);
        if (file.open()) {
            // errno is reset so that setWriteError receives the error of this write, not one left
            // over from an earlier call.
            errno = 0;
            // The window's CSV format: numbered rows, times in ISO 8601 with the logger's offset.
            if (!CsvExport::writeTo(file.device(), content, ExportProgress()))
                file.setWriteError(errno);
            // Only a committed file is audited. Any error text left on the file afterwards, from
            // opening, writing or committing, becomes one failure message.
            if (file.commit())
                written(options.csvFile, QStringLiteral("csv"));
        }
        if (!file.errorString().isEmpty())
            failures << QStringLiteral("cannot write %1: %2").arg(options.csvFile, file.errorString());
    }
    if (!options.xlsxFile.isEmpty()) {
        ExportProgress progress;
        progress.progress = [&](qint64 done, qint64 total) {
            line.show(QStringLiteral("writing %1: row %2 of %3").arg(options.xlsxFile).arg(done).arg(total));
        };
        const ExportResult r = XlsxExport::write(content, options.xlsxFile, progress);
        // Cleared whether the export succeeded or not, so the next format's progress or message
        // starts without the previous row text.
        line.clear();
        if (r.ok)
            written(options.xlsxFile, QStringLiteral("xlsx"));
        else
            failures << QStringLiteral("cannot write %1: %2").arg(options.xlsxFile, r.errorText);
    }
    if (!options.pdfFile.isEmpty()) {
        ExportProgress progress;
        progress.progress = [&](qint64 done, qint64 total) {
            line.show(QStringLiteral("writing %1: page %2 of %3").arg(options.pdfFile).arg(done).arg(total));
        };
        const ExportResult r = PdfReport::write(content, options.pdfFile, progress);
        line.clear();
        if (r.ok)
            written(options.pdfFile, QStringLiteral("pdf"));
        else
            failures << QStringLiteral("cannot write %1: %2").arg(options.pdfFile, r.errorText);
    }
    return failures;
}
