#pragma once

#include <profile.h>
#include <records.h>

class JsonWriter;
class QIODevice;

// The device records as JSON: one object each, keyed by member name.
void writeDeviceParam(JsonWriter& w, const DeviceParam& param);
void writeDataParam(JsonWriter& w, const DataParam& param);
// The samples of the store as an array of {"time","temperature","humidity"}, one per line.
void writeSamples(JsonWriter& w, const DataStore& store);
// The marks of the store, in the same form.
void writeMarks(JsonWriter& w, const DataStore& store);

// The name of a request of the download, as the output lists it ("markData"); empty for none.
QString downloadRequestName(quint8 id);
// The names of these requests as a JSON array of strings.
void writeRequestNames(JsonWriter& w, const QList<quint8>& ids);

// The fields a logger does not hold as written: {FIELD: {"wanted": x, "got": y}, ...}, {} for none.
void writeMismatches(JsonWriter& w, const QVector<Profile::Mismatch>& mismatches);
