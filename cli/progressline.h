#pragma once

#include <QElapsedTimer>
#include <QString>

class QIODevice;

// One line of progress on standard error, rewritten in place, shown only when standard error is
// a terminal: never on a pipe or in a file, and never on standard output.
class ProgressLine
{
public:
    explicit ProgressLine(QIODevice* err);
    ~ProgressLine();

    // Shows the text, at most ten times a second unless force is set.
    void show(const QString& text, bool force = false);
    // Erases the line, so messages after it start clean.
    void clear();

    bool enabled() const { return m_enabled; }
    // Whether standard error is a terminal.
    static bool stderrIsTerminal();

private:
    QIODevice* m_err;
    bool m_enabled;
    bool m_shown = false;
    QElapsedTimer m_since;
};
