/*
 * Turns device records, samples, marks, request ids and profile mismatches into JSON through a
 * JsonWriter. Device and data records are written from a field table, in which each entry pairs a
 * key with a pointer to a member, and one generic writer walks that table in order. The sample and
 * mark arrays share one per-item writer that starts each object on a new line. Each write function
 * emits one complete JSON value, so the caller places it after a key or inside an array.
 */
#include "recordoutput.h"

#include "jsonwriter.h"
#include "recordfields.h"

#include <downloadpolicy.h>

#include <type_traits>

namespace {

// field.member is a variant of member pointers, so the visitor lambda is instantiated once for
// each member type in the table.
template <typename Record>
void writeRecord(JsonWriter& w, const Record& record, const QVector<RecordField<Record>>& fields)
{
    w.beginObject();
    for (const RecordField<Record>& field : fields) {
        w.key(field.name);
        std::visit(
            [&](auto member) {
                const auto& v = record.*member;
                using T = std::decay_t<decltype(v)>;
                // Integers of any width go out as qint64, so one writer overload serves them all.
                // bool is excluded so it reaches its own overload instead of becoming a number.
                if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
                    w.value(qint64(v));
                else
                    w.value(v);
            },
            field.member);
    }
    w.endObject();
}

void writeSample(JsonWriter& w, const QDateTime& time, double temperature, double humidity)
{
    w.newline();
    w.beginObject();
    w.key("time");
    w.value(time);
    w.key("temperature");
    w.value(temperature);
    w.key("humidity");
    w.value(humidity);
    w.endObject();
}

} // namespace

void writeDeviceParam(JsonWriter& w, const DeviceParam& param)
{
    writeRecord(w, param, deviceParamFields());
}

void writeDataParam(JsonWriter& w, const DataParam& param)
{
    writeRecord(w, param, dataParamFields());
}

void writeSamples(JsonWriter& w, const DataStore& store)
{
    // Only indices present in all three vectors are written. With 5 times, 5 temperatures and 4
    // humidities, n is 4 and the fifth time is dropped.
    const int n = qMin(store.times.size(), qMin(store.temperatures.size(), store.humidities.size()));
    w.beginArray();
    for (int i = 0; i < n; ++i)
        writeSample(w, store.times.at(i), store.temperatures.at(i), store.humidities.at(i));
    if (n > 0)
        w.newline();
    w.endArray();
}

void writeMarks(JsonWriter& w, const DataStore& store)
{
    w.beginArray();
    for (const MarkRecord* mark : store.marks)
        writeSample(w, mark->time, mark->temperature, mark->humidity);
    if (!store.marks.isEmpty())
        w.newline();
    w.endArray();
}

QString downloadRequestName(quint8 id)
{
    return DownloadPolicy::requestName(id);
}

void writeRequestNames(JsonWriter& w, const QList<quint8>& ids)
{
    w.beginArray();
    for (quint8 id : ids)
        w.value(downloadRequestName(id));
    w.endArray();
}

void writeMismatches(JsonWriter& w, const QVector<Profile::Mismatch>& mismatches)
{
    // The JSON type follows the variant's runtime type. Any type not listed, including a plain
    // int, is written as its string form.
    const auto write = [&](const QVariant& v) {
        switch (v.userType()) {
        case QMetaType::LongLong:
            w.value(qint64(v.toLongLong()));
            break;
        case QMetaType::Double:
            w.value(v.toDouble());
            break;
        case QMetaType::Bool:
            w.value(v.toBool());
            break;
        case QMetaType::QDateTime:
            w.value(v.toDateTime());
            break;
        default:
            w.value(v.toString());
            break;
        }
    };
    w.beginObject();
    for (const Profile::Mismatch& m : mismatches) {
        // name keeps the Latin-1 bytes alive while key() reads their pointer.
        const QByteArray name = m.field.toLatin1();
        w.key(name.constData());
        w.beginObject();
        w.key("wanted");
        write(m.wanted);
        w.key("got");
        write(m.got);
        w.endObject();
    }
    w.endObject();
}
