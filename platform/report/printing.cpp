// SPDX-License-Identifier: GPL-2.0-or-later
#include "printing.h"

#include "errors.h"
#include "messages.h"

#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextDocument>
#include <filesystem>

namespace Printing {

QPrinter& currentPrinter()
{
    // Offices print on A4; Qt would start from the paper of the machine's locale (US Letter).
    static QPrinter printer(QPrinter::HighResolution);
    // A static initialiser runs once, so A4 is only the starting paper: a size picked later in the
    // print dialog is not reset by the next call.
    static const bool onA4 = printer.setPageSize(QPageSize(QPageSize::A4));
    Q_UNUSED(onA4);
    return printer;
}

QString pdfPathFor(const QString& folder, const QString& documentName)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]"));
    // The name "a/b" gives "a_b.pdf", and "a_b (2).pdf" when that file exists. A name of blanks
    // only falls back to a fixed base.
    QString base = QString(documentName).replace(unsafe, QStringLiteral("_")).trimmed();
    if (base.isEmpty())
        base = QStringLiteral("打印");
    const QDir dir(folder);
    // A second printout of the same name must not overwrite the first.
    QString path = dir.filePath(base + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(base).arg(n));
    return path;
}

void writePdf(const QString& path, const QString& documentName, const Draw& draw)
{
    const QString cannotWrite = QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path));
    // The file takes its name only when whole: a failure or 取消 part-way leaves no half of it,
    // and an older file of that name as it was.
    const QFileInfo target(path);
    QTemporaryFile part(target.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX.part").arg(target.completeBaseName())));
    if (!part.open())
        throw AppError(cannotWrite);
    part.close();
    {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(part.fileName());
        pdf.setPageLayout(currentPrinter().pageLayout());
        pdf.setDocName(documentName);
        draw(pdf);
    }
    // An empty part: the drawing painted nothing.
    if (QFileInfo(part.fileName()).size() == 0)
        throw AppError(cannotWrite);
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(part.fileName().toStdU16String()),
                            std::filesystem::path(target.absoluteFilePath().toStdU16String()), error);
    if (error)
        throw AppError(cannotWrite + QLatin1Char('\n') + QString::fromLocal8Bit(error.message()));
    part.setAutoRemove(false);
}

bool printWithoutDialog(const QString& documentName, const Draw& draw)
{
    const QString pdfFolder = qEnvironmentVariable("TAXI_PRINT_TO_PDF");
    try {
        if (!pdfFolder.isEmpty()) {
            QDir().mkpath(pdfFolder);
            writePdf(pdfPathFor(pdfFolder, documentName), documentName, draw);
            return true;
        }
        // Without an installed printer QPrinter would accept the job and print nothing.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            Message::show(QStringLiteral("没有安装打印机，无法打印。\n请先安装打印机。"), QStringLiteral("打印"),
                          Message::Icon::Warning);
            return false;
        }
        QPrinter& printer = currentPrinter();
        // Only an unset name is filled in, so a printer chosen earlier in the dialog stays chosen.
        if (printer.printerName().isEmpty())
            printer.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setDocName(documentName);
        draw(printer);
        return true;
    } catch (const AppError& e) {
        Message::show(e.text(), QStringLiteral("打印"), Message::Icon::Warning);
        return false;
    }
}

// The result is also false when draw throws AppError. TAXI_PRINT_TO_PDF has no effect on this
// function.
bool printWithDialog(const QString& documentName, const Draw& draw, QWidget* parent)
{
    QPrinter& printer = currentPrinter();
    printer.setDocName(documentName);
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    try {
        draw(printer);
    } catch (const AppError& e) {
        Message::show(e.text(), QStringLiteral("打印"), Message::Icon::Warning);
        return false;
    }
    return true;
}

bool printDocument(const QTextDocument& document, const QString& documentName)
{
    // The document can be captured by reference because draw has finished when printWithoutDialog
    // returns.
    return printWithoutDialog(documentName, [&document](QPrinter& printer) { document.print(&printer); });
}

} // namespace Printing
