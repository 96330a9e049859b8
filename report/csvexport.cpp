/*
 * Writes a download's samples as CSV to any device. The Plain format uses fixed columns with
 * Celsius and humidity, while the Numbered format adds a sample number and uses the download's
 * display unit. Rows collect in a byte buffer that is flushed in large chunks, with progress
 * stepped per row. write() wraps this in an ExportFile: a cancel or write failure discards the
 * file, and success commits it.
 */
#include "csvexport.h"

#include "exportfile.h"
#include "numbertext.h"
#include "progressstep.h"
#include "report_log.h"
#include "reportcontent.h"

#include <download.h>
#include <recordedclock.h>
#include <summary.h>

#include <QIODevice>

#include <cerrno>

namespace {

// The buffer is flushed once it passes 256 KiB. The reserve adds 256 bytes so the row that crosses
// the threshold usually fits without reallocating.
constexpr int kFlushSize = 256 * 1024;

} // namespace

bool CsvExport::writeTo(QIODevice* out, const ReportContent& content, const ExportProgress& progress,
                        bool* cancelled)
{
    return writeTo(out, content.download(), CsvFormat::Numbered, progress, cancelled);
}

bool CsvExport::writeTo(QIODevice* out, const Download& d, CsvFormat format, const ExportProgress& progress,
                        bool* cancelled)
{
    const bool plain = format == CsvFormat::Plain;
    // Plain: Celsius and %RH always, a humidity column always; Numbered: the display unit.
    const bool humidity = plain || d.hasHumidity();
    const bool celsius = plain || d.downloadUnit == 0;
    const RecordedClock clock = RecordedClock::of(d);

    QByteArray buffer;
    if (plain)
        buffer = "time,temperature,humidity";
    else
        buffer = QByteArray("No.,Time,Temperature (") + (d.downloadUnit == 0 ? "°C" : "°F") + ")"
            + (humidity ? ",Humidity (%RH)" : "");
    buffer += '\n';
    buffer.reserve(kFlushSize + 256);

    // Rows stop at the shortest of the three sample vectors.
    const int n = qMin(d.times.size(), qMin(d.temperatures.size(), d.humidities.size()));
    ProgressStep steps(progress, n);
    for (int i = 0; i < n; ++i) {
        // A false step means the user cancelled. The function returns without a final flush, and
        // the caller then discards the file.
        if (!steps.step(i)) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
        if (plain) {
            // The wall clock as the logger wrote it, "yyyy-MM-ddTHH:mm:ss".
            QByteArray time = clock.plainText(d.times.at(i));
            // Character 10 separates the date from the clock; an empty text is written as it is.
            if (!time.isEmpty())
                time[10] = 'T';
            buffer += time;
        } else {
            buffer += QByteArray::number(i + 1);
            buffer += ',';
            buffer += clock.isoText(d.times.at(i));
        }
        buffer += ',';
        // Celsius as read; a conversion to Fahrenheit is exact to two decimals.
        const double t = d.temperatures.at(i);
        // Celsius is written in its shortest exact form, while Fahrenheit is rounded to two
        // decimals.
        buffer += celsius ? shortestNumber(t) : roundedNumber(celsiusToUnit(t, d.downloadUnit), 2);
        if (humidity) {
            buffer += ',';
            buffer += shortestNumber(d.humidities.at(i));
        }
        buffer += '\n';
        if (buffer.size() >= kFlushSize) {
            // A short write counts as failure; the caller reads errno for the reason.
            if (out->write(buffer) != buffer.size())
                return false;
            buffer.clear();
        }
    }
    if (out->write(buffer) != buffer.size())
        return false;
    steps.finish();
    return true;
}

ExportResult CsvExport::write(const ReportContent& content, const QString& path, const ExportProgress& progress)
{
    ExportResult result;
    ExportFile file(path);
    if (!file.open()) {
        result.errorText = file.errorString();
        return result;
    }
    bool cancelled = false;
    // errno is cleared first, so a nonzero value read after a failure comes from this export.
    errno = 0;
    if (!writeTo(file.device(), content, progress, &cancelled)) {
        const int err = errno;
        file.discard();
        if (cancelled) {
            result.cancelled = true;
            result.errorText = tr("The export was cancelled; no file was written.");
        } else {
            result.errorText = ExportFile::describeError(err, path);
        }
        qCDebug(lcReport).noquote() << "CsvExport::write" << path << result.errorText;
        return result;
    }
    if (!file.commit()) {
        result.errorText = file.errorString();
        return result;
    }
    result.ok = true;
    result.rows = content.download().count();
    qCDebug(lcReport).noquote() << "CsvExport::write" << path << result.rows << "rows";
    return result;
}
