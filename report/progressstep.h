#pragma once

#include "exportresult.h"

// Calls an ExportProgress every so often over a loop of `total` steps.
class ProgressStep
{
public:
    ProgressStep(const ExportProgress& progress, qint64 total, qint64 every = 4096)
        : m_progress(progress), m_total(total), m_every(every) {}

    // False when the caller asked to stop.
    bool step(qint64 done)
    {
        if (done < m_next)
            return true;
        m_next = done + m_every;
        return report(done);
    }
    bool report(qint64 done)
    {
        if (m_progress.progress)
            m_progress.progress(done, m_total);
        return !(m_progress.cancelled && m_progress.cancelled());
    }
    void finish()
    {
        if (m_progress.progress)
            m_progress.progress(m_total, m_total);
    }

private:
    const ExportProgress& m_progress;
    qint64 m_total;
    qint64 m_every;
    qint64 m_next = 0;
};
