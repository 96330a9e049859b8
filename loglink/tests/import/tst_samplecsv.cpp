// The fast sample reader must give exactly what the general conversions give: same times (instant,
// timeSpec(), validity, wall-clock fields), same numbers to the bit.
#include "samplereadings.h"
#include "textcodec.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// Runs the body with TZ set to a zone (or unset for an empty name), restoring it afterwards.
class ZoneScope
{
public:
    explicit ZoneScope(const QByteArray& zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        if (zone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

// Rows every step seconds from a local wall-clock start, for the given count.
QByteArray rowsFrom(const QDateTime& wallStart, int stepSecs, int count)
{
    QByteArray content = "Time,Temperature(\xE2\x84\x83),Humidity(%RH)\n";
    QDateTime wall(wallStart.date(), wallStart.time(), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        content += wall.toString(QStringLiteral("yyyy/MM/dd  hh:mm:ss")).toLatin1();
        content += ',' + QByteArray::number(20 + i % 100 * 0.1, 'f', 1) + ",45.5\n";
        wall = wall.addSecs(stepSecs);
    }
    return content;
}

} // namespace

class TestSampleCsv : public QObject
{
    Q_OBJECT

private slots:
    void rowMatchesGeneralConversions_data();
    void rowMatchesGeneralConversions();
    void timeZoneTransitionsMatchGeneralConversions_data();
    void timeZoneTransitionsMatchGeneralConversions();
    void encodingsMatchTextStream_data();
    void encodingsMatchTextStream();
    void byteWiseLocaleCodecMatchesTextStream();
    void readsValuesAndUnits_data();
    void readsValuesAndUnits();
    void randomBytesAreCountedUnreadable();
};

void TestSampleCsv::rowMatchesGeneralConversions_data()
{
    QTest::addColumn<QByteArray>("row");
    const char* const rows[] = {
        "2024/01/02  03:04:05,23.5,45.6",
        "2024/01/02  03:04:05, 23.5 ,\t45.6\r",
        "2024/01/02  03:04:05,+1.5,-0",
        "2024/01/02  03:04:05,-0.0,007.50",
        "2024/01/02  03:04:05,1e3,2.5E-1",
        "2024/01/02  03:04:05,1e999,1e-999",
        "2024/01/02  03:04:05,nan,inf",
        "2024/01/02  03:04:05,-inf,NaN",
        "2024/01/02  03:04:05,1.,.5",
        "2024/01/02  03:04:05,1..2,--1",
        "2024/01/02  03:04:05,1-,+-1",
        "2024/01/02  03:04:05,0x10,1_000",
        "2024/01/02  03:04:05,123456789012345,1234567890123456",
        "2024/01/02  03:04:05,0.123456789012345,0.1234567890123456789",
        "2024/01/02  03:04:05,999999999999999.9,1.7976931348623157e308",
        "2024/01/02  03:04:05,0.1,0.7",
        "2024/01/02  03:04:05,,",
        "2024/01/02  03:04:05, , \r",
        "2024/01/02  03:04:05,\xC2\xA0" "1.5,1.5\xC2\xA0",
        "2024/01/02  03:04:05,\xD9\xA1,\xEF\xBC\x91",
        "2024/01/02  03:04:05,\x0B" "1\x0C,\x1C" "1",
        "2024/01/02  03:04:05,1\x00" "5,2",
        "2024/01/02  24:00:00,1,2",
        "2024/02/30  12:00:00,1,2",
        "2024/02/29  12:00:00,1,2",
        "2023/02/29  12:00:00,1,2",
        "2024/13/01  12:00:00,1,2",
        "2024/00/10  12:00:00,1,2",
        "2024/04/31  12:00:00,1,2",
        "2024/12/31  23:59:59,1,2",
        "2024/01/01  00:00:00,1,2",
        "2024/01/02  03:60:05,1,2",
        "2024/01/02  03:04:60,1,2",
        "2024/01/02 03:04:05,1,2",
        "2024/01/02   03:04:05,1,2",
        " 2024/01/02  03:04:05,1,2",
        "2024/01/02  03:04:05 ,1,2",
        "2024/1/02  03:04:05,1,2",
        "2024/01/02  3:04:05,1,2",
        "24/01/02  03:04:05,1,2",
        "-2024/01/02  03:04:05,1,2",
        "+2024/01/02  03:04:05,1,2",
        "1969/12/31  23:59:59,1,2",
        "1970/01/01  00:00:00,1,2",
        "1970/01/02  00:00:00,1,2",
        "1971/01/01  00:00:00,1,2",
        "2037/12/31  23:59:59,1,2",
        "2038/01/19  03:14:08,1,2",
        "2099/12/31  23:59:59,1,2",
        "2100/01/01  00:00:00,1,2",
        "0999/01/01  00:00:00,1,2",
        "9999/12/31  23:59:59,1,2",
        "0000/01/01  00:00:00,1,2",
        "2024-01-02  03:04:05,1,2",
        "2024/01/02T03:04:05,1,2",
        "\xEF\xBC\x92" "024/01/02  03:04:05,1,2",
        "2024/01/02  03:04:05\xC2\xA0,1,2",
        "2024/01/02  03:04:05,1,2,3,4",
        "2024/01/02  03:04:05,1",
        "2024/01/02  03:04:05",
        ",,",
        ",1,2",
        "x,y,z",
    };
    for (const char* row : rows)
        QTest::newRow(row) << QByteArray(row);
    QTest::newRow("embedded nul in the time") << QByteArray("2024/01/02  03:04:05\0,1,2", 25);
}

void TestSampleCsv::rowMatchesGeneralConversions()
{
    QFETCH(QByteArray, row);
    for (const QByteArray& zone : {QByteArray(), QByteArray("Europe/Berlin")}) {
        const ZoneScope scope(zone);
        const QByteArray lf = "Time,T,H\n" + row + "\n" + row;
        QCOMPARE(sampleReadingDifference(lf), QString());
        QCOMPARE(sampleReadingDifference("Time,T,H\r\n" + row + "\r\n" + row + "\r\n"), QString());
    }
}

void TestSampleCsv::timeZoneTransitionsMatchGeneralConversions_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("count");
    const auto at = [](int y, int M, int d, int h, int m = 0) {
        return QDateTime(QDate(y, M, d), QTime(h, m), Qt::UTC);
    };
    // Every five minutes across the day of the change and the days around it, every second
    // through the hour of the change.
    const int threeDays = 3 * 1440 / 5;
    QTest::newRow("Berlin spring gap") << QByteArray("Europe/Berlin") << at(2024, 3, 30, 0) << 300 << threeDays;
    QTest::newRow("Berlin autumn overlap") << QByteArray("Europe/Berlin") << at(2024, 10, 26, 0) << 300 << threeDays;
    QTest::newRow("Berlin gap every second")
        << QByteArray("Europe/Berlin") << at(2024, 3, 31, 1, 59) << 1 << 62 * 60;
    QTest::newRow("Berlin overlap every second")
        << QByteArray("Europe/Berlin") << at(2024, 10, 27, 1, 59) << 1 << 62 * 60;
    QTest::newRow("New York spring gap") << QByteArray("America/New_York") << at(2024, 3, 9, 0) << 300 << threeDays;
    QTest::newRow("New York autumn overlap")
        << QByteArray("America/New_York") << at(2024, 11, 2, 0) << 300 << threeDays;
    QTest::newRow("Lord Howe half-hour change")
        << QByteArray("Australia/Lord_Howe") << at(2024, 4, 6, 0) << 300 << threeDays;
    QTest::newRow("Sao Paulo change at midnight")
        << QByteArray("America/Sao_Paulo") << at(2018, 11, 3, 0) << 300 << threeDays;
    QTest::newRow("Berlin a year every 187 minutes")
        << QByteArray("Europe/Berlin") << at(2023, 12, 31, 0) << 187 * 60 << 366 * 1440 / 187;
    QTest::newRow("UTC") << QByteArray("UTC") << at(2024, 1, 1, 0) << 37 << 1000;
    QTest::newRow("TZ unset") << QByteArray() << at(2024, 3, 30, 0) << 300 << threeDays;
    QTest::newRow("Berlin backwards in time") << QByteArray("Europe/Berlin") << at(2024, 4, 1, 0) << -300 << threeDays;
}

void TestSampleCsv::timeZoneTransitionsMatchGeneralConversions()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, start);
    QFETCH(int, step);
    QFETCH(int, count);
    const ZoneScope scope(zone);
    const QByteArray content = rowsFrom(start, step, count);
    QCOMPARE(sampleReadingDifference(content), QString());
    // Every row is the logger's wall clock as written, whatever this PC's zone: valid in the
    // zone's daylight-saving gap, one hour apart across its overlap.
    const SampleReading parsed = readSamples(content, false);
    QCOMPARE(parsed.times.size(), count);
    for (int i = 0; i < count; ++i) {
        const QDateTime expected = start.addSecs(qint64(i) * step);
        if (parsed.times.at(i) != expected || parsed.times.at(i).timeSpec() != Qt::UTC)
            QFAIL(qPrintable(QStringLiteral("row %1: %2").arg(i).arg(parsed.times.at(i).toString(Qt::ISODate))));
    }
}

void TestSampleCsv::encodingsMatchTextStream_data()
{
    QTest::addColumn<QByteArray>("content");
    const QString text = QStringLiteral("Time,Temperature(\u2109),Humidity\r\n2024/01/02  03:04:05,77,45.6\r\n"
                                        "2024/01/02  03:05:05,\u00B11,\u00A0" "2\r\n");
    // The codec's bytes behind the given byte-order mark (the UTF-16/32 codecs of fixed byte order
    // write none of their own).
    const auto withBom = [&](const char* codec, const QByteArray& bom) {
        const QByteArray bytes = TextCodec::encode(codec, text);
        return bytes.startsWith(bom) ? bytes : bom + bytes;
    };
    QTest::newRow("UTF-8 with BOM") << "\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("UTF-8 without BOM") << text.toUtf8();
    QTest::newRow("UTF-8 two BOMs") << "\xEF\xBB\xBF\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("UTF-16LE") << withBom("UTF-16LE", "\xFF\xFE");
    QTest::newRow("UTF-16BE") << withBom("UTF-16BE", "\xFE\xFF");
    QTest::newRow("UTF-32LE") << withBom("UTF-32LE", QByteArray("\xFF\xFE\0\0", 4));
    QTest::newRow("UTF-32BE") << withBom("UTF-32BE", QByteArray("\0\0\xFE\xFF", 4));
    QTest::newRow("broken UTF-8") << QByteArray("T\xE2\x84\n2024/01/02  03:04:05,1\xC0\x80,\xF8\x88\x80\x80\x80" "2\n"
                                                "2024/01/02  03:04:05\xED\xA0\x80,1,2\n");
    QTest::newRow("byte-order marks inside the text")
        << QByteArray("T\xEF\xBB\xBF\n\xEF\xBB\xBF" "2024/01/02  03:04:05,\xEF\xBB\xBF" "1,2\n"
                      "2024/01/02  03:04:05,1,\xEF\xBB\xBF" "2");
    QTest::newRow("unfinished UTF-8 at the end") << QByteArray("T\n2024/01/02  03:04:05,1,2.5\xE2\x84");
    QTest::newRow("unfinished UTF-8 in the header alone") << QByteArray("\xE2\x84\x89\xE2\x84");
    QTest::newRow("BOM start only") << QByteArray("\xEF\xBB");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << QByteArray("Time,Temperature(\xE2\x84\x89),Humidity");
    QTest::newRow("header and line feed") << QByteArray("Time,Temperature(\xE2\x84\x89),Humidity\n");
    QTest::newRow("UTF-16 odd length") << QByteArray("\xFF\xFE" "T\0\n\0" "1\0,\0" "2\0,\0" "3", 15);
    // A file of more than a mebibyte is read in pieces: the second piece begins at each of these
    // bytes of a row (inside the three bytes of a character, at a digit, at the comma, inside a
    // character of two bytes, at the CR, at the line feed, in the next row's time), and the last
    // line has no line break. Long ignored fourth
    // fields fill the first mebibyte with few rows, which keeps the general conversions quick.
    for (const int at : {3, 4, 5, 6, 9, 11, 12, 22}) {
        const int first = (1 << 20) - 20 - at; // where the first short row begins
        QByteArray big = "\xEF\xBB\xBFTime,Temperature(\xE2\x84\x83),Humidity\n";
        const QByteArray padded = "2024/01/02  03:04:05,21.5,45.5,";
        while (first - big.size() > 2 * 1100)
            big += padded + QByteArray(1000, 'x') + '\n';
        big += padded + QByteArray(first - big.size() - padded.size() - 1, 'y') + '\n';
        while (big.size() < first + 8192)
            big += "2024/01/02  03:04:05,2\xE2\x84\x83" "1,4\xC2\xA0" "5\r\n";
        big += "2024/01/02  03:04:05,1,2.5\xE2\x84";
        QTest::newRow(qPrintable(QStringLiteral("pieces, the second from byte %1 of a row").arg(20 + at))) << big;
    }
}

void TestSampleCsv::encodingsMatchTextStream()
{
    QFETCH(QByteArray, content);
    QCOMPARE(sampleReadingDifference(content), QString());
}

void TestSampleCsv::byteWiseLocaleCodecMatchesTextStream()
{
    const QByteArray content("Time,Temp(\xB0" "F),Humidity\n2024/01/02  03:04:05,\x85" "77\xA0,45.6\xE9\n"
                             "2024/01/02  03:04:06,77,45\n");
    const QByteArray locale = TextCodec::localeEncoding();
    for (const char* name : {"ISO-8859-1", "windows-1252", "ISO-8859-15", "GBK", "Shift_JIS"}) {
        QVERIFY2(TextCodec::setLocaleEncoding(name), name);
        const QString diff = sampleReadingDifference(content);
        TextCodec::setLocaleEncoding(locale);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), diff)));
    }
}

void TestSampleCsv::readsValuesAndUnits_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fahrenheit");
    QTest::addColumn<double>("temperature"); // of the first row
    QTest::addColumn<double>("humidity");
    QTest::addColumn<bool>("validTime");
    QTest::addColumn<int>("unreadable"); // rows whose time or a number could not be read
    QTest::newRow("celsius") << QByteArray("Time,Temperature(\xE2\x84\x83),Humidity\n2024/01/02  03:04:05,23.5,45.6\n")
                             << 1 << false << 23.5 << 45.6 << true << 0;
    QTest::newRow("fahrenheit") << QByteArray("Time,Temperature(\xE2\x84\x89),Humidity\n2024/01/02  03:04:05,77,45.6\n")
                                << 1 << true << 25.0 << 45.6 << true << 0;
    QTest::newRow("one space in the time") << QByteArray("T\n2024/01/02 03:04:05,1.5,2.5\n") << 1 << false << 1.5 << 2.5
                                           << false << 1;
    QTest::newRow("short rows skipped") << QByteArray("T\n1,2\n\n2024/01/02  03:04:05,1,2\r\n\r\n") << 1 << false << 1.0
                                        << 2.0 << true << 0;
    // Fahrenheit readings come back at the logger's hundredths of a degree Celsius: at a limit, not beyond.
    QTest::newRow("fahrenheit at 8 C") << QByteArray("Time,Temperature(\xE2\x84\x89),Humidity\n2024/01/02  03:04:05,46.4,45.6\n")
                                       << 1 << true << 8.0 << 45.6 << true << 0;
    QTest::newRow("fahrenheit at 37 C") << QByteArray("Time,Temperature(\xE2\x84\x89),Humidity\n2024/01/02  03:04:05,98.6,45.6\n")
                                        << 1 << true << 37.0 << 45.6 << true << 0;
    // A value that cannot be read is no reading: NaN, never a 0 that passes for one.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("failed numbers are no readings") << QByteArray("T\n2024/01/02  03:04:05,abc,1e999\n") << 1 << false
                                                    << nan << nan << true << 1;
    QTest::newRow("nan text") << QByteArray("T\n2024/01/02  03:04:05,nan,50\n") << 1 << false << nan << 50.0 << true << 1;
    QTest::newRow("one of three rows unreadable")
        << QByteArray("T\n2024/01/02  03:04:05,1,2\n2024/01/02  03:04:06,x,2\n2024/01/02  03:04:07,1.5,-\n") << 3 << false
        << 1.0 << 2.0 << true << 2;
    QTest::newRow("empty fields") << QByteArray("T\n,,\n") << 1 << false << nan << nan << false << 1;
}

void TestSampleCsv::readsValuesAndUnits()
{
    QFETCH(QByteArray, content);
    QFETCH(int, rows);
    QFETCH(bool, fahrenheit);
    QFETCH(double, temperature);
    QFETCH(double, humidity);
    QFETCH(bool, validTime);
    QFETCH(int, unreadable);
    const SampleReading parsed = readSamples(content, false);
    QCOMPARE(parsed.summary.rows, rows);
    QCOMPARE(parsed.summary.unreadable, unreadable);
    QCOMPARE(readSamples(content, true).summary.unreadable, unreadable);
    QCOMPARE(parsed.times.size(), rows);
    QCOMPARE(parsed.humidities.size(), rows);
    QCOMPARE(parsed.summary.fahrenheit, fahrenheit);
    // Exactly: a fuzzy comparison would pass 7.9999999999999991 as 8.
    const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    QVERIFY2(same(parsed.temperatures.first(), temperature), qPrintable(QString::number(parsed.temperatures.first(), 'g', 17)));
    QVERIFY2(same(parsed.humidities.first(), humidity), qPrintable(QString::number(parsed.humidities.first(), 'g', 17)));
    QCOMPARE(parsed.times.first().isValid(), validTime);
    // The logger's wall clock, carried as a UTC date-time of the same fields.
    if (validTime) {
        QCOMPARE(parsed.times.first().timeSpec(), Qt::UTC);
        QCOMPARE(parsed.times.first(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    }
}

// A file of random bytes must not pass as readings of 0 degrees: what it yields as rows is
// counted unreadable.
void TestSampleCsv::randomBytesAreCountedUnreadable()
{
    QRandomGenerator random(8);
    QByteArray content(32768, '\0');
    for (char& byte : content)
        byte = char(random.bounded(256));
    const SampleReading parsed = readSamples(content, false);
    QVERIFY(parsed.summary.rows > 10);
    QCOMPARE(parsed.summary.unreadable, parsed.summary.rows);
    QCOMPARE(sampleReadingDifference(content), QString());
}

QTEST_GUILESS_MAIN(TestSampleCsv)
#include "tst_samplecsv.moc"
