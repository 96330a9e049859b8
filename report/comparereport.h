#pragma once

#include "report_global.h"

#include "exportresult.h"

#include <comparison.h>

#include <QColor>
#include <QCoreApplication>
#include <QStringList>
#include <QVector>

// What a comparison of downloads says, in the user's language, for the window and the PDF alike:
// each download's name, colour and dash pattern, and the table of their summaries side by side.
class REPORT_EXPORT CompareReport
{
    Q_DECLARE_TR_FUNCTIONS(CompareReport)
public:
    // "ID 007 · SN 1234 · Cold room": how a download is named in the legend and the table.
    static QString seriesName(const ComparedDownload& item);
    static QColor colour(int index);
    static Qt::PenStyle dash(int index);

    // The table: a label column, then one column per download in the comparison's order.
    static QStringList header(const Comparison& comparison);
    static QVector<QStringList> rows(const Comparison& comparison);
    // "°C" or "°F": the comparison's one unit.
    static QString unitText(const Comparison& comparison);
    // Said under the title when some downloads were recorded in another unit than the one shown;
    // empty otherwise.
    static QString unitNote(const Comparison& comparison);
    // Whether a cell of rows() is an alarm verdict (shown in red).
    static bool isAlarmCell(const QString& cell);

    // The summaries table and the chart (temperature of every download, limits), A4 landscape,
    // no sample pages.
    static ExportResult writePdf(const Comparison& comparison, CompareAlignment alignment, const QString& path);
};
