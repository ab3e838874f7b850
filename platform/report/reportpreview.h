// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "report.h"

#include <QDialog>
#include <QPrinter>

class QLabel;
class QPrintPreviewWidget;
class QToolBar;

// The modal preview of a report: its prepared pages, the toolbar buttons the caller chose, and
// an export to PDF. Its objectName is "ReportPreview"; each action is named after its job
// (zoomIn, zoomOut, fitWidth, fitPage, print, pageSetup, exportPdf, close). A long report shows
// its first kShownPages pages and says so on the toolbar (the label "shownPages"); printing and
// the PDF take every page.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(Report& report, Report::PreviewButtons buttons, Report::PrintFromPreview printMode,
                  QWidget* parent = nullptr);

    // Pages shown, at most kShownPages.
    int pageCount() const;
    // Every page is drawn up front for the view, a second or two per hundred pages of a list.
    static constexpr int kShownPages = 100;

private:
    void addAction(QToolBar* bar, const QString& name, const QString& text, void (ReportPreview::*slot)());
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    void print();
    void pageSetup();
    void exportPdf();
    void closePreview();

    Report& m_report;
    Report::PrintFromPreview m_printMode;
    void showPages();

    QVector<PreparedPage> m_pages;
    QPrinter m_printer{QPrinter::HighResolution};
    QPrintPreviewWidget* m_view = nullptr;
    QLabel* m_shownPages = nullptr;
};
