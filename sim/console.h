#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// The console of logger-sim: command lines from standard input and the stop signals (SIGINT,
// SIGTERM), both delivered through the event loop.
class Console : public QObject
{
    Q_OBJECT
public:
    explicit Console(QObject* parent = nullptr);
    ~Console() override;

    // False when the stop signals could not be caught (the process then dies on them).
    bool start();

signals:
    void lineReceived(const QString& line);
    void inputClosed();
    void stopRequested();

private:
    void onInput();
    void onSignal();

    QSocketNotifier* m_input = nullptr;
    QSocketNotifier* m_signal = nullptr;
    QByteArray m_pending;
};
