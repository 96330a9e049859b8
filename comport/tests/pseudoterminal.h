#pragma once

#include <QByteArray>
#include <QString>

// A raw pseudo-terminal pair: the code under test opens the slave by its path, the test
// plays the far end on the master.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // Writes to the master, as the far end would.
    bool send(const QByteArray& bytes);
    // Everything the master has received so far (reads what is waiting, never blocks).
    QByteArray received();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_received;
};
