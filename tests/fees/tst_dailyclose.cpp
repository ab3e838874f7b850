// 日结: per clerk and fee kind, count and sum of a day's or a period's payments, exact to the 分,
// each clerk limited to their own; and what its printout says.
#include "chinesefonts.h"
#include "dailyclosewindow.h"
#include "data1.h"
#include "money.h"
#include "pdftext.h"
#include "sql.h"
#include "testfolder.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed day keeps the periods and the printed heading independent of the day the test runs.
const QDate kDay(2024, 5, 20);

struct Payment {
    const char* clerk; // "" : taken before anyone's name was recorded
    const char* kind;
    // Counted back from kDay: 1 is 2024-05-19.
    int daysBefore;
    double amount;
};

// On kDay itself there are five payments: wang's 350.5 + 0.1 and 200, li's 120.05, and 10 without
// a clerk, 680.65 together. The other two show up only when the period reaches further back.
const Payment kPayments[] = {
    {"wang", "规费", 0, 350.5}, {"wang", "规费", 0, 0.1},  {"wang", "管理费", 0, 200},
    {"li", "规费", 0, 120.05},  {"li", "规费", 1, 99.99},  {"", "规费", 0, 10},
    {"li", "管理费", 2, 7},
};

} // namespace

using Rows = std::vector<QStringList>;
// Lets QTest::addColumn and QFETCH carry Rows as a column type. It has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Rows)

class TestDailyClose : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;

private slots:
    void initTestCase() { ChineseFonts::install(); }
    // Runs before every test function and every data row, so each starts from the same payments in
    // a new folder.
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_folder->addVehicle(QStringLiteral("鲁A10001"));
        for (const Payment& p : kPayments) {
            m_folder->exec(QStringLiteral("insert into 买费 (车号, 金额, 费别, 缴费日期) values ('鲁A10001', ?, ?, ?)"),
                           {p.amount, QString::fromUtf8(p.kind), kDay.addDays(-p.daysBefore)});
            // The loop only adds payments, so the largest rowid is that of the one just inserted.
            // 缴费经手 refers to it as 行号, and the update below needs such a row to be there already.
            const QVariant key = m_folder->scalar(QStringLiteral("select max(rowid) from 买费"));
            if (*p.clerk)
                m_folder->exec(QStringLiteral("update 缴费经手 set 经手人 = ? where 行号 = ?"), {QString::fromUtf8(p.clerk), key});
            else
                m_folder->exec(QStringLiteral("delete from 缴费经手 where 行号 = ?"), {key});
        }
    }
    void cleanup() { m_folder.reset(); }

    void totalsPerClerkAndFeeKind_data()
    {
        QTest::addColumn<bool>("accountsOn");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<Rows>("expected");
        // Clerk, fee kind, count and sum, closed by a total row with an empty kind. The rows are
        // compared in order, so the sorting by clerk and then kind is tested too.
        const Rows allOfTheDay{{"（未记录）", "规费", "1", "10"},
                               {"li", "规费", "1", "120.05"},
                               {"wang", "管理费", "1", "200"},
                               {"wang", "规费", "2", "350.6"},
                               {"合计", "", "5", "680.65"}};
        QTest::newRow("administrator, one day") << true << int(ClerkRole::Admin) << "admin" << 0 << allOfTheDay;
        QTest::newRow("no accounts: everyone's") << false << int(ClerkRole::Admin) << "" << 0 << allOfTheDay;
        QTest::newRow("a clerk sees their own") << true << int(ClerkRole::Clerk) << "wang" << 0
                                                << Rows{{"wang", "管理费", "1", "200"}, {"wang", "规费", "2", "350.6"},
                                                        {"合计", "", "3", "550.6"}};
        // Two days back takes in 18 to 20 May: 120.05 + 99.99 = 220.04 for 规费, and with the 7 for
        // 管理费 227.04.
        QTest::newRow("a clerk over three days") << true << int(ClerkRole::Clerk) << "li" << 2
                                                 << Rows{{"li", "管理费", "1", "7"}, {"li", "规费", "2", "220.04"},
                                                         {"合计", "", "3", "227.04"}};
        // The total row stays even when there is nothing to add up.
        QTest::newRow("a day without payments") << true << int(ClerkRole::Clerk) << "zhao" << 0 << Rows{{"合计", "", "0", "0"}};
    }
    void totalsPerClerkAndFeeKind()
    {
        QFETCH(bool, accountsOn);
        QFETCH(int, role);
        QFETCH(QString, login);
        QFETCH(int, daysBack);
        QFETCH(Rows, expected);
        TData1 data(m_folder->dataLocation());
        // The clerk is set before the window loads, since the rows depend on who is asking. The
        // role travels through the table as an int and is cast back here.
        data.setClerk({login, login, ClerkRole(role), accountsOn});
        TDailyClose window(data);
        window.fromDate->setDate(kDay.addDays(-daysBack));
        window.toDate->setDate(kDay);
        window.reload();
        QCOMPARE(window.output().rows, expected);

        // The sum is the stored amounts' own, each rounded once to the 分.
        std::int64_t fen = 0;
        // A second way to the same sum, straight from the table. The left join keeps payments that
        // have no clerk. The first flag is true for an administrator or without accounts and lets
        // everything through; otherwise only rows with the login's name match.
        QSqlQuery stored = Sql::exec(data.ADOConnection1,
                                     QStringLiteral("select 金额 from 买费 left join 缴费经手 on 行号 = 买费.rowid"
                                                    " where 缴费日期 >= ? and 缴费日期 <= ? and (? or 经手人 = ?)"),
                                     {kDay.addDays(-daysBack), kDay, !accountsOn || role == int(ClerkRole::Admin), login});
        while (stored.next())
            fen += Money::fenFromStored(stored.value(0));
        // Compared as whole fen, where 350.5 and 0.1 are 35050 and 10, so no rounding of doubles
        // can hide a difference.
        QCOMPARE(window.totals().fen, fen);
    }

    // The PDF and the spreadsheet carry the heading, the clerks and the total.
    void printoutAndSpreadsheet()
    {
        TData1 data(m_folder->dataLocation());
        // No clerk is set here, and the printout is expected to show everyone's total, 680.65.
        TDailyClose window(data);
        window.fromDate->setDate(kDay);
        window.toDate->setDate(kDay);
        window.reload();
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("日结.pdf"));
        window.output().writePdf(pdf);
        const QString text = pdfText(pdf);
        for (const QString& expected : {u"日结 2024-05-20"_qs, u"经手人"_qs, u"wang"_qs, u"350.6"_qs, u"合计"_qs, u"680.65"_qs})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
        const QString xlsx = out.filePath(QStringLiteral("日结.xlsx"));
        window.output().writeXlsx(xlsx);
        QVERIFY(QFileInfo(xlsx).size() > 0);
    }
};

// The window and the PDF need a full QApplication, unlike a test of plain functions.
QTEST_MAIN(TestDailyClose)
#include "tst_dailyclose.moc"
