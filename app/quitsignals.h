#pragma once

class QObject;

// Ends the event loop normally when the system asks the program to stop (on Linux SIGINT and
// SIGTERM, as at logout or Ctrl+C in a terminal), so the window still saves its options and the
// demo's logger removes its files. Call once, after the application object exists.
void quitOnTerminationSignals(QObject* parent);
