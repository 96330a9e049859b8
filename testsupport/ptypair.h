#pragma once

#include <QByteArray>
#include <QString>

// A raw pseudo-terminal pair standing in for a serial device: the code under test opens the slave
// by its path, the test plays the far end on the master. Both ends stay open for the pair's
// lifetime, so the slave never hangs up under the code under test.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    // Non-blocking, for a QSocketNotifier of a test that reads the master itself.
    int masterFd() const { return m_master; }

    // Closes the master, as a device that goes away does: the slave's reads fail from now on.
    void hangUp();
    // Writes to the master, as the far end would; false when not everything could be written.
    bool send(const QByteArray& bytes);
    // What is waiting on the master now (never blocks).
    QByteArray readAvailable();
    // Everything the master has received so far: what received() saw before plus what is waiting.
    QByteArray received();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_received;
};
