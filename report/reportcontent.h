#pragma once

#include "report_global.h"

#include "recordedclock.h"

#include <audittrail.h>
#include <download.h>
#include <fingerprint.h>
#include <summary.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVector>

// One line of the summary: a label and its value, which a spreadsheet keeps typed.
struct REPORT_EXPORT ReportLine
{
    enum class Kind { Text, Number, Time };

    QString label;
    Kind kind = Kind::Text;
    QString text;               // the value as shown (every kind)
    double number = 0;          // Number: in the display unit, rounded to `decimals`
    int decimals = 1;           // Number: 0 for a count, else the decimals of the Data sheet
    qint64 time = RecordedClock::kInvalidTime; // Time: UTC seconds; Number: when it occurred (optional)
    QString unit;               // Number: "°C", "%RH", ..., or words after a count
};

struct REPORT_EXPORT ReportSection
{
    QString title;
    QVector<ReportLine> lines;
};

// One alarm of the alarm table, as texts, in the order of alarmHeader().
struct REPORT_EXPORT ReportAlarmRow
{
    // Columns a spreadsheet keeps as numbers.
    static constexpr int kLimitColumn = 1;
    static constexpr int kExcursionsColumn = 4;

    QStringList cells;
    bool enabled = false;
    bool alarm = false;
    bool unknown = false;     // not judged: the recording's alarm settings were not read
    bool temperature = false; // the limit is a temperature (else a humidity)
    double limit = 0;         // in the display unit, rounded to its decimals
    int excursions = 0;       // enabled alarms only
};

// What is known of the download as a stored record: whether it is stored, its fingerprint and
// integrity, and the review sign-offs of that fingerprint.
struct REPORT_EXPORT ReportRecord
{
    bool stored = false;
    HistoryIntegrity integrity;
    QList<SignOff> signOffs;
};

// What every report says about a download, in the display unit and the user's language: the
// sections of the summary, the alarm table and the verdict. The spreadsheet and the PDF both
// lay out these texts, so they never disagree.
class REPORT_EXPORT ReportContent
{
    Q_DECLARE_TR_FUNCTIONS(ReportContent)
public:
    ReportContent(const Download& download, const Summary& summary);

    const Download& download() const { return m_download; }

    // The record's integrity and sign-offs; a download never stored has none.
    void setRecord(const ReportRecord& record) { m_record = record; }
    const ReportRecord& record() const { return m_record; }
    QString integrityTitle() const;       // "Record integrity"
    QString integrityText() const;        // "Record intact since it was saved at …", "MODIFIED since it was saved", ...
    bool isModified() const;
    QString fingerprintLabel() const;     // "Fingerprint (SHA-256)"
    QString fingerprintText() const;      // the fingerprint, or a dash
    QString signOffsTitle() const;        // "Review sign-offs"
    // One sign-off as label and value lines: printed name, date and time, meaning, comment.
    QVector<ReportLine> signOffLines(const SignOff& signOff) const;
    QString noSignOffsText() const;
    static QString meaningText(const QString& meaning); // "Reviewed", "Approved", "Rejected"
    const Summary& summary() const { return m_summary; }
    // The recording's clock: every time a report shows is its logger's wall clock.
    const RecordedClock& clock() const { return m_clock; }

    QString title() const;
    // "ID 003, SN 1234567": who the report is about, for headers and file names.
    QString loggerLine() const;
    QVector<ReportSection> sections() const;

    QStringList alarmHeader() const;
    QVector<ReportAlarmRow> alarmRows() const; // only the alarms that apply to the logger
    QString verdictLabel() const;
    QString verdictText() const;               // "OK", "ALARM" or "Unknown", translated
    bool isAlarm() const { return m_summary.verdict == Verdict::Alarm; }
    bool isUnknown() const { return m_summary.verdict == Verdict::Unknown; }
    // A verdict in the reader's words: "OK", "ALARM" or "Unknown".
    static QString verdictWord(Verdict verdict);

    bool hasHumidity() const { return m_download.hasHumidity(); }
    QString temperatureUnit() const;           // "°C" or "°F"
    static QString humidityUnit();             // "%RH"
    QString timeHeader() const;
    QString temperatureHeader() const;         // "Temperature (°C)"
    QString humidityHeader() const;
    QString indexHeader() const;
    // The time zone the times are given in: "Times in local time: Europe/Berlin, UTC+01:00".
    QString timeZoneLine() const;

    double displayTemperature(double celsius) const;
    // Decimals a spreadsheet keeps: one, two for Fahrenheit (exact for Celsius read to a tenth).
    int temperatureDecimals() const;
    static int humidityDecimals() { return 1; }
    static double rounded(double v, int decimals);
    QString temperatureText(double celsius) const; // "18.5" in the display unit
    static QString humidityText(double rh);
    QString timeText(qint64 utcSeconds) const;     // "yyyy-MM-dd HH:mm:ss", or "invalid time"
    static QString durationText(qint64 seconds);    // "2 d 03:04:05" / "03:04:05"
    // Where the logger's clock went back (Summary::clockJumped): briefly, for the summary's line,
    // and as a sentence with the times, for a note under it.
    QString clockJumpShortText() const;
    QString clockJumpText() const;

    // Display limits of the alarms that apply, in the display unit (NaN when an alarm is off).
    double highTemperatureLimit() const;
    double lowTemperatureLimit() const;
    double highHumidityLimit() const;
    double lowHumidityLimit() const;

    static QString alarmName(AlarmKind kind);

private:
    ReportLine numberLine(const QString& label, double value, int decimals, const QString& unit,
                          qint64 time = RecordedClock::kInvalidTime) const;
    ReportLine countLine(const QString& label, int count, const QString& text, const QString& words = QString()) const;
    ReportLine textLine(const QString& label, const QString& text) const;
    ReportLine timeLine(const QString& label, qint64 utcSeconds) const;
    double limit(AlarmKind kind) const;

    const Download& m_download;
    const Summary& m_summary;
    ReportRecord m_record;
    RecordedClock m_clock;
};
