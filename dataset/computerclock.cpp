#include "computerclock.h"

#include <QDateTime>

namespace {

// Stretches are kept within the years 1 to 9999, the instants a date-time can show.
constexpr qint64 kFirstSecond = -62135596800LL;
constexpr qint64 kLastSecond = 253402300799LL;

} // namespace

int ComputerClock::systemOffsetAt(qint64 utcSeconds)
{
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc();
}

int ComputerClock::offsetAt(qint64 utcSeconds)
{
    for (const Stretch& s : qAsConst(m_stretches)) {
        if (utcSeconds >= s.from && utcSeconds <= s.to)
            return s.offset;
    }
    const int offset = systemOffsetAt(utcSeconds);
    // A single conversion is cheaper without the zone's rules; from the second one on they pay.
    if (++m_calls > 1 && m_zoneAgrees && utcSeconds >= kFirstSecond && utcSeconds <= kLastSecond)
        m_zoneAgrees = addStretch(utcSeconds, offset);
    return offset;
}

bool ComputerClock::addStretch(qint64 utcSeconds, int offset)
{
    if (!m_zoneRead) {
        m_zone = QTimeZone::systemTimeZone();
        m_zoneRead = true;
    }
    if (!m_zone.isValid())
        return false;
    const QDateTime at = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
    // The last change at or before the instant, and the first one after it.
    const QTimeZone::OffsetData before = m_zone.previousTransition(at.addSecs(1));
    const QTimeZone::OffsetData after = m_zone.nextTransition(at);
    Stretch s{kFirstSecond, kLastSecond, offset};
    if (before.atUtc.isValid())
        s.from = qMax(s.from, before.atUtc.toSecsSinceEpoch());
    if (after.atUtc.isValid())
        s.to = qMin(s.to, after.atUtc.toSecsSinceEpoch() - 1);
    if (s.from > utcSeconds || s.to < utcSeconds)
        return false;
    if (m_zone.offsetFromUtc(at) != offset || systemOffsetAt(s.from) != offset || systemOffsetAt(s.to) != offset)
        return false;
    m_stretches.append(s);
    return true;
}
