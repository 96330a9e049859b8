#pragma once

#include "instrum_global.h"

#include <QByteArray>
#include <QVariant>

namespace Pump {
// What a driver reports for the command in flight.
enum ResponseResult {
    ResponseNone = 0,
    ResponseWait = 1,     // more replies are expected; keep the command open
    ResponseSuccess = 2,
    ResponseFailure = 3,
};
// How a command was queued.
enum PoolMode {
    PoolOnce = 0,
    PoolLoop = 1,
};
} // namespace Pump

// One queued request: the frame to send, and the time-out that applies to one attempt.
class INSTRUM_EXPORT Command
{
public:
    explicit Command(const QByteArray& data = QByteArray(), bool needResponse = false, int timeout = 500,
                     const QVariant& userData = QVariant());

    QByteArray data() const { return m_data; }
    // Whether the command waits for a reply; one that does not is closed once written.
    bool needResponse() const { return m_needResponse; }
    // Milliseconds one attempt may wait for its reply.
    int timeout() const { return m_timeout; }
    QVariant userData() const { return m_userData; }

private:
    QByteArray m_data;
    bool m_needResponse;
    int m_timeout;
    QVariant m_userData;
};
