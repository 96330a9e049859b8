/*
 * Opens the file at path in the desktop's default application, returning whether that succeeded.
 */
#include "platform.h"

#include <QDesktopServices>
#include <QUrl>

bool openDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
