/*
 * Turns one download and its summary into the translated texts, labelled lines and alarm rows that
 * the report writers lay out, and into the alarm limits the chart draws. Every temperature goes
 * through displayTemperature into the download's unit, and every time goes through the
 * RecordedClock built once from the download, so all outputs share one unit and one clock.
 * sections() assembles its sections from small line builders that fill a ReportLine's display text
 * and, where they apply, its kind, number and time. The alarm rows and limits come from the
 * summary's stats for each alarm kind; the integrity and sign-off texts read the stored record.
 */
#include "reportcontent.h"

#include <loglink.h>

#include <cmath>

// The clock is derived once, here; timeText, timeZoneLine and the chart's local time axis all use
// it.
ReportContent::ReportContent(const Download& download, const Summary& summary)
    : m_download(download), m_summary(summary), m_clock(RecordedClock::of(download))
{
}

QString ReportContent::title() const
{
    return hasHumidity() ? tr("Temperature and humidity report") : tr("Temperature report");
}

QString ReportContent::loggerLine() const
{
    const DeviceParam& d = m_download.device;
    // The device ID is zero-padded to three digits, so 7 becomes "ID 007".
    QString line = tr("ID %1").arg(d.deviceId, 3, 10, QLatin1Char('0'));
    if (!d.serialNumber.isEmpty())
        line += QLatin1String(", ") + tr("SN %1").arg(d.serialNumber);
    return line;
}

QString ReportContent::temperatureUnit() const
{
    // downloadUnit 0 means Celsius and any other value means Fahrenheit. temperatureDecimals tests
    // the same value, so the unit and the decimals agree.
    return m_download.downloadUnit == 0 ? QStringLiteral("°C") : QStringLiteral("°F");
}

QString ReportContent::humidityUnit()
{
    return QStringLiteral("%RH");
}

QString ReportContent::timeHeader() const
{
    return tr("Time");
}

QString ReportContent::indexHeader() const
{
    return tr("No.");
}

QString ReportContent::temperatureHeader() const
{
    return tr("Temperature (%1)").arg(temperatureUnit());
}

QString ReportContent::humidityHeader() const
{
    return tr("Humidity (%1)").arg(humidityUnit());
}

QString ReportContent::timeZoneLine() const
{
    return tr("Times as recorded by the logger: %1").arg(m_clock.offsetText());
}

double ReportContent::displayTemperature(double celsius) const
{
    return celsiusToUnit(celsius, m_download.downloadUnit);
}

int ReportContent::temperatureDecimals() const
{
    // Celsius values get 1 decimal and the other unit gets 2.
    return m_download.downloadUnit == 0 ? 1 : 2;
}

// Rounds half away from zero to the given decimals, so 21.46 with 1 decimal gives 21.5. NaN and
// infinity are returned unchanged.
double ReportContent::rounded(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::isfinite(v) ? std::round(v * scale) / scale : v;
}

QString ReportContent::temperatureText(double celsius) const
{
    // A non-finite value, such as a missing threshold, gives an empty text rather than "nan".
    const double v = displayTemperature(celsius);
    return std::isfinite(v) ? QString::number(v, 'f', 1) : QString();
}

QString ReportContent::humidityText(double rh)
{
    return std::isfinite(rh) ? QString::number(rh, 'f', 1) : QString();
}

QString ReportContent::timeText(qint64 utcSeconds) const
{
    // The invalid-time marker is shown in words instead of being passed to the clock.
    if (utcSeconds == RecordedClock::kInvalidTime)
        return tr("invalid time");
    return QString::fromLatin1(m_clock.plainText(utcSeconds));
}

QString ReportContent::durationText(qint64 seconds)
{
    // Negative durations show as 00:00:00.
    if (seconds < 0)
        seconds = 0;
    // 90061 s splits into 1 day and 3661 s, giving "1 d 01:01:01"; under one day only the clock
    // part appears, and its hours never exceed 23.
    const qint64 days = seconds / 86400;
    const qint64 rest = seconds % 86400;
    const QString clock = QStringLiteral("%1:%2:%3")
                              .arg(rest / 3600, 2, 10, QLatin1Char('0'))
                              .arg(rest / 60 % 60, 2, 10, QLatin1Char('0'))
                              .arg(rest % 60, 2, 10, QLatin1Char('0'));
    if (days == 0)
        return clock;
    return tr("%1 d %2").arg(days).arg(clock);
}

QString ReportContent::clockJumpShortText() const
{
    const Summary& s = m_summary;
    // clockJumpIndex counts from zero, and the text counts samples from one.
    if (s.clockJumps == 1)
        return tr("went back at sample %1").arg(s.clockJumpIndex + 1);
    return tr("went back %1 times, first at sample %2").arg(s.clockJumps).arg(s.clockJumpIndex + 1);
}

QString ReportContent::clockJumpText() const
{
    const Summary& s = m_summary;
    const QString from = timeText(s.clockJumpFrom);
    const QString to = timeText(s.clockJumpTo);
    const int sample = s.clockJumpIndex + 1;
    // The two-argument arg fills %1 and %2, and the following arg fills %3. In the second text,
    // the jump count takes %1 first, so the order of the calls must match the order of the
    // markers.
    if (s.clockJumps == 1)
        return tr("The logger's clock went back from %1 to %2 at sample %3; the duration counts only the time "
                  "going forward.")
            .arg(from, to)
            .arg(sample);
    return tr("The logger's clock went back %1 times, first from %2 to %3 at sample %4; the duration counts only "
              "the time going forward.")
        .arg(s.clockJumps)
        .arg(from, to)
        .arg(sample);
}

QString ReportContent::alarmName(AlarmKind kind)
{
    switch (kind) {
    case AlarmKind::HighTemperature:
        return tr("High temperature");
    case AlarmKind::LowTemperature:
        return tr("Low temperature");
    case AlarmKind::HighHumidity:
        return tr("High humidity");
    case AlarmKind::LowHumidity:
        return tr("Low humidity");
    }
    // A kind outside the enum gives an empty name.
    return QString();
}

// number keeps the value rounded to the given decimals for whoever reads lines as data. The
// display text is built on its own and gets the time only when it is valid.
ReportLine ReportContent::numberLine(const QString& label, double value, int decimals, const QString& unit,
                                     qint64 time) const
{
    ReportLine line;
    line.label = label;
    line.kind = ReportLine::Kind::Number;
    line.number = rounded(value, decimals);
    line.decimals = decimals;
    line.unit = unit;
    line.time = time;
    line.text = QString::number(value, 'f', 1) + QLatin1Char(' ') + unit;
    if (time != RecordedClock::kInvalidTime)
        line.text += QLatin1String("  ") + tr("at %1").arg(timeText(time));
    return line;
}

// For a count, text is what is shown and number is the bare count. words goes into unit, so a
// writer can show the count followed by those words, such as "of 120 announced by the logger".
ReportLine ReportContent::countLine(const QString& label, int count, const QString& text, const QString& words) const
{
    ReportLine line;
    line.label = label;
    line.kind = ReportLine::Kind::Number;
    line.number = count;
    line.decimals = 0;
    line.text = text;
    line.unit = words;
    return line;
}

ReportLine ReportContent::textLine(const QString& label, const QString& text) const
{
    ReportLine line;
    line.label = label;
    line.text = text;
    return line;
}

ReportLine ReportContent::timeLine(const QString& label, qint64 utcSeconds) const
{
    ReportLine line;
    line.label = label;
    line.text = timeText(utcSeconds);
    // Only a valid time sets the Time kind and the time. An invalid one leaves the line as plain
    // text reading "invalid time".
    if (utcSeconds != RecordedClock::kInvalidTime) {
        line.kind = ReportLine::Kind::Time;
        line.time = utcSeconds;
    }
    return line;
}

QVector<ReportSection> ReportContent::sections() const
{
    const DeviceParam& d = m_download.device;
    const Summary& s = m_summary;
    QVector<ReportSection> out;

    // The sections always come in this order: Logger, Settings, Recording and Statistics; the
    // current alarm settings follow only when at least one differs.
    ReportSection logger{tr("Logger"), {}};
    logger.lines << textLine(tr("Model"), Loglink::modelToStr(d.model));
    logger.lines << textLine(tr("Serial number"), d.serialNumber);
    logger.lines << textLine(tr("Device ID"), QStringLiteral("%1").arg(d.deviceId, 3, 10, QLatin1Char('0')));
    logger.lines << textLine(tr("Description"), d.description);
    // The device stores its time zone in whole hours, and offsetText takes seconds.
    logger.lines << textLine(tr("Logger time zone"), RecordedClock::offsetText(int(d.timeZone) * 3600));
    logger.lines << textLine(tr("Display unit"), temperatureUnit());
    out << logger;

    ReportSection settings{tr("Settings"), {}};
    settings.lines << textLine(tr("Sample interval"), durationText(s.intervalSeconds));
    settings.lines << textLine(tr("Start mode"), Loglink::startSignToStr(d.startMode));
    settings.lines << textLine(tr("Start delay"), tr("%1 min").arg(d.startDelay));
    // stopMode 0 means the key may stop the logger. recordingMode 1 is circulatory, and any other
    // value is shown as Normal.
    settings.lines << textLine(tr("Stop by key"), d.stopMode == 0 ? tr("allowed") : tr("not allowed"));
    settings.lines << textLine(tr("Recording mode"), d.recordingMode == 1 ? tr("Circulatory") : tr("Normal"));
    out << settings;

    ReportSection recording{tr("Recording"), {}};
    recording.lines << timeLine(tr("First sample"), s.firstTime);
    recording.lines << timeLine(tr("Last sample"), s.lastTime);
    recording.lines << textLine(tr("Duration"), durationText(s.durationSeconds()));
    // The clock lines appear only when the summary found a jump or a wrong clock. The sign of
    // clockAheadSeconds picks "ahead" or "behind", and its absolute value gives the duration.
    if (s.clockJumped())
        recording.lines << textLine(tr("Logger clock"), clockJumpShortText());
    if (s.clockWrong())
        recording.lines << textLine(tr("Logger clock at download"),
                                    (s.clockAheadSeconds > 0 ? tr("%1 ahead of the PC: the clock or its time zone is wrong")
                                                             : tr("%1 behind the PC: the clock or its time zone is wrong"))
                                        .arg(durationText(qAbs(s.clockAheadSeconds))));
    // The announced count is mentioned only when the logger gave one and it differs from the count
    // read.
    if (m_download.announcedCount > 0 && m_download.announcedCount != s.count)
        recording.lines << countLine(tr("Samples"), s.count,
                                     tr("%1 of %2 announced by the logger").arg(s.count).arg(m_download.announcedCount),
                                     tr("of %1 announced by the logger").arg(m_download.announcedCount));
    else
        recording.lines << countLine(tr("Samples"), s.count, QString::number(s.count));
    if (m_download.unreadableRows > 0)
        recording.lines << countLine(tr("Unreadable rows"), m_download.unreadableRows,
                                     QString::number(m_download.unreadableRows));
    recording.lines << timeLine(tr("Downloaded"), m_download.downloadedAt);
    out << recording;

    ReportSection stats{tr("Statistics"), {}};
    const QString tu = temperatureUnit();
    const int td = temperatureDecimals();
    // Statistics lines appear only for series with valid stats. Mean kinetic temperature has its
    // own validity flag. Humidity also needs the download to carry humidity.
    if (s.temperature.isValid()) {
        stats.lines << numberLine(tr("Minimum temperature"), displayTemperature(s.temperature.minimum), td, tu,
                                  s.temperature.minimumTime);
        stats.lines << numberLine(tr("Maximum temperature"), displayTemperature(s.temperature.maximum), td, tu,
                                  s.temperature.maximumTime);
        stats.lines << numberLine(tr("Average temperature"), displayTemperature(s.temperature.average), td, tu);
    }
    if (s.mktValid)
        stats.lines << numberLine(tr("Mean kinetic temperature"), displayTemperature(s.mkt), td, tu);
    if (hasHumidity() && s.humidity.isValid()) {
        const QString hu = humidityUnit();
        const int hd = humidityDecimals();
        stats.lines << numberLine(tr("Minimum humidity"), s.humidity.minimum, hd, hu, s.humidity.minimumTime);
        stats.lines << numberLine(tr("Maximum humidity"), s.humidity.maximum, hd, hu, s.humidity.maximumTime);
        stats.lines << numberLine(tr("Average humidity"), s.humidity.average, hd, hu);
    }
    out << stats;

    // The recording is judged by its own alarm settings; where the logger is set otherwise now, say so.
    ReportSection now{tr("Logger's alarm settings now"), {}};
    // Lists only the alarms that apply and whose settings changed since the recording. A mode
    // other than 1 or 2 reads as off. A changed threshold is reported in preference to a changed
    // mode or delay.
    for (const AlarmStats& a : s.alarms) {
        if (!a.applies || !a.settingsChanged)
            continue;
        const bool temperature = a.kind == AlarmKind::HighTemperature || a.kind == AlarmKind::LowTemperature;
        const QString limit = temperature ? temperatureText(a.currentThreshold) + QLatin1Char(' ') + temperatureUnit()
                                          : humidityText(a.currentThreshold) + QLatin1Char(' ') + humidityUnit();
        QString text;
        if (a.currentMode != 1 && a.currentMode != 2)
            text = tr("off now");
        else if (a.thresholdChanged)
            text = tr("limit now %1").arg(limit);
        else
            text = tr("now %1, delay %2").arg(Loglink::alarmModeToStr(a.currentMode), durationText(a.currentDelaySeconds));
        now.lines << textLine(alarmName(a.kind), text);
    }
    if (!now.lines.isEmpty())
        out << now;
    return out;
}

QStringList ReportContent::alarmHeader() const
{
    return {tr("Alarm"), tr("Limit"), tr("Mode"), tr("Delay"), tr("Excursions"), tr("Longest"),
            tr("Total out of range"), tr("First out of range"), tr("Verdict")};
}

// Builds one row per alarm that applies. Each branch adds eight cells after the name, so every row
// has the nine cells that alarmHeader names.
QVector<ReportAlarmRow> ReportContent::alarmRows() const
{
    QVector<ReportAlarmRow> rows;
    for (const AlarmStats& a : m_summary.alarms) {
        if (!a.applies)
            continue;
        const bool temperature = a.kind == AlarmKind::HighTemperature || a.kind == AlarmKind::LowTemperature;
        const QString limitText = temperature ? temperatureText(a.threshold) + QLatin1Char(' ') + temperatureUnit()
                                              : humidityText(a.threshold) + QLatin1Char(' ') + humidityUnit();
        ReportAlarmRow row;
        row.enabled = a.enabled;
        // A row counts as alarmed only when its alarm is enabled, and a disabled alarm reports no
        // excursions, so totals built from rows ignore alarms that are off.
        row.alarm = a.enabled && a.verdict == Verdict::Alarm;
        row.unknown = a.verdict == Verdict::Unknown;
        row.temperature = temperature;
        // The numeric limit is in the display unit, rounded like the shown values.
        row.limit = temperature ? rounded(displayTemperature(a.threshold), temperatureDecimals())
                                : rounded(a.threshold, humidityDecimals());
        row.excursions = a.enabled ? a.excursions : 0;
        row.cells << alarmName(a.kind);
        if (row.unknown) {
            // The recording's alarm settings were not read: nothing to show but that.
            row.enabled = false;
            row.cells << QString() << QString() << QString() << QString() << QString() << QString() << QString()
                      << verdictWord(a.verdict);
        } else if (!a.enabled) {
            row.cells << limitText << tr("off") << QString() << QString() << QString() << QString() << QString()
                      << QString();
        } else {
            // The first-out-of-range cell stays empty when no excursion was found, shown by a
            // negative firstIndex.
            row.cells << limitText << Loglink::alarmModeToStr(a.mode) << durationText(a.delaySeconds)
                      << QString::number(a.excursions) << durationText(a.longestSeconds)
                      << durationText(a.totalSeconds)
                      << (a.firstIndex >= 0 ? timeText(a.firstTime) : QString())
                      << verdictWord(a.verdict);
        }
        rows << row;
    }
    return rows;
}

QString ReportContent::verdictLabel() const
{
    return tr("Verdict");
}

QString ReportContent::verdictText() const
{
    return verdictWord(m_summary.verdict);
}

// Ok, and any value outside the enum, read as OK.
QString ReportContent::verdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Alarm:
        return tr("ALARM");
    case Verdict::Unknown:
        return tr("Unknown");
    case Verdict::Ok:
        break;
    }
    return tr("OK");
}

// NaN means there is no limit to draw: the alarm doesn't apply or is off. The chart tests for that
// with isfinite. Temperature thresholds are converted to the display unit.
double ReportContent::limit(AlarmKind kind) const
{
    const AlarmStats& a = m_summary.alarm(kind);
    if (!a.applies || !a.enabled)
        return std::nan("");
    const bool temperature = kind == AlarmKind::HighTemperature || kind == AlarmKind::LowTemperature;
    return temperature ? displayTemperature(a.threshold) : a.threshold;
}

double ReportContent::highTemperatureLimit() const { return limit(AlarmKind::HighTemperature); }
double ReportContent::lowTemperatureLimit() const { return limit(AlarmKind::LowTemperature); }
double ReportContent::highHumidityLimit() const { return limit(AlarmKind::HighHumidity); }
double ReportContent::lowHumidityLimit() const { return limit(AlarmKind::LowHumidity); }

QString ReportContent::integrityTitle() const
{
    return tr("Record integrity");
}

bool ReportContent::isModified() const
{
    // Counts as modified only for a stored record whose state is Modified or Unreadable. An
    // unfingerprinted record is not flagged, because it cannot be checked.
    return m_record.stored && m_record.integrity.state != IntegrityState::Intact
        && m_record.integrity.state != IntegrityState::NoFingerprint;
}

QString ReportContent::integrityText() const
{
    if (!m_record.stored)
        return tr("Not stored in the History: no fingerprint");
    // Unreadable reaches the end and is reported like Modified.
    switch (m_record.integrity.state) {
    case IntegrityState::Intact:
        return tr("Record intact since it was saved at %1").arg(timeText(m_record.integrity.savedAt));
    case IntegrityState::Modified:
        return tr("MODIFIED since it was saved");
    case IntegrityState::NoFingerprint:
        return tr("Saved by an older version without a fingerprint: cannot be checked");
    case IntegrityState::Unreadable:
        break;
    }
    return tr("MODIFIED since it was saved");
}

QString ReportContent::fingerprintLabel() const
{
    return tr("Fingerprint (SHA-256)");
}

QString ReportContent::fingerprintText() const
{
    // An empty fingerprint is shown as "-".
    return m_record.integrity.fingerprint.isEmpty() ? QStringLiteral("-") : m_record.integrity.fingerprint;
}

QString ReportContent::signOffsTitle() const
{
    return tr("Review sign-offs");
}

QString ReportContent::noSignOffsText() const
{
    return tr("None");
}

QString ReportContent::meaningText(const QString& meaning)
{
    // The known meaning keys are translated; any other value is shown as stored.
    if (meaning == QLatin1String("reviewed"))
        return tr("Reviewed");
    if (meaning == QLatin1String("approved"))
        return tr("Approved");
    if (meaning == QLatin1String("rejected"))
        return tr("Rejected");
    return meaning;
}

QVector<ReportLine> ReportContent::signOffLines(const SignOff& o) const
{
    // Shows the user alone when the name is empty or the same as the user; otherwise the name with
    // the user in brackets.
    const QString name = o.name.isEmpty() || o.name == o.user ? o.user : QStringLiteral("%1 (%2)").arg(o.name, o.user);
    // An invalid sign-off time becomes the invalid-time marker, so it reads "invalid time".
    return {textLine(tr("Printed name"), name),
            textLine(tr("Date and time"), timeText(o.time.isValid() ? o.time.toSecsSinceEpoch()
                                                                    : RecordedClock::kInvalidTime)),
            textLine(tr("Meaning"), meaningText(o.meaning)),
            textLine(tr("Comment"), o.comment)};
}
