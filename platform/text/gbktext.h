// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The office's text files and plate lengths are GBK: a Chinese character counts two bytes.
namespace Gbk {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
qsizetype byteLength(const QString& text);
// Number of characters of `text` that make up its first `bytes` GBK bytes (rounded down).
qsizetype charsInBytes(const QString& text, qsizetype bytes);

} // namespace Gbk

// The editable list files: one entry per line in GBK; CR LF, LF or CR end a line, and a final
// line break does not make an empty entry. Written back with CR LF.
namespace ListFile {

QStringList parse(const QByteArray& bytes);
QByteArray serialize(const QStringList& lines);
// A missing or unreadable file reads as an empty list.
QStringList read(const QString& path);
// Like read, but a file that cannot be read is an AppError with the system's reason.
QStringList load(const QString& path);
// Throws AppError with the system's reason when the file cannot be written.
void write(const QString& path, const QStringList& lines);

} // namespace ListFile
