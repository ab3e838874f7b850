// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "oldfile.h"

#include <QSqlDatabase>

// An old data file of this system, opened read-only through its own connection, on which nothing
// the file brings (a function in a view, a trigger, a virtual table) is trusted.
class SqliteOldFile : public OldFile {
public:
    explicit SqliteOldFile(const QString& path);
    ~SqliteOldFile() override;
    Kind kindOf(const QString& name) override;
    std::unique_ptr<OldTable> table(const QString& name) override;
    QString sqlitePath() const override { return m_path; }

private:
    QString m_path;
    QString m_connection;
};
