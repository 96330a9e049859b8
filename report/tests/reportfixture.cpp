/*
 * Builds the made-up download the report tests share, and runs outside programs whose output they
 * check. makeDownload fills the device settings and the data block with the same limits and alarm
 * modes, lays n samples at a fixed interval, and adds a mark at sample 10 when there are more than
 * ten. runTool starts a program, waits up to two minutes and returns its standard output only on a
 * normal exit with code 0. python names the interpreter the tests hand to runTool.
 */
#include "reportfixture.h"

#include <QProcess>

#include <cmath>

Download makeDownload(int n, int interval, quint8 unit)
{
    Download d;
    d.device.model = 1;
    d.device.deviceId = 7;
    d.device.serialNumber = QStringLiteral("SN20240007");
    d.device.description = QStringLiteral("Cold room 2");
    d.device.interval = interval;
    d.device.unit = unit;
    d.device.downloadUnit = unit;
    d.device.timeZone = 1;
    d.clockOffsetSeconds = 3600; // the logger's clock, UTC+01:00 all year
    d.device.startMode = 1;
    d.device.highTemp = 30;
    d.device.lowTemp = 2;
    d.device.highHum = 80;
    d.device.lowHum = 20;
    d.device.htAlarmMode = 1;
    d.device.htAlarmTime = 300;
    d.device.ltAlarmMode = 2;
    d.device.ltAlarmTime = 600;
    d.device.hhAlarmMode = 1;
    d.device.lhAlarmMode = 0;
    d.data.interval = interval;
    // recordCount holds 16 bits, so larger n is clamped to 65535; announcedCount gets the same
    // clamp, while the sample vectors still hold all n.
    d.data.recordCount = quint16(qMin(n, 65535));
    d.data.highTemp = 30;
    d.data.lowTemp = 2;
    d.data.highHum = 80;
    d.data.lowHum = 20;
    d.data.alarmMode1 = 1;
    d.data.alarmTime1 = 300;
    d.data.alarmMode2 = 2;
    d.data.alarmTime2 = 600;
    d.data.alarmMode3 = 1;
    d.data.alarmMode4 = 0;
    d.downloadUnit = unit;
    d.announcedCount = qMin(n, 65535);
    d.downloadedAt = 1711900800; // 2024-03-31 16:00 UTC
    d.programVersion = QStringLiteral("2.00");
    const qint64 start = 1711800000; // 2024-03-30 12:00 UTC
    d.times.resize(n);
    d.temperatures.resize(n);
    d.humidities.resize(n);
    for (int i = 0; i < n; ++i) {
        d.times[i] = start + qint64(i) * interval;
        // Rounded to a tenth as a logger reads it; at i = 0 the sine is 0, so the first sample is
        // 25.0.
        d.temperatures[i] = std::round((25 + 7 * std::sin(i / 40.0)) * 10) / 10;
        // At i = 0 the cosine is 1, so the first humidity is 60.0.
        d.humidities[i] = std::round((50 + 10 * std::cos(i / 25.0)) * 10) / 10;
    }
    // The mark copies sample 10's time and readings, so it falls exactly on a recorded sample.
    if (n > 10) {
        DownloadMark m;
        m.time = d.times.at(10);
        m.temperature = d.temperatures.at(10);
        m.humidity = d.humidities.at(10);
        d.marks << m;
    }
    return d;
}

QByteArray runTool(const QString& program, const QStringList& args, QString* error)
{
    QProcess process;
    process.start(program, args);
    // A failure to start, a timeout, a crash or a nonzero exit code all give an empty array; the
    // message is written only when a pointer is given.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed: %2").arg(program, QString::fromUtf8(process.readAllStandardError()));
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

QString python()
{
    return QStringLiteral("/usr/bin/python3");
}
