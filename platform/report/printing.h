// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

// The one path of every printout: the program's current printer, printing without a dialog,
// and PDF files. Setting TAXI_PRINT_TO_PDF to a folder turns every print without a dialog into
// a PDF file there, named after the document.
namespace Printing {

// Draws a whole document on the printer it is given, starting and ending its own painter;
// throws AppError when the printer cannot be painted on.
using Draw = std::function<void(QPrinter&)>;

// The program's printer, shared by every printout; its settings stay as the last user left them.
QPrinter& currentPrinter();

// Prints on the current printer without a dialog. With no printer installed it says so in a
// message box and returns false; the same when the document cannot be printed.
bool printWithoutDialog(const QString& documentName, const Draw& draw);
// Shows the print dialog for the current printer and prints; false when the user cancels.
bool printWithDialog(const QString& documentName, const Draw& draw, QWidget* parent = nullptr);
// Writes the document to a PDF file; throws AppError when the file cannot be written.
void writePdf(const QString& path, const QString& documentName, const Draw& draw);

// A plain-text printout (lists of the query windows), printed without a dialog on the paper
// of the current printer.
bool printDocument(const QTextDocument& document, const QString& documentName);

// Where TAXI_PRINT_TO_PDF would put the document now: a name not used yet in that folder.
QString pdfPathFor(const QString& folder, const QString& documentName);

} // namespace Printing
