#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

// Reads single values from the options file and turns the stored language into translators and
// a default locale. Failures are silent: a missing or damaged file reads as empty values.
class OptionsReader
{
public:
    explicit OptionsReader(const QString& path) : m_path(path) {}

    // The text of the element named key, wherever it stands (a later one wins), or an empty
    // string.
    QString value(const QString& key) const;

    // Installs the program's and the toolkit's translators for the language stored under key
    // and sets the matching default locale. False when no language is stored.
    bool loadTranslators(QCoreApplication* application, const QString& key) const;
    // The same for a language code given directly ("EN", "CN"); false when code is empty.
    static bool installLanguage(QCoreApplication* application, const QString& code);

    // Folders searched for "<code>.qm" and "translations/qt_<code>.qm", in order: the working
    // directory, the program's directory, the installed data folder.
    static QStringList translationDirs();

    // The default locale of a lower-case language code; false for a code not in the table.
    static bool defaultLocale(const QString& code, QLocale* locale);

private:
    QString m_path;
};
