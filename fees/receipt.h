// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QString>

class Dataset;
class Report;

// The receipt of one fee payment (template dypj.frf): what both fee windows put into its
// named objects.
namespace Receipt {

// dypj.frf beside the program, where the office may have changed it.
QString templatePath();
// The receipt compiled into the program, for a payment window without dypj.frf.
QString builtInTemplatePath();

// The payment on the fee payment window's screen, as its boxes hold it.
struct Payment {
    QString plate;
    QString feeKind;
    QDate start;
    QDate end;
    QString amount; // as typed
    QString reminder;
    QString company;
    QString handler; // 经手人; empty in a register without accounts
    QString number;  // 收据号 as stored; empty for a specimen
};

// What a receipt is, stamped across its page whatever the template holds (none for the receipt
// handed over with a payment just stored).
enum class Stamp { None, Specimen /* 样张 未收款 */, Reprint /* 补打 */, Voided /* 作废 */ };

// Both fillers state the amount to the 分, in digits (a plain number: 120.5) and in capitals
// (壹佰贰拾零元伍角整), both made from one number of 分.
// 经手人 goes into the value object kHandlerObject where the template has one (a template without
// it prints as before).
inline constexpr char16_t kHandlerObject[] = u"Memo15";
// The 收据号 goes into kNumberObject the same way.
inline constexpr char16_t kNumberObject[] = u"Memo16";
// Memo7 states the period paid for in the receipt's dates: "规费 (2005年03月01日 至 2005年03月31日)".

// Fills the value objects in their fixed order. Throws AppError at the first fault (an amount a
// payment would refuse, a missing object); the objects not yet reached stay as they were.
void fillFromPayment(Report& report, const Payment& payment, Stamp stamp = Stamp::None);
// Fills the value objects from the current row of a fee dataset (the date of issue is today); the
// stored amount is rounded once to the 分. Throws AppError when there is no current row or one of
// the printed fields is empty.
// A reprint: stamped 补打, or 作废 for a voided receipt; `number` empty for a payment booked before
// numbers.
void fillFromRecord(Report& report, const Dataset& fees, const QString& company, const QString& handler,
                    const QString& number, Stamp stamp);

// While a receipt is filled, dates read 2005年03月15日; when the fill ends, however it ends, the
// program's short date format becomes YYYY-MM-DD and stays so.
class FillDateFormat {
public:
    FillDateFormat();
    ~FillDateFormat();
    FillDateFormat(const FillDateFormat&) = delete;
    FillDateFormat& operator=(const FillDateFormat&) = delete;
};

} // namespace Receipt
