#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

class QIODevice;

// Writes JSON text to a device as it goes, through a small buffer, so that a download of a
// million records never becomes one document in memory. Commas are placed by the writer;
// the caller only opens, names and closes.
class JsonWriter
{
public:
    explicit JsonWriter(QIODevice* out);
    ~JsonWriter();

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(const char* name);

    void value(qint64 v);
    void value(double v);   // shortest text that reads back as the same double; null if not finite
    void value(bool v);
    void value(const QDateTime& v); // "yyyy-MM-ddTHH:mm:ss" as held (local time), null if invalid
    void value(const QString& v);
    void value(const char*) = delete; // would silently become a bool
    void null();
    // A line break before the next value or closing bracket, for readers of the raw text.
    void newline();
    // Ends the document's last line.
    void finishLine();

    // Writes out what is buffered. False once a write to the device has failed.
    bool flush();
    bool ok() const { return m_ok; }

    static QByteArray formatDouble(double v);
    static QByteArray formatDateTime(const QDateTime& v); // empty if invalid
    static QByteArray escapeString(const QString& v);     // with the quotes

private:
    void separate();
    void breakPending();
    void append(const char* data, int size);
    void append(const QByteArray& data) { append(data.constData(), data.size()); }

    QIODevice* m_out;
    QByteArray m_buffer;
    QVector<bool> m_first; // per open container: no element written yet
    bool m_afterKey = false;
    bool m_break = false;
    bool m_ok = true;
};
