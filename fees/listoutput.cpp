// SPDX-License-Identifier: GPL-2.0-or-later
#include "listoutput.h"

#include "errors.h"
#include "messages.h"
#include "textprintout.h"
#include "xlsxsheetwriter.h"

#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QTableWidget>
#include <algorithm>
#include <functional>

namespace {

// Characters a cell shows before its column stops widening for it.
constexpr int kLongText = 24;

// Asks where to save; empty when the user cancels.
QString savePath(QWidget* parent, const QString& caption, const QString& filter, const QString& suffix, const QString& name)
{
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    // Added when the typed name has no extension: "list" becomes "list.xlsx" in the spreadsheet
    // export.
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(QStringLiteral("%1-%2.%3").arg(name, QDate::currentDate().toString(Qt::ISODate), suffix));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void saveWith(const QString& path, const QString& caption, const std::function<void(const QString&, const WorkStep&)>& write)
{
    // An empty path means the file dialog was cancelled, so neither message appears.
    if (path.isEmpty())
        return;
    try {
        // The progress display lives only inside the try block, so it is gone before the success
        // or failure message opens.
        LongWork work(caption, QStringLiteral("正在写入“%1”…").arg(QFileInfo(path).fileName()));
        write(path, work.stepper());
    } catch (const AppError& e) {
        // Only AppError is reported here. LongWork::Cancelled passes on to the caller, so a
        // cancelled export claims neither success nor failure.
        Message::show(QStringLiteral("导出失败！\n%1").arg(e.text()), QString(), Message::Icon::Error);
        return;
    }
    Message::show(QStringLiteral("导出完成！"), QString(), Message::Icon::Information);
}

} // namespace

QStringList ListOutput::lines() const
{
    // Cells "A" and "B" give the line "   A  B". The columns are not padded to line up, and the
    // footer rows are not part of these lines.
    QStringList out{heading, QStringLiteral("   ") + columns.join(QStringLiteral("  "))};
    for (const QStringList& row : rows)
        out << QStringLiteral("   ") + row.join(QStringLiteral("  "));
    out << QString();
    return out;
}

void ListOutput::writeXlsx(const QString& path, const WorkStep& step) const
{
    XlsxSheetWriter sheet(path, title);
    sheet.addRow(columns);
    for (size_t r = 0; r < rows.size(); ++r) {
        // Called before the row is written: three rows report 0, 1 and 2 of 3. When the step
        // throws to cancel, finish() below is not reached.
        if (step)
            step(qint64(r), qint64(rows.size()));
        sheet.addRow(rows[r]);
    }
    // The separating empty row is written only when a footer follows, so a plain list ends with
    // its last data row.
    if (!footer.empty())
        sheet.addRow({});
    for (const QStringList& row : footer)
        sheet.addRow(row);
    sheet.finish();
}

void ListOutput::writePdf(const QString& path, const WorkStep& step) const
{
    // A form is drawn as a whole and does not report to `step`; only the plain lines do.
    if (form)
        Printing::writePdf(path, title, form);
    else
        TextPrintout::writePdf(path, lines(), TextPrintout::songFont(12), title, step);
}

void ListOutput::print() const
{
    if (form) {
        Printing::printWithoutDialog(title, form);
        return;
    }
    LongWork work(QStringLiteral("打印"), QStringLiteral("正在打印“%1”…").arg(title));
    TextPrintout::print(lines(), TextPrintout::songFont(12), title, {}, work.stepper());
}

void ListOutput::exportXlsx(QWidget* parent) const
{
    const QString caption = QStringLiteral("导至Excel");
    // The path is an argument of saveWith, so the file dialog has closed before the progress
    // display starts.
    saveWith(savePath(parent, caption, QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("xlsx"), title), caption,
             [this](const QString& path, const WorkStep& step) { writeXlsx(path, step); });
}

void ListOutput::exportPdf(QWidget* parent) const
{
    const QString caption = QStringLiteral("存为PDF");
    saveWith(savePath(parent, caption, QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"), title), caption,
             [this](const QString& path, const WorkStep& step) { writePdf(path, step); });
}

void ListOutput::show(QTableWidget* table, int firstNumber, int lastNumber) const
{
    // clear() drops the cells and the header texts but keeps the table's size, so the counts and
    // labels are set anew for each list. The table owns the items given to it and deletes them.
    table->clear();
    table->setColumnCount(int(columns.size()));
    table->setHorizontalHeaderLabels(columns);
    table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c) {
            const QString& text = rows[size_t(r)][c];
            auto* item = new QTableWidgetItem(text);
            // With firstNumber 2 and lastNumber -1, column 2 and those after it are aligned right;
            // with 2 and 3, just these two. The default firstNumber of -1 aligns none.
            if (firstNumber >= 0 && c >= firstNumber && (lastNumber < 0 || c <= lastNumber))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (text.size() > kLongText)
                item->setToolTip(text);
            table->setItem(r, c, item);
        }
    // A time, a name or an amount shows whole; a long text (a record's values) gets a share of the
    // width and tells the rest on hovering.
    table->resizeColumnsToContents();
    // The limit is the width of 24 full-width characters, applied after the columns have been
    // fitted to their content, so narrower columns keep their fitted width.
    const int widest = table->fontMetrics().horizontalAdvance(QString(kLongText, u'车'));
    for (int c = 0; c < table->columnCount(); ++c)
        table->setColumnWidth(c, std::min(table->columnWidth(c), widest));
}
