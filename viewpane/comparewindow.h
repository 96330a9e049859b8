#pragma once

#include "viewpane_global.h"

#include <comparison.h>

#include <QDialog>
#include <memory>

class QComboBox;
class QCustomPlot;
class QLabel;
class QPushButton;
class QTableWidget;
class CompareWindowPrivate;

// Several stored downloads on one chart, each its own series (colour and dash, named by ID, serial
// number and description), aligned on real time or on the time since each recording's start;
// each download's limits drawn when they differ; their summaries side by side; the comparison
// exported as PDF. Every series is drawn from its own min/max pyramid.
class VIEWPANE_EXPORT CompareWindow : public QDialog
{
    Q_OBJECT
public:
    CompareWindow(Comparison comparison, QWidget* parent = nullptr);
    ~CompareWindow() override;

    const Comparison& comparison() const;
    CompareAlignment alignment() const;
    void setAlignment(CompareAlignment alignment);
    QCustomPlot* plot() const;
    // The keys (seconds on the shared axis) of download i, ascending.
    const std::vector<double>& keysOf(int i) const;
    // Redraws the visible range from the pyramids (benchmarks).
    void rebuild();
    void exportPdf(const QString& path);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<CompareWindowPrivate> d;
};
