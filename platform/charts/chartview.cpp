#include "chartview.h"

#include "chartbuilder.h"
#include "chartpicture.h"
#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {
const QString kPngFilter = QStringLiteral("PNG 图片 (*.png)");
const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
constexpr double kMmPerLayoutDot = 25.4 / 96.0;
} // namespace

ChartView::ChartView(const QString& name, QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("ChartView"));
    setAccessibleName(name);
    setAccessibleDescription(QStringLiteral("图表；菜单键可另存或打印"));
    setRenderHint(QPainter::Antialiasing);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(160, 120);
    setContent({});
}

void ChartView::setContent(const ChartContent& content)
{
    // The same figures again, as a query run twice gives them, leave the chart as it stands.
    if (m_hasContent && content == m_content)
        return;
    m_hasContent = true;
    m_content = content;
    // Each query of a window changes the figures, seldom the series: they are put into the chart
    // on show, which costs far less than a new one.
    if (ChartBuilder::update(chart(), m_content))
        return;
    QChart* built = ChartBuilder::build(m_content);
    const QList<QAbstractSeries*> series = built->series();
    for (QAbstractSeries* s : series) {
        auto* bars = qobject_cast<QAbstractBarSeries*>(s);
        if (!bars)
            continue;
        const QList<QBarSet*> sets = bars->barSets();
        for (int i = 0; i < sets.size(); ++i)
            connect(sets[i], &QBarSet::clicked, this, [this, i](int category) { emit barClicked(i, category); });
    }
    // The view deletes the chart it showed before.
    QChart* old = chart();
    setChart(built);
    delete old;
}

void ChartView::saveTo(const QString& path) const
{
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
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == kPdfFilter ? QStringLiteral("pdf") : QStringLiteral("png"));
    });
    dialog.selectFile(accessibleName() + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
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
    menu.addAction(QStringLiteral("另存图表(&S)…"), this, [this] { runGuarded([this] { saveAs(); }); });
    menu.addAction(QStringLiteral("打印图表(&P)"), this, [this] { runGuarded([this] { printChart(); }); });
    menu.exec(event->globalPos());
}
