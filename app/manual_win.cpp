/*
 * Hands a document to the Windows shell to open with its associated viewer, and reports whether
 * the shell accepted it.
 */
#include "platform.h"

#include <QDir>

#include <windows.h>
#include <shellapi.h>

bool openDocument(const QString& path)
{
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOW);
    // ShellExecuteW reports success as a value above 32.
    return reinterpret_cast<INT_PTR>(result) > 32;
}
