// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVariantList>
#include <QtGlobal>

// What a reading child sends its parent: frames of a 4-byte little-endian payload length, a
// 1-byte type and the payload. The parent checks every length against the cap of its type
// before it allocates anything, and decodes values without trusting a count or size inside.
namespace Frames {

enum class Type : quint8 {
    Columns = 'C',  // the column names of a table: values, all text
    RowCount = 'N', // how many rows the file claims: one whole number; a hint, never trusted
    Row = 'R',      // one row: values
    Image = 'I',    // width, height (4 bytes each), then width × height premultiplied ARGB32 pixels
    Refusal = 'E',  // the child read the file and refuses it for a reason it names: UTF-8 text
    End = 'D',      // everything was sent
};

inline constexpr qsizetype headerBytes = 5;
// Rows, names and reasons; a row of long notes stays far below this.
inline constexpr qint64 maxRecordBytes = 64LL * 1024 * 1024;
inline constexpr qint64 maxImagePixels = 64LL * 1024 * 1024;
inline constexpr qint64 maxImageBytes = 8 + maxImagePixels * 4;

// False for a type the parent does not know; otherwise the largest payload it accepts.
bool knownType(quint8 type, qint64* maxPayload);

QByteArray header(Type type, qint64 payloadBytes);

// Values: null, whole numbers, reals, text, bytes, yes/no, dates, date-times and times.
QByteArray encodeValues(const QVariantList& values);
// False when `payload` is not exactly a list of well-formed values.
bool decodeValues(const QByteArray& payload, QVariantList* values);

} // namespace Frames
