/*
 * Reads and writes the options XML. Reading walks the stream once and pairs element names with
 * their text. Writing builds the whole document into a QSaveFile, which replaces the old file only
 * on commit.
 */
#include "optionsfile.h"

#include "app_log.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QList<QPair<QString, QString>> OptionsFile::readValues(const QString& path)
{
    QList<QPair<QString, QString>> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;

    QString current;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // The root element is not a key; every other start element becomes the pending name.
            if (xml.name() != QLatin1String("options"))
                current = xml.name().toString();
        } else if (xml.isCharacters() && !xml.isWhitespace() && !current.isEmpty()) {
            values.append(qMakePair(current, xml.text().toString()));
            // Cleared so that only the first text chunk after an element pairs with it; text after
            // its end tag, or an empty element, gives no pair.
            current.clear();
        }
    }
    if (xml.hasError())
        qCDebug(lcApp) << "OptionsFile::readValues" << path << xml.errorString() << "at line" << xml.lineNumber();
    return values;
}

bool OptionsFile::write(const QString& path, const QByteArray& geometry, const QByteArray& state,
                        const QString& language, const QList<QPair<QString, QString>>& extra)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCDebug(lcApp) << "OptionsFile::write" << path << file.errorString();
        return false;
    }
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("options"));
    // Hex keeps the binary window data as plain text, two characters per byte.
    xml.writeTextElement(QStringLiteral("Geometry"), QString::fromLatin1(geometry.toHex()));
    xml.writeTextElement(QStringLiteral("State"), QString::fromLatin1(state.toHex()));
    xml.writeTextElement(QStringLiteral("Language"), language);
    for (const auto& element : extra)
        xml.writeTextElement(element.first, element.second);
    xml.writeEndElement();
    xml.writeEndDocument();
    // On an XML error commit() is not called, so the QSaveFile drops its temporary file and the
    // old options file stays.
    if (xml.hasError() || !file.commit()) {
        qCDebug(lcApp) << "OptionsFile::write" << path << file.errorString();
        return false;
    }
    return true;
}
