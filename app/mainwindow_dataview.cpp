// The main window's side of the data view: Download, History and Export, the end of a download
// and the signals of the view.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <loglink.h>

void MainWindow::on_actionDownloadData_triggered(bool checked)
{
    Q_UNUSED(checked);
}

void MainWindow::on_actionHistory_triggered(bool checked)
{
    Q_UNUSED(checked);
}

void MainWindow::on_actionCSV_triggered() {}

void MainWindow::on_actionPDF_triggered() {}

void MainWindow::instrumReadStoreDataCompleted() {}

void MainWindow::slotViewpaneUpdateParam(DeviceParam* deviceParam, DataParam* dataParam)
{
    Q_UNUSED(dataParam);
    if (deviceParam)
        showDeviceId(*deviceParam);
    if (sender()) {
        setExportEnabled(true);
        refreshStyle();
    }
}

void MainWindow::slotViewpaneDowloadProgress(int cur, int total)
{
    Q_UNUSED(cur);
    Q_UNUSED(total);
}

void MainWindow::slotDownloadProgressCanceled() {}

void MainWindow::optionsChanged() {}
