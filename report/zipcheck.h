#pragma once

#include <QString>

// Whether a written .xlsx is whole: a zip whose directory is complete and whose XML parts each end
// with their closing tag. The spreadsheet library does not report every failed write (a full disk
// while it assembles a sheet leaves a well-formed zip holding a cut sheet), so the file is read
// back once before it replaces anything.
bool isCompleteWorkbook(const QString& path);
