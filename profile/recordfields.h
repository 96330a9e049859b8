#pragma once

#include <records.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <variant>

// A member of one of the device records, reachable by its name. The field tables below list
// every member of DeviceParam and DataParam in declaration order; the JSON output and the
// FIELD=VALUE input of the tool both go through them, so a name means the same in both.
template <typename Record>
using FieldMember = std::variant<quint8 Record::*, qint8 Record::*, quint16 Record::*, quint32 Record::*,
                                 int Record::*, double Record::*, bool Record::*, QDateTime Record::*,
                                 QString Record::*>;

template <typename Record>
struct RecordField
{
    const char* name;
    FieldMember<Record> member;
    // Input rules (DeviceParam only). A field with readOnly set cannot be written; the text
    // says why. Numbers must lie in [min, max] and be a multiple of step when step > 0.
    const char* readOnly = nullptr;
    double min = 0;
    double max = 0;
    int step = 0;
    const char* meaning = nullptr; // unit or codes, for the help text
};

const QVector<RecordField<DeviceParam>>& deviceParamFields();
const QVector<RecordField<DataParam>>& dataParamFields();
// The index of a field in deviceParamFields(), -1 for an unknown name.
int deviceFieldIndex(const QString& name);

// One parsed FIELD=VALUE: the index of the field in deviceParamFields() and its value.
struct FieldAssignment
{
    int field = -1;
    QVariant value; // qlonglong, double, bool, QDateTime or QString after parsing
};

struct AssignmentResult
{
    bool ok = false;
    QString error;         // names the field or value at fault
    QStringList warnings;  // accepted, but the logger will not keep it as typed
    QVector<FieldAssignment> assignments;
};

// The date-time form of the tool, for output and input: local time without offset.
extern const QString kDateTimeFormat;

// Parses and checks FIELD=VALUE arguments against the write rules. now stands in for the
// value "now" of the date-time fields and is the earliest appointed start accepted. A clock
// value given without updateTime also sets updateTime to true, since the logger ignores the
// clock value otherwise.
AssignmentResult parseAssignments(const QStringList& args, const QDateTime& now);

// Sets the parsed fields on a copy of the settings.
void applyAssignments(const QVector<FieldAssignment>& assignments, DeviceParam& param);

// The input rules of the writable fields, one line each, for the help text.
QString writableFieldsHelp();

// Why these thresholds cannot be written (a low threshold above its high one), empty if they can.
QString thresholdConflict(const DeviceParam& param);
