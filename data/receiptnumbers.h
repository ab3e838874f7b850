// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The numbers of the receipts (收据号). The register gives each stored payment the next number of
// its year by its own trigger, inside the payment's transaction, so no path of the program (nor
// a clerk's own SQL) can store a payment without one, and two PCs never get the same number.
// Payments booked before numbers have none.
namespace ReceiptNumbers {

struct Receipt {
    qint64 feeKey = 0;  // the payment's row key in 买费
    QString number;     // as printed: prefix, year, serial ("2027-000123")
    int year = 0;
    qint64 serial = 0;
    bool voided = false;
    QString voidReason;
    QString voidedBy;
    QString voidedAt;   // YYYY-MM-DD HH:MM:SS
};

// The receipt of the payment `feeKey`; nullopt for a payment that has no number.
std::optional<Receipt> ofPayment(const QSqlDatabase& db, qint64 feeKey);

// A condition on the payment `alias` (a row of 买费) that holds unless its receipt was voided (it
// names the row key, so a covering index of 买费 stays covering):
// every sum and every question about what was paid leaves voided payments out.
//     "select sum(f.金额) from 买费 f where f.缴费日期 = ? and " + ReceiptNumbers::notVoided("f")
QString notVoided(const QString& alias);

// The payments of the taxi `plate` whose receipts were voided, by their row keys.
QSet<qint64> voidedPayments(const QSqlDatabase& db, const QString& plate);

// The register's prefix of new numbers ("" for none), and setting it (an administrator's).
QString prefix(const QSqlDatabase& db);
void setPrefix(const QSqlDatabase& db, const QString& prefix);

// Voids (作废) the receipt of payment `feeKey` with the clerk's reason: the payment and its number
// stay, marked, and are left out of every sum; recorded in 操作记录. An administrator's right.
// Throws AppError with a Chinese sentence for an empty reason, a payment without a number, one
// already voided, or one dated on a closed day.
void voidPayment(const QSqlDatabase& db, qint64 feeKey, const QString& reason);

} // namespace ReceiptNumbers
