// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

// One table of an old installation's data file, read front to back. Values come in the form the
// new file stores: text, whole or real numbers, dates as ISO text (YYYY-MM-DD), yes/no as 0/1,
// bytes, or null.
class OldTable {
public:
    virtual ~OldTable() = default;
    virtual QStringList columns() const = 0;
    // The number of rows the file records for the table; shown while copying.
    virtual qint64 rowCount() const = 0;
    // Moves to the next row; false after the last one.
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
};

// An old installation's data.vhx, opened read-only. Earlier versions of this system kept it as an
// Access (Jet) database, later ones as SQLite; the kind is told by the file's first bytes.
class OldFile {
public:
    virtual ~OldFile() = default;
    // What the file holds under `name`: only a table is read; a view or a virtual table would
    // run whatever its definition says.
    enum class Kind { Table, View, VirtualTable, Missing };
    virtual Kind kindOf(const QString& name) = 0;
    // Throws DatabaseError when the table does not exist.
    virtual std::unique_ptr<OldTable> table(const QString& name) = 0;
    // The path of a SQLite file, which the new file's engine can read by itself; empty for any
    // other kind.
    virtual QString sqlitePath() const { return {}; }

    // Throws AppError when the file is missing, of neither kind, or unreadable.
    static std::unique_ptr<OldFile> open(const QString& path);
};
