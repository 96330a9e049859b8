/*
 * A caption bar of icon, expanding title and three buttons that drives its top-level window.
 * Installed as an event filter, it copies the window's title into the label and refreshes the
 * maximize button on each state change or resize. The buttons share one slot that tells them apart
 * by sender(), and a double click reuses that path through the maximize button.
 */
#include "titlebar.h"

#include "platform.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

TitleBar::TitleBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(30);

    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("titleBar_IconLabel"));
    m_iconLabel->setFixedSize(20, 20);
    m_iconLabel->setScaledContents(false);
    m_iconLabel->setAccessibleName(tr("Program icon"));

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleBar_TitleLabel"));
    // Taking all the spare width, the title pushes the buttons to the right edge.
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_minimizeButton = new QPushButton(this);
    m_minimizeButton->setObjectName(QStringLiteral("titleBar_MinimizeButton"));
    m_minimizeButton->setToolTip(tr("Minimize"));
    m_minimizeButton->setAccessibleName(tr("Minimize"));

    m_maximizeButton = new QPushButton(this);
    m_maximizeButton->setObjectName(QStringLiteral("titleBar_MaximizeButton"));
    m_maximizeButton->setToolTip(tr("Maximize"));
    m_maximizeButton->setAccessibleName(tr("Maximize"));

    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("titleBar_CloseButton"));
    m_closeButton->setToolTip(tr("Close"));
    m_closeButton->setAccessibleName(tr("Close"));

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->addWidget(m_iconLabel);
    layout->addSpacing(8);
    layout->addWidget(m_titleLabel);
    layout->addWidget(m_minimizeButton);
    layout->addWidget(m_maximizeButton);
    layout->addWidget(m_closeButton);

    // onClicked identifies the pressed button by sender(), so one slot serves all three.
    for (QPushButton* button : {m_minimizeButton, m_maximizeButton, m_closeButton})
        connect(button, &QPushButton::clicked, this, &TitleBar::onClicked);
}

TitleBar::~TitleBar() = default;

bool TitleBar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowTitleChange:
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            m_titleLabel->setText(widget->windowTitle());
            m_titleLabel->setAccessibleName(widget->windowTitle());
            // Returning true ends the title change here; a watched object that is not a widget
            // falls through to the base filter.
            return true;
        }
        break;
    case QEvent::WindowStateChange:
    // A resize is handled like a state change, and both events are consumed after the refresh.
    case QEvent::Resize:
        updateMaximize();
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TitleBar::mousePressEvent(QMouseEvent* event)
{
    // Moving is left to the platform routine, and its result is ignored.
    startWindowMove(window());
    event->accept();
}

void TitleBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    // Emitting the button's own clicked signal makes onClicked see the maximize button as sender,
    // so it toggles between maximized and normal as a press would.
    emit m_maximizeButton->clicked(false);
}

void TitleBar::onClicked()
{
    auto* button = qobject_cast<QPushButton*>(sender());
    QWidget* top = window();
    if (!top->isWindow())
        return;
    if (button == m_minimizeButton)
        top->showMinimized();
    else if (button == m_maximizeButton)
        top->isMaximized() ? top->showNormal() : top->showMaximized();
    else if (button == m_closeButton)
        top->close();
}

void TitleBar::updateMaximize()
{
    QWidget* top = window();
    if (!top->isWindow())
        return;
    if (top->isMaximized()) {
        m_maximizeButton->setToolTip(tr("Restore"));
        m_maximizeButton->setAccessibleName(tr("Restore"));
        // Style-sheet rules can select on this property to style the button for each state.
        m_maximizeButton->setProperty("maximizeProperty", QStringLiteral("restore"));
    } else {
        m_maximizeButton->setProperty("maximizeProperty", QStringLiteral("maximize"));
        m_maximizeButton->setToolTip(tr("Maximize"));
        m_maximizeButton->setAccessibleName(tr("Maximize"));
    }
    // Reapplying the style makes the style sheet evaluate maximizeProperty again; changing a
    // dynamic property alone does not restyle the button.
    m_maximizeButton->setStyle(QApplication::style());
}
