#pragma once

#include "viewpane_global.h"

#include <QTextBrowser>

class Download;
class Summary;

// The download's figures as a read-only document: the logger, the recording, each quantity's
// extremes and average, the mean kinetic temperature, each alarm and the verdicts. A text view,
// so a screen reader reads it line by line and the user can select and copy from it.
class VIEWPANE_EXPORT SummaryView : public QTextBrowser
{
    Q_OBJECT
public:
    explicit SummaryView(QWidget* parent = nullptr);

    void showSummary(const Download* download, const Summary* summary);
    // The document as HTML, for tests and exports.
    static QString html(const Download& download, const Summary& summary);

protected:
    void changeEvent(QEvent* event) override;

private:
    const Download* m_download = nullptr;
    const Summary* m_summary = nullptr;
};
