#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. Filled by parseArguments; nothing here touches a logger.
struct CliOptions
{
    enum class Command { None, Ports, Read, Write, Start, Stop, Download, History, Watch, Profile, Audit };
    enum class HistoryAction { None, List, Show, Export, Delete, Verify, Sign, Compare, Sync };
    enum class AuditAction { None, List, Verify };

    Command command = Command::None;
    QString port;        // --port PATH, empty to search by USB identity
    QString volume;      // --volume DIR, empty to search for the logger's volume
    QString csvFile;     // --csv FILE (download, history export)
    QString xlsxFile;    // --xlsx FILE (download, history export)
    QString pdfFile;     // --pdf FILE (download, history export)
    bool save = false;   // --save (download, watch --download): store the download in the history
    bool watchDownload = false; // --download (watch): download every logger that arrives
    QString historyDir;  // --history-dir DIR, empty for the program's History folder
    QString database;    // --db URL: the central store (else LOGDESK_DB)
    HistoryAction historyAction = HistoryAction::None;
    QString historyFile; // the FILE of history show, export, delete and sign
    QStringList historyFiles; // the FILEs of history verify (none: the whole History) and compare (in the order given)
    QString meaning;     // --meaning of history sign: reviewed, approved or rejected
    QString comment;     // --comment of history sign
    AuditAction auditAction = AuditAction::None;
    QString since;       // --since T of audit list
    QString actionFilter; // --action A of audit list
    bool verbose = false;
    bool help = false;
    bool version = false;
    QStringList assignments; // FIELD=VALUE arguments of write, unparsed
    QString profileFile; // write --profile FILE (read), profile save FILE (written)
    bool withId = false;   // --with-id (profile save): the profile keeps the device ID
    QString configureFile; // --configure FILE (watch): give every logger this profile
    bool startAfter = false; // --start (watch --configure): start recording once configured
};

struct CliParseResult
{
    bool ok = false;
    QString error;       // what was wrong, naming the argument
    CliOptions options;
};

// Parses the arguments after the program name. Options may stand before or after the command;
// "--" ends the options. "--name=value" and "--name value" are both accepted.
CliParseResult parseArguments(const QStringList& args);

QString commandName(CliOptions::Command command);
