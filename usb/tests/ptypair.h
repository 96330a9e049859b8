#pragma once

#include <QString>

// A raw pseudo-terminal pair standing in for a logger's serial device: the code under test
// opens the slave by its path; the master end stays open for the pair's lifetime.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
