#pragma once

#include <QObject>
#include <QString>

class MainWindow;

// Saves a picture of the main window once the logger is connected and its settings are shown
// (or after the time limit without a logger), for the demo on a machine without a display.
class WindowSnapshot : public QObject
{
    Q_OBJECT
public:
    WindowSnapshot(MainWindow* window, const QString& file, int limitMs, QObject* parent = nullptr);

signals:
    // connected: a logger was shown; saved: the file was written.
    void finished(bool connected, bool saved);

private:
    void take(bool connected);

    MainWindow* m_window;
    QString m_file;
    bool m_done = false;
};
