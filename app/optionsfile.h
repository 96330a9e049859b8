#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The options file as the main window reads and writes it:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <options>
//       <Geometry>hex of saveGeometry()</Geometry>
//       <State>hex of saveState(0)</State>
//       <Language>EN, CN or empty</Language>
//       <ProfileFolder>the folder the profile dialogs last used</ProfileFolder>
//   </options>
namespace OptionsFile {

// The elements in document order with the first real text after each (whitespace-only text is
// skipped). Reading stops at the end or at the first XML error; a file that cannot be opened
// gives an empty list.
QList<QPair<QString, QString>> readValues(const QString& path);

// Writes the whole file at once (a temporary file renamed into place), so a failure leaves the
// previous file as it was. False when it could not be written.
// extra: further elements (name, text) after Language, in this order.
bool write(const QString& path, const QByteArray& geometry, const QByteArray& state, const QString& language,
           const QList<QPair<QString, QString>>& extra = {});

} // namespace OptionsFile
