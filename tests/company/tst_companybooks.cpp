// SPDX-License-Identifier: GPL-2.0-or-later
// The company books tab: one dataset switched between five tables, widths and pick lists by
// column position, the income book whenever the tab shows, and the menu commands.
#include "companybooks.h"
#include "data1.h"
#include "datagrid.h"
#include "modalanswerer.h"
#include "testfolder.h"
#include "companystatistics.h"

#include <QLabel>
#include <QTabWidget>
#include <QTest>

using Book = TCompanyBooks::Book;

namespace {
// Order counts here: the lists are compared element by element, so the same four kinds in another
// order would fail.
const QStringList kKinds{"加班", "迟到", "早退", "缺勤"};
}

// Every test starts from the folder that init fills with two staff and one income row. A test may
// change the tables first; open() then builds the data module on the folder, and the books under
// test switch that module's ADODataSet2. The tests read the dataset back to see which table is
// selected.
class TestCompanyBooks : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TData1> m_data;

    // Kept out of init so that a test can still change the tables beforehand, as the one without
    // staff does.
    void open()
    {
        m_data = std::make_unique<TData1>(m_folder->dataLocation());
    }
    // Columns are counted from 1, as in the test rows. A position past the end yields a default
    // column and so an empty list, not a crash.
    static QStringList pickList(const TCompanyBooks& books, int column)
    {
        return books.DBGrid1->tableModel()->columns().value(column - 1).pickList;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        m_folder->exec("insert into 职工 (工号, 姓名, 性别) values ('1', '张三', '男'), ('2', '李四', '女')");
        m_folder->exec("insert into 收入 (日期, 收入金额) values ('2005-03-01', 100)");
    }

    // The data module was opened on the folder's data location, so it goes first.
    void cleanup()
    {
        m_data.reset();
        m_folder.reset();
    }

    // The column counts from 1, and 0 means that no column of the book may have a pick list.
    // Attendance takes two rows because it has two lists, names in column 2 and kinds in column 4.
    void booksTakeTheirTableWidthAndPickLists_data()
    {
        QTest::addColumn<Book>("book");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("picks");
        QTest::newRow("收入") << Book::Income << "收入" << 100 << 0 << QStringList();
        QTest::newRow("支出") << Book::Expense << "支出" << 100 << 0 << QStringList();
        QTest::newRow("考勤 names") << Book::Attendance << "出勤" << 80 << 2 << QStringList{"张三", "李四"};
        QTest::newRow("考勤 kinds") << Book::Attendance << "出勤" << 80 << 4 << kKinds;
        QTest::newRow("财产") << Book::Property << "财产" << 90 << 6 << QStringList{"张三", "李四"};
        QTest::newRow("职工") << Book::Staff << "职工" << 70 << 3 << QStringList{"男", "女"};
    }

    void booksTakeTheirTableWidthAndPickLists()
    {
        QFETCH(Book, book);
        QFETCH(QString, table);
        QFETCH(int, width);
        QFETCH(int, column);
        QFETCH(QStringList, picks);
        open();
        TCompanyBooks books(*m_data);
        books.switchTo(book);
        QCOMPARE(m_data->ADODataSet2->commandText(), QStringLiteral("select * from ") + table);
        const auto& columns = books.DBGrid1->tableModel()->columns();
        QCOMPARE(columns.size(), m_data->ADODataSet2->fieldCount());
        for (const auto& c : columns)
            QCOMPARE(c.width, width);
        int withPicks = 0;
        for (const auto& c : columns)
            withPicks += c.pickList.isEmpty() ? 0 : 1;
        if (column > 0)
            QCOMPARE(pickList(books, column), picks);
        else
            QCOMPARE(withPicks, 0);
    }

    // If a switch added to the lists instead of replacing them, the second one would give 张三, 李四,
    // 张三, 李四. The detour over the staff book checks the same after the columns have belonged to
    // another table.
    void pickListsHoldEachValueOnceAfterTwoSwitches()
    {
        open();
        TCompanyBooks books(*m_data);
        books.switchTo(Book::Attendance);
        books.switchTo(Book::Attendance);
        QCOMPARE(pickList(books, 2), (QStringList{"张三", "李四"}));
        QCOMPARE(pickList(books, 4), kKinds);
        books.switchTo(Book::Staff);
        books.switchTo(Book::Attendance);
        QCOMPARE(pickList(books, 2), (QStringList{"张三", "李四"}));
        // The statistics window closes the staff when it goes; the names come back all the same.
        m_data->ADODataSet5->close();
        books.switchTo(Book::Attendance);
        QCOMPARE(pickList(books, 2), (QStringList{"张三", "李四"}));
    }

    void noStaffGivesNoNamesButTheKinds()
    {
        m_folder->exec("delete from 职工");
        open();
        TCompanyBooks books(*m_data);
        books.switchTo(Book::Attendance);
        QCOMPARE(pickList(books, 2), QStringList());
        QCOMPARE(pickList(books, 4), kKinds);
        // With the staff dataset closed as well as empty, the staff book must still offer its
        // fixed 男 and 女.
        m_data->ADODataSet5->close();
        books.switchTo(Book::Staff);
        QCOMPARE(pickList(books, 3), (QStringList{"男", "女"}));
    }

    void showingTheTabSelectsIncomeAndMenuCommandsBringItToFront()
    {
        open();
        QTabWidget tabs;
        auto* vehicles = new QWidget;
        auto* books = new TCompanyBooks(*m_data);
        // The tab widget takes ownership of both pages, so they are deleted with it at the end of
        // the test, while m_data still lives.
        tabs.addTab(vehicles, QStringLiteral("出租车管理"));
        tabs.addTab(books, QStringLiteral("公司管理"));
        connect(books, &TCompanyBooks::frontRequested, &tabs, [&] { tabs.setCurrentWidget(books); });
        tabs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tabs));

        // "职工…" from the vehicle tab ends on the staff book.
        books->showStaff();
        // Coming to the front shows the tab, and showing it selects the income book. Both checks
        // together prove that the staff book is what remains after that.
        QCOMPARE(tabs.currentWidget(), books);
        QCOMPARE(books->currentBook(), Book::Staff);
        QCOMPARE(m_data->ADODataSet2->commandText(), QStringLiteral("select * from 职工"));

        // Back to the vehicles and to the books again: the income book.
        tabs.setCurrentIndex(0);
        tabs.setCurrentIndex(1);
        QCOMPARE(books->currentBook(), Book::Income);

        // While the tab is in front a command only switches.
        books->showAttendance();
        QCOMPARE(books->currentBook(), Book::Attendance);
    }

    void switchingDiscardsTheRowBeingEdited()
    {
        open();
        TCompanyBooks books(*m_data);
        books.switchTo(Book::Income);
        Dataset& book = *m_data->ADODataSet2;
        // The new row with 55 is never posted. Had the switch saved it, the dataset and the table
        // would each hold 2 rows instead of the 1 from init.
        book.append();
        book.setFieldValue(QStringLiteral("收入金额"), 55);
        books.switchTo(Book::Expense);
        books.switchTo(Book::Income);
        QCOMPARE(m_data->ADODataSet2->recordCount(), 1);
        QCOMPARE(m_folder->scalar("select count(*) from 收入").toInt(), 1);
    }

    void statisticsThenTheTabInFront()
    {
        open();
        QTabWidget tabs;
        tabs.addTab(new QWidget, QStringLiteral("出租车管理"));
        auto* books = new TCompanyBooks(*m_data);
        tabs.addTab(books, QStringLiteral("公司管理"));
        connect(books, &TCompanyBooks::frontRequested, &tabs, [&] { tabs.setCurrentWidget(books); });
        tabs.show();
        ModalAnswerer answerer;
        QString staffCount;
        // The handler must be in place before showStatistics, because it runs and closes the
        // window during that call. The label is copied while the window is up and compared once
        // the call has returned.
        answerer.handle([&](QWidget* shown) {
            QCOMPARE(shown, books->statisticsWindow());
            staffCount = books->statisticsWindow()->Label1->text();
            shown->close();
        });
        books->showStatistics();
        QCOMPARE(staffCount, QStringLiteral("职工总数 2人"));
        QCOMPARE(tabs.currentWidget(), books);
        QCOMPARE(books->currentBook(), Book::Income);
    }
};

QTEST_MAIN(TestCompanyBooks)
#include "tst_companybooks.moc"
