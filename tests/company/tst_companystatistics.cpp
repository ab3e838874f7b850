// SPDX-License-Identifier: GPL-2.0-or-later
// Company statistics: counts and totals, by year or by a month of that year, attendance counts
// of one person in that month, the program's date format and the staff dataset; the chart of a
// year's months against the books and against the totals.
#include "chartview.h"
#include "data1.h"
#include "dateformat.h"
#include "testfolder.h"
#include "companystatistics.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <numeric>

// Tests may add or delete rows before open() builds the data module and the window. They then set
// the picker, the radio buttons or the name, trigger a button and read the labels or the chart
// content. The members are declared in order of dependence, so that implicit destruction also runs
// from the window back to the folder.
class TestTftj : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TData1> m_data;
    std::unique_ptr<Tftj> m_window;

    // FormShow is called directly, so its work is done without the window appearing on screen.
    // Rows that a test needs must be in the tables before this.
    void open()
    {
        m_data = std::make_unique<TData1>(m_folder->dataLocation());
        m_window = std::make_unique<Tftj>(*m_data);
        m_window->FormShow();
    }

private slots:
    // The rows sit around March 2005 on purpose: the same month in 2004 and 2006, and the first
    // day of April. One staff member and one absence have an empty name, and 病假 is a record that
    // none of the four attendance labels counts.
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        TestFolder& f = *m_folder;
        f.exec("insert into 职工 (工号, 姓名) values ('1', '张三'), ('2', '李四'), ('3', '')");
        f.exec("insert into 财产 (名称, 价值) values ('电脑', 4500), ('空调', 2000.5)");
        f.exec("insert into 收入 (日期, 收入金额) values ('2004-03-10', 100), ('2005-03-01', 20), ('2005-04-01', 3),"
               " ('2006-03-31', 4000)");
        f.exec("insert into 支出 (日期, 支出金额) values ('2005-03-05', 30), ('2005-12-05', 5)");
        f.exec("insert into 出勤 (日期, 姓名, 出勤记录) values ('2005-03-01', '张三', '加班'), ('2005-03-02', '张三', '加班'),"
               " ('2004-03-09', '张三', '迟到'), ('2005-04-01', '张三', '缺勤'), ('2005-03-03', '李四', '早退'),"
               " ('2005-03-04', '', '缺勤'), ('2005-03-05', '张三', '病假')");
    }

    // The window holds on to the data module, and that module to the folder's data, hence this
    // order.
    void cleanup()
    {
        m_window.reset();
        m_data.reset();
        m_folder.reset();
    }

    // Each button says in Chinese what it totals (a screen reader tells them apart by that).
    void buttonsSayWhatTheyTotal()
    {
        open();
        QCOMPARE(m_window->BitBtn1->text(), QStringLiteral("统计收支"));
        QCOMPARE(m_window->BitBtn2->text(), QStringLiteral("统计出勤"));
        QVERIFY(m_window->BitBtn1->isDefault());
    }

    void showSetsCountsNamesAndTheDateFormat()
    {
        // Starts from a different format, so that the check below proves that opening the window
        // sets yyyy-MM-dd.
        ShortDate::setFormat(QStringLiteral("yyyy-M-d"));
        open();
        QCOMPARE(m_window->Label1->text(), QStringLiteral("职工总数 3人"));
        QCOMPARE(m_window->Label2->text(), QStringLiteral("财产总额 6500.5(元)"));
        QCOMPARE(ShortDate::format(), QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(ShortDate::toText(QDate(2005, 3, 1)), QStringLiteral("2005-03-01"));
        QCOMPARE(m_window->DateTimePicker1->date(), QDate::currentDate());
        // The member with the empty name is counted and listed too, which makes 3 in both places.
        // The names are filled in but none is chosen, so the edit text stays empty.
        QCOMPARE(m_window->ComboBox1->count(), 3);
        QCOMPARE(m_window->ComboBox1->itemText(0), QStringLiteral("张三"));
        QCOMPARE(m_window->ComboBox1->currentText(), QString());
        QVERIFY(m_data->ADODataSet5->isOpen());
        m_window->FormClose();
        QVERIFY(!m_data->ADODataSet5->isOpen());
    }

    // Without any rows the amount is left blank, not shown as 0.
    void noPropertyGivesAnEmptyTotal()
    {
        m_folder->exec("delete from 财产");
        open();
        QCOMPARE(m_window->Label2->text(), QStringLiteral("财产总额 (元)"));
    }

    // An amount without rows is blank, which leaves two spaces before the unit. The year 2005 adds
    // March and April to 20 + 3 = 23 for income, and March and December to 30 + 5 = 35 for
    // expense.
    void incomeAndExpense_data()
    {
        QTest::addColumn<bool>("byYear");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");
        // By month, only March of the chosen year counts, not March 2004 nor 2006.
        QTest::newRow("March 2005") << false << QDate(2005, 3, 20) << "收入金额 20 (元)" << "支出金额 30 (元)";
        QTest::newRow("March 2006") << false << QDate(2006, 3, 1) << "收入金额 4000 (元)" << "支出金额  (元)";
        QTest::newRow("year 2005") << true << QDate(2005, 3, 20) << "收入金额 23 (元)" << "支出金额 35 (元)";
        QTest::newRow("empty month") << false << QDate(2005, 7, 1) << "收入金额  (元)" << "支出金额  (元)";
    }

    void incomeAndExpense()
    {
        QFETCH(bool, byYear);
        QFETCH(QDate, date);
        QFETCH(QString, income);
        QFETCH(QString, expense);
        open();
        m_window->DateTimePicker1->setDate(date);
        (byYear ? m_window->RadioButton1 : m_window->RadioButton2)->setChecked(true);
        m_window->BitBtn1Click();
        QCOMPARE(m_window->Label3->text(), income);
        QCOMPARE(m_window->Label4->text(), expense);
    }

    void attendance_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QStringList>("labels");
        // March 2005 only: neither 张三's late arrival of March 2004 nor April's absence counts.
        QTest::newRow("张三") << "张三" << QStringList{"加班 2", "迟到 0", "早退 0", "缺勤 0"};
        QTest::newRow("李四") << "李四" << QStringList{"加班 0", "迟到 0", "早退 1", "缺勤 0"};
        QTest::newRow("not on the staff") << "王五" << QStringList{"加班 0", "迟到 0", "早退 0", "缺勤 0"};
        // An empty name stands for the rows whose name is empty, not for everybody: otherwise 张三's
        // two 加班 and 李四's 早退 would show up here as well.
        QTest::newRow("empty name") << "" << QStringList{"加班 0", "迟到 0", "早退 0", "缺勤 1"};
    }

    void attendance()
    {
        QFETCH(QString, person);
        QFETCH(QStringList, labels);
        open();
        m_window->DateTimePicker1->setDate(QDate(2005, 3, 15));
        // The name is typed, not picked from the list, so that a person who is not on the staff
        // can be asked for.
        m_window->ComboBox1->setEditText(person);
        m_window->BitBtn2Click();
        QCOMPARE((QStringList{m_window->Label5->text(), m_window->Label6->text(), m_window->Label7->text(),
                              m_window->Label8->text()}),
                 labels);
    }

    // A month is that month of the picker's year alone, in the totals and in the attendance,
    // and each total is the chart's bar of that month (the year's total their sum).
    void monthOfTheChosenYear_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");
        QTest::addColumn<QString>("lateness");
        // 300 on the 5th and 0.1 on the 31st make 300.1: the last day of the month belongs to it,
        // the 7 of 1 February does not, and the picker's day, the 10th, cuts nothing off.
        QTest::newRow("2026-01") << QDate(2026, 1, 10) << "收入金额 300.1 (元)" << "支出金额 40 (元)" << "迟到 1";
        QTest::newRow("2025-01") << QDate(2025, 1, 31) << "收入金额 1000 (元)" << "支出金额 2.5 (元)" << "迟到 2";
    }

    void monthOfTheChosenYear()
    {
        QFETCH(QDate, date);
        QFETCH(QString, income);
        QFETCH(QString, expense);
        QFETCH(QString, lateness);
        m_folder->exec("insert into 收入 (日期, 收入金额) values ('2025-01-05', 1000), ('2026-01-05', 300), ('2026-01-31', 0.1),"
                       " ('2026-02-01', 7)");
        m_folder->exec("insert into 支出 (日期, 支出金额) values ('2025-01-20', 2.5), ('2026-01-20', 40)");
        m_folder->exec("insert into 出勤 (日期, 姓名, 出勤记录) values ('2025-01-02', '张三', '迟到'), ('2025-01-03', '张三', '迟到'),"
                       " ('2026-01-02', '张三', '迟到')");
        open();
        m_window->DateTimePicker1->setDate(date);
        m_window->RadioButton2->setChecked(true);
        m_window->BitBtn1->click();
        QCOMPARE(m_window->Label3->text(), income);
        QCOMPARE(m_window->Label4->text(), expense);
        const ChartContent chart = m_window->MoneyChart->content();
        QVERIFY(chart.title.startsWith(QString::number(date.year())));
        // Takes the amount between the two spaces of the label: "收入金额 300.1 (元)" gives 300.1. A
        // blank amount would give 0.
        auto shown = [](QLabel* label) { return label->text().section(u' ', 1, 1).toDouble(); };
        // Bars 0 are income and bars 1 expense. Both dates lie in January, so the month's value is
        // at index 0.
        QCOMPARE(chart.bars[0].values[0], shown(m_window->Label3));
        QCOMPARE(chart.bars[1].values[0], shown(m_window->Label4));

        m_window->RadioButton1->setChecked(true);
        m_window->BitBtn1->click();
        auto sum = [](const QVector<double>& months) { return std::accumulate(months.begin(), months.end(), 0.0); };
        // Compared in whole 分, since adding up twelve doubles may leave a tiny remainder. For 2026
        // the income is 300.1 + 7 = 307.1.
        QCOMPARE(std::llround(sum(chart.bars[0].values) * 100), std::llround(shown(m_window->Label3) * 100));
        QCOMPARE(std::llround(sum(chart.bars[1].values) * 100), std::llround(shown(m_window->Label4) * 100));

        m_window->ComboBox1->setEditText(QStringLiteral("张三"));
        m_window->BitBtn2->click();
        // 张三 was late four times in all, once in 2004, twice in 2025 and once in 2026, so a count
        // that ignored the year could not match either row.
        QCOMPARE(m_window->Label6->text(), lateness);
    }

    // The chart shows each month of the picker's year as the books hold it, to the 分, and its
    // balance line is the difference; it is drawn again when the totals are asked for.
    void chartMonthsEqualTheBooks_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("income");  // month=yuan, months not named are 0
        QTest::addColumn<QString>("expense");
        // March income is the 20 from init plus the three times 0.1 that the test adds, so 20.3.
        QTest::newRow("a year with both") << 2005 << "3=20.3 4=3" << "3=30 12=5";
        QTest::newRow("income only") << 2004 << "3=100" << "";
        QTest::newRow("nothing booked") << 2007 << "" << "";
    }

    void chartMonthsEqualTheBooks()
    {
        QFETCH(int, year);
        QFETCH(QString, income);
        QFETCH(QString, expense);
        // Three times 0.1 is 0.3 only when summed in 分.
        m_folder->exec("insert into 收入 (日期, 收入金额) values ('2005-03-20', 0.1), ('2005-03-21', 0.1), ('2005-03-22', 0.1)");
        open();
        // Only the year of this date matters; nothing is booked in June.
        m_window->DateTimePicker1->setDate(QDate(year, 6, 15));
        m_window->RadioButton1->setChecked(true);
        m_window->BitBtn1->click();
        const ChartContent chart = m_window->MoneyChart->content();
        // Turns "3=20.3 4=3" into twelve values with 20.3 at index 2, 3 at index 3 and 0
        // elsewhere. An empty text gives twelve zeros.
        auto months = [](const QString& text) {
            QVector<double> values(12, 0.0);
            for (const QString& pair : text.split(u' ', Qt::SkipEmptyParts))
                values[pair.section(u'=', 0, 0).toInt() - 1] = pair.section(u'=', 1).toDouble();
            return values;
        };
        QCOMPARE(chart.categories.size(), qsizetype(12));
        QCOMPARE(chart.bars.size(), qsizetype(2));
        QCOMPARE(chart.bars[0].values, months(income));
        QCOMPARE(chart.bars[1].values, months(expense));
        // The line holds each month's own balance, not a running one. In 2005 March is 2030 - 3000
        // = -970 分 and April is 300 分, where a running balance would give -670.
        for (int m = 0; m < 12; ++m)
            QCOMPARE(std::llround(chart.lines[0].values[m] * 100),
                     std::llround(months(income)[m] * 100) - std::llround(months(expense)[m] * 100));
        QVERIFY(chart.title.startsWith(QString::number(year)));
    }
};

QTEST_MAIN(TestTftj)
#include "tst_companystatistics.moc"
