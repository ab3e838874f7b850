// SPDX-License-Identifier: GPL-2.0-or-later
#include "windowmanners.h"

#include "datetyping.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>
#include <optional>

namespace {

// Title bar and borders of a window the window manager has not framed yet, until a frame is seen.
constexpr QMargins kGuessedFrame(8, 32, 8, 8);

// The frame of the last window the window manager framed: the next ones get the same.
std::optional<QMargins>& frameSeen()
{
    static std::optional<QMargins> seen;
    return seen;
}

// Whether the platform frames windows at all; on the test platforms, a window has no frame.
bool windowsGetFrames()
{
    static const bool frames =
        !QStringList{QStringLiteral("offscreen"), QStringLiteral("minimal")}.contains(QGuiApplication::platformName());
    return frames;
}

// The frame around `window`: as the window manager reports it once it has framed the window,
// before then the frame seen last (or a guess).
QMargins frameOf(QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    if (outer != inner) {
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        if (!(window->windowState() & Qt::WindowMaximized))
            frameSeen() = frame;
        return frame;
    }
    const bool framed = windowsGetFrames() && !(window->windowFlags() & Qt::FramelessWindowHint);
    const bool shown = window->windowHandle() && window->windowHandle()->isExposed();
    return framed && !shown ? frameSeen().value_or(kGuessedFrame) : QMargins();
}

class DateTab : public QObject {
public:
    using QObject::QObject;

protected:
    // A date box moves between its sections on Tab; starting from its last (first) section
    // makes Tab (Shift+Tab) go on to the next control at once.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift is not tested here, because Shift+Tab arrives as Key_Backtab with that modifier
        // set.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        auto* edit = qobject_cast<QDateTimeEdit*>(watched);
        // With year, month and day, sectionCount() is 3, so Tab first selects index 2 and the box
        // then finds no further section.
        if (edit && key->key() == Qt::Key_Tab)
            edit->setCurrentSectionIndex(edit->sectionCount() - 1);
        else if (edit && key->key() == Qt::Key_Backtab)
            edit->setCurrentSectionIndex(0);
        // The key must still reach the box, whose own handling moves the focus on; true would
        // swallow it.
        return false;
    }
};

class Manners : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            fitFramed(watched);
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        const Qt::WindowType type = window->windowType();
        if (!window->isWindow() || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            return false;
        WindowManners::nameByLabels(window);
        WindowManners::leaveDatesOnTab(window);
        WindowManners::takeTypedDates(window);
        WindowManners::fitToScreen(window);
        if (window->windowHandle() && !window->windowHandle()->isExposed())
            m_unframed.insert(window->windowHandle(), window);
        return false;
    }

private:
    // A window is fitted again once the window manager has framed it: its frame may be other
    // than the one it was fitted for.
    void fitFramed(QObject* watched)
    {
        const auto found = m_unframed.find(watched);
        if (found == m_unframed.end())
            return;
        const QPointer<QWidget> window = found.value();
        m_unframed.erase(found);
        if (window && window->isVisible())
            WindowManners::fitToScreen(window);
    }

    QHash<QObject*, QPointer<QWidget>> m_unframed;
};

// The widget an item starts with: itself, or the first of a row laid out inside it.
QWidget* leadingWidget(QLayoutItem* item)
{
    while (item && !item->widget() && item->layout() && item->layout()->count() > 0)
        item = item->layout()->itemAt(0);
    return item ? item->widget() : nullptr;
}

} // namespace

namespace WindowManners {

void install(QApplication& app)
{
    app.installEventFilter(new Manners(&app));
}

void fitToScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    // A maximized window is the system's to fit.
    if (!screen || window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The screen less its taskbar, as the window manager reports it.
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room = area.size().shrunkBy(frame);
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    // A window not placed yet is the window manager's to place, inside the free area.
    const bool shown = window->windowHandle() && window->windowHandle()->isExposed();
    if (!shown && !window->testAttribute(Qt::WA_Moved))
        return;
    // Keep the whole frame on the screen, its title bar first.
    // (Until the window manager frames it, a window's frame geometry is its own.)
    const QPoint at = window->frameGeometry().topLeft();
    QRect placed(at, window->size().grownBy(frame));
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    if (placed.topLeft() != at)
        window->move(placed.topLeft());
}

QString nameFromLabel(QString text)
{
    // Drops "(&P)" whole but only the ampersand of "&Print"; brackets without one, as in
    // "车票面额(元)", stay.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&(?=.)"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    text.remove(mnemonic).remove(spaces);
    // Works only after the spaces are gone: "车号: " would not end in a colon.
    while (text.endsWith(u':') || text.endsWith(u'：'))
        text.chop(1);
    return text;
}

void nameByLabels(QWidget* window)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* control = label->buddy();
        if (control && control->accessibleName().isEmpty())
            control->setAccessibleName(nameFromLabel(label->text()));
    }
    // A label just left of a control in a grid names it too (Qt's own file dialog lays out so);
    // a button says what it does in its own text, whatever stands beside it.
    for (QGridLayout* grid : window->findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            QWidget* control = leadingWidget(grid->itemAt(i));
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            if (!control || column == 0 || !(control->focusPolicy() & Qt::TabFocus) || !control->accessibleName().isEmpty()
                || qobject_cast<QAbstractButton*>(control))
                continue;
            QLayoutItem* left = grid->itemAtPosition(row, column - 1);
            if (auto* label = qobject_cast<QLabel*>(left ? left->widget() : nullptr); label && !label->text().isEmpty())
                control->setAccessibleName(nameFromLabel(label->text()));
        }
    }
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (box->lineEdit() && box->lineEdit()->accessibleName().isEmpty())
            box->lineEdit()->setAccessibleName(box->accessibleName());
}

void leaveDatesOnTab(QWidget* window)
{
    // Marks a box already served; without it each show would add another filter.
    static const char* const kLeavesOnTab = "leavesOnTab";
    for (QDateTimeEdit* edit : window->findChildren<QDateTimeEdit*>()) {
        if (edit->property(kLeavesOnTab).toBool())
            continue;
        edit->installEventFilter(new DateTab(edit));
        edit->setProperty(kLeavesOnTab, true);
    }
}

// After leaveDatesOnTab: a date typed whole is taken before Tab leaves the box.
void takeTypedDates(QWidget* window)
{
    for (QDateTimeEdit* edit : window->findChildren<QDateTimeEdit*>())
        DateTyping::install(edit);
}

} // namespace WindowManners
