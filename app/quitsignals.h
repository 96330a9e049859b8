#pragma once

class QObject;

// Ends the event loop normally when the system asks the program to stop (on Linux SIGINT and
// SIGTERM, as at logout or Ctrl+C in a terminal), so the window still saves its options and the
// demo's logger removes its files. Call once, after the application object exists.
void quitOnTerminationSignals(QObject* parent);

// Holds those signals back until quitOnTerminationSignals() takes them: call first thing in main.
// The program is seen running (its instance socket listens) while the application object is
// made, before it can take the signals; one that comes in that moment then still ends it
// normally instead of killing it.
void holdTerminationSignals();
