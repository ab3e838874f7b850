// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "oldfile.h"

#include <QStringList>

// An old data file of the earlier Windows version: an Access database (Jet 3, Jet 4 or later).
// libmdb trusts the file, so it is read in the child program taxi-reader, one table per child;
// a damaged file ends the child and becomes AppError with ChildReader::unreadableMessage.
class AccessOldFile : public OldFile {
public:
    // Reads the file's list of tables; throws AppError when the child cannot.
    explicit AccessOldFile(const QString& path);
    Kind kindOf(const QString& name) override;
    std::unique_ptr<OldTable> table(const QString& name) override;

private:
    QString m_path;
    QStringList m_tables;
};
