/*
 * Turns the results of a finished Loglink download into a FinishedDownload: how it ended, the
 * warnings to show, and whether it was stored in the history folder. fromLink copies the link's
 * last-download results into DownloadFacts, and finish decides from those facts alone. Any
 * unanswered request blocks storing. Only the settings and alarm requests decide whether the alarm
 * limits are known.
 */
#include "downloadpolicy.h"

#include "dataset_log.h"

#include <QDir>

namespace {

// The requests of a download, by the id of the reply they ask for.
constexpr quint8 kDeviceParam = 0x01;
constexpr quint8 kAlarmParam = 0x02;
constexpr quint8 kStoreInfo = 0xB2;
constexpr quint8 kAlarmInfo = 0xB4;

// Joins readable names in the given order, e.g. 0x02 and 0xB4 give "alarmParam, alarmInfo".
QString requestList(const QList<quint8>& ids)
{
    QStringList names;
    for (quint8 id : ids)
        names << DownloadPolicy::requestName(id);
    return names.join(QStringLiteral(", "));
}

} // namespace

DownloadFacts DownloadFacts::fromLink(Loglink& link)
{
    DownloadFacts f;
    f.outcome = link.lastDownloadOutcome();
    f.import = link.lastImport();
    f.unanswered = link.lastDownloadFailedRequests();
    f.device = link.getDeviceParam();
    f.data = link.getDataParam();
    f.store = link.getDataStore();
    return f;
}

bool DownloadPolicy::mayStore(const QList<quint8>& unanswered)
{
    // Any unanswered request refuses storage, even one that carries no settings, such as the
    // description.
    return unanswered.isEmpty();
}

bool DownloadPolicy::limitsKnown(const QList<quint8>& unanswered)
{
    // Only the four requests carrying settings and alarm information count here, so a missing
    // language or markData reply still allows a verdict.
    return !unanswered.contains(kAlarmInfo) && !unanswered.contains(kStoreInfo)
        && !unanswered.contains(kDeviceParam) && !unanswered.contains(kAlarmParam);
}

QString DownloadPolicy::requestName(quint8 id)
{
    static const struct {
        quint8 id;
        const char* name;
    } kNames[] = {{0x01, "deviceParam"}, {0x02, "alarmParam"}, {0xA1, "serialNumber"},
                  {0xA2, "description"}, {0xB5, "configTime"}, {0x03, "language"},
                  {0xB2, "storeInfo"},   {0xB4, "alarmInfo"},  {0xB3, "markData"}};
    for (const auto& entry : kNames) {
        if (entry.id == id)
            return QString::fromLatin1(entry.name);
    }
    // An unknown id is written as two lowercase hex digits, e.g. 0xC7 gives "requestc7".
    return QStringLiteral("request%1").arg(id, 2, 16, QLatin1Char('0'));
}

QString DownloadPolicy::importFailureText(const Loglink::ImportReport& import)
{
    const QString path = QDir::toNativeSeparators(import.path);
    switch (import.error) {
    case Loglink::ImportError::NoVolume:
        return QStringLiteral("the logger's storage volume was not found");
    case Loglink::ImportError::FolderUnreadable:
        return QStringLiteral("cannot read the folder %1: permission denied").arg(path);
    case Loglink::ImportError::NoSampleFile:
        return QStringLiteral("no CSV file in the top folder of %1").arg(path);
    case Loglink::ImportError::FileUnreadable:
        return QStringLiteral("cannot read %1: %2").arg(path, import.detail);
    // The detail carries the file's size in bytes, shown next to the limit.
    case Loglink::ImportError::FileTooLarge:
        return QStringLiteral("%1 is too large to import (%2 bytes; at most %3)")
            .arg(path, import.detail)
            .arg(Loglink::kMaxSampleFileBytes);
    // No recorded import error falls through to the generic text below.
    case Loglink::ImportError::None:
        break;
    }
    return QStringLiteral("the samples could not be imported");
}

FinishedDownload DownloadPolicy::finish(const DownloadFacts& facts, const QString& historyFolder)
{
    FinishedDownload r;
    r.import = facts.import;
    r.unanswered = facts.unanswered;
    r.announced = facts.data.recordCount;
    r.limitsKnown = limitsKnown(facts.unanswered);
    r.storable = mayStore(facts.unanswered);

    switch (facts.outcome) {
    case Loglink::DownloadOutcome::Cancelled:
        r.end = DownloadEnd::Cancelled;
        r.errorText = QStringLiteral("the download was stopped before its samples were imported");
        break;
    case Loglink::DownloadOutcome::RequestsFailed:
        r.end = DownloadEnd::NotAnswered;
        r.errorText = QStringLiteral("the logger did not answer the store information request, so the samples "
                                     "were not imported");
        break;
    case Loglink::DownloadOutcome::ImportFailed:
        r.end = DownloadEnd::ImportFailed;
        r.errorText = QStringLiteral("the sample import failed: %1").arg(importFailureText(facts.import));
        break;
    // No recorded outcome is treated like success; only an empty temperature column makes the
    // download Empty.
    case Loglink::DownloadOutcome::None:
    case Loglink::DownloadOutcome::Ok:
        r.end = facts.store.temperatures.isEmpty() ? DownloadEnd::Empty : DownloadEnd::Read;
        break;
    }
    // A failed download builds no Download or summary. Its store state is NotAsked without a
    // history folder, and NoSamples with one.
    if (r.end != DownloadEnd::Read && r.end != DownloadEnd::Empty) {
        r.store = historyFolder.isEmpty() ? DownloadStore::NotAsked : DownloadStore::NoSamples;
        qCDebug(lcDataset).noquote() << "DownloadPolicy::finish" << int(r.end) << r.errorText;
        return r;
    }

    r.download = Download::fromRecords(facts.device, facts.data, facts.store, facts.import.unreadableRows);
    // Set after fromRecords, which leaves limitsKnown true, and before the summary is computed
    // from the download.
    r.download.limitsKnown = r.limitsKnown;
    r.summary = Summary::compute(r.download);

    if (facts.import.unreadableRows > 0)
        r.warnings << QStringLiteral("%1 of %2 rows of the sample file could not be read; they are kept as rows "
                                     "without a reading and count in no figure")
                          .arg(facts.import.unreadableRows)
                          .arg(facts.import.rows);
    // The announced count stops at 65535; a file may hold more, never fewer.
    if (r.download.count() < r.announced)
        r.warnings << QStringLiteral("the logger announced %1 records, but its sample file holds %2")
                          .arg(r.announced)
                          .arg(r.download.count());
    // These warnings are added even when storing is refused further down.
    if (!facts.unanswered.isEmpty())
        r.warnings << QStringLiteral("the logger did not answer: %1; the samples are complete, these parts are left "
                                     "out")
                          .arg(requestList(facts.unanswered));
    if (!r.limitsKnown)
        r.warnings << QStringLiteral("the recording's alarm settings were not read, so there is no verdict");
    // The sign of clockAheadSeconds chooses the wording, e.g. -30 reads "30 s behind this PC's".
    if (r.summary.clockWrong())
        r.warnings << QStringLiteral("the logger's clock was %1 s %2 this PC's at the download (both in the logger's "
                                     "time zone): the logger's clock or its time zone is wrong, and so are its times")
                          .arg(qAbs(r.summary.clockAheadSeconds))
                          .arg(r.summary.clockAheadSeconds > 0 ? QStringLiteral("ahead of") : QStringLiteral("behind"));

    // Without a history folder, the read download and its warnings are returned and nothing is
    // stored.
    if (historyFolder.isEmpty())
        return r;
    // This check comes before the unanswered check, so an empty download is reported as NoSamples
    // even if requests also went unanswered.
    if (r.end == DownloadEnd::Empty) {
        r.store = DownloadStore::NoSamples;
        r.errorText = QStringLiteral("the download was not stored in the history: the logger holds no samples");
        return r;
    }
    if (!r.storable) {
        const QList<quint8> missing = facts.unanswered;
        r.store = DownloadStore::Refused;
        r.errorText = QStringLiteral("the download was not stored in the history: the logger did not answer %1, so "
                                     "its records may not be the recording's; download again to store it")
                          .arg(requestList(missing));
        qCDebug(lcDataset).noquote() << "DownloadPolicy::finish" << r.errorText;
        return r;
    }
    // Saving is reached only with samples and every request answered.
    r.saved = HistoryStore::save(r.download, historyFolder);
    if (r.saved.ok) {
        r.store = DownloadStore::Stored;
    } else {
        // The save's own reason is kept in the message, and the download and warnings are still
        // returned to the caller.
        r.store = DownloadStore::Failed;
        r.errorText = QStringLiteral("the download was not stored in the history: %1").arg(r.saved.errorText);
    }
    return r;
}
