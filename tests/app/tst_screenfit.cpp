// SPDX-License-Identifier: GPL-2.0-or-later
// Every window on the small screens of an office: ctest runs this test on a 1366×768 laptop at
// 125 % and on a 1024×768 screen, each less its taskbar (screens/*.json). A window must lie on
// the screen and every control inside the control that holds it; what a scroll area holds is
// reached by scrolling and is checked no further than the scroll area.
#include "shellfixture.h"
#include "windowtour.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

QString text(const QRect& r)
{
    return QStringLiteral("%1×%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

QString nameOf(const QWidget* w)
{
    const QString name = w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName();
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + name;
}

bool scrolls(const QWidget* parent)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr);
    return area && area->viewport() == parent;
}

// What of `window` the user cannot see or reach: an empty list when everything fits.
QStringList misfits(QWidget* window)
{
    QStringList found;
    const QRect screen = window->screen()->availableGeometry();
    // At 125 % a maximized window may come out one logical pixel larger than the screen it fills.
    const QRect rounded = screen.adjusted(0, 0, 1, 1);
    if (!rounded.contains(window->frameGeometry()))
        found << QStringLiteral("窗口 %1 超出屏幕 %2").arg(text(window->frameGeometry()), text(screen));
    for (QWidget* w : window->findChildren<QWidget*>()) {
        QWidget* parent = w->parentWidget();
        if (w->isWindow() || !w->isVisible() || w->size().isEmpty() || scrolls(parent))
            continue;
        if (!parent->rect().contains(w->geometry()))
            found << QStringLiteral("%1 %2 超出 %3 %4").arg(nameOf(w), text(w->geometry()), nameOf(parent),
                                                        text(parent->rect()));
        // A button smaller than its text and frame shows them cut off.
        const auto* button = qobject_cast<QAbstractButton*>(w);
        const QSize least = button ? button->minimumSizeHint() : QSize();
        if (button && (button->width() < least.width() || button->height() < least.height()))
            found << QStringLiteral("%1 只有 %2×%3，需要 %4×%5")
                         .arg(nameOf(w))
                         .arg(button->width())
                         .arg(button->height())
                         .arg(least.width())
                         .arg(least.height());
    }
    return found;
}

// With TAXI_SCREENSHOTS set to a folder, each window is also kept there as a picture, to be looked at.
void keepPicture(const WindowStop& stop)
{
    const QString folder = qEnvironmentVariable("TAXI_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    const QString name = stop.window->objectName() + (stop.tab >= 0 ? QStringLiteral("-%1").arg(stop.tab) : QString());
    // Under a window manager, the whole screen: the window in its frame where it was put.
    const QPixmap picture = QGuiApplication::platformName() == u"offscreen" ? stop.window->grab()
                                                                            : stop.window->screen()->grabWindow(0);
    QVERIFY(picture.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
}

} // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowFits_data();
    void windowFits();
    void tooTallWindowIsSeen_data();
    void tooTallWindowIsSeen();

private:
    std::unique_ptr<Shell> m_shell;
    QList<WindowStop> m_windows;
};

void ScreenFitTest::initTestCase()
{
    // The screen ctest asks for, as the program sees it (logical pixels).
    const QString expected = qEnvironmentVariable("TAXI_TEST_SCREEN");
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    qInfo("screen area %dx%d", area.width(), area.height());
    if (!expected.isEmpty())
        QCOMPARE(QStringLiteral("%1x%2").arg(area.width()).arg(area.height()), expected);
    m_shell = std::make_unique<Shell>();
    furnish(*m_shell);
    m_shell->start();
    m_windows = programWindows(*m_shell);
}

void ScreenFitTest::cleanupTestCase()
{
    m_shell.reset();
}

void ScreenFitTest::windowFits_data()
{
    QTest::addColumn<int>("stop");
    for (int i = 0; i < m_windows.size(); ++i)
        QTest::newRow(qPrintable(m_windows[i].name)) << i;
}

void ScreenFitTest::windowFits()
{
    QFETCH(int, stop);
    QStringList found;
    visit(m_windows[stop], [&] {
        found = misfits(m_windows[stop].window);
        keepPicture(m_windows[stop]);
    });
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n"))));
}

// The check itself: a form of many rows without a scroll area, or a button squeezed below its
// caption, is reported.
void ScreenFitTest::tooTallWindowIsSeen_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("buttonWidth");
    QTest::newRow("太高的窗口") << 40 << -1;
    QTest::newRow("压扁的按钮") << 3 << 12;
}

void ScreenFitTest::tooTallWindowIsSeen()
{
    QFETCH(int, rows);
    QFETCH(int, buttonWidth);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (int i = 0; i < rows; ++i)
        layout->addWidget(new QLineEdit(&window));
    auto* button = new QPushButton(QStringLiteral("打印驾驶员表"), &window);
    if (buttonWidth > 0)
        button->setFixedWidth(buttonWidth);
    layout->addWidget(button);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!misfits(&window).isEmpty());
}

int main(int argc, char** argv)
{
    ScreenFitTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_screenfit.moc"
