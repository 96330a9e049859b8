#include "progressline.h"

#include <QIODevice>

ProgressLine::ProgressLine(QIODevice* err) : m_err(err), m_enabled(err && stderrIsTerminal())
{
}

ProgressLine::~ProgressLine()
{
    clear();
}

void ProgressLine::show(const QString& text, bool force)
{
    if (!m_enabled)
        return;
    if (m_shown && !force && m_since.isValid() && m_since.elapsed() < 100)
        return;
    m_since.start();
    // Back to the start of the line, the text, then erase what an older, longer text left.
    m_err->write("\r" + text.toUtf8() + "\x1b[K");
    m_shown = true;
}

void ProgressLine::clear()
{
    if (m_enabled && m_shown)
        m_err->write("\r\x1b[K");
    m_shown = false;
}
