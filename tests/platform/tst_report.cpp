// SPDX-License-Identifier: GPL-2.0-or-later
#include "chinesefonts.h"
#include "dataset.h"
#include "dateformat.h"
#include "errors.h"
#include "modalanswerer.h"
#include "pdftext.h"
#include "printing.h"
#include "report.h"
#include "reportpreview.h"
#include "sql.h"
#include "testfolder.h"

#include <QAction>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {
// FIXTURES is a string literal given by the build, so the path is joined at compile time.
const QString listTemplate = QStringLiteral(FIXTURES "/list.frf");

// Presses 取消 on a progress window, as a user clicks it.
void pressCancel(QWidget* progress)
{
    // A failed QVERIFY returns from this helper alone. The long work then goes on uncancelled, and
    // the test that passed the helper on runs to its own checks.
    QVERIFY(qobject_cast<QProgressDialog*>(progress));
    // The buttons are found by their text at any depth. The click ends the loop at once, as it may
    // take the window and its buttons away, so QFAIL is reached just when no button matched.
    for (auto* button : progress->findChildren<QPushButton*>())
        if (button->text() == u"取消")
            return QTest::mouseClick(button, Qt::LeftButton);
    QFAIL("no 取消 on the progress window");
}

// The files in a folder, hidden ones too (a part of a file being written).
QStringList filesIn(const QString& folder)
{
    // Without QDir::Hidden a half-written file with a dot name would go unnoticed. Folders are
    // left out, so an empty list means no files, not an empty folder.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

// Drives Report from template to PDF, paper and preview, and reads the result back as PDF text.
// QtTest calls init() and cleanup() around each data row, so every row has a new database and a
// dataset not yet opened. The output folder m_out is shared by all rows, and files left there by
// one row are seen by the next.
class TestReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pdfCarriesFieldsAndNamedObjects();
    void dataBandOverflowsOntoNewPages_data();
    void dataBandOverflowsOntoNewPages();
    void namedObjects();
    void failedLoadKeepsPreviousTemplate_data();
    void failedLoadKeepsPreviousTemplate();
    void missingDatasetIsAnError();
    void previewShowsChosenButtons_data();
    void previewShowsChosenButtons();
    void stampCrossesEveryPage_data();
    void stampCrossesEveryPage();
    void longPrintoutCancelledLeavesNothing_data();
    void longPrintoutCancelledLeavesNothing();
    void longPrintoutPrintsEveryRow();
    void eventsGoOnWhileItWorks();

private:
    // Fills the vehicle table with `count` plates 粤A00001... and opens the dataset over it.
    void addCars(int count);
    // A report over `rows` numbered rows, each printed `copies` times in one data band, which also
    // holds the picture "Slow" whose drawing takes `slowMs` per row on paper.
    void makeLongReport(Report& report, int rows, int copies, int slowMs);

    // Declared before the dataset, so that the dataset, which reads the database inside this
    // folder, is destroyed first.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<Dataset> m_cars;
    // Lives as long as the test object. Tests that reuse a file name here must remove or overwrite
    // the older file themselves.
    QTemporaryDir m_out;
};

// A failure here makes QtTest skip all the test functions, so none of them checks the folder
// again.
void TestReport::initTestCase()
{
    ChineseFonts::install();
    QVERIFY(m_out.isValid());
}

// The dataset gets its connection and statement but stays closed: tests first add their rows or
// replace the statement, then open it. The date format is set through a static call and outlasts a
// test, so it is put back for every row.
void TestReport::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_cars = std::make_unique<Dataset>(QStringLiteral("cars"));
    m_cars->setConnection(Sql::openExisting(m_folder->dataFile(), QStringLiteral("report-test")));
    m_cars->setCommandText(QStringLiteral("select * from 车辆"));
    ShortDate::setFormat(QStringLiteral("yyyy-M-d"));
}

// The order matters: the dataset lets go of its connection, the connection is closed and removed,
// and then the folder with the database file goes.
void TestReport::cleanup()
{
    m_cars.reset();
    // The false keeps database() from opening the connection again. The handle is a temporary that
    // dies with this statement, so removeDatabase() finds no copy of it in use.
    QSqlDatabase::database(QStringLiteral("report-test"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("report-test"));
    m_folder.reset();
}

// Numbers are padded to five digits, so 7 gives 粤A00007. A count of 0 adds nothing and opens an
// empty dataset.
void TestReport::addCars(int count)
{
    for (int i = 1; i <= count; ++i)
        m_folder->addVehicle(QStringLiteral("粤A%1").arg(i, 5, 10, QLatin1Char('0')), {}, {});
    // Opened after the inserts, so that the query gives all the new rows.
    m_cars->open();
}

// Follows values from the database through the template into the PDF: a replaced title, dates in
// the short format, amounts, the row count and page numbers.
void TestReport::pdfCarriesFieldsAndNamedObjects()
{
    m_folder->addVehicle(QStringLiteral("粤A12345"), {}, {{QStringLiteral("入户日期"), QStringLiteral("2005-03-15")}});
    // This vehicle has no 入户日期, so the report also meets an empty date.
    m_folder->addVehicle(QStringLiteral("粤B67890"), {}, {});
    // Amounts live in another table; a computed column stands in for them here.
    m_cars->setCommandText(QStringLiteral("select 车号, 入户日期, case when 车号 like '粤A%' then 350.0 else 1250.5 "
                                          "end as 金额 from 车辆"));
    m_cars->open();
    // The same value, stored as 2005-03-15, must now come out as 2005年03月15日.
    ShortDate::setFormat(QStringLiteral("YYYY年MM月DD日"));

    Report report;
    report.load(listTemplate);
    report.setDataset(QStringLiteral("cars"), m_cars.get());
    report.setText(QStringLiteral("Title"), QStringLiteral("粤A的车辆"));
    const QString pdf = m_out.filePath(QStringLiteral("fields.pdf"));
    report.exportPdf(pdf);

    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("粤A的车辆")), qPrintable(text));
    // setText replaces the template's own title, it does not add to it.
    QVERIFY(!text.contains(QStringLiteral("模板中的标题")));
    QVERIFY(text.contains(QStringLiteral("粤A12345")));
    QVERIFY(text.contains(QStringLiteral("粤B67890")));
    QVERIFY(text.contains(QStringLiteral("2005年03月15日")));
    QVERIFY(text.contains(QStringLiteral("1250.5")));
    // The word boundaries keep 350 from matching inside a longer number, but "350.0" would still
    // pass, as a point is a boundary too. The next check rules that out.
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("\\b350\\b"))));
    QVERIFY(!text.contains(QStringLiteral("350.0")));
    QVERIFY(text.contains(QStringLiteral("共 2 辆")));
    // An expression naming no field is printed as written.
    QVERIFY(text.contains(QStringLiteral("第1页 共1页 [未知字段]")));
}

// Row counts are chosen at the edges of the page breaks. Both the rows and the summary after them
// need room, so the page count can grow without another row.
void TestReport::dataBandOverflowsOntoNewPages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pages");
    // The first page holds 7 rows under its title, later pages 9 under their header.
    QTest::newRow("none") << 0 << 1;
    QTest::newRow("first page full") << 7 << 2; // the summary no longer fits
    // 7 rows on the first page and 5 on the second, with room left for the summary.
    QTest::newRow("two pages") << 12 << 2;
    // 7 + 9 = 16 rows fill two pages, and the other 4 go on the third.
    QTest::newRow("three pages") << 20 << 3;
}

void TestReport::dataBandOverflowsOntoNewPages()
{
    QFETCH(int, rows);
    QFETCH(int, pages);
    addCars(rows);
    Report report;
    report.load(listTemplate);
    report.setDataset(QStringLiteral("cars"), m_cars.get());
    const QString pdf = m_out.filePath(QStringLiteral("overflow-%1.pdf").arg(rows));
    report.exportPdf(pdf);

    QCOMPARE(pdfPageCount(pdf), pages);
    const QString last = pdfText(pdf, pages);
    QVERIFY2(last.contains(QStringLiteral("共 %1 辆").arg(rows)), qPrintable(last));
    // arg() replaces every %1, so for three pages this looks for 第3页 共3页. The total has to be
    // known before the last page is drawn.
    QVERIFY(last.contains(QStringLiteral("第%1页 共%1页").arg(pages)));
    QCOMPARE(last.count(QStringLiteral("入户日期")), 1); // the header repeats on every page
    // The plate with the highest number shows that the last row was not lost at a page break: 12
    // rows must give 粤A00012. With no rows there is no plate to look for.
    if (rows > 0)
        QVERIFY(pdfText(pdf).contains(QStringLiteral("粤A%1").arg(rows, 5, 10, QLatin1Char('0'))));
    // The title belongs to the first page. When there is one page it is also the last, and the
    // title is rightly there.
    if (pages > 1)
        QVERIFY(!last.contains(QStringLiteral("模板中的标题")));
}

void TestReport::namedObjects()
{
    Report report;
    report.load(listTemplate);
    // Starts from an empty text: the first added line must not be preceded by a line break, the
    // second must be separated by one.
    report.setText(QStringLiteral("Title"), QString());
    report.addLine(QStringLiteral("Title"), QStringLiteral("第一行"));
    QCOMPARE(report.text(QStringLiteral("Title")), QStringLiteral("第一行"));
    report.addLine(QStringLiteral("Title"), QStringLiteral("第二行"));
    QCOMPARE(report.text(QStringLiteral("Title")), QStringLiteral("第一行\n第二行"));
    // An unknown name can be asked about without harm, but setting its text throws, so a misspelt
    // name does not pass silently.
    QVERIFY(!report.hasObject(QStringLiteral("Memo19")));
    QVERIFY_THROWS_EXCEPTION(AppError, report.setText(QStringLiteral("Memo19"), QStringLiteral("x")));
    // Nothing was set here, so the name comes from the loaded template.
    QCOMPARE(report.documentName(), QStringLiteral("车辆清单"));
}

// Each row gives the content of a template file and a part of the message that the error must
// contain.
void TestReport::failedLoadKeepsPreviousTemplate_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // Empty content stands for no file at all: the test then does not create one.
    QTest::newRow("missing") << QByteArray() << QStringLiteral("无法读取报表模板");
    QTest::newRow("not xml") << QByteArray("FRF\x01\x02") << QStringLiteral("第 1 行");
    QTest::newRow("bad band") << QByteArray("<report>\n<page width='10' height='10'>\n<band type='side' height='2'/>"
                                            "</page></report>")
                              << QStringLiteral("未知的 band 类型：side");
    QTest::newRow("no size") << QByteArray("<report><page width='10'/></report>") << QStringLiteral("缺少属性 height");
    // Text such as "inf" converts to a valid double, and infinity is not negative, so a check for
    // the sign alone would accept it.
    QTest::newRow("infinite size") << QByteArray("<report><page width='inf' height='10'/></report>")
                                   << QStringLiteral("属性 width 应为非负数：inf");
    // Every comparison with NaN is false, so a test like "less than 0" does not catch it either.
    QTest::newRow("NaN height") << QByteArray("<report><page width='10' height='10'><band type='title' height='nan'/>"
                                              "</page></report>")
                                << QStringLiteral("属性 height 应为非负数：nan");
}

void TestReport::failedLoadKeepsPreviousTemplate()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString path = m_out.filePath(QStringLiteral("broken.frf"));
    // All rows use this name in the shared folder. Without the removal, the "missing" row could
    // find a file left by an earlier run of the test.
    QFile::remove(path);
    if (!content.isEmpty()) {
        // The file object ends with this block, which closes the file and writes out its bytes
        // before the report loads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    Report report;
    report.load(listTemplate);
    try {
        report.load(path);
        // QFAIL returns from the test and throws nothing, so the handler below does not mistake it
        // for the expected error.
        QFAIL("a broken template was accepted");
    } catch (const AppError& e) {
        QVERIFY2(e.text().contains(message), qPrintable(e.text()));
    }
    // Both the file name and the objects must still be those of the good template, so a failed
    // load leaves no mixture of the two.
    QCOMPARE(report.fileName(), listTemplate);
    QVERIFY(report.hasObject(QStringLiteral("Title")));
}

// prepare() throws in two states: with no template loaded, and with a template whose dataset has
// not been set.
void TestReport::missingDatasetIsAnError()
{
    Report report;
    QVERIFY_THROWS_EXCEPTION(AppError, report.prepare());
    report.load(listTemplate);
    QVERIFY_THROWS_EXCEPTION(AppError, report.prepare());
}

// The flags travel as int and become PreviewButtons again in the test. exportPdf is expected in
// every row, even with no flag set.
void TestReport::previewShowsChosenButtons_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("zoom print close") << int(Report::Zoom | Report::Print | Report::Close)
                                      << QStringList{"zoomIn", "fitPage", "print", "close", "exportPdf"}
                                      << QStringList{"pageSetup"};
    QTest::newRow("all") << int(Report::Zoom | Report::Print | Report::PageSetup | Report::Close)
                         << QStringList{"zoomIn", "print", "pageSetup", "close", "exportPdf"} << QStringList{};
    QTest::newRow("export only") << 0 << QStringList{"exportPdf"} << QStringList{"zoomIn", "print", "close"};
}

void TestReport::previewShowsChosenButtons()
{
    QFETCH(int, buttons);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    addCars(12);
    Report report;
    report.load(listTemplate);
    report.setDataset(QStringLiteral("cars"), m_cars.get());

    // The handler has to be in place before preview() is called, as that call returns when the
    // window is closed.
    ModalAnswerer answerer;
    QStringList found, missing;
    int pages = 0;
    answerer.handle([&](QWidget* w) {
        auto* preview = qobject_cast<ReportPreview*>(w);
        QVERIFY(preview);
        QCOMPARE(preview->objectName(), QStringLiteral("ReportPreview"));
        // Copied out here because the window is finished by the time preview() returns.
        pages = preview->pageCount();
        // Names are sorted by whether an action exists, and judged after the window has closed: a
        // failed check inside the handler would return from the handler alone.
        for (const QString& name : shown + hidden)
            (preview->findChild<QAction*>(name) ? found : missing) << name;
        // Closes the window, which lets preview() return.
        preview->reject();
    });
    report.preview(Report::PreviewButtons::fromInt(buttons));
    // Nothing pending means the handler was used, so the lists below were really filled.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(pages, 2);
    for (const QString& name : shown)
        QVERIFY2(found.contains(name), qPrintable(name));
    for (const QString& name : hidden)
        QVERIFY2(missing.contains(name), qPrintable(name));
}

void TestReport::stampCrossesEveryPage_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("PDF") << u"pdf"_qs;
    QTest::newRow("printed") << u"print"_qs;
    QTest::newRow("preview") << u"preview"_qs;
}

// Whichever way the pages go out, each carries the stamp, drawn after the template's objects; a
// template loaded afterwards has none.
void TestReport::stampCrossesEveryPage()
{
    QFETCH(QString, way);
    // 12 rows make two pages, so the stamp is also checked on a page after the first.
    addCars(12);
    Report report;
    report.load(listTemplate);
    report.setDataset(QStringLiteral("cars"), m_cars.get());
    report.setStamp(QStringLiteral("样张 未收款"));
    const QString pdf = m_out.filePath(way + QStringLiteral("-stamp.pdf"));
    // QFile::copy() does not overwrite, so the printed way needs this name to be free.
    QFile::remove(pdf);
    if (way == u"pdf") {
        report.exportPdf(pdf);
    } else if (way == u"print") {
        QTemporaryDir printed;
        // With this variable set, print() writes a PDF into the folder, named after the document:
        // "stamp" gives stamp.pdf.
        qputenv("TAXI_PRINT_TO_PDF", printed.path().toLocal8Bit());
        QVERIFY(report.print(QStringLiteral("stamp")));
        // The environment belongs to the whole process, and later tests would print into a folder
        // that is gone.
        qunsetenv("TAXI_PRINT_TO_PDF");
        // Copied out before the temporary folder is deleted at the end of this block.
        QVERIFY(QFile::copy(printed.filePath(QStringLiteral("stamp.pdf")), pdf));
    } else {
        ModalAnswerer answerer;
        answerer.handle([&pdf](QWidget* preview) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            // The preview widget emits this signal when it wants its pages drawn. Emitting it with
            // a PDF printer sends the same drawing into a file that can be read back.
            emit preview->findChild<QPrintPreviewWidget*>()->paintRequested(&printer);
            qobject_cast<QDialog*>(preview)->reject();
        });
        report.preview(Report::Close);
        QCOMPARE(answerer.pending(), 0);
    }
    QCOMPARE(pdfPageCount(pdf), 2);
    for (int page = 1; page <= 2; ++page) {
        const QString text = pdfDrawnText(pdf, page);
        // Ending with the stamp shows it was drawn last. The plate check compares two truths:
        // 粤A00001 must be on page 1 and must not be on page 2.
        QVERIFY2(text.endsWith(QStringLiteral("样张未收款")) && text.contains(QStringLiteral("粤A00001")) == (page == 1),
                 qPrintable(text));
    }
    report.load(listTemplate);
    QCOMPARE(report.stamp(), QString());
    // prepare() works without a new setDataset(), so loading a template drops the stamp but keeps
    // the datasets.
    QVERIFY(report.prepare().first().stamp.isEmpty());
}


// Writes a template and loads it. Each copy is a text 5 wide, placed from x = 15 on: 4 copies
// stand at 15, 20, 25 and 30.
void TestReport::makeLongReport(Report& report, int rows, int copies, int slowMs)
{
    QString band;
    for (int c = 0; c < copies; ++c)
        band += QStringLiteral("<text x='%1' y='0' width='5' height='5' size='6'>[n]</text>").arg(15 + c * 5);
    QFile file(m_out.filePath(QStringLiteral("long.frf")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("<report title='长清单'><page width='210' height='297'>"
                              "<band type='data' height='5' dataset='numbers'>"
                              "<text x='0' y='0' width='15' height='5' size='8'>第[LINE#]行</text>%1"
                              "<picture name='Slow' x='190' y='0' width='5' height='5'/></band></page></report>")
                   .arg(band)
                   .toUtf8());
    // Closed by hand because the report reads the file by name further down, while this object
    // still exists.
    file.close();
    // The statement counts from 1 to `rows` without a table. The first row does not depend on the
    // limit, so 0 would still give one row.
    m_cars->setCommandText(QStringLiteral("with recursive t(n) as (select 1 union all select n + 1 from t where n < %1) "
                                          "select n from t")
                               .arg(rows));
    m_cars->open();
    report.load(file.fileName());
    report.setDataset(QStringLiteral("numbers"), m_cars.get());
    // slowMs is captured by value, as the drawing happens after this function has returned.
    report.setPicture(QStringLiteral("Slow"), [slowMs](QPainter&, const QRectF&, const QSizeF&) { QThread::msleep(slowMs); });
}

void TestReport::longPrintoutCancelledLeavesNothing_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("slowMs");
    // Cancelled while the pages are painted, and (the preview) while they are prepared.
    QTest::newRow("printed") << u"print"_qs << 4000 << 1 << 1;
    // 4000 rows at 1 ms each keep the painting busy for at least 4 seconds, time enough for the
    // progress window to be cancelled.
    QTest::newRow("PDF over an older file") << u"pdf"_qs << 4000 << 1 << 1;
    // 100000 rows with 36 copies make 3.6 million texts to prepare. No delay in drawing is needed,
    // as the work is to end before any page is painted.
    QTest::newRow("preview") << u"preview"_qs << 100000 << 36 << 0;
}

// 取消 on the progress window ends the work at once: nothing printed, no file and no part of one,
// an older file of the name as it was, no preview shown.
void TestReport::longPrintoutCancelledLeavesNothing()
{
    QFETCH(QString, way);
    QFETCH(int, rows);
    QFETCH(int, copies);
    QFETCH(int, slowMs);
    Report report;
    makeLongReport(report, rows, copies, slowMs);
    // A folder of its own for each row, so that its list of files can be compared exactly.
    QTemporaryDir folder;
    // This is also the name print() would use, taken from the template's title.
    const QString older = folder.filePath(QStringLiteral("长清单.pdf"));
    if (way == u"pdf") {
        QFile file(older);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("older");
    }
    ModalAnswerer answerer;
    answerer.handleProgress(pressCancel);
    if (way == u"print") {
        qputenv("TAXI_PRINT_TO_PDF", folder.path().toLocal8Bit());
        // Cancelling makes print() return false, while exportPdf() and preview() throw. The result
        // is kept until the variable is unset, as a failed QVERIFY returns at once.
        const bool printed = report.print();
        qunsetenv("TAXI_PRINT_TO_PDF");
        QVERIFY(!printed);
    } else if (way == u"pdf") {
        QVERIFY_THROWS_EXCEPTION(LongWork::Cancelled, report.exportPdf(older));
    } else {
        QVERIFY_THROWS_EXCEPTION(LongWork::Cancelled, report.preview(Report::Close));
    }
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.texts(), QStringList());
    if (way == u"pdf") {
        // An exact list: a part file beside the older one, even a hidden one, fails the test.
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("长清单.pdf")});
        QFile file(older);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("older"));
    } else {
        QCOMPARE(filesIn(folder.path()), QStringList());
    }
}

// Uncancelled, a printout long enough to show its progress window prints every row.
void TestReport::longPrintoutPrintsEveryRow()
{
    const int rows = 2000;
    Report report;
    makeLongReport(report, rows, 1, 1);
    QTemporaryDir folder;
    ModalAnswerer answerer;
    bool progressShown = false;
    // Notes that the window came and presses nothing, so the work runs to its end.
    answerer.handleProgress([&progressShown](QWidget* progress) { progressShown = qobject_cast<QProgressDialog*>(progress); });
    qputenv("TAXI_PRINT_TO_PDF", folder.path().toLocal8Bit());
    const bool printed = report.print();
    qunsetenv("TAXI_PRINT_TO_PDF");
    QVERIFY(printed);
    QVERIFY(progressShown);
    QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("长清单.pdf")});
    const QString text = pdfText(folder.filePath(QStringLiteral("长清单.pdf")));
    qsizetype at = 0;
    for (int row = 1; row <= rows; ++row) {
        // Each search starts at the previous hit, so the order of the rows is checked as well. 第1行
        // cannot match inside 第11行, and a miss ends the test before -1 is used as a start.
        at = text.indexOf(QStringLiteral("第%1行").arg(row), at);
        QVERIFY2(at >= 0, qPrintable(QString::number(row)));
    }
}

// While pages are prepared and painted, the program's timers fire (the main window's clock) and
// its windows repaint.
void TestReport::eventsGoOnWhileItWorks()
{
    Report report;
    makeLongReport(report, 100000, 4, 0);
    int ticks = 0;
    QTimer clock;
    // A timer of 0 ms fires whenever the event loop runs, so the ticks show whether the work lets
    // events through.
    clock.setInterval(0);
    connect(&clock, &QTimer::timeout, [&ticks] { ++ticks; });
    clock.start();
    LongWork work(QStringLiteral("打印"), Report::kPreparing);
    const QVector<PreparedPage> pages = report.prepare(work.stepper());
    QVERIFY(ticks > 0);
    // Counted anew, so that ticks from preparing do not count for painting.
    ticks = 0;
    // first() needs at least 200 pages. A page 297 high holds at most 59 bands of height 5, so
    // 100000 rows give 1695 pages or more.
    const QVector<PreparedPage> some = pages.first(200);
    Printing::writePdf(m_out.filePath(QStringLiteral("events.pdf")), report.documentName(), Report::painting(some, work));
    QVERIFY(ticks > 0);
}

// Makes a QApplication, which the preview and progress windows need.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
