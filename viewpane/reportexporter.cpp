/*
 * Runs the data view's exports to an Excel workbook, a CSV file or a PDF report. exportToExcel and
 * exportToPdf both go through run. run proposes a name from defaultFileName in the folder kept in
 * m_folder, asks the user for the path, writes with the report library's writer for the chosen
 * kind, and then reports the outcome in a message. When a history folder is given, the trail is
 * checked for writing before the export. The written file is then entered in that audit trail. A
 * file whose entry fails is removed again and reported as failed. The wait cursor is lifted around
 * each dialog and message.
 */
#include "reportexporter.h"

#include <recordedclock.h>

#include "viewpane_log.h"

#include <csvexport.h>
#include <download.h>
#include <pdfreport.h>
#include <audittrail.h>
#include <reportcontent.h>
#include <summary.h>
#include <xlsxexport.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStandardPaths>

namespace {

// Exports of fewer samples end before a progress dialog would be worth showing.
constexpr int kProgressFrom = 20000;

// Keeps ASCII letters, digits, '-' and '_', and turns every other character into '_', accented
// letters and spaces included. The result is then cut to 40 characters. For example, "SN 12/34"
// becomes "SN_12_34". An empty text gives an empty result, which defaultFileName leaves out of the
// name.
QString safePart(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
                        || u == '_';
        out += ok ? c : QLatin1Char('_');
    }
    return out.left(40);
}

// The recording's own wall clock, as its samples are shown.
QString stamp(const RecordedClock& clock, qint64 utcSeconds)
{
    // A recording without that time gives no stamp, so defaultFileName leaves that part out of the
    // name.
    if (utcSeconds == Download::kInvalidTime)
        return QString();
    // The stamp holds minutes only, with no seconds and no ':'. For example, 20240330-1300.
    return clock.dateTime(utcSeconds).toString(QStringLiteral("yyyyMMdd-HHmm"));
}

} // namespace

QString ReportExporter::defaultFileName(const Download& d)
{
    // The device ID is padded to three digits, so 7 gives ID007.
    QStringList parts{QStringLiteral("ID%1").arg(d.device.deviceId, 3, 10, QLatin1Char('0'))};
    const QString serial = safePart(d.device.serialNumber);
    if (!serial.isEmpty())
        parts << serial;
    const RecordedClock clock = RecordedClock::of(d);
    const QString first = stamp(clock, d.firstTime());
    const QString last = stamp(clock, d.lastTime());
    if (!first.isEmpty())
        parts << first;
    // A recording whose first and last samples fall in the same minute gets one stamp, not the
    // same one twice.
    if (!last.isEmpty() && last != first)
        parts << last;
    return parts.join(QLatin1Char('_'));
}

void ReportExporter::exportToExcel(const ViewExport& what)
{
    run(what, true);
}

void ReportExporter::exportToPdf(const ViewExport& what)
{
    run(what, false);
}

void ReportExporter::run(const ViewExport& what, bool spreadsheet)
{
    if (!what.download || !what.summary)
        return;
    const Download& download = *what.download;

    // The remembered folder may have been removed since the last export. In that case the code
    // falls back to Documents, and to the home folder when Documents is empty or missing too.
    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(m_folder).isDir())
        m_folder = QDir::homePath();
    const QString xlsxFilter = tr("Excel workbook (*.xlsx)");
    const QString csvFilter = tr("CSV file (*.csv)");
    const QString pdfFilter = tr("PDF report (*.pdf)");
    const QString suffix = spreadsheet ? QStringLiteral(".xlsx") : QStringLiteral(".pdf");
    // filter is passed in and out of the dialog. It preselects a filter and comes back holding the
    // one the user picked.
    QString filter = spreadsheet ? xlsxFilter : pdfFilter;
    const QString proposal = QDir(m_folder).filePath(defaultFileName(download) + suffix);

    // The main window shows the wait cursor around the whole export; not over the file dialog.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    QString path = QFileDialog::getSaveFileName(
        what.parent, spreadsheet ? tr("Export to a spreadsheet") : tr("Export a PDF report"), proposal,
        spreadsheet ? xlsxFilter + QLatin1String(";;") + csvFilter : pdfFilter, &filter);
    QApplication::restoreOverrideCursor();
    // The user cancelled the file dialog, so nothing is written and no message is shown.
    if (path.isEmpty())
        return;

    Kind kind = Kind::Pdf;
    if (spreadsheet) {
        // The export is CSV when the CSV filter was picked or when the typed name ends in .csv. So
        // "report.csv" under the Excel filter still writes CSV.
        const bool csv = filter == csvFilter || path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
        kind = csv ? Kind::Csv : Kind::Xlsx;
        const QString wanted = csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
        // The extension is added only when the name has none. "data" becomes "data.xlsx", while
        // "data.v2" is kept as typed.
        if (!path.endsWith(wanted, Qt::CaseInsensitive) && QFileInfo(path).suffix().isEmpty())
            path += wanted;
    } else if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".pdf");
    }
    // The folder is remembered for the next proposal even if the write below then fails.
    m_folder = QFileInfo(path).absolutePath();

    // An export is made only when the audit trail can enter it.
    if (!what.historyFolder.isEmpty() && !AuditTrail::checkWritable(what.historyFolder).ok) {
        QMessageBox::warning(what.parent, tr("Export"),
                             tr("The audit trail of the history folder cannot be written, so nothing was exported. "
                                "Check that you may write to the folder and that the disk has free space."));
        return;
    }

    // Progress with Cancel for large data; the dialog processes events while the export runs.
    std::unique_ptr<QProgressDialog> dialog;
    ExportProgress progress;
    // Smaller exports get no dialog, and progress stays as default-constructed.
    if (download.count() >= kProgressFrom) {
        dialog = std::make_unique<QProgressDialog>(tr("Writing %1 ...").arg(QFileInfo(path).fileName()), tr("Cancel"),
                                                   0, 100, what.parent);
        dialog->setWindowTitle(tr("Export"));
        dialog->setWindowModality(Qt::WindowModal);
        // The dialog appears only if the export still runs after 400 ms. Auto-close and auto-reset
        // are off, so reaching 100 neither hides nor resets it while the writer runs.
        dialog->setMinimumDuration(400);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        QProgressDialog* d = dialog.get();
        progress.progress = [d](qint64 done, qint64 total) {
            // The value is a percentage of the writer's own units. For example, done 5000 of total
            // 20000 shows 25. A total of 0 shows 0 instead of dividing by zero.
            d->setValue(total > 0 ? int(done * 100 / total) : 0);
        };
        progress.cancelled = [d] { return d->wasCanceled(); };
    }

    ReportContent content(download, *what.summary);
    if (what.record)
        content.setRecord(*what.record);
    ExportResult result;
    switch (kind) {
    case Kind::Xlsx:
        result = XlsxExport::write(content, path, progress);
        break;
    case Kind::Csv:
        result = CsvExport::write(content, path, progress);
        break;
    case Kind::Pdf:
        result = PdfReport::write(content, path, progress);
        break;
    }
    // The progress dialog goes before the result message, so it does not stay over it.
    dialog.reset();
    qCDebug(lcViewpane).noquote() << "ReportExporter::run" << path << result.ok << result.errorText;

    // Only a successful write is entered in the audit trail. A cancelled or failed write leaves no
    // entry.
    if (result.ok && !what.historyFolder.isEmpty()) {
        const QString format = kind == Kind::Xlsx ? QStringLiteral("xlsx") : kind == Kind::Csv ? QStringLiteral("csv")
                                                                                               : QStringLiteral("pdf");
        // The hash is taken of the file as written, so the entry identifies exactly that file. The
        // path is stored absolute, with the platform's separators.
        AuditFields fields{{QStringLiteral("path"), QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())},
                           {QStringLiteral("format"), format},
                           {QStringLiteral("sha256"), AuditTrail::fileSha256Hex(path)},
                           {QStringLiteral("serial"), download.device.serialNumber}};
        if (!what.historyFile.isEmpty())
            fields.append({QStringLiteral("file"), QFileInfo(what.historyFile).fileName()});
        const AuditResult audited = AuditTrail::append(what.historyFolder, auditaction::exportWritten(), fields);
        if (!audited.ok) {
            qCDebug(lcViewpane).noquote() << "ReportExporter::run" << audited.errorText;
            // The file is removed so that no export exists that the trail does not show. The
            // message below then reports this as a failure.
            QFile::remove(path);
            result.ok = false;
            result.errorText = tr("The audit trail of the history folder could not take the entry, so the file was "
                                  "removed again.");
        }
    }

    QApplication::setOverrideCursor(Qt::ArrowCursor);
    if (result.ok) {
        QMessageBox::information(what.parent, tr("Export"),
                                 tr("The export was saved as %1.").arg(QDir::toNativeSeparators(path)));
    } else if (result.cancelled) {
        // A cancelled export shows the writer's own text as information, not as a failure.
        QMessageBox::information(what.parent, tr("Export"), result.errorText);
    } else {
        QMessageBox::warning(what.parent, tr("Export"), tr("The export failed. %1").arg(result.errorText));
    }
    QApplication::restoreOverrideCursor();
}
