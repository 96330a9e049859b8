// The title bar follows its window: the title at once, the maximise button's tool tip and
// property after maximising by button, by double click (any mouse button) or from outside.
#include <titlebar.h>

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Each test builds a frameless main window with a TitleBar at the top of its central widget, shown
// and exposed before the slot runs.
class TestTitleBar : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void titleFollowsTheWindow();
    void maximiseButtonFollowsTheWindowState();
    void doubleClickWithAnyButtonToggles();
    void closeButtonClosesTheWindow();

private:
    QPushButton* button(const char* name) const;
    std::unique_ptr<QMainWindow> m_window;
    TitleBar* m_bar = nullptr;
};

void TestTitleBar::init()
{
    m_window = std::make_unique<QMainWindow>();
    m_window->setWindowFlags(m_window->windowFlags() | Qt::FramelessWindowHint);
    auto* central = new QWidget(m_window.get());
    m_bar = new TitleBar(m_window.get());
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(m_bar);
    layout->addStretch();
    m_window->setCentralWidget(central);
    // The bar follows the window through this event filter. The title check has no wait, so the
    // text is updated while the title change is being delivered.
    m_window->installEventFilter(m_bar);
    m_window->resize(600, 400);
    m_window->show();
    // Waiting until the window is exposed makes sure the simulated clicks reach a mapped window.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestTitleBar::cleanup()
{
    m_window.reset();
}

QPushButton* TestTitleBar::button(const char* name) const
{
    // Finds a button by object name and returns null if there is none.
    return m_bar->findChild<QPushButton*>(QLatin1String(name));
}

void TestTitleBar::titleFollowsTheWindow()
{
    m_window->setWindowTitle(QStringLiteral("Tempora V2.00"));
    auto* title = m_bar->findChild<QLabel*>(QStringLiteral("titleBar_TitleLabel"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Tempora V2.00"));
    QCOMPARE(m_bar->height(), 30);
    QCOMPARE(button("titleBar_MinimizeButton")->toolTip(), QStringLiteral("Minimize"));
    QCOMPARE(button("titleBar_CloseButton")->toolTip(), QStringLiteral("Close"));
}

void TestTitleBar::maximiseButtonFollowsTheWindowState()
{
    QPushButton* maximize = button("titleBar_MaximizeButton");
    QVERIFY(maximize);
    QTest::mouseClick(maximize, Qt::LeftButton);
    // Maximising goes through the window system, so state and tool tip are polled with QTRY.
    QTRY_VERIFY(m_window->isMaximized());
    QTRY_COMPARE(maximize->toolTip(), QStringLiteral("Restore"));
    QCOMPARE(maximize->property("maximizeProperty").toString(), QStringLiteral("restore"));
    QCOMPARE(maximize->accessibleName(), QStringLiteral("Restore"));

    QTest::mouseClick(maximize, Qt::LeftButton);
    QTRY_VERIFY(!m_window->isMaximized());
    QTRY_COMPARE(maximize->toolTip(), QStringLiteral("Maximize"));
    QCOMPARE(maximize->property("maximizeProperty").toString(), QStringLiteral("maximize"));

    // From outside, as the system would.
    m_window->setWindowState(Qt::WindowMaximized);
    QTRY_COMPARE(maximize->toolTip(), QStringLiteral("Restore"));
}

void TestTitleBar::doubleClickWithAnyButtonToggles()
{
    auto* title = m_bar->findChild<QLabel*>(QStringLiteral("titleBar_TitleLabel"));
    // A right-button double click maximises just as a left one restores.
    QTest::mouseDClick(title, Qt::RightButton);
    QTRY_VERIFY(m_window->isMaximized());
    QTest::mouseDClick(title, Qt::LeftButton);
    QTRY_VERIFY(!m_window->isMaximized());
}

void TestTitleBar::closeButtonClosesTheWindow()
{
    QTest::mouseClick(button("titleBar_CloseButton"), Qt::LeftButton);
    // The close button only hides the window here; the test checks that it is no longer visible.
    QTRY_VERIFY(!m_window->isVisible());
}

QTEST_MAIN(TestTitleBar)
#include "tst_titlebar.moc"
