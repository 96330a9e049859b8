#pragma once

#include "viewpane_global.h"

#include <QString>

class Download;
class QWidget;
class SampleChart;
class Summary;
struct ReportRecord;

// What an export gets from the data view: the download shown, its figures, the chart (to draw
// into a document), the user's language code and a window to parent its dialogs.
struct VIEWPANE_EXPORT ViewExport
{
    const Download* download = nullptr;
    const Summary* summary = nullptr;
    SampleChart* chart = nullptr;
    QString language;      // "EN" or "CN"
    QString suggestedName; // a file name without folder and suffix
    QWidget* parent = nullptr;
    const ReportRecord* record = nullptr; // the record's integrity and sign-offs, when it is stored
    QString historyFolder;                // whose audit trail enters the export
    QString historyFile;                  // the stored download shown, if any
};

// The spreadsheet and PDF exports behind the data view's ExportToExcel and exportToPdf. The
// exports library registers one with Viewpane::setExporter; each call asks for the file, writes
// it and tells the user the outcome itself.
class VIEWPANE_EXPORT ViewExporter
{
public:
    virtual ~ViewExporter();
    virtual void exportToExcel(const ViewExport& what) = 0;
    virtual void exportToPdf(const ViewExport& what) = 0;
};
