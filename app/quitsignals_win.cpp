#include "quitsignals.h"

#include <QtGlobal>

// A windows program is asked to stop by window messages (WM_CLOSE, WM_QUERYENDSESSION), which the
// toolkit already turns into a normal close of the window.
void quitOnTerminationSignals(QObject* parent)
{
    Q_UNUSED(parent);
}

void holdTerminationSignals()
{
}
