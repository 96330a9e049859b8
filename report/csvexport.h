#pragma once

#include "report_global.h"

#include "exportresult.h"

#include <QCoreApplication>
#include <QString>

class Download;
class QIODevice;
class ReportContent;

// The two CSV formats of a download's samples. Both are UTF-8 with "\n" line ends, a dot as decimal
// separator, an English header whatever the language of the program (scripts rely on it), and an
// empty field where a time or a value could not be read.
enum class CsvFormat : quint8 {
    // The window's export and `history export --csv`: a header "No.,Time,Temperature (°C),Humidity (%RH)"
    // (no humidity column for a logger without humidity, the temperature in the display unit), then
    // one line per sample: its number from 1, the time as the logger recorded it in ISO 8601 with
    // the logger's offset ("2024-03-31T03:00:00+02:00"), the values.
    Numbered,
    // `download --csv`, the older columns kept for the scripts that read them: a header
    // "time,temperature,humidity", then one line per sample: the logger's wall clock without its
    // offset ("2024-03-31T03:00:00"), the temperature in degrees Celsius and the humidity in %RH
    // (also for a logger without humidity, as the logger's file gives it).
    Plain,
};

// The one writer of samples as CSV, in either format.
class REPORT_EXPORT CsvExport
{
    Q_DECLARE_TR_FUNCTIONS(CsvExport)
public:
    // Writes the content's download in the Numbered format into a file (through a temporary one).
    static ExportResult write(const ReportContent& content, const QString& path,
                              const ExportProgress& progress = ExportProgress());
    // Writes into an open device; false when a write failed or the caller cancelled.
    static bool writeTo(QIODevice* out, const ReportContent& content, const ExportProgress& progress,
                        bool* cancelled = nullptr);
    static bool writeTo(QIODevice* out, const Download& download, CsvFormat format,
                        const ExportProgress& progress = ExportProgress(), bool* cancelled = nullptr);
};
