#pragma once

#include <download.h>

#include <QDateTime>
#include <cmath>

// A download of n samples a minute apart from 2026-03-20 08:00 local time: temperature
// 5 ± 2.5 °C with one excursion above 8 °C for 40 samples from n/3, humidity 50 ± 15 %RH.
// High temperature alarm (Single, 15 min) at 8 °C, low (Accumulate, 30 min) at 2 °C, high
// humidity (Single, delay 0) at 70 %RH.
inline Download syntheticDownload(int n, int model = 1)
{
    Download d;
    d.device.model = quint8(model);
    d.device.serialNumber = QStringLiteral("SN-TEST-1");
    d.device.description = QStringLiteral("Cold room");
    d.device.deviceId = 7;
    d.device.interval = 60;
    d.device.highTemp = 8;
    d.device.lowTemp = 2;
    d.device.highHum = 70;
    d.device.lowHum = 30;
    d.device.htAlarmMode = 1;
    d.device.htAlarmTime = 900;
    d.device.ltAlarmMode = 2;
    d.device.ltAlarmTime = 1800;
    d.device.hhAlarmMode = 1;
    d.device.hhAlarmTime = 0;
    d.device.lhAlarmMode = 0;
    d.data.interval = 60;
    // The recording's own alarm settings: the same as the logger's now.
    d.data.highTemp = 8;
    d.data.lowTemp = 2;
    d.data.highHum = 70;
    d.data.lowHum = 30;
    d.data.alarmMode1 = 1;
    d.data.alarmTime1 = 900;
    d.data.alarmMode2 = 2;
    d.data.alarmTime2 = 1800;
    d.data.alarmMode3 = 1;
    d.data.alarmTime3 = 0;
    d.data.alarmMode4 = 0;
    d.announcedCount = n;
    const qint64 t0 = QDateTime(QDate(2026, 3, 20), QTime(8, 0)).toSecsSinceEpoch();
    d.times.reserve(n);
    d.temperatures.reserve(n);
    d.humidities.reserve(n);
    for (int i = 0; i < n; ++i) {
        d.times.append(t0 + qint64(i) * 60);
        double t = 5 + 2.5 * std::sin(i / 300.0);
        if (i >= n / 3 && i < n / 3 + 40)
            t += 5;
        d.temperatures.append(std::round(t * 10) / 10);
        d.humidities.append(model == 3 ? 0.0 : std::round((50 + 15 * std::sin(i / 500.0 + 1)) * 10) / 10);
    }
    return d;
}
