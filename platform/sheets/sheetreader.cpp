// SPDX-License-Identifier: GPL-2.0-or-later
#include "sheetreader.h"

#include "errors.h"
#include "xlssheetreader.h"
#include "xlsxsheetreader.h"

#include <QDateTime>
#include <QFile>
#include <cmath>

// Chooses a reader by the file's first bytes, and holds the helpers for cells, dates and cell
// names. The file is closed again before the chosen reader gets the path.
std::unique_ptr<SheetReader> SheetReader::open(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
    const QByteArray head = file.read(8);
    file.close();
    static const QByteArray zipMagic("PK\x03\x04", 4);
    static const QByteArray compoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (head.startsWith(zipMagic))
        return std::make_unique<XlsxSheetReader>(path);
    if (head == compoundMagic)
        return std::make_unique<XlsSheetReader>(path);
    throw AppError(QStringLiteral("文件“%1”不是电子表格文件（应为 .xlsx 或 .xls 格式）。").arg(path));
}

QVariant SheetRow::cell(int column) const
{
    if (column >= cells.size())
        return {};
    const QVariant& value = cells[column];
    if (!isUtf8(value))
        return value;
    const std::string_view bytes = utf8(value);
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

bool SheetRow::isEmpty(int column) const
{
    if (column >= cells.size() || cells[column].isNull())
        return true;
    const QVariant& value = cells[column];
    // A SheetText counts as filled without a look at its bytes, since it is never empty.
    return value.typeId() == QMetaType::QString && static_cast<const QString*>(value.constData())->isEmpty();
}

QVariant dateFromSerial(double serial, bool system1904)
{
    // With the 1900 base, 45292.5 becomes 2024-01-01 at 12:00.
    const QDate base = system1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const double days = std::floor(serial);
    const QDate date = base.addDays(qint64(days));
    const qint64 msecs = std::llround((serial - days) * 86400000.0);
    if (msecs == 0)
        return date;
    // Rounding to milliseconds can reach a full day, which QTime cannot hold, so it becomes the
    // next date.
    if (msecs >= 86400000)
        return date.addDays(1);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QString cellReference(int row, int column)
{
    QString letters;
    // Letters run from 1 to 26 with no zero, hence the n - 1: column 28 gives B, then n = 1 gives
    // A, so "AB".
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row);
}
