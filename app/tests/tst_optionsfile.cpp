// The options file: how values are found (element names anywhere, later ones winning, text
// chunks that count), what a damaged file yields, the exact written form, and how the stored
// language becomes translators and a default locale.
#include <optionsfile.h>
#include <optionsreader.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each slot starts from an empty temporary folder, because QTest runs init before every test
// function and before every row of a data-driven one, so files written by one row never reach the
// next.
class TestOptionsFile : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void valueFindsElementsByName_data();
    void valueFindsElementsByName();
    void windowReadingTakesFirstTextOfEachElement();
    void writtenFileHasTheExactFormAndRoundTrips();
    void failedWriteKeepsThePreviousFile();
    void defaultLocaleTable_data();
    void defaultLocaleTable();
    void translationDirsStartWithTheWorkingDirectory();
    void chineseTranslatorLoadsAndKeepsTheLocale();
    void mixedCaseCodeSetsItsLocale();

private:
    QString write(const QByteArray& text);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestOptionsFile::init()
{
    // Assigning a new QTemporaryDir destroys the previous one, which removes its folder and every
    // file written there.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Writes the bytes as options.xml in the current temporary folder, replacing any earlier file, and
// returns its path; the result is empty when opening fails or fewer bytes were written than given,
// so callers check isEmpty before reading.
QString TestOptionsFile::write(const QByteArray& text)
{
    const QString path = m_dir->filePath(QStringLiteral("options.xml"));
    QFile file(path);
    // An empty array writes 0 bytes, which equals its size, so the "empty file" row still gets a
    // real, zero-length file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

void TestOptionsFile::valueFindsElementsByName_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QByteArray normal = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<options>\n    <Geometry>01ff</Geometry>\n"
                              "    <State>00</State>\n    <Language>CN</Language>\n</options>\n";
    QTest::newRow("language") << normal << "Language" << "CN";
    QTest::newRow("geometry") << normal << "Geometry" << "01ff";
    // An absent key and an empty file both give an empty string, so a caller cannot tell "not
    // stored" from "stored empty".
    QTest::newRow("absent key") << normal << "Colour" << "";
    // The root element's own text is never returned, even when asked for by its name.
    QTest::newRow("options is never a value") << QByteArray("<options>text</options>") << "options" << "";
    QTest::newRow("empty file") << QByteArray() << "Language" << "";
    QTest::newRow("whitespace-only text is skipped")
        << QByteArray("<options><Language>  \n\t </Language></options>") << "Language" << "";
    // Of two elements with the same name the later one wins: EN is read first, then replaced by
    // CN.
    QTest::newRow("later element overrides")
        << QByteArray("<options><Language>EN</Language><Language>CN</Language></options>") << "Language" << "CN";
    QTest::newRow("nesting is ignored")
        << QByteArray("<options><a><b><Language>zh_CN</Language></b></a></options>") << "Language" << "zh_CN";
    // Reading stops at the first XML error, here the mismatched </Stat>: what was read before it
    // stays, what follows is never seen.
    QTest::newRow("value before an XML error is kept")
        << QByteArray("<options><Language>CN</Language><State>00</Stat></options>") << "Language" << "CN";
    QTest::newRow("value after an XML error is lost")
        << QByteArray("<options><State>00</Stat><Language>CN</Language></options>") << "Language" << "";
    // Only element text counts; the attribute code="EN" is ignored and CN is returned.
    QTest::newRow("attributes are not read")
        << QByteArray("<options><Language code=\"EN\">CN</Language></options>") << "Language" << "CN";
}

void TestOptionsFile::valueFindsElementsByName()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString path = write(text);
    QVERIFY(!path.isEmpty());
    // A new reader per row parses the file at the given path; value then looks up the key among
    // what it read.
    QCOMPARE(OptionsReader(path).value(key), expected);
}

// readValues returns every (name, text) pair in document order, duplicates included, where
// OptionsReader::value keeps only the last; a missing file gives an empty list.
void TestOptionsFile::windowReadingTakesFirstTextOfEachElement()
{
    QCOMPARE(OptionsFile::readValues(m_dir->filePath(QStringLiteral("missing.xml"))).size(), 0);

    // The text ends inside the closing tag of State, yet "00" was read before the error. The
    // expected count is 4: the blank Geometry is skipped, the second Geometry gives "ab", both
    // Language elements are kept, and State gives "00".
    const QString path = write("<options>\n <Geometry>  </Geometry>\n <Geometry>ab<!-- c -->cd</Geometry>\n"
                               " <Language>EN</Language><Language>CN</Language>\n <State>00</Sta");
    const auto values = OptionsFile::readValues(path);
    QCOMPARE(values.size(), 4);
    // The whitespace-only element is skipped; of "ab" and "cd" only the first counts.
    QCOMPARE(values.at(0), qMakePair(QStringLiteral("Geometry"), QStringLiteral("ab")));
    QCOMPARE(values.at(1), qMakePair(QStringLiteral("Language"), QStringLiteral("EN")));
    QCOMPARE(values.at(2), qMakePair(QStringLiteral("Language"), QStringLiteral("CN")));
    QCOMPARE(values.at(3), qMakePair(QStringLiteral("State"), QStringLiteral("00")));
}

// The output is compared byte for byte: geometry and state as lower-case hex, the language as
// plain text, four-space indentation and a final newline.
void TestOptionsFile::writtenFileHasTheExactFormAndRoundTrips()
{
    const QString path = m_dir->filePath(QStringLiteral("options.xml"));
    const QByteArray geometry = QByteArray::fromHex("01d9d0cb0003000000000064");
    // The state bytes begin with a zero, so the length-3 constructor is needed; otherwise the
    // array would stop at that zero and be empty. Written as hex they become "00ff10".
    QVERIFY(OptionsFile::write(path, geometry, QByteArray("\x00\xff\x10", 3), QStringLiteral("CN")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<options>\n"
                                        "    <Geometry>01d9d0cb0003000000000064</Geometry>\n"
                                        "    <State>00ff10</State>\n"
                                        "    <Language>CN</Language>\n"
                                        "</options>\n"));
    const auto values = OptionsFile::readValues(path);
    // All three elements have non-empty text, so all three come back.
    QCOMPARE(values.size(), 3);
    // The hex text decoded with fromHex equals the original geometry bytes, so the write and read
    // round trip without loss.
    QCOMPARE(QByteArray::fromHex(values.at(0).second.toLatin1()), geometry);

    // An empty language is written as an empty element and reads back as nothing stored.
    QVERIFY(OptionsFile::write(path, geometry, QByteArray(), QString()));
    QCOMPARE(OptionsReader(path).value(QStringLiteral("Language")), QString());
}

void TestOptionsFile::failedWriteKeepsThePreviousFile()
{
    const QString path = write("<options><Language>CN</Language></options>");
    // A file where the folder should be: nothing can be written below it.
    QVERIFY(!OptionsFile::write(path + QStringLiteral("/options.xml"), "g", "s", QStringLiteral("EN")));
    QCOMPARE(OptionsReader(path).value(QStringLiteral("Language")), QStringLiteral("CN"));
}

// Keys are lower case. Several codes are country-style (se, cz, dk, gr, si) and map to that
// country's language. "cn" is missing although "zh_cn" is present, and "EN" fails where "en"
// succeeds.
void TestOptionsFile::defaultLocaleTable_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("known");
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<QLocale::Country>("country");
    // By enumerator: their numbers differ between Qt 5 and Qt 6.
    QTest::newRow("zh_cn") << "zh_cn" << true << QLocale::Chinese << QLocale::China;
    QTest::newRow("en") << "en" << true << QLocale::English << QLocale::UnitedStates;
    QTest::newRow("se is Swedish") << "se" << true << QLocale::Swedish << QLocale::Sweden;
    QTest::newRow("cz is Czech") << "cz" << true << QLocale::Czech << QLocale::CzechRepublic;
    QTest::newRow("dk is Danish") << "dk" << true << QLocale::Danish << QLocale::Denmark;
    QTest::newRow("gr is Greek") << "gr" << true << QLocale::Greek << QLocale::Greece;
    QTest::newRow("si is Slovenian") << "si" << true << QLocale::Slovenian << QLocale::Slovenia;
    QTest::newRow("cn is not in the table") << "cn" << false << QLocale::AnyLanguage << QLocale::AnyCountry;
    QTest::newRow("upper case is not a key") << "EN" << false << QLocale::AnyLanguage << QLocale::AnyCountry;
}

void TestOptionsFile::defaultLocaleTable()
{
    QFETCH(QString, code);
    QFETCH(bool, known);
    QFETCH(QLocale::Language, language);
    QFETCH(QLocale::Country, country);
    // The locale starts as C and is checked only for known codes, so an unknown code is judged by
    // the return value alone.
    QLocale locale(QLocale::C);
    QCOMPARE(OptionsReader::defaultLocale(code, &locale), known);
    if (known) {
        QCOMPARE(locale.language(), language);
        QCOMPARE(locale.country(), country);
    }
}

void TestOptionsFile::translationDirsStartWithTheWorkingDirectory()
{
    const QString before = QDir::currentPath();
    // The working directory is restored right after the call and before any check, because a
    // failed QVERIFY returns at once and would otherwise leave the process in the temporary
    // folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const QStringList dirs = OptionsReader::translationDirs();
    QDir::setCurrent(before);
    QVERIFY(dirs.size() >= 2);
    // Canonical paths are compared because the temporary path and the path the program reports may
    // reach the same folder through different links.
    QCOMPARE(QFileInfo(dirs.at(0)).canonicalFilePath(), QFileInfo(m_dir->path()).canonicalFilePath());
    QCOMPARE(dirs.at(1), QCoreApplication::applicationDirPath());
    // The installed data folder, found from the program wherever the tree was installed.
    QCOMPARE(dirs.value(2), QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/logdesk"));
}

void TestOptionsFile::chineseTranslatorLoadsAndKeepsTheLocale()
{
    // The copy is placed in the working directory, the first folder translationDirs searches, and
    // named cn.qm to be found for the stored code CN.
    QVERIFY(QFile::copy(QStringLiteral(LOGDESK_CN_QM), m_dir->filePath(QStringLiteral("cn.qm"))));
    const QString options = write("<options><Language>CN</Language></options>");
    const QLocale before;
    const QString cwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const bool loaded = OptionsReader(options).loadTranslators(QCoreApplication::instance(), QStringLiteral("Language"));
    QDir::setCurrent(cwd);
    QVERIFY(loaded);
    QCOMPARE(QCoreApplication::translate("MainWindow", "Connected"), QString::fromUtf8("已连接"));
    QCOMPARE(QCoreApplication::translate("Loglink", "Low Voltage"), QString::fromUtf8("电压过低"));
    // "CN" is not a key of the default locale table, so loading its translator leaves the default
    // QLocale as it was.
    QCOMPARE(QLocale(), before);

    // A whitespace-only language counts as nothing stored, so no translator is loaded and the
    // result is false.
    QVERIFY(!OptionsReader(write("<options><Language> </Language></options>"))
                 .loadTranslators(QCoreApplication::instance(), QStringLiteral("Language")));
}

void TestOptionsFile::mixedCaseCodeSetsItsLocale()
{
    // defaultLocale rejects upper case ("EN"), yet "Zh_CN" sets Chinese/China here.
    // loadTranslators must therefore normalise the code's case before it looks it up in the table.
    const QString options = write("<options><Language>Zh_CN</Language></options>");
    QVERIFY(OptionsReader(options).loadTranslators(QCoreApplication::instance(), QStringLiteral("Language")));
    QCOMPARE(QLocale().language(), QLocale::Chinese);
    QCOMPARE(QLocale().country(), QLocale::China);
}

// Only QCoreApplication is created; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestOptionsFile)
#include "tst_optionsfile.moc"
