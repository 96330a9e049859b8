#pragma once

#include <QByteArray>

// Numbers for files other programs read: a dot as decimal separator, never a locale's comma.
// Shortest text that reads back as the same double; empty when not finite.
QByteArray shortestNumber(double v);
// At most `decimals` decimals, trailing zeros dropped; empty when not finite.
QByteArray roundedNumber(double v, int decimals);
