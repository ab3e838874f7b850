// SPDX-License-Identifier: GPL-2.0-or-later
// A grid of money ends in a totals row: exact to the 分, kept up with the rows, under its columns.
#include "datagrid.h"
#include "money.h"
#include "sql.h"

#include <QAccessible>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// Drives a DataGrid over a Dataset backed by a database file and checks the totals strip below its
// cells. QTest calls init before each test and data row, giving it a fresh, empty pay table, and
// cleanup after it. A test then calls openPayments once, which fills the table, opens the dataset
// and builds the grid; a second call would drop the first grid without deleting it. Sums are read
// back as the strip's text, while the layout tests compare its geometry and painted pixels with
// the grid's columns.
class TestGridTotals : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    Dataset* m_set = nullptr;
    DataSource* m_source = nullptr;
    DataGrid* m_grid = nullptr;

    // A grid over payments of the given amounts (SQL literals), summing 金额.
    void openPayments(const QStringList& amounts)
    {
        // Each amount is pasted in as SQL text, so a case can pass NULL or a quoted word as well
        // as a number.
        for (const QString& amount : amounts)
            Sql::exec(m_db, QStringLiteral("insert into pay values ('浙A12345', %1, '包月')").arg(amount));
        m_set->open();
        m_grid = new DataGrid;
        m_grid->setDataSource(m_source);
        m_grid->showTotals({QStringLiteral("金额")}, Money::fenFromStored, Money::yuanText);
    }
    // Column 1 is 金额, the second column of the table and so of select *.
    QString total() const { return m_grid->totals()->textUnder(1); }

private slots:
    void init()
    {
        const QString path = m_dir.filePath(QStringLiteral("t.db"));
        // m_dir outlives the single test, so the file of the test before must go or create table
        // would meet an existing pay table.
        QFile::remove(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        m_db = Sql::openExisting(path, QStringLiteral("t"));
        Sql::exec(m_db, "create table pay (车号 TEXT, 金额 REAL, 费别 TEXT)");
        m_set = new Dataset(QStringLiteral("pay"));
        m_set->setConnection(m_db);
        m_set->setCommandText(QStringLiteral("select * from pay"));
        m_source = new DataSource(m_set, false);
    }
    void cleanup()
    {
        delete m_grid;
        // Cleared because a test that stops before openPayments would otherwise have cleanup
        // delete the same grid twice.
        m_grid = nullptr;
        delete m_source;
        delete m_set;
        m_db.close();
        // The member is itself a handle on the connection; unless it is let go first,
        // removeDatabase warns that the connection is still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("t"));
    }

    void sumsExactToTheFen_data()
    {
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("total");
        QTest::newRow("0.1+0.2") << QStringList{"0.1", "0.2"} << QStringLiteral("0.3");
        // Ten times 0.1 added as doubles gives 0.9999999999999999, so a plain floating sum could
        // miss the 1.
        QTest::newRow("many small") << QStringList(10, QStringLiteral("0.1")) << QStringLiteral("1");
        // In 分: 35060 - 61 + 10000 = 44999, shown as 449.99.
        QTest::newRow("refund") << QStringList{"350.6", "-0.61", "100"} << QStringLiteral("449.99");
        QTest::newRow("empty cell adds nothing") << QStringList{"12.5", "NULL"} << QStringLiteral("12.5");
        QTest::newRow("no rows") << QStringList{} << QStringLiteral("0");
        // One amount that can't be read makes the whole total unknown; it isn't skipped to show
        // 10.
        QTest::newRow("no amount") << QStringList{"10", "'十元'"} << QStringLiteral("(未知)");
    }
    void sumsExactToTheFen()
    {
        QFETCH(QStringList, amounts);
        QFETCH(QString, total);
        openPayments(amounts);
        QCOMPARE(this->total(), total);
        QCOMPARE(m_grid->totals()->textUnder(0), QString());
        QCOMPARE(m_grid->totals()->labelColumn(), 0);
    }

    void followsInsertPostDeleteAndClose()
    {
        openPayments({"0.1", "0.2"});
        m_set->append();
        m_set->setFieldValue(QStringLiteral("金额"), 0.05);
        m_set->post();
        QCOMPARE(total(), QStringLiteral("0.35"));
        m_set->moveTo(0);
        m_set->remove();
        // Row 0 held 0.1, so 0.2 + 0.05 is left.
        QCOMPARE(total(), QStringLiteral("0.25"));
        m_set->sort(QStringLiteral("金额"), Qt::DescendingOrder);
        QCOMPARE(total(), QStringLiteral("0.25"));
        m_set->close();
        QCOMPARE(total(), QStringLiteral("0"));
        m_set->open();
        // The total after reopening shows that the posted row and the removal both reached the
        // table.
        QCOMPARE(total(), QStringLiteral("0.25"));
    }

    // The strip stands between the cells and the scroll bar, and a column's x in it is the
    // column's x in the cells, however wide the columns and however far scrolled.
    void standsUnderTheAmountColumn()
    {
        openPayments({"0.1", "0.2"});
        m_grid->resize(340, 200);
        // The widths add up to 390 in a grid 340 wide, which forces the horizontal scroll bar to
        // appear.
        m_grid->setColumnWidth(0, 180);
        m_grid->setColumnWidth(1, 90);
        m_grid->setColumnWidth(2, 120);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid));
        GridTotals* strip = m_grid->totals();
        QVERIFY(strip->isVisible());
        QCOMPARE(QAccessible::queryAccessibleInterface(strip)->text(QAccessible::Name), QStringLiteral("合计"));
        QVERIFY(QAccessible::queryAccessibleInterface(strip)->text(QAccessible::Description).contains(QStringLiteral("0.3")));

        const QRect cells = m_grid->viewport()->geometry();
        QCOMPARE(strip->geometry().left(), cells.left());
        QCOMPARE(strip->geometry().width(), cells.width());
        // QRect::bottom() is the last row inside the rectangle, so the strip starts one pixel
        // below it.
        QCOMPARE(strip->geometry().top(), cells.bottom() + 1);
        QScrollBar* bar = m_grid->horizontalScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(strip->geometry().bottom() < bar->mapTo(m_grid, QPoint(0, 0)).y());

        // Ink only under the label column and the amount column.
        const auto inkIn = [strip](int from, int to) {
            const QImage image = strip->grab().toImage();
            const QRgb background = image.pixel(image.width() - 1, image.height() / 2);
            // A column partly scrolled out has bounds outside the image, so they are clamped; one
            // wholly out of view gives an empty range and counts as blank.
            for (int x = std::max(from, 0); x < std::min(to, image.width()); ++x)
                for (int y = 2; y < image.height(); ++y)
                    if (image.pixel(x, y) != background)
                        return true;
            return false;
        };
        const auto columnSpan = [this](int column) {
            const int x = m_grid->columnViewportPosition(column);
            return std::pair{x, x + m_grid->columnWidth(column)};
        };
        for (int scrolled : {0, 1}) {
            bar->setValue(scrolled ? bar->maximum() : 0);
            QCoreApplication::processEvents();
            // The label belongs in the leftmost column in view, but moves to column 2 when that is
            // the amount column, whose place the sum takes.
            const int label = m_grid->horizontalHeader()->logicalIndexAt(0) == 1 ? 2 : m_grid->horizontalHeader()->logicalIndexAt(0);
            QCOMPARE(strip->labelColumn(), label);
            const auto [amountFrom, amountTo] = columnSpan(1);
            QVERIFY(inkIn(amountFrom, amountTo));
            for (int other : {0, 2}) {
                const auto [from, to] = columnSpan(other);
                // Checks both ways: the label column must have ink and the other one must have
                // none.
                QCOMPARE(inkIn(from, to), other == label);
            }
        }
    }

    // A grid showing rows without an amount field (another book) has no totals row.
    void noAmountColumnNoStrip()
    {
        openPayments({"1"});
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid));
        QVERIFY(m_grid->totals()->isVisible());
        m_grid->setColumns({{QStringLiteral("车号")}, {QStringLiteral("费别")}});
        QVERIFY(!m_grid->totals()->isVisible());
        // With the strip hidden the cells get its height back, reaching down to the frame or to
        // the scroll bar if one shows.
        QCOMPARE(m_grid->viewport()->geometry().bottom() + 1, m_grid->height() - m_grid->frameWidth()
                 - (m_grid->horizontalScrollBar()->isVisible() ? m_grid->horizontalScrollBar()->height() : 0));
    }
};

QTEST_MAIN(TestGridTotals)
#include "tst_gridtotals.moc"
