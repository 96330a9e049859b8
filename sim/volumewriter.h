#pragma once

#include "logsim_global.h"
#include "samplestore.h"

#include <QByteArray>
#include <QString>

// The logger's storage volume: a directory holding one sample file as the logger keeps it.
// UTF-8 with a byte-order mark (so the degree sign reads right on any PC), a header line naming
// the unit, then one row per sample, "yyyy/MM/dd  hh:mm:ss,t,h" with CRLF line ends and the
// temperature in the header's unit. While the volume is absent its directory holds no sample
// file (and is removed if this writer created it).
class LOGSIM_EXPORT VolumeWriter
{
public:
    VolumeWriter(const QString& dir, const QString& fileName);

    QString dir() const { return m_dir; }
    QString filePath() const;
    bool isMounted() const { return m_mounted; }
    QString errorString() const { return m_error; }

    // The volume appears: writes the whole file from the store.
    bool mount(const SampleStore& store, quint8 unit, bool withHumidity);
    // The volume goes away.
    void unmount();
    // Writes the whole file again (the unit changed). Does nothing while unmounted.
    bool rewrite(const SampleStore& store, quint8 unit, bool withHumidity);
    // Adds one row at the end. Does nothing while unmounted.
    bool append(const Sample& sample, quint8 unit, bool withHumidity);

    static QByteArray header(quint8 unit);
    // One row with its CRLF; appended to out.
    static void formatRow(QByteArray& out, const Sample& sample, quint8 unit, bool withHumidity);

private:
    bool writeAll(const SampleStore& store, quint8 unit, bool withHumidity);
    bool writeAllTo(const QString& path, const SampleStore& store, quint8 unit, bool withHumidity);

    QString m_dir;
    QString m_fileName;
    bool m_mounted = false;
    bool m_createdDir = false;
    QString m_error;
};
