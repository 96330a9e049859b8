#pragma once

#include <download.h>

#include <QString>
#include <QStringList>

// A download made up for the tests: n samples every `interval` seconds from 2024-03-30 12:00 UTC
// (over the spring daylight-saving change in Europe), temperature a slow wave of 18..32 °C that
// crosses the high limit of 30 °C, humidity 40..60 %RH. The alarms: high temperature 30 °C Single
// with 5 minutes delay, low temperature 2 °C, high humidity 80 %RH, low humidity 20 %RH.
Download makeDownload(int n, int interval = 60, quint8 unit = 0);

// Runs a program and returns its standard output; fails the test (empty result) when it does not
// exit with 0.
QByteArray runTool(const QString& program, const QStringList& args, QString* error = nullptr);

// The Python with the readers the tests use (openpyxl): Debian's.
QString python();
