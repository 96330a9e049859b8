#pragma once

#include "ptypair.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// Plays the logger on the master side of a pseudo-terminal. Loglink opens the slave side by
// path. Whole request frames are collected and answered: by default with the reply stored for
// the request's id, or by a test's own responder.
class FakeLogger : public QObject
{
    Q_OBJECT
public:
    explicit FakeLogger(QObject* parent = nullptr);
    ~FakeLogger() override;

    bool start();
    QString slavePath() const { return m_pty.slavePath(); }

    // Default reply payloads by command id (the frame is built around them).
    QMap<quint8, QByteArray> replies;
    // When set, decides the chunk written for a request; an empty chunk stays silent.
    std::function<QByteArray(const QByteArray& request, int index)> responder;
    // Every request frame received, in order.
    QList<QByteArray> requests;

    static QByteArray frame(const QByteArray& payload);
    static quint8 idOf(const QByteArray& frame) { return frame.size() > 3 ? quint8(frame[3]) : 0; }
    QList<quint8> requestIds() const;
    void write(const QByteArray& chunk);

signals:
    void requestReceived(const QByteArray& frame);

private:
    void readMaster();

    PtyPair m_pty;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_buffer;
};
