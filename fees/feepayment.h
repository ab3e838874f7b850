// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// One payment of one taxi as the fee payment window books it.
struct FeePayment {
    QString plate;
    QString feeKind;
    QDate start;
    QDate end;
    QString amount; // as typed
};

// Books the payment into 买费 with today as 缴费日期 and confirms it, once the row is read back
// as written; returns its row key. A refused booking (today closed, nothing after the plate
// prefix, no such vehicle, the same payment stored already, a period overlapping a stored one
// that the clerk does not want paid twice, a row the register did not keep) shows its message and
// stops silently; an amount Money::fenFromTyped refuses throws AppError. Nothing is stored then.
// Every question is asked before the payment's transaction opens.
qint64 saveFeePayment(const QSqlDatabase& db, const QString& platePrefix, const FeePayment& payment);

// Refuses, before anything is asked or written, a payment while today is closed (关账).
void refuseOnClosedToday(const QSqlDatabase& db);

// The row key of a stored payment with the same plate, kind, period and amount (one not voided
// first, else a voided one); nullopt when none is stored or the amount is not one a payment takes.
// "The same payment stored already" of the booking counts voided payments out: a payment taken
// back may be booked again.
std::optional<qint64> storedPaymentKey(const QSqlDatabase& db, const FeePayment& payment);

enum class FeeStored { Stored, NoVehicle, AlreadyStored, NotKept };
// The booking itself, without messages: the check for the same payment and its insert form one
// transaction that holds the vehicle's row, so two PCs booking the same payment at once store it
// once. The amount is stored exactly to the 分. NotKept: the inserted row was not there as written
// before the commit (a trigger swallowed or changed it), and the transaction was rolled back.
// Throws AppError for an amount Money::fenFromTyped refuses. `storedKey`, when given, receives the
// new row's key once it is Stored.
FeeStored storeFeePayment(const QSqlDatabase& db, const FeePayment& payment, qint64* storedKey = nullptr);
