// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

// The register's record of changes (操作记录) as the window lists it: newest first, filtered.
namespace TrailEntries {

struct Filter {
    QDate from;
    QDate to;
    QString clerk; // empty: every clerk; otherwise a login or an account's 姓名
    QString plate; // empty: every plate; otherwise plates containing it
};

QStringList columnNames();
// At most `limit` entries, each as the texts of columnNames(); the clerk shown as 姓名（登录名）
// where the login has an account with a name.
std::vector<QStringList> read(const QSqlDatabase& db, const Filter& filter, int limit);

} // namespace TrailEntries
