#pragma once

#include "recordfields.h"

#include <records.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A configuration profile: the writable settings of a logger as a small JSON file, so that many
// loggers can be set alike.
//
//   {"format": "logdesk-profile", "version": 1, "unit": 0, "highTemp": 8, "lowTemp": 2, ...}
//
// The settings go by the field names of the command-line tool (deviceParamFields()). A profile
// never holds the serial number or the clock; the device ID only when asked for.
namespace Profile {

constexpr int kVersion = 1;
extern const char* const kFormat;

// The fields a profile may hold, in the order a saved profile lists them.
const QStringList& fieldNames();

struct ParseResult
{
    bool ok = false;
    QString error;          // names the field at fault
    QStringList arguments;  // the settings as FIELD=VALUE, in the form the write rules take
};

// Checks a profile's text: the format and version, every field known, of the right type and
// within the write rules, no crossed thresholds.
ParseResult parse(const QByteArray& json);
// The same for a file; an unreadable file is an error naming it.
ParseResult read(const QString& path);

// The profile's settings, overlaid by fields given on the command line (which win), checked as
// one write: the assignments to apply, or an error naming the field.
AssignmentResult assignments(const QStringList& profileArguments, const QStringList& lineArguments,
                             const QDateTime& now);

// The profile of these settings; the description only when there is one.
QByteArray toJson(const DeviceParam& param, bool withDeviceId);
// Writes it to path through a temporary file renamed into place. False with a sentence on failure.
bool save(const QString& path, const DeviceParam& param, bool withDeviceId, QString* error);

// A setting the logger does not hold as it was written.
struct Mismatch
{
    QString field;
    QVariant wanted;
    QVariant got;
};

// Compares the written fields with the settings read back. The clock and the write flags are not
// compared: the logger keeps neither as sent.
QVector<Mismatch> compare(const QVector<FieldAssignment>& written, const DeviceParam& readBack);

} // namespace Profile
