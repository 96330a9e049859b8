#pragma once

#include <QString>

// Names of the single-instance guard, private to the user: the lock file that says an instance
// runs, and the local server name it listens on. Both are derived from the user and the id.
QString instanceLockPath(const QString& id);
QString instanceServerName(const QString& id);
