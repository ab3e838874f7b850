// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "longwork.h"
#include "printing.h"
#include "reportlayout.h"
#include "reporttemplate.h"

#include <QFlags>
#include <QString>
#include <optional>

class Dataset;
class QWidget;

// A report made from a template file: set named objects, give it datasets, then preview, print
// or write a PDF. Pages are prepared afresh for each of these, from the data as it is then.
//
//     Report r;
//     r.load(QCoreApplication::applicationDirPath() + "/drivers.frf");
//     r.setText("Memo19", plate + "的驾驶员");
//     r.setDataset("drivers", &data1.drivers);
//     r.preview(Report::Zoom | Report::Print | Report::Close);
class Report {
public:
    enum PreviewButton { Zoom = 0x1, Print = 0x2, PageSetup = 0x4, Close = 0x8 };
    Q_DECLARE_FLAGS(PreviewButtons, PreviewButton)
    // How the preview's print button prints.
    enum class PrintFromPreview { WithoutDialog, WithDialog };

    // Reads a template file (a resource path works too). On failure throws AppError and keeps
    // the template held before.
    void load(const QString& path);
    bool isLoaded() const { return m_template.has_value(); }
    QString fileName() const { return m_fileName; }
    // The document name printouts get: the template's title, else the file's base name.
    QString documentName() const;

    bool hasObject(const QString& name) const;
    QString text(const QString& name) const;
    // Both throw AppError when no object has that name.
    void setText(const QString& name, const QString& text);
    // Adds one line to the object's text; to an empty object the line is the whole text.
    void addLine(const QString& name, const QString& line);

    // Gives the picture object `name` its drawing (a chart); throws AppError when no picture
    // has that name.
    void setPicture(const QString& name, const ReportDraw& draw);
    bool hasPicture(const QString& name) const;

    // The dataset the templates call `name`; the report reads it only while preparing pages.
    void setDataset(const QString& name, const Dataset* dataset);
    // A word drawn large, turned and see-through across every page, over whatever the template
    // holds, in the preview, on paper and in a PDF alike ("补打"); empty for none. A template's
    // own objects cannot hide it. Loading a template takes it away.
    void setStamp(const QString& text) { m_stamp = text; }
    QString stamp() const { return m_stamp; }

    // Paper for every page instead of the template's sizes, in millimetres; an invalid size
    // returns to the template's.
    void setPaperSize(const QSizeF& millimetres) { m_paperSize = millimetres; }
    QSizeF paperSize() const { return m_paperSize; }

    // Throws AppError when nothing is loaded or a data band's dataset is missing. `step`, when
    // given, is told of each data row.
    QVector<PreparedPage> prepare(const WorkStep& step = {}) const;

    // Print, exportPdf and preview show a progress window with 取消 when they take longer than a
    // second (LongWork); 取消 ends them with nothing printed, written or shown.

    // Prints on the current printer without a dialog (see Printing::printWithoutDialog);
    // failures are shown in a message box and give false, as does 取消.
    bool print(const QString& documentName = {}) const;
    // Throws AppError when the file cannot be written, LongWork::Cancelled after 取消; the file
    // appears only whole.
    void exportPdf(const QString& path) const;
    // Shows the prepared pages modally with the chosen buttons and an export to PDF; throws
    // AppError, showing nothing, when the pages cannot be prepared, LongWork::Cancelled after 取消.
    void preview(PreviewButtons buttons, PrintFromPreview printMode = PrintFromPreview::WithoutDialog,
                 QWidget* parent = nullptr);

    // What a progress window says while pages are prepared.
    static const QString kPreparing;
    // Paints `pages` on the printer it is given, telling `work` of each page.
    static Printing::Draw painting(const QVector<PreparedPage>& pages, LongWork& work);

private:
    ReportText& object(const QString& name);
    const ReportText& object(const QString& name) const;

    std::optional<ReportTemplate> m_template;
    QString m_fileName;
    ReportDatasets m_datasets;
    QSizeF m_paperSize;
    QString m_stamp;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Report::PreviewButtons)
