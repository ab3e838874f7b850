// SPDX-License-Identifier: GPL-2.0-or-later
// 日结: per clerk and fee kind, count and sum of a day's or a period's payments, exact to the 分,
// each clerk limited to their own; the receipt numbers from–to, the voided and the missing ones;
// the cash counted against the total; the 日结单 as printed; and 关账, after which the register
// refuses every change of the day's payments.
#include "chinesefonts.h"
#include "closeddays.h"
#include "dailyclosewindow.h"
#include "data1.h"
#include "errors.h"
#include "modalanswerer.h"
#include "money.h"
#include "pdftext.h"
#include "receiptnumbers.h"
#include "sql.h"
#include "testfolder.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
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

// Numbered by the register in this order: 2024-000001 to 2024-000007.
const Payment kPayments[] = {
    {"wang", "规费", 0, 350.5}, {"wang", "规费", 0, 0.1},  {"wang", "管理费", 0, 200},
    {"li", "规费", 0, 120.05},  {"li", "规费", 1, 99.99},  {"", "规费", 0, 10},
    {"li", "管理费", 2, 7},
};

QString number(int serial)
{
    return QStringLiteral("2024-%1").arg(serial, 6, 10, QLatin1Char('0'));
}

} // namespace

using Rows = std::vector<QStringList>;
// Lets QTest::addColumn and QFETCH carry Rows as a column type. It has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Rows)

class TestDailyClose : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;
    std::vector<qint64> m_keys; // the payments' row keys, in the order above

    qint64 pay(const Payment& p)
    {
        m_folder->exec(QStringLiteral("insert into 买费 (车号, 金额, 费别, 缴费日期) values ('鲁A10001', ?, ?, ?)"),
                       {p.amount, QString::fromUtf8(p.kind), kDay.addDays(-p.daysBefore)});
        const qint64 key = m_folder->scalar(QStringLiteral("select max(rowid) from 买费")).toLongLong();
        if (*p.clerk)
            m_folder->exec(QStringLiteral("update 缴费经手 set 经手人 = ? where 行号 = ?"), {QString::fromUtf8(p.clerk), key});
        else
            m_folder->exec(QStringLiteral("delete from 缴费经手 where 行号 = ?"), {key});
        return key;
    }

    std::unique_ptr<TDailyClose> dayWindow(TData1& data, const QDate& from = kDay, const QDate& to = kDay)
    {
        auto window = std::make_unique<TDailyClose>(data);
        window->fromDate->setDate(from);
        window->toDate->setDate(to);
        window->reload();
        return window;
    }

private slots:
    void initTestCase() { ChineseFonts::install(); }
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_folder->addVehicle(QStringLiteral("鲁A10001"));
        m_keys.clear();
        for (const Payment& p : kPayments)
            m_keys.push_back(pay(p));
    }
    void cleanup() { m_folder.reset(); }

    void totalsPerClerkAndFeeKind_data()
    {
        QTest::addColumn<bool>("accountsOn");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<Rows>("expected");
        const Rows allOfTheDay{{"（未记录）", "规费", "1", "10.00", number(6)},
                               {"li", "规费", "1", "120.05", number(4)},
                               {"wang", "管理费", "1", "200.00", number(3)},
                               {"wang", "规费", "2", "350.60", number(1) + u'–' + number(2)},
                               {"合计", "", "5", "680.65", ""}};
        QTest::newRow("administrator, one day") << true << int(ClerkRole::Admin) << "admin" << 0 << allOfTheDay;
        QTest::newRow("no accounts: everyone's") << false << int(ClerkRole::Admin) << "" << 0 << allOfTheDay;
        QTest::newRow("a clerk sees their own") << true << int(ClerkRole::Clerk) << "wang" << 0
                                                << Rows{{"wang", "管理费", "1", "200.00", number(3)},
                                                        {"wang", "规费", "2", "350.60", number(1) + u'–' + number(2)},
                                                        {"合计", "", "3", "550.60", ""}};
        QTest::newRow("a clerk over three days") << true << int(ClerkRole::Clerk) << "li" << 2
                                                 << Rows{{"li", "管理费", "1", "7.00", number(7)},
                                                         {"li", "规费", "2", "220.04", number(4) + u'–' + number(5)},
                                                         {"合计", "", "3", "227.04", ""}};
        QTest::newRow("a day without payments") << true << int(ClerkRole::Clerk) << "zhao" << 0
                                                << Rows{{"合计", "", "0", "0.00", ""}};
    }
    void totalsPerClerkAndFeeKind()
    {
        QFETCH(bool, accountsOn);
        QFETCH(int, role);
        QFETCH(QString, login);
        QFETCH(int, daysBack);
        QFETCH(Rows, expected);
        TData1 data(m_folder->dataLocation());
        data.setClerk({login, login, ClerkRole(role), accountsOn});
        const auto window = dayWindow(data, kDay.addDays(-daysBack));
        QCOMPARE(window->output().rows, expected);
        // Numbers follow each other here: nothing is missing or voided.
        QVERIFY(window->totals().gaps.isEmpty());
        QVERIFY(window->totals().voided.empty());
        QVERIFY(window->numberNotes->isHidden());

        // The sum is the stored amounts' own, each rounded once to the 分.
        std::int64_t fen = 0;
        QSqlQuery stored = Sql::exec(data.ADOConnection1,
                                     QStringLiteral("select 金额 from 买费 left join 缴费经手 on 行号 = 买费.rowid"
                                                    " where 缴费日期 >= ? and 缴费日期 <= ? and (? or 经手人 = ?)"),
                                     {kDay.addDays(-daysBack), kDay, !accountsOn || role == int(ClerkRole::Admin), login});
        while (stored.next())
            fen += Money::fenFromStored(stored.value(0));
        QCOMPARE(window->totals().fen, fen);
    }

    // A voided receipt leaves its line's count and sum and is listed; a deleted payment's number
    // and a run of them are gaps, though a payment of another day holding a number in between is
    // not; a payment without a number is counted and said to have none.
    void numbersVoidedAndGaps_data()
    {
        QTest::addColumn<QString>("login"); // empty: the administrator
        QTest::addColumn<Rows>("expected");
        QTest::addColumn<QStringList>("voided");
        QTest::newRow("administrator") << QString()
                                       << Rows{{"（未记录）", "规费", "1", "10.00", number(6)},
                                               {"wang", "管理费", "2", "250.00", number(3) + QStringLiteral("、（无号）1笔")},
                                               {"wang", "规费", "2", "351.50", number(1) + u'–' + number(10)},
                                               {"合计", "", "5", "611.50", ""}}
                                       << QStringList{QStringLiteral("作废：wang ") + number(2)};
        QTest::newRow("the clerk wang") << QStringLiteral("wang")
                                        << Rows{{"wang", "管理费", "2", "250.00", number(3) + QStringLiteral("、（无号）1笔")},
                                                {"wang", "规费", "2", "351.50", number(1) + u'–' + number(10)},
                                                {"合计", "", "4", "601.50", ""}}
                                        << QStringList{QStringLiteral("作废：wang ") + number(2)};
    }
    void numbersVoidedAndGaps()
    {
        QFETCH(QString, login);
        QFETCH(Rows, expected);
        QFETCH(QStringList, voided);
        const qint64 eighth = pay({"wang", "规费", 0, 5});
        const qint64 ninth = pay({"wang", "规费", 0, 6});
        pay({"wang", "规费", 0, 1});                                 // 2024-000010
        const qint64 unnumbered = pay({"wang", "管理费", 0, 50});    // as booked before numbers
        m_folder->exec(QStringLiteral("delete from 收据 where 行号 = ?"), {unnumbered});
        for (const qint64 key : {m_keys[3], eighth, ninth})
            m_folder->exec(QStringLiteral("delete from 买费 where rowid = ?"), {key});

        TData1 data(m_folder->dataLocation());
        ReceiptNumbers::voidPayment(data.ADOConnection1, m_keys[1], QStringLiteral("写错金额"));
        data.setClerk(login.isEmpty() ? ClerkIdentity{} : ClerkIdentity{login, login, ClerkRole::Clerk, true});
        const auto window = dayWindow(data);
        QCOMPARE(window->output().rows, expected);
        QCOMPARE(DailyClose::voidedTexts(window->totals()), voided);
        const QString gaps = QStringLiteral("缺号：%1、%2–%3").arg(number(4), number(8), number(9));
        QCOMPARE(DailyClose::gapsText(window->totals()), gaps);
        QCOMPARE(window->numberNotes->text(), voided.join(u'\n') + u'\n' + gaps);
    }

    // Numbers of two years each have their own span: the gap of one year is not sought in the other.
    void gapsPerYear()
    {
        const qint64 gone = pay({"wang", "规费", 1, 1}); // 2024-000008, then deleted
        pay({"wang", "规费", 0, 2}); // 2024-000009
        m_folder->exec(QStringLiteral("delete from 买费 where rowid = ?"), {gone});
        const QDate newYearsEve(2023, 12, 31);
        for (int i = 0; i < 3; ++i)
            m_folder->exec(QStringLiteral("insert into 买费 (车号, 金额, 费别, 缴费日期) values ('鲁A10001', 1, '规费', ?)"), {newYearsEve});
        m_folder->exec(QStringLiteral("delete from 买费 where rowid = (select 行号 from 收据 where 年 = 2023 and 序号 = 2)"));
        TData1 data(m_folder->dataLocation());
        const auto window = dayWindow(data, newYearsEve, kDay);
        QCOMPARE(window->totals().gaps, (QStringList{QStringLiteral("2023-000002"), number(8)}));
    }

    // The difference shows as the clerk types the cash, red unless it is nothing; what is no
    // amount is said so and printed nowhere.
    void cashDifference_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("red");
        QTest::newRow("even") << "680.65" << "差额：0.00" << false;
        QTest::newRow("more in the drawer") << "700" << "差额：19.35" << true;
        QTest::newRow("less in the drawer") << "600.5" << "差额：-80.15" << true;
        QTest::newRow("nothing typed yet") << "" << "差额：（请输入实收现金）" << false;
        QTest::newRow("no number") << "七百" << "实收现金：金额“七百”不是有效的数字" << true;
        QTest::newRow("below the 分") << "680.655" << "实收现金：金额“680.655”的小数超过两位（最小到分）" << true;
    }
    void cashDifference()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, red);
        TData1 data(m_folder->dataLocation());
        const auto window = dayWindow(data);
        typeText(window->cashEdit, typed);
        QCOMPARE(window->difference->text(), shown);
        QCOMPARE(window->difference->styleSheet().contains(QStringLiteral("red")), red);
        QCOMPARE(window->cashEdit->text(), typed);
        if (red && !shown.startsWith(QStringLiteral("差额"))) {
            QVERIFY_THROWS_EXCEPTION(AppError, window->output());
            return;
        }
        // Another query keeps what was typed and counts it against the new total.
        window->reload();
        QCOMPARE(window->cashEdit->text(), typed);
        QCOMPARE(window->difference->text(), shown);
    }

    // The 日结单 as a PDF says whose, what, which numbers, the cash and the difference, and leaves
    // room for both signatures; the spreadsheet carries the cash and the gaps below the list.
    void printedSheet()
    {
        m_folder->exec(QStringLiteral("delete from 买费 where rowid = ?"), {m_keys[3]});
        TData1 data(m_folder->dataLocation());
        data.company = [] { return QStringLiteral("顺达出租汽车公司"); };
        ReceiptNumbers::voidPayment(data.ADOConnection1, m_keys[2], QStringLiteral("重复收费"));
        const auto window = dayWindow(data);
        typeText(window->cashEdit, QStringLiteral("400"));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("日结单.pdf"));
        window->output().writePdf(pdf);
        QCOMPARE(pdfPageCount(pdf), 1);
        const QString text = pdfText(pdf);
        for (const QString& expected :
             {u"顺达出租汽车公司"_qs, u"日结单"_qs, u"日期：2024-05-20"_qs, u"经手人"_qs, u"收据号"_qs, u"wang"_qs,
              u"350.60"_qs, number(1) + u'–' + number(2), u"合计"_qs, u"360.60"_qs, u"实收现金"_qs, u"400.00"_qs,
              u"39.40"_qs, u"作废：wang "_qs + number(3), u"缺号："_qs + number(4), u"经手人：________________"_qs,
              u"复核人：________________"_qs, u"打印时间："_qs + QDate::currentDate().toString(Qt::ISODate)})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
        QVERIFY2(!text.contains(u"200.00"_qs), "the voided payment's amount is in no line and no sum");

        const QString xlsx = out.filePath(QStringLiteral("日结单.xlsx"));
        const ListOutput list = window->output();
        list.writeXlsx(xlsx);
        QVERIFY(QFileInfo(xlsx).size() > 0);
        const Rows below{{"实收现金", "", "", "400.00"},
                         {"差额", "", "", "39.40"},
                         {"作废", "wang", "", "", number(3)},
                         {"缺号", "", "", "", number(4)}};
        QCOMPARE(list.footer, below);
    }

    // A long day runs onto a second page, its table's header again on top, nothing cut off.
    void longSheetRunsOn()
    {
        for (int kind = 0; kind < 40; ++kind) {
            const QByteArray name = QStringLiteral("费别%1").arg(kind, 2, 10, QLatin1Char('0')).toUtf8();
            pay({"wang", name.constData(), 0, 1});
        }
        TData1 data(m_folder->dataLocation());
        const auto window = dayWindow(data);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("日结单.pdf"));
        window->output().writePdf(pdf);
        QCOMPARE(pdfPageCount(pdf), 2);
        const QString second = pdfText(pdf, 2);
        for (const QString& expected : {u"经手人"_qs, u"费别"_qs, u"合计"_qs, u"720.65"_qs, u"复核人："_qs, u"第2页"_qs})
            QVERIFY2(second.contains(expected), qPrintable(expected + u" missing from page 2:\n"_qs + second));
        const QString both = pdfText(pdf);
        for (int kind = 0; kind < 40; ++kind)
            QVERIFY(both.contains(QStringLiteral("费别%1").arg(kind, 2, 10, QLatin1Char('0'))));
    }

    // 关账 asks with the day's count and sum, 否 unless the clerk says 是; closed, the day refuses
    // every change of its payments and a new one, while the day before stays open; 反关账 opens it
    // again. A range is refused, and so is a clerk the rights refuse.
    void closingTheDay_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("edit") << "update 买费 set 金额 = 1 where rowid = ?";
        QTest::newRow("delete") << "delete from 买费 where rowid = ?";
        QTest::newRow("new payment") << "insert into 买费 (车号, 金额, 费别, 缴费日期) select 车号, 1, 费别, 缴费日期 from 买费 where rowid = ?";
        QTest::newRow("moved onto the day") << "update 买费 set 缴费日期 = '2024-05-20' where rowid = ?";
    }
    void closingTheDay()
    {
        QFETCH(QString, change);
        TData1 data(m_folder->dataLocation());
        const QSqlDatabase& db = data.ADOConnection1;
        const auto window = dayWindow(data);
        ModalAnswerer answerer;
        bool defaultNo = false;
        answerer.handle([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            defaultNo = box && box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(w, Qt::Key_Return);
        });
        QSignalSpy changed(window.get(), &TDailyClose::closedDaysChanged);
        window->closeDayButton->click();
        QVERIFY(defaultNo);
        QCOMPARE(answerer.texts().value(0),
                 u"关账 2024-05-20：当天共 5 笔缴费，合计 680.65 元。\n关账后，该日的缴费不能再增加、修改、删除或作废。\n确定关账吗？"_qs);
        QVERIFY(!ClosedDays::isClosed(db, kDay));
        QCOMPARE(changed.count(), 0);

        answerer.answer(QMessageBox::Yes);
        window->closeDayButton->click();
        QVERIFY(ClosedDays::isClosed(db, kDay));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(window->dayState->text(), u"已关账"_qs);
        QVERIFY(!window->closeDayButton->isEnabled());
        QVERIFY(window->reopenDayButton->isEnabled());

        const qint64 target = change.contains(u"缴费日期 = '2024-05-20'"_qs) ? m_keys[4] : m_keys[0];
        const QByteArray before = m_folder->dataBytes();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Sql::exec(db, change, {target}));
        QCOMPARE(m_folder->dataBytes(), before);
        Sql::exec(db, QStringLiteral("update 买费 set 金额 = 2 where rowid = ?"), {m_keys[6]}); // two days before: open

        answerer.answer(QMessageBox::Yes);
        window->reopenDayButton->click();
        QVERIFY(!ClosedDays::isClosed(db, kDay));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(window->dayState->text(), u"未关账"_qs);
        Sql::exec(db, change, {target});

        // A range has no one day to close; a clerk without the right none at all.
        window->fromDate->setDate(kDay.addDays(-1));
        window->reload();
        QVERIFY(!window->closeDayButton->isEnabled());
        answerer.answer(QMessageBox::Ok);
        QVERIFY_THROWS_EXCEPTION(SilentStop, window->closeDay());
        window->fromDate->setDate(kDay);
        window->refuseClosing(u"需要管理员权限"_qs);
        QVERIFY(!window->closeDayButton->isEnabled());
        QCOMPARE(window->closeDayButton->toolTip(), u"需要管理员权限"_qs);
        answerer.answer(QMessageBox::Ok);
        QVERIFY_THROWS_EXCEPTION(SilentStop, window->closeDay());
        QVERIFY(!ClosedDays::isClosed(db, kDay));
        QCOMPARE(answerer.texts().mid(3), (QStringList{u"关账、反关账只对一天：请让“从”与“到”为同一天。"_qs, u"需要管理员权限"_qs}));
    }
};

// The window and the PDF need a full QApplication, unlike a test of plain functions.
QTEST_MAIN(TestDailyClose)
#include "tst_dailyclose.moc"
