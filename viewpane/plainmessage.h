#pragma once

#include "viewpane_global.h"

#include <QMessageBox>

// Message boxes whose text is shown exactly as written. Texts that name what came from a logger or
// the file system (a description, a serial number, a file name) may hold '<' and '&': a box that
// guessed its format would take them for markup (and an <img> could load a local file).
namespace PlainMessage {

VIEWPANE_EXPORT QMessageBox::StandardButton show(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

inline QMessageBox::StandardButton information(QWidget* parent, const QString& title, const QString& text)
{
    return show(parent, QMessageBox::Information, title, text);
}

inline QMessageBox::StandardButton warning(QWidget* parent, const QString& title, const QString& text)
{
    return show(parent, QMessageBox::Warning, title, text);
}

} // namespace PlainMessage
