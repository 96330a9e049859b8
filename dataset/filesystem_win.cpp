#include "filesystem_p.h"

#include <QDir>
#include <QFileInfo>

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
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)
        return RenameResult::TargetExists;
    if (error)
        *error = systemError(code);
    return RenameResult::Failed;
}

bool syncFile(const QString& path, QString* error)
{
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
    return GetFileAttributesW(nativePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace filesystem
