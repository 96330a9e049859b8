#pragma once

#include <download.h>
#include <summary.h>
#include <uploadmarks.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// What went wrong with the central store. Each result also carries an English sentence for logs
// and the command line; it never holds a password.
enum class CentralError : quint8 {
    None = 0,
    Unreachable,  // the server could not be reached (down, wrong host, network): try again later
    AuthFailed,   // the server refused the user or password
    NoDatabase,   // the server has no database of the name given
    NoRights,     // the user may not connect to the database, or lacks a right the store needs
    NewerSchema,  // the database was set up by a newer program
    NotStorable,  // this download cannot be stored (no sample with a valid time)
    Failed,       // a statement failed; nothing of the upload was kept
};

struct CentralResult
{
    bool ok = false;
    CentralError error = CentralError::None;
    QString errorText;
    qint64 downloadId = -1;     // upload: the stored download's id
    bool alreadyStored = false; // upload: the same recording with as many samples was there already
    QList<qint64> replacedIds;  // upload: shorter downloads of the same recording it replaced
};

// One stored download as the central list shows it.
struct CentralEntry
{
    qint64 id = -1;
    QString serialNumber;
    int model = 0;
    int deviceId = 0;
    QString description;
    qint64 firstTime = Download::kInvalidTime; // UTC seconds
    qint64 lastTime = Download::kInvalidTime;
    qint64 downloadedAt = Download::kInvalidTime;
    int count = 0;
    int intervalSeconds = 0;
    Verdict verdict = Verdict::Ok;
    QString host;
    QString fingerprint; // the History file's record fingerprint when it was sent; empty for none
    // The logger's clock offset from UTC (Download::kNoClockOffset for a download stored before the
    // store kept it) and the station's at the download: the recording's times are shown at
    // recordedOffset(), as for a History file.
    int clockOffsetSeconds = Download::kNoClockOffset;
    int utcOffsetSeconds = 0;
    int recordedOffset() const { return Download::recordedOffsetOf(clockOffsetSeconds, utcOffsetSeconds); }
};

// The central store: every stored download also kept in a PostgreSQL database that many stations
// share. The schema is made and migrated here (table logdesk_schema holds its version). Every
// statement is parameterized; samples travel by binary COPY. Calls wait for the server, each bounded
// by the connection's time-out.
class CentralStore
{
public:
    static constexpr int kSchemaVersion = 3;

    // url: a libpq connection string or postgresql:// URI. Passwords may also come from PGPASSWORD
    // or ~/.pgpass, as libpq finds them.
    explicit CentralStore(const QString& url);
    ~CentralStore();
    CentralStore(const CentralStore&) = delete;
    CentralStore& operator=(const CentralStore&) = delete;

    // Connects and makes or checks the schema.
    CentralResult open();

    // Stores one download in one transaction. The same recording (serial number and first sample
    // time) is kept once: a download with more samples replaces a shorter one, one with no more
    // samples changes nothing (alreadyStored). fingerprint: the History file's record fingerprint,
    // empty for none.
    CentralResult upload(const Download& download, const Summary& summary, const QString& fingerprint = QString());

    // The stored downloads, by serial number and first sample time.
    QList<CentralEntry> list(CentralResult* result);
    // One stored download, samples included; entry (optional) gets its row of the list.
    CentralResult fetch(qint64 id, Download* download, CentralEntry* entry = nullptr);

    // The URL with any password replaced by "***": the only form of it that may be shown or logged.
    static QString redacted(const QString& url);
    // The URL without its password, and the password it held (percent-decoded from a URI; quotes
    // and escapes undone from a key=value string) in *password: the form a front end may store.
    static QString withoutPassword(const QString& url, QString* password = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
};


// What a front end does with a download it saved in its History: send it to the central store at
// url, or mark it "not yet sent" when that fails (PendingUploads). Older history files the save
// replaced lose their markers (the store replaces them the same way).
struct CentralSendOutcome
{
    bool sent = false;
    bool pending = false; // left for a later sync
    CentralResult result;
};
CentralSendOutcome sendSavedDownload(const QString& url, const Download& download, const Summary& summary,
                                     const QString& historyFile, const QStringList& replacedFiles,
                                     const QString& fingerprint = QString());

// The database the command line and the window use when none is given: LOGDESK_DB, else empty.
QString centralStoreFromEnvironment();
