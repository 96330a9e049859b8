#pragma once

#include <QDateTime>
#include <QWidget>

class DataParam;
class DeviceParam;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// The main window's central area while no data view is open: a card about the connected
// logger (who it is, what it does, how much it holds, its alarm limits and its clock), or, with
// none connected, what to do and the latest downloads of the History.
class LoggerOverview : public QWidget
{
    Q_OBJECT
public:
    explicit LoggerOverview(QWidget* parent = nullptr);

    // The logger's settings as just read; store is the store information read with them, or
    // null. readAtUtc: when they were read, by this PC's clock.
    void showLogger(const DeviceParam& device, const DataParam* store, const QDateTime& readAtUtc);
    // No logger: the hints and the latest downloads of this History folder.
    void showNotConnected(const QString& historyFolder);

    // The texts shown, one a line (tests, and what a screen reader walks through).
    QStringList texts() const;

    // Words of the logger's state and clock, shared with the tests.
    static QString intervalText(int seconds);
    static QString clockText(qint64 aheadSeconds);
    static QString zoneText(int utcOffsetSeconds);

signals:
    // The user chose a download of the History list.
    void openDownload(const QString& path);

private:
    void clear();
    QLabel* addLine(const QString& text, const QString& objectName, const char* role = nullptr);
    void addLimitRow(QGridLayout* grid, int row, const QString& name, bool applies, quint8 mode, double limit,
                     const QString& unit, int delaySeconds);

    QWidget* m_card = nullptr;
    QVBoxLayout* m_lines = nullptr;
};
