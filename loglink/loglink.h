#pragma once

#include "loglink_global.h"
#include "records.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QString>

#include <instrum.h>
#include <portinfo.h>

class Plugport;
class Flashvol;

// The one object through which the program talks to a logger: frames, device records, command
// sequences, reply decoding, connection handling and the import of samples from the logger's
// storage volume. Lives on the GUI thread.
class LOGLINK_EXPORT Loglink : public Instrum
{
    Q_OBJECT
public:
    static constexpr ushort kVendorId = 0x2E88;
    static constexpr ushort kProductId = 0x4608;

    explicit Loglink(QObject* parent = nullptr);
    ~Loglink() override;

    // Connection
    using Instrum::open; // the base's open() stays reachable next to the overloads below
    virtual bool open(const QSerialPortInfo& port, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
                      QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
    // Opens one of loggerPorts(): a port of the system's list or of an extra device source
    // (a simulated logger), under the same checks as the overload above.
    bool open(const SerialPortDescription& port, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
              QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
    // Opens a serial device by path (any tty, a pseudo-terminal included) without looking for
    // the logger's USB identity. For the command-line tool and tests. When the path is a
    // logger's port, pulling that logger out still closes the connection.
    bool openDevice(const QString& path, QSerialPort::BaudRate baudRate, QSerialPort::DataBits dataBits,
                    QSerialPort::Parity parity, QSerialPort::StopBits stopBits);
    // The reason the last open failed (a permission error, say), empty if it did not.
    QString lastOpenError() const;
    // The logger ports of the system's port list.
    QList<QSerialPortInfo> getAllPorts() const;
    // Every logger port, those of extra device sources (simulated loggers) included: what a
    // program offers the user to connect to.
    QList<SerialPortDescription> loggerPorts() const;
    void initCommands() override;

    // Takes the samples from this directory instead of searching for the logger's volume. The
    // import waits for the directory as it would for the volume. Empty to search again.
    void setVolumeRoot(const QString& dir);

    // Records
    DeviceParam& getDeviceParam();
    DataParam& getDataParam();
    DataStore& getDataStore();

    static QString modelToStr(uchar code);
    static QString unitToStr(uchar code);
    static QString alarmModeToStr(uchar code);
    static QString startSignToStr(uchar code);
    static QString stopSignToStr(uchar code);
    static QString idToStr(uchar code);

    // Checks of settings before a write, the same for every front end.
    // Whether the logger can store this description: every character has a form in the logger's
    // encoding (GBK). bytes, when given, receives its length there; the logger keeps the first
    // kDescriptionBytes.
    static bool canStoreDescription(const QString& text, int* bytes = nullptr);
    static constexpr int kDescriptionBytes = 50;
    // A low alarm threshold above its high one, which the logger would take as given.
    enum class ThresholdConflict { None, Temperature, Humidity };
    static ThresholdConflict thresholdConflict(const DeviceParam& param);

    // Frame codec
    // The complete frame for a payload; empty (and logged) for a payload over 250 bytes.
    QByteArray encodeCmd(const QByteArray& payload);
    ushort getCheckSum(uchar* data, int len);

    // What decodeFrame makes of one received chunk.
    enum class FrameCheck {
        NotAFrame,  // no 5A A5 header: dropped, nothing reported
        BadLength,  // length differs from its length byte + 5: reported as a failure
        UnknownId,  // well-formed, but no decoder for its id: dropped, nothing reported
        ShortReply, // well-formed, but shorter than its decoder's layout: nothing decoded, a
                    // failure when its id is that of the request in flight
        Decodable,  // decoded; a success when its id is that of the request in flight
    };
    static FrameCheck checkFrame(const QByteArray& chunk);
    // Whether received bytes are exactly one frame by its header and length byte, so the
    // transport can hand them over without waiting for the line to go quiet.
    static bool isCompleteFrame(const QByteArray& chunk);
    // Whether a frame holds every byte its decoder reads (the text of a length-prefixed reply
    // included). Mark data under its 17 bytes counts as whole: it is ignored and acknowledged.
    static bool isWholeReply(const QByteArray& frame);

    // Command builders: each builds one frame and queues it
    void cmdReadDeviceParam();
    void cmdWriteDeviceParam(const DeviceParam& param);
    void cmdReadAlarmParam();
    void cmdWriteAlarmParam(const DeviceParam& param);
    void cmdReadLanguage();
    void cmdWriteLanguage(uchar language);
    void cmdReadSN();
    void cmdReadDesc();
    void cmdWriteDesc(const DeviceParam& param);
    void cmdReadStoreInfo();
    void cmdReadMarkData();
    void cmdReadAlarmInfo();
    void cmdReadConfigTime();
    void cmdReadAlarmData();
    void cmdWriteParamCompleted();
    void cmdReadParamCompleted();
    void cmdReadStoreDataCompleted();

    // Sequences
    void readParam();
    // readParam with the store information before its marker (samples stored, first sample, why
    // recording stopped): what the window shows of a connected logger.
    void readStatus();
    bool writeParam(const DeviceParam& param);
    // Starts a download. Refused (false, nothing queued, the store left alone) while an earlier
    // download has not ended: both would append their samples to one store.
    bool readAllData();
    // Whether a download is queued or running (its end not yet signalled).
    bool isDownloading() const;
    void cmdStartRecording();
    void cmdStopRecording();

    // Reply decoders: pure functions of one validated frame into the records
    void decodeDeviceParam(const QByteArray& frame);
    void decodeAlarmParam(const QByteArray& frame);
    void decodeLanguage(const QByteArray& frame);
    void decodeDeviceSN(const QByteArray& frame);
    void decodeDeviceDesc(const QByteArray& frame);
    void decodeStoreInfo(const QByteArray& frame);
    void decodeMarkData(const QByteArray& frame);
    void decodeAlarmInfo(const QByteArray& frame);
    void decodeConfigTime(const QByteArray& frame);
    void decodeAlarmData(const QByteArray& frame);

    // Sample import from the logger's storage volume
    bool readStoreDataFromCSV();

    // Why the latest sample import failed, and what it read.
    enum class ImportError {
        None,
        NoVolume,         // the logger's volume did not appear
        FolderUnreadable, // the volume's top folder could not be listed (permission denied)
        NoSampleFile,     // no CSV file in the volume's top folder
        FileUnreadable,   // the sample file could not be opened or read (detail says why)
        FileTooLarge,     // the sample file is larger than an import can hold (kMaxSampleFileBytes)
    };
    struct ImportReport
    {
        ImportError error = ImportError::None;
        QString path;           // the volume folder or the sample file concerned
        QString detail;         // the system's reason, when there is one
        int rows = 0;           // rows appended to the store
        int unreadableRows = 0; // of those, rows whose time or a number could not be read
    };
    ImportReport lastImport() const;
    // Far above any logger's file (about 30 bytes a sample); a file read in one piece must stay
    // below what a QByteArray holds.
    static constexpr qint64 kMaxSampleFileBytes = qint64(1) << 30;

    // How the latest download (readAllData) ended; set before ReadStoreDataCompleted.
    enum class DownloadOutcome {
        None,           // no download has ended since the last one began
        RequestsFailed, // the store information was not read: its record count may be stale,
                        // so nothing was imported
        ImportFailed,   // the store information was read, but the samples could not be imported
        Ok,             // the samples were imported (other requests may have failed, see below)
        Cancelled,      // stopDownload() came first: nothing was imported
    };
    // Stops the download under way: its remaining requests still run (they take about a second),
    // but the import is skipped, or the wait for the volume ends within a tenth of a second. The
    // download still ends with ReadStoreDataCompleted, the store empty. No effect without one.
    void stopDownload();
    DownloadOutcome lastDownloadOutcome() const;
    // The ids of the latest download's requests that got no answer (failed, or skipped after a
    // failure in their sequence), in the order they were queued; empty when every one answered.
    QList<quint8> lastDownloadFailedRequests() const;

signals:
    void ReadParamCompleted();
    void WriteParamCompleted();
    void ReadStoreDataCompleted();
    // A download's requests: done of total made due (the markers count).
    void downloadProgress(int done, int total);
    // The import's wait for the volume: attempt of attempts (about a second each) has failed.
    void volumeWait(int attempt, int attempts);

protected:
    void initConnect() override;
    void decodeFrame(const QByteArray& frame) override;
    bool isMarker(const Command& command) const override;
    void commandDone(const Command& command, bool ok) override;

private slots:
    void nextCommand(Command* command, Pump::PoolMode mode) override;
    void serialDeviceArrival(const QString& devInfo);
    void serialDeviceRemoved(const QString& devInfo);

private:
    void queueFrame(const QByteArray& payload);

    Plugport* m_plugport = nullptr;
    DeviceParam m_deviceParam;
    DataParam m_dataParam;
    DataStore m_dataStore;
    Flashvol* m_flashvol = nullptr;
    DownloadOutcome m_lastDownload = DownloadOutcome::None;
    ImportReport m_lastImport;
    // The requests of the download under way that have not ended yet, and the ids of those that
    // ended unanswered. queueFrame collects the requests while readAllData queues them.
    QSet<const Command*> m_downloadRequests;
    QList<quint8> m_downloadFailed;
    bool m_queueingDownload = false;
    bool m_downloading = false;
    bool m_stopDownload = false;
    int m_downloadDone = 0;
    int m_downloadTotal = 0;
    // Id of the request last written, -1 while a marker is handled: only a reply with this id
    // answers it.
    int m_idInFlight = -1;
};
