#include "centralstore.h"

#include <recordfields.h>

#include "socketwait_p.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrl>
#include <QtEndian>

#include <libpq-fe.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <type_traits>
#include <vector>

Q_LOGGING_CATEGORY(lcCentral, "logdesk.centralstore")

namespace {

// Seconds from 1970-01-01 to 2000-01-01, the epoch of the server's binary time stamps.
constexpr qint64 kServerEpoch = 946684800;
// A station should not hang on a server that does not answer: the URL may say otherwise.
constexpr const char* kConnectTimeoutSeconds = "10";
// Samples go to the server in pieces of this many bytes.
constexpr int kCopyChunkBytes = 1 << 20;

// The server's codes (SQLSTATE) for what a user can mend.
constexpr const char kInvalidCatalogName[] = "3D000";    // no such database
constexpr const char kInvalidPassword[] = "28P01";       // wrong password (or no such user)
constexpr const char kInvalidAuthorization[] = "28000";  // the user refused (no such role, host rules)
constexpr const char kInsufficientPrivilege[] = "42501"; // a right missing (connect, create, a table)

const char* const kAlarmNames[kAlarmKindCount] = {"highTemperature", "lowTemperature", "highHumidity",
                                                  "lowHumidity"};

// Schema version 1. Each later version adds one entry of statements that migrate from the one before.
const char* const kSchemaV1[] = {
    "CREATE TABLE loggers (serial text PRIMARY KEY, model integer NOT NULL, description text NOT NULL)",
    "CREATE TABLE downloads ("
    " id bigserial PRIMARY KEY,"
    " serial text NOT NULL REFERENCES loggers(serial),"
    " device_id integer NOT NULL,"
    " first_time timestamptz NOT NULL,"
    " last_time timestamptz NOT NULL,"
    " count integer NOT NULL,"
    " samples_not_stored integer NOT NULL DEFAULT 0,"
    " interval_seconds integer NOT NULL,"
    " verdict text NOT NULL,"
    " fingerprint text,"
    " host text NOT NULL,"
    " downloaded_at timestamptz,"
    " download_unit integer NOT NULL,"
    " utc_offset_seconds integer NOT NULL,"
    " program_version text NOT NULL,"
    " announced_count integer NOT NULL,"
    " unreadable_rows integer NOT NULL,"
    " settings jsonb NOT NULL,"
    " alarm_info jsonb NOT NULL,"
    " summary jsonb NOT NULL)",
    "CREATE UNIQUE INDEX downloads_recording ON downloads (serial, first_time)",
    "CREATE TABLE samples ("
    " download_id bigint NOT NULL REFERENCES downloads(id) ON DELETE CASCADE,"
    " serial text NOT NULL,"
    " t timestamptz NOT NULL,"
    " temperature double precision NOT NULL,"
    " humidity double precision,"
    " unreadable boolean NOT NULL DEFAULT false,"
    " PRIMARY KEY (download_id, t))",
    "CREATE INDEX samples_serial_t ON samples (serial, t)",
    "CREATE TABLE alarms ("
    " download_id bigint NOT NULL REFERENCES downloads(id) ON DELETE CASCADE,"
    " alarm text NOT NULL,"
    " enabled boolean NOT NULL,"
    " threshold double precision NOT NULL,"
    " mode integer NOT NULL,"
    " delay_seconds integer NOT NULL,"
    " excursions integer NOT NULL,"
    " longest_seconds bigint NOT NULL,"
    " total_seconds bigint NOT NULL,"
    " verdict text NOT NULL,"
    " PRIMARY KEY (download_id, alarm))",
};

// Version 2: samples without a foreign key. Checking it costs a lookup per sample row and made a
// million samples take three times as long to send; the samples of a download are written only
// with it, in its transaction, and a trigger removes them when the download goes, as the key's
// cascade did.
const char* const kSchemaV2[] = {
    "ALTER TABLE samples DROP CONSTRAINT IF EXISTS samples_download_id_fkey",
    "CREATE FUNCTION logdesk_delete_samples() RETURNS trigger LANGUAGE plpgsql AS "
    "$$BEGIN DELETE FROM samples WHERE download_id = OLD.id; RETURN OLD; END$$",
    "CREATE TRIGGER downloads_delete_samples AFTER DELETE ON downloads FOR EACH ROW "
    "EXECUTE FUNCTION logdesk_delete_samples()",
};

// Version 3: the offset from UTC the logger's clock kept, so the recording's times read as the
// logger recorded them. Rows stored before stay without it (NULL) and read as a History file saved
// before the offset was kept: at the station's offset at the download.
const char* const kSchemaV3[] = {
    "ALTER TABLE downloads ADD COLUMN clock_offset_seconds integer",
};

struct SchemaStep
{
    const char* const* statements;
    int count;
};
// Step k migrates version k to k + 1 (step 0 makes version 1 in an empty database).
const SchemaStep kSchemaSteps[] = {
    {kSchemaV1, int(sizeof kSchemaV1 / sizeof *kSchemaV1)},
    {kSchemaV2, int(sizeof kSchemaV2 / sizeof *kSchemaV2)},
    {kSchemaV3, int(sizeof kSchemaV3 / sizeof *kSchemaV3)},
};

struct PgResultDeleter
{
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, PgResultDeleter>;

template <typename T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

template <typename Record>
QJsonObject recordJson(const Record& record, const QVector<RecordField<Record>>& fields)
{
    QJsonObject o;
    for (const RecordField<Record>& field : fields) {
        const QString name = QString::fromLatin1(field.name);
        std::visit(
            [&](auto member) {
                const auto& v = record.*member;
                using T = std::decay_t<decltype(v)>;
                if constexpr (kIsInteger<T>)
                    o.insert(name, qint64(v));
                else if constexpr (std::is_same_v<T, QDateTime>)
                    o.insert(name, v.isValid() ? QJsonValue(v.toString(kDateTimeFormat)) : QJsonValue());
                else
                    o.insert(name, v);
            },
            field.member);
    }
    return o;
}

template <typename Record>
void recordFromJson(const QJsonObject& o, Record& record, const QVector<RecordField<Record>>& fields)
{
    for (const RecordField<Record>& field : fields) {
        const QJsonValue value = o.value(QString::fromLatin1(field.name));
        if (value.isUndefined())
            continue;
        std::visit(
            [&](auto member) {
                auto& v = record.*member;
                using T = std::decay_t<decltype(v)>;
                if constexpr (kIsInteger<T>) {
                    v = T(value.toDouble());
                } else if constexpr (std::is_same_v<T, double>) {
                    v = value.toDouble();
                } else if constexpr (std::is_same_v<T, bool>) {
                    v = value.toBool();
                } else if constexpr (std::is_same_v<T, QDateTime>) {
                    v = QDateTime::fromString(value.toString(), kDateTimeFormat);
                } else {
                    v = value.toString();
                }
            },
            field.member);
    }
}

QJsonValue instant(qint64 utcSeconds)
{
    if (utcSeconds == Download::kInvalidTime)
        return QJsonValue();
    return Download::toUtcDateTime(utcSeconds).toString(Qt::ISODate);
}

QJsonObject quantityJson(const QuantityStats& q)
{
    QJsonObject o;
    o.insert(QStringLiteral("count"), q.count);
    if (q.count > 0) {
        o.insert(QStringLiteral("minimum"), q.minimum);
        o.insert(QStringLiteral("minimumTime"), instant(q.minimumTime));
        o.insert(QStringLiteral("maximum"), q.maximum);
        o.insert(QStringLiteral("maximumTime"), instant(q.maximumTime));
        o.insert(QStringLiteral("average"), q.average);
    }
    return o;
}

QJsonObject summaryJson(const Summary& s)
{
    QJsonObject o;
    o.insert(QStringLiteral("count"), s.count);
    o.insert(QStringLiteral("intervalSeconds"), s.intervalSeconds);
    o.insert(QStringLiteral("firstTime"), instant(s.firstTime));
    o.insert(QStringLiteral("lastTime"), instant(s.lastTime));
    o.insert(QStringLiteral("temperature"), quantityJson(s.temperature));
    o.insert(QStringLiteral("humidity"), quantityJson(s.humidity));
    o.insert(QStringLiteral("mkt"), s.mktValid ? QJsonValue(s.mkt) : QJsonValue());
    o.insert(QStringLiteral("verdict"), verdictText(s.verdict));
    return o;
}

// A double as the server writes it in text: the shortest exact form, or "NaN" for a value that
// could not be read.
double realFromText(const char* text)
{
    if (qstrcmp(text, "NaN") == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return QByteArray(text).toDouble();
}

Verdict verdictFromText(const QString& text)
{
    for (Verdict v : {Verdict::Ok, Verdict::Alarm, Verdict::Unknown})
        if (text == verdictText(v))
            return v;
    return Verdict::Unknown;
}

// A text parameter: an empty text is an empty string, never SQL NULL.
QByteArray textParam(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    return bytes.isNull() ? QByteArray("") : bytes;
}

void appendBE16(QByteArray& out, qint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    out.append(b, 2);
}

void appendBE32(QByteArray& out, qint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void appendBE64(QByteArray& out, qint64 v)
{
    char b[8];
    qToBigEndian(v, b);
    out.append(b, 8);
}

} // namespace

struct CentralStore::Private
{
    QString url;
    PGconn* conn = nullptr;

    ~Private()
    {
        if (conn)
            PQfinish(conn);
    }

    QString serverError() const { return QString::fromUtf8(PQerrorMessage(conn)).trimmed(); }

    // One statement with text parameters; null when it failed (result filled in).
    Result exec(const char* sql, const QList<QByteArray>& params, CentralResult* result, bool nullEmpty = false)
    {
        QVector<const char*> values;
        for (const QByteArray& p : params)
            values.append(nullEmpty && p.isNull() ? nullptr : p.constData());
        Result r(PQexecParams(conn, sql, int(values.size()), nullptr, values.constData(), nullptr, nullptr, 0));
        const ExecStatusType status = PQresultStatus(r.get());
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
            return r;
        fail(result, QStringLiteral("the central store refused a statement"), r.get());
        return nullptr;
    }

    // what: the step that failed; failed: its result, which holds the server's code and message.
    void fail(CentralResult* result, const QString& what, const PGresult* failed)
    {
        result->ok = false;
        const char* code = failed ? PQresultErrorField(failed, PG_DIAG_SQLSTATE) : nullptr;
        const char* primary = failed ? PQresultErrorField(failed, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        const QString reason = primary ? QString::fromUtf8(primary) : serverError();
        if (PQstatus(conn) == CONNECTION_BAD) {
            // A connection that broke is the server going away, not a fault of the data.
            result->error = CentralError::Unreachable;
            result->errorText = QStringLiteral("%1: the connection to the server was lost (%2)").arg(what, reason);
        } else if (code && qstrcmp(code, kInsufficientPrivilege) == 0) {
            result->error = CentralError::NoRights;
            result->errorText = QStringLiteral("the user \"%1\" lacks a right the central store needs (%2): the "
                                               "database's owner can grant it")
                                    .arg(QString::fromUtf8(PQuser(conn)), reason);
        } else {
            result->error = CentralError::Failed;
            result->errorText = QStringLiteral("%1: %2").arg(what, reason);
        }
        qCWarning(lcCentral).noquote() << "CentralStore:" << result->errorText << (code ? code : "");
    }

    void connect(CentralResult* result);

    void rollback()
    {
        if (PQstatus(conn) == CONNECTION_OK)
            Result(PQexec(conn, "ROLLBACK"));
    }
};

// Connects as libpq's blocking connect does, but with the server's errors in their verbose form, so
// that the code the server gives for a refused connection (SQLSTATE) tells what went wrong.
void CentralStore::Private::connect(CentralResult* result)
{
    const QByteArray address = url.toUtf8();
    // The URL's own settings come after these and win.
    const char* const keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* const values[] = {kConnectTimeoutSeconds, "logdesk", address.constData(), nullptr};
    conn = PQconnectStartParams(keywords, values, 1);
    if (!conn) {
        result->error = CentralError::Failed;
        result->errorText = QStringLiteral("no memory for a connection to the central store");
        return;
    }
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    int timeoutSeconds = 0;
    if (PQconninfoOption* options = PQconninfo(conn)) {
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (qstrcmp(o->keyword, "connect_timeout") == 0 && o->val)
                timeoutSeconds = QByteArray(o->val).toInt();
        PQconninfoFree(options);
    }
    // As libpq counts it: each address tried gets the time-out, at least 2 s; 0 waits without end.
    const int timeoutMs = timeoutSeconds > 0 ? std::max(timeoutSeconds, 2) * 1000 : -1;
    bool timedOut = false;
    PostgresPollingStatusType poll = PGRES_POLLING_WRITING;
    int socket = PQsocket(conn);
    QElapsedTimer attempt;
    attempt.start();
    while (PQstatus(conn) != CONNECTION_BAD && poll != PGRES_POLLING_OK && poll != PGRES_POLLING_FAILED) {
        if (PQsocket(conn) != socket) { // another address: its own time
            socket = PQsocket(conn);
            attempt.start();
        }
        const int left = timeoutMs < 0 ? -1 : int(std::max<qint64>(0, timeoutMs - attempt.elapsed()));
        const int ready = socket < 0 ? 1 : waitForSocket(socket, poll == PGRES_POLLING_WRITING, left);
        if (ready == 0) {
            timedOut = true;
            break;
        }
        poll = PQconnectPoll(conn);
    }
    if (!timedOut && PQstatus(conn) == CONNECTION_OK) {
        PQsetErrorVerbosity(conn, PQERRORS_DEFAULT);
        return;
    }

    const QString where = redacted(url);
    const QString user = QString::fromUtf8(PQuser(conn));
    const QString database = QString::fromUtf8(PQdb(conn));
    const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // The server's verbose form: "SEVERITY:  CODE: message" (after libpq's "connection to server
    // ... failed: ").
    static const QRegularExpression serverCode(QStringLiteral(":  ([0-9A-Z]{5}): ([^\\n]*)"));
    const QRegularExpressionMatch m = serverCode.match(message);
    const QByteArray code = m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
    const QString reason = m.hasMatch() ? m.captured(2).trimmed() : message.section(QLatin1Char('\n'), 0, 0);
    if (timedOut) {
        result->error = CentralError::Unreachable;
        result->errorText = QStringLiteral("cannot reach the central store %1: no answer within %2 s")
                                .arg(where)
                                .arg(timeoutMs / 1000);
    } else if (code == kInvalidCatalogName) {
        result->error = CentralError::NoDatabase;
        result->errorText = QStringLiteral("the central store %1 has no database \"%2\": create it (for example "
                                           "createdb %2) or correct the address")
                                .arg(where, database);
    } else if (code == kInvalidPassword || code == kInvalidAuthorization) {
        result->error = CentralError::AuthFailed;
        result->errorText = QStringLiteral("the central store %1 refused the user \"%2\" or its password (%3)")
                                .arg(where, user, reason);
    } else if (code == kInsufficientPrivilege) {
        result->error = CentralError::NoRights;
        result->errorText = QStringLiteral("the user \"%1\" may not connect to the database \"%2\" of the central "
                                           "store %3 (%4): the database's owner can grant it")
                                .arg(user, database, where, reason);
    } else if (code.isEmpty() && PQconnectionNeedsPassword(conn)) {
        result->error = CentralError::AuthFailed;
        result->errorText = QStringLiteral("the central store %1 asks a password of the user \"%2\" and none was "
                                           "given (in the address, PGPASSWORD or the password file)")
                                .arg(where, user);
    } else {
        // No answer, refused, out of connections, starting up or shutting down: try again later.
        result->error = CentralError::Unreachable;
        result->errorText = QStringLiteral("cannot reach the central store %1: %2").arg(where, reason);
    }
    qCWarning(lcCentral).noquote() << "CentralStore::open" << result->errorText << code;
}

CentralStore::CentralStore(const QString& url) : d(new Private)
{
    d->url = url;
}

CentralStore::~CentralStore() = default;

QString CentralStore::redacted(const QString& url)
{
    QString text = url;
    // URI: scheme://user:password@host...
    static const QRegularExpression uriPassword(QStringLiteral("^(postgres(?:ql)?://[^:/@?#]*):[^@/?#]*@"));
    text.replace(uriPassword, QStringLiteral("\\1:***@"));
    // URI query or key=value string: password=...
    static const QRegularExpression keyPassword(
        QStringLiteral("(^|[\\s?&])password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|[^\\s&]*)"));
    text.replace(keyPassword, QStringLiteral("\\1password=***"));
    return text;
}

QString CentralStore::withoutPassword(const QString& url, QString* password)
{
    QString text = url;
    QString found;
    static const QRegularExpression uriPassword(QStringLiteral("^(postgres(?:ql)?://[^:/@?#]*):([^@/?#]*)@"));
    const QRegularExpressionMatch uri = uriPassword.match(text);
    if (uri.hasMatch()) {
        found = QUrl::fromPercentEncoding(uri.captured(2).toUtf8());
        text.replace(uri.capturedStart(), uri.capturedLength(), uri.captured(1) + QLatin1Char('@'));
    }
    static const QRegularExpression keyPassword(
        QStringLiteral("(^|[\\s?&])password\\s*=\\s*('(?:[^'\\\\]|\\\\.)*'|[^\\s&]*)"));
    QRegularExpressionMatch key = keyPassword.match(text);
    while (key.hasMatch()) {
        QString value = key.captured(2);
        if (value.startsWith(QLatin1Char('\'')) && value.size() >= 2) {
            value = value.mid(1, value.size() - 2);
            value.replace(QRegularExpression(QStringLiteral("\\\\(.)")), QStringLiteral("\\1"));
        } else if (text.contains(QLatin1String("://"))) {
            value = QUrl::fromPercentEncoding(value.toUtf8());
        }
        found = value;
        // The separator before the pair stays unless it was the query's "&".
        const QString lead = key.captured(1);
        text.replace(key.capturedStart(), key.capturedLength(), lead == QLatin1String("&") ? QString() : lead);
        key = keyPassword.match(text);
    }
    // A query left empty or starting with "&" after the removal.
    text.replace(QStringLiteral("?&"), QStringLiteral("?"));
    if (text.endsWith(QLatin1Char('?')))
        text.chop(1);
    if (password)
        *password = found;
    return text.trimmed();
}

CentralResult CentralStore::open()
{
    CentralResult result;
    if (d->conn && PQstatus(d->conn) == CONNECTION_OK) {
        result.ok = true;
        return result;
    }
    if (d->conn) {
        PQfinish(d->conn);
        d->conn = nullptr;
    }
    d->connect(&result);
    if (result.error != CentralError::None)
        return result;
    Result(PQexec(d->conn, "SET client_min_messages = warning"));

    // The schema: made once, under a lock so that two stations starting together make it once.
    if (!d->exec("BEGIN", {}, &result) || !d->exec("SELECT pg_advisory_xact_lock(4919235)", {}, &result))
        return result;
    Result exists = d->exec("SELECT to_regclass('logdesk_schema') IS NOT NULL", {}, &result);
    if (!exists) {
        d->rollback();
        return result;
    }
    int version = 0;
    if (qstrcmp(PQgetvalue(exists.get(), 0, 0), "t") == 0) {
        Result v = d->exec("SELECT max(version) FROM logdesk_schema", {}, &result);
        if (!v) {
            d->rollback();
            return result;
        }
        version = QByteArray(PQgetvalue(v.get(), 0, 0)).toInt();
    } else if (!d->exec("CREATE TABLE logdesk_schema (version integer NOT NULL)", {}, &result)) {
        d->rollback();
        return result;
    }
    if (version > kSchemaVersion) {
        d->rollback();
        result.error = CentralError::NewerSchema;
        result.errorText = QStringLiteral("the central store %1 has schema version %2, set up by a newer Logdesk (this "
                                          "one knows version %3): update Logdesk on this station")
                               .arg(redacted(d->url))
                               .arg(version)
                               .arg(kSchemaVersion);
        qCWarning(lcCentral).noquote() << "CentralStore::open" << result.errorText;
        return result;
    }
    static_assert(sizeof kSchemaSteps / sizeof *kSchemaSteps == kSchemaVersion, "one step per schema version");
    for (int next = version + 1; next <= kSchemaVersion; ++next) {
        const SchemaStep& step = kSchemaSteps[next - 1];
        for (int k = 0; k < step.count; ++k) {
            if (!d->exec(step.statements[k], {}, &result)) {
                d->rollback();
                return result;
            }
        }
        if (!d->exec("INSERT INTO logdesk_schema (version) VALUES ($1)", {QByteArray::number(next)}, &result)) {
            d->rollback();
            return result;
        }
        qCDebug(lcCentral).noquote() << "CentralStore::open made schema version" << next << "in" << redacted(d->url);
    }
    if (!d->exec("COMMIT", {}, &result))
        return result;
    result.ok = true;
    return result;
}

CentralResult CentralStore::upload(const Download& download, const Summary& summary, const QString& fingerprint)
{
    CentralResult result = open();
    if (!result.ok)
        return result;
    result.ok = false;

    // The samples in time order, one per instant: the key of a sample is its time. Samples
    // without a valid time, or repeating one, stay in the local History only and are counted.
    QVector<int> order;
    order.reserve(download.count());
    for (int i = 0; i < download.count(); ++i)
        if (download.times.at(i) != Download::kInvalidTime)
            order.append(i);
    const auto earlier = [&](int a, int b) { return download.times.at(a) < download.times.at(b); };
    if (!std::is_sorted(order.begin(), order.end(), earlier)) // a logger writes them in order
        std::stable_sort(order.begin(), order.end(), earlier);
    order.erase(std::unique(order.begin(), order.end(),
                            [&](int a, int b) { return download.times.at(a) == download.times.at(b); }),
                order.end());
    if (order.isEmpty()) {
        result.error = CentralError::NotStorable;
        result.errorText = QStringLiteral("the download has no sample with a valid time");
        return result;
    }
    const int notStored = download.count() - order.size();
    const QByteArray serial = textParam(download.device.serialNumber);
    const QByteArray first = QByteArray::number(download.times.at(order.first()));
    const QByteArray last = QByteArray::number(download.times.at(order.last()));

    auto abort = [&]() {
        d->rollback();
        return result;
    };
    if (!d->exec("BEGIN", {}, &result))
        return result;
    // Stations sending the same logger at once take turns.
    if (!d->exec("SELECT pg_advisory_xact_lock(hashtext($1))", {serial}, &result))
        return abort();
    if (!d->exec("INSERT INTO loggers (serial, model, description) VALUES ($1, $2, $3) "
                 "ON CONFLICT (serial) DO UPDATE SET model = EXCLUDED.model, description = EXCLUDED.description",
                 {serial, QByteArray::number(download.device.model), textParam(download.device.description)}, &result))
        return abort();
    Result same = d->exec("SELECT id, count FROM downloads WHERE serial = $1 AND first_time = to_timestamp($2)",
                          {serial, first}, &result);
    if (!same)
        return abort();
    if (PQntuples(same.get()) > 0) {
        const qint64 id = QByteArray(PQgetvalue(same.get(), 0, 0)).toLongLong();
        const int count = QByteArray(PQgetvalue(same.get(), 0, 1)).toInt();
        if (count >= download.count()) {
            if (!d->exec("COMMIT", {}, &result))
                return result;
            result.ok = true;
            result.alreadyStored = true;
            result.downloadId = id;
            return result;
        }
        if (!d->exec("DELETE FROM downloads WHERE id = $1", {QByteArray::number(id)}, &result))
            return abort();
        result.replacedIds.append(id);
    }

    const QByteArray settings = QJsonDocument(recordJson(download.device, deviceParamFields())).toJson(QJsonDocument::Compact);
    const QByteArray alarmInfo = QJsonDocument(recordJson(download.data, dataParamFields())).toJson(QJsonDocument::Compact);
    const QByteArray summaryText = QJsonDocument(summaryJson(summary)).toJson(QJsonDocument::Compact);
    const QByteArray downloadedAt =
        download.downloadedAt == Download::kInvalidTime ? QByteArray() : QByteArray::number(download.downloadedAt);
    Result inserted = d->exec(
        "INSERT INTO downloads (serial, device_id, first_time, last_time, count, samples_not_stored, "
        "interval_seconds, verdict, host, downloaded_at, download_unit, utc_offset_seconds, program_version, "
        "announced_count, unreadable_rows, settings, alarm_info, summary, fingerprint, clock_offset_seconds) "
        "VALUES ($1, $2, to_timestamp($3), to_timestamp($4), $5, $6, $7, $8, $9, to_timestamp($10), $11, $12, $13, "
        "$14, $15, $16::jsonb, $17::jsonb, $18::jsonb, $19, $20) RETURNING id",
        {serial, QByteArray::number(download.device.deviceId), first, last, QByteArray::number(download.count()),
         QByteArray::number(notStored), QByteArray::number(download.sampleInterval()),
         textParam(verdictText(summary.verdict)), textParam(QSysInfo::machineHostName()), downloadedAt,
         QByteArray::number(download.downloadUnit), QByteArray::number(download.utcOffsetSeconds),
         textParam(download.programVersion), QByteArray::number(download.announcedCount),
         QByteArray::number(download.unreadableRows), settings, alarmInfo, summaryText,
         fingerprint.isEmpty() ? QByteArray() : fingerprint.toUtf8(),
         download.clockOffsetSeconds == Download::kNoClockOffset ? QByteArray()
                                                                 : QByteArray::number(download.clockOffsetSeconds)},
        &result, true);
    if (!inserted)
        return abort();
    const qint64 id = QByteArray(PQgetvalue(inserted.get(), 0, 0)).toLongLong();

    // The samples by binary COPY: exact instants and values, no text conversion.
    Result copy(PQexec(d->conn, "COPY samples (download_id, serial, t, temperature, humidity, unreadable) FROM STDIN "
                                "(FORMAT binary)"));
    if (PQresultStatus(copy.get()) != PGRES_COPY_IN) {
        d->fail(&result, QStringLiteral("the central store refused the samples"), copy.get());
        return abort();
    }
    // Rows are written straight into one chunk that is sent whenever the next row might not fit:
    // per row the part every row shares (field count, download id, serial number), then the
    // instant (microseconds since 2000), the two values and the unreadable flag.
    QByteArray shared;
    appendBE16(shared, 6);
    appendBE32(shared, 8);
    appendBE64(shared, id);
    appendBE32(shared, serial.size());
    shared.append(serial);
    const bool hasHumidity = download.hasHumidity();
    const int rowBytes = shared.size() + 12 + 12 + (hasHumidity ? 12 : 4) + 5;
    std::vector<char> chunk(size_t(std::max(kCopyChunkBytes, rowBytes + 32)));
    char* const begin = chunk.data();
    char* const end = begin + chunk.size();
    char* at = begin;
    auto put32 = [&at](qint32 v) {
        qToBigEndian(v, at);
        at += 4;
    };
    auto put64 = [&at](qint64 v) {
        qToBigEndian(v, at);
        at += 8;
    };
    auto putDouble = [&](double v) {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        put32(8);
        put64(qint64(bits));
    };
    static const char kHeader[] = "PGCOPY\n\377\r\n"; // and its terminating zero byte: 11 bytes
    std::memcpy(at, kHeader, 11);
    at += 11;
    put32(0); // flags
    put32(0); // header extension
    bool sent = true;
    const qint64* times = download.times.constData();
    const double* temperatures = download.temperatures.constData();
    const double* humidities = download.humidities.constData();
    for (int i : order) {
        if (end - at < rowBytes + 2) {
            sent = PQputCopyData(d->conn, begin, int(at - begin)) == 1;
            at = begin;
            if (!sent)
                break;
        }
        const double temperature = temperatures[i];
        const double humidity = hasHumidity ? humidities[i] : 0.0;
        std::memcpy(at, shared.constData(), size_t(shared.size()));
        at += shared.size();
        put32(8);
        put64((times[i] - kServerEpoch) * 1000000);
        putDouble(temperature);
        if (hasHumidity)
            putDouble(humidity);
        else
            put32(-1);
        // A value the logger's file did not give is NaN; the flag lets a query leave the row out.
        put32(1);
        *at++ = char(std::isnan(temperature) || std::isnan(humidity) ? 1 : 0);
    }
    qToBigEndian(qint16(-1), at); // the end of the rows
    at += 2;
    if (sent)
        sent = PQputCopyData(d->conn, begin, int(at - begin)) == 1;
    if (PQputCopyEnd(d->conn, sent ? nullptr : "upload broken off") != 1)
        sent = false;
    Result copied(PQgetResult(d->conn));
    while (Result more{PQgetResult(d->conn)}) {
    }
    if (!sent || PQresultStatus(copied.get()) != PGRES_COMMAND_OK) {
        d->fail(&result, QStringLiteral("sending the samples failed"), copied.get());
        return abort();
    }

    for (int k = 0; k < kAlarmKindCount; ++k) {
        const AlarmStats& a = summary.alarms[k];
        if (!a.applies)
            continue;
        if (!d->exec("INSERT INTO alarms (download_id, alarm, enabled, threshold, mode, delay_seconds, excursions, "
                     "longest_seconds, total_seconds, verdict) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
                     {QByteArray::number(id), kAlarmNames[k], a.enabled ? "true" : "false",
                      QByteArray::number(a.threshold, 'g', 17), QByteArray::number(a.mode),
                      QByteArray::number(a.delaySeconds), QByteArray::number(a.excursions),
                      QByteArray::number(a.longestSeconds), QByteArray::number(a.totalSeconds),
                      verdictText(a.verdict).toUtf8()},
                     &result))
            return abort();
    }
    if (!d->exec("COMMIT", {}, &result))
        return result;
    qCDebug(lcCentral).noquote() << "CentralStore::upload" << download.device.serialNumber << "as" << id << order.size()
                                 << "samples";
    result.ok = true;
    result.downloadId = id;
    return result;
}

QList<CentralEntry> CentralStore::list(CentralResult* result)
{
    QList<CentralEntry> entries;
    *result = open();
    if (!result->ok)
        return entries;
    Result r = d->exec("SELECT d.id, d.serial, l.model, d.device_id, d.settings->>'description', "
                       "extract(epoch FROM d.first_time)::bigint, extract(epoch FROM d.last_time)::bigint, "
                       "extract(epoch FROM d.downloaded_at)::bigint, d.count, d.interval_seconds, d.verdict, d.host, "
                       "d.clock_offset_seconds, d.utc_offset_seconds "
                       "FROM downloads d JOIN loggers l ON l.serial = d.serial ORDER BY d.serial, d.first_time, d.id",
                       {}, result);
    if (!r)
        return entries;
    for (int row = 0; row < PQntuples(r.get()); ++row) {
        auto text = [&](int col) { return QString::fromUtf8(PQgetvalue(r.get(), row, col)); };
        auto number = [&](int col) {
            return PQgetisnull(r.get(), row, col) ? Download::kInvalidTime
                                                  : QByteArray(PQgetvalue(r.get(), row, col)).toLongLong();
        };
        CentralEntry e;
        e.id = number(0);
        e.serialNumber = text(1);
        e.model = int(number(2));
        e.deviceId = int(number(3));
        e.description = text(4);
        e.firstTime = number(5);
        e.lastTime = number(6);
        e.downloadedAt = number(7);
        e.count = int(number(8));
        e.intervalSeconds = int(number(9));
        e.verdict = verdictFromText(text(10));
        e.host = text(11);
        e.clockOffsetSeconds = PQgetisnull(r.get(), row, 12) ? Download::kNoClockOffset : int(number(12));
        e.utcOffsetSeconds = int(number(13));
        entries.append(e);
    }
    result->ok = true;
    return entries;
}

CentralResult CentralStore::fetch(qint64 id, Download* download, CentralEntry* entry)
{
    CentralResult result = open();
    if (!result.ok)
        return result;
    result.ok = false;
    const QByteArray key = QByteArray::number(id);
    Result head = d->exec("SELECT settings, alarm_info, download_unit, utc_offset_seconds, "
                          "extract(epoch FROM downloaded_at)::bigint, program_version, announced_count, unreadable_rows, "
                          "host, fingerprint, verdict, count, interval_seconds, "
                          "extract(epoch FROM first_time)::bigint, extract(epoch FROM last_time)::bigint, "
                          "clock_offset_seconds "
                          "FROM downloads WHERE id = $1",
                          {key}, &result);
    if (!head)
        return result;
    if (PQntuples(head.get()) == 0) {
        result.error = CentralError::Failed;
        result.errorText = QStringLiteral("the central store holds no download %1").arg(id);
        return result;
    }
    Download out;
    recordFromJson(QJsonDocument::fromJson(PQgetvalue(head.get(), 0, 0)).object(), out.device, deviceParamFields());
    recordFromJson(QJsonDocument::fromJson(PQgetvalue(head.get(), 0, 1)).object(), out.data, dataParamFields());
    out.downloadUnit = quint8(QByteArray(PQgetvalue(head.get(), 0, 2)).toInt());
    out.utcOffsetSeconds = QByteArray(PQgetvalue(head.get(), 0, 3)).toInt();
    out.downloadedAt = PQgetisnull(head.get(), 0, 4) ? Download::kInvalidTime
                                                     : QByteArray(PQgetvalue(head.get(), 0, 4)).toLongLong();
    out.programVersion = QString::fromUtf8(PQgetvalue(head.get(), 0, 5));
    out.announcedCount = QByteArray(PQgetvalue(head.get(), 0, 6)).toInt();
    out.unreadableRows = QByteArray(PQgetvalue(head.get(), 0, 7)).toInt();
    out.clockOffsetSeconds = PQgetisnull(head.get(), 0, 15) ? Download::kNoClockOffset
                                                            : QByteArray(PQgetvalue(head.get(), 0, 15)).toInt();
    if (entry) {
        entry->id = id;
        entry->serialNumber = out.device.serialNumber;
        entry->model = out.device.model;
        entry->deviceId = out.device.deviceId;
        entry->description = out.device.description;
        entry->downloadedAt = out.downloadedAt;
        entry->host = QString::fromUtf8(PQgetvalue(head.get(), 0, 8));
        entry->fingerprint = QString::fromUtf8(PQgetvalue(head.get(), 0, 9));
        entry->verdict = verdictFromText(QString::fromUtf8(PQgetvalue(head.get(), 0, 10)));
        entry->count = QByteArray(PQgetvalue(head.get(), 0, 11)).toInt();
        entry->intervalSeconds = QByteArray(PQgetvalue(head.get(), 0, 12)).toInt();
        entry->firstTime = QByteArray(PQgetvalue(head.get(), 0, 13)).toLongLong();
        entry->lastTime = QByteArray(PQgetvalue(head.get(), 0, 14)).toLongLong();
        entry->clockOffsetSeconds = out.clockOffsetSeconds;
        entry->utcOffsetSeconds = out.utcOffsetSeconds;
    }

    Result rows = d->exec("SELECT extract(epoch FROM t)::bigint, temperature, humidity FROM samples "
                          "WHERE download_id = $1 ORDER BY t",
                          {key}, &result);
    if (!rows)
        return result;
    const int n = PQntuples(rows.get());
    out.times.reserve(n);
    out.temperatures.reserve(n);
    out.humidities.reserve(n);
    for (int row = 0; row < n; ++row) {
        out.times.append(QByteArray(PQgetvalue(rows.get(), row, 0)).toLongLong());
        // Doubles come back as text in the shortest form that reads back exactly (extra_float_digits).
        out.temperatures.append(realFromText(PQgetvalue(rows.get(), row, 1)));
        out.humidities.append(PQgetisnull(rows.get(), row, 2) ? 0.0 : realFromText(PQgetvalue(rows.get(), row, 2)));
    }
    *download = out;
    result.ok = true;
    result.downloadId = id;
    return result;
}


CentralSendOutcome sendSavedDownload(const QString& url, const Download& download, const Summary& summary,
                                     const QString& historyFile, const QStringList& replacedFiles,
                                     const QString& fingerprint)
{
    CentralSendOutcome outcome;
    for (const QString& older : replacedFiles)
        PendingUploads::forget(older);
    CentralStore store(url);
    outcome.result = store.upload(download, summary, fingerprint);
    outcome.sent = outcome.result.ok;
    if (outcome.sent && !historyFile.isEmpty())
        PendingUploads::markSent(historyFile);
    // A download the store can never take is not left waiting for it.
    if (!outcome.sent && outcome.result.error != CentralError::NotStorable && !historyFile.isEmpty())
        outcome.pending = PendingUploads::mark(historyFile);
    return outcome;
}

QString centralStoreFromEnvironment()
{
    return qEnvironmentVariable("LOGDESK_DB");
}
