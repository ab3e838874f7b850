/*
 * A widget that holds one chart content and paints it through a layout cached for the current
 * size. Painting, hit tests and barRect() all go through drawing(), so a click is matched against
 * the same geometry that was painted. New content drops the cached layout, while a new size is
 * noticed at the next use. Saving and printing bypass the cache and hand the content itself to
 * ChartPicture.
 */
#include "chartview.h"

#include "chartdrawing.h"
#include "chartpicture.h"
#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
const QString kPngFilter = QStringLiteral("PNG 图片 (*.png)");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
// Turns the view's size into millimetres for a saved picture: at 256 × 192 dots it comes to about
// 67.7 × 50.8 mm.
constexpr double kMmPerLayoutDot = 25.4 / 96.0;
} // namespace

ChartView::ChartView(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartView"));
    setAccessibleName(name);
    setAccessibleDescription(QStringLiteral("图表；菜单键可另存或打印"));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    // Without tracking, moves would arrive only while a button is held, and the hand cursor of
    // mouseMoveEvent() would not show on a plain hover.
    setMouseTracking(true);
    // Qt no longer clears the background first, so paintEvent() must cover the whole rectangle
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Defined here because the unique_ptr can delete a ChartDrawing only where that type is complete;
// the header merely declares it.
ChartView::~ChartView() = default;

const ChartDrawing& ChartView::drawing() const
{
    // The size is compared at each use, so no resize handler is needed. The returned reference
    // lasts until the next rebuild or setContent().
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
    // drawing() compares sizes only, so without this reset the old figures would stay on screen.
    m_drawing.reset();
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
        focus.rect = rect().adjusted(1, 1, -1, -1);
        focus.backgroundColor = Qt::white;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void ChartView::mousePressEvent(QMouseEvent* event)
{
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
    // With no listener on barClicked the hit test is skipped and the cursor is left to the parent
    // widget.
    if (overBar)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void ChartView::saveTo(const QString& path) const
{
    // Any ending other than .pdf gets PNG data. Only the PNG depends on the view's current size.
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
    // Keeps the suffix added to a bare name in step with the chosen filter: "a" typed under the
    // PDF filter becomes "a.pdf".
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == kPdfFilter ? QStringLiteral("pdf") : QStringLiteral("png"));
    });
    dialog.selectFile(accessibleName() + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    // The dialog completes only names without a suffix. One such as "chart.v2" arrives unchanged
    // and becomes "chart.v2.png" here, or ".pdf" under that filter.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QStringLiteral("png") && suffix != QStringLiteral("pdf"))
        path += dialog.selectedNameFilter() == kPdfFilter ? QStringLiteral(".pdf") : QStringLiteral(".png");
    try {
        saveTo(path);
    } catch (const AppError& e) {
        Message::show(QStringLiteral("图表未能保存！\n%1").arg(e.text()), QStringLiteral("另存图表"), Message::Icon::Error);
    }
}

void ChartView::printChart()
{
    ChartPicture::print(m_content);
}

void ChartView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ChartMenu"));
    // runGuarded keeps an exception from unwinding through the signal call and the menu's nested
    // event loop.
    menu.addAction(QStringLiteral("另存图表(&S)…"), this, [this] { runGuarded([this] { saveAs(); }); });
    menu.addAction(QStringLiteral("打印图表(&P)"), this, [this] { runGuarded([this] { printChart(); }); });
    menu.exec(event->globalPos());
}
