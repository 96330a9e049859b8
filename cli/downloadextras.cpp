// What download adds to its output beyond the logger's records: the summary, and the history
// entry made with --save.
#include "clirunner.h"

#include "centralcommands.h"
#include "exportoutput.h"
#include "historycommands.h"
#include "jsonwriter.h"
#include "progressline.h"

#include <centralstore.h>
#include <download.h>
#include <downloadpolicy.h>
#include <historystore.h>
#include <loglink.h>
#include <summary.h>

#include <QDir>

// Creates the progress line on the error stream. When it reports itself disabled, nothing is
// connected and the download shows no progress. The lambdas hold a raw pointer to the ProgressLine
// and are tied to this object's lifetime, so m_progress must stay in place for as long as m_link
// can emit these signals.
void CliRunner::showDownloadProgress()
{
    m_progress = std::make_unique<ProgressLine>(m_err);
    if (!m_progress->enabled())
        return;
    ProgressLine* line = m_progress.get();
    connect(m_link, &Loglink::downloadProgress, this, [line](int done, int total) {
        line->show(QStringLiteral("reading the logger: request %1 of %2").arg(done).arg(total), true);
    });
    // The number shown is attempts minus attempt: attempt 5 of 30 reads as 25 s left.
    connect(m_link, &Loglink::volumeWait, this, [line](int attempt, int attempts) {
        line->show(QStringLiteral("waiting for the logger's volume: %1 s left").arg(attempts - attempt), true);
    });
}

// Must run before writeDownloadExtras, which dereferences m_finished without checking it. The
// download goes into the history only with --save, because otherwise an empty folder is passed to
// DownloadPolicy::finish.
void CliRunner::prepareDownload()
{
    // Clears the progress line before the row count goes to the same stream. The count is the size
    // of the link's temperature list.
    if (m_progress && m_progress->enabled()) {
        m_progress->clear();
        m_err->write(QStringLiteral("logdesk-cli: %1 rows imported\n").arg(m_link->getDataStore().temperatures.size()).toUtf8());
    }
    m_finished = std::make_unique<FinishedDownload>(
        DownloadPolicy::finish(*m_link, m_options.save ? historyDirOf(m_options) : QString()));
    // Replacement warnings and the upload follow only a stored download. Otherwise m_upload stays
    // empty, and writeDownloadExtras then leaves the upload out.
    if (m_finished->store == DownloadStore::Stored) {
        for (const QString& older : m_finished->saved.replacedPaths)
            warn(QStringLiteral("the history held an earlier download of the same recording, %1; the new one "
                                "replaced it")
                     .arg(QDir::toNativeSeparators(older)));
        if (!databaseOf(m_options).isEmpty())
            m_upload = std::make_unique<CentralSendOutcome>(
                sendToDatabase(m_options, m_finished->download, m_finished->summary, m_finished->saved, m_err));
    }
}

// The summary is always written. The history entry and the upload result are written only when
// prepareDownload produced them.
void CliRunner::writeDownloadExtras(JsonWriter& w) const
{
    w.newline();
    w.key("summary");
    writeSummaryJson(w, m_finished->download, m_finished->summary);
    if (m_finished->store == DownloadStore::Stored) {
        w.newline();
        writeHistorySavedJson(w, m_finished->saved);
    }
    if (m_upload) {
        w.newline();
        writeUploadJson(w, *m_upload);
    }
}
