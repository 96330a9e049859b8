#pragma once

#include "viewexporter.h"
#include "viewpane_global.h"

#include <QCoreApplication>
#include <QString>

class Download;

// The data view's exports through the report library: asks for the file (a name made from the
// device ID, serial number and period), writes it with progress and Cancel on large data, and
// tells the user how it ended.
class VIEWPANE_EXPORT ReportExporter : public ViewExporter
{
    Q_DECLARE_TR_FUNCTIONS(ReportExporter)
public:
    void exportToExcel(const ViewExport& what) override;
    void exportToPdf(const ViewExport& what) override;

    // "ID007_SN1234_20240330-1300_20240331-0639": only letters, digits, "-" and "_", whatever
    // the logger's texts hold.
    static QString defaultFileName(const Download& download);

private:
    enum class Kind { Xlsx, Csv, Pdf };
    void run(const ViewExport& what, bool spreadsheet);
    QString m_folder; // the folder of the last export in this run of the program
};
