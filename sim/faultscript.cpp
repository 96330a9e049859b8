/*
 * Parses and prints fault rules and chooses which rule applies to a request. One table maps each
 * kind to its command-line name and default value, and both parse and toString use it. FaultScript
 * counts requests per id with countRequest, and match then returns the first stored rule whose id
 * and attempt fit, so callers count first and then match with the number returned.
 */
#include "faultscript.h"

#include <QRegularExpression>

namespace {

struct KindName
{
    FaultRule::Kind kind;
    const char* name;
    int defaultValue; // -1: a value is required
};

// A default of -1 means the kind takes no default: "delay" without ":ms" is rejected.
const KindName kKinds[] = {
    {FaultRule::NoReply, "none", 0},
    {FaultRule::Garbage, "garbage", 0},
    {FaultRule::Truncated, "truncate", 3},
    {FaultRule::Split, "split", 120},
    {FaultRule::Delayed, "delay", -1},
    {FaultRule::BadChecksum, "checksum", 0},
    {FaultRule::Short, "short", 0},
};

} // namespace

bool FaultRule::parse(const QString& text, FaultRule* rule, QString* error)
{
    // Accepts "*" or one or two hex digits with optional 0x, an optional decimal @attempt, a kind
    // made of letters, and an optional decimal :value, in any case; it is static, so it is
    // compiled once.
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\*|(?:0x)?[0-9a-f]{1,2})(?:@(\\d+))?\\s*=\\s*([a-z]+)(?::(\\d+))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) {
        *error = QStringLiteral("cannot read the fault \"%1\"; expected <id>[@<attempt>]=<kind>[:<value>]").arg(text);
        return false;
    }
    FaultRule r;
    const QString id = m.captured(1).toLower();
    // For example, "0xB2" is lowered to "0xb2", loses its prefix to give "b2", and reads as 178.
    r.id = id == QLatin1String("*") ? -1 : id.mid(id.startsWith(QLatin1String("0x")) ? 2 : 0).toInt(nullptr, 16);
    r.attempt = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    // "@0" matches the pattern but is refused, since an attempt of 0 stands for every request.
    if (!m.captured(2).isEmpty() && r.attempt < 1) {
        *error = QStringLiteral("the attempt in \"%1\" counts from 1").arg(text);
        return false;
    }
    const QString kind = m.captured(3).toLower();
    for (const KindName& k : kKinds) {
        if (kind != QLatin1String(k.name))
            continue;
        r.kind = k.kind;
        // An explicit value wins; otherwise "split" takes 120, while "delay" has no default and is
        // an error.
        if (!m.captured(4).isEmpty())
            r.value = m.captured(4).toInt();
        else if (k.defaultValue >= 0)
            r.value = k.defaultValue;
        else {
            *error = QStringLiteral("the fault \"%1\" needs a value, for example %2:200").arg(text, kind);
            return false;
        }
        *rule = r;
        return true;
    }
    *error = QStringLiteral("unknown fault kind \"%1\" in \"%2\"").arg(kind, text);
    return false;
}

QString FaultRule::toString() const
{
    QString name;
    for (const KindName& k : kKinds)
        if (k.kind == kind)
            name = QLatin1String(k.name);
    // For example, id 1, attempt 1 and garbage print as "0x01@1=garbage"; only truncate, split and
    // delay print a value, so "none:5" parses but prints as "none".
    QString text = id < 0 ? QStringLiteral("*") : QStringLiteral("0x%1").arg(id, 2, 16, QLatin1Char('0'));
    if (attempt > 0)
        text += QStringLiteral("@%1").arg(attempt);
    text += QLatin1Char('=') + name;
    if (kind == Truncated || kind == Split || kind == Delayed)
        text += QStringLiteral(":%1").arg(value);
    return text;
}

int FaultScript::countRequest(quint8 id)
{
    // The hash starts a new id at 0, so the first request with an id returns 1.
    return ++m_attempts[id];
}

bool FaultScript::match(quint8 id, int attempt, FaultRule* rule) const
{
    for (const FaultRule& r : m_rules) {
        // Rules are tried in the order they were added, so an earlier, broader rule hides later
        // ones.
        if ((r.id < 0 || r.id == id) && (r.attempt == 0 || r.attempt == attempt)) {
            *rule = r;
            return true;
        }
    }
    return false;
}

QString FaultScript::syntax()
{
    return QStringLiteral(
        "<id>[@<attempt>]=<kind>[:<value>]\n"
        "  id       request id in hexadecimal (01, 0xb2) or * for any request\n"
        "  attempt  the n-th request with that id, counting from 1; omitted: every request\n"
        "  kind     none          no reply (a write is still applied)\n"
        "           garbage       the reply starts with a wrong header\n"
        "           truncate[:n]  the reply loses its last n bytes (default 3)\n"
        "           split[:ms]    the reply comes in two bursts ms apart (default 120)\n"
        "           delay:ms      the reply comes ms late\n"
        "           checksum      the reply carries a wrong checksum\n"
        "           short         the reply is a sound frame holding only its id\n"
        "  The first matching rule applies. Example: --fault 0x01@1=garbage --fault b2=delay:300");
}
