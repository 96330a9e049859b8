#pragma once

#include <QString>
#include <QStringList>

// Finds the user manual of the interface language: "软件用户手册.pdf" for "CN", "Software User
// Manual.pdf" otherwise, looked for in the working directory, then next to the program, then in
// the installed documentation folder.
namespace ManualLocator {

QString fileName(const QString& languageCode);
QStringList searchDirs();
// The manual's full path, or an empty string when it is in none of the folders.
QString find(const QString& languageCode, const QStringList& dirs = searchDirs());

} // namespace ManualLocator
