// SPDX-License-Identifier: GPL-2.0-or-later
#include "chartview.h"

#include "chartdrawing.h"
#include "chartpicture.h"
#include "charttable.h"
#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>
#include <QToolTip>

namespace {
const QString kPngFilter = QStringLiteral("PNG 图片 (*.png)");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
const QString kKeys = QStringLiteral("Ctrl+T 显示数据表，菜单键或 Shift+F10 打开图表菜单");
// Turns a size in layout dots into millimetres at 96 dots an inch: a view of 256 × 192 dots
// becomes about 67.7 × 50.8 mm.
constexpr double kMmPerLayoutDot = 25.4 / 96.0;
// How near a line's point the mouse must be for its tooltip, in dots.
constexpr double kPointReach = 8;

// A chart for screen readers: a chart, whose menu they can open as the keyboard does. The menu is
// its last child, as it is the menu's parent: Qt leaves popup menus out of every widget's children
// and of the program's windows, so a reader could not otherwise reach its items.
class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(ChartView* view) : QAccessibleWidget(view, QAccessible::Chart) {}

    // One more than Qt counts, for the menu. This count, child() and indexOfChild() must agree
    // that the menu's index is the base class's count, or a reader walking the children would miss
    // it or find the wrong one.
    int childCount() const override { return QAccessibleWidget::childCount() + 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(view()->menu());
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compares the objects behind the interfaces, so the menu is recognised whichever
        // interface pointer is passed in.
        if (child && child->object() == view()->menu())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override { return QAccessibleWidget::actionNames() << showMenuAction(); }
    QStringList keyBindingsForAction(const QString& action) const override
    {
        return action == showMenuAction() ? QStringList{QStringLiteral("Shift+F10")} : QAccessibleWidget::keyBindingsForAction(action);
    }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Opened once the reader's call has returned, since the menu runs until it is closed.
        ChartView* chart = view();
        // The chart is the timer's context object, so the call is dropped if the chart is
        // destroyed before the event loop gets to it.
        QTimer::singleShot(0, chart, [chart] { runGuarded([chart] { chart->openMenu(); }); });
    }

private:
    ChartView* view() const { return static_cast<ChartView*>(widget()); }
};

// Qt asks this factory for an interface by class name. Returning null for other classes lets Qt go
// on to its remaining factories, so other widgets keep their usual interfaces.
QAccessibleInterface* chartAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("ChartView") && object && object->isWidgetType())
        return new ChartAccessible(static_cast<ChartView*>(object));
    return nullptr;
}

} // namespace

ChartView::ChartView(const QString& name, QWidget* parent) : QWidget(parent), m_menu(new QMenu(this))
{
    // A static local is initialised once per process, so the factory is installed with the first
    // chart and not again for each later one.
    static const bool readable = [] {
        QAccessible::installFactory(chartAccessible);
        return true;
    }();
    Q_UNUSED(readable)
    setObjectName(QStringLiteral("ChartView"));
    setAccessibleName(name);
    // Stands until setContent() puts the content's own description in its place; the key hints are
    // kept in both.
    setAccessibleDescription(QStringLiteral("%1：没有数据；%2").arg(name, kKeys));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // as the mouse passes over a bar.
    setMouseTracking(true);
    // Tells Qt not to clear the background first. paintEvent() must therefore cover the whole
    // rectangle itself, which its white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_menu->setObjectName(QStringLiteral("ChartMenu"));
    m_menu->setAccessibleName(QStringLiteral("%1菜单").arg(name));
    QAction* table = m_menu->addAction(QStringLiteral("显示数据表(&T)"));
    table->setObjectName(QStringLiteral("ShowTable"));
    table->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // The shortcut works only while this chart has the focus, so several charts in one window do
    // not compete for Ctrl+T.
    table->setShortcutContext(Qt::WidgetShortcut);
    addAction(table); // the key works on the chart itself, the menu closed
    QAction* save = m_menu->addAction(QStringLiteral("另存图表(&S)…"));
    save->setObjectName(QStringLiteral("SaveChart"));
    QAction* print = m_menu->addAction(QStringLiteral("打印图表(&P)"));
    print->setObjectName(QStringLiteral("PrintChart"));
    connectGuarded(table, &QAction::triggered, this, [this] { showTable(); });
    connectGuarded(save, &QAction::triggered, this, [this] { saveAs(); });
    connectGuarded(print, &QAction::triggered, this, [this] { printChart(); });
}

// Defined here, where ChartDrawing is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
ChartView::~ChartView() = default;

// Lays the chart out on demand and caches the result. Painting, hit tests and tooltips all go
// through here, so they work on the same geometry. The returned reference is valid only until the
// content or size changes, since the next layout replaces the object.
const ChartDrawing& ChartView::drawing() const
{
    if (!m_drawing || m_drawnSize != size()) {
        m_drawing = std::make_unique<ChartDrawing>(m_content, QRectF(rect()));
        m_drawnSize = size();
    }
    return *m_drawing;
}

void ChartView::setContent(const ChartContent& content)
{
    // The same figures again, as a query run twice gives them, leave the chart as it stands.
    if (content == m_content)
        return;
    m_content = content;
    // The size check in drawing() would not notice new figures at an unchanged size, so the old
    // layout has to be dropped here.
    m_drawing.reset();
    setAccessibleDescription(QStringLiteral("%1；%2").arg(m_content.description(), kKeys));
    update();
}

QRectF ChartView::barRect(int series, int category) const
{
    return drawing().bar(series, category);
}

QSize ChartView::sizeHint() const
{
    return {256, 192};
}

void ChartView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    drawing().draw(painter);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        // Drawn one dot inside the edge and after the chart, so the focus frame lies on top of it
        // and within the widget.
        focus.rect = rect().adjusted(1, 1, -1, -1);
        focus.backgroundColor = Qt::white;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void ChartView::mousePressEvent(QMouseEvent* event)
{
    // The hit holds the series and then the category. The press is passed to the base class
    // afterwards whether or not a bar was hit.
    if (event->button() == Qt::LeftButton)
        if (const auto hit = drawing().barAt(event->position()))
            emit barClicked(hit->first, hit->second);
    QWidget::mousePressEvent(event);
}

void ChartView::mouseMoveEvent(QMouseEvent* event)
{
    // A hand over the bars of a chart whose bars do something when clicked.
    const bool overBar = isSignalConnected(QMetaMethod::fromSignal(&ChartView::barClicked))
                         && drawing().barAt(event->position());
    if (overBar)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void ChartView::saveTo(const QString& path) const
{
    // Only a .pdf ending, in any letter case, selects PDF; every other path is written as PNG. The
    // PNG takes its millimetres from the view's current size, while the PDF has a page size of its
    // own and ignores it.
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        ChartPicture::writePdf(path, m_content);
    else
        ChartPicture::writePng(path, m_content, QSizeF(size()) * kMmPerLayoutDot);
}

void ChartView::saveAs()
{
    QFileDialog dialog(this, QStringLiteral("另存图表"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({kPngFilter, kPdfFilter});
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // Keeps the suffix the dialog adds to a bare name in step with the chosen file type, so a name
    // typed under the PDF filter ends in .pdf.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == kPdfFilter ? QStringLiteral("pdf") : QStringLiteral("png"));
    });
    dialog.selectFile(accessibleName() + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The dialog adds its suffix only to names without one. A name such as figures.v2 already has
    // the suffix v2, so the ending is appended here and the file becomes figures.v2.png, or .pdf
    // under the PDF filter.
    if (suffix != QStringLiteral("png") && suffix != QStringLiteral("pdf"))
        path += dialog.selectedNameFilter() == kPdfFilter ? QStringLiteral(".pdf") : QStringLiteral(".png");
    // Only AppError is turned into a message here; any other exception goes on to the caller.
    try {
        saveTo(path);
    } catch (const AppError& e) {
        Message::show(QStringLiteral("图表未能保存！\n%1").arg(e.text()), QStringLiteral("另存图表"), Message::Icon::Error);
    }
}

void ChartView::printChart()
{
    // The result can be ignored, as print() has already shown the reason when nothing was printed.
    ChartPicture::print(m_content);
}

void ChartView::showTable()
{
    ChartTableDialog dialog(m_content, this);
    dialog.exec();
}

void ChartView::openMenu(const QPoint& globalPos)
{
    // Blocks in an event loop of its own until the menu is closed; a chosen action runs through
    // its triggered connection.
    m_menu->exec(globalPos);
}

void ChartView::openMenu()
{
    // A third of the way in from the top left: on a chart of 300 × 240 dots the menu opens at
    // (100, 80).
    openMenu(mapToGlobal(QPoint(width() / 3, height() / 3)));
}

void ChartView::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must match exactly, so Ctrl with the menu key, or F10 without Shift, goes on
    // to the base class.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        event->accept();
        runGuarded([this] { openMenu(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChartView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key is taken as a key press, like Shift+F10; the context-menu event the system
    // sends with it is let go, so the menu opens once.
    event->accept();
    if (event->reason() != QContextMenuEvent::Keyboard)
        runGuarded([this, event] { openMenu(event->globalPos()); });
}

// Builds its text from the same layout that is painted, so it answers for what is on screen, and
// uses the hit's indices to look the figure up in the content.
QString ChartView::figureAt(const QPointF& point) const
{
    const ChartDrawing& chart = drawing();
    auto figure = [this](const ChartSeries& series, int category) {
        // The arguments are filled in together in one pass, so a percent sign and digit inside a
        // series or category name is not taken for a placeholder.
        return QStringLiteral("%1 · %2：%3")
            .arg(series.name, m_content.categories.value(category), m_content.valueWithUnit(series.values.value(category)));
    };
    // Line points are tried before bars: within 8 dots of a point its value is reported, even
    // where a bar lies beneath.
    if (const auto point_ = chart.linePointAt(point, kPointReach))
        return figure(m_content.lines[point_->first], point_->second);
    if (const auto bar = chart.barAt(point))
        return figure(m_content.bars[bar->first], bar->second);
    return {};
}

bool ChartView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = figureAt(help->pos());
        if (text.isEmpty()) {
            // Takes down a tooltip left from a bar or point the mouse has moved away from.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}
