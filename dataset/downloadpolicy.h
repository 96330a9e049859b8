#pragma once

#include "dataset_global.h"

#include "download.h"
#include "historystore.h"
#include "summary.h"

#include <loglink.h>

#include <QList>
#include <QString>
#include <QStringList>

// How a download ended, before anything was judged or stored.
enum class DownloadEnd : quint8 {
    Read = 0,     // samples were imported
    Empty,        // every request answered that mattered, but the logger held no samples
    Cancelled,    // stopped before its samples were imported
    NotAnswered,  // the store information went unanswered: nothing was imported
    ImportFailed, // the samples could not be imported (FinishedDownload::import says why)
};

// What became of the download in the history.
enum class DownloadStore : quint8 {
    NotAsked = 0, // no history folder was given
    Stored,       // saved (FinishedDownload::saved has the file and what it replaced)
    Refused,      // the settings or the alarm information went unanswered: never stored
    NoSamples,    // nothing to store
    Failed,       // saving failed (FinishedDownload::saved has the error kind and sentence)
};

// Everything a front end needs from the link once a download has ended.
struct DATASET_EXPORT DownloadFacts
{
    Loglink::DownloadOutcome outcome = Loglink::DownloadOutcome::None;
    Loglink::ImportReport import;
    QList<quint8> unanswered; // ids of the requests that got no answer
    DeviceParam device;
    DataParam data;
    DataStore store;

    static DownloadFacts fromLink(Loglink& link);
};

// One finished download: built, judged and, when asked and allowed, stored. Sentences are English
// (logs, the command line); views word their own texts from the kinds.
struct DATASET_EXPORT FinishedDownload
{
    DownloadEnd end = DownloadEnd::Empty;
    Loglink::ImportReport import;
    QList<quint8> unanswered;
    int announced = 0;        // samples the logger announced

    Download download;        // the samples and records (Read and Empty only)
    Summary summary;          // judged by the recording's own facts
    bool limitsKnown = false; // the settings and the alarm information were read: a verdict exists
    bool storable = false;    // may enter the history

    DownloadStore store = DownloadStore::NotAsked;
    HistorySaveResult saved;

    QString errorText;        // why the download failed, or why it was not stored; empty when neither
    QStringList warnings;     // what the user should know about a download that worked

    bool hasSamples() const { return end == DownloadEnd::Read && !download.isEmpty(); }
};

// The one rule for a finished download, shared by the window, `download` and `watch`.
class DATASET_EXPORT DownloadPolicy
{
public:
    // Builds the download from the facts, judges it, and saves it into historyFolder when that is
    // not empty and the download may be stored.
    static FinishedDownload finish(const DownloadFacts& facts, const QString& historyFolder = QString());
    static FinishedDownload finish(Loglink& link, const QString& historyFolder = QString())
    {
        return finish(DownloadFacts::fromLink(link), historyFolder);
    }

    // A download may be stored only when every request was answered: a request that went unanswered
    // leaves its part of the records as an earlier read left them.
    static bool mayStore(const QList<quint8>& unanswered);
    // The recording can be judged only with its alarm information and the settings read.
    static bool limitsKnown(const QList<quint8>& unanswered);

    // A request of the download named as the records name its reply ("alarmInfo").
    static QString requestName(quint8 id);
    // The import's failure as a sentence ("no CSV file in the top folder of /media/x").
    static QString importFailureText(const Loglink::ImportReport& import);
};
