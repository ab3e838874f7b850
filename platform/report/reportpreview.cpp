#include "reportpreview.h"

#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"
#include "printing.h"
#include "reportpainter.h"

#include <QAction>
#include <QFileDialog>
#include <QGraphicsView>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

ReportPreview::ReportPreview(Report& report, Report::PreviewButtons buttons, Report::PrintFromPreview printMode,
                             QWidget* parent)
    : QDialog(parent), m_report(report), m_printMode(printMode), m_pages(report.prepare())
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("打印预览 - %1").arg(report.documentName()));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (buttons & Report::Zoom) {
        addAction(bar, QStringLiteral("zoomIn"), QStringLiteral("放大"), &ReportPreview::zoomIn);
        addAction(bar, QStringLiteral("zoomOut"), QStringLiteral("缩小"), &ReportPreview::zoomOut);
        addAction(bar, QStringLiteral("fitWidth"), QStringLiteral("页宽"), &ReportPreview::fitWidth);
        addAction(bar, QStringLiteral("fitPage"), QStringLiteral("整页"), &ReportPreview::fitPage);
        bar->addSeparator();
    }
    if (buttons & Report::Print)
        addAction(bar, QStringLiteral("print"), QStringLiteral("打印"), &ReportPreview::print);
    if (buttons & Report::PageSetup)
        addAction(bar, QStringLiteral("pageSetup"), QStringLiteral("页面设置"), &ReportPreview::pageSetup);
    addAction(bar, QStringLiteral("exportPdf"), QStringLiteral("导出PDF"), &ReportPreview::exportPdf);
    if (buttons & Report::Close) {
        bar->addSeparator();
        addAction(bar, QStringLiteral("close"), QStringLiteral("关闭"), &ReportPreview::closePreview);
    }

    m_printer.setFullPage(true);
    if (!m_pages.isEmpty())
        m_printer.setPageLayout(pageLayoutOf(m_pages.first()));
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(QStringLiteral("pages"));
    // The pages scroll in a view of the preview widget's own, which screen readers name by this.
    if (auto* pages = m_view->findChild<QGraphicsView*>())
        pages->setAccessibleName(QStringLiteral("预览页面"));
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { paintReport(*printer, m_pages); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view);
    resize(960, 720);
    m_view->updatePreview();
    m_view->fitToWidth();
}

int ReportPreview::pageCount() const
{
    return m_view->pageCount();
}

void ReportPreview::addAction(QToolBar* bar, const QString& name, const QString& text, void (ReportPreview::*slot)())
{
    QAction* action = bar->addAction(text);
    action->setObjectName(name);
    connectGuarded(action, &QAction::triggered, this, slot);
}

void ReportPreview::zoomIn()
{
    m_view->zoomIn();
}

void ReportPreview::zoomOut()
{
    m_view->zoomOut();
}

void ReportPreview::fitWidth()
{
    m_view->fitToWidth();
}

void ReportPreview::fitPage()
{
    m_view->fitInView();
}

void ReportPreview::print()
{
    if (m_printMode == Report::PrintFromPreview::WithoutDialog) {
        m_report.print();
        return;
    }
    const QVector<PreparedPage>& pages = m_pages;
    Printing::printWithDialog(m_report.documentName(),
                              [&pages](QPrinter& printer) { paintReport(printer, pages); }, this);
}

void ReportPreview::pageSetup()
{
    QPrinter& printer = Printing::currentPrinter();
    if (!m_pages.isEmpty())
        printer.setPageSize(QPageSize(m_pages.first().size, QPageSize::Millimeter));
    QPageSetupDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_report.setPaperSize(printer.pageLayout().fullRect(QPageLayout::Millimeter).size());
    try {
        m_pages = m_report.prepare();
    } catch (const AppError& e) {
        Message::show(e.text(), QStringLiteral("页面设置"), Message::Icon::Warning);
    }
    if (!m_pages.isEmpty())
        m_printer.setPageLayout(pageLayoutOf(m_pages.first()));
    m_view->updatePreview();
}

void ReportPreview::exportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"),
                                                      m_report.documentName() + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        m_report.exportPdf(path);
    } catch (const AppError& e) {
        Message::show(e.text(), QStringLiteral("导出PDF"), Message::Icon::Warning);
    }
}

void ReportPreview::closePreview()
{
    accept();
}
