#pragma once

#include "logsim_global.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The logger's end of a pseudo-terminal: the master side, raw and non-blocking, read through a
// socket notifier. The slave side is what a client opens as the logger's serial port; it is
// kept open here too, so the line does not hang up between clients.
class LOGSIM_EXPORT PtyEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit PtyEndpoint(QObject* parent = nullptr);
    ~PtyEndpoint() override;

    bool open();
    // Serves the master of a pseudo-terminal made elsewhere (a test bed that presents it as a
    // device node): a duplicate of masterFd is kept, the caller keeps its own. slavePath is what
    // clients open.
    bool adopt(int masterFd, const QString& slavePath);
    void close();
    bool isOpen() const { return m_master >= 0; }
    // The path a client opens, for example /dev/pts/5.
    QString slavePath() const { return m_slavePath; }
    QString errorString() const { return m_error; }

    // Sends the bytes with one write; the rest follows as soon as the line takes it.
    bool write(const QByteArray& bytes);

signals:
    void received(const QByteArray& bytes);

private:
    void watchMaster();
    void onReadable();
    void onWritable();
    void flush();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
    QByteArray m_pending;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
};
