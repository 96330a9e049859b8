#pragma once

#include "dataset_global.h"

#include <QTimeZone>
#include <QVector>

// This computer's offset from UTC at many instants, as its local time gives them. The system's own
// conversion looks at the zone file again for every instant (a catalog of thousands of files asks for
// three instants each); this asks it only a few times per stretch of the zone between two changes
// of offset, and checks every stretch it keeps at both ends and at the instant that found it against
// that conversion, so a zone read differently by the two is converted the system's way throughout.
// Short-lived: made for one listing, it does not follow a change of the computer's zone setting.
class DATASET_EXPORT ComputerClock
{
public:
    // Seconds east of UTC at this instant (UTC seconds since 1970).
    int offsetAt(qint64 utcSeconds);

    // The system's own conversion, one instant at a time.
    static int systemOffsetAt(qint64 utcSeconds);

private:
    struct Stretch
    {
        qint64 from; // first and last second of the stretch
        qint64 to;
        int offset;
    };
    bool addStretch(qint64 utcSeconds, int offset);

    QVector<Stretch> m_stretches;
    QTimeZone m_zone;
    int m_calls = 0;
    bool m_zoneRead = false;
    bool m_zoneAgrees = true;
};
