// SPDX-License-Identifier: GPL-2.0-or-later
// Every form of SQL the program sends, on the real layout, with values bound as parameters.
#include "dataset.h"
#include "sql.h"
#include "storelocation.h"
#include "testfolder.h"

#include <QDate>
#include <QSqlRecord>
#include "errors.h"
#include <QTest>

namespace {
// The rows of a result as "a|b;c|d", so a table of cases can state them compactly.
QString rowsOf(QSqlQuery query)
{
    // Rows already read from the query are not revisited, so pass it fresh from exec. A result
    // without rows gives an empty text, while one row holding a single null gives "NULL"; the
    // cases rely on telling these two apart. Dates come out as yyyy-MM-dd, which is how the
    // expected texts spell them.
    QStringList rows;
    while (query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}
} // namespace

// Qt Test runs init and cleanup around each case and each row of a data table, so a case may
// change or empty the tables without touching the next one. The expected counts and sums below all
// follow from the rows init stores; changing one there means recounting them here.
class TestSqlForms : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;
    // A handle on the connection named "forms". It has to be let go before cleanup can remove that
    // connection.
    QSqlDatabase m_db;

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        TestFolder& f = *m_folder;
        // Only this vehicle is given 报停 and 二维日期, so the cases on those two columns expect it
        // alone.
        f.addVehicle(QStringLiteral("鲁A10001"), QStringLiteral("3"), {{"报停", true}, {"车主姓名", "张三"}, {"二维日期", QDate(2005, 1, 1)}});
        f.addVehicle(QStringLiteral("鲁A10002"), QStringLiteral("1"), {{"车主姓名", "李四"}});
        f.addVehicle(QStringLiteral("鲁A20005"), QStringLiteral("2"), {{"车主姓名", "王五"}});
        const char* fee = "insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, ?, ?, ?)";
        // The fees are chosen to overlap: three of 350, three of kind 规费, and two paid on
        // 2005-03-01 by different vehicles.
        f.exec(fee, {"鲁A10001", QDate(2005, 3, 1), QDate(2005, 3, 31), 350, "规费", QDate(2005, 3, 1)});
        f.exec(fee, {"鲁A10001", QDate(2005, 2, 1), QDate(2005, 2, 28), 350, "规费", QDate(2005, 2, 1)});
        f.exec(fee, {"鲁A10002", QDate(2005, 2, 1), QDate(2005, 2, 28), 200, "管理费", QDate(2005, 3, 1)});
        // Paid in 2006 for January 2005, so a condition on 缴费日期 and one on 止计日 pick different
        // rows.
        f.exec(fee, {"鲁A20005", QDate(2005, 1, 1), QDate(2005, 1, 31), 350, "规费", QDate(2006, 3, 2)});
        const char* ticket = "insert into 车票 (车号, 购买日期, 面额, 始号, 末号) values (?, ?, ?, ?, ?)";
        // Ticket numbers are stored as text, here with leading zeros and in the next row without,
        // which decides the range cases below.
        f.exec(ticket, {"鲁A10001", QDate(2005, 1, 5), 10, "0001", "0010"});
        f.exec(ticket, {"鲁A10002", QDate(2005, 1, 5), 5, "100", "300"});
        // March occurs in two years, so the sums by year and by month differ.
        f.exec("insert into 收入 (日期, 收入金额) values ('2005-03-01', 100), ('2005-04-01', 50), ('2006-03-09', 7)");
        f.exec("insert into 支出 (日期, 支出金额) values ('2005-03-05', 30)");
        m_db = StoreLocation::open(f.dataLocation(), QStringLiteral("forms"));
    }
    void cleanup()
    {
        m_db.close();
        // Qt wants no handle left on a connection when it is removed, so the member is emptied
        // first. The folder goes last, after nothing has its data open.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("forms"));
        m_folder.reset();
    }

    void wholeTableReadsInAnyCaseAndSpacing_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rows");
        QTest::newRow("vehicles") << "select *  from 车辆" << 3;
        QTest::newRow("drivers") << "select * from 驾驶员" << 0;
        QTest::newRow("fees") << "SELECT * FROM 买费" << 4;
        QTest::newRow("tickets") << "select * from 车票" << 2;
        QTest::newRow("owners") << "select *   from 历任车主" << 0;
        QTest::newRow("income") << "Select *  From 收入" << 3;
        QTest::newRow("expense") << "select * from 支出" << 1;
        QTest::newRow("attendance") << "select * from 出勤" << 0;
        QTest::newRow("property") << "select * from 财产" << 0;
        QTest::newRow("staff") << "select * from 职工" << 0;
    }
    void wholeTableReadsInAnyCaseAndSpacing()
    {
        QFETCH(QString, statement);
        QFETCH(int, rows);
        Dataset d(QStringLiteral("d"));
        d.setConnection(m_db);
        d.setCommandText(statement);
        d.open();
        QCOMPARE(d.recordCount(), rows);
        // The data set must remain editable whatever the case and spacing of the statement, and
        // also when the table has no rows.
        QVERIFY(d.canModify());
    }

    void statements_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("expected");
        QTest::newRow("laid-up vehicles") << "select 车号,车主姓名,电话,手机 from 车辆 where 报停" << QVariantList{}
                                          << "鲁A10001|张三|NULL|NULL";
        // The stored plate has a capital A, the bound one a small a.
        QTest::newRow("plate ignores letter case") << "select 车主姓名 from 车辆 where 车号 = ?"
                                                   << QVariantList{"鲁a10002"} << "李四";
        QTest::newRow("ticket 0005 lies in 0001-0010")
            << "select 车号 from 车票 where 始号 <= ? and 末号 >= ? and 面额 = ?" << QVariantList{"0005", "0005", 10.0}
            << "鲁A10001";
        // By text "5" sorts after "0010", so it falls outside the range although 5 lies between 1
        // and 10.
        QTest::newRow("ticket 5 does not") << "select 车号 from 车票 where 始号 <= ? and 末号 >= ? and 面额 = ?"
                                           << QVariantList{"5", "5", 10.0} << "";
        // Text order again: "100" comes before "25" and "25" before "300", so the ticket is found
        // although 25 is less than 100.
        QTest::newRow("ticket 25 lies in 100-300 by text")
            << "select 车号 from 车票 where 始号 <= ? and 末号 >= ? and 面额 = ?" << QVariantList{"25", "25", 5.0}
            << "鲁A10002";
        // Number and face value must fit the same row: 0005 lies in the range of face value 10,
        // and the row of face value 5 starts at "100".
        QTest::newRow("wrong face value") << "select 车号 from 车票 where 始号 <= ? and 末号 >= ? and 面额 = ?"
                                          << QVariantList{"0005", "0005", 5.0} << "";
        QTest::newRow("amount equality") << "select count(*) from 买费 where 金额 = ?" << QVariantList{350} << "3";
        QTest::newRow("date equality bound") << "select 车号 from 买费 where 缴费日期 = ? order by 车号"
                                             << QVariantList{QDate(2005, 3, 1)} << "鲁A10001;鲁A10002";
        // A date between # signs, with month and day unpadded, must equal the stored 2005-03-01.
        QTest::newRow("literal yyyy-M-d") << "select count(*) from 买费 where 缴费日期 = #2005-3-1#" << QVariantList{} << "2";
        QTest::newRow("literal yyyy-MM-dd") << "select count(*) from 买费 where 缴费日期 = #2005-03-01#" << QVariantList{}
                                            << "2";
        QTest::newRow("literal compared to bound")
            << "select count(*) from 买费 where 缴费日期 < #2005-3-2# and 缴费日期 >= ?" << QVariantList{QDate(2005, 3, 1)}
            << "2";
        // Both ends of between count, so the same day given twice selects that day.
        QTest::newRow("between one day") << "select count(*) from 买费 where 缴费日期 between ? and ?"
                                         << QVariantList{QDate(2005, 3, 1), QDate(2005, 3, 1)} << "2";
        QTest::newRow("date before") << "select count(*) from 车辆 where 二维日期 < ?" << QVariantList{QDate(2005, 1, 2)}
                                     << "1";
        QTest::newRow("plate tail digit") << "select 车号 from 车辆 where 车号 like ? order by 车号"
                                          << QVariantList{"%5"} << "鲁A20005";
        QTest::newRow("plate tail two digits") << "select 车号 from 车辆 where 车号 like ? order by 车号"
                                               << QVariantList{"%02"} << "鲁A10002";
        // Without a wildcard, like matches the whole text only, so 管理费 is left out.
        QTest::newRow("plain fee kind acts as equality") << "select count(*) from 买费 where 费别 like ?"
                                                         << QVariantList{"规费"} << "3";
        // 350 and 200 were paid that day, by two vehicles.
        QTest::newRow("sum with alias") << "select Sum(金额) as s from 买费 where 缴费日期 = ?"
                                        << QVariantList{QDate(2005, 3, 1)} << "550";
        // A sum over nothing still returns one row, holding null, and not an empty result.
        QTest::newRow("sum over no rows is null") << "select Sum(金额) as s from 买费 where 缴费日期 = ?"
                                                  << QVariantList{QDate(1999, 1, 1)} << "NULL";
        // 鲁A10001 has periods ending on 02-28 and 03-31 and shows the later. 鲁A10002 paid only
        // 管理费, so it has no row.
        QTest::newRow("latest end per plate")
            << "select 车号, MAX(止计日) as 到期日 from 买费 where 费别 like ? group by 车号 order by 车号"
            << QVariantList{"规费"} << "鲁A10001|2005-03-31;鲁A20005|2005-01-31";
        QTest::newRow("subquery with alias")
            << "select 车号,到期日 from (select 车号, MAX(止计日) as 到期日 from 买费 where 费别 like ? group by 车号) latest "
               "where 到期日 < ?"
            << QVariantList{"规费", QDate(2005, 4, 1)} << "鲁A10001|2005-03-31;鲁A20005|2005-01-31";
        // The comparison is strict: a period ending on 31 March has not run out on that day, so
        // 鲁A10001 is missing here.
        QTest::newRow("subquery on 31 March") << "select 车号 from (select 车号, MAX(止计日) as 到期日 from 买费 "
                                                 "where 费别 like ? group by 车号) latest where 到期日 < ?"
                                              << QVariantList{"规费", QDate(2005, 3, 31)} << "鲁A20005";
        // 100 + 50; the 7 of 2006 stays out.
        QTest::newRow("year") << "select sum(收入金额) as aa from 收入 where YEAR(日期) = ?" << QVariantList{2005} << "150";
        // 100 from 2005 and 7 from 2006.
        QTest::newRow("month of every year") << "select sum(收入金额) as aa from 收入 where MONTH(日期) = ?"
                                             << QVariantList{3} << "107";
        QTest::newRow("year in text") << "select sum(支出金额) as aa from 支出 where year(日期)=2005" << QVariantList{}
                                      << "30";
    }
    void statements()
    {
        QFETCH(QString, statement);
        QFETCH(QVariantList, params);
        QFETCH(QString, expected);
        QCOMPARE(rowsOf(Sql::exec(m_db, statement, params)), expected);
    }

    void writes()
    {
        // The amount has a fraction, which must come back as 35.5 and not rounded.
        Sql::exec(m_db, "insert into 买费 (车号,起计日,止计日,金额,费别,缴费日期) values (?,?,?,?,?,?)",
                  {"鲁A10002", QDate(2005, 4, 1), QDate(2005, 4, 30), 35.5, "规费", QDate(2005, 4, 2)});
        QCOMPARE(rowsOf(Sql::exec(m_db, "select 金额, 止计日 from 买费 where 缴费日期 = '2005-04-02'")),
                 QStringLiteral("35.5|2005-04-30"));
        Sql::exec(m_db, "insert into 历任车主 (车号,车主姓名,性别,起日,止日,身份证号,电话,手机,住址) values (?,?,?,?,?,?,?,?,?)",
                  {"鲁A10001", "张三", "男", QDate(2001, 1, 1), QDate(2005, 1, 1), "370102", "1", "2", "济南"});
        // Values bind by position, so the plate for the where clause comes last.
        Sql::exec(m_db, "update 车辆 set 车主姓名 = ?, 车主性别 = ?, 电话 = ?, 手机 = ?, 身份证号 = ?, 住址 = ? where 车号 = ?",
                  {"赵六", "女", "3", "4", "370103", "青岛", "鲁A10001"});
        QCOMPARE(rowsOf(Sql::exec(m_db, "select 车主姓名, 住址 from 车辆 where 车号 = '鲁A10001'")),
                 QStringLiteral("赵六|青岛"));
        Sql::exec(m_db, "delete from 买费 where 车号 = ?", {"鲁A10001"});
        // Four fees from init and one added above, less the two of 鲁A10001.
        QCOMPARE(Sql::scalar(m_db, "select count(*) from 买费").toInt(), 3);
        Sql::exec(m_db, "Delete From  车辆");
        Sql::exec(m_db, "Delete From 买费");
        // Neither count can be negative, so a sum of 0 proves both tables empty.
        QCOMPARE(Sql::scalar(m_db, "select count(*) from 车辆").toInt() + Sql::scalar(m_db, "select count(*) from 买费").toInt(), 0);
        // The former owner added above outlives the deletion of all vehicles.
        QCOMPARE(Sql::scalar(m_db, "select count(*) from 历任车主").toInt(), 1);
    }

    void valuesNeverChangeTheStatement()
    {
        // Pasted into the statement between quotes, this would make the condition true for every
        // vehicle; bound, it is just a plate that no vehicle has.
        const QString hostile = QStringLiteral("x' or '1'='1");
        QCOMPARE(Sql::scalar(m_db, "select count(*) from 车辆 where 车号 = ?", {hostile}).toInt(), 0);
        Sql::exec(m_db, "delete from 车票 where 车号 = ?", {QStringLiteral("'); delete from 车辆; --")});
        // All three vehicles are still there, so the delete inside the value was not run.
        QCOMPARE(Sql::scalar(m_db, "select count(*) from 车辆").toInt(), 3);
    }

    void engineErrorsCarryTheEngineText()
    {
        try {
            Sql::exec(m_db, "select nosuchcolumn from 车辆");
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            // Only the column's name is looked for, so the wording around it may differ.
            QVERIFY(e.text().contains(QLatin1String("nosuchcolumn")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSqlForms)
#include "tst_sqlforms.moc"
