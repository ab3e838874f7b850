// SPDX-License-Identifier: GPL-2.0-or-later
#include "reportpreview.h"

#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"
#include "printing.h"
#include "reportpainter.h"

#include <QAction>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Shows a report's pages in a dialog and lets the user zoom, print, change paper or write a PDF.
// The pages are prepared while the dialog is constructed and kept in m_pages; the view, printing
// and PDF export paint from that one list, so later changes to field values do not reach them.
// Page setup is the one step that prepares anew and replaces the list. m_printer serves the view
// alone, while real printouts go through Printing. After m_pages changes, m_printer needs the new
// paper and showPages must run.
QVector<PreparedPage> preparedPages(const Report& report, const QString& caption, QWidget* parent)
{
    LongWork work(caption, Report::kPreparing, parent);
    return report.prepare(work.stepper());
}

} // namespace

// Preparing sits in the member list, so a cancel or an unset dataset throws before the dialog can
// be shown. The report is held by reference and must outlive the dialog.
ReportPreview::ReportPreview(Report& report, Report::PreviewButtons buttons, Report::PrintFromPreview printMode,
                             QWidget* parent)
    : QDialog(parent), m_report(report), m_printMode(printMode),
      m_pages(preparedPages(report, QStringLiteral("打印预览"), parent))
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
    // Offered whatever buttons were asked for, as it has no flag of its own.
    addAction(bar, QStringLiteral("exportPdf"), QStringLiteral("导出PDF"), &ReportPreview::exportPdf);
    if (buttons & Report::Close) {
        bar->addSeparator();
        addAction(bar, QStringLiteral("close"), QStringLiteral("关闭"), &ReportPreview::closePreview);
    }
    bar->addSeparator();
    m_shownPages = new QLabel(bar);
    m_shownPages->setObjectName(QStringLiteral("shownPages"));
    m_shownPages->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(m_shownPages);

    // Paper is set before the view is made and painted, because a preview printer cannot change it
    // while painting.
    m_printer.setFullPage(true);
    if (!m_pages.isEmpty())
        m_printer.setPageLayout(pageLayoutOf(m_pages.first()));
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(QStringLiteral("pages"));
    // The pages scroll in a view of the preview widget's own, which screen readers name by this.
    if (auto* pages = m_view->findChild<QGraphicsView*>())
        pages->setAccessibleName(QStringLiteral("预览页面"));
    // Reads m_pages at each repaint, so pages replaced by pageSetup show up without a new
    // connection. The min is needed because first must not be asked for more pages than there are.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { paintReport(*printer, m_pages.first(std::min<qsizetype>(m_pages.size(), kShownPages))); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view);
    resize(960, 720);
    showPages();
    m_view->fitToWidth();
}

void ReportPreview::showPages()
{
    // Drawing every page of a list of many thousand rows for the view would take as long as
    // printing it; the clerk is told that paper and PDF hold more than the view.
    const bool capped = m_pages.size() > kShownPages;
    m_shownPages->setVisible(capped);
    if (capped)
        m_shownPages->setText(QStringLiteral("预览显示前 %1 页，共 %2 页；打印和导出PDF包含全部 %2 页")
                                  .arg(kShownPages)
                                  .arg(m_pages.size()));
    m_view->updatePreview();
}

int ReportPreview::pageCount() const
{
    // Counts the pages in the view, which is given at most kShownPages of them, not those that
    // would be printed.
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
    // The pages shown go out, as they are shown; the work starts once a print dialog is closed.
    const QVector<PreparedPage>& pages = m_pages;
    // The LongWork lives for one run of draw, and the painting function that refers to it is
    // called at once, so the reference does not outlive its target.
    const auto draw = [&pages, this](QPrinter& printer) {
        LongWork work(QStringLiteral("打印"), QString(), this);
        Report::painting(pages, work)(printer);
    };
    if (m_printMode == Report::PrintFromPreview::WithoutDialog)
        Printing::printWithoutDialog(m_report.documentName(), draw);
    else
        Printing::printWithDialog(m_report.documentName(), draw, this);
}

void ReportPreview::pageSetup()
{
    QPrinter& printer = Printing::currentPrinter();
    // Opens the dialog on the paper size now shown, not on whatever the shared printer was last
    // set to.
    if (!m_pages.isEmpty())
        printer.setPageSize(QPageSize(m_pages.first().size, QPageSize::Millimeter));
    QPageSetupDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PageSetupDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Kept for a cancel; it may be an invalid size, which stands for the template's own sizes.
    const QSizeF shownPaper = m_report.paperSize();
    // fullRect takes orientation into account: A4 in landscape gives 297 by 210, which
    // pageLayoutOf later turns back into landscape paper.
    m_report.setPaperSize(printer.pageLayout().fullRect(QPageLayout::Millimeter).size());
    try {
        // When preparing throws, the assignment does not happen and the old pages remain.
        m_pages = preparedPages(m_report, QStringLiteral("页面设置"), this);
    } catch (const LongWork::Cancelled&) {
        // The pages shown stay, on the paper they were made for.
        m_report.setPaperSize(shownPaper);
        return;
    } catch (const AppError& e) {
        Message::show(e.text(), QStringLiteral("页面设置"), Message::Icon::Warning);
    }
    if (!m_pages.isEmpty())
        m_printer.setPageLayout(pageLayoutOf(m_pages.first()));
    showPages();
}

void ReportPreview::exportPdf()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"),
                                                      m_report.documentName() + QStringLiteral(".pdf"),
                                                      QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    try {
        // Started after the file dialog has closed, so choosing a name is not counted as part of
        // the work.
        LongWork work(QStringLiteral("导出PDF"), QString(), this);
        // Takes the full m_pages, beyond the first kShownPages where the view stops.
        Printing::writePdf(path, m_report.documentName(), Report::painting(m_pages, work));
    } catch (const AppError& e) {
        Message::show(e.text(), QStringLiteral("导出PDF"), Message::Icon::Warning);
    }
}

void ReportPreview::closePreview()
{
    // Ends the exec in Report::preview, which ignores the result.
    accept();
}
