#pragma once

#include "report_global.h"

#include "exportresult.h"

#include <QCoreApplication>
#include <QString>

class QIODevice;
class ReportContent;

// The samples as CSV, for other programs: UTF-8, a header "No.,Time,Temperature (°C),Humidity (%RH)"
// (no humidity column for a logger without humidity, the temperature in the display unit),
// then one line per sample: its number from 1, the local time in ISO 8601 with its UTC offset
// ("2024-03-31T03:00:00+02:00", empty when the logger gave no valid time), the values with a
// dot as decimal separator. "\n" line ends. The header stays English, whatever the language
// of the program, so that scripts can rely on it.
class REPORT_EXPORT CsvExport
{
    Q_DECLARE_TR_FUNCTIONS(CsvExport)
public:
    static ExportResult write(const ReportContent& content, const QString& path,
                              const ExportProgress& progress = ExportProgress());
    // Writes into an open device; false when a write failed or the caller cancelled.
    static bool writeTo(QIODevice* out, const ReportContent& content, const ExportProgress& progress,
                        bool* cancelled = nullptr);
};
