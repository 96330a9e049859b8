/*
 * Works out the manual's file name from the language code, then returns the first folder of a list
 * that holds that name as a regular file.
 */
#include "manuallocator.h"

#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ManualLocator::fileName(const QString& languageCode)
{
    return languageCode == QLatin1String("CN") ? QString::fromUtf8("软件用户手册.pdf")
                                               : QStringLiteral("Software User Manual.pdf");
}

QStringList ManualLocator::searchDirs()
{
    QStringList dirs{QDir::currentPath(), QCoreApplication::applicationDirPath(), AppPaths::installedDocDir()};
    // When the program runs from its own folder, the first two entries match; one copy is kept and
    // the order is otherwise unchanged.
    dirs.removeDuplicates();
    return dirs;
}

QString ManualLocator::find(const QString& languageCode, const QStringList& dirs)
{
    const QString name = fileName(languageCode);
    for (const QString& dir : dirs) {
        const QFileInfo file(QDir(dir), name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return QString();
}
