#pragma once

#include "report_global.h"

#include "exportresult.h"

#include <QCoreApplication>
#include <QString>

class QIODevice;
class ReportContent;

// The download as a printable PDF report, A4 portrait: on every page a header with the logger and
// a footer with the time zone and "page 3 of 40"; on the first pages the summary with the verdict,
// the alarm table and the chart (vector paths, never a picture); then every sample in a compact
// table of three blocks of columns, values beyond an alarm limit marked. All in the display unit,
// in the program's language, in a font that is embedded (one that has Chinese where there is one).
class REPORT_EXPORT PdfReport
{
    Q_DECLARE_TR_FUNCTIONS(PdfReport)
public:
    static ExportResult write(const ReportContent& content, const QString& path,
                              const ExportProgress& progress = ExportProgress());
    // The font family the report uses.
    static QString fontFamily();
};
