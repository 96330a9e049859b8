/*
 * Checks that a QSerialPortInfo built by makeSerialPortInfo from a SerialPortDescription reports
 * every field of that description back. The _data slot supplies three rows, and Qt's runner calls
 * everyFieldReadsBack once per row. Each run compares a freshly built info, then compares copies
 * made by copy construction, by assignment and through a QList, after their source has been
 * destroyed.
 */
#include "portinfo.h"

#include <QList>
#include <QtTest>

#include <memory>

// The description travels as a test-data column, so addColumn and QFETCH need the type registered.
Q_DECLARE_METATYPE(SerialPortDescription)

class PortInfoTest : public QObject
{
    Q_OBJECT

private slots:
    void everyFieldReadsBack_data();
    void everyFieldReadsBack();
};

void PortInfoTest::everyFieldReadsBack_data()
{
    QTest::addColumn<SerialPortDescription>("description");

    SerialPortDescription logger;
    logger.portName = QStringLiteral("ttyACM0");
    logger.systemLocation = QStringLiteral("/dev/ttyACM0");
    logger.description = QStringLiteral("USB Serial");
    // Non-ASCII characters check that the manufacturer text survives outside Latin-1.
    logger.manufacturer = QStringLiteral("Maker \u6e29\u5ea6");
    logger.serialNumber = QStringLiteral("0123456789ABCDEF");
    logger.vendorId = 0x2E88;
    logger.productId = 0x4608;
    logger.hasIdentifiers = true;
    QTest::newRow("logger with identifiers") << logger;

    SerialPortDescription pty;
    pty.portName = QStringLiteral("pts/7");
    pty.systemLocation = QStringLiteral("/dev/pts/7");
    // Only the name and location are set; every other field keeps the struct's defaults, and
    // compareInfo expects the info to report those defaults.
    QTest::newRow("pseudo-terminal without identifiers") << pty;

    SerialPortDescription extremes;
    extremes.portName = QStringLiteral("x");
    extremes.systemLocation = QStringLiteral("/tmp/x");
    // A 300-character description checks that long text is not cut.
    extremes.description = QString(300, QLatin1Char('d'));
    extremes.vendorId = 0xFFFF;
    extremes.productId = 0x0001;
    extremes.hasIdentifiers = true;
    QTest::newRow("extreme values") << extremes;
}

static void compareInfo(const QSerialPortInfo& info, const SerialPortDescription& description)
{
    // A failed check returns from this helper only; when the caller goes on, the test is already
    // marked failed.
    QVERIFY(!info.isNull());
    QCOMPARE(info.portName(), description.portName);
    QCOMPARE(info.systemLocation(), description.systemLocation);
    QCOMPARE(info.description(), description.description);
    QCOMPARE(info.manufacturer(), description.manufacturer);
    QCOMPARE(info.serialNumber(), description.serialNumber);
    QCOMPARE(info.vendorIdentifier(), description.vendorId);
    QCOMPARE(info.productIdentifier(), description.productId);
    QCOMPARE(info.hasVendorIdentifier(), description.hasIdentifiers);
    QCOMPARE(info.hasProductIdentifier(), description.hasIdentifiers);
}

void PortInfoTest::everyFieldReadsBack()
{
    QFETCH(SerialPortDescription, description);

    const QSerialPortInfo info = makeSerialPortInfo(description);
    compareInfo(info, description);

    // Copies are made by the library's own code from our record: they guard the layout too.
    auto original = std::make_unique<QSerialPortInfo>(makeSerialPortInfo(description));
    QSerialPortInfo copy(*original);
    QSerialPortInfo assigned;
    assigned = *original;
    QList<QSerialPortInfo> list {*original, copy};
    // The source is destroyed before any copy is compared, so each copy is read from its own
    // state.
    original.reset();
    compareInfo(copy, description);
    compareInfo(assigned, description);
    compareInfo(list.takeLast(), description);
}

QTEST_GUILESS_MAIN(PortInfoTest)
#include "tst_portinfo.moc"
