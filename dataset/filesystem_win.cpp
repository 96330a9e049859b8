/*
 * Carries out the same file operations on Windows through the wide-character API, converting each
 * path to native separators first. Moves go through MoveFileExW with write-through, so a folder
 * needs no separate sync. Each listing is one FindFirstFileW search whose pattern narrows the
 * names before code checks each again. Stamps take the write and creation times from the search
 * data, and errors come back as the system's message text or, for fileops::replace, a nearby errno
 * value.
 */
#include "filesystem_p.h"
#include "fileops.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <windows.h>

namespace filesystem {
namespace {

std::wstring nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

QString systemError(DWORD code)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    // Trimmed to drop the line break the system text ends with; when there is no text, the code
    // number itself is returned.
    const QString s = text ? QString::fromWCharArray(text).trimmed() : QString::number(code);
    LocalFree(text);
    return s;
}

} // namespace

RenameResult renameNoReplace(const QString& from, const QString& to, QString* error)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails on any existing name.
    if (MoveFileExW(nativePath(from).c_str(), nativePath(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return RenameResult::Renamed;
    const DWORD code = GetLastError();
    // Without MOVEFILE_COPY_ALLOWED a move to another volume also fails, and then comes back as
    // Failed.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return RenameResult::TargetExists;
    if (error)
        *error = systemError(code);
    return RenameResult::Failed;
}

bool syncFile(const QString& path, QString* error)
{
    // FlushFileBuffers needs a handle with write access; because only reading is shared, the open
    // fails while another handle writes the file.
    HANDLE h = CreateFileW(nativePath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (error)
            *error = systemError(GetLastError());
        return false;
    }
    const bool ok = FlushFileBuffers(h);
    if (!ok && error)
        *error = systemError(GetLastError());
    CloseHandle(h);
    return ok;
}

bool syncFolder(const QString&)
{
    return true; // MOVEFILE_WRITE_THROUGH already waited for the move
}

bool nameTaken(const QString& path)
{
    // Any failure, not only a missing name, counts as free here, unlike the Linux check.
    return GetFileAttributesW(nativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

namespace {

// A file time (100 ns since 1601) as nanoseconds since 1970, the unit the stamps share.
qint64 unixNanoseconds(const FILETIME& t)
{
    const qint64 ticks = qint64((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    // Subtracts the span from 1601 to 1970 in 100 ns ticks, then scales to nanoseconds: a file
    // time equal to that span gives 0.
    return (ticks - 116444736000000000LL) * 100;
}

// A listed file's name and stamp, from what the folder's search found.
ListedFile listedFile(const QString& name, const WIN32_FIND_DATAW& data)
{
    ListedFile f;
    f.name = name;
    // The id is not set, so every stamp from these listings keeps id 0 and only the size and the
    // two times tell versions apart.
    f.stamp.size = qint64((quint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    f.stamp.modified = unixNanoseconds(data.ftLastWriteTime);
    f.stamp.changed = unixNanoseconds(data.ftCreationTime);
    return f;
}

} // namespace

QList<ListedFile> listFiles(const QString& folder, const QString& suffix)
{
    QList<ListedFile> out;
    WIN32_FIND_DATAW data;
    // The search pattern can also match short names and longer suffixes, so the suffix is checked
    // again below, in any case.
    const std::wstring pattern = nativePath(QDir(folder).filePath(QStringLiteral("*.") + suffix));
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return out;
    const QString dotSuffix = QLatin1Char('.') + suffix;
    do {
        const QString name = QString::fromWCharArray(data.cFileName);
        // Names hidden by a leading dot or by the hidden attribute are skipped, as are folders and
        // devices; links are not excluded here.
        if (name.startsWith(QLatin1Char('.')) || !name.endsWith(dotSuffix, Qt::CaseInsensitive)
            || (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DEVICE)))
            continue;
        out.append(listedFile(name, data));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return out;
}

QList<ListedFile> listNamed(const QString& folder, const QString& prefix, const QString& suffix)
{
    QList<ListedFile> out;
    WIN32_FIND_DATAW data;
    const std::wstring pattern = nativePath(QDir(folder).filePath(prefix + QLatin1Char('*') + suffix));
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return out;
    do {
        const QString name = QString::fromWCharArray(data.cFileName);
        // The pattern also matches short names; the long one must fit too.
        if (name.size() < prefix.size() + suffix.size() || !name.startsWith(prefix, Qt::CaseInsensitive)
            || !name.endsWith(suffix, Qt::CaseInsensitive)
            || (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        out.append(listedFile(name, data));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return out;
}

} // namespace filesystem

namespace fileops {

bool replace(const QString& from, const QString& to, int* errnum)
{
    if (MoveFileExW(filesystem::nativePath(from).c_str(), filesystem::nativePath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (errnum) {
        // Maps the system's error to a nearby errno. A target that another program holds open
        // gives ERROR_SHARING_VIOLATION and so EACCES, and any code not listed gives EIO.
        switch (GetLastError()) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            *errnum = EACCES;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            *errnum = ENOSPC;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            *errnum = ENOENT;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            *errnum = ENAMETOOLONG;
            break;
        default:
            *errnum = EIO;
        }
    }
    return false;
}

bool nameFits(const QString& fileName)
{
    return fileName.size() <= MAX_PATH - 5; // 255 characters
}

void failWritesInsteadOfSignals()
{
    // No such signals: failed writes already come back as errors.
}

} // namespace fileops
