#pragma once

#include <QString>

// What the audit trail needs of the operating system, one file per platform.
namespace auditsystem {

// Opens the file for reading and writing (made if missing) and takes an exclusive lock on it,
// waiting up to timeoutMs for another holder. Gives a descriptor for QFile::open(int, ...), or -1
// with the reason (timedOut set when another program held the lock).
int openLocked(const QString& path, int timeoutMs, QString* error, bool* timedOut);
// Releases the lock and closes the descriptor.
void closeLocked(int fd);
// Flushes the file to the disk.
bool sync(int fd, QString* error);
// Cuts the file back to size bytes.
bool truncate(int fd, qint64 size);

// The login name of the account this program runs under, and its full name when the account
// carries one (empty otherwise).
QString loginName();
QString fullName();

} // namespace auditsystem
