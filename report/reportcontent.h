#pragma once

#include "report_global.h"

#include "localclock.h"

#include <download.h>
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
    double number = 0;          // Number: in the display unit
    int decimals = 1;
    qint64 time = LocalClock::kInvalidTime; // Time: UTC seconds; Number: when it occurred (optional)
    QString unit;               // Number: "°C", "%RH", ...
};

struct REPORT_EXPORT ReportSection
{
    QString title;
    QVector<ReportLine> lines;
};

// One alarm of the alarm table, as texts, in the order of alarmHeader().
struct REPORT_EXPORT ReportAlarmRow
{
    QStringList cells;
    bool enabled = false;
    bool alarm = false;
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
    const Summary& summary() const { return m_summary; }
    LocalClock& clock() const { return m_clock; }

    QString title() const;
    // "ID 003, SN 1234567": who the report is about, for headers and file names.
    QString loggerLine() const;
    QVector<ReportSection> sections() const;

    QStringList alarmHeader() const;
    QVector<ReportAlarmRow> alarmRows() const; // only the alarms that apply to the logger
    QString verdictLabel() const;
    QString verdictText() const;               // "OK" or "ALARM", translated
    bool isAlarm() const { return m_summary.verdict == Verdict::Alarm; }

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
    QString temperatureText(double celsius) const; // "18.5" in the display unit
    static QString humidityText(double rh);
    QString timeText(qint64 utcSeconds) const;     // "yyyy-MM-dd HH:mm:ss", or "invalid time"
    static QString durationText(qint64 seconds);    // "2 d 03:04:05" / "03:04:05"

    // Display limits of the alarms that apply, in the display unit (NaN when an alarm is off).
    double highTemperatureLimit() const;
    double lowTemperatureLimit() const;
    double highHumidityLimit() const;
    double lowHumidityLimit() const;

    static QString alarmName(AlarmKind kind);

private:
    ReportLine numberLine(const QString& label, double value, const QString& unit, qint64 time = LocalClock::kInvalidTime) const;
    ReportLine textLine(const QString& label, const QString& text) const;
    ReportLine timeLine(const QString& label, qint64 utcSeconds) const;
    double limit(AlarmKind kind) const;

    const Download& m_download;
    const Summary& m_summary;
    mutable LocalClock m_clock;
};
