#pragma once

#include "report.h"

#include <QDialog>
#include <QPrinter>

class QPrintPreviewWidget;
class QToolBar;

// The modal preview of a report: its prepared pages, the toolbar buttons the caller chose, and
// an export to PDF. Its objectName is "ReportPreview"; each action is named after its job
// (zoomIn, zoomOut, fitWidth, fitPage, print, pageSetup, exportPdf, close).
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(Report& report, Report::PreviewButtons buttons, Report::PrintFromPreview printMode,
                  QWidget* parent = nullptr);

    int pageCount() const;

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
    QVector<PreparedPage> m_pages;
    QPrinter m_printer{QPrinter::HighResolution};
    QPrintPreviewWidget* m_view = nullptr;
};
