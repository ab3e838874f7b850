// SPDX-License-Identifier: GPL-2.0-or-later
#include "feepayment.h"

#include "closeddays.h"
#include "errors.h"
#include "feeperiod.h"
#include "gbktext.h"
#include "keptstatements.h"
#include "messages.h"
#include "money.h"
#include "receiptnumbers.h"
#include "sql.h"

namespace {

double amountValue(const QString& typed)
{
    try {
        return Money::yuanValue(Money::fenFromTyped(typed));
    } catch (const AppError& e) {
        throw AppError(e.text() + QStringLiteral("，本笔缴费没有保存。"));
    }
}

// Whether the vehicle exists; on the server its row stays locked until the payment's transaction
// ends, so a second PC paying the same fee waits and then finds this payment stored.
bool lockVehicle(const QSqlDatabase& db, const QString& plate)
{
    const QString statement = QStringLiteral("select 1 from 车辆 where 车号 = ?");
    return Sql::scalarKept(db, Sql::dialectOf(db) == Sql::Dialect::Server ? statement + QStringLiteral(" for update") : statement,
                           {plate})
        .isValid();
}

// A fee kind left empty is stored as empty text, so the same payment is found again.
QString storedText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// A voided payment was taken back: the same payment may be booked again.
bool alreadyStored(const QSqlDatabase& db, const FeePayment& payment, double amount)
{
    return Sql::scalarKept(db,
                           QStringLiteral("select count(*) from 买费 f where f.车号 = ? and f.起计日 = ? and f.止计日 = ?"
                                          " and f.费别 = ? and f.金额 = ? and ")
                               + ReceiptNumbers::notVoided(QStringLiteral("f")),
                           {payment.plate, payment.start, payment.end, storedText(payment.feeKind), amount})
               .toInt()
        > 0;
}

// Whether the row just inserted is there as written, once every trigger of the register has run:
// a register from elsewhere may swallow or change it, and the clerk must not be told it is saved.
bool storedAsWritten(const QSqlDatabase& db, const QVariant& rowid, const QVariantList& values)
{
    if (rowid.isNull())
        return false;
    return Sql::scalarKept(db,
                           QStringLiteral("select count(*) from 买费 where rowid = ? and 车号 = ? and 起计日 = ? and 止计日 = ?"
                                          " and 金额 = ? and 费别 = ? and 缴费日期 = ?"),
                           QVariantList{rowid} + values)
               .toInt()
        == 1;
}

} // namespace

FeeStored storeFeePayment(const QSqlDatabase& db, const FeePayment& payment, qint64* storedKey)
{
    Transaction transaction(db);
    if (!lockVehicle(db, payment.plate))
        return FeeStored::NoVehicle;
    const double amount = amountValue(payment.amount);
    if (alreadyStored(db, payment, amount))
        return FeeStored::AlreadyStored;
    const QVariantList values{payment.plate, payment.start, payment.end, amount, storedText(payment.feeKind),
                              QDate::currentDate()};
    const QVariant rowid = Sql::scalarKept(
        db,
        QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, ?, ?, ?) returning rowid"),
        values);
    // Left uncommitted, whatever else the insert set off is undone with it.
    if (!storedAsWritten(db, rowid, values))
        return FeeStored::NotKept;
    transaction.commit();
    if (storedKey)
        *storedKey = rowid.toLongLong();
    return FeeStored::Stored;
}

void refuseOnClosedToday(const QSqlDatabase& db)
{
    const QDate today = QDate::currentDate();
    if (ClosedDays::isClosed(db, today))
        Message::refuse(ClosedDays::refusal(today) + QStringLiteral("\n今天的缴费须等管理员对今天反关账后才能保存。"),
                        QStringLiteral("车辆缴费"));
}

std::optional<qint64> storedPaymentKey(const QSqlDatabase& db, const FeePayment& payment)
{
    double amount = 0;
    try {
        amount = amountValue(payment.amount);
    } catch (const AppError&) {
        return std::nullopt;
    }
    const QVariant key = Sql::scalar(
        db,
        QStringLiteral("select f.rowid from 买费 f where f.车号 = ? and f.起计日 = ? and f.止计日 = ? and f.费别 = ? and f.金额 = ?"
                       " order by case when ")
            + ReceiptNumbers::notVoided(QStringLiteral("f")) + QStringLiteral(" then 0 else 1 end, f.rowid desc limit 1"),
        {payment.plate, payment.start, payment.end, storedText(payment.feeKind), amount});
    return key.isValid() && !key.isNull() ? std::optional(key.toLongLong()) : std::nullopt;
}

qint64 saveFeePayment(const QSqlDatabase& db, const QString& platePrefix, const FeePayment& payment)
{
    refuseOnClosedToday(db);
    if (Gbk::byteLength(payment.plate) == Gbk::byteLength(platePrefix))
        Message::refuse(QStringLiteral("未输入车号！"), {}, Message::Icon::Question);
    // Asked before the payment's transaction opens; the booking checks the same payment again.
    if (alreadyStored(db, payment, amountValue(payment.amount)))
        Message::refuse(QStringLiteral("本笔缴费已存在！"), {}, Message::Icon::Information);
    const FeePeriod::Span period{payment.start, payment.end};
    if (const auto overlap = FeePeriod::overlapping(db, payment.plate, storedText(payment.feeKind), period);
        overlap && !Message::askYesDefaultNo(FeePeriod::overlapQuestion(payment.plate, payment.feeKind, *overlap, payment.start),
                                             QStringLiteral("车辆缴费")))
        throw SilentStop();
    qint64 key = 0;
    switch (storeFeePayment(db, payment, &key)) {
    case FeeStored::NoVehicle: Message::refuse(QStringLiteral("该车号不存在！"), {}, Message::Icon::Question);
    case FeeStored::AlreadyStored: Message::refuse(QStringLiteral("本笔缴费已存在！"), {}, Message::Icon::Information);
    case FeeStored::NotKept:
        Message::refuse(QStringLiteral("该笔缴费写入后在数据中找不到，没有保存。数据可能被别的程序改动过，请检查数据（或用备份恢复）。"),
                        {}, Message::Icon::Error);
    case FeeStored::Stored: break;
    }
    Message::info(QStringLiteral("该笔缴费已保存!"));
    return key;
}
