// What download adds to its output beyond the logger's records: the summary, and the history
// entry made with --save.
#include "clirunner.h"

#include "exportoutput.h"
#include "historycommands.h"
#include "jsonwriter.h"

#include <download.h>
#include <historystore.h>
#include <loglink.h>
#include <summary.h>

#include <QDir>

void CliRunner::prepareDownload()
{
    m_download = std::make_unique<Download>(Download::fromRecords(m_link->getDeviceParam(), m_link->getDataParam(),
                                                                   m_link->getDataStore()));
    m_summary = std::make_unique<Summary>(Summary::compute(*m_download));
    if (!m_options.save)
        return;
    m_saved = std::make_unique<HistorySaveResult>(HistoryStore::save(*m_download, historyDirOf(m_options)));
    if (m_saved->ok) {
        for (const QString& older : m_saved->replacedPaths)
            warn(QStringLiteral("the history held an earlier download of the same recording, %1; the new one "
                                "replaced it")
                     .arg(QDir::toNativeSeparators(older)));
    }
}

void CliRunner::writeDownloadExtras(JsonWriter& w) const
{
    w.newline();
    w.key("summary");
    writeSummaryJson(w, *m_download, *m_summary);
    if (m_saved && m_saved->ok) {
        w.newline();
        w.key("history");
        w.beginObject();
        w.key("file");
        w.value(QDir::toNativeSeparators(m_saved->filePath));
        w.key("replaced");
        w.beginArray();
        for (const QString& older : m_saved->replacedPaths)
            w.value(QDir::toNativeSeparators(older));
        w.endArray();
        w.endObject();
    }
}
