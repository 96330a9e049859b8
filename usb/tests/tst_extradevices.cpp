#include "extradevices.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A source holding a fixed list, as a program's own source of devices would.
class ListSource : public ExtraDeviceSource
{
public:
    QList<ExtraDevice> list;
    QList<ExtraDevice> devices() const override { return list; }
};

ExtraDevice device(const QString& serial)
{
    ExtraDevice d;
    d.serialNumber = serial;
    d.ttyPath = QStringLiteral("/dev/null");
    return d;
}

QStringList serials(const QSignalSpy& spy)
{
    QStringList result;
    for (const QList<QVariant>& args : spy)
        result << args.at(0).value<ExtraDevice>().serialNumber;
    return result;
}

} // namespace

// The registry the platform backends consult: sources come and go at any time, and whoever
// watches it sees their devices arrive and leave as if plugged in and out.
class TestExtraDevices : public QObject
{
    Q_OBJECT

private slots:
    void sourcesJoinAndLeaveWithTheirDevices();
};

void TestExtraDevices::sourcesJoinAndLeaveWithTheirDevices()
{
    ExtraDevices* registry = ExtraDevices::instance();
    QSignalSpy arrived(registry, &ExtraDevices::deviceArrived);
    QSignalSpy removed(registry, &ExtraDevices::deviceRemoved);
    QSignalSpy volume(registry, &ExtraDevices::volumeChanged);

    ListSource first;
    first.list = {device("A1")};
    auto second = std::make_unique<ListSource>();
    second->list = {device("B1"), device("B2")};

    // Devices already plugged into a source arrive when it joins, once however often it is added.
    registry->addSource(&first);
    registry->addSource(second.get());
    registry->addSource(second.get());
    QCOMPARE(serials(arrived), (QStringList{"A1", "B1", "B2"}));
    QCOMPARE(registry->devices().size(), 3);

    // A source's own announcements pass through.
    ExtraDevice mounted = device("A1");
    mounted.volumePath = QStringLiteral("/tmp");
    emit first.volumeChanged(mounted);
    QCOMPARE(serials(volume), QStringList{"A1"});

    // Leaving removes its devices; a destroyed source is simply forgotten.
    registry->removeSource(&first);
    QCOMPARE(serials(removed), QStringList{"A1"});
    emit first.deviceArrived(device("A2"));
    QCOMPARE(arrived.count(), 3);
    second.reset();
    QVERIFY(registry->devices().isEmpty());
}

QTEST_GUILESS_MAIN(TestExtraDevices)
#include "tst_extradevices.moc"
