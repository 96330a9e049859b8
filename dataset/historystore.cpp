#include "historystore.h"

#include <QDir>

// First landing: the interface only. Saving and opening follow.

HistorySaveResult HistoryStore::save(const Download&, const QString&)
{
    HistorySaveResult r;
    r.error = HistoryError::WriteFailed;
    r.errorText = QStringLiteral("The history store is not available yet.");
    return r;
}

HistoryOpenResult HistoryStore::open(const QString&)
{
    HistoryOpenResult r;
    r.error = HistoryError::NotHistoryFile;
    r.errorText = QStringLiteral("The history store is not available yet.");
    return r;
}

QList<HistoryEntry> HistoryStore::catalog(const QString&)
{
    return {};
}

HistoryRemoveResult HistoryStore::remove(const QString&)
{
    HistoryRemoveResult r;
    r.error = HistoryError::RemoveFailed;
    r.errorText = QStringLiteral("The history store is not available yet.");
    return r;
}

QString HistoryStore::fileNameFor(const Download&)
{
    return QString();
}
