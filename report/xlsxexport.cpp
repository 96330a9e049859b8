/*
 * Writes the report as an Excel workbook with libxlsxwriter: a Summary sheet first, then one or
 * more Data sheets with a row per sample. ExportFile chooses where the workbook is written and
 * whether it is discarded or committed; libxlsxwriter's scratch files go into its scratch folder.
 * The workbook runs in constant-memory mode, so every sheet is filled strictly top to bottom, and
 * all cell writers share one lxw_error in which SheetWriter keeps the first failure. write() then
 * checks the close, the system error number and the finished zip before committing. Only then is
 * the file reported written.
 */
#include "xlsxexport.h"

#include "exportfile.h"
#include "progressstep.h"
#include "report_log.h"
#include "reportcontent.h"
#include "zipcheck.h"

#include <QFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>

namespace {

constexpr lxw_color_t kAboveColour = 0xC00000;
constexpr lxw_color_t kBelowColour = 0x0050C0;
constexpr lxw_color_t kOkColour = 0x2E7D32;

// libxlsxwriter takes names and cell text as UTF-8 C strings.
QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// Formats of the workbook, made once.
struct Formats
{
    lxw_format* title = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* header = nullptr;
    lxw_format* time = nullptr;
    lxw_format* value = nullptr;
    lxw_format* above = nullptr;
    lxw_format* below = nullptr;
    lxw_format* alarm = nullptr;
    lxw_format* ok = nullptr;
    // The summary's numbers to their decimals (0, 1, 2); the alarm limits with their unit.
    lxw_format* fixed[3] = {};
    lxw_format* temperatureLimit = nullptr;
    lxw_format* humidityLimit = nullptr;

    // Every format is added to the workbook up front and owned by it, so these pointers are valid
    // only while wb lives.
    Formats(lxw_workbook* wb, const ReportContent& c)
    {
        title = workbook_add_format(wb);
        format_set_bold(title);
        format_set_font_size(title, 14);
        bold = workbook_add_format(wb);
        format_set_bold(bold);
        header = workbook_add_format(wb);
        format_set_bold(header);
        format_set_bottom(header, LXW_BORDER_THIN);
        format_set_text_wrap(header);
        time = workbook_add_format(wb);
        format_set_num_format(time, "yyyy-mm-dd hh:mm:ss");
        format_set_align(time, LXW_ALIGN_LEFT);
        value = workbook_add_format(wb);
        // "0.0#" shows one or two decimals: 25 appears as 25.0, 7.25 as 7.25.
        format_set_num_format(value, "0.0#");
        above = workbook_add_format(wb);
        format_set_num_format(above, "0.0#");
        format_set_font_color(above, kAboveColour);
        format_set_bold(above);
        below = workbook_add_format(wb);
        format_set_num_format(below, "0.0#");
        format_set_font_color(below, kBelowColour);
        format_set_bold(below);
        alarm = workbook_add_format(wb);
        format_set_bold(alarm);
        format_set_font_color(alarm, kAboveColour);
        ok = workbook_add_format(wb);
        format_set_bold(ok);
        format_set_font_color(ok, kOkColour);
        for (int decimals = 0; decimals < 3; ++decimals) {
            fixed[decimals] = workbook_add_format(wb);
            format_set_num_format(fixed[decimals], numberFormat(decimals).constData());
            format_set_align(fixed[decimals], LXW_ALIGN_LEFT);
        }
        temperatureLimit = workbook_add_format(wb);
        format_set_num_format(temperatureLimit,
                              numberFormat(c.temperatureDecimals(), c.temperatureUnit()).constData());
        format_set_align(temperatureLimit, LXW_ALIGN_LEFT);
        humidityLimit = workbook_add_format(wb);
        format_set_num_format(humidityLimit,
                              numberFormat(ReportContent::humidityDecimals(), ReportContent::humidityUnit()).constData());
        format_set_align(humidityLimit, LXW_ALIGN_LEFT);
    }

    // Clamps the decimals into 0..2, so a request for 3 gets "0.00" and a negative one gets "0".
    lxw_format* number(int decimals) const { return fixed[qBound(0, decimals, 2)]; }

    // "0.00", or with a unit: 0.0" °C" (quoted, so "%" is not a percentage).
    static QByteArray numberFormat(int decimals, const QString& unit = QString())
    {
        // Two decimals give "0." followed by "00"; zero decimals give "0" with no point.
        QByteArray format = decimals > 0 ? "0." + QByteArray(decimals, '0') : QByteArray("0");
        if (!unit.isEmpty())
            format += " \"" + utf8(unit) + '"';
        return format;
    }
};

// Writes the cells of one sheet and remembers the first error.
class SheetWriter
{
public:
    SheetWriter(lxw_worksheet* sheet, lxw_error& error) : m_sheet(sheet), m_error(error) {}

    // Empty text writes no cell at all, so readers see a blank cell. The test script relies on
    // this to find the end of the alarm table.
    void text(lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format = nullptr)
    {
        if (text.isEmpty())
            return;
        check(worksheet_write_string(m_sheet, row, col, utf8(text).constData(), format));
    }
    // NaN or infinite values, such as an unreadable temperature, are skipped and leave the cell
    // blank.
    void number(lxw_row_t row, lxw_col_t col, double v, lxw_format* format = nullptr)
    {
        if (std::isfinite(v))
            check(worksheet_write_number(m_sheet, row, col, v, format));
    }

private:
    // Keeps only the first error; later writes still go ahead but cannot overwrite it.
    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && m_error == LXW_NO_ERROR)
            m_error = e;
    }
    lxw_worksheet* m_sheet;
    // Refers to the caller's error, so several writers on different sheets report into one value.
    lxw_error& m_error;
};

// Lays out label in column A, value in B, unit in C and an optional time in D. Rows only move
// forward, as constant-memory mode requires, and every blank separator row is one increment of
// row.
void writeSummary(lxw_worksheet* sheet, const ReportContent& c, const Formats& f, lxw_error& error)
{
    const RecordedClock& clock = c.clock();
    worksheet_set_column(sheet, 0, 0, 30, nullptr);
    worksheet_set_column(sheet, 1, 1, 22, nullptr);
    worksheet_set_column(sheet, 2, 2, 12, nullptr);
    worksheet_set_column(sheet, 3, 8, 20, nullptr);

    SheetWriter w(sheet, error);
    lxw_row_t row = 0;
    w.text(row++, 0, c.title(), f.title);
    w.text(row++, 0, c.loggerLine());
    w.text(row++, 0, c.timeZoneLine());
    ++row;
    w.text(row, 0, c.verdictLabel(), f.bold);
    // An alarm verdict takes the alarm colour and an unknown one no format; any other verdict
    // takes the ok colour.
    w.text(row++, 1, c.verdictText(), c.isAlarm() ? f.alarm : c.isUnknown() ? nullptr : f.ok);

    for (const ReportSection& section : c.sections()) {
        ++row;
        w.text(row++, 0, section.title, f.header);
        for (const ReportLine& line : section.lines) {
            w.text(row, 0, line.label);
            switch (line.kind) {
            case ReportLine::Kind::Text:
                w.text(row, 1, line.text);
                break;
            case ReportLine::Kind::Time:
                // Times are written as spreadsheet serial days with a date format, so readers get
                // real dates (openpyxl's is_date).
                w.number(row, 1, clock.serialDay(line.time), f.time);
                break;
            case ReportLine::Kind::Number:
                w.number(row, 1, line.number, f.number(line.decimals));
                w.text(row, 2, line.unit);
                // A Number line carries a time only if its time is valid; otherwise column D stays
                // blank.
                if (line.time != RecordedClock::kInvalidTime)
                    w.number(row, 3, clock.serialDay(line.time), f.time);
                break;
            }
            ++row;
        }
    }

    const QVector<ReportAlarmRow> alarms = c.alarmRows();
    if (!alarms.isEmpty()) {
        ++row;
        const QStringList header = c.alarmHeader();
        for (int col = 0; col < header.size(); ++col)
            w.text(row, lxw_col_t(col), header.at(col), f.header);
        ++row;
        for (const ReportAlarmRow& alarm : alarms) {
            for (int col = 0; col < alarm.cells.size(); ++col) {
                // The limit is a number whose format carries its unit. Excursions are a number
                // only for an enabled alarm; otherwise the column falls to the text branch below.
                if (col == ReportAlarmRow::kLimitColumn) {
                    w.number(row, lxw_col_t(col), alarm.limit, alarm.temperature ? f.temperatureLimit : f.humidityLimit);
                } else if (col == ReportAlarmRow::kExcursionsColumn && alarm.enabled) {
                    w.number(row, lxw_col_t(col), alarm.excursions, f.number(0));
                } else {
                    // The last column holds the verdict, coloured only for an enabled alarm whose
                    // result is known.
                    const bool verdict = col == alarm.cells.size() - 1;
                    lxw_format* format = verdict && alarm.enabled && !alarm.unknown ? (alarm.alarm ? f.alarm : f.ok) : nullptr;
                    w.text(row, lxw_col_t(col), alarm.cells.at(col), format);
                }
            }
            ++row;
        }
    }

    ++row;
    w.text(row++, 0, c.integrityTitle(), f.header);
    w.text(row++, 0, c.integrityText(), c.isModified() ? f.alarm : f.bold);
    w.text(row, 0, c.fingerprintLabel());
    w.text(row++, 1, c.fingerprintText());
    // The sign-off section appears only for a stored record; an empty list gets one explanatory
    // line.
    if (c.record().stored) {
        ++row;
        w.text(row++, 0, c.signOffsTitle(), f.header);
        if (c.record().signOffs.isEmpty())
            w.text(row++, 0, c.noSignOffsText());
        for (const SignOff& o : c.record().signOffs) {
            for (const ReportLine& line : c.signOffLines(o)) {
                w.text(row, 0, line.label);
                w.text(row++, 1, line.text);
            }
            ++row;
        }
    }

    const Download& d = c.download();
    if (!d.marks.isEmpty()) {
        ++row;
        w.text(row++, 0, XlsxExport::tr("Marks"), f.header);
        w.text(row, 0, c.timeHeader(), f.header);
        w.text(row, 1, c.temperatureHeader(), f.header);
        if (d.hasHumidity())
            w.text(row, 2, c.humidityHeader(), f.header);
        ++row;
        for (const DownloadMark& mark : d.marks) {
            // A mark without a valid time gets timeText's text in place of a date cell.
            if (mark.time == Download::kInvalidTime)
                w.text(row, 0, c.timeText(mark.time));
            else
                w.number(row, 0, clock.serialDay(mark.time), f.time);
            const int td = c.temperatureDecimals();
            // Temperatures are converted and rounded to the shown decimals first, so the stored
            // value equals what the cell displays.
            w.number(row, 1, ReportContent::rounded(c.displayTemperature(mark.temperature), td), f.number(td));
            if (d.hasHumidity()) {
                const int hd = ReportContent::humidityDecimals();
                w.number(row, 2, ReportContent::rounded(mark.humidity, hd), f.number(hd));
            }
            ++row;
        }
    }
}

// Sheet 1 is named "Data" and later ones "Data (2)", "Data (3)" and so on. A failed add sets the
// error and returns null, which stops the caller's loop.
lxw_worksheet* addDataSheet(lxw_workbook* wb, const ReportContent& c, const Formats& f, int number,
                            lxw_error& error)
{
    const QString name = number == 1 ? XlsxExport::tr("Data") : XlsxExport::tr("Data (%1)").arg(number);
    lxw_worksheet* sheet = workbook_add_worksheet(wb, utf8(name).constData());
    if (!sheet) {
        error = LXW_ERROR_MEMORY_MALLOC_FAILED;
        return nullptr;
    }
    worksheet_set_column(sheet, 0, 0, 8, nullptr);
    worksheet_set_column(sheet, 1, 1, 20, nullptr);
    worksheet_set_column(sheet, 2, 3, 17, nullptr);
    // Freezing one row keeps the header in view; openpyxl reports the freeze as "A2".
    worksheet_freeze_panes(sheet, 1, 0);
    SheetWriter w(sheet, error);
    w.text(0, 0, c.indexHeader(), f.header);
    w.text(0, 1, c.timeHeader(), f.header);
    w.text(0, 2, c.temperatureHeader(), f.header);
    if (c.hasHumidity())
        w.text(0, 3, c.humidityHeader(), f.header);
    return sheet;
}

// The limits that colour a value; NaN for an alarm that is off, so nothing compares true.
double activeLimit(const Summary& s, AlarmKind kind)
{
    const AlarmStats& a = s.alarm(kind);
    // NaN makes both c > limit and c < limit false, so a value compared with an alarm that is off
    // keeps the plain format.
    return a.applies && a.enabled ? a.threshold : std::nan("");
}

// A failed scratch file is described against the scratch folder and zip or write failures against
// the target path, each with the system error number. Any other library error gets lxw_strerror's
// text.
QString describeXlsxError(lxw_error e, int err, const ExportFile& file)
{
    switch (e) {
    case LXW_ERROR_CREATING_TMPFILE:
        return ExportFile::describeError(err, file.scratchFolder());
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return XlsxExport::tr("There was not enough memory to write %1.").arg(file.path());
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
        return ExportFile::describeError(err, file.path());
    default:
        return XlsxExport::tr("%1 could not be written: %2.")
            .arg(file.path(), QString::fromUtf8(lxw_strerror(e)));
    }
}

// Error numbers only a failed write leaves behind.
bool writeFailed(int err)
{
    switch (err) {
    case ENOSPC:
    case EFBIG:
    case EIO:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return true;
    default:
        return false;
    }
}

} // namespace

// Returns ok with the row count only after a closed, complete and committed workbook. Every
// failure path discards the written file, so no partial workbook remains.
ExportResult XlsxExport::write(const ReportContent& content, const QString& path, const ExportProgress& progress)
{
    ExportResult result;
    ExportFile file(path);
    if (!file.openNamed()) {
        result.errorText = file.errorString();
        return result;
    }

    // The library's scratch files go to the target's disk, so a full disk is told as such.
    QByteArray scratch = QFile::encodeName(file.scratchFolder());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    // options.tmpdir points into scratch's buffer, which must outlive wb; both live until the
    // function returns.
    options.tmpdir = scratch.data();
    // The workbook is written at writePath(); discard() on failure or commit() on success then
    // decides what remains.
    const QByteArray name = QFile::encodeName(file.writePath());
    lxw_workbook* wb = workbook_new_opt(name.constData(), &options);
    if (!wb) {
        result.errorText = tr("There was not enough memory to write %1.").arg(path);
        return result;
    }

    const Formats f(wb, content);
    lxw_error error = LXW_NO_ERROR;
    // The library does not report every failed write of its scratch and sheet files; the
    // system's error number tells whether one failed.
    errno = 0;
    lxw_worksheet* summary = workbook_add_worksheet(wb, utf8(tr("Summary")).constData());
    if (summary)
        writeSummary(summary, content, f, error);
    else
        error = LXW_ERROR_MEMORY_MALLOC_FAILED;

    const Download& d = content.download();
    const Summary& s = content.summary();
    const bool humidity = d.hasHumidity();
    const bool celsius = d.downloadUnit == 0;
    const RecordedClock& clock = content.clock();
    const double highT = activeLimit(s, AlarmKind::HighTemperature);
    const double lowT = activeLimit(s, AlarmKind::LowTemperature);
    const double highH = activeLimit(s, AlarmKind::HighHumidity);
    const double lowH = activeLimit(s, AlarmKind::LowHumidity);

    const int n = d.count();
    ProgressStep steps(progress, n);
    lxw_worksheet* sheet = nullptr;
    int sheetNumber = 0;
    lxw_row_t row = 0;
    bool cancelled = false;
    // The loop ends at the first recorded error or at a cancel request.
    for (int i = 0; i < n && error == LXW_NO_ERROR; ++i) {
        if (!steps.step(i)) {
            cancelled = true;
            break;
        }
        // A new sheet starts when none exists or the previous one is full. Data rows run from 1 to
        // kRowsPerSheet below the header, so each sheet holds kRowsPerSheet samples.
        if (!sheet || row > lxw_row_t(kRowsPerSheet)) {
            sheet = addDataSheet(wb, content, f, ++sheetNumber, error);
            if (!sheet)
                break;
            row = 1;
        }
        SheetWriter w(sheet, error);
        // Row numbers count samples from 1 across all sheets, not per sheet.
        w.number(row, 0, i + 1);
        const qint64 t = d.times.at(i);
        if (t != Download::kInvalidTime)
            w.number(row, 1, clock.serialDay(t), f.time);
        const double c = d.temperatures.at(i);
        // The colour compares the raw temperature with the summary's thresholds, before any
        // conversion for display.
        lxw_format* tf = c > highT ? f.above : c < lowT ? f.below : f.value;
        // Fahrenheit to two decimals, exact for a Celsius value read to a hundredth.
        w.number(row, 2, celsius ? c : std::round(content.displayTemperature(c) * 100) / 100, tf);
        if (humidity) {
            const double h = d.humidities.at(i);
            lxw_format* hf = h > highH ? f.above : h < lowH ? f.below : f.value;
            w.number(row, 3, h, hf);
        }
        ++row;
    }
    // Zero samples still produce a Data sheet with its header, unless the export already failed.
    if (!sheet && error == LXW_NO_ERROR && !cancelled)
        addDataSheet(wb, content, f, 1, error); // no samples: the sheet with its header only

    // The workbook is freed without closing, so no zip is assembled, and the file is discarded.
    if (cancelled || error != LXW_NO_ERROR) {
        lxw_workbook_free(wb);
        file.discard();
        if (cancelled) {
            result.cancelled = true;
            result.errorText = tr("The export was cancelled; no file was written.");
        } else {
            result.errorText = describeXlsxError(error, errno, file);
        }
        qCDebug(lcReport).noquote() << "XlsxExport::write" << path << result.errorText;
        return result;
    }

    // (workbook_close clears the error number on its way)
    const int rowsErr = errno;
    const lxw_error closed = workbook_close(wb);
    // A write error seen while filling rows takes precedence. Otherwise the error number after
    // closing is used, e.g. an ENOSPC during rows fails the export even when workbook_close
    // returns no error.
    const int err = writeFailed(rowsErr) ? rowsErr : errno;
    // isCompleteWorkbook inspects the written zip, catching a truncation that neither the library
    // nor errno reported.
    if (closed != LXW_NO_ERROR || writeFailed(err) || !isCompleteWorkbook(file.writePath())) {
        file.discard();
        result.errorText = closed != LXW_NO_ERROR ? describeXlsxError(closed, err, file)
                                                  : ExportFile::describeError(writeFailed(err) ? err : 0, path);
        qCDebug(lcReport).noquote() << "XlsxExport::write" << path << lxw_strerror(closed) << err << result.errorText;
        return result;
    }
    if (!file.commit()) {
        result.errorText = file.errorString();
        return result;
    }
    // finish() reports the final count, which the progress test expects to equal the total.
    steps.finish();
    result.ok = true;
    result.rows = n;
    qCDebug(lcReport).noquote() << "XlsxExport::write" << path << n << "rows";
    return result;
}
