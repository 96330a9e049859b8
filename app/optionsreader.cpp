/*
 * Turns a stored or given language code into translators and a default locale. The code is
 * lower-cased, and "<code>.qm" and the toolkit's "qt_<code>.qm" are each loaded from the first
 * search folder holding them. The locale comes from a fixed code table. value() rereads the file
 * on every call.
 */
#include "optionsreader.h"

#include "app_log.h"
#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// One row of the locale table: a stored code, and the language and country that make its QLocale.
struct LocaleEntry
{
    const char* code;
    QLocale::Language language;
    QLocale::Country country;
};

// Keyed as stored; several keys are country codes rather than language codes.
const LocaleEntry kLocales[] = {
    {"zh_cn", QLocale::Chinese, QLocale::China},
    {"en", QLocale::English, QLocale::UnitedStates},
    {"de", QLocale::German, QLocale::Germany},
    {"fr", QLocale::French, QLocale::France},
    {"pl", QLocale::Polish, QLocale::Poland},
    {"fi", QLocale::Finnish, QLocale::Finland},
    {"se", QLocale::Swedish, QLocale::Sweden},
    {"cz", QLocale::Czech, QLocale::CzechRepublic},
    {"sk", QLocale::Slovak, QLocale::Slovakia},
    {"hu", QLocale::Hungarian, QLocale::Hungary},
    {"si", QLocale::Slovenian, QLocale::Slovenia},
    {"it", QLocale::Italian, QLocale::Italy},
    {"es", QLocale::Spanish, QLocale::Spain},
    {"gr", QLocale::Greek, QLocale::Greece},
    {"nl", QLocale::Dutch, QLocale::Netherlands},
    {"dk", QLocale::Danish, QLocale::Denmark},
};

// Loads the first of the candidate files that loads; false when none does.
bool loadFirst(QTranslator* translator, const QString& relativeName)
{
    for (const QString& dir : OptionsReader::translationDirs()) {
        const QString path = QDir(dir).filePath(relativeName);
        // The existence check skips folders lacking the file; a file that exists but fails to load
        // lets the search go on to the next folder.
        if (QFile::exists(path) && translator->load(path)) {
            qCDebug(lcApp) << "OptionsReader::loadTranslators" << path;
            return true;
        }
    }
    qCDebug(lcApp) << "OptionsReader::loadTranslators" << "not found:" << relativeName;
    return false;
}

} // namespace

QString OptionsReader::value(const QString& key) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();

    QString result;
    QString current;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() != QLatin1String("options"))
                current = xml.name().toString();
        } else if (xml.isCharacters() && !xml.isWhitespace() && !current.isEmpty()) {
            // Every match overwrites the result, so with two elements of that name the later text
            // is returned.
            if (current == key)
                result = xml.text().toString();
            else
                current.clear();
        }
    }
    return result;
}

bool OptionsReader::loadTranslators(QCoreApplication* application, const QString& key) const
{
    return installLanguage(application, value(key));
}

bool OptionsReader::installLanguage(QCoreApplication* application, const QString& language)
{
    // Codes are matched in lower case: "EN" becomes "en", which loads "en.qm" and
    // "translations/qt_en.qm" and finds English (United States) in the table.
    const QString code = language.toLower();
    if (code.isEmpty())
        return false;

    // Kept for the whole run; installed once, never removed.
    static QTranslator appTranslator;
    // Static because an installed translator must outlive this call; a later call loads into the
    // same two objects.
    static QTranslator qtTranslator;
    if (loadFirst(&appTranslator, QStringLiteral("%1.qm").arg(code)))
        application->installTranslator(&appTranslator);
    if (loadFirst(&qtTranslator, QStringLiteral("translations/qt_%1.qm").arg(code)))
        application->installTranslator(&qtTranslator);

    QLocale locale;
    if (defaultLocale(code, &locale))
        QLocale::setDefault(locale);
    return true;
}

QStringList OptionsReader::translationDirs()
{
    // Duplicates appear when the program runs from its own folder; removing them keeps the order
    // and avoids checking one folder twice.
    QStringList dirs{QDir::currentPath(), QCoreApplication::applicationDirPath(), AppPaths::installedDataDir()};
    dirs.removeDuplicates();
    return dirs;
}

bool OptionsReader::defaultLocale(const QString& code, QLocale* locale)
{
    for (const LocaleEntry& entry : kLocales) {
        // An exact, case-sensitive comparison, which is why installLanguage lower-cases the code
        // first.
        if (code == QLatin1String(entry.code)) {
            *locale = QLocale(entry.language, entry.country);
            return true;
        }
    }
    return false;
}
