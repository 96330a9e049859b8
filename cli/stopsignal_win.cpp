#include "watchstation.h"

#include <QMetaObject>
#include <QPointer>

#include <windows.h>

namespace {

QPointer<WatchStation> g_station;

// Runs on a thread of its own: hand the stop to the station's thread.
BOOL WINAPI onConsoleEvent(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT && type != CTRL_CLOSE_EVENT)
        return FALSE;
    if (WatchStation* station = g_station.data())
        QMetaObject::invokeMethod(station, &WatchStation::stop, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

void installStopHandler(WatchStation* station)
{
    g_station = station;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}
