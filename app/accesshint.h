#pragma once

#include <QString>

// What to do when the logger is plugged in but its port cannot be opened for lack of rights, as
// one command line of this platform; empty where the platform needs none.
QString portAccessCommand();
