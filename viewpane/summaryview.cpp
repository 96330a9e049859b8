/*
 * Renders a download and its computed summary as an HTML report in a read-only text browser: a
 * verdict heading, then Logger and Recording tables, statistics per quantity, mean kinetic
 * temperature and one block per applicable alarm. The anonymous-namespace helpers build escaped
 * table rows and the texts for durations, verdicts, modes and clock offsets, and html() strings
 * them together. showSummary keeps both pointers so a language change can rebuild the whole text
 * with the new translations.
 */
#include "summaryview.h"

#include <download.h>
#include <recordedclock.h>
#include <reportcontent.h>
#include <loglink.h>
#include <summary.h>

#include <QEvent>

#include <functional>

namespace {

QString esc(const QString& s)
{
    // Every label and plain value passes through this before entering the markup; only values that
    // are already HTML, such as verdictHtml, skip it.
    return s.toHtmlEscaped();
}

// As the recording's logger showed it; the offset is named once, in the Logger table.
QString timeText(const RecordedClock& clock, qint64 utc)
{
    const QByteArray t = clock.plainText(utc);
    // An en dash stands in for a time the clock cannot render.
    return t.isEmpty() ? QStringLiteral("–") : QString::fromLatin1(t);
}

// Declared ahead because clockOffText uses it before its definition.
QString durationText(qint64 seconds);

QString clockOffText(qint64 aheadSeconds)
{
    // The magnitude is formatted and the sign only chooses the wording; zero or negative takes the
    // "behind" text.
    const QString by = durationText(qAbs(aheadSeconds));
    return aheadSeconds > 0 ? SummaryView::tr("%1 ahead of this PC's clock at the download: the logger's clock or its "
                                              "time zone is wrong")
                                  .arg(by)
                            : SummaryView::tr("%1 behind this PC's clock at the download: the logger's clock or its "
                                              "time zone is wrong")
                                  .arg(by);
}

QString durationText(qint64 seconds)
{
    // For example, 90061 s gives d=1, h=1, m=1, s=1 and prints "1 d 1 h", because minutes appear
    // only without days and seconds only without days and hours. 3725 s gives "1 h 2 min", and 0 s
    // gives "0 s" through the empty-parts case.
    const qint64 d = seconds / 86400, h = seconds % 86400 / 3600, m = seconds % 3600 / 60, s = seconds % 60;
    QStringList parts;
    if (d > 0)
        parts << SummaryView::tr("%1 d").arg(d);
    if (h > 0)
        parts << SummaryView::tr("%1 h").arg(h);
    if (m > 0 && d == 0)
        parts << SummaryView::tr("%1 min").arg(m);
    if ((s > 0 && d == 0 && h == 0) || parts.isEmpty())
        parts << SummaryView::tr("%1 s").arg(s);
    return parts.join(QLatin1Char(' '));
}

QString verdictWord(Verdict v)
{
    return ReportContent::verdictWord(v);
}

QString verdictHtml(Verdict v)
{
    // Alarm is red, Unknown grey, and every other verdict green.
    const char* colour = v == Verdict::Alarm ? "#c81010" : v == Verdict::Unknown ? "#606060" : "#18803a";
    return QStringLiteral("<b style=\"color:%1\">%2</b>").arg(QLatin1String(colour), esc(verdictWord(v)));
}

QString row(const QString& label, const QString& valueHtml)
{
    // Only the label is escaped here; valueHtml must already be escaped or deliberate markup.
    return QStringLiteral("<tr><td style=\"padding-right:14px;color:#555\">%1</td><td>%2</td></tr>")
        .arg(esc(label), valueHtml);
}

QString stopModeText(quint8 code)
{
    // Code 0 means the key may stop recording; any other code means it may not.
    return code == 0 ? SummaryView::tr("The key may stop recording") : SummaryView::tr("The key may not stop recording");
}

QString modelText(quint8 code)
{
    const QString name = Loglink::modelToStr(code);
    // An empty name falls back to showing the raw model code.
    return name.isEmpty() ? SummaryView::tr("Unknown (%1)").arg(code) : name;
}

} // namespace

SummaryView::SummaryView(QWidget* parent)
    : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("summaryView"));
    setReadOnly(true);
    // Links in the text are not followed when clicked.
    setOpenLinks(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAccessibleName(tr("Summary"));
}

void SummaryView::showSummary(const Download* download, const Summary* summary)
{
    m_download = download;
    m_summary = summary;
    // Either pointer being null clears the text; the accessible description is set only when both
    // are present and otherwise left as it was.
    setHtml(download && summary ? html(*download, *summary) : QString());
    if (download && summary)
        setAccessibleDescription(tr("Overall verdict: %1").arg(verdictWord(summary->verdict)));
}

void SummaryView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        setAccessibleName(tr("Summary"));
        // Re-renders from the stored pointers, so they must still point to live objects when the
        // language changes.
        showSummary(m_download, m_summary);
    }
    QTextBrowser::changeEvent(event);
}

QString SummaryView::html(const Download& d, const Summary& s)
{
    const quint8 unit = d.downloadUnit;
    const RecordedClock clock = RecordedClock::of(d);
    // Shadows the namespace helper so the rest of html() formats times with this recording's
    // clock.
    const auto timeText = [&clock](qint64 utc) { return ::timeText(clock, utc); };
    const QString tu = unit == 0 ? QStringLiteral("°C") : QStringLiteral("°F");
    // Celsius is converted to the download's unit and printed with one decimal plus the unit sign.
    auto temp = [unit, &tu](double c) { return QStringLiteral("%1 %2").arg(celsiusToUnit(c, unit), 0, 'f', 1).arg(tu); };
    auto hum = [](double h) { return QStringLiteral("%1 %RH").arg(h, 0, 'f', 1); };

    QString out;
    out += QStringLiteral("<h3>%1 %2</h3>").arg(esc(tr("Overall verdict:")), verdictHtml(s.verdict));

    out += QStringLiteral("<h4>%1</h4><table>").arg(esc(tr("Logger")));
    out += row(tr("Model"), esc(modelText(d.device.model)));
    out += row(tr("Serial number"), esc(d.device.serialNumber));
    // The device ID is zero-padded to three digits, so 7 shows as "007".
    out += row(tr("Device ID"), esc(QStringLiteral("%1").arg(d.device.deviceId, 3, 10, QLatin1Char('0'))));
    out += row(tr("Description"), esc(d.device.description));
    out += row(tr("Times as recorded"), esc(clock.offsetText()));
    if (s.clockWrong())
        out += row(tr("Logger clock"), QStringLiteral("<span style=\"color:#b00020\">%1</span>")
                                           .arg(esc(clockOffText(s.clockAheadSeconds))));
    out += QStringLiteral("</table>");

    out += QStringLiteral("<h4>%1</h4><table>").arg(esc(tr("Recording")));
    out += row(tr("First sample"), esc(timeText(s.firstTime)));
    out += row(tr("Last sample"), esc(timeText(s.lastTime)));
    out += row(tr("Duration"), esc(durationText(s.durationSeconds())));
    if (s.clockJumped()) {
        const QString from = timeText(s.clockJumpFrom), to = timeText(s.clockJumpTo);
        // clockJumpIndex is zero-based, hence the +1 in the shown sample number.
        const QString text = s.clockJumps == 1
                                 ? tr("went back from %1 to %2 at sample %3; the duration counts only the time "
                                      "going forward")
                                       .arg(from, to)
                                       .arg(s.clockJumpIndex + 1)
                                 : tr("went back %1 times, first from %2 to %3 at sample %4; the duration counts "
                                      "only the time going forward")
                                       .arg(s.clockJumps)
                                       .arg(from, to)
                                       .arg(s.clockJumpIndex + 1);
        out += row(tr("Logger clock"), esc(text));
    }
    QString count = QString::number(s.count);
    // An announced count of 0 means none was announced; only a mismatch is mentioned.
    if (d.announcedCount > 0 && d.announcedCount != s.count)
        count = tr("%1 (the logger announced %2)").arg(s.count).arg(d.announcedCount);
    out += row(tr("Samples"), esc(count));
    if (d.unreadableRows > 0)
        out += row(tr("Rows without a reading"),
                   esc(tr("%1 (shown in the table, left out of every figure)").arg(d.unreadableRows)));
    out += row(tr("Interval"), esc(durationText(s.intervalSeconds)));
    out += row(tr("Start mode"), esc(Loglink::startSignToStr(d.device.startMode)));
    out += row(tr("Stop mode"), esc(stopModeText(d.device.stopMode)));
    out += QStringLiteral("</table>");

    // Appends a titled table straight into out; fmt supplies the unit-specific formatting, and an
    // invalid QuantityStats prints "none".
    auto quantity = [&](const QString& title, const QuantityStats& q, const std::function<QString(double)>& fmt) {
        out += QStringLiteral("<h4>%1</h4><table>").arg(esc(title));
        if (!q.isValid()) {
            out += row(tr("Values"), esc(tr("none")));
        } else {
            out += row(tr("Minimum"), esc(tr("%1 at %2").arg(fmt(q.minimum), timeText(q.minimumTime))));
            out += row(tr("Maximum"), esc(tr("%1 at %2").arg(fmt(q.maximum), timeText(q.maximumTime))));
            out += row(tr("Average"), esc(fmt(q.average)));
        }
        out += QStringLiteral("</table>");
    };
    quantity(tr("Temperature"), s.temperature, temp);
    // Mean kinetic temperature gets its own table after the temperature statistics.
    out += QStringLiteral("<table>");
    out += row(tr("Mean kinetic temperature"), esc(s.mktValid ? temp(s.mkt) : tr("not available")));
    out += QStringLiteral("</table>");
    if (d.hasHumidity())
        quantity(tr("Humidity"), s.humidity, hum);

    out += QStringLiteral("<h4>%1</h4>").arg(esc(tr("Alarms")));
    // The names must stay in alarm-kind index order; kinds 0 and 1 are temperature, which isTemp
    // depends on.
    const QString names[kAlarmKindCount] = {tr("High temperature"), tr("Low temperature"), tr("High humidity"),
                                            tr("Low humidity")};
    for (int k = 0; k < kAlarmKindCount; ++k) {
        const AlarmStats& a = s.alarms[k];
        if (!a.applies)
            continue;
        const bool isTemp = k < 2;
        // A disabled alarm reads "off" unless its verdict is Unknown, in which case the verdict is
        // shown.
        const QString state = a.enabled || a.verdict == Verdict::Unknown ? verdictHtml(a.verdict) : esc(tr("off"));
        out += QStringLiteral("<p>") + tr("%1: %2").arg(QStringLiteral("<b>%1</b>").arg(esc(names[k])), state)
            + QStringLiteral("</p>");
        if (a.verdict == Verdict::Unknown)
            continue; // the recording's alarm settings were not read
        // The recording is judged by its own alarm settings; where the logger is set otherwise now, say so.
        QString now;
        if (a.settingsChanged) {
            const QString limitNow = isTemp ? temp(a.currentThreshold) : hum(a.currentThreshold);
            // Only modes 1 (Single) and 2 (Accumulate) count as on; any other current mode is
            // reported as off.
            if (a.currentMode != 1 && a.currentMode != 2)
                now = tr("alarm now off");
            else if (a.thresholdChanged)
                now = tr("limit now %1").arg(limitNow);
            else
                now = tr("now %1, delay %2").arg(a.currentMode == 1 ? tr("Single") : tr("Accumulate"),
                                                  durationText(a.currentDelaySeconds));
        }
        // A disabled alarm gets no threshold rows, only a note when the logger's current setting
        // differs.
        if (!a.enabled) {
            if (!now.isEmpty())
                out += QStringLiteral("<table>") + row(tr("Logger's setting"), esc(now)) + QStringLiteral("</table>");
            continue;
        }
        out += QStringLiteral("<table>");
        const QString threshold = isTemp ? temp(a.threshold) : hum(a.threshold);
        out += row(tr("Threshold"), esc(now.isEmpty() ? threshold : tr("%1 (%2)").arg(threshold, now)));
        // Mode 1 is described as Single and any other mode as Accumulate.
        out += row(tr("Rule"), esc(a.mode == 1 ? tr("Single: one excursion of at least %1").arg(durationText(a.delaySeconds))
                                               : tr("Accumulate: %1 out of range in total").arg(durationText(a.delaySeconds))));
        out += row(tr("Excursions"), esc(QString::number(a.excursions)));
        // Longest, total and first times are shown only when at least one excursion occurred.
        if (a.excursions > 0) {
            out += row(tr("Longest"), esc(durationText(a.longestSeconds)));
            out += row(tr("Total out of range"), esc(durationText(a.totalSeconds)));
            out += row(tr("First out of range"), esc(timeText(a.firstTime)));
        }
        out += QStringLiteral("</table>");
    }
    return out;
}
