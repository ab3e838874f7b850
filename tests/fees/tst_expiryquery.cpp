// SPDX-License-Identifier: GPL-2.0-or-later
// The expiry query: latest 止计日 per plate before the date (voided payments aside), the 90-day
// maintenance rule, the laid-up memo on the shared vehicle dataset, and the plain-text printout.
#include "chinesefonts.h"
#include "data1.h"
#include "dateformat.h"
#include "modalanswerer.h"
#include "pdftext.h"
#include "programfolder.h"
#include "expiryquery.h"
#include "receiptnumbers.h"
#include "testfolder.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Only plate, kind and end date matter to the query; the start, 27 days earlier, and the amount
// are filler.
void addFee(TestFolder& f, const QString& plate, const QString& kind, const QDate& end)
{
    f.exec("insert into 买费 (车号, 起计日, 止计日, 金额, 费别) values (?, ?, ?, 350, ?)",
           {plate, end.addDays(-27), end, kind});
}

// The result as "plate date" pairs, sorted, so the engine's order does not matter.
QStringList resultRows(const Dataset& result)
{
    // Column 0 is the plate and column 1 the date, whatever the item asked for. ISO dates make the
    // text independent of the regional format.
    QStringList rows;
    for (int r = 0; r < result.recordCount(); ++r)
        rows << result.value(r, 0).toString() + QLatin1Char(' ') + result.value(r, 1).toDate().toString(Qt::ISODate);
    rows.sort();
    return rows;
}

// Trims the ends and turns each run of blanks into one, so the spacing between the columns of the
// PDF text does not matter.
QString squeezed(const QString& text)
{
    return text.simplified();
}
} // namespace

class TestTfdq : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TData1> m_data;
    std::unique_ptr<Tfdq> m_window;
    // Shared by all tests of the run, unlike the members above, so each printout needs a folder
    // name of its own.
    QTemporaryDir m_pdfs;

    // Sets the text as if typed, because some tests ask for items that are not in the list. The
    // result replaces the one before in m_data->dqsql.
    void query(const QString& item, const QDate& date)
    {
        m_window->ComboBox1->setEditText(item);
        m_window->DateTimePicker1->setDate(date);
        m_window->Button1Click();
    }

private slots:
    void initTestCase() { ChineseFonts::install(); }

    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        TestFolder& f = *m_folder;
        // The list file and the program folder must be in place before FormShow(), which fills the
        // items.
        f.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
        ProgramFolder::setPath(f.path());
        f.addVehicle(QStringLiteral("鲁A10001"), {}, {{"报停", true}, {"二维日期", QDate(2004, 12, 31)}});
        f.addVehicle(QStringLiteral("鲁A10002"), {}, {{"二维日期", QDate(2005, 1, 1)}});
        f.addVehicle(QStringLiteral("鲁A10003"), {}, {{"二维日期", QDate(2004, 6, 1)}});
        f.addVehicle(QStringLiteral("鲁A10004"));
        f.addVehicle(QStringLiteral("鲁AB005"), {}, {{"报停", true}});
        // Ended 31 March and 28 February: due on 1 April, with 31 March as its expiry.
        addFee(f, QStringLiteral("鲁A10001"), QStringLiteral("规费"), QDate(2005, 3, 31));
        addFee(f, QStringLiteral("鲁A10001"), QStringLiteral("规费"), QDate(2005, 2, 28));
        // Paid up to 1 April itself: not due.
        addFee(f, QStringLiteral("鲁A10002"), QStringLiteral("规费"), QDate(2005, 3, 1));
        // The 1 March record alone would be before the date. The latest end per plate has to be
        // found first and compared afterwards, or this taxi would be listed.
        addFee(f, QStringLiteral("鲁A10002"), QStringLiteral("规费"), QDate(2005, 4, 1));
        // Never paid this kind: not listed.
        addFee(f, QStringLiteral("鲁A10003"), QStringLiteral("管理费"), QDate(2005, 1, 31));
        // A plate with no vehicle row: in the grid, never in the memo.
        addFee(f, QStringLiteral("鲁A99999"), QStringLiteral("规费"), QDate(2005, 1, 31));
        // Laid up, paid under its plate in another letter case.
        addFee(f, QStringLiteral("鲁Ab005"), QStringLiteral("规费"), QDate(2005, 3, 15));
        // Opened after the rows are stored, so that data and window start with all of them.
        m_data = std::make_unique<TData1>(f.dataLocation());
        m_window = std::make_unique<Tfdq>(*m_data);
        m_window->FormShow();
    }

    // Runs after a failed test as well. The environment variable and the program folder are
    // process-wide and would otherwise carry over into the next test.
    void cleanup()
    {
        qunsetenv("TAXI_PRINT_TO_PDF");
        m_window.reset();
        m_data.reset();
        m_folder.reset();
        ProgramFolder::setPath({});
    }

    void showFillsTheItemsAndClosesTheSharedQuery()
    {
        // Leaves the shared query open, so the last check can tell that FormShow() closed it.
        m_data->runOnSharedQuery(QStringLiteral("select 车号 from 车辆"));
        m_window->ComboBox1->setEditText(QStringLiteral("管理费"));
        m_window->FormShow();
        QStringList items;
        for (int i = 0; i < m_window->ComboBox1->count(); ++i)
            items << m_window->ComboBox1->itemText(i);
        // The two kinds come from mymc.txt; the separator and 二级维护 are added after them.
        QCOMPARE(items, (QStringList{"规费", "管理费", "---------", "二级维护"}));
        QCOMPARE(m_window->ComboBox1->currentText(), QStringLiteral("管理费"));
        QCOMPARE(m_window->DateTimePicker1->date(), QDate::currentDate());
        QVERIFY(!m_data->dqsql->isOpen());
    }

    void feeKindListsLatestEndBeforeTheDate()
    {
        query(QStringLiteral("规费"), QDate(2005, 4, 1));
        // 鲁A99999 has no vehicle row and is still listed, and 鲁Ab005 is spelled as in its fee, not
        // as in the register.
        QCOMPARE(resultRows(*m_data->dqsql),
                 (QStringList{"鲁A10001 2005-03-31", "鲁A99999 2005-01-31", "鲁Ab005 2005-03-15"}));
        QCOMPARE(m_data->dqsql->fieldNames(), (QStringList{"车号", "到期日"}));
        // The count is that of the result rows, the unknown plate included.
        QCOMPARE(m_window->Label3->text(), QStringLiteral("查到的车辆数: 3 辆"));
        QVERIFY(m_window->Button2->isEnabled());
        // Laid-up taxis found by plate whatever its letter case; the unknown plate never shows.
        QStringList memo = m_window->Memo1->toPlainText().split(QLatin1Char('\n'));
        // The first two lines are fixed. Only the plates after them are sorted, as their order
        // follows the result.
        QCOMPARE(memo.mid(0, 2), (QStringList{"到期车辆中 以下车辆报停:", "  "}));
        memo = memo.mid(2);
        memo.sort();
        QCOMPARE(memo, (QStringList{"鲁A10001", "鲁Ab005"}));
    }

    // A voided payment paid for nothing: the taxi is due by the payments that stand, and one whose
    // only payment of the kind was voided is not listed for it.
    void voidedPaymentPaysForNothing()
    {
        for (const auto& [plate, end] : {std::pair{QStringLiteral("鲁A10002"), QDate(2005, 4, 1)},
                                         std::pair{QStringLiteral("鲁Ab005"), QDate(2005, 3, 15)}})
            ReceiptNumbers::voidPayment(m_data->ADOConnection1,
                                        m_folder->scalar(QStringLiteral("select rowid from 买费 where 车号 = ? and 止计日 = ?"), {plate, end})
                                            .toLongLong(),
                                        QStringLiteral("重复收费"));
        query(QStringLiteral("规费"), QDate(2005, 4, 1));
        QCOMPARE(resultRows(*m_data->dqsql),
                 (QStringList{"鲁A10001 2005-03-31", "鲁A10002 2005-03-01", "鲁A99999 2005-01-31"}));
        QCOMPARE(m_window->Label3->text(), QStringLiteral("查到的车辆数: 3 辆"));
    }

    // Query after query, the memo names the laid-up taxis of the last result only, in the result's
    // order and as the result spells them, whichever letter case the register or the fees use.
    void memoFollowsEachQuery()
    {
        // Window and data are let go before the vehicle is added and built anew afterwards, so
        // that neither works from what it had loaded earlier.
        m_window.reset();
        m_data.reset();
        m_folder->addVehicle(QStringLiteral("鲁Ac006"), {}, {{"报停", true}, {"二维日期", QDate(2004, 1, 1)}});
        addFee(*m_folder, QStringLiteral("鲁AC006"), QStringLiteral("规费"), QDate(2005, 3, 20));
        m_data = std::make_unique<TData1>(m_folder->dataLocation());
        m_window = std::make_unique<Tfdq>(*m_data);
        m_window->FormShow();
        // Upper case, because the plates of the result are raised to it before the lookup.
        const QStringList laidUp{"鲁A10001", "鲁AB005", "鲁AC006"};
        const auto check = [&](const QString& item, int memoLines) {
            query(item, QDate(2005, 4, 1));
            QStringList expected{"到期车辆中 以下车辆报停:", "  "};
            const Dataset& result = *m_data->dqsql;
            // The expected lines are built by walking the result, which fixes both the order and
            // the spelling of the memo.
            for (int r = 0; r < result.recordCount(); ++r)
                if (laidUp.contains(result.value(r, 0).toString().toUpper()))
                    expected << result.value(r, 0).toString();
            QCOMPARE(m_window->Memo1->toPlainText().split(QLatin1Char('\n')), expected);
            // Without the two fixed lines. The count keeps the comparison above from passing on an
            // empty result.
            QCOMPARE(expected.size() - 2, memoLines);
        };
        // All three laid-up taxis have an overdue 规费. For 二级维护, 鲁AB005 has no date and 鲁A10003 is
        // overdue but not laid up, which leaves two. The third query shows that nothing of the
        // second stays behind.
        check(QStringLiteral("规费"), 3);
        check(QStringLiteral("二级维护"), 2); // 鲁A10001 and 鲁Ac006
        check(QStringLiteral("规费"), 3);
    }

    void vehicleDatasetStandsOnTheLastTaxiFound()
    {
        query(QStringLiteral("规费"), QDate(2005, 4, 1));
        const Dataset& result = *m_data->dqsql;
        QString lastKnown;
        // Each match overwrites the one before, so the last plate with a vehicle row remains.
        for (int r = 0; r < result.recordCount(); ++r)
            if (result.value(r, 0).toString() != QStringLiteral("鲁A99999"))
                lastKnown = result.value(r, 0).toString();
        // Letter case is ignored, since the register may spell the plate differently, as with
        // 鲁AB005 and 鲁Ab005.
        QCOMPARE(m_data->ADODataSet1->fieldValue(QStringLiteral("车号")).toString().toUpper(), lastKnown.toUpper());
    }

    void maintenanceAndItemText_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("rows");
        // The second column is the stored 二维日期 itself, not the day 90 days later.
        const QStringList overdue{"鲁A10001 2004-12-31", "鲁A10003 2004-06-01"};
        // 31 December is 91 days before 1 April, 1 January 90; no date is never due.
        QTest::newRow("maintenance") << QStringLiteral("二级维护") << overdue;
        QTest::newRow("blanks around maintenance") << QStringLiteral("  二级维护 ") << overdue;
        // A fee kind is taken as typed, blanks included.
        QTest::newRow("blank before a fee kind") << QStringLiteral(" 规费") << QStringList();
        // The separator can be chosen like an item; no fee has it as its kind, so the result is
        // empty.
        QTest::newRow("separator") << QStringLiteral("---------") << QStringList();
    }

    void maintenanceAndItemText()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, rows);
        query(item, QDate(2005, 4, 1));
        QCOMPARE(resultRows(*m_data->dqsql), rows);
        QCOMPARE(m_window->Label3->text(), QStringLiteral("查到的车辆数: %1 辆").arg(rows.size()));
    }

    void emptyResultKeepsOnlyTheFixedMemoLinesAndPrintsNothing()
    {
        // The folder does not exist yet, so its absence after Button2Click() shows that nothing
        // was printed.
        qputenv("TAXI_PRINT_TO_PDF", m_pdfs.filePath(QStringLiteral("none")).toLocal8Bit());
        query(QStringLiteral("---------"), QDate(2005, 4, 1));
        QCOMPARE(m_window->Memo1->toPlainText(), QStringLiteral("到期车辆中 以下车辆报停:\n  "));
        m_window->Button2Click();
        QVERIFY(!QDir(m_pdfs.filePath(QStringLiteral("none"))).exists());
    }

    void printoutListsTheRowsUnderTheHeading_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("column");
        QTest::newRow("fee kind") << QStringLiteral("规费") << QStringLiteral("到期日");
        QTest::newRow("maintenance") << QStringLiteral("二级维护") << QStringLiteral("二维日期");
    }

    void printoutListsTheRowsUnderTheHeading()
    {
        QFETCH(QString, item);
        QFETCH(QString, column);
        // A folder per row, such as fee_kind, so a PDF from an earlier row cannot be taken for
        // this one's.
        const QString folder = m_pdfs.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
        qputenv("TAXI_PRINT_TO_PDF", folder.toLocal8Bit());
        // Set before the query, as the heading is expected in this format: 2005-4-1, without
        // leading zeros.
        ShortDate::setFormat(QStringLiteral("yyyy-M-d"));
        query(item, QDate(2005, 4, 1));
        m_window->Button2Click();
        // Missing lines read as empty text through value(), so a printout that is too short fails
        // a comparison and does not index past the end.
        const QStringList lines = pdfText(QDir(folder).filePath(QStringLiteral("到期车辆.pdf"))).split(QLatin1Char('\n'));
        QCOMPARE(squeezed(lines.value(0)), QStringLiteral("2005-4-1 ") + item.trimmed() + QStringLiteral(" 到期车号"));
        QCOMPARE(squeezed(lines.value(1)), QStringLiteral("车号 ") + column);
        // Dates of the rows come out in the regional format, not the program's.
        const Dataset& result = *m_data->dqsql;
        for (int r = 0; r < result.recordCount(); ++r)
            QCOMPARE(squeezed(lines.value(2 + r)),
                     result.value(r, 0).toString() + QLatin1Char(' ') + RegionalDate::toText(result.value(r, 1).toDate()));
    }
};

QTEST_MAIN(TestTfdq)
#include "tst_expiryquery.moc"
