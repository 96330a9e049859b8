#pragma once

#include "logsim_global.h"

#include <QByteArray>

struct LoggerSettings;
struct StoreSummary;
class SampleStore;

// Builds the logger's complete reply frames from its state, one function per reply layout.
// Replies to 0x01, 0x02, 0x03, 0xA1, 0xA2 and 0xB3 carry a sub-code byte after the id (the
// request's own, 00 for a read and 01 for a write); the others carry their data right after it.
namespace ReplyEncoder {

// `clock` is the logger's clock, naive seconds.
LOGSIM_EXPORT QByteArray deviceParam(const LoggerSettings& s, qint64 clock, quint8 subCode);
LOGSIM_EXPORT QByteArray alarmParam(const LoggerSettings& s, quint8 subCode);
LOGSIM_EXPORT QByteArray language(const LoggerSettings& s, quint8 subCode);
LOGSIM_EXPORT QByteArray serialNumber(const LoggerSettings& s);
LOGSIM_EXPORT QByteArray description(const LoggerSettings& s, quint8 subCode);
LOGSIM_EXPORT QByteArray storeInfo(const LoggerSettings& s, const StoreSummary& sum);
// The one mark the logger holds: the hottest stored sample, or the present reading (`now`,
// `nowTemp`, `nowHum`) while nothing is stored.
LOGSIM_EXPORT QByteArray markData(const SampleStore& store, const StoreSummary& sum, qint64 now, qint16 nowTemp,
                                  qint16 nowHum);
LOGSIM_EXPORT QByteArray alarmInfo(const LoggerSettings& s, const StoreSummary& sum);
LOGSIM_EXPORT QByteArray configTime(const LoggerSettings& s);

} // namespace ReplyEncoder
