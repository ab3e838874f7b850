// SPDX-License-Identifier: GPL-2.0-or-later
// Renewals due: the dates derived from what the clerk keeps, the stored next dates, the length
// of an insurance as typed, the lead time of fees, and the fees that stand (voided ones aside).
#include "receiptnumbers.h"
#include "renewals.h"
#include "storelocation.h"
#include "testfolder.h"

#include <QTest>

// Lets a Period be a column of test data, which Qt Test stores by its meta type.
Q_DECLARE_METATYPE(Renewals::Period)

// Payments of one fee kind by the day their period ends (none: no 止计日), each voided or not.
using FeePayments = QList<std::pair<std::optional<int>, bool>>;
// Takes the alias because the macro would read the comma inside the full type as the start of a
// second argument.
Q_DECLARE_METATYPE(FeePayments)

namespace {

// Dates are counted from today, since Renewals::due() is asked about the current date. Fixed dates
// would drift out of the warning period.
QDate day(int fromToday)
{
    return QDate::currentDate().addDays(fromToday);
}

// The items of one result as "what date" lines.
QStringList itemLines(const std::vector<Renewals::Item>& items)
{
    // Keeps the order of the result, so a test with several items checks their order as well.
    QStringList lines;
    for (const Renewals::Item& item : items)
        lines << item.what + QLatin1Char(' ') + item.date.toString(Qt::ISODate);
    return lines;
}

} // namespace

// Each check builds a small store with one vehicle, asks Renewals::due() about today and compares
// the items as text. dueFor() varies the vehicle's fields and allows one payment; feeDueFor()
// stores a series of payments and voids some of them.
class TestRenewals : public QObject {
    Q_OBJECT
private:
    // fee holds the three dates of one payment in the order of the placeholders: start, end, day
    // paid. Left empty, no payment is stored.
    std::vector<Renewals::Item> dueFor(const QVariantMap& fields, const Renewals::Warning& warning = {},
                                       const QVariantList& fee = {})
    {
        TestFolder folder;
        folder.addVehicle(QStringLiteral("鲁A10001"), QStringLiteral("1"), fields);
        if (!fee.isEmpty())
            folder.exec(QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values ('鲁A10001', ?, ?, 300, '管理费', ?)"),
                        fee);
        // Declared outside the block so that the result outlives the connection. The block ends
        // first, because removeDatabase() wants no connection object left in use.
        std::vector<Renewals::Item> items;
        {
            // The last argument opens the store for reading only, which is enough here;
            // feeDueFor() leaves it out because it voids payments.
            QSqlDatabase db = StoreLocation::open(folder.dataLocation(), QStringLiteral("renewals"), true);
            items = Renewals::due(db, QDate::currentDate(), warning, {QStringLiteral("管理费")});
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("renewals"));
        return items;
    }

    // The fee items of a taxi that paid 管理费 so, in this order.
    QStringList feeDueFor(const FeePayments& payments)
    {
        TestFolder folder;
        folder.addVehicle(QStringLiteral("鲁A10001"), QStringLiteral("1"));
        std::vector<Renewals::Item> items;
        {
            // Writable, for the voids.
            QSqlDatabase db = StoreLocation::open(folder.dataLocation(), QStringLiteral("renewals"));
            // Stored one at a time in the given order, so a case can place a payment without an
            // end, or a voided one, after the one that should count.
            for (const auto& [end, voided] : payments) {
                // A payment without an end is bound as a null value, so its 止计日 is stored as null.
                const QVariant ends = end ? QVariant(day(*end)) : QVariant();
                // All payments start and are paid on the same day, 60 days ago. Only their end and
                // their void can therefore decide which one the fee is due by.
                folder.exec(QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values ('鲁A10001', ?, ?, 300, '管理费', ?)"),
                            {day(-60), ends, day(-60)});
                // Voided before the next payment is stored, so the highest rowid is still the one
                // just inserted.
                if (voided)
                    ReceiptNumbers::voidPayment(db, folder.scalar(QStringLiteral("select max(rowid) from 买费")).toLongLong(),
                                                QStringLiteral("收错车号"));
            }
            items = Renewals::due(db, QDate::currentDate(), {}, {QStringLiteral("管理费")});
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("renewals"));
        return itemLines(items);
    }

private slots:
    void insurancePeriod_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Renewals::Period>("period");
        // Also what an entry that cannot be read is taken for, as the rows from "empty" on show.
        const Renewals::Period year{12, 0};
        QTest::newRow("1年") << "1年" << year;
        QTest::newRow("12个月") << "12个月" << year;
        QTest::newRow("365天") << "365天" << Renewals::Period{0, 365};
        QTest::newRow("一年") << "一年" << year;
        QTest::newRow("半年") << "半年" << Renewals::Period{6, 0};
        QTest::newRow("两年") << "两年" << Renewals::Period{24, 0};
        // 半 after the unit adds half of that unit: 12 months and 6 more make 18, the same as 1.5年
        // in figures.
        QTest::newRow("一年半") << "一年半" << Renewals::Period{18, 0};
        QTest::newRow("1.5年") << "1.5年" << Renewals::Period{18, 0};
        QTest::newRow("三个月") << "三个月" << Renewals::Period{3, 0};
        QTest::newRow("十二个月") << "十二个月" << year;
        // Chinese numerals are read by place: 一百 is 100 and 八十 is 80, together 180 days.
        QTest::newRow("一百八十天") << "一百八十天" << Renewals::Period{0, 180};
        QTest::newRow("6月") << "6月" << Renewals::Period{6, 0};
        QTest::newRow("full-width digits and blanks") << " １ 年 " << year;
        QTest::newRow("1年期") << "1年期" << year;
        // A bare number gets its unit from its size: 1 and 2 are years, 6 and 12 are months, 365
        // is days. So 2 gives 24 months but 6 gives 6.
        QTest::newRow("bare 1: years") << "1" << year;
        QTest::newRow("bare 2: years") << "2" << Renewals::Period{24, 0};
        QTest::newRow("bare 6: months") << "6" << Renewals::Period{6, 0};
        QTest::newRow("bare 12: months") << "12" << year;
        QTest::newRow("bare 365: days") << "365" << Renewals::Period{0, 365};
        QTest::newRow("empty") << "" << year;
        QTest::newRow("words") << "长期" << year;
        QTest::newRow("latin") << "one year" << year;
        // Zero and negative lengths fall back to a year as well; taken as typed, they would put
        // the end on or before the day the insurance began.
        QTest::newRow("zero") << "0年" << year;
        QTest::newRow("negative") << "-1年" << year;
        QTest::newRow("beyond ten years") << "99年" << year;
        // Twenty nines do not fit into 64 bits, so the text must end in the fallback and not in a
        // wrapped number.
        QTest::newRow("huge number") << "99999999999999999999天" << year;
        // 一二 has no place word between its digits and is not read as 12 years, unlike 十二 above.
        QTest::newRow("two digits in a row") << "一二年" << year;
    }
    void insurancePeriod()
    {
        QFETCH(QString, text);
        QFETCH(Renewals::Period, period);
        const Renewals::Period read = Renewals::insurancePeriod(text);
        // Months and days are separate: 1年 is 12 months and 365天 is 365 days, which end on
        // different dates when a 29 February lies between.
        QCOMPARE(read.months, period.months);
        QCOMPARE(read.days, period.days);
    }

    void datesDueFromWhatTheClerkKeeps_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<QStringList>("due");
        const auto line = [](const char* what, const QDate& date) {
            return QString::fromUtf8(what) + QLatin1Char(' ') + date.toString(Qt::ISODate);
        };
        // A year after a day 360 days ago is 5 or 6 days ahead, depending on a 29 February, and so
        // within the default warning. With 300 days it is 65 or 66 ahead and not listed.
        QTest::newRow("年审 360 days ago") << QVariantMap{{"年审日期", day(-360)}}
                                         << QStringList{line("年审", day(-360).addYears(1))};
        QTest::newRow("年审 300 days ago: beyond the warning") << QVariantMap{{"年审日期", day(-300)}} << QStringList{};
        // The date passed about 35 days ago and is still listed: an overdue item does not drop
        // out.
        QTest::newRow("营审 overdue") << QVariantMap{{"营审日期", day(-400)}}
                                    << QStringList{line("营审", day(-400).addYears(1))};
        // The date derived from 年审日期 is 5 or 6 days ahead and the stored one 20; the later one
        // counts. In the next row the stored date lies 100 days back, so the derived one counts.
        QTest::newRow("a later stored date wins") << QVariantMap{{"年审日期", day(-360)}, {"下次年审", day(20)}}
                                                << QStringList{line("年审", day(20))};
        QTest::newRow("an earlier stored date loses") << QVariantMap{{"年审日期", day(-360)}, {"下次年审", day(-100)}}
                                                    << QStringList{line("年审", day(-360).addYears(1))};
        QTest::newRow("a stored date alone") << QVariantMap{{"下次营审", day(3)}} << QStringList{line("营审", day(3))};
        // 85 days ago plus 90 gives 5 days from now. In the next row 50 days ago gives 40 days
        // from now, which is beyond the default warning.
        QTest::newRow("二维 90 days on") << QVariantMap{{"二维日期", day(-85)}} << QStringList{line("二级维护", day(5))};
        QTest::newRow("二维 50 days ago: not yet") << QVariantMap{{"二维日期", day(-50)}} << QStringList{};
        // Six months are 181 to 184 days, so the end comes 11 to 14 days from now.
        QTest::newRow("投保 for its length") << QVariantMap{{"投保日", day(-170)}, {"投保时长", "6个月"}}
                                          << QStringList{line("投保", day(-170).addMonths(6))};
        QTest::newRow("投保 of an unreadable length: a year") << QVariantMap{{"投保日", day(-350)}, {"投保时长", "长期"}}
                                                         << QStringList{line("投保", day(-350).addYears(1))};
        // Two years leave about 380 days to go; read as the one-year fallback, it would be listed
        // wrongly.
        QTest::newRow("投保 of a long one: not yet") << QVariantMap{{"投保日", day(-350)}, {"投保时长", "2年"}} << QStringList{};
        // The inspection is about 35 days overdue and would be listed, but 报停 silences it.
        QTest::newRow("laid up: nothing") << QVariantMap{{"年审日期", day(-400)}, {"报停", true}} << QStringList{};
        QTest::newRow("no dates: nothing") << QVariantMap{} << QStringList{};
    }
    void datesDueFromWhatTheClerkKeeps()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(QStringList, due);
        // Compares the whole list, so an item too many fails just as a missing one does.
        QCOMPARE(itemLines(dueFor(fields)), due);
    }

    void feesWarnWithinTheirOwnLeadTime_data()
    {
        QTest::addColumn<int>("paidFor");  // days from today to 止计日
        QTest::addColumn<int>("feeDays");
        QTest::addColumn<bool>("listed");
        QTest::newRow("paid today for 30 days") << 30 << 7 << false;
        QTest::newRow("5 days left") << 5 << 7 << true;
        // The limit itself is included: 7 days left with a lead time of 7 is listed, 8 days left
        // is not.
        QTest::newRow("on the last day of the lead time") << 7 << 7 << true;
        QTest::newRow("a day beyond it") << 8 << 7 << false;
        QTest::newRow("ended yesterday") << -1 << 7 << true;
        QTest::newRow("a longer lead time") << 30 << 30 << true;
        QTest::newRow("no lead time, ends today") << 0 << 0 << true;
    }
    void feesWarnWithinTheirOwnLeadTime()
    {
        QFETCH(int, paidFor);
        QFETCH(int, feeDays);
        QFETCH(bool, listed);
        // The first number of the warning stays at 30 while the fee's own varies. A fee ending in
        // 30 days with a lead time of 7 must not be listed, which shows that the first number is
        // not applied to fees.
        const QStringList lines = itemLines(dueFor({}, {30, feeDays}, {day(0), day(paidFor), day(0)}));
        QCOMPARE(lines, listed ? QStringList{QStringLiteral("管理费 %1").arg(day(paidFor).toString(Qt::ISODate))} : QStringList{});
    }

    // A voided payment paid for nothing: the fee is due by the latest payment that stands.
    void feesDueByThePaymentsThatStand_data()
    {
        using Payments = FeePayments;
        QTest::addColumn<FeePayments>("payments");
        QTest::addColumn<QStringList>("due");
        const auto line = [](int end) { return QStringLiteral("管理费 ") + day(end).toString(Qt::ISODate); };
        // With the payment up to day 40 voided, the one ending on day 3 decides, and the fee is
        // due soon. In the next row the later payment stands and day 40 is too far off to warn.
        QTest::newRow("the latest voided: the one before") << Payments{{3, false}, {40, true}} << QStringList{line(3)};
        QTest::newRow("an earlier one voided: no change") << Payments{{3, true}, {40, false}} << QStringList{};
        // Its period ended 5 days ago and would be overdue if it stood. Voided, it leaves a taxi
        // that never paid this fee, and such a taxi gets no item.
        QTest::newRow("the only one voided: never paid") << Payments{{-5, true}} << QStringList{};
        // The null end must not hide the date before it, even though that payment was stored last.
        QTest::newRow("one without 止计日 after the latest") << Payments{{2, false}, {std::nullopt, false}}
                                                          << QStringList{line(2)};
        // Gives one item per fee, by the latest end: day 5 counts and the period that ended 5 days
        // ago is not listed beside it.
        QTest::newRow("none voided") << Payments{{-5, false}, {5, false}} << QStringList{line(5)};
    }
    void feesDueByThePaymentsThatStand()
    {
        QFETCH(FeePayments, payments);
        QFETCH(QStringList, due);
        QCOMPARE(feeDueFor(payments), due);
    }
};

QTEST_GUILESS_MAIN(TestRenewals)
#include "tst_renewals.moc"
