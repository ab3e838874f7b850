// SPDX-License-Identifier: GPL-2.0-or-later
// The demonstration rows as scripts/run.sh (makedb --demo) and the benchmarks make them.
#include "demodata.h"
#include "sql.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

class DemoDataTest : public QObject {
    Q_OBJECT
private slots:
    void noPaymentAfterToday_data();
    void noPaymentAfterToday();
};

void DemoDataTest::noPaymentAfterToday_data()
{
    QTest::addColumn<int>("vehicles");
    QTest::addColumn<int>("fees");
    QTest::addColumn<int>("spreadMonths");
    QTest::newRow("makedb --demo") << DemoData::Size{}.vehicles << DemoData::Size{}.fees << 0;
    QTest::newRow("a year of monthly payments") << 36 << 36 * 4 * 12 << 0;
    QTest::newRow("spread over 12 months") << 36 << 5000 << 12;
}

// A payment dated after today would be in no day's takings yet and outside every closed day.
// Payments fall up to five days into their period, and this month's periods start on its 1st:
// without the bound this fails on the first five days of a month.
void DemoDataTest::noPaymentAfterToday()
{
    QFETCH(int, vehicles);
    QFETCH(int, fees);
    QFETCH(int, spreadMonths);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.vhx"));
    DemoData::createFile(path, {vehicles, fees, false, spreadMonths});
    {
        QSqlDatabase db = Sql::openExisting(path, QStringLiteral("demo"));
        const QDate today = QDate::currentDate();
        QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) from 买费")).toInt(), fees);
        QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) from 买费 where 缴费日期 > ?"), {today}).toInt(), 0);
        QVERIFY(Sql::scalar(db, QStringLiteral("select count(*) from 买费 where 缴费日期 = ?"), {today}).toInt() > 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
}

QTEST_GUILESS_MAIN(DemoDataTest)
#include "tst_demodata.moc"
