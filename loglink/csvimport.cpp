// Import of the samples from the CSV file on the logger's storage volume, at the end of a
// download. The volume can take a few seconds to appear after the logger is plugged in, so the
// import waits for it while the program stays responsive.
#include "loglink.h"
#include "loglink_log.h"
#include "samplecsv.h"

#include <flashvol.h>
#include <plugport.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QPointer>
#include <QTimer>

namespace {

// The volume is looked for every tenth of a second for eleven seconds; the wait is reported
// once a second, as attempt 1 to 11.
constexpr int kVolumeAttempts = 11;
constexpr int kAttemptWaitMs = 1000;
constexpr int kVolumePollMs = 100;
constexpr int kPollsPerAttempt = kAttemptWaitMs / kVolumePollMs;
constexpr int kEventSliceMs = 100;

// Waits while handling every kind of event, in slices of at most 100 ms. Each slice sleeps until
// an event arrives (a timer ends it at the latest) instead of spinning. Ends early once *stop is
// set; alive going null ends it too.
void waitProcessingEvents(int msecs, const bool* stop, const QPointer<Loglink>& alive)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.setSingleShot(true);
    for (qint64 left = msecs; left > 0; left = msecs - clock.elapsed()) {
        wake.start(int(qMin<qint64>(left, kEventSliceMs)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!alive || *stop)
            return;
    }
}

template <typename T>
void truncateList(QList<T>& list, int size)
{
    list.erase(list.begin() + size, list.end());
}

} // namespace

bool Loglink::readStoreDataFromCSV()
{
    m_lastImport = ImportReport();
    ImportReport& report = m_lastImport;
    auto fail = [&report](ImportError error, const QString& path, const QString& detail = QString()) {
        report.error = error;
        report.path = path;
        report.detail = detail;
        qCDebug(lcLoglink).noquote() << "Loglink::readStoreDataFromCSV" << int(error) << path << detail;
        return false;
    };

    // The volume carries the identity of the logger connected; with none connected (or one
    // opened by a path that is no logger's port), either identity a logger may have.
    QList<QPair<ushort, ushort>> identities;
    ushort vid = 0;
    ushort pid = 0;
    if (m_plugport->openIdentity(&vid, &pid))
        identities = {{vid, pid}};
    else
        identities = {{kVendorId, kProductId}, {Plugport::kAltVendorId, Plugport::kAltProductId}};

    // Events handled while waiting may destroy the handler.
    const QPointer<Loglink> alive(this);
    for (int poll = 0; poll < kVolumeAttempts * kPollsPerAttempt; ++poll) {
        if (m_stopDownload)
            return false;
        for (const auto& identity : qAsConst(identities)) {
            m_flashvol->getAllDisk(identity.first, identity.second, false);
            if (!m_flashvol->getDisks().isEmpty())
                break;
        }
        if (!m_flashvol->getDisks().isEmpty())
            break;
        if (poll % kPollsPerAttempt == 0) {
            const int attempt = poll / kPollsPerAttempt + 1;
            qCDebug(lcLoglink).noquote() << "Loglink::readStoreDataFromCSV" << "no volume yet, attempt" << attempt;
            emit volumeWait(attempt, kVolumeAttempts);
            if (!alive)
                return false;
        }
        waitProcessingEvents(kVolumePollMs, &m_stopDownload, alive);
        if (!alive || m_stopDownload)
            return false;
    }
    const QList<QString> disks = m_flashvol->getDisks();
    if (disks.isEmpty())
        return fail(ImportError::NoVolume, QString());

    // The default listing: files and directories of the root alone, no hidden entries, by name
    // ignoring case. A folder that cannot be listed looks empty: told apart here.
    const QDir root(disks.first());
    if (!QFileInfo(root.path()).isReadable())
        return fail(ImportError::FolderUnreadable, root.path());
    QString path;
    const QFileInfoList entries = root.entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && entry.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
            path = entry.filePath();
            break;
        }
    }
    if (path.isEmpty())
        return fail(ImportError::NoSampleFile, root.path());

    // Binary mode: a CR before the line feed stays and is taken as white space after the number.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(ImportError::FileUnreadable, path, file.errorString());
    // Read whole, a file this large would come back empty and pass as a file without samples.
    if (file.size() > kMaxSampleFileBytes)
        return fail(ImportError::FileTooLarge, path, QString::number(file.size()));
    const int timesBefore = m_dataStore.times.size();
    const int temperaturesBefore = m_dataStore.temperatures.size();
    const int humiditiesBefore = m_dataStore.humidities.size();
    const SampleCsv::Columns columns{&m_dataStore.times, &m_dataStore.temperatures, &m_dataStore.humidities};
    const SampleCsv::Summary summary = SampleCsv::appendRows(&file, columns);
    if (file.error() != QFileDevice::NoError) {
        // A read that broke off part way would present part of the file as all of it.
        truncateList(m_dataStore.times, timesBefore);
        truncateList(m_dataStore.temperatures, temperaturesBefore);
        truncateList(m_dataStore.humidities, humiditiesBefore);
        return fail(ImportError::FileUnreadable, path, file.errorString());
    }
    file.close();
    report.path = path;
    report.rows = summary.rows;
    report.unreadableRows = summary.unreadable;
    qCDebug(lcLoglink).noquote() << "Loglink::readStoreDataFromCSV" << path << summary.rows << "rows,"
                                 << summary.unreadable << "unreadable";
    return true;
}

Loglink::ImportReport Loglink::lastImport() const
{
    return m_lastImport;
}
