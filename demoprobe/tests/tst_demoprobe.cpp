/*
 * Checks that the stub's open() fails without emitting opened(), and that close() on a
 * never-opened probe keeps it closed and emits no closed().
 */
#include <demoprobe.h>

#include <QSignalSpy>
#include <QTest>

class TestDemoprobe : public QObject
{
    Q_OBJECT
private slots:
    void openFailsQuietlyAndCloseLeavesItClosed()
    {
        Demoprobe probe;
        QSignalSpy opened(&probe, &Demoprobe::opened);
        QSignalSpy closed(&probe, &Demoprobe::closed);
        QVERIFY(!probe.open());
        QVERIFY(!probe.isOpen());
        probe.close();
        QVERIFY(!probe.isOpen());
        QCOMPARE(opened.count(), 0);
        QCOMPARE(closed.count(), 0);
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestDemoprobe)
#include "tst_demoprobe.moc"
