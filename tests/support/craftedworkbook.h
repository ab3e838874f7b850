// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A part of a crafted workbook: `head`, then `piece` repeated `count` times, then `tail`.
struct CraftedPart {
    QString name;
    QByteArray head;
    QByteArray piece = {};
    qint64 count = 0;
    QByteArray tail = {};
};

// Writes a workbook made of `parts` into a new zip file at `path`, adding the workbook and its
// relationships (first sheet: xl/worksheets/sheet1.xml, shared strings: xl/sharedStrings.xml).
// Each part is deflated as it is made, so a part of gigabytes makes a small file in little memory.
// Returns false when the zip cannot be written.
bool writeCraftedWorkbook(const QString& path, const QList<CraftedPart>& parts);

// The first sheet: inside <sheetData>, `head`, then `piece` repeated `count` times, then `tail`.
CraftedPart craftedSheet(const QByteArray& head, const QByteArray& piece = {}, qint64 count = 0,
                         const QByteArray& tail = {});
