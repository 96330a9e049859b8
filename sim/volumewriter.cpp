/*
 * Renders the sample store as the volume's CSV text and keeps that file in step with whether the
 * volume is mounted. mount writes the whole file. When the directory is missing, it fills a
 * staging directory and renames it into place; otherwise it writes into the existing directory,
 * provided no file of that name is already there. unmount deletes the file, and the directory too
 * if this writer made it. rewrite and append act only while mounted, and full writes go through
 * QSaveFile in chunks of about 64 KiB. Open, commit and mount failures leave their reason in
 * m_error.
 */
#include "volumewriter.h"

#include "logsim_log.h"
#include "simwire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>

namespace {

// Buffered rows are written to the file once the chunk reaches 65536 bytes.
constexpr int kFlushSize = 1 << 16;

// Writes v as exactly two digits, which holds only for v from 0 to 99.
void put2(char*& p, int v)
{
    *p++ = char('0' + v / 10);
    *p++ = char('0' + v % 10);
}

// Tenths as a decimal with one digit after the point: -123 gives "-12.3".
void putTenths(char*& p, int tenths)
{
    // The sign goes first and the magnitude is formatted after it: -5 gives "-0.5", because the
    // do-while writes the whole part even when it is 0.
    if (tenths < 0) {
        *p++ = '-';
        tenths = -tenths;
    }
    // Whole-part digits are collected lowest first and copied out in reverse.
    char digits[12];
    int n = 0;
    int whole = tenths / 10;
    do {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (n)
        *p++ = digits[--n];
    *p++ = '.';
    *p++ = char('0' + tenths % 10);
}

// Example: 215 tenths Celsius gives 7070 hundredths, and (7070+5)/10 = 707, so 70.7. Example: -200
// gives -400, and -((400+5)/10) = -40, so -4.0.
int toDisplayTenths(int celsiusTenths, quint8 unit)
{
    if (!unit)
        return celsiusTenths;
    // F = C * 9 / 5 + 32, rounded half away from zero in tenths.
    const int scaled = celsiusTenths * 18 + 3200; // hundredths of a degree Fahrenheit
    return scaled >= 0 ? (scaled + 5) / 10 : -((-scaled + 5) / 10);
}

} // namespace

VolumeWriter::VolumeWriter(const QString& dir, const QString& fileName) : m_dir(dir), m_fileName(fileName)
{
}

QString VolumeWriter::filePath() const
{
    return QDir(m_dir).filePath(m_fileName);
}

QByteArray VolumeWriter::header(quint8 unit)
{
    // A nonzero unit selects U+2109 (degree Fahrenheit), zero selects U+2103 (degree Celsius).
    const QString text = QStringLiteral("Time,Temperature(%1),Humidity(%RH)\r\n")
                             .arg(unit ? QChar(0x2109) : QChar(0x2103));
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void VolumeWriter::formatRow(QByteArray& out, const Sample& sample, quint8 unit, bool withHumidity)
{
    // A row is at most a few dozen bytes, so a fixed 64-byte buffer holds it before it is appended
    // in one call.
    char row[64];
    char* p = row;
    const SimWire::CalendarTime t = SimWire::fromNaive(sample.time);
    // The year is clamped and split into two two-digit halves, so it always takes four digits:
    // 2024 gives "20" then "24".
    const int year = qBound(0, t.year, 9999);
    put2(p, year / 100);
    put2(p, year % 100);
    *p++ = '/';
    put2(p, t.month);
    *p++ = '/';
    put2(p, t.day);
    *p++ = ' ';
    *p++ = ' ';
    put2(p, t.hour);
    *p++ = ':';
    put2(p, t.minute);
    *p++ = ':';
    put2(p, t.second);
    *p++ = ',';
    putTenths(p, toDisplayTenths(sample.temp, unit));
    *p++ = ',';
    // Without humidity the column is still written, as 0.0.
    putTenths(p, withHumidity ? sample.hum : 0);
    *p++ = '\r';
    *p++ = '\n';
    out.append(row, int(p - row));
}

bool VolumeWriter::mount(const SampleStore& store, quint8 unit, bool withHumidity)
{
    // Mounting twice is a no-op that reports success and writes nothing.
    if (m_mounted)
        return true;
    QDir dir(m_dir);
    if (!dir.exists()) {
        // A volume appears with its files: the folder is made beside under another name, filled
        // and moved into place whole, so a reader never finds it without its sample file.
        const QString parent = QFileInfo(m_dir).absolutePath();
        // For a volume directory ".../vol" the staging directory is ".../.vol.mounting" beside it.
        const QString staging = QDir(parent).filePath(QStringLiteral(".%1.mounting").arg(QFileInfo(m_dir).fileName()));
        QDir(staging).removeRecursively(); // left over from a run that ended in the middle
        if (!QDir().mkpath(staging)) {
            m_error = QStringLiteral("cannot create the volume directory %1").arg(m_dir);
            qCWarning(lcSim).noquote() << "VolumeWriter::mount" << m_error;
            return false;
        }
        if (!writeAllTo(QDir(staging).filePath(m_fileName), store, unit, withHumidity)
            || !QDir().rename(staging, m_dir)) {
            // Keeps the message writeAllTo set, if any, and otherwise uses a generic one for the
            // rename failure.
            if (m_error.isEmpty())
                m_error = QStringLiteral("cannot create the volume directory %1").arg(m_dir);
            qCWarning(lcSim).noquote() << "VolumeWriter::mount" << m_error;
            QDir(staging).removeRecursively();
            return false;
        }
        // Remembered so unmount removes the directory again, and only the one this writer made.
        m_createdDir = true;
        m_mounted = true;
        qCDebug(lcSim).noquote() << "VolumeWriter::mount" << filePath();
        return true;
    }
    // Our own file is removed on every unmount, so one already there belongs to someone else.
    if (QFileInfo::exists(filePath())) {
        m_error = QStringLiteral("%1 already exists; not overwriting it").arg(filePath());
        qCWarning(lcSim).noquote() << "VolumeWriter::mount" << m_error;
        return false;
    }
    // The existing directory receives the file directly; writeAll records its own error.
    if (!writeAll(store, unit, withHumidity))
        return false;
    m_mounted = true;
    qCDebug(lcSim).noquote() << "VolumeWriter::mount" << filePath();
    return true;
}

void VolumeWriter::unmount()
{
    if (!m_mounted)
        return;
    // The file removal's result is not checked, and the writer counts as unmounted either way.
    m_mounted = false;
    QFile::remove(filePath());
    if (m_createdDir) {
        // rmdir fails on a non-empty directory, so anything else placed there keeps it in place.
        QDir().rmdir(m_dir); // only when empty: never take anything but our own file away
        m_createdDir = false;
    }
    qCDebug(lcSim).noquote() << "VolumeWriter::unmount" << m_dir;
}

bool VolumeWriter::rewrite(const SampleStore& store, quint8 unit, bool withHumidity)
{
    // While unmounted this reports success without touching the disk.
    return !m_mounted || writeAll(store, unit, withHumidity);
}

bool VolumeWriter::writeAll(const SampleStore& store, quint8 unit, bool withHumidity)
{
    return writeAllTo(filePath(), store, unit, withHumidity);
}

bool VolumeWriter::writeAllTo(const QString& path, const SampleStore& store, quint8 unit, bool withHumidity)
{
    // Written beside and moved into place, so a reader never sees half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        qCWarning(lcSim).noquote() << "VolumeWriter::writeAll" << m_error;
        return false;
    }
    QByteArray chunk = header(unit);
    // The extra 64 bytes let the row that crosses the threshold fit without growing the buffer.
    chunk.reserve(kFlushSize + 64);
    for (const Sample& s : store.samples()) {
        formatRow(chunk, s, unit, withHumidity);
        if (chunk.size() >= kFlushSize) {
            file.write(chunk);
            chunk.resize(0);
        }
    }
    // Writes whatever is left, or just the header when the store is empty.
    file.write(chunk);
    if (!file.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        qCWarning(lcSim).noquote() << "VolumeWriter::writeAll" << m_error;
        return false;
    }
    return true;
}

bool VolumeWriter::append(const Sample& sample, quint8 unit, bool withHumidity)
{
    if (!m_mounted)
        return true;
    QFile file(filePath());
    // Opened per call in append mode, so each row lands after whatever the file already holds.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_error = QStringLiteral("cannot append to %1: %2").arg(filePath(), file.errorString());
        qCWarning(lcSim).noquote() << "VolumeWriter::append" << m_error;
        return false;
    }
    QByteArray row;
    formatRow(row, sample, unit, withHumidity);
    // Success means every byte of the row was written.
    return file.write(row) == row.size();
}
