// SPDX-License-Identifier: GPL-2.0-or-later
// Fee statistics: today's payments, a period with one kind against all kinds, the labels of an
// empty day, the printout's heading, sums and charts, the charts' totals against the table, and
// voided payments in none of them.
#include "chartview.h"
#include "chinesefonts.h"
#include "errors.h"
#include "data1.h"
#include "dateformat.h"
#include "modalanswerer.h"
#include "pdftext.h"
#include "programfolder.h"
#include "testfolder.h"
#include "feestatistics.h"
#include "datagrid.h"
#include "money.h"
#include "receiptnumbers.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {
// The paid period starts on the paid day and ends one month later, so a payment on 2005-3-1 runs
// to 2005-4-1. An invalid date passes a null value for 缴费日期, which is how a row without a payment
// date is made.
void addPayment(TestFolder& f, const QString& plate, double amount, const QString& kind, const QDate& paid)
{
    f.exec("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, ?, ?, ?)",
           {plate, paid, paid.addMonths(1), amount, kind, paid.isValid() ? QVariant(paid) : QVariant()});
}
} // namespace

// Every test works on its own temporary folder, filled by init() and taken down by cleanup(). The
// window is not built there but in open(), so a test can first add the rows it needs and then have
// the first listing find them.
class TestTftoday : public QObject {
    Q_OBJECT
private:
    // Declared in the order they depend on each other: the data module opens the folder's database
    // and the window holds a reference to the data module. Members are destroyed in reverse, so
    // the window goes first here too.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TData1> m_data;
    std::unique_ptr<Tftoday> m_window;
    // Shared by all tests of the run and not emptied between them, so each printout and chart
    // needs a folder or file name of its own.
    QTemporaryDir m_pdfs;

    // Call after the test's own rows are inserted and before touching m_data or m_window, which
    // are null until then.
    void open()
    {
        m_data = std::make_unique<TData1>(m_folder->dataLocation());
        m_window = std::make_unique<Tftoday>(*m_data);
        // The window is not shown on screen, so its show handler is called by hand. It fills the
        // kind box and lists today's payments.
        m_window->FormShow();
    }

    // Prints from the preview into a PDF and gives its text.
    QString printedText(const QString& folderName)
    {
        const QString folder = m_pdfs.filePath(folderName);
        // Must be set before the print action is triggered; cleanup() unsets it, so a test that
        // fails halfway does not redirect the next one's printing.
        qputenv("TAXI_PRINT_TO_PDF", folder.toLocal8Bit());
        ModalAnswerer answerer;
        // Queued before the click, because BitBtn1Click does not return while the preview is open.
        // The handler prints first and then closes the preview, which lets the click return and
        // the PDF be read.
        answerer.handle([](QWidget* preview) {
            preview->findChild<QAction*>(QStringLiteral("print"))->trigger();
            preview->close();
        });
        m_window->BitBtn1Click();
        return pdfText(QDir(folder).filePath(QStringLiteral("收费记录.pdf")));
    }

private slots:
    void initTestCase() { ChineseFonts::install(); }

    // Runs before every test and every data row. March 2005 holds 350 + 350.5 = 700.5 of 规费 and
    // 200 of 管理费, 900.5 in all; the expected sums below rest on these amounts.
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        // The kinds offered in the window's box come from this list, in this order.
        m_folder->writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
        QFile::copy(QStringLiteral(TEMPLATES "/today.frf"), m_folder->file(QStringLiteral("today.frf")));
        // The program folder and the date format are process-wide, so they are set before any
        // window is built.
        ProgramFolder::setPath(m_folder->path());
        // Fixed so that the expected headings, such as 2005-3-1 without leading zeros, do not
        // depend on the machine's locale.
        ShortDate::setFormat(QStringLiteral("yyyy-M-d"));
        TestFolder& f = *m_folder;
        // The first and the last day of March, so a period query that left out either end would
        // miss a payment.
        addPayment(f, QStringLiteral("鲁A10001"), 350, QStringLiteral("规费"), QDate(2005, 3, 1));
        addPayment(f, QStringLiteral("鲁A10002"), 350.5, QStringLiteral("规费"), QDate(2005, 3, 31));
        addPayment(f, QStringLiteral("鲁A10003"), 200, QStringLiteral("管理费"), QDate(2005, 3, 15));
        // One day past the end of March: it must stay out of the March sums and appears only when
        // a period reaches into April.
        addPayment(f, QStringLiteral("鲁A10004"), 120, QStringLiteral("规费"), QDate(2005, 4, 1));
        // Imported from an old installation: no 缴费日期, never listed.
        addPayment(f, QStringLiteral("鲁A10005"), 999, QStringLiteral("规费"), QDate());
    }

    void cleanup()
    {
        qunsetenv("TAXI_PRINT_TO_PDF");
        // The window refers to the data module, and the data module to the database in the folder,
        // so they are released in that order.
        m_window.reset();
        m_data.reset();
        m_folder.reset();
        ProgramFolder::setPath({});
    }

    // The payments from init() are dated 2005 or have no date, so today's listing is empty.
    // Without rows the amount in both labels is left blank, not written as 0.
    void emptyDayShowsEmptySumsAndPrintsNothing()
    {
        open();
        QCOMPARE(m_data->ADOQuery1->recordCount(), 0);
        QCOMPARE(m_window->Label2->text(), QStringLiteral("记录数:0"));
        // The labels are compared character by character: this one has a full-width colon, the
        // other two an ASCII one.
        QCOMPARE(m_window->Label1->text(), QStringLiteral("今天收费总额：元"));
        QCOMPARE(m_window->Label3->text(), QStringLiteral("各项收费总和:元"));
        ModalAnswerer answerer;
        answerer.handle([](QWidget* w) { w->close(); });
        m_window->BitBtn1Click();
        // The queued handler is still waiting, which shows that the click opened no preview and no
        // message.
        QCOMPARE(answerer.pending(), 1);
    }

    void showFillsKindsAndKeepsTheBoxText()
    {
        open();
        QStringList items;
        for (int i = 0; i < m_window->ComboBox1->count(); ++i)
            items << m_window->ComboBox1->itemText(i);
        // The two kinds from mymc.txt in file order, followed by the entry for all kinds, which is
        // also the text the box shows at first.
        QCOMPARE(items, (QStringList{"规费", "管理费", "(全部)"}));
        QCOMPARE(m_window->ComboBox1->currentText(), QStringLiteral("(全部)"));
    }

    // The rows are inserted before open(), since the listing is made while the window is being
    // shown. With no kind chosen both sums are 350 + 200 = 550.
    void todayListsTodaysPayments()
    {
        addPayment(*m_folder, QStringLiteral("鲁A20001"), 350, QStringLiteral("规费"), QDate::currentDate());
        addPayment(*m_folder, QStringLiteral("鲁A20002"), 200, QStringLiteral("管理费"), QDate::currentDate());
        open();
        QCOMPARE(m_window->Label2->text(), QStringLiteral("记录数:2"));
        QCOMPARE(m_window->Label1->text(), QStringLiteral("今天收费总额：550元"));
        QCOMPARE(m_window->Label3->text(), QStringLiteral("各项收费总和:550元"));
        const QString text = printedText(QStringLiteral("today"));
        // The heading of today's printout is the date in the short format followed by 收费记录; a
        // period's printout has a different heading.
        QVERIFY2(text.contains(ShortDate::toText(QDate::currentDate()) + QStringLiteral("收费记录")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("总计:550元")));
        QVERIFY(text.contains(QStringLiteral("鲁A20002")));
    }

    // Here sum covers the payments of the chosen kind and total covers the period whatever the
    // kind, so the two differ as soon as a kind narrows the list.
    void periodWithKind_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("total");
        const QDate march1(2005, 3, 1), march31(2005, 3, 31);
        // 350 + 350.5 = 700.5 for the two 规费 payments; the total also takes in the 200 of 管理费 and
        // reaches 900.5.
        QTest::newRow("one kind") << march1 << march31 << QStringLiteral("规费") << 2 << QStringLiteral("700.5") << QStringLiteral("900.5");
        QTest::newRow("all kinds") << march1 << march31 << QStringLiteral("(全部)") << 3 << QStringLiteral("900.5") << QStringLiteral("900.5");
        // The typed text is matched as a pattern, with % standing for any characters, so 管% finds
        // 管理费.
        QTest::newRow("typed wildcard") << march1 << march31 << QStringLiteral("管%") << 1 << QStringLiteral("200") << QStringLiteral("900.5");
        // The same day as start and end still finds that day's payment, so both ends belong to the
        // period.
        QTest::newRow("one day, both ends") << march31 << march31 << QStringLiteral("(全部)") << 1 << QStringLiteral("350.5") << QStringLiteral("350.5");
        // Nothing is listed, so the sum is blank and not 0, while the total of the period stays at
        // 900.5.
        QTest::newRow("kind not paid") << march1 << march31 << QStringLiteral("其他") << 0 << QString() << QStringLiteral("900.5");
    }

    void periodWithKind()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, sum);
        QFETCH(QString, total);
        open();
        m_window->DateTimePicker1->setDate(from);
        m_window->DateTimePicker2->setDate(to);
        // Set as edited text and not by index, so that values missing from the list, such as 管%
        // and 其他, can be tried as a clerk would type them.
        m_window->ComboBox1->setEditText(kind);
        m_window->BitBtn3Click();
        QCOMPARE(m_data->ADOQuery1->recordCount(), count);
        QCOMPARE(m_window->Label2->text(), QStringLiteral("记录数:%1").arg(count));
        QCOMPARE(m_window->Label1->text(), QStringLiteral("所查数据总额: %1元").arg(sum));
        QCOMPARE(m_window->Label3->text(), QStringLiteral("各项收费总和:%1元").arg(total));
    }

    // A day of many equal payments: the sums are exact to the 分, with no residue of adding binary
    // fractions (a naive sum of 1024 × 120.05 reads 122931.200000002).
    void sumsAreExactToTheFen_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("doublings");
        QTest::addColumn<QString>("sum");
        // 0.29 has no exact binary form, so even a single payment can show a residue if the amount
        // is cut off instead of rounded.
        QTest::newRow("one payment") << 0.29 << 0 << QStringLiteral("0.29");
        QTest::newRow("1024 of 120.05") << 120.05 << 10 << QStringLiteral("122931.2");
        QTest::newRow("1024 of 0.01") << 0.01 << 10 << QStringLiteral("10.24");
        // 128 × 9999999.99 = 1279999998.72, the highest amount a clerk may enter, many times over:
        // the sum must keep its last 分 at this size.
        QTest::newRow("128 of the largest") << 9999999.99 << 7 << QStringLiteral("1279999998.72");
    }

    void sumsAreExactToTheFen()
    {
        QFETCH(double, amount);
        QFETCH(int, doublings);
        QFETCH(QString, sum);
        // No payment from init() falls on this day, so the sums consist of the test's own rows.
        const QDate day(2006, 1, 1);
        addPayment(*m_folder, QStringLiteral("鲁A30001"), amount, QStringLiteral("规费"), day);
        // Each pass copies all rows of the day and so doubles them: 10 passes turn one payment
        // into 1024, 7 passes into 128.
        for (int i = 0; i < doublings; ++i)
            m_folder->exec(QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期)"
                                          " select 车号, 起计日, 止计日, 金额, 费别, 缴费日期 from 买费 where 缴费日期 = ?"),
                           {day});
        open();
        m_window->DateTimePicker1->setDate(day);
        m_window->DateTimePicker2->setDate(day);
        m_window->BitBtn3Click();
        // The kind box still shows (全部), so the sum of the list and the total of the period must
        // be the same.
        QCOMPARE(m_window->Label1->text(), QStringLiteral("所查数据总额: %1元").arg(sum));
        QCOMPARE(m_window->Label3->text(), QStringLiteral("各项收费总和:%1元").arg(sum));
    }

    // The printout follows the last query made in the window, so BitBtn3Click has to come before
    // printing.
    void periodPrintoutCarriesThePeriodAndKind()
    {
        open();
        m_window->DateTimePicker1->setDate(QDate(2005, 3, 1));
        m_window->DateTimePicker2->setDate(QDate(2005, 3, 31));
        m_window->ComboBox1->setEditText(QStringLiteral("规费"));
        m_window->BitBtn3Click();
        const QString text = printedText(QStringLiteral("period"));
        QVERIFY2(text.contains(QStringLiteral("从2005-3-1到2005-3-31规费收费记录")), qPrintable(text));
        // 总计 is the sum of the listed kind, 各项收费总计 that of all kinds in the period: 700.5 against
        // 900.5.
        QVERIFY(text.contains(QStringLiteral("总计:700.5元")));
        QVERIFY(text.contains(QStringLiteral("记录数:2")));
        QVERIFY(text.contains(QStringLiteral("各项收费总计:900.5元")));
        // This payment lies in the period but is 管理费, so it counts in the total of all kinds
        // without being listed.
        QVERIFY(!text.contains(QStringLiteral("鲁A10003")));
        // The charts are drawn on the page, below the sums.
        QVERIFY2(text.contains(QStringLiteral("各收费项目合计")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("每日收费合计")));
    }

    // The charts count the rows the table lists: per kind and per day they add up to the table's
    // own sums, whatever the period and kind; last year's same days stand beside them.
    void chartTotalsEqualTheTable_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("kinds");      // kind=分 of this period, largest first
        QTest::addColumn<QStringList>("yearBefore"); // the same for the year before
        QTest::addColumn<int>("points");             // of the line: days, or months over 62 days
        const QDate march1(2005, 3, 1), march31(2005, 3, 31);
        // 规费 is paid on 1 and 31 March, and the line has a point for each day from the first to
        // the last, paid or not: 31 points.
        QTest::newRow("a month, all kinds") << march1 << march31 << QStringLiteral("(全部)")
                                            << QStringList{"规费=70050", "管理费=20000"} << QStringList{"规费=10025"} << 31;
        QTest::newRow("a month, one kind") << march1 << march31 << QStringLiteral("规费")
                                           << QStringList{"规费=70050"} << QStringList{"规费=10025"} << 31;
        // The period has 32 days, but the one matching payment is on 15 March, so one point is
        // expected. The line runs from the first paid day to the last, not over the whole period.
        QTest::newRow("a typed pattern") << march1 << QDate(2005, 4, 1) << QStringLiteral("管%")
                                         << QStringList{"管理费=20000"} << QStringList{} << 1;
        QTest::newRow("one day") << march31 << march31 << QStringLiteral("(全部)") << QStringList{"规费=35050"}
                                 << QStringList{} << 1;
        // Longer than 62 days, so the points are months: March and April make 2. 规费 now includes
        // the 120 of April, 70050 + 12000 = 82050 分.
        QTest::newRow("a year, by month") << QDate(2005, 1, 1) << QDate(2005, 12, 31) << QStringLiteral("(全部)")
                                          << QStringList{"规费=82050", "管理费=20000"} << QStringList{"规费=10025"} << 2;
        QTest::newRow("a day without payments") << QDate(2007, 1, 1) << QDate(2007, 1, 1) << QStringLiteral("(全部)")
                                                << QStringList{} << QStringList{} << 0;
        QTest::newRow("nothing paid") << QDate(2007, 1, 1) << QDate(2007, 1, 31) << QStringLiteral("(全部)")
                                      << QStringList{} << QStringList{} << 0;
    }

    void chartTotalsEqualTheTable()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, kind);
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, yearBefore);
        QFETCH(int, points);
        // The only payment of the year before, 10025 分. It falls into last year's March and last
        // year's whole year, but not on 31 March and not under 管%.
        addPayment(*m_folder, QStringLiteral("鲁A10001"), 100.25, QStringLiteral("规费"), QDate(2004, 3, 10));
        open();
        m_window->DateTimePicker1->setDate(from);
        m_window->DateTimePicker2->setDate(to);
        m_window->ComboBox1->setEditText(kind);
        m_window->BitBtn3Click();

        // Turns the totals into comparable text, largest first. The amounts are negated so that an
        // ascending sort puts -70050 before -20000; equal amounts are ordered by name, and the
        // sign is turned back when written.
        auto listed = [](const FeeChart::Totals& totals) {
            QList<std::pair<std::int64_t, QString>> order;
            for (auto it = totals.byKind.begin(); it != totals.byKind.end(); ++it)
                order << std::pair{-it.value(), it.key()};
            std::sort(order.begin(), order.end());
            QStringList result;
            for (const auto& [fen, name] : order)
                result << QStringLiteral("%1=%2").arg(name).arg(-fen);
            return result;
        };
        QCOMPARE(listed(m_window->chartTotals()), kinds);
        QCOMPARE(listed(m_window->chartTotalsYearBefore()), yearBefore);

        // The table's rows, kind by kind, and its sum label.
        const Dataset& rows = *m_data->ADOQuery1;
        QMap<QString, std::int64_t> fromTable;
        std::int64_t tableTotal = 0;
        for (int row = 0; row < rows.recordCount(); ++row) {
            const std::int64_t fen = Money::fenFromStored(rows.value(row, rows.fieldIndex(QStringLiteral("金额"))));
            fromTable[rows.value(row, rows.fieldIndex(QStringLiteral("费别"))).toString()] += fen;
            tableTotal += fen;
        }
        // Compares the whole maps, so a kind present in just one of them fails the test even if
        // the sums agree.
        QCOMPARE(m_window->chartTotals().byKind, fromTable);
        // With nothing listed the label has a blank amount, while yuanText(0) would give 0, so the
        // label is compared only when there is a sum.
        if (tableTotal > 0)
            QCOMPARE(m_window->Label1->text(), QStringLiteral("所查数据总额: %1元").arg(Money::yuanText(tableTotal)));

        // What is drawn: a bar per kind and a line whose points add up to the same total.
        const ChartContent bars = m_window->KindChart->content();
        const ChartContent line = m_window->TimeChart->content();
        QSet<QString> kindNames;
        // The part before the equals sign is the kind's name. Both years' kinds are gathered,
        // since a kind paid in either of them needs its place on the axis.
        for (const QString& k : kinds + yearBefore)
            kindNames << k.section(u'=', 0, 0);
        QCOMPARE(QSet<QString>(bars.categories.begin(), bars.categories.end()), kindNames);
        // The second series, for the year before, is there only when that year has payments; the
        // first is there even when it is empty.
        QCOMPARE(bars.bars.size(), qsizetype(yearBefore.isEmpty() ? 1 : 2));
        QCOMPARE(line.categories.size(), qsizetype(points));
        if (points > 0) {
            // The chart holds yuan as fractions. They are multiplied by 100 and rounded to whole 分
            // before comparing, so that a binary residue does not fail the test.
            QCOMPARE(std::int64_t(std::llround(ChartContent::total(bars.bars[0]) * 100)), tableTotal);
            QCOMPARE(std::int64_t(std::llround(ChartContent::total(line.lines[0]) * 100)), tableTotal);
        }
    }

    // An amount no receipt could state is left out of the chart and said once, not drawn as 0
    // without a word.
    void unreadableAmountIsToldOnce()
    {
        addPayment(*m_folder, QStringLiteral("鲁A10006"), 1e300, QStringLiteral("规费"), QDate(2005, 3, 2));
        addPayment(*m_folder, QStringLiteral("鲁A10007"), 2e300, QStringLiteral("规费"), QDate(2005, 3, 3));
        open();
        m_window->DateTimePicker1->setDate(QDate(2005, 3, 1));
        m_window->DateTimePicker2->setDate(QDate(2005, 3, 31));
        ModalAnswerer answerer;
        // The answer is queued before the click, as the message box opens inside BitBtn3Click and
        // would wait for someone to press it.
        answerer.answer(QMessageBox::Ok);
        m_window->BitBtn3Click();
        QCOMPARE(answerer.pending(), 0);
        // Two unreadable payments give one message that names their number, not one message each.
        QCOMPARE(answerer.shown().size(), 1);
        QVERIFY2(answerer.texts().first().startsWith(QStringLiteral("有 2 笔缴费的金额无法读取")), qPrintable(answerer.texts().first()));
        // The readable payments still count: 350 + 350.5 gives 70050 分, as if the two others were
        // not there.
        QCOMPARE(m_window->chartTotals().byKind.value(QStringLiteral("规费")), 70050);
    }

    // A voided payment is in no list, count, sum or chart, this period's or the year before's;
    // the listed ones show the receipt number the register gave them, which the grid cannot change.
    void voidedPaymentsCountNowhere_data()
    {
        QTest::addColumn<QDate>("from"); // invalid: today's listing
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("total");
        const QDate march1(2005, 3, 1), march31(2005, 3, 31);
        // The invalid dates lead the test to today's listing, where 60 is voided and 40 remains.
        QTest::newRow("today") << QDate() << QDate() << QString() << 1 << QStringLiteral("40") << QStringLiteral("40");
        QTest::newRow("a month, all kinds") << march1 << march31 << QStringLiteral("(全部)") << 3
                                            << QStringLiteral("900.5") << QStringLiteral("900.5");
        QTest::newRow("a month, one kind") << march1 << march31 << QStringLiteral("规费") << 2 << QStringLiteral("700.5")
                                           << QStringLiteral("900.5");
    }

    // One payment is voided in the chosen period, one a year before and one today, so every data
    // row has a voided payment that would change its result if it counted.
    void voidedPaymentsCountNowhere()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QString, sum);
        QFETCH(QString, total);
        TestFolder& f = *m_folder;
        const QStringList voided{QStringLiteral("鲁A10009"), QStringLiteral("鲁A10008"), QStringLiteral("鲁A20009")};
        addPayment(f, voided[0], 500, QStringLiteral("规费"), QDate(2005, 3, 20));
        addPayment(f, voided[1], 77, QStringLiteral("规费"), QDate(2004, 3, 10)); // a year before
        addPayment(f, voided[2], 60, QStringLiteral("管理费"), QDate::currentDate());
        addPayment(f, QStringLiteral("鲁A20001"), 40, QStringLiteral("规费"), QDate::currentDate());
        open();
        // Voiding goes through the data module's connection, so it comes after open(). The rowid
        // is found by the plate, which works because each of these plates has a single payment.
        for (const QString& plate : voided)
            ReceiptNumbers::voidPayment(m_data->ADOConnection1,
                                        f.scalar(QStringLiteral("select rowid from 买费 where 车号 = ?"), {plate}).toLongLong(),
                                        QStringLiteral("收错车号"));
        if (from.isValid()) {
            m_window->DateTimePicker1->setDate(from);
            m_window->DateTimePicker2->setDate(to);
            m_window->ComboBox1->setEditText(kind);
            m_window->BitBtn3Click();
            QCOMPARE(m_window->Label1->text(), QStringLiteral("所查数据总额: %1元").arg(sum));
        } else {
            // The listing made by open() still included the payment voided since, so today's list
            // has to be asked for again.
            m_window->BitBtn2Click();
            QCOMPARE(m_window->Label1->text(), QStringLiteral("今天收费总额：%1元").arg(sum));
        }
        QCOMPARE(m_window->Label2->text(), QStringLiteral("记录数:%1").arg(count));
        QCOMPARE(m_window->Label3->text(), QStringLiteral("各项收费总和:%1元").arg(total));

        const Dataset& rows = *m_data->ADOQuery1;
        QCOMPARE(rows.recordCount(), count);
        std::int64_t listedFen = 0;
        for (int row = 0; row < rows.recordCount(); ++row) {
            const QString plate = rows.value(row, rows.fieldIndex(QStringLiteral("车号"))).toString();
            QVERIFY2(!voided.contains(plate), qPrintable(plate));
            // The register 收据 points to its payment through 行号, which holds the rowid in 买费. The
            // number is read from there and compared with the one the grid's row shows.
            const QVariant number = f.scalar(QStringLiteral("select n.收据号 from 收据 n, 买费 p where n.行号 = p.rowid and p.车号 = ?"), {plate});
            // Without this check a missing number on both sides would pass as equal.
            QVERIFY(!number.toString().isEmpty());
            QCOMPARE(rows.value(row, rows.fieldIndex(QStringLiteral("收据号"))).toString(), number.toString());
            listedFen += Money::fenFromStored(rows.value(row, rows.fieldIndex(QStringLiteral("金额"))));
        }
        std::int64_t chartFen = 0;
        for (const std::int64_t fen : m_window->chartTotals().byKind)
            chartFen += fen;
        QCOMPARE(chartFen, listedFen);
        QVERIFY(m_window->chartTotalsYearBefore().isEmpty());
        // value(0) gives an empty series when there are no bars, where an index would be out of
        // range. Comparing doubles with QCOMPARE allows for tiny rounding differences.
        QCOMPARE(ChartContent::total(m_window->KindChart->content().bars.value(0)) * 100, double(listedFen));

        DatasetTableModel& grid = *m_window->DBGrid1->tableModel();
        QCOMPARE(grid.columns().first().field, QStringLiteral("收据号"));
        // The index of the first cell is valid only if there is a row.
        if (count > 0)
            QVERIFY(!(grid.flags(grid.index(0, 0)) & Qt::ItemIsEditable));
    }

    // A chart saved as a picture or as a PDF page, by the file's extension; a folder that is not
    // there is refused with an error and no file.
    void chartSavesAsPngAndPdf()
    {
        open();
        m_window->DateTimePicker1->setDate(QDate(2005, 3, 1));
        m_window->DateTimePicker2->setDate(QDate(2005, 3, 31));
        m_window->BitBtn3Click();
        // The window is not laid out on screen, so the chart gets a definite size; the picture
        // must be at least that wide and may be larger.
        m_window->KindChart->resize(400, 300);
        const QString png = m_pdfs.filePath(QStringLiteral("图表.png"));
        const QString pdf = m_pdfs.filePath(QStringLiteral("图表.pdf"));
        m_window->KindChart->saveTo(png);
        QImage picture(png);
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() >= 400);
        m_window->KindChart->saveTo(pdf);
        // The title can be read back as text, so the PDF page holds real text and not just a
        // picture of the chart.
        QVERIFY(pdfText(pdf).contains(QStringLiteral("各收费项目合计")));
        const QString nowhere = m_pdfs.filePath(QStringLiteral("没有的文件夹/图表.png"));
        // The missing folder must be reported by an exception and not be created along the way,
        // which the check after it confirms.
        QVERIFY_THROWS_EXCEPTION(AppError, m_window->KindChart->saveTo(nowhere));
        QVERIFY(!QFile::exists(nowhere));
    }
};

// Supplies the QApplication that the window, the preview and the charts need. The moc file is
// included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestTftoday)
#include "tst_feestatistics.moc"
