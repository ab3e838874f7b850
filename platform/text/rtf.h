// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Rich text as the office's earlier programs and WordPad store it: the help text and the
// vehicle notes. Only what those documents use is kept: paragraphs and their alignment, bold,
// italic, underline, font, size and colour.
namespace Rtf {

// True when the bytes start with "{\rtf" after optional whitespace or a UTF-8 byte order mark.
bool isRtf(const QByteArray& bytes);

// Replaces the document's content with what the RTF holds. Never throws: broken or truncated
// input shows as much as could be read.
void read(const QByteArray& rtf, QTextDocument& into);

// The document as RTF in code page 936 (GBK escapes), which WordPad and old Windows programs read.
QByteArray write(const QTextDocument& doc);

// Stored fields: RTF text becomes the document; a value that is not RTF shows as plain text.
void loadField(const QString& stored, QTextDocument& into);
// The document as RTF text for a text column.
QString saveField(const QTextDocument& doc);

} // namespace Rtf
