/*
 * Saves one PNG of the main window, taken 500 ms after the logger's parameters are read or,
 * failing that, when the time limit expires. It then reports the outcome through finished.
 */
#include "windowsnapshot.h"

#include "mainwindow.h"

#include <loglink.h>

#include <QPixmap>
#include <QTimer>

namespace {

// Lets the window finish laying out and painting what the read brought.
constexpr int kSettleMs = 500;

} // namespace

WindowSnapshot::WindowSnapshot(MainWindow* window, const QString& file, int limitMs, QObject* parent)
    : QObject(parent), m_window(window), m_file(file)
{
    connect(window->loglink(), &Loglink::ReadParamCompleted, this,
            [this] { QTimer::singleShot(kSettleMs, this, [this] { take(true); }); });
    QTimer::singleShot(limitMs, this, [this] { take(false); });
}

void WindowSnapshot::take(bool connected)
{
    // Whichever timer fires first wins, and every later call returns here.
    if (m_done)
        return;
    m_done = true;
    const bool saved = m_window->grab().save(m_file, "PNG");
    emit finished(connected, saved);
}
