#pragma once

#include "historystore.h"

// Reads one history file's catalog entry (its facts, not its samples); false when the file cannot
// be read, with the error in the entry. The catalog and the history index share it.
bool readHistoryEntry(const QString& path, HistoryEntry* e);
