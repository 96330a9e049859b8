#pragma once

#include "command.h"
#include "instrum_global.h"

#include <QObject>
#include <memory>

class SerialDevice;
class CommandPump;

// Command-pump base of an instrument driver. Queues Command objects and makes them due one at a
// time through nextCommand; the default nextCommand writes the frame to the transport and waits
// for response(). Every burst the transport delivers goes to decodeFrame. Everything runs on the
// thread that owns the object, driven by timers.
//
// Retries: a command whose reply does not come within its time-out, or that is answered with
// ResponseFailure, is sent again, up to three attempts in all. When the last attempt fails, the
// rest of its sequence (everything up to the next marker, see isMarker) is skipped; the marker
// still reaches nextCommand. lastSequenceOk() tells the slots behind a marker whether every
// command of its sequence succeeded.
class INSTRUM_EXPORT Instrum : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxAttempts = 3;

    explicit Instrum(QObject* parent = nullptr);
    ~Instrum() override;

    virtual bool open();
    virtual void close();
    virtual bool isHaveValidPort() const;
    virtual void initCommands();

    // Queues a command to be sent once; the pump owns it from now on.
    void addOnceCommand(Command* command);
    // Queues a command that is sent again each time the queue of once-commands runs empty.
    void addLoopCommand(Command* command);

    bool actived() const;

    // False when a command of the sequence closed by the latest marker (or of the one the marker
    // in flight closes) failed, the marker's own failure included.
    bool lastSequenceOk() const;

    // Number of commands waiting, the one in flight not counted.
    int pendingCount() const;

signals:
    void opened();
    void closed();
    void arrival(bool isHaveValidPort);
    void removed(bool isHaveValidPort);

protected slots:
    // Called when a command is due. The default writes its frame to the transport and starts
    // its time-out.
    virtual void nextCommand(Command* command, Pump::PoolMode mode);

protected:
    virtual void initConnect();
    // Called once for every burst the transport delivers while a command is in flight or not.
    virtual void decodeFrame(const QByteArray& frame);
    // Closes (or retries) the command in flight.
    void response(Pump::ResponseResult result);
    // Whether a command ends a sequence. Markers are handled by nextCommand overrides and never
    // written; they are not retried and are never skipped.
    virtual bool isMarker(const Command& command) const;
    // Called once for every command that is no marker when it ends: answered (ok), or failed
    // after its last attempt, skipped after a failure in its sequence, or dropped when the
    // transport closed. The command is deleted soon after; the default does nothing.
    virtual void commandDone(const Command& command, bool ok);

    SerialDevice* m_device = nullptr;
    bool m_active = false;

private:
    friend class CommandPump;
    std::unique_ptr<CommandPump> m_pump;
};
