// SPDX-License-Identifier: GPL-2.0-or-later
#include "chinesefonts.h"
#include "dataset.h"
#include "modalanswerer.h"
#include "pdftext.h"
#include "printing.h"
#include "report.h"
#include "textprintout.h"

#include <QAction>
#include <QDir>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

// Printing without a dialog: the message when no printer is installed, and PDF files in the
// folder of TAXI_PRINT_TO_PDF.
class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void noPrinterIsSaid();
    void reportPrintsToPdfFolder();
    void plainTextPrintsToPdfFolder();
    void previewPrintsWithoutDialog();
    void documentNamesBecomeFileNames_data();
    void documentNamesBecomeFileNames();
    void listsPrintOnA4_data();
    void listsPrintOnA4();

private:
    QTemporaryDir m_out;
};

void TestPrinting::initTestCase()
{
    ChineseFonts::install();
    QVERIFY(m_out.isValid());
}

// Runs after each test and each data row. A variable left set would send the next print to a
// folder meant for another test, and in noPrinterIsSaid() it would stand in for the missing
// printer.
void TestPrinting::cleanup()
{
    qunsetenv("TAXI_PRINT_TO_PDF");
}

void TestPrinting::noPrinterIsSaid()
{
    // With a printer installed the message would not come and the page could really be printed.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer installed");
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    QTextDocument document(QStringLiteral("尾号查询"));
    QVERIFY(!Printing::printDocument(document, QStringLiteral("尾号查询")));
    // Exactly one box: the failure is reported by printDocument() itself, and its false result
    // needs no further message from the caller.
    QCOMPARE(answerer.shown().size(), 1);
    QVERIFY(answerer.shown().first().text.contains(QStringLiteral("没有安装打印机")));
    QCOMPARE(answerer.shown().first().caption, QStringLiteral("打印"));
    QCOMPARE(answerer.shown().first().icon, QMessageBox::Warning);
}

void TestPrinting::reportPrintsToPdfFolder()
{
    // The folder is not created here, so printing has to make it.
    const QString folder = m_out.filePath(QStringLiteral("printed"));
    qputenv("TAXI_PRINT_TO_PDF", folder.toLocal8Bit());
    Report report;
    report.load(QStringLiteral(FIXTURES "/list.frf"));
    // A data band over a missing dataset is the one failure a report print can meet.
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    QVERIFY(!report.print(QStringLiteral("清单")));
    QVERIFY(answerer.texts().value(0).contains(QStringLiteral("cars")));
    // A print that fails must leave no file behind, and the successful prints below count on the
    // plain name being free.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("清单.pdf"))));

    // An empty dataset prints the title and summary alone.
    report.setText(QStringLiteral("Title"), QStringLiteral("粤A12345的驾驶员"));
    Dataset none(QStringLiteral("cars"));
    report.setDataset(QStringLiteral("cars"), &none);
    QVERIFY(report.print(QStringLiteral("清单")));
    // The same name again: the second print goes to "清单 (2).pdf" and does not replace the first
    // file.
    QVERIFY(report.print(QStringLiteral("清单")));
    const QString first = QDir(folder).filePath(QStringLiteral("清单.pdf"));
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("清单 (2).pdf"))));
    const QString text = pdfText(first);
    QVERIFY2(text.contains(QStringLiteral("粤A12345的驾驶员")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("共 0 辆")));
}

void TestPrinting::plainTextPrintsToPdfFolder()
{
    qputenv("TAXI_PRINT_TO_PDF", m_out.path().toLocal8Bit());
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("宋体"), 11));
    document.setPlainText(QStringLiteral("报停车辆\n粤A12345\t张三\n粤B67890\t李四"));
    QVERIFY(Printing::printDocument(document, QStringLiteral("报停车辆")));
    const QString text = pdfText(m_out.filePath(QStringLiteral("报停车辆.pdf")));
    // The text is looked for piece by piece, because tabs and line breaks need not survive in what
    // is read back from a PDF.
    QVERIFY2(text.contains(QStringLiteral("报停车辆")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("粤A12345")));
    QVERIFY(text.contains(QStringLiteral("李四")));
}

void TestPrinting::previewPrintsWithoutDialog()
{
    // A folder of its own, so files from the other tests cannot be taken for the one printed here.
    const QString folder = m_out.filePath(QStringLiteral("from-preview"));
    qputenv("TAXI_PRINT_TO_PDF", folder.toLocal8Bit());
    Report report;
    report.load(QStringLiteral(FIXTURES "/list.frf"));
    Dataset none(QStringLiteral("cars"));
    report.setDataset(QStringLiteral("cars"), &none);

    ModalAnswerer answerer;
    // preview() returns only once its window is closed, so the handler is set up first, triggers
    // the print action and then closes the window. The pending count checked below shows that it
    // ran.
    answerer.handle([](QWidget* preview) {
        auto* print = preview->findChild<QAction*>(QStringLiteral("print"));
        QVERIFY(print);
        print->trigger();
        preview->close();
    });
    report.preview(Report::Zoom | Report::Print | Report::Close);
    QCOMPARE(answerer.pending(), 0);
    // Named after the template's title.
    QVERIFY(pdfText(QDir(folder).filePath(QStringLiteral("车辆清单.pdf"))).contains(QStringLiteral("模板中的标题")));
}

void TestPrinting::documentNamesBecomeFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << QStringLiteral("收据") << QStringLiteral("收据.pdf");
    // Each character that cannot stand in a file name becomes one underscore: / and : give two
    // here.
    QTest::newRow("slashes") << QStringLiteral("粤A/123:4") << QStringLiteral("粤A_123_4.pdf");
    QTest::newRow("empty") << QString() << QStringLiteral("打印.pdf");
}

void TestPrinting::documentNamesBecomeFileNames()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    // A new folder for each row, so no earlier file can bring in a number such as " (2)".
    QTemporaryDir folder;
    QCOMPARE(Printing::pdfPathFor(folder.path(), name), QDir(folder.path()).filePath(file));
}

void TestPrinting::listsPrintOnA4_data()
{
    QTest::addColumn<int>("leftOnPrinter");  // a QPageSize id; -1: as the program starts
    QTest::addColumn<QString>("paper");      // as pdfinfo names it
    // Has to stay the first row: it checks the printer's paper before any row has changed it.
    QTest::newRow("as the program starts") << -1 << "A4";
    QTest::newRow("after a receipt of its own size") << int(QPageSize::Custom) << "A4";
    QTest::newRow("a standard paper the clerk chose") << int(QPageSize::A5) << "A5";
}

void TestPrinting::listsPrintOnA4()
{
    QFETCH(int, leftOnPrinter);
    QFETCH(QString, paper);
    // This is a reference to the printer the program goes on using, so a paper set here is still
    // in force when TextPrintout::print() runs, as it would be after a receipt.
    QPrinter& printer = Printing::currentPrinter();
    if (leftOnPrinter == -1)
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    else if (leftOnPrinter == QPageSize::Custom)
        printer.setPageSize(QPageSize(QSizeF(241, 93), QPageSize::Millimeter, {}, QPageSize::ExactMatch));
    else
        printer.setPageSize(QPageSize(QPageSize::PageSizeId(leftOnPrinter)));
    QTemporaryDir folder;
    qputenv("TAXI_PRINT_TO_PDF", folder.path().toLocal8Bit());
    QVERIFY(TextPrintout::print({QStringLiteral("到期车辆"), QStringLiteral("粤A12345")}, TextPrintout::songFont(14),
                                QStringLiteral("到期车辆")));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {QDir(folder.path()).filePath(QStringLiteral("到期车辆.pdf"))});
    QVERIFY(info.waitForFinished(20000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // pdfinfo writes the paper's name in brackets after the measurements, so the search is for
    // "(A4)" or "(A5)".
    QVERIFY2(out.contains(QStringLiteral("(%1)").arg(paper)), qPrintable(out));
    // The printer outlives the row, so the paper is put back for whatever prints next.
    printer.setPageSize(QPageSize(QPageSize::A4));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
