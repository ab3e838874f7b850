/*
 * Checks the fee records window, Tfmoney, which lists the payments of the register's current
 * vehicle and prints their receipts again. Tests first put rows straight into 买费 with
 * addPayment(), then call openWindow(), which opens the data, moves to kPlate and shows the
 * window. After that they either edit the dataset behind the grid or press the reprint button with
 * replies already planned, and compare messages, stored values and the text of the exported PDF.
 */
#include "chinesefonts.h"
#include "datagrid.h"
#include "dateformat.h"
#include "errors.h"
#include "feerecordswindow.h"
#include "guardedapplication.h"
#include "pdftext.h"
#include "programfixture.h"
#include "sql.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QSysInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kPlate = QStringLiteral("粤A12345");
}

class TestFeeRecordsWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showingRereadsTheCurrentVehiclesPayments();
    void reprintedReceipt_data();
    void reprintedReceipt();
    void nothingToReprint_data();
    void nothingToReprint();
    void reprintNamesWhoTookThePayment_data();
    void reprintNamesWhoTookThePayment();
    void amountEditedInTheGrid_data();
    void amountEditedInTheGrid();

private:
    // Takes the fee kind as a QVariant so that data rows can pass on whatever value they hold.
    // Writing by SQL bypasses the checks made on edits, which lets tests store amounts such as
    // 120.004.
    void addPayment(const QString& plate, const QVariant& feeKind, double amount);
    void openWindow();
    void pressReprint()
    {
        runGuarded([&] { m_form->findChild<QPushButton*>(QStringLiteral("printButton"))->click(); });
    }

    std::unique_ptr<ProgramFixture> m_fixture;
    std::unique_ptr<Tfmoney> m_form;
    // Unlike the fixture, this directory is shared by all tests of the run, so PDF names include
    // the data tag to keep one row from reading another's file.
    QTemporaryDir m_out;
};

void TestFeeRecordsWindow::initTestCase()
{
    ChineseFonts::install();
}

// The register is not opened here but in openWindow(), leaving tests room to add payments or
// change dypj.frf first. The second vehicle is there to own payments the window must not show.
void TestFeeRecordsWindow::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("nothing planned")));
    m_fixture = std::make_unique<ProgramFixture>();
    m_fixture->folder.addVehicle(kPlate);
    m_fixture->folder.addVehicle(QStringLiteral("粤A11111"));
    m_fixture->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
}

// The window refers to data held by the fixture and therefore goes first.
void TestFeeRecordsWindow::cleanup()
{
    m_form.reset();
    m_fixture.reset();
}

void TestFeeRecordsWindow::addPayment(const QString& plate, const QVariant& feeKind, double amount)
{
    // The bound values follow the column order of 买费, amount before fee kind, which is not the
    // order of this method's parameters.
    m_fixture->folder.exec(QStringLiteral("insert into 买费 values (?, '2005-03-01', '2005-03-31', ?, ?, '2005-02-27')"),
                           {plate, amount, feeKind});
}

void TestFeeRecordsWindow::openWindow()
{
    TData1& data = m_fixture->openData();
    // The window shows the payments of whichever vehicle is current in ADODataSet1, so the
    // position is set before the window is built.
    QVERIFY(data.ADODataSet1->locate(QStringLiteral("车号"), kPlate));
    m_form = std::make_unique<Tfmoney>(data);
    m_form->show();
}

void TestFeeRecordsWindow::showingRereadsTheCurrentVehiclesPayments()
{
    addPayment(kPlate, QStringLiteral("规费"), 350);
    addPayment(QStringLiteral("粤A11111"), QStringLiteral("规费"), 120);
    openWindow();
    auto* grid = m_form->findChild<DataGrid*>(QStringLiteral("feeGrid"));
    const auto& columns = grid->tableModel()->columns();
    QStringList fields;
    for (const auto& column : columns)
        fields << column.field;
    QCOMPARE(fields, (QStringList{u"起计日"_qs, u"止计日"_qs, u"金额"_qs, u"费别"_qs, u"缴费日期"_qs}));
    // Index 3 is 费别, as the field list just compared confirms; its choices come from mymc.txt.
    QCOMPARE(columns[3].pickList, (QStringList{u"规费"_qs, u"管理费"_qs}));
    // Two payments are stored but one belongs to 粤A11111, so a single row proves the restriction
    // to the current vehicle.
    QCOMPARE(grid->model()->rowCount(), 1);

    // Booked by the fee payment window while this one was hidden.
    addPayment(kPlate, QStringLiteral("管理费"), 80);
    m_fixture->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("保险费")});
    m_form->hide();
    m_form->show();
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->tableModel()->columns()[3].pickList, QStringList{u"保险费"_qs});
}

// 0 is accepted as the lower bound and 10000000 refused as the upper one; 120.555 fails for its
// third decimal.
void TestFeeRecordsWindow::amountEditedInTheGrid_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("stored");
    QTest::newRow("120.5") << 120.5 << true;
    QTest::newRow("0") << 0.0 << true;
    QTest::newRow("negative") << -35.0 << false;
    QTest::newRow("a tenth of a 分") << 120.555 << false;
    QTest::newRow("ten million") << 10000000.0 << false;
}

// An amount a receipt could not state is refused when the row is stored; the row stays in edit.
void TestFeeRecordsWindow::amountEditedInTheGrid()
{
    QFETCH(double, amount);
    QFETCH(bool, stored);
    addPayment(kPlate, QStringLiteral("规费"), 350);
    openWindow();
    // Edits the dataset directly, not through the grid's cell editor, so the check is shown to sit
    // in post().
    Dataset& fees = *m_fixture->data->ADODataSet3;
    fees.edit();
    fees.setFieldValue(QStringLiteral("金额"), amount);
    if (stored) {
        fees.post();
        QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select 金额 from 买费")).toDouble(), amount);
        return;
    }
    // A refused post must throw, keep the row in edit so the entry can be corrected, and leave the
    // stored 350 untouched.
    QVERIFY_THROWS_EXCEPTION(AppError, fees.post());
    QVERIFY(fees.isEditing());
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select 金额 from 买费")).toDouble(), 350.0);
    fees.cancel();

    // Such an amount kept from before does not stop an edit of the row's other fields.
    m_fixture->folder.exec("update 买费 set 金额 = ?", {amount});
    m_form->hide();
    m_form->show();
    fees.edit();
    fees.setFieldValue(QStringLiteral("费别"), QStringLiteral("管理费"));
    fees.post();
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select 费别 from 买费")).toString(), QStringLiteral("管理费"));
}

void TestFeeRecordsWindow::reprintedReceipt_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("capitals");
    // Digits and capitals state the stored amount to the 分.
    QTest::newRow("whole") << 350.0 << u"￥350元"_qs << u"叁佰伍拾零元整"_qs;
    QTest::newRow("jiao") << 350.5 << u"￥350.5元"_qs << u"叁佰伍拾零元伍角整"_qs;
    QTest::newRow("120.5") << 120.5 << u"￥120.5元"_qs << u"壹佰贰拾零元伍角整"_qs;
    QTest::newRow("fen") << 120.05 << u"￥120.05元"_qs << u"壹佰贰拾零元零角伍分"_qs;
    // As a double, 0.29 times 100 is 28.999999999999996; cutting that off would give 28 分 and
    // print 捌分 instead of 玖分, so the amount has to be rounded.
    QTest::newRow("binary trap") << 0.29 << u"￥0.29元"_qs << u"零元贰角玖分"_qs;
    // Imported from elsewhere with a fraction of a 分: both lines state the same rounded amount.
    QTest::newRow("below the fen") << 120.004 << u"￥120元"_qs << u"壹佰贰拾零元整"_qs;
}

void TestFeeRecordsWindow::reprintedReceipt()
{
    QFETCH(double, amount);
    QFETCH(QString, digits);
    QFETCH(QString, capitals);
    addPayment(kPlate, QStringLiteral("规费"), amount);
    openWindow();
    // Set to a different format so that the comparison at the end shows the reprint itself puts
    // YYYY-MM-DD in place.
    ShortDate::setFormat(QStringLiteral("yyyy-M-d"));
    const QString pdf = m_out.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf);
    pressReprint();
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.texts().isEmpty());

    const QString text = pdfText(pdf);
    // A reprint states the full span of dates rather than a period number, and carries today's
    // date, not the payment date 2005-02-27.
    for (const QString& expected : {kPlate, digits, capitals, u"规费 (2005年03月01日 至 2005年03月31日)"_qs,
                                    QDate::currentDate().toString(u"yyyy年MM月dd日"_qs), u"顺达出租汽车公司"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
    QVERIFY(!text.contains(u"温馨提示"_qs));
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
}

// The name is printed only when accounts are on and the template has a place for it; either one
// missing leaves it out.
void TestFeeRecordsWindow::reprintNamesWhoTookThePayment_data()
{
    QTest::addColumn<bool>("accountsOn");
    QTest::addColumn<bool>("templateHasHandler");
    QTest::addColumn<bool>("shown");
    QTest::newRow("accounts on") << true << true << true;
    QTest::newRow("no accounts: the one-PC office sees no change") << false << true << false;
    QTest::newRow("a template without the value object prints as before") << true << false << false;
}

// The reprint names the clerk who took the payment, as recorded then, not the one reprinting it.
void TestFeeRecordsWindow::reprintNamesWhoTookThePayment()
{
    QFETCH(bool, accountsOn);
    QFETCH(bool, templateHasHandler);
    QFETCH(bool, shown);
    // The session identity outlives this test, so the guard resets it even when a failed check
    // returns early.
    const auto restore = qScopeGuard([] { Sql::setSessionIdentity(QString(), QSysInfo::machineHostName()); });
    // The identity at the time of the insert is the one recorded. Switching to liqiang afterwards
    // makes the person reprinting differ from the one who took the payment.
    Sql::setSessionIdentity(QStringLiteral("wangfang"), QStringLiteral("收费一号机"));
    addPayment(kPlate, QStringLiteral("规费"), 350);
    Sql::setSessionIdentity(QStringLiteral("liqiang"), QStringLiteral("收费二号机"));
    if (!templateHasHandler) {
        QFile file(m_fixture->folder.file(QStringLiteral("dypj.frf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        // [^>]* keeps the match inside one tag, so only the Memo15 element is cut out. The check
        // after it makes sure the template really changed, as otherwise this row would test the
        // ordinary one.
        text.remove(QRegularExpression(QStringLiteral("<text name=\"Memo15\"[^>]*></text>")));
        QVERIFY(!text.contains(QStringLiteral("Memo15")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
    }
    openWindow();
    m_fixture->data->setClerk({QStringLiteral("liqiang"), QStringLiteral("李强"), ClerkRole::Clerk, accountsOn});
    const QString pdf = m_out.filePath(QStringLiteral("handler-%1.pdf").arg(QTest::currentDataTag()));
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf);
    pressReprint();
    QVERIFY(answerer.texts().isEmpty());
    const QString text = pdfText(pdf);
    // The label 经手人 is expected in all three rows, even where no name follows it.
    QVERIFY2(text.contains(u"￥350元"_qs) && text.contains(u"经手人"_qs), qPrintable(text));
    // In a file the program names the clerk; on the server the store names the login.
    const QString recorded = m_fixture->folder.scalar(QStringLiteral("select 经手人 from 缴费经手")).toString();
    if (!m_fixture->folder.onServer())
        QCOMPARE(recorded, u"wangfang"_qs);
    QVERIFY(!recorded.isEmpty());
    // Works in both directions: without accounts a name is still recorded in 缴费经手, yet it must not
    // appear on the paper.
    QCOMPARE(text.contains(recorded), shown);
    QVERIFY(!text.contains(u"liqiang"_qs));
}

// Three different causes lead to one and the same message. A missing dypj.frf counts among them:
// this window refuses, whereas the payment window then prints a built-in receipt.
void TestFeeRecordsWindow::nothingToReprint_data()
{
    QTest::addColumn<QVariant>("feeKind"); // null: no payment at all
    QTest::addColumn<bool>("withTemplate");
    QTest::newRow("empty grid") << QVariant() << true;
    QTest::newRow("empty fee kind") << QVariant(u""_qs) << true;
    QTest::newRow("no dypj.frf") << QVariant(u"规费"_qs) << false;
}

void TestFeeRecordsWindow::nothingToReprint()
{
    QFETCH(QVariant, feeKind);
    QFETCH(bool, withTemplate);
    // A null fee kind stands for the empty grid, so nothing is inserted for that row.
    if (!feeKind.isNull())
        addPayment(kPlate, feeKind, 350);
    if (!withTemplate)
        QVERIFY(QFile::remove(m_fixture->folder.file(QStringLiteral("dypj.frf"))));
    openWindow();
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    pressReprint();
    QCOMPARE(answerer.texts(), QStringList{u"无可打印的收费记录！"_qs});
    QCOMPARE(answerer.shown().first().caption, QStringLiteral("打印"));
    QCOMPARE(answerer.shown().first().icon, QMessageBox::Warning);
    // The date format has to be the usual one after a refused reprint too, not only after a
    // successful one.
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
}

QTEST_MAIN(TestFeeRecordsWindow)
#include "tst_feerecordswindow.moc"
