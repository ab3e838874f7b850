#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// One payment of one taxi as the fee payment window books it.
struct FeePayment {
    QString plate;
    QString feeKind;
    QDate start;
    QDate end;
    QString amount; // as typed
};

// Books the payment into 买费 with today as 缴费日期 and confirms it. A refused booking (nothing
// after the plate prefix, no such vehicle, the same payment stored already) shows its message
// and stops silently; an amount that is not a number throws AppError. Nothing is stored then.
void saveFeePayment(const QSqlDatabase& db, const QString& platePrefix, const FeePayment& payment);

enum class FeeStored { Stored, NoVehicle, AlreadyStored };
// The booking itself, without messages: the check for the same payment and its insert form one
// transaction that holds the vehicle's row, so two PCs booking the same payment at once store it
// once. Throws AppError for an amount that is not a number.
FeeStored storeFeePayment(const QSqlDatabase& db, const FeePayment& payment);
