#pragma once

#include "dataset_global.h"

#include <QString>

// File operations by name for every library that writes files. Names go to the system exactly
// as the file system stores them, never through the C++ locale, so a name in any script works
// whatever locale the program runs under.
namespace fileops {

// Moves a file over another name, replacing a file there, atomically where the system allows.
// False on failure, with the system's error number (errno, or its nearest equal) in *errnum.
DATASET_EXPORT bool replace(const QString& from, const QString& to, int* errnum);

// Whether the file system takes a file of this name (the name alone, not the path): false when
// it is longer than a name may be.
DATASET_EXPORT bool nameFits(const QString& fileName);

// Makes a write into a closed pipe or beyond the file size limit fail with an error (EPIPE,
// EFBIG) instead of ending the process at once, so the writer removes its temporary file, goes
// on with what it can still write and says what failed. Call once at start.
DATASET_EXPORT void failWritesInsteadOfSignals();

} // namespace fileops
