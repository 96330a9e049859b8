// The data view's exports as a user runs them: the file dialog with its proposed name, the
// export, the message that tells how it ended.
#include "testdownloads.h"

#include <reportexporter.h>
#include <summary.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class TestReportExporter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void fileNameIsSafe_data();
    void fileNameIsSafe();
    void exportsThroughTheDialog_data();
    void exportsThroughTheDialog();
};

void TestReportExporter::initTestCase()
{
    // Qt's own dialogs, so the test can fill them in.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestReportExporter::fileNameIsSafe_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("expected");
    // ID with the device id in three digits, the serial, then the first and last sample times to
    // the minute; syntheticDownload(100) has id 7 and runs from 08:00 to 09:39, 99 minutes later.
    QTest::newRow("plain") << "SN1234" << "ID007_SN1234_20260320-0800_20260320-0939";
    // The six characters of "../../" each become an underscore, which with the separator makes
    // seven, so no path separator survives.
    QTest::newRow("path in the serial") << "../../etc/passwd" << "ID007_______etc_passwd_20260320-0800_20260320-0939";
    // Six reserved characters after "a_b_c" become underscores, then the separator adds a seventh.
    QTest::newRow("reserved characters") << "a:b*c?\"<>|\\" << "ID007_a_b_c_______20260320-0800_20260320-0939";
    // An empty serial drops its field and its separator rather than leaving a double underscore.
    QTest::newRow("empty") << "" << "ID007_20260320-0800_20260320-0939";
}

void TestReportExporter::fileNameIsSafe()
{
    QFETCH(QString, serial);
    QFETCH(QString, expected);
    Download d = syntheticDownload(100);
    d.device.serialNumber = serial;
    QCOMPARE(ReportExporter::defaultFileName(d), expected);
}

void TestReportExporter::exportsThroughTheDialog_data()
{
    QTest::addColumn<bool>("spreadsheet");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // An xlsx file is a zip archive and begins "PK"; the same exportToExcel call writes CSV when
    // the chosen name ends in .csv, beginning with its header.
    QTest::newRow("xlsx") << true << "book.xlsx" << QByteArray("PK");
    QTest::newRow("csv") << true << "samples.csv" << QByteArray("No.,Time,");
    QTest::newRow("pdf") << false << "report.pdf" << QByteArray("%PDF");
}

void TestReportExporter::exportsThroughTheDialog()
{
    QFETCH(bool, spreadsheet);
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    const Download d = syntheticDownload(500);
    const Summary s = Summary::compute(d);
    QWidget parent;
    ViewExport what;
    what.download = &d;
    what.summary = &s;
    what.parent = &parent;
    QTemporaryDir dir;
    const QString path = dir.filePath(name);

    // Answers the dialogs as they come: the file dialog with the path, then the message.
    QString proposed;
    QString told;
    // The export calls block in modal dialogs with their own event loops, so this timer, firing
    // every 20 ms inside them, is what answers each one.
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // The proposal is read before the path is typed over it.
            proposed = dialog->selectedFiles().value(0);
            if (auto* edit = dialog->findChild<QLineEdit*>())
                edit->setText(path);
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told = box->text();
            box->accept();
        }
    });
    answer.start();
    ReportExporter exporter;
    if (spreadsheet)
        exporter.exportToExcel(what);
    else
        exporter.exportToPdf(what);
    answer.stop();

    // The proposal ends in .xlsx for both spreadsheet rows, CSV included.
    QVERIFY2(proposed.endsWith(ReportExporter::defaultFileName(d) + (spreadsheet ? ".xlsx" : ".pdf")),
             qPrintable(proposed));
    // The closing message must name the written path in the platform's separators.
    QVERIFY2(told.contains(QDir::toNativeSeparators(path)), qPrintable(told));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares only the first bytes with the row's magic.
    QVERIFY(file.read(magic.size()) == magic);
    // The wait cursor the main window sets around the call is left as it was.
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestReportExporter)
#include "tst_reportexporter.moc"
