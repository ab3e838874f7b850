// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The indexes of some tables of a data file, dropped while rows are added in bulk (an upgrade, an
// import) and built again after: building an index once from all its rows is far cheaper than
// inserting each row into it. Both happen inside the caller's transaction, so a failure leaves
// the indexes as they were.
class SecondaryIndexes {
public:
    // Drops every index of `tables`.
    SecondaryIndexes(const QSqlDatabase& db, const QStringList& tables);
    // Builds them again.
    void rebuild();

private:
    QSqlDatabase m_db;
    QStringList m_statements;
};
