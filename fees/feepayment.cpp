#include "feepayment.h"

#include "errors.h"
#include "gbktext.h"
#include "messages.h"
#include "sql.h"

#include <cmath>

namespace {

double amountValue(const QString& typed)
{
    bool ok = false;
    const double amount = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        throw AppError(QStringLiteral("金额“%1”不是有效的数字，本笔缴费没有保存。").arg(typed));
    return amount;
}

bool vehicleExists(const QSqlDatabase& db, const QString& plate)
{
    return Sql::scalar(db, QStringLiteral("select count(*) from 车辆 where 车号 = ?"), {plate}).toInt() > 0;
}

// A fee kind left empty is stored as empty text, so the same payment is found again.
QString storedText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

bool alreadyStored(const QSqlDatabase& db, const FeePayment& payment, double amount)
{
    return Sql::scalar(db,
                       QStringLiteral("select count(*) from 买费 where 车号 = ? and 起计日 = ? and 止计日 = ?"
                                      " and 费别 = ? and 金额 = ?"),
                       {payment.plate, payment.start, payment.end, storedText(payment.feeKind), amount})
               .toInt()
        > 0;
}

} // namespace

void saveFeePayment(const QSqlDatabase& db, const QString& platePrefix, const FeePayment& payment)
{
    if (Gbk::byteLength(payment.plate) == Gbk::byteLength(platePrefix))
        Message::refuse(QStringLiteral("未输入车号！"), {}, Message::Icon::Question);
    if (!vehicleExists(db, payment.plate))
        Message::refuse(QStringLiteral("该车号不存在！"), {}, Message::Icon::Question);
    const double amount = amountValue(payment.amount);
    if (alreadyStored(db, payment, amount))
        Message::refuse(QStringLiteral("本笔缴费已存在！"), {}, Message::Icon::Information);
    Sql::exec(db,
              QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, ?, ?, ?)"),
              {payment.plate, payment.start, payment.end, amount, storedText(payment.feeKind), QDate::currentDate()});
    Message::info(QStringLiteral("该笔缴费已保存!"));
}
