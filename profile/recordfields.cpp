/*
 * Describes each DeviceParam and DataParam field by name, with its member pointer and, for device
 * fields, its write limits, step, read-only reason and meaning. A field's position in
 * kDeviceFields is its index in FieldAssignment and in the seen flags. parseAssignments turns
 * FIELD=VALUE arguments into checked assignments, choosing a parser from the member's type through
 * std::visit. It then checks threshold pairs given together and makes deviceTime imply updateTime.
 * applyAssignments stores the values in a DeviceParam, and writableFieldsHelp prints the same
 * table as help text.
 */
#include "recordfields.h"

#include <loglink.h>

#include <QLocale>

#include <cmath>
#include <type_traits>

// Besides "now", this is the only text form parseDateTime accepts. It also renders a parsed value
// back to detect shifted local times.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");

namespace {

using D = DeviceParam;
using P = DataParam;

// These reasons make a field read-only. They appear in the write error and in the help text.
constexpr const char* kUseStartStop = "recording is changed with the start and stop commands";
constexpr const char* kReadOnly = "the logger does not accept it";
constexpr const char* kToolSets = "the tool sets it to 1 on every write";
constexpr const char* kProgramKeeps = "it is kept by the program, not by the logger";

// The limits are those of the program's parameters dialog: what the loggers accept.
const QVector<RecordField<DeviceParam>> kDeviceFields = {
    {"model", &D::model, "the model is fixed in the logger"},
    {"downloadUnit", &D::downloadUnit, kProgramKeeps},
    {"unit", &D::unit, nullptr, 0, 1, 0, "0 Celsius, 1 Fahrenheit (what the logger displays)"},
    {"highTemp", &D::highTemp, nullptr, -30, 70, 0, "degrees Celsius"},
    {"lowTemp", &D::lowTemp, nullptr, -30, 70, 0, "degrees Celsius"},
    {"highHum", &D::highHum, nullptr, 0, 100, 0, "%RH"},
    {"lowHum", &D::lowHum, nullptr, 0, 100, 0, "%RH"},
    {"interval", &D::interval, nullptr, 10, 86400, 5, "seconds"},
    {"startDelay", &D::startDelay, nullptr, 0, 240, 0, "minutes"},
    {"recording", &D::recording, kUseStartStop},
    {"recordingMode", &D::recordingMode, nullptr, 0, 1, 0, "0 normal, 1 circulatory"},
    {"deviceId", &D::deviceId, nullptr, 0, 255},
    {"writeFlag", &D::writeFlag, kToolSets},
    {"deviceTime", &D::deviceTime, nullptr, 0, 0, 0, "the clock to set; sets updateTime=true unless given"},
    {"updateTime", &D::updateTime, nullptr, 0, 0, 0, "whether the logger takes deviceTime"},
    {"stopMode", &D::stopMode, nullptr, 0, 1, 0, "0 the key may stop recording, 1 it may not"},
    {"startMode", &D::startMode, nullptr, 1, 3, 0, "1 software, 2 appointment, 3 key"},
    {"appointTime", &D::appointTime, nullptr, 0, 0, 0, "the start of start mode 2; not in the past"},
    {"timeZone", &D::timeZone, nullptr, -11, 12, 0, "hours from UTC"},
    {"description", &D::description},
    {"serialNumber", &D::serialNumber, kReadOnly},
    {"htAlarmMode", &D::htAlarmMode, nullptr, 1, 2, 0, "1 single, 2 accumulation"},
    {"ltAlarmMode", &D::ltAlarmMode, nullptr, 1, 2, 0, "1 single, 2 accumulation"},
    {"hhAlarmMode", &D::hhAlarmMode, nullptr, 1, 2, 0, "1 single, 2 accumulation"},
    {"lhAlarmMode", &D::lhAlarmMode, nullptr, 1, 2, 0, "1 single, 2 accumulation"},
    {"htAlarmTime", &D::htAlarmTime, nullptr, 0, 36000, 0, "seconds"},
    {"ltAlarmTime", &D::ltAlarmTime, nullptr, 0, 36000, 0, "seconds"},
    {"hhAlarmTime", &D::hhAlarmTime, nullptr, 0, 36000, 0, "seconds"},
    {"lhAlarmTime", &D::lhAlarmTime, nullptr, 0, 36000, 0, "seconds"},
    {"tempAdjust", &D::tempAdjust, nullptr, -6, 6, 0, "whole degrees Celsius"},
    {"humAdjust", &D::humAdjust, nullptr, -6, 6, 0, "whole %RH"},
    {"configTime", &D::configTime, kReadOnly},
    {"language", &D::language, nullptr, 0, 1, 0, "0 English, 1 Chinese"},
};

// Data fields carry only a name and a member: no limits and no read-only reason. Nothing in this
// file parses them.
const QVector<RecordField<DataParam>> kDataFields = {
    {"storeWord", &P::storeWord},
    {"recordCount", &P::recordCount},
    {"alarmWord1", &P::alarmWord1},
    {"alarmWord2", &P::alarmWord2},
    {"alarmWord3", &P::alarmWord3},
    {"alarmWord4", &P::alarmWord4},
    {"startTime", &P::startTime},
    {"endTime", &P::endTime},
    {"tempValue1", &P::tempValue1},
    {"tempValue2", &P::tempValue2},
    {"tempValue3", &P::tempValue3},
    {"humValue1", &P::humValue1},
    {"humValue2", &P::humValue2},
    {"humValue3", &P::humValue3},
    {"tempValue4", &P::tempValue4},
    {"storeByte1", &P::storeByte1},
    {"storeByte2", &P::storeByte2},
    {"storeByte3", &P::storeByte3},
    {"interval", &P::interval},
    {"delayValue", &P::delayValue},
    {"alarmMode1", &P::alarmMode1},
    {"alarmMode2", &P::alarmMode2},
    {"alarmMode3", &P::alarmMode3},
    {"alarmMode4", &P::alarmMode4},
    {"alarmTime1", &P::alarmTime1},
    {"alarmTime2", &P::alarmTime2},
    {"alarmTime3", &P::alarmTime3},
    {"alarmTime4", &P::alarmTime4},
    {"alarmLong1", &P::alarmLong1},
    {"alarmLong2", &P::alarmLong2},
    {"alarmLong3", &P::alarmLong3},
    {"alarmLong4", &P::alarmLong4},
    {"alarmFlag1", &P::alarmFlag1},
    {"alarmFlag2", &P::alarmFlag2},
    {"alarmFlag3", &P::alarmFlag3},
    {"alarmFlag4", &P::alarmFlag4},
    {"highTemp", &P::highTemp},
    {"lowTemp", &P::lowTemp},
    {"highHum", &P::highHum},
    {"lowHum", &P::lowHum},
};

// The logger stores the year as one byte counted from 2000.
constexpr int kFirstYear = 2000;
// 2000 + 255, the largest offset one byte holds.
constexpr int kLastYear = 2255;
constexpr int kDescriptionBytes = Loglink::kDescriptionBytes;

// Exact, case-sensitive linear search; -1 when no device field has the name.
int fieldIndex(const char* name)
{
    for (int i = 0; i < kDeviceFields.size(); ++i)
        if (qstrcmp(kDeviceFields.at(i).name, name) == 0)
            return i;
    return -1;
}

QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// For example, interval gives "10 to 86400 in steps of 5". A field with no step gets no step text.
QString rangeText(const RecordField<DeviceParam>& field)
{
    QString text = QStringLiteral("%1 to %2").arg(number(field.min), number(field.max));
    if (field.step > 0)
        text += QStringLiteral(" in steps of %1").arg(field.step);
    return text;
}

// A non-empty error means rejection. A warning accompanies a value that is still accepted.
struct ValueResult
{
    QVariant value;
    QString error;
    QString warning;
};

// Only base-10 whole numbers are read, so "8.0" or "0x10" fail. For example, interval 12 fails
// because 12 % 5 is 2, while 15 passes.
ValueResult parseInteger(const RecordField<DeviceParam>& field, const QString& text)
{
    ValueResult r;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || v < field.min || v > field.max || (field.step > 0 && v % field.step != 0)) {
        r.error = QStringLiteral("wants a whole number from %1").arg(rangeText(field));
        return r;
    }
    r.value = v;
    return r;
}

// NaN and infinities are turned away before the range test. No step is checked for reals, e.g.
// highTemp 70.5 fails only because it exceeds 70.
ValueResult parseDouble(const RecordField<DeviceParam>& field, const QString& text)
{
    ValueResult r;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < field.min || v > field.max) {
        r.error = QStringLiteral("wants a number from %1").arg(rangeText(field));
        return r;
    }
    r.value = v;
    return r;
}

// Only the exact lowercase words are accepted; "1" or "True" fail.
ValueResult parseBool(const QString& text)
{
    ValueResult r;
    if (text == QLatin1String("true"))
        r.value = true;
    else if (text == QLatin1String("false"))
        r.value = false;
    else
        r.error = QStringLiteral("wants true or false");
    return r;
}

ValueResult parseDateTime(const QString& text, const QDateTime& now)
{
    ValueResult r;
    QDateTime dt;
    if (text == QLatin1String("now")) {
        // Whole seconds: that is all the logger keeps.
        dt = now.toLocalTime();
        // Drops the milliseconds, e.g. 12:00:00.700 becomes 12:00:00.
        dt.setTime(QTime(dt.time().hour(), dt.time().minute(), dt.time().second()));
    } else {
        dt = QDateTime::fromString(text, kDateTimeFormat);
        dt.setTimeSpec(Qt::LocalTime);
        // A local time skipped by a daylight-saving change comes back invalid (or shifted): the
        // same text read as a wall-clock time in UTC, which has no gaps, tells it apart from a
        // text that is no date-time at all. Date and time each must be one (24:00:00 is no time
        // of day, and would otherwise count as midnight).
        const bool shaped = text.size() == 19 && text.at(10) == QLatin1Char('T');
        const QDate wallDate = shaped ? QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")) : QDate();
        const QTime wallTime = shaped ? QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss")) : QTime();
        const bool wall = wallDate.isValid() && wallTime.isValid();
        // The text is a real date and time of day, yet as local time it is invalid or renders
        // differently. So the clock skips it.
        if (wall && (!dt.isValid() || dt.toString(kDateTimeFormat) != text)) {
            r.error = QStringLiteral("%1 does not exist in local time (a daylight-saving change skips it)").arg(text);
            return r;
        }
    }
    // This catches any text not shaped like the format, and "now" never fails here. For example,
    // "…T24:00:00" has no valid wall time, so it gets the format error, not the daylight-saving
    // one.
    if (!dt.isValid()) {
        r.error = QStringLiteral("wants a date-time yyyy-MM-ddTHH:mm:ss (local time) or now");
        return r;
    }
    if (dt.date().year() < kFirstYear || dt.date().year() > kLastYear) {
        r.error = QStringLiteral("wants a year from %1 to %2").arg(kFirstYear).arg(kLastYear);
        return r;
    }
    r.value = dt;
    return r;
}

ValueResult parseDescription(const QString& text)
{
    ValueResult r;
    int bytes = 0;
    // Text the logger cannot encode is rejected. Text that is merely too long is kept whole with a
    // warning, and the cut is left to the logger.
    if (!Loglink::canStoreDescription(text, &bytes)) {
        r.error = QStringLiteral("holds characters the logger cannot store (it keeps GBK text)");
        return r;
    }
    if (bytes > kDescriptionBytes)
        r.warning = QStringLiteral("is %1 bytes in the logger's encoding; the logger keeps the first %2")
                        .arg(bytes)
                        .arg(kDescriptionBytes);
    r.value = text;
    return r;
}

template <typename T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// The last branch takes every member type not matched above as description text.
ValueResult parseValue(const RecordField<DeviceParam>& field, const QString& text, const QDateTime& now)
{
    return std::visit(
        [&](auto member) -> ValueResult {
            using T = std::remove_reference_t<decltype(std::declval<DeviceParam>().*member)>;
            if constexpr (kIsInteger<T>)
                return parseInteger(field, text);
            else if constexpr (std::is_same_v<T, double>)
                return parseDouble(field, text);
            else if constexpr (std::is_same_v<T, bool>)
                return parseBool(text);
            else if constexpr (std::is_same_v<T, QDateTime>)
                return parseDateTime(text, now);
            else
                return parseDescription(text);
        },
        field.member);
}

} // namespace

const QVector<RecordField<DeviceParam>>& deviceParamFields()
{
    return kDeviceFields;
}

const QVector<RecordField<DataParam>>& dataParamFields()
{
    return kDataFields;
}

int deviceFieldIndex(const QString& name)
{
    // Characters outside Latin-1 become '?' here, so such a name matches no field.
    return fieldIndex(name.toLatin1().constData());
}

AssignmentResult parseAssignments(const QStringList& args, const QDateTime& now)
{
    AssignmentResult result;
    // seen is indexed like kDeviceFields. It detects repeats and records which threshold pairs
    // were given in full.
    QVector<bool> seen(kDeviceFields.size(), false);
    for (const QString& arg : args) {
        const int eq = arg.indexOf(QLatin1Char('='));
        // eq <= 0 covers both a missing '=' and an empty name, e.g. "highTemp" and "=5".
        // "highTemp=" passes on with empty text for the type parser to reject.
        if (eq <= 0) {
            result.error = QStringLiteral("\"%1\" is not FIELD=VALUE").arg(arg);
            return result;
        }
        const QString name = arg.left(eq);
        const QString text = arg.mid(eq + 1);

        const int index = fieldIndex(name.toLatin1().constData());
        if (index < 0) {
            result.error = QStringLiteral("unknown field \"%1\"").arg(name);
            return result;
        }
        const RecordField<DeviceParam>& field = kDeviceFields.at(index);
        if (field.readOnly) {
            result.error = QStringLiteral("field \"%1\" cannot be written: %2").arg(name, QLatin1String(field.readOnly));
            return result;
        }
        // Read-only fields are turned away before the repeat test, so a repeated read-only field
        // gets the read-only message.
        if (seen.at(index)) {
            result.error = QStringLiteral("field \"%1\" is given twice").arg(name);
            return result;
        }
        seen[index] = true;

        ValueResult value = parseValue(field, text, now);
        // now is cut to its whole second, matching the whole-second times parsed here. For
        // example, with now at 12:00:00.700, an appointTime of 12:00:00 is not in the past.
        if (value.error.isEmpty() && index == fieldIndex("appointTime")
            && value.value.toDateTime() < now.addMSecs(-now.time().msec()))
            value.error = QStringLiteral("the appointed start is in the past");
        if (!value.error.isEmpty()) {
            result.error = QStringLiteral("bad value \"%1\" for field \"%2\": %3").arg(text, name, value.error);
            return result;
        }
        if (!value.warning.isEmpty())
            result.warnings.append(QStringLiteral("%1 %2").arg(name, value.warning));
        // Assignments keep the order of the arguments.
        result.assignments.append({index, value.value});
    }

    // Both thresholds of a pair given: checked now. One of them alone is checked against the
    // logger's value once the settings are read (thresholdConflict).
    DeviceParam given;
    applyAssignments(result.assignments, given);
    if (!(seen.at(fieldIndex("lowTemp")) && seen.at(fieldIndex("highTemp"))))
        given.lowTemp = given.highTemp = 0;
    if (!(seen.at(fieldIndex("lowHum")) && seen.at(fieldIndex("highHum"))))
        given.lowHum = given.highHum = 0;
    const QString conflict = thresholdConflict(given);
    if (!conflict.isEmpty()) {
        result.error = conflict;
        return result;
    }

    const int deviceTime = fieldIndex("deviceTime");
    const int updateTime = fieldIndex("updateTime");
    // The added updateTime=true goes after every given assignment. An explicit updateTime is left
    // as given.
    if (seen.at(deviceTime) && !seen.at(updateTime))
        result.assignments.append({updateTime, true});
    result.ok = true;
    return result;
}

// Fields not assigned keep their current values. A later assignment to the same field overwrites
// an earlier one.
void applyAssignments(const QVector<FieldAssignment>& assignments, DeviceParam& param)
{
    for (const FieldAssignment& a : assignments) {
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(param.*member)>;
                if constexpr (kIsInteger<T>)
                    param.*member = static_cast<T>(a.value.toLongLong());
                else
                    param.*member = a.value.value<T>();
            },
            kDeviceFields.at(a.field).member);
    }
}

// One line per field in table order, read-only fields included. Each line is indented four spaces
// with the name padded to 15 characters.
QString writableFieldsHelp()
{
    QString text;
    for (const RecordField<DeviceParam>& field : kDeviceFields) {
        QString rule;
        if (field.readOnly) {
            rule = QStringLiteral("read-only: %1").arg(QLatin1String(field.readOnly));
        } else {
            rule = std::visit(
                [&](auto member) -> QString {
                    using T = std::remove_reference_t<decltype(std::declval<DeviceParam>().*member)>;
                    if constexpr (kIsInteger<T>)
                        return QStringLiteral("whole number, %1").arg(rangeText(field));
                    else if constexpr (std::is_same_v<T, double>)
                        return QStringLiteral("number, %1").arg(rangeText(field));
                    else if constexpr (std::is_same_v<T, bool>)
                        return QStringLiteral("true or false");
                    else if constexpr (std::is_same_v<T, QDateTime>)
                        return QStringLiteral("yyyy-MM-ddTHH:mm:ss (local time, years %1 to %2) or now")
                            .arg(kFirstYear)
                            .arg(kLastYear);
                    else
                        return QStringLiteral("text; the logger keeps %1 bytes of GBK").arg(kDescriptionBytes);
                },
                field.member);
        }
        if (field.meaning)
            rule += QStringLiteral("; %1").arg(QLatin1String(field.meaning));
        text += QStringLiteral("    %1%2\n").arg(QString::fromLatin1(field.name).leftJustified(15), rule);
    }
    return text;
}

// Loglink decides whether a pair is crossed; this only words the answer, and an empty string means
// no conflict.
QString thresholdConflict(const DeviceParam& param)
{
    switch (Loglink::thresholdConflict(param)) {
    case Loglink::ThresholdConflict::Temperature:
        return QStringLiteral("the low temperature threshold (lowTemp %1) is above the high one (highTemp %2)")
            .arg(param.lowTemp)
            .arg(param.highTemp);
    case Loglink::ThresholdConflict::Humidity:
        return QStringLiteral("the low humidity threshold (lowHum %1) is above the high one (highHum %2)")
            .arg(param.lowHum)
            .arg(param.highHum);
    case Loglink::ThresholdConflict::None:
        break;
    }
    return QString();
}
