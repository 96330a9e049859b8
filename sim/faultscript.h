#pragma once

#include "logsim_global.h"

#include <QHash>
#include <QList>
#include <QString>

// A misbehaviour of the logger's reply to one request.
struct LOGSIM_EXPORT FaultRule
{
    enum Kind {
        NoReply,   // the request is applied but nothing is answered
        Garbage,   // the reply starts A5 5A instead of 5A A5
        Truncated, // the reply loses its last `value` bytes (3 by default): its length is wrong
        Split,     // the reply goes out in two bursts `value` ms apart (120 by default)
        Delayed,   // the reply goes out after `value` ms
        BadChecksum, // the checksum bytes are wrong
        Short      // a sound frame that holds only the reply's id, too short for its fields
    };

    int id = -1;      // request id, -1 for any
    int attempt = 0;  // the n-th request with this id (1 is the first), 0 for every one
    Kind kind = NoReply;
    int value = 0;

    // "<id>[@<attempt>]=<kind>[:<value>]", for example "0x01@1=garbage", "b2=delay:300",
    // "*@2=split:150". Ids are hexadecimal with or without 0x, or * for any. Kinds: none,
    // garbage, truncate[:bytes], split[:ms], delay:ms, checksum, short.
    static bool parse(const QString& text, FaultRule* rule, QString* error);
    QString toString() const;
};

// The faults to apply, looked up per request id and per attempt. Attempts are counted per id
// from the creation of the script (or the last resetAttempts), whether or not a fault applied.
class LOGSIM_EXPORT FaultScript
{
public:
    void add(const FaultRule& rule) { m_rules.append(rule); }
    void clear() { m_rules.clear(); }
    QList<FaultRule> rules() const { return m_rules; }

    // Counts a request with this id and returns its attempt number (1 for the first).
    int countRequest(quint8 id);
    void resetAttempts() { m_attempts.clear(); }
    // The first rule matching this request; false when the reply goes out sound.
    bool match(quint8 id, int attempt, FaultRule* rule) const;

    // Syntax help for the command line.
    static QString syntax();

private:
    QList<FaultRule> m_rules;
    QHash<quint8, int> m_attempts;
};
