#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The caption of the frameless main window: icon, title, and buttons to minimise, maximise or
// restore, and close. Pressing on it moves the window; a double click maximises or restores.
// Installed as an event filter on the window, it follows the window's title and state. Its
// look (button images, title colour, icon) comes from the style sheet, by object name.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit TitleBar(QWidget* parent);
    ~TitleBar() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private slots:
    void onClicked();

private:
    void updateMaximize();

    QLabel* m_iconLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    QPushButton* m_minimizeButton = nullptr;
    QPushButton* m_maximizeButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
