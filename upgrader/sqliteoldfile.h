#pragma once

#include "oldfile.h"

#include <QSqlDatabase>

// An old data file of this system, opened read-only through its own connection.
class SqliteOldFile : public OldFile {
public:
    explicit SqliteOldFile(const QString& path);
    ~SqliteOldFile() override;
    std::unique_ptr<OldTable> table(const QString& name) override;

private:
    QString m_connection;
};
