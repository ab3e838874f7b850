// SPDX-License-Identifier: GPL-2.0-or-later
#include "receiptnumbers.h"

#include "closeddays.h"
#include "errors.h"
#include "sql.h"

#include <QSqlQuery>

namespace ReceiptNumbers {

// The left join keeps a receipt that has no row in 收据作废; its void columns then come back null.
std::optional<Receipt> ofPayment(const QSqlDatabase& db, qint64 feeKey)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select r.收据号, r.年, r.序号, v.作废原因, v.作废人, v.作废时间, v.行号 from 收据 r"
                                                   " left join 收据作废 v on v.行号 = r.行号 where r.行号 = ?"),
                                {feeKey});
    if (!query.next())
        return std::nullopt;
    Receipt receipt;
    receipt.feeKey = feeKey;
    receipt.number = query.value(0).toString();
    receipt.year = query.value(1).toInt();
    receipt.serial = query.value(2).toLongLong();
    receipt.voidReason = query.value(3).toString();
    receipt.voidedBy = query.value(4).toString();
    receipt.voidedAt = query.value(5).toString();
    // Judged by the joined key, which is null only when no void row matched, so an empty reason or
    // clerk cannot make a voided receipt look valid.
    receipt.voided = !query.value(6).isNull();
    return receipt;
}

// The "is not null" inside matters: one null in the list would make "not in" unknown for each
// payment not listed, and the sums would lose them all. `alias` goes into the SQL as it stands, so
// it must be a plain table alias.
QString notVoided(const QString& alias)
{
    // Materialized once per statement: a probe of a few rows per payment, and the covering indexes
    // of the sums stay covering (they hold the rowid).
    return QStringLiteral("%1.rowid not in (select 行号 from 收据作废 where 行号 is not null)").arg(alias);
}

// A void row knows only the payment's key, so the plate is found through 买费.
QSet<qint64> voidedPayments(const QSqlDatabase& db, const QString& plate)
{
    QSet<qint64> keys;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select v.行号 from 收据作废 v join 买费 f on f.rowid = v.行号 where f.车号 = ?"),
                                {plate});
    while (query.next())
        keys.insert(query.value(0).toLongLong());
    return keys;
}

QString prefix(const QSqlDatabase& db)
{
    return Sql::scalar(db, QStringLiteral("select 前缀 from 收据前缀 limit 1")).toString();
}

// The old row is deleted and the new one inserted in one transaction, so the table holds one
// prefix at most. An empty prefix is kept as no row at all.
void setPrefix(const QSqlDatabase& db, const QString& prefix)
{
    Transaction transaction(db);
    Sql::exec(db, QStringLiteral("delete from 收据前缀"));
    if (!prefix.isEmpty())
        Sql::exec(db, QStringLiteral("insert into 收据前缀 (前缀) values (?)"), {prefix});
    transaction.commit();
}

// The refusals come in a fixed order, each thrown before the first write: reason, number, already
// voided, closed day.
void voidPayment(const QSqlDatabase& db, qint64 feeKey, const QString& reason)
{
    // A reason of blanks alone counts as empty, and the trimmed text is what gets stored.
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw AppError(QStringLiteral("请填写作废原因。"));
    // The receipt is looked up inside the transaction that writes the void, so the check and the
    // write belong together.
    Transaction transaction(db);
    const std::optional<Receipt> receipt = ofPayment(db, feeKey);
    if (!receipt)
        throw AppError(QStringLiteral("该笔缴费没有收据号（是启用收据号之前录入的），不能作废。"));
    if (receipt->voided)
        throw AppError(QStringLiteral("收据 %1 已于 %2 作废。").arg(receipt->number, receipt->voidedAt));
    // The payment's own date decides, not today's: a payment dated on a closed day can't be voided
    // later on.
    const QVariant day = Sql::scalar(db, QStringLiteral("select 缴费日期 from 买费 where rowid = ?"), {feeKey});
    // The driver may hand the date over as a QDate or as ISO text such as 2027-03-05; both end up
    // as a QDate.
    const QDate paid = day.typeId() == QMetaType::QDate ? day.toDate() : QDate::fromString(day.toString(), Qt::ISODate);
    if (paid.isValid() && ClosedDays::isClosed(db, paid))
        throw AppError(ClosedDays::refusal(paid));
    // On the server one function call takes the key and the reason; on a data file the void row
    // and its log entry are written by the two statements below.
    if (Sql::dialectOf(db) == Sql::Dialect::Server) {
        Sql::exec(db, QStringLiteral("select taxi_void_receipt(?, ?)"), {feeKey, why});
    } else {
        // An SQL expression put into the statement text, since as a bound value it would be stored
        // as these very words. It gives the local time in the form that Receipt::voidedAt has.
        const QString now = QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");
        Sql::exec(db, QStringLiteral("insert into 收据作废 (行号, 作废原因, 作废人, 作废时间) values (?, ?, taxi_clerk(), ") + now
                          + QStringLiteral(")"),
                  {feeKey, why});
        // Selecting from 买费 brings the plate into the log entry without a query of its own. The
        // old value reads like 收据号=2027-000123, the new one carries the reason.
        Sql::exec(db, QStringLiteral("insert into 操作记录 (时间, 操作员, 电脑, 表名, 动作, 行号, 车号, 旧值, 新值)"
                                     " select ") + now
                          + QStringLiteral(", taxi_clerk(), taxi_computer(), '买费', '作废', f.rowid, f.车号, ?, ?"
                                           " from 买费 f where f.rowid = ?"),
                  {QStringLiteral("收据号=") + receipt->number, QStringLiteral("作废原因=") + why, feeKey});
    }
    transaction.commit();
}

} // namespace ReceiptNumbers
