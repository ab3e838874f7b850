// SPDX-License-Identifier: GPL-2.0-or-later
#include "dailyclose.h"

#include "clerkaccounts.h"
#include "money.h"
#include "receiptnumbers.h"
#include "sql.h"

#include <map>

namespace DailyClose {

namespace {

// The clerk as shown: the account's name with its login, the login alone, or empty.
const QString kClerkColumn = QStringLiteral("coalesce(%1, '')").arg(ClerkAccounts::shownClerk(QStringLiteral("h.经手人"), QStringLiteral("o")));

// The payments of the period with who took them, and `joined` beside them.
QString paymentsOfPeriod(const QString& joined = {})
{
    return QStringLiteral(" from 买费 f left join 缴费经手 h on h.行号 = f.rowid left join 操作员 o on o.登录名 = h.经手人")
           + joined + QStringLiteral(" where f.缴费日期 >= ? and f.缴费日期 <= ?");
}

struct Numbered {
    int year = 0;
    qint64 serial = 0;
    QString number;
};

// A number of the same year as `known` with another serial: its prefix and year, the serial
// padded to as many digits as `known` has.
QString sameStem(const QString& known, qint64 serial)
{
    qsizetype digits = 0;
    while (digits < known.size() && known.at(known.size() - 1 - digits).isDigit())
        ++digits;
    return known.left(known.size() - digits) + QStringLiteral("%1").arg(serial, int(digits), 10, QLatin1Char('0'));
}

// The serials between the lowest and the highest of `numbers` (one year, lowest first) that no
// stored payment holds, as runs.
QStringList gapsOfYear(const QSqlDatabase& db, const std::vector<Numbered>& numbers)
{
    const Numbered& low = numbers.front();
    const Numbered& high = numbers.back();
    // A receipt whose payment was deleted is missing, whether or not its number's row stayed.
    QSqlQuery held = Sql::exec(db,
                               QStringLiteral("select r.序号 from 收据 r join 买费 f on f.rowid = r.行号"
                                              " where r.年 = ? and r.序号 >= ? and r.序号 <= ? order by r.序号"),
                               {low.year, low.serial, high.serial});
    QStringList runs;
    const auto addRun = [&](qint64 first, qint64 last) {
        if (first > last)
            return;
        runs << (first == last ? sameStem(low.number, first)
                               : sameStem(low.number, first) + u'–' + sameStem(low.number, last));
    };
    qint64 expected = low.serial;
    while (held.next()) {
        const qint64 serial = held.value(0).toLongLong();
        addRun(expected, serial - 1);
        expected = std::max(expected, serial + 1);
    }
    addRun(expected, high.serial);
    return runs;
}

} // namespace

Totals compute(const QSqlDatabase& db, const QDate& from, const QDate& to, const std::optional<QString>& clerk)
{
    QVariantList params{from, to};
    QString clerkCondition;
    if (clerk) {
        clerkCondition = QStringLiteral(" and h.经手人 = ?");
        params << *clerk;
    }
    Totals totals{from, to, {}, 0, 0, {}, {}};

    // Each amount is rounded once to the 分 by the engine, as a receipt states it, then summed
    // as whole numbers: the sums are exact.
    QSqlQuery sums = Sql::exec(db,
                               QStringLiteral("select %1, coalesce(f.费别, ''), count(*), sum(cast(round(f.金额 * 100) as bigint))")
                                       .arg(kClerkColumn)
                                   + paymentsOfPeriod() + clerkCondition + QStringLiteral(" and ") + ReceiptNumbers::notVoided(QStringLiteral("f"))
                                   + QStringLiteral(" group by 1, 2 order by 1, 2"),
                               params);
    // Lines by clerk and fee kind as the store groups them: without letter case.
    const auto key = [](const QVariant& clerkText, const QVariant& feeKind) {
        return std::pair(clerkText.toString().toCaseFolded(), feeKind.toString().toCaseFolded());
    };
    std::map<std::pair<QString, QString>, size_t> lineOf;
    while (sums.next()) {
        Line line;
        line.clerk = sums.value(0).toString();
        line.feeKind = sums.value(1).toString();
        line.count = sums.value(2).toLongLong();
        line.fen = sums.value(3).toLongLong();
        line.unnumbered = line.count;
        totals.count += line.count;
        totals.fen += line.fen;
        lineOf[key(line.clerk, line.feeKind)] = totals.lines.size();
        totals.lines.push_back(line);
    }

    // The numbers, lowest first: each line's first and last, the voided ones per clerk, and per
    // year the span whose missing serials are the gaps.
    QSqlQuery numbers = Sql::exec(db,
                                  QStringLiteral("select %1, coalesce(f.费别, ''), r.收据号, r.年, r.序号, v.行号").arg(kClerkColumn)
                                      + paymentsOfPeriod(QStringLiteral(" join 收据 r on r.行号 = f.rowid"
                                                                        " left join 收据作废 v on v.行号 = f.rowid"))
                                      + clerkCondition
                                      + QStringLiteral(" order by r.年, r.序号"),
                                  params);
    std::map<int, std::vector<Numbered>> byYear;
    std::map<QString, QStringList> voided;
    while (numbers.next()) {
        const QString clerkText = numbers.value(0).toString();
        const Numbered n{numbers.value(3).toInt(), numbers.value(4).toLongLong(), numbers.value(2).toString()};
        byYear[n.year].push_back(n);
        if (!numbers.value(5).isNull()) {
            voided[clerkText] << n.number;
            continue;
        }
        const auto found = lineOf.find(key(clerkText, numbers.value(1)));
        if (found == lineOf.end())
            continue;
        Line& line = totals.lines[found->second];
        if (line.firstNumber.isEmpty())
            line.firstNumber = n.number;
        line.lastNumber = n.number;
        --line.unnumbered;
    }
    for (auto& [clerkText, list] : voided)
        totals.voided.push_back({clerkText, list});
    for (const auto& [year, list] : byYear)
        totals.gaps << gapsOfYear(db, list);
    return totals;
}

std::optional<std::int64_t> cashFromTyped(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return std::nullopt;
    return Money::fenFromTyped(typed);
}

QString periodText(const Totals& totals)
{
    return totals.from == totals.to
               ? totals.from.toString(Qt::ISODate)
               : totals.from.toString(Qt::ISODate) + QStringLiteral(" 至 ") + totals.to.toString(Qt::ISODate);
}

QString numbersText(const Line& line)
{
    QStringList parts;
    if (!line.firstNumber.isEmpty())
        parts << (line.firstNumber == line.lastNumber ? line.firstNumber : line.firstNumber + u'–' + line.lastNumber);
    if (line.unnumbered > 0)
        parts << (parts.isEmpty() ? QStringLiteral("（无号）") : QStringLiteral("（无号）%1笔").arg(line.unnumbered));
    return parts.join(u'、');
}

QString gapsText(const Totals& totals)
{
    return totals.gaps.isEmpty() ? QString() : QStringLiteral("缺号：") + totals.gaps.join(u'、');
}

QStringList voidedTexts(const Totals& totals)
{
    QStringList out;
    for (const VoidedReceipts& v : totals.voided)
        out << QStringLiteral("作废：%1 %2").arg(v.clerk.isEmpty() ? QStringLiteral("（未记录）") : v.clerk,
                                                v.numbers.join(u'、'));
    return out;
}

QString heading(const Totals& totals)
{
    return QStringLiteral("日结 %1").arg(periodText(totals));
}

QStringList columnNames()
{
    return {QStringLiteral("经手人"), QStringLiteral("费别"), QStringLiteral("笔数"), QStringLiteral("金额"), QStringLiteral("收据号")};
}

std::vector<QStringList> rows(const Totals& totals)
{
    std::vector<QStringList> out;
    for (const Line& line : totals.lines)
        out.push_back({line.clerk.isEmpty() ? QStringLiteral("（未记录）") : line.clerk, line.feeKind,
                       QString::number(line.count), Money::yuanTextToTheFen(line.fen), numbersText(line)});
    out.push_back({QStringLiteral("合计"), QString(), QString::number(totals.count), Money::yuanTextToTheFen(totals.fen), QString()});
    return out;
}

std::vector<QStringList> footer(const Totals& totals, const std::optional<std::int64_t>& cashFen)
{
    std::vector<QStringList> out{
        {QStringLiteral("实收现金"), QString(), QString(), cashFen ? Money::yuanTextToTheFen(*cashFen) : QString()},
        {QStringLiteral("差额"), QString(), QString(), cashFen ? Money::yuanTextToTheFen(*cashFen - totals.fen) : QString()}};
    for (const VoidedReceipts& v : totals.voided)
        out.push_back({QStringLiteral("作废"), v.clerk, QString(), QString(), v.numbers.join(u'、')});
    if (!totals.gaps.isEmpty())
        out.push_back({QStringLiteral("缺号"), QString(), QString(), QString(), totals.gaps.join(u'、')});
    return out;
}

} // namespace DailyClose
