// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Handing a taxi over to a new owner: the old owner goes into 历任车主, the new one into 车辆.
namespace OwnerChange {

struct Owner {
    QString name;
    QString sex;
    QString phone;
    QString mobile;
    QString idNumber;
    QString address;
};

// The owner of the first vehicle row with this plate, or nothing when there is none.
std::optional<Owner> currentOwner(const QSqlDatabase& db, const QString& plate);

// One history row (from and until `day`) and the new owner's fields, in one transaction: either
// both are written or neither.
void apply(const QSqlDatabase& db, const QString& plate, const Owner& previous, const Owner& next, const QDate& day);

} // namespace OwnerChange
