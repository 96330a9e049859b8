// Import of the samples from the CSV file on the logger's storage volume, at the end of a
// download. The volume can take a few seconds to appear after the logger is plugged in, so the
// import waits for it while the program stays responsive.
#include "loglink.h"
#include "loglink_log.h"
#include "samplecsv.h"

#include <flashvol.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kVolumeAttempts = 11;
constexpr int kAttemptWaitMs = 1000;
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
    // Events handled while waiting may destroy the handler.
    const QPointer<Loglink> alive(this);
    for (int attempt = 1; attempt <= kVolumeAttempts; ++attempt) {
        if (m_stopDownload)
            return false;
        m_flashvol->getAllDisk(kVendorId, kProductId, false);
        if (!m_flashvol->getDisks().isEmpty())
            break;
        qCDebug(lcLoglink).noquote() << "Loglink::readStoreDataFromCSV" << "no volume yet, attempt" << attempt;
        emit volumeWait(attempt, kVolumeAttempts);
        if (!alive)
            return false;
        waitProcessingEvents(kAttemptWaitMs, &m_stopDownload, alive);
        if (!alive || m_stopDownload)
            return false;
    }
    const QList<QString> disks = m_flashvol->getDisks();
    if (disks.isEmpty()) {
        qCDebug(lcLoglink).noquote() << "Loglink::readStoreDataFromCSV" << "no volume found";
        return false;
    }

    // The default listing: files and directories of the root alone, no hidden entries, by name
    // ignoring case.
    const QDir root(disks.first());
    QString path;
    const QFileInfoList entries = root.entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && entry.suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
            path = entry.filePath();
            break;
        }
    }
    if (path.isEmpty()) {
        qCDebug(lcLoglink).noquote() << "Loglink::readStoreDataFromCSV" << "no csv file in" << root.path();
        return false;
    }

    // Binary mode: a CR before the line feed stays and is taken as white space after the number.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcLoglink).noquote() << "Loglink::readStoreDataFromCSV" << path << file.errorString();
        return false;
    }
    const int timesBefore = m_dataStore.times.size();
    const int temperaturesBefore = m_dataStore.temperatures.size();
    const int humiditiesBefore = m_dataStore.humidities.size();
    const SampleCsv::Columns columns{&m_dataStore.times, &m_dataStore.temperatures, &m_dataStore.humidities};
    const SampleCsv::Summary summary = SampleCsv::appendRows(&file, columns);
    if (file.error() != QFileDevice::NoError) {
        // A read that broke off part way would present part of the file as all of it.
        qCDebug(lcLoglink).noquote() << "Loglink::readStoreDataFromCSV" << path << file.errorString();
        truncateList(m_dataStore.times, timesBefore);
        truncateList(m_dataStore.temperatures, temperaturesBefore);
        truncateList(m_dataStore.humidities, humiditiesBefore);
        return false;
    }
    file.close();
    qCDebug(lcLoglink).noquote() << "Loglink::readStoreDataFromCSV" << path << summary.rows;
    return true;
}
