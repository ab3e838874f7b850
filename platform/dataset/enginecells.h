// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArrayView>
#include <QVariant>
#include <QtGlobal>
#include <vector>

struct sqlite3_stmt;

// The values of one read kept as the engine gave them: per cell its storage class and a number, or
// the place of its bytes in one buffer shared by all cells. Reading a result costs a copy of its
// bytes and no allocation per row or per value; the typed value is made when a cell is asked for.
class EngineCells {
public:
    // Appends column `column` of the statement's current row; returns the cell's index.
    qsizetype append(sqlite3_stmt* statement, int column);
    // Appends every cell of `other`, whose cell i becomes cell size() + i of this.
    void append(EngineCells&& other);
    qsizetype size() const { return qsizetype(m_cells.size()); }
    // Empties the cells, keeping the room of a small read for the next one.
    void clear();

    // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB.
    int storage(qsizetype cell) const { return m_cells[size_t(cell)].storage; }
    qint64 integer(qsizetype cell) const { return m_cells[size_t(cell)].integer; }
    // An integer or a float as a double, as the engine converts them.
    double real(qsizetype cell) const;
    // The text's UTF-8 or the blob's bytes.
    QByteArrayView bytes(qsizetype cell) const;
    // The value in the form the Qt driver gives it (see EngineStatement::value).
    QVariant engineValue(qsizetype cell) const;

private:
    struct Cell {
        union {
            qint64 integer;
            double real;
            qint64 offset; // of a text's or blob's bytes
        };
        qint32 size;
        qint8 storage;
    };
    std::vector<Cell> m_cells;
    std::vector<char> m_bytes;
};
