// SPDX-License-Identifier: GPL-2.0-or-later
#include "enginecells.h"

#include <QByteArray>
#include <QString>
#include <sqlite3.h>

// Copies values out of a running SQLite statement into two flat vectors, fixed-size cells and one
// shared byte buffer, so they outlive the row they came from. A cell holds its storage class and
// either a number or the offset and size of its bytes. Batches read separately can be joined by
// the second append(), and engineValue() builds a QVariant when a cell is asked for. Cells are
// addressed by the index append() returned, without a range check.
qsizetype EngineCells::append(sqlite3_stmt* statement, int column)
{
    Cell cell;
    // Clears the number a NULL cell would otherwise leave unset.
    cell.integer = 0;
    cell.size = 0;
    cell.storage = qint8(sqlite3_column_type(statement, column));
    switch (cell.storage) {
    case SQLITE_INTEGER: cell.integer = sqlite3_column_int64(statement, column); break;
    case SQLITE_FLOAT: cell.real = sqlite3_column_double(statement, column); break;
    case SQLITE_NULL: break;
    default: {
        const auto* data = static_cast<const char*>(cell.storage == SQLITE_BLOB ? sqlite3_column_blob(statement, column)
                                                                                : static_cast<const void*>(sqlite3_column_text(statement, column)));
        // Asked after the pointer: fetching the text may convert it to UTF-8, and the size must be
        // that of the converted bytes.
        cell.size = sqlite3_column_bytes(statement, column);
        // An offset and not a pointer, because m_bytes may move when it grows.
        cell.offset = qint64(m_bytes.size());
        if (cell.size > 0)
            m_bytes.insert(m_bytes.end(), data, data + cell.size);
        break;
    }
    }
    m_cells.push_back(cell);
    return qsizetype(m_cells.size()) - 1;
}

void EngineCells::append(EngineCells&& other)
{
    const qint64 shift = qint64(m_bytes.size());
    m_bytes.insert(m_bytes.end(), other.m_bytes.begin(), other.m_bytes.end());
    m_cells.reserve(m_cells.size() + other.m_cells.size());
    for (Cell cell : other.m_cells) {
        // The offset shares its storage with the number, so a shift applied to an integer or float
        // would corrupt it. With 10 bytes already here, a text at offset 4 of the other moves to
        // 14.
        if (cell.storage == SQLITE_TEXT || cell.storage == SQLITE_BLOB)
            cell.offset += shift;
        m_cells.push_back(cell);
    }
    other.clear();
}

void EngineCells::clear()
{
    // A query window reads again and again into the room its last read left; what a large read
    // took goes back at once.
    constexpr size_t kKeptCells = 1 << 16, kKeptBytes = 1 << 20;
    if (m_cells.capacity() > kKeptCells)
        m_cells = {};
    if (m_bytes.capacity() > kKeptBytes)
        m_bytes = {};
    m_cells.clear();
    m_bytes.clear();
}

double EngineCells::real(qsizetype cell) const
{
    const Cell& c = m_cells[size_t(cell)];
    // For a text or blob the union holds an offset, so callers check storage() first.
    return c.storage == SQLITE_INTEGER ? double(c.integer) : c.real;
}

QByteArrayView EngineCells::bytes(qsizetype cell) const
{
    const Cell& c = m_cells[size_t(cell)];
    if ((c.storage != SQLITE_TEXT && c.storage != SQLITE_BLOB) || (c.size == 0 && c.storage == SQLITE_BLOB))
        return {};
    // An empty text is empty, not null, as the engine gives it.
    static const char empty = 0;
    // The view points into m_bytes and is valid until the next append() or clear(). The non-null
    // pointer for an empty text makes QString::fromUtf8 return an empty string, not a null one.
    return c.size == 0 ? QByteArrayView(&empty, 0) : QByteArrayView(m_bytes.data() + c.offset, c.size);
}

QVariant EngineCells::engineValue(qsizetype cell) const
{
    switch (storage(cell)) {
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER: return qlonglong(integer(cell));
    case SQLITE_FLOAT: return real(cell);
    case SQLITE_BLOB: return bytes(cell).toByteArray();
    default: return QString::fromUtf8(bytes(cell));
    }
}
