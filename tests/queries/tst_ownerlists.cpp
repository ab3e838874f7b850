// SPDX-License-Identifier: GPL-2.0-or-later
// The tail-number query and the laid-up list on the shared query, and their printouts.
#include "chinesefonts.h"
#include "data1.h"
#include "datagrid.h"
#include "modalanswerer.h"
#include "pdftext.h"
#include "tailnumberquery.h"
#include "laidupvehicles.h"
#include "testfolder.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Gives the plates from column 0 in code-unit order, so a comparison doesn't depend on the order
// in which the query returns its rows. Expected lists must be written in that order too: 鲁A10012,
// then 鲁A1002B, then 鲁A10112.
QStringList sortedPlates(const Dataset& query)
{
    QStringList plates;
    for (int r = 0; r < query.recordCount(); ++r)
        plates << query.value(r, 0).toString();
    plates.sort();
    return plates;
}

// Text lines of a PDF with runs of blanks squeezed, empty lines dropped.
QStringList printedLines(const QString& path)
{
    QStringList lines;
    for (const QString& line : pdfText(path).split(QLatin1Char('\n')))
        if (!line.simplified().isEmpty())
            lines << line.simplified();
    return lines;
}
} // namespace

// Each test gets a new register folder and a new TData1, and calls the windows' slots directly.
// Results are read back from the shared query, the labels, the grid or the PDF.
class TestOwnerLists : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;
    // Built on the location of m_folder, so it has to go before the folder does.
    std::unique_ptr<TData1> m_data;
    // Lives as long as the test object, so PDFs of earlier tests are still there. Each printing
    // test therefore takes a subfolder name of its own.
    QTemporaryDir m_pdfs;

    // Points printing at a subfolder that is named but not created here. A test can thus tell from
    // its absence that nothing was printed.
    QString printTo(const QString& name)
    {
        const QString folder = m_pdfs.filePath(name);
        qputenv("TAXI_PRINT_TO_PDF", folder.toLocal8Bit());
        return folder;
    }

private slots:
    void initTestCase() { ChineseFonts::install(); }

    void init()
    {
        m_folder = std::make_unique<TestFolder>();
        TestFolder& f = *m_folder;
        f.addVehicle(QStringLiteral("鲁A10010"), {}, {{"车主姓名", "张三"}, {"电话", "0531-1"}, {"手机", "13900000001"}});
        f.addVehicle(QStringLiteral("鲁A10012"), {}, {{"车主姓名", "李四"}, {"手机", "13900000002"}});
        // The only vehicle laid up, so the laid-up list has one row.
        f.addVehicle(QStringLiteral("鲁A10112"), {}, {{"车主姓名", "王五"}, {"报停", true}});
        // Its last digit is 2 but a letter follows, so tail 2 must not find it.
        f.addVehicle(QStringLiteral("鲁A1002B"), {}, {{"车主姓名", "赵六"}});
        m_data = std::make_unique<TData1>(f.dataLocation());
    }

    void cleanup()
    {
        // Keeps the print folder of one test from carrying over into the next.
        qunsetenv("TAXI_PRINT_TO_PDF");
        m_data.reset();
        m_folder.reset();
    }

    void tailNumber_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QStringList>("plates");
        QTest::newRow("digit 0") << QStringLiteral("0") << QStringList{"鲁A10010"};
        QTest::newRow("digit 2, not the plate ending in a letter") << QStringLiteral("2") << QStringList{"鲁A10012", "鲁A10112"};
        QTest::newRow("12") << QStringLiteral("12") << QStringList{"鲁A10012", "鲁A10112"};
        QTest::newRow("empty box: every vehicle") << QString() << QStringList{"鲁A10010", "鲁A10012", "鲁A1002B", "鲁A10112"};
        QTest::newRow("nothing found") << QStringLiteral("7") << QStringList();
    }

    void tailNumber()
    {
        QFETCH(QString, tail);
        QFETCH(QStringList, plates);
        TForm4 window(*m_data);
        window.FormShow();
        window.ComboBox1->setEditText(tail);
        window.Button1Click();
        QCOMPARE(sortedPlates(*m_data->dqsql), plates);
        QCOMPARE(m_data->dqsql->fieldNames(), (QStringList{"车号", "车主姓名", "电话", "手机"}));
        QCOMPARE(window.Label2->text(), QStringLiteral("查到的车辆数: %1 辆").arg(plates.size()));
        // A second showing starts with an empty grid but keeps the count.
        window.FormShow();
        // FormShow closes the shared query left open by the search, while the label is left alone.
        QVERIFY(!m_data->dqsql->isOpen());
        QCOMPARE(window.Label2->text(), QStringLiteral("查到的车辆数: %1 辆").arg(plates.size()));
    }

    // What the clerk types is the end of a plate, letter for letter: % and _ match only themselves.
    void tailWildcardsAreLiteral_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QStringList>("plates");
        // As a wildcard pattern, %3 would find all four plates added by the test, since each ends
        // in 3. Taken literally it finds one.
        QTest::newRow("%") << QStringLiteral("%3") << QStringList{"鲁A1%3"};
        QTest::newRow("_") << QStringLiteral("_3") << QStringList{"鲁A1_3"};
        // The tail is two characters, a backslash and 3. If the backslash were read as an escape,
        // the tail would shrink to 3 and match all four added plates.
        QTest::newRow("backslash") << QStringLiteral("\\3") << QStringList{"鲁A1\\3"};
        // As a wildcard this would match every plate; no plate ends in a percent sign, so nothing
        // is found.
        QTest::newRow("% alone") << QStringLiteral("%") << QStringList();
    }
    void tailWildcardsAreLiteral()
    {
        QFETCH(QString, tail);
        QFETCH(QStringList, plates);
        // Added after init() has built m_data; the search still finds them because it runs on the
        // click.
        for (const char* plate : {"鲁A1%3", "鲁A1_3", "鲁A1\\3", "鲁A1023"})
            m_folder->addVehicle(QString::fromUtf8(plate));
        TForm4 window(*m_data);
        window.ComboBox1->setEditText(tail);
        window.Button1Click();
        QCOMPARE(sortedPlates(*m_data->dqsql), plates);
    }

    void tailPrintoutHasTheNewDigitAboveTheOldRows()
    {
        const QString folder = printTo(QStringLiteral("tail"));
        TForm4 window(*m_data);
        window.FormShow();
        window.Button2Click(); // before any query: nothing
        QVERIFY(!QDir(folder).exists());
        window.ComboBox1->setEditText(QStringLiteral("0"));
        window.Button1Click();
        // The box changes without a new search. The heading takes 5 from the box at printing time,
        // while the row is still 鲁A10010, found for 0.
        window.ComboBox1->setEditText(QStringLiteral("5"));
        window.Button2Click();
        QCOMPARE(printedLines(QDir(folder).filePath(QStringLiteral("尾号车辆.pdf"))),
                 (QStringList{"车牌号尾数是 5 的车辆有：", "车号 车主姓名 手机 电话", "鲁A10010 张三 13900000001 0531-1"}));
    }

    void emptyTailPrintoutHoldsHeadingAndColumnsOnly()
    {
        const QString folder = printTo(QStringLiteral("tail-empty"));
        TForm4 window(*m_data);
        window.ComboBox1->setEditText(QStringLiteral("7"));
        // The search leaves an open result with no rows, which does print, unlike the case where
        // no search was made.
        window.Button1Click();
        window.Button2Click();
        QCOMPARE(printedLines(QDir(folder).filePath(QStringLiteral("尾号车辆.pdf"))),
                 (QStringList{"车牌号尾数是 7 的车辆有：", "车号 车主姓名 手机 电话"}));
    }

    void laidUpHeadingCountsTheRows_data()
    {
        QTest::addColumn<bool>("noneLaidUp");
        QTest::addColumn<QString>("heading");
        QTest::newRow("one") << false << QStringLiteral("所有报停车辆  共1 辆");
        QTest::newRow("none") << true << QStringLiteral("所有报停车辆  共0 辆");
    }

    void laidUpHeadingCountsTheRows()
    {
        QFETCH(bool, noneLaidUp);
        QFETCH(QString, heading);
        if (noneLaidUp) {
            // Clears the mark on every vehicle, so the expected count drops from 1 to 0. The next
            // test starts from a new folder and has its laid-up vehicle again.
            m_folder->exec(QStringLiteral("update 车辆 set 报停 = ?"), {false});
        }
        TForm6 window(*m_data);
        window.listLaidUpVehicles();
        QCOMPARE(window.Label1->text(), heading);
        QCOMPARE(window.DBGrid1->model()->rowCount(), noneLaidUp ? 0 : 1);
    }

    void laidUpPrintout()
    {
        const QString folder = printTo(QStringLiteral("laidup"));
        TForm6 window(*m_data);
        ModalAnswerer answerer;
        // Queued before the window is shown, because showLaidUpVehicles() returns only once the
        // window is closed. The handler prints and closes it from inside that call.
        answerer.handle([&window](QWidget* shown) {
            QCOMPARE(shown, &window);
            window.Button1Click();
            window.close();
        });
        window.showLaidUpVehicles();
        // Proves the handler was used, so the window really was shown.
        QCOMPARE(answerer.pending(), 0);
        // An empty mobile and telephone leave only their blanks behind.
        QCOMPARE(printedLines(QDir(folder).filePath(QStringLiteral("报停车辆.pdf"))),
                 (QStringList{"报停车辆：", "车号 车主姓名 手机 电话", "鲁A10112 王五"}));
    }
};

QTEST_MAIN(TestOwnerLists)
#include "tst_ownerlists.moc"
