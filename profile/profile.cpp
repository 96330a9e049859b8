/*
 * Reads, checks, writes and compares logger settings profiles kept as JSON. parse checks the
 * format, the version and each field's JSON type, then turns the object into FIELD=VALUE
 * arguments. It runs those through parseAssignments, so a profile must pass the same rules as a
 * command-line write; read does the same for a file, with a size cap. assignments lays
 * command-line arguments over a profile's before that check. toJson and save go the other way, in
 * kFieldNames order. compare rebuilds the written values and reports each field the logger reads
 * back differently.
 */
#include "profile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLocale>
#include <QSaveFile>

#include <cmath>
#include <type_traits>

namespace Profile {

const char* const kFormat = "logdesk-profile";

namespace {

// Temperature thresholds are written to the nearest hundredth of a degree, humidity ones to the
// nearest tenth of %RH: closer than half a step is the value written.
constexpr double kTemperatureTolerance = 0.005;
constexpr double kHumidityTolerance = 0.05;
// A profile is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxProfileBytes = 64 * 1024;

// Every name here must also be a device field name, because toJson passes deviceFieldIndex's
// result on without checking for -1. parse turns away any device field left out, such as
// deviceTime or appointTime.
const QStringList kFieldNames = {
    QStringLiteral("unit"),        QStringLiteral("highTemp"),    QStringLiteral("lowTemp"),
    QStringLiteral("highHum"),     QStringLiteral("lowHum"),      QStringLiteral("htAlarmMode"),
    QStringLiteral("ltAlarmMode"), QStringLiteral("hhAlarmMode"), QStringLiteral("lhAlarmMode"),
    QStringLiteral("htAlarmTime"), QStringLiteral("ltAlarmTime"), QStringLiteral("hhAlarmTime"),
    QStringLiteral("lhAlarmTime"), QStringLiteral("interval"),    QStringLiteral("startMode"),
    QStringLiteral("startDelay"),  QStringLiteral("stopMode"),    QStringLiteral("recordingMode"),
    QStringLiteral("timeZone"),    QStringLiteral("language"),    QStringLiteral("tempAdjust"),
    QStringLiteral("humAdjust"),   QStringLiteral("description"), QStringLiteral("deviceId"),
};

const QString kDescription = QStringLiteral("description");
const QString kDeviceId = QStringLiteral("deviceId");

// bool is integral but is kept out, so bool members stay QVariant bools instead of becoming
// numbers.
template <typename T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// Integers of any member width come back as qlonglong, so toJson and sameValue see one integer
// type. field must be a valid index into deviceParamFields().
QVariant memberValue(int field, const DeviceParam& param)
{
    return std::visit(
        [&](auto member) -> QVariant {
            using T = std::remove_reference_t<decltype(param.*member)>;
            if constexpr (kIsInteger<T>)
                return QVariant(qlonglong(param.*member));
            else
                return QVariant::fromValue(param.*member);
        },
        deviceParamFields().at(field).member);
}

enum class Kind { Integer, Real, Text, Other };

// The kind is taken from the member's C++ type, not its name. parse rejects an Other field, and
// toJson writes one with toString.
Kind kindOf(int field)
{
    return std::visit(
        [](auto member) -> Kind {
            using T = std::remove_reference_t<decltype(std::declval<DeviceParam>().*member)>;
            if constexpr (kIsInteger<T>)
                return Kind::Integer;
            else if constexpr (std::is_same_v<T, double>)
                return Kind::Real;
            else if constexpr (std::is_same_v<T, QString>)
                return Kind::Text;
            else
                return Kind::Other;
        },
        deviceParamFields().at(field).member);
}

// Shortest text that reads back as the same double, e.g. 8.0 gives "8" and 2.5 gives "2.5".
QString numberText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// ok stays false and arguments stays empty, so a caller never gets a half-built argument list.
ParseResult failure(const QString& error)
{
    ParseResult r;
    r.error = error;
    return r;
}

// Reals match within a tolerance picked by name: highHum and lowHum take 0.05, every other real
// takes 0.005. For example, a written 2.1 read back as 2.104 differs by 0.004 and counts as the
// same.
bool sameValue(const QString& name, Kind kind, const QVariant& a, const QVariant& b)
{
    switch (kind) {
    case Kind::Integer:
        return a.toLongLong() == b.toLongLong();
    case Kind::Real:
        return std::fabs(a.toDouble() - b.toDouble())
               < (name.endsWith(QLatin1String("Hum")) ? kHumidityTolerance : kTemperatureTolerance);
    default:
        return a == b;
    }
}

} // namespace

const QStringList& fieldNames()
{
    return kFieldNames;
}

// Checks run in order: JSON syntax, a top-level object, format, version, then each field. The
// first failure is returned alone.
ParseResult parse(const QByteArray& json)
{
    QJsonParseError jsonError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &jsonError);
    if (jsonError.error != QJsonParseError::NoError)
        return failure(QStringLiteral("not a profile: %1 at byte %2").arg(jsonError.errorString()).arg(jsonError.offset));
    if (!doc.isObject())
        return failure(QStringLiteral("not a profile: the file holds no JSON object"));
    const QJsonObject object = doc.object();
    // A missing or non-text "format" reads as an empty string and fails the comparison.
    if (object.value(QLatin1String("format")).toString() != QLatin1String(kFormat))
        return failure(QStringLiteral("not a profile: field \"format\" is not \"%1\"").arg(QLatin1String(kFormat)));
    const QJsonValue version = object.value(QLatin1String("version"));
    // The version must be a whole number of at least 1 and no greater than kVersion. For example,
    // 1.5, 0 and "1" (a string) are all rejected.
    if (!version.isDouble() || version.toDouble() != std::floor(version.toDouble()) || version.toDouble() < 1)
        return failure(QStringLiteral("field \"version\" wants a whole number"));
    if (version.toDouble() > kVersion)
        return failure(QStringLiteral("the profile is of version %1, newer than this program reads (%2); update the "
                                      "program")
                           .arg(version.toDouble())
                           .arg(kVersion));

    ParseResult result;
    // The file's order is kept for messages; the write rules do not depend on it.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString name = it.key();
        if (name == QLatin1String("format") || name == QLatin1String("version"))
            continue;
        // The lookup runs before the profile-list test, so a name the tool does not know gets
        // "unknown field". A known device field outside the profile gets the other message.
        const int field = deviceFieldIndex(name);
        if (field < 0)
            return failure(QStringLiteral("unknown field \"%1\"").arg(name));
        if (!kFieldNames.contains(name))
            return failure(QStringLiteral("field \"%1\" does not belong in a profile (it is not a setting given to "
                                          "many loggers alike)")
                               .arg(name));
        const QJsonValue value = it.value();
        QString text;
        switch (kindOf(field)) {
        case Kind::Integer:
            // Only the JSON type and wholeness are checked here, e.g. 8.0 passes as "8" and 8.5
            // fails. Ranges and steps are left to parseAssignments.
            if (!value.isDouble() || value.toDouble() != std::floor(value.toDouble()))
                return failure(QStringLiteral("field \"%1\" wants a whole number").arg(name));
            // Beyond 2^53 a JSON number is no exact whole number any more, and far beyond every field's range.
            if (std::fabs(value.toDouble()) > 9007199254740992.0)
                return failure(QStringLiteral("field \"%1\" is out of range").arg(name));
            // The 2^53 bound above makes this conversion to qlonglong exact.
            text = QString::number(qlonglong(value.toDouble()));
            break;
        case Kind::Real:
            if (!value.isDouble())
                return failure(QStringLiteral("field \"%1\" wants a number").arg(name));
            // The shortest text lets parseDouble read back exactly the double the JSON held.
            text = numberText(value.toDouble());
            break;
        case Kind::Text:
            if (!value.isString())
                return failure(QStringLiteral("field \"%1\" wants a text").arg(name));
            text = value.toString();
            break;
        case Kind::Other:
            return failure(QStringLiteral("field \"%1\" does not belong in a profile").arg(name));
        }
        // For example, "highTemp": 8 becomes "highTemp=8".
        result.arguments.append(name + QLatin1Char('=') + text);
    }
    // The values against the write rules (ranges, steps, crossed thresholds), as a write checks them.
    const AssignmentResult checked = parseAssignments(result.arguments, QDateTime::currentDateTime());
    if (!checked.ok)
        return failure(checked.error);
    result.ok = true;
    return result;
}

ParseResult read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot read the profile %1: %2").arg(path, file.errorString()));
    // At most one byte more than the limit is read, so an oversized file is detected without
    // loading it whole. For example, 65536 bytes pass and 65537 fail.
    const QByteArray json = file.read(kMaxProfileBytes + 1);
    if (json.size() > kMaxProfileBytes)
        return failure(QStringLiteral("%1 is too large for a profile").arg(path));
    ParseResult result = parse(json);
    if (!result.ok)
        result.error = QStringLiteral("%1: %2").arg(path, result.error);
    return result;
}

AssignmentResult assignments(const QStringList& profileArguments, const QStringList& lineArguments,
                             const QDateTime& now)
{
    // section() returns the whole string when there is no '=', so a malformed argument still takes
    // part as a name. parseAssignments then rejects it.
    QStringList lineNames;
    for (const QString& arg : lineArguments)
        lineNames.append(arg.section(QLatin1Char('='), 0, 0));
    QStringList all;
    for (const QString& arg : profileArguments)
        if (!lineNames.contains(arg.section(QLatin1Char('='), 0, 0)))
            all.append(arg);
    all += lineArguments;
    return parseAssignments(all, now);
}

// Keys go in as format, version, then kFieldNames, skipping deviceId unless withDeviceId and
// skipping an empty description.
QByteArray toJson(const DeviceParam& param, bool withDeviceId)
{
    QJsonObject object;
    object.insert(QStringLiteral("format"), QLatin1String(kFormat));
    object.insert(QStringLiteral("version"), kVersion);
    for (const QString& name : kFieldNames) {
        if (name == kDeviceId && !withDeviceId)
            continue;
        if (name == kDescription && param.description.isEmpty())
            continue;
        const int field = deviceFieldIndex(name);
        const QVariant value = memberValue(field, param);
        switch (kindOf(field)) {
        case Kind::Integer:
            object.insert(name, value.toLongLong());
            break;
        case Kind::Real:
            // Hundredths are all the logger keeps; rounding spares the file binary noise (2.0999999).
            object.insert(name, std::round(value.toDouble() * 100) / 100);
            break;
        default:
            object.insert(name, value.toString());
            break;
        }
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool save(const QString& path, const DeviceParam& param, bool withDeviceId, QString* error)
{
    // QSaveFile writes to a temporary file, and commit() replaces path only on success. Any failed
    // step leaves an existing file at path as it was.
    QSaveFile file(path);
    const QByteArray json = toJson(param, withDeviceId);
    // A short write counts as failure even when write() returns no error.
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        // error may be null when the caller wants no message.
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QVector<Mismatch> compare(const QVector<FieldAssignment>& written, const DeviceParam& readBack)
{
    static const QStringList kNotKept = {QStringLiteral("deviceTime"), QStringLiteral("updateTime"),
                                         QStringLiteral("writeFlag")};
    // A default DeviceParam with the written assignments applied holds the written value in each
    // written field. Fields that were not written are never compared.
    DeviceParam wanted;
    applyAssignments(written, wanted);
    QVector<Mismatch> result;
    for (const FieldAssignment& a : written) {
        const QString name = QString::fromLatin1(deviceParamFields().at(a.field).name);
        // These fields are skipped: the logger does not keep the clock or the write flags as they
        // were sent.
        if (kNotKept.contains(name))
            continue;
        const QVariant want = memberValue(a.field, wanted);
        const QVariant got = memberValue(a.field, readBack);
        if (!sameValue(name, kindOf(a.field), want, got))
            result.append({name, want, got});
    }
    return result;
}

} // namespace Profile
