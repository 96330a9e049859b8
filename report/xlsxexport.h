#pragma once

#include "report_global.h"

#include "exportresult.h"

#include <QCoreApplication>
#include <QString>

class ReportContent;

// The download as a spreadsheet (.xlsx), written row by row in constant memory: a Summary sheet
// (the logger, the recording, the statistics, the alarm table and the verdict, as the report says
// them) and a Data sheet with one row per sample: its number, the local time as a date-time cell,
// the temperature in the display unit and the humidity as numbers, values out of range in colour.
// More samples than a sheet holds continue on "Data (2)".
class REPORT_EXPORT XlsxExport
{
    Q_DECLARE_TR_FUNCTIONS(XlsxExport)
public:
    static ExportResult write(const ReportContent& content, const QString& path,
                              const ExportProgress& progress = ExportProgress());

    // Rows of samples on one sheet, below its header row.
    static constexpr int kRowsPerSheet = 1048575;
};
