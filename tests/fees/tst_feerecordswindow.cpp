// SPDX-License-Identifier: GPL-2.0-or-later
// The fee records window: its grid over the vehicle's payments, the reprint with its number and
// stamp, the receipt line under the grid, voiding a receipt, and closed days left as they were.
#include "chinesefonts.h"
#include "closeddays.h"
#include "datagrid.h"
#include "dateformat.h"
#include "errors.h"
#include "feerecordswindow.h"
#include "guardedapplication.h"
#include "pdftext.h"
#include "programfixture.h"
#include "receiptnumbers.h"
#include "sql.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSysInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The vehicle whose payments the window shows: openWindow() makes it the current row before the
// form is built, and payments under the other plate serve as the contrast.
const QString kPlate = QStringLiteral("粤A12345");
// addPayment() writes this same day as a literal in its SQL, so the two must change together. The
// closed-day cases close kPaidOn and expect the fixture's payments to fall on it.
const QDate kPaidOn(2005, 2, 27); // the fixture payments' 缴费日期

// The text of the AppError `action` throws; empty when it throws none.
QString refusalOf(const std::function<void()>& action)
{
    // Only AppError is caught; an exception of another type leaves the helper and fails the test
    // instead of being read as a refusal.
    try {
        action();
    } catch (const AppError& e) {
        return e.text();
    }
    return {};
}

// Plans the answer to the reason dialog: `reason` typed and OK, or the dialog cancelled.
void answerReason(ModalAnswerer& answerer, const std::optional<QString>& reason)
{
    // The lambda runs later, when the dialog opens, so `reason` is captured by value: the caller's
    // argument may be gone by then.
    answerer.handle([reason](QWidget* window) {
        auto* dialog = qobject_cast<QInputDialog*>(window);
        QVERIFY(dialog);
        // No reason stands for cancelling, which differs from pressing OK on a blank text. Both
        // are cases in voiding_data().
        if (!reason) {
            dialog->reject();
            return;
        }
        typeText(dialog->findChild<QLineEdit*>(), *reason);
        dialog->accept();
    });
}
} // namespace

// Drives the real form over a database fixture built afresh for each test and data row. A test
// first books payments with addPayment(), then calls openWindow(), plans its answers in a
// ModalAnswerer and only then presses a button, because the modal windows open during the click.
// Results are read from three sides: the messages shown, the text of the exported PDF, and the
// database itself.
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
    void reprintCarriesTheNumberAndStamp_data();
    void reprintCarriesTheNumberAndStamp();
    void receiptLineFollowsTheCurrentRow();
    void voiding_data();
    void voiding();
    void closedDayRowsStayAsTheyWere_data();
    void closedDayRowsStayAsTheyWere();

private:
    // Inserts straight into the table, past the form and its dataset. Rows added once the window
    // is open reach the grid only after it is hidden and shown again.
    void addPayment(const QString& plate, const QVariant& feeKind, double amount);
    void openWindow();
    void pressReprint()
    {
        runGuarded([&] { m_form->findChild<QPushButton*>(QStringLiteral("printButton"))->click(); });
    }
    void pressVoid() { m_form->findChild<QPushButton*>(QStringLiteral("VoidButton"))->click(); }
    QString receiptLine() const { return m_form->findChild<QLabel*>(QStringLiteral("receiptLine"))->text(); }
    qint64 keyOf(const QString& plate)
    {
        // The largest rowid is the payment inserted last for the plate. With two payments booked,
        // 350 and then 80, this is the key of the 80 one.
        return m_fixture->folder.scalar(QStringLiteral("select max(rowid) from 买费 where 车号 = ?"), {plate}).toLongLong();
    }
    std::optional<ReceiptNumbers::Receipt> receiptOf(const QString& plate)
    {
        // Reads the register through the program's own connection, so it is called after
        // openWindow() has opened the data. An empty optional means the payment has no number.
        return ReceiptNumbers::ofPayment(m_fixture->data->ADOConnection1, keyOf(plate));
    }

    // Declared before m_form, so that on destruction the form goes first: it was built on a
    // reference to the data this fixture holds.
    std::unique_ptr<ProgramFixture> m_fixture;
    std::unique_ptr<Tfmoney> m_form;
    // One directory serves the whole run, so PDF names carry the data tag, and the tests that
    // share it add their own prefix to keep the files apart.
    QTemporaryDir m_out;
};

void TestFeeRecordsWindow::initTestCase()
{
    ChineseFonts::install();
}

void TestFeeRecordsWindow::init()
{
    // Turns a matching warning into a failure of the running test. It is set here so that every
    // data row starts with it in force.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("nothing planned")));
    m_fixture = std::make_unique<ProgramFixture>();
    m_fixture->folder.addVehicle(kPlate);
    // The second vehicle lets a payment exist that the window must leave out.
    m_fixture->folder.addVehicle(QStringLiteral("粤A11111"));
    // The lines of this file become the choices of the fee kind column, in this order.
    m_fixture->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
}

void TestFeeRecordsWindow::cleanup()
{
    // The form must go before the fixture whose data it refers to. The test object outlives each
    // test, so the members' own destruction order does not help here.
    m_form.reset();
    m_fixture.reset();
}

void TestFeeRecordsWindow::addPayment(const QString& plate, const QVariant& feeKind, double amount)
{
    // The insert has no column list, so the values follow the table's order: plate, first day,
    // last day, amount, fee kind, payment date. The period is fixed at March 2005, and the receipt
    // test looks for exactly those dates.
    m_fixture->folder.exec(QStringLiteral("insert into 买费 values (?, '2005-03-01', '2005-03-31', ?, ?, '2005-02-27')"),
                           {plate, amount, feeKind});
}

void TestFeeRecordsWindow::openWindow()
{
    TData1& data = m_fixture->openData();
    // Done before the form is built, because the window shows the payments of whichever vehicle is
    // current in this dataset.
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
    // Pins the order as well as the names: the pick list checks below reach the fee kind column by
    // its index, 3.
    QCOMPARE(fields, (QStringList{u"起计日"_qs, u"止计日"_qs, u"金额"_qs, u"费别"_qs, u"缴费日期"_qs}));
    QCOMPARE(columns[3].pickList, (QStringList{u"规费"_qs, u"管理费"_qs}));
    // Two payments are stored, but the second belongs to 粤A11111, so one row remains.
    QCOMPARE(grid->model()->rowCount(), 1);

    // Booked by the fee payment window while this one was hidden.
    addPayment(kPlate, QStringLiteral("管理费"), 80);
    // The list shrinks from two entries to one, so a pick list kept from the first showing would
    // be noticed, just as a stale row count would.
    m_fixture->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("保险费")});
    m_form->hide();
    m_form->show();
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->tableModel()->columns()[3].pickList, QStringList{u"保险费"_qs});
}

void TestFeeRecordsWindow::amountEditedInTheGrid_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("stored");
    // The refused rows mark the limits: below zero, not a whole number of 分 (120.555 is 12055.5
    // 分), and ten million. Zero itself is accepted.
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
    // The dataset behind the grid; setting a field and posting takes the place of typing in a cell
    // and leaving the row.
    Dataset& fees = *m_fixture->data->ADODataSet3;
    fees.edit();
    fees.setFieldValue(QStringLiteral("金额"), amount);
    if (stored) {
        fees.post();
        QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select 金额 from 买费")).toDouble(), amount);
        return;
    }
    // The refusal comes from post(), not from setFieldValue(), so the bad value may be typed but
    // never reaches the table, which still holds 350.
    QVERIFY_THROWS_EXCEPTION(AppError, fees.post());
    QVERIFY(fees.isEditing());
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select 金额 from 买费")).toDouble(), 350.0);
    fees.cancel();

    // Such an amount kept from before does not stop an edit of the row's other fields.
    m_fixture->folder.exec("update 买费 set 金额 = ?", {amount});
    // The update above went past the dataset, so the window is shown again to load the bad amount.
    // The edit that follows leaves 金额 alone and must be stored.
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
    // The digits drop the trailing zero (350.5, not 350.50), and the capitals end in 整 because no
    // 分 follows.
    QTest::newRow("jiao") << 350.5 << u"￥350.5元"_qs << u"叁佰伍拾零元伍角整"_qs;
    QTest::newRow("120.5") << 120.5 << u"￥120.5元"_qs << u"壹佰贰拾零元伍角整"_qs;
    // With no 角 but some 分, the capitals keep the empty place as 零角 and leave out 整.
    QTest::newRow("fen") << 120.05 << u"￥120.05元"_qs << u"壹佰贰拾零元零角伍分"_qs;
    // In binary, 0.29 * 100 comes to slightly less than 29, so cutting off the fraction would
    // print 28 分. The amount has to be rounded.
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
    // A format different from the one expected at the end, so the last check fails if printing
    // leaves the setting untouched.
    ShortDate::setFormat(QStringLiteral("yyyy-M-d"));
    const QString pdf = m_out.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf);
    pressReprint();
    // Nothing left pending proves that the preview was really opened and exported.
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.texts().isEmpty());

    const QString text = pdfText(pdf);
    // The period comes from the stored payment, while the date looked for is today's, not the day
    // the payment was made.
    for (const QString& expected : {kPlate, digits, capitals, u"规费 (2005年03月01日 至 2005年03月31日)"_qs,
                                    QDate::currentDate().toString(u"yyyy年MM月dd日"_qs), u"顺达出租汽车公司"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
    QVERIFY(!text.contains(u"温馨提示"_qs));
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
}

void TestFeeRecordsWindow::reprintNamesWhoTookThePayment_data()
{
    QTest::addColumn<bool>("accountsOn");
    QTest::addColumn<bool>("templateHasHandler");
    QTest::addColumn<bool>("shown");
    // The name is printed only when accounts are on and the template has the object for it; each
    // of the other rows takes away one of the two.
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
    // The identity is not part of the fixture and would carry over into later tests. The guard
    // puts it back even when a failed check returns early.
    const auto restore = qScopeGuard([] { Sql::setSessionIdentity(QString(), QSysInfo::machineHostName()); });
    // The identity in force at the insert is the one recorded with the payment. It is switched
    // before the window opens, so the clerk who took the money and the clerk who reprints differ.
    Sql::setSessionIdentity(QStringLiteral("wangfang"), QStringLiteral("收费一号机"));
    addPayment(kPlate, QStringLiteral("规费"), 350);
    Sql::setSessionIdentity(QStringLiteral("liqiang"), QStringLiteral("收费二号机"));
    if (!templateHasHandler) {
        QFile file(m_fixture->folder.file(QStringLiteral("dypj.frf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        // Takes out only the value object, leaving the rest of the template as it was. The check
        // after it proves that the pattern really matched.
        text.remove(QRegularExpression(QStringLiteral("<text name=\"Memo15\"[^>]*></text>")));
        QVERIFY(!text.contains(QStringLiteral("Memo15")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
    }
    openWindow();
    // Possible only after openWindow(), which opens the data. The clerk set here is the one
    // reprinting, whose name must not appear on the receipt.
    m_fixture->data->setClerk({QStringLiteral("liqiang"), QStringLiteral("李强"), ClerkRole::Clerk, accountsOn});
    const QString pdf = m_out.filePath(QStringLiteral("handler-%1.pdf").arg(QTest::currentDataTag()));
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf);
    pressReprint();
    QVERIFY(answerer.texts().isEmpty());
    const QString text = pdfText(pdf);
    // The label 经手人 is expected in every row, even without Memo15: only the value beside it comes
    // and goes.
    QVERIFY2(text.contains(u"￥350元"_qs) && text.contains(u"经手人"_qs), qPrintable(text));
    // In a file the program names the clerk; on the server the store names the login.
    const QString recorded = m_fixture->folder.scalar(QStringLiteral("select 经手人 from 缴费经手")).toString();
    if (!m_fixture->folder.onServer())
        QCOMPARE(recorded, u"wangfang"_qs);
    // Every text contains the empty string, so without this check the comparison below could pass
    // or fail for no reason.
    QVERIFY(!recorded.isEmpty());
    QCOMPARE(text.contains(recorded), shown);
    QVERIFY(!text.contains(u"liqiang"_qs));
}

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
    // Only the "empty grid" row has a null variant. The other two book a payment, so their refusal
    // comes from the fee kind or the absent template.
    if (!feeKind.isNull())
        addPayment(kPlate, feeKind, 350);
    if (!withTemplate)
        QVERIFY(QFile::remove(m_fixture->folder.file(QStringLiteral("dypj.frf"))));
    openWindow();
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    pressReprint();
    // All three causes give the same single message, and no preview is planned.
    QCOMPARE(answerer.texts(), QStringList{u"无可打印的收费记录！"_qs});
    QCOMPARE(answerer.shown().first().caption, QStringLiteral("打印"));
    QCOMPARE(answerer.shown().first().icon, QMessageBox::Warning);
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
}

void TestFeeRecordsWindow::reprintCarriesTheNumberAndStamp_data()
{
    QTest::addColumn<bool>("voided");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("stored") << false << u"补打"_qs;
    QTest::newRow("voided") << true << u"作废"_qs;
}

// A reprint is never taken for the receipt handed over: it says 补打, or 作废 once voided, with the
// number the register gave the payment.
void TestFeeRecordsWindow::reprintCarriesTheNumberAndStamp()
{
    QFETCH(bool, voided);
    QFETCH(QString, stamp);
    addPayment(kPlate, QStringLiteral("规费"), 350);
    openWindow();
    const std::optional<ReceiptNumbers::Receipt> receipt = receiptOf(kPlate);
    QVERIFY(receipt && !receipt->number.isEmpty());
    // The void is made behind the open window, which is not shown again, so the stamp must follow
    // the register as it is when the button is pressed.
    if (voided)
        ReceiptNumbers::voidPayment(m_fixture->data->ADOConnection1, receipt->feeKey, QStringLiteral("收错车号"));
    const QString pdf = m_out.filePath(QStringLiteral("stamp-%1.pdf").arg(QTest::currentDataTag()));
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf);
    pressReprint();
    QVERIFY(answerer.texts().isEmpty());
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(receipt->number) && text.contains(u"￥350元"_qs), qPrintable(text));
    // The stamp is drawn slanted across the page: a reader gets its characters apart. None of
    // them is in the receipt's own texts.
    const auto stamped = [&text](const QString& word) {
        return std::all_of(word.begin(), word.end(), [&text](QChar c) { return text.contains(c); });
    };
    QVERIFY2(stamped(stamp), qPrintable(text));
    // Both words are tested in both rows, so a page carrying the two stamps together fails as
    // well.
    QCOMPARE(stamped(u"补打"_qs), !voided);
    QCOMPARE(stamped(u"作废"_qs), voided);
}

// The line under the grid names the current payment's number, and the reason of a void.
void TestFeeRecordsWindow::receiptLineFollowsTheCurrentRow()
{
    addPayment(kPlate, QStringLiteral("规费"), 350);
    addPayment(kPlate, QStringLiteral("管理费"), 80);
    openWindow();
    Dataset& fees = *m_fixture->data->ADODataSet3;
    // keyOf() gives the newest payment, so the 80 one is voided and the 350 one stays good.
    ReceiptNumbers::voidPayment(m_fixture->data->ADOConnection1, keyOf(kPlate), QStringLiteral("重复收费"));
    // Each row is compared with what the register says about its own key, so the test does not
    // depend on the order in which the grid lists the payments.
    for (int row = 0; row < 2; ++row) {
        fees.moveTo(row);
        const auto receipt = ReceiptNumbers::ofPayment(m_fixture->data->ADOConnection1, fees.currentKey());
        QVERIFY(receipt);
        QVERIFY2(receiptLine().contains(receipt->number), qPrintable(receiptLine()));
        QCOMPARE(receiptLine().contains(u"已作废"_qs), receipt->voided);
        QCOMPARE(receiptLine().contains(u"重复收费"_qs), receipt->voided);
    }
    // No day has been closed yet. The mark is expected only after the close below.
    QVERIFY(!receiptLine().contains(u"已关账"_qs));
    // A payment booked before numbers has none, and says so; a closed day's says why it stays.
    m_fixture->folder.exec(QStringLiteral("delete from 收据"));
    ClosedDays::close(m_fixture->data->ADOConnection1, kPaidOn);
    // The number and the closed day were changed outside the dataset; showing the window again
    // makes the line read them anew.
    m_form->hide();
    m_form->show();
    QCOMPARE(receiptLine(), QStringLiteral("收据号：无（编号以前的缴费）　（该日已关账）"));
    // A row being added is not yet a payment, so the line must go blank and not keep the text of
    // the row left behind.
    fees.append();
    QCOMPARE(receiptLine(), QString());
    fees.cancel();
}

void TestFeeRecordsWindow::voiding_data()
{
    QTest::addColumn<QString>("before");                  // "voided", "closed", "unnumbered" or empty
    QTest::addColumn<std::optional<QString>>("reason");   // none: the dialog cancelled
    QTest::addColumn<QMessageBox::StandardButton>("answer"); // to the confirmation; NoButton: none asked
    QTest::addColumn<QStringList>("messages");            // after the dialog, "?" for the confirmation
    QTest::addColumn<bool>("voided");
    // Shown when OK is pressed on a reason made only of spaces. Cancelling the dialog ends without
    // a message.
    const QString refused = QStringLiteral("请填写作废原因，没有作废。");
    QTest::newRow("是 voids") << QString() << std::optional(u"收错车号"_qs) << QMessageBox::Yes << QStringList{"?"} << true;
    QTest::newRow("否 keeps it") << QString() << std::optional(u"收错车号"_qs) << QMessageBox::No << QStringList{"?"} << false;
    QTest::newRow("cancel does nothing") << QString() << std::optional<QString>() << QMessageBox::NoButton << QStringList{}
                                         << false;
    QTest::newRow("empty reason refused") << QString() << std::optional(u"   "_qs) << QMessageBox::NoButton
                                          << QStringList{refused} << false;
    // The number is not known until the payment is booked, so the leading "!" tells voiding() to
    // put it in place of %1.
    QTest::newRow("already voided") << u"voided"_qs << std::optional<QString>() << QMessageBox::NoButton
                                    << QStringList{u"!收据 %1 已经作废。"_qs} << true;
    QTest::newRow("closed day") << u"closed"_qs << std::optional<QString>() << QMessageBox::NoButton
                                << QStringList{ClosedDays::refusal(kPaidOn)} << false;
    QTest::newRow("no number") << u"unnumbered"_qs << std::optional<QString>() << QMessageBox::NoButton
                               << QStringList{u"这笔缴费是编号以前收的，没有收据号，不能作废。"_qs} << false;
}

// 作废 asks a reason, then whether (naming the plate, amount and number; Enter says 否), and only
// then voids: the payment and its number stay, marked. What cannot be voided is told before asking.
void TestFeeRecordsWindow::voiding()
{
    QFETCH(QString, before);
    QFETCH(std::optional<QString>, reason);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, voided);
    addPayment(kPlate, QStringLiteral("规费"), 120.5);
    openWindow();
    const QSqlDatabase& db = m_fixture->data->ADOConnection1;
    // Read before the case is set up: the "unnumbered" case empties the register, after which no
    // receipt could be found.
    const std::optional<ReceiptNumbers::Receipt> receipt = receiptOf(kPlate);
    QVERIFY(receipt);
    if (before == u"voided"_qs)
        ReceiptNumbers::voidPayment(db, receipt->feeKey, QStringLiteral("重复收费"));
    else if (before == u"closed"_qs)
        ClosedDays::close(db, kPaidOn);
    else if (before == u"unnumbered"_qs)
        m_fixture->folder.exec(QStringLiteral("delete from 收据"));
    // Taken after the setup, so a later difference can come only from pressing the button.
    const QByteArray stored = m_fixture->folder.dataBytes();

    ModalAnswerer answerer;
    // Where voiding is impossible no reason is planned, since the refusal must come first. A
    // planned answer left unused would show up in pending().
    const bool asksReason = before.isEmpty();
    if (asksReason)
        answerReason(answerer, reason);
    // Three cases: a confirmation gets its planned button, a plain notice gets OK, and the
    // cancelled dialog plans nothing because no message may follow it.
    if (answer != QMessageBox::NoButton)
        answerer.answer(answer);
    else if (!messages.isEmpty())
        answerer.answer(QMessageBox::Ok);
    pressVoid();
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.texts().size(), messages.size());
    for (int i = 0; i < messages.size(); ++i) {
        const QString text = answerer.texts()[i];
        if (messages[i] == u"?"_qs) {
            for (const QString& named : {kPlate, u"120.5元"_qs, receipt->number})
                QVERIFY2(text.contains(named), qPrintable(text));
            QCOMPARE(answerer.shown()[i].buttons, QMessageBox::Yes | QMessageBox::No);
        } else if (messages[i].startsWith(u'!')) {
            // Strips the "!" and fills in the number, so the whole sentence is compared, not just
            // a part of it.
            QCOMPARE(text, messages[i].mid(1).arg(receipt->number));
        } else {
            QCOMPARE(text, messages[i]);
        }
        QCOMPARE(answerer.shown()[i].caption, QStringLiteral("作废收据"));
    }
    const std::optional<ReceiptNumbers::Receipt> after = receiptOf(kPlate);
    // The unnumbered payment has no receipt to compare. In the other cases the number must survive
    // whether or not the receipt was voided.
    if (before != u"unnumbered"_qs) {
        QVERIFY(after);
        QCOMPARE(after->voided, voided);
        QCOMPARE(after->number, receipt->number);
    }
    // Leaves out the receipt voided during setup: its reason is another one, and `reason` is empty
    // there and must not be dereferenced.
    if (voided && before.isEmpty()) {
        QCOMPARE(after->voidReason, *reason);
        QVERIFY2(receiptLine().contains(u"已作废"_qs) && receiptLine().contains(*reason), qPrintable(receiptLine()));
    }
    // Only a void made by this press may change the stored data. Pressing again on a voided
    // receipt must write nothing.
    if (!voided || !before.isEmpty())
        QCOMPARE(m_fixture->folder.dataBytes(), stored);
    // The payment stays either way.
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select count(*) from 买费")).toInt(), 1);
}

void TestFeeRecordsWindow::closedDayRowsStayAsTheyWere_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("keepsEditing"); // the typed row stays in the grid to be put right or dropped
    // An edit is refused on entry, so the row never enters edit state; a moved or new row is
    // refused on storing, when the typed values are already there.
    QTest::newRow("edit") << u"edit"_qs << false;
    QTest::newRow("delete") << u"delete"_qs << false;
    QTest::newRow("date moved into the closed day") << u"move"_qs << true;
    QTest::newRow("new row dated on it") << u"insert"_qs << true;
}

// A closed day's payments are refused with the closed day's sentence before anything changes:
// the register keeps every row as it was, and what was typed is still in the grid.
void TestFeeRecordsWindow::closedDayRowsStayAsTheyWere()
{
    QFETCH(QString, action);
    QFETCH(bool, keepsEditing);
    addPayment(kPlate, QStringLiteral("规费"), 350);
    // A second payment on 2 March, a day that stays open. It is the starting row for "move" and
    // the one edited at the end.
    m_fixture->folder.exec(QStringLiteral("insert into 买费 values (?, '2005-03-01', '2005-03-31', 80, '管理费', '2005-03-02')"),
                           {kPlate});
    openWindow();
    Dataset& fees = *m_fixture->data->ADODataSet3;
    // The day is closed after the window has loaded its rows, so the refusals must notice a close
    // made since then.
    ClosedDays::close(m_fixture->data->ADOConnection1, kPaidOn);
    const QByteArray stored = m_fixture->folder.dataBytes();
    QVERIFY(fees.locate(QStringLiteral("缴费日期"), action == u"move"_qs ? QDate(2005, 3, 2) : kPaidOn));
    QString refusal;
    if (action == u"edit"_qs) {
        refusal = refusalOf([&] { fees.edit(); });
    } else if (action == u"delete"_qs) {
        ModalAnswerer answerer; // the question to delete is not asked: none planned
        refusal = refusalOf([&] { fees.remove(); });
        QVERIFY(answerer.texts().isEmpty());
    } else if (action == u"move"_qs) {
        // Editing may begin, because the row's stored day is open. It is the new date that post()
        // refuses.
        fees.edit();
        fees.setFieldValue(QStringLiteral("缴费日期"), kPaidOn);
        refusal = refusalOf([&] { fees.post(); });
    } else {
        fees.append();
        // The first entry spells out its pair type, which fixes the type of the list; the others
        // are converted to it, their values becoming QVariant.
        for (const auto& [field, value] : {std::pair{u"起计日"_qs, QVariant(QDate(2005, 3, 1))}, {u"止计日"_qs, QDate(2005, 3, 31)},
                                           {u"金额"_qs, 60.0}, {u"费别"_qs, u"规费"_qs}, {u"缴费日期"_qs, kPaidOn}})
            fees.setFieldValue(field, value);
        refusal = refusalOf([&] { fees.post(); });
    }
    QCOMPARE(refusal, ClosedDays::refusal(kPaidOn));
    QCOMPARE(fees.isEditing(), keepsEditing);
    // The typed date must still be there to correct, not replaced by the stored one.
    if (keepsEditing)
        QCOMPARE(fees.fieldValue(QStringLiteral("缴费日期")).toDate(), kPaidOn);
    // Drops whatever was typed. For the new row this also brings the count back to the two
    // payments booked.
    fees.cancel();
    QCOMPARE(fees.recordCount(), 2);
    QCOMPARE(m_fixture->folder.dataBytes(), stored);

    // Another day's payment is edited as before.
    QVERIFY(fees.locate(QStringLiteral("缴费日期"), QDate(2005, 3, 2)));
    fees.edit();
    fees.setFieldValue(QStringLiteral("金额"), 90.0);
    fees.post();
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select 金额 from 买费 where 缴费日期 = ?"), {QDate(2005, 3, 2)}).toDouble(), 90.0);
}

QTEST_MAIN(TestFeeRecordsWindow)
#include "tst_feerecordswindow.moc"
