// SPDX-License-Identifier: GPL-2.0-or-later
#include "chinesefonts.h"
#include "closeddays.h"
#include "dateformat.h"
#include "feepaymentwindow.h"
#include "guardedapplication.h"
#include "pdftext.h"
#include "programfixture.h"
#include "receiptnumbers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The one vehicle init() registers. A save under this plate passes the check that the vehicle
// exists, while any other plate is refused until a test adds it with addVehicle().
const QString kPlate = QStringLiteral("粤A12345");

QString todayOnReceipt()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"));
}

// What a clerk does to a message box with the keyboard: Enter takes its default button.
void pressEnter(QWidget* box)
{
    // The key goes to the box itself and names no button, so the outcome depends on which button
    // is the default. overlappingPeriodAsksFirst() uses this to show that Enter alone does not
    // store an overlapping payment.
    QTest::keyClick(box, Qt::Key_Return);
}

const QString kAskToSave = QStringLiteral("必须先保存！现在保存吗？");
const QString kSaved = QStringLiteral("该笔缴费已保存!");
const QString kNotSaved = QStringLiteral("本笔缴费尚未保存，没有打印。");

// Width and height of the first page in millimetres, as pdfinfo reports them.
QSizeF pdfPageSize(const QString& path)
{
    // The size comes from the external pdfinfo program. If it can't run or prints no such line,
    // the pattern finds nothing and an invalid QSizeF of -1 by -1 comes back, which fails the
    // caller's size check instead of passing it.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished();
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto m = size.match(QString::fromUtf8(info.readAllStandardOutput()));
    // A PDF point is 1/72 inch and an inch is 25.4 mm, so a page 200 mm wide is reported as about
    // 566.9 pts and converts back to 200.
    const double mmPerPoint = 25.4 / 72;
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble() * mmPerPoint, m.captured(2).toDouble() * mmPerPoint)
                        : QSizeF();
}
} // namespace

// Drives the fee payment window through its named widgets and checks three results: the message
// boxes shown, the rows in 买费 and the PDF files written. Qt Test runs init() and cleanup() around
// each data row, so every row starts with a new register, a new form and an empty print folder. A
// test fills in the form, plans its answers in a ModalAnswerer, presses a button, then compares.
// The planning has to come before the press, because the boxes appear while the click is still
// being handled.
class TestFeePaymentWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void showingResetsEverythingButTheAmount();
    void refusedSaveStoresNothing_data();
    void refusedSaveStoresNothing();
    void savesOncePerPaymentWithTodayAsPaymentDate();
    void previewedReceipt_data();
    void previewedReceipt();
    void receiptStatesTheStoredAmount_data();
    void receiptStatesTheStoredAmount();
    void refusedAmountGetsNoReceipt();
    void paymentTheRegisterDoesNotKeepIsNotReportedSaved_data();
    void paymentTheRegisterDoesNotKeepIsNotReportedSaved();
    void printAsksToSaveFirst_data();
    void printAsksToSaveFirst();
    void paperSizeMustBeWholeMillimetres();
    void anOfficesOlderTemplateStillPrintsStamped();
    void receiptOfEachKind_data();
    void receiptOfEachKind();
    void saveAndPrintPrintsOnlyAStoredPayment_data();
    void saveAndPrintPrintsOnlyAStoredPayment();
    void proposesTheNextPeriod_data();
    void proposesTheNextPeriod();
    void datesTypedByHandStay();
    void overlappingPeriodAsksFirst_data();
    void overlappingPeriodAsksFirst();
    void closedTodayTakesNoPayment_data();
    void closedTodayTakesNoPayment();
    void showsTheTaxiBesideThePlate();

private:
    void press(const char* button) { runGuarded([&] { child<QPushButton>(button)->click(); }); }
    // Looks a widget up by object name and type. Callers use the pointer at once without a null
    // check, so both must match a widget of the form; after renaming a widget, change the name
    // here in the tests too.
    template <typename T> T* child(const char* name) { return m_form->findChild<T*>(QString::fromLatin1(name)); }
    // The payment of 规费 for March 2005 on the screen.
    void enterPayment(const QString& plate, const QString& amount);
    // Counts every row of the table, whatever its fee kind, and voided payments as well, since
    // voiding leaves the row in place. A voided payment that is booked again therefore counts as
    // 2.
    int storedPayments() { return m_fixture->folder.scalar(QStringLiteral("select count(*) from 买费")).toInt(); }
    // The highest rowid stands for the payment inserted last, so call this before another payment
    // is stored. On an empty table max() is null and the result is 0.
    qint64 lastPayment() { return m_fixture->folder.scalar(QStringLiteral("select max(rowid) from 买费")).toLongLong(); }
    // The receipt number the register gave the payment `key`.
    QString numberOf(qint64 key)
    {
        // Gives an empty string when the payment has no number. Any text contains an empty string,
        // so check that the number is not empty before relying on a search for it.
        return m_fixture->folder.scalar(QStringLiteral("select 收据号 from 收据 where 行号 = ?"), {key}).toString();
    }
    // Writes the row straight into the table, past the form's checks, questions and messages.
    // Tests use it to set up earlier payments, overlapping ones included. The start date is also
    // bound as the payment date.
    void storePayment(const QDate& start, const QDate& end, const QString& kind = QStringLiteral("规费"), double amount = 350)
    {
        m_fixture->folder.exec(QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, ?, ?, ?)"),
                               {kPlate, start, end, amount, kind, start});
    }
    void voidLastPayment()
    {
        // Voids whichever payment was inserted last, so the call must directly follow the store it
        // is meant for.
        ReceiptNumbers::voidPayment(m_fixture->data->ADOConnection1, lastPayment(), QStringLiteral("收错了"));
    }
    // The payment on screen as `before` says: "" not stored, "stored", or "voided" (stored, its
    // receipt voided). The confirmation of the save is answered and forgotten.
    void storeAsBefore(const QString& before)
    {
        if (before.isEmpty())
            return;
        // Lives only for this call. A test that creates its own ModalAnswerer afterwards finds
        // only the boxes of its own action in texts(), without this confirmation.
        ModalAnswerer answerer;
        answerer.answer(QMessageBox::Ok);
        press("saveButton");
        if (before == u"voided")
            voidLastPayment();
    }
    QDate startShown() { return child<QDateEdit>("startDate")->date(); }
    QDate endShown() { return child<QDateEdit>("endDate")->date(); }
    // Lists every file in the print folder. Tests that export a preview put preview.pdf in the
    // same folder, so it would be listed here too.
    QStringList printedFiles() const { return QDir(m_printed.path()).entryList(QDir::Files); }

    // Declared before m_form so that it is destroyed after it: the form is built on the data this
    // fixture opens.
    std::unique_ptr<ProgramFixture> m_fixture;
    std::unique_ptr<TForm7> m_form;
    // The folder TAXI_PRINT_TO_PDF points to. init() replaces it for each run, so a file found in
    // it was written by the current test.
    QTemporaryDir m_printed;
};

void TestFeePaymentWindow::initTestCase()
{
    ChineseFonts::install();
}

void TestFeePaymentWindow::init()
{
    // Turns any warning containing this text into a failure of the running test. Qt Test drops the
    // setting when a test function ends, so it has to be made here and not once in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral("nothing planned")));
    // The order matters: the vehicle and the list of fee kinds are in the folder before the form
    // is shown, because showing the form loads the kinds from mymc.txt.
    m_fixture = std::make_unique<ProgramFixture>();
    m_fixture->folder.addVehicle(kPlate);
    m_fixture->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
    m_form = std::make_unique<TForm7>(m_fixture->openData());
    // The old folder is deleted explicitly before a new one takes its place. The new one has
    // another path, so the environment variable must be set again after this step.
    m_printed.remove();
    m_printed = QTemporaryDir();
    qputenv("TAXI_PRINT_TO_PDF", m_printed.path().toLocal8Bit());
    m_form->show();
}

void TestFeePaymentWindow::cleanup()
{
    // The form goes first, while the data it was built on still exists.
    m_form.reset();
    m_fixture.reset();
}

void TestFeePaymentWindow::enterPayment(const QString& plate, const QString& amount)
{
    // Plate and fee kind come first because, once both are known, the form may put a proposed
    // period on the screen. The dates set after them replace that proposal, so the payment is for
    // 1 to 31 March 2005 whatever is already stored.
    child<QLineEdit>("plateEdit")->setText(plate);
    child<QComboBox>("feeKindBox")->setCurrentText(QStringLiteral("规费"));
    child<QDateEdit>("startDate")->setDate(QDate(2005, 3, 1));
    child<QDateEdit>("endDate")->setDate(QDate(2005, 3, 31));
    child<QLineEdit>("amountEdit")->setText(amount);
}

void TestFeePaymentWindow::showingResetsEverythingButTheAmount()
{
    auto* plate = child<QLineEdit>("plateEdit");
    auto* feeKind = child<QComboBox>("feeKindBox");
    QCOMPARE(plate->text(), QStringLiteral("粤A"));
    // The cursor stands behind the two-character prefix with nothing selected, so typed digits
    // extend 粤A and don't replace it.
    QCOMPARE(plate->cursorPosition(), 2);
    QVERIFY(!plate->hasSelectedText());
    // Both kinds from the list file are offered, yet none is chosen in advance: the text is empty
    // while the count is 2.
    QCOMPARE(feeKind->currentText(), QString());
    QCOMPARE(feeKind->count(), 2);
    QCOMPARE(feeKind->itemText(1), QStringLiteral("管理费"));
    QCOMPARE(child<QDateEdit>("startDate")->date(), QDate::currentDate());
    QCOMPARE(child<QDateEdit>("endDate")->date(), QDate::currentDate().addDays(30));
    QCOMPARE(child<QLineEdit>("amountEdit")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>("reminderEdit")->text(), QStringLiteral("请注意按时年审、二级维护及车辆投保"));

    // Gives the fields values that differ from the defaults and shortens the list file while the
    // window is open, so the checks below can tell a real reset from fields that were never
    // touched.
    enterPayment(kPlate, QStringLiteral("88"));
    child<QLineEdit>("reminderEdit")->setText(QStringLiteral("别的"));
    m_fixture->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("保险费")});
    // A visible window has to be hidden first, or show() would do nothing. Showing it again also
    // reads mymc.txt anew, which is why the count drops from 2 to 1.
    m_form->hide();
    m_form->show();
    QCOMPARE(plate->text(), QStringLiteral("粤A"));
    QCOMPARE(feeKind->currentText(), QString());
    QCOMPARE(feeKind->count(), 1);
    QCOMPARE(child<QDateEdit>("startDate")->date(), QDate::currentDate());
    QCOMPARE(child<QLineEdit>("reminderEdit")->text(), QStringLiteral("请注意按时年审、二级维护及车辆投保"));
    QCOMPARE(child<QLineEdit>("amountEdit")->text(), QStringLiteral("88"));
}

void TestFeePaymentWindow::refusedSaveStoresNothing_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    // Problems with the plate are shown with the question icon, problems with the amount with the
    // critical one. Each amount message quotes the text as it was typed, even when that is empty.
    QTest::newRow("prefix only") << u"粤A"_qs << u"350"_qs << u"未输入车号！"_qs << int(QMessageBox::Question);
    QTest::newRow("no such vehicle") << u"粤A99999"_qs << u"350"_qs << u"该车号不存在！"_qs
                                     << int(QMessageBox::Question);
    QTest::newRow("letters for amount") << kPlate << u"abc"_qs << u"金额“abc”不是有效的数字，本笔缴费没有保存。"_qs
                                        << int(QMessageBox::Critical);
    QTest::newRow("empty amount") << kPlate << QString() << u"金额“”不是有效的数字，本笔缴费没有保存。"_qs
                                  << int(QMessageBox::Critical);
    QTest::newRow("not a number") << kPlate << u"nan"_qs << u"金额“nan”不是有效的数字，本笔缴费没有保存。"_qs
                                  << int(QMessageBox::Critical);
    QTest::newRow("infinite") << kPlate << u"inf"_qs << u"金额“inf”不是有效的数字，本笔缴费没有保存。"_qs
                              << int(QMessageBox::Critical);
    QTest::newRow("negative") << kPlate << u"-35"_qs << u"金额“-35”是负数，本笔缴费没有保存。"_qs
                              << int(QMessageBox::Critical);
    QTest::newRow("below the fen") << kPlate << u"120.555"_qs
                                   << u"金额“120.555”的小数超过两位（最小到分），本笔缴费没有保存。"_qs
                                   << int(QMessageBox::Critical);
    // The limit itself is refused: an amount must be less than 10000000, not equal to it.
    QTest::newRow("ten million") << kPlate << u"10000000"_qs
                                 << u"金额“10000000”过大（一笔缴费须少于一千万元），本笔缴费没有保存。"_qs
                                 << int(QMessageBox::Critical);
}

void TestFeePaymentWindow::refusedSaveStoresNothing()
{
    QFETCH(QString, plate);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(int, icon);
    enterPayment(plate, amount);
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    press("saveButton");
    // Comparing the whole list shows that exactly one box appeared, so a refused payment brings
    // neither a second complaint nor a confirmation.
    QCOMPARE(answerer.texts(), QStringList{message});
    QCOMPARE(int(answerer.shown().first().icon), icon);
    QCOMPARE(storedPayments(), 0);
}

void TestFeePaymentWindow::savesOncePerPaymentWithTodayAsPaymentDate()
{
    enterPayment(kPlate, QStringLiteral("350"));
    ModalAnswerer answerer;
    // The answers are used in order: the first save is confirmed, the second press is told that
    // the payment exists, the third is asked about the overlap and answered 是, and its save is
    // confirmed.
    answerer.answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    press("saveButton");
    press("saveButton");
    // Another amount for the same period is another payment, once the clerk confirms paying twice.
    child<QLineEdit>("amountEdit")->setText(QStringLiteral("360"));
    press("saveButton");
    // Both end dates count as paid days, so 1 March to 31 March against the same period overlaps
    // by 31 days, not 30.
    const QString twice = QStringLiteral("粤A12345 的规费已交至 2005-03-31，本次从 2005-03-01 起，重叠 31 天。仍要保存吗？");
    QCOMPARE(answerer.texts(), (QStringList{u"该笔缴费已保存!"_qs, u"本笔缴费已存在！"_qs, twice, u"该笔缴费已保存!"_qs}));
    for (const auto& shown : answerer.shown()) {
        // The overlap question has its own icon and caption, so it is left out of the check that
        // the plain notices share.
        if (shown.text == twice)
            continue;
        QCOMPARE(shown.icon, QMessageBox::Information);
        QCOMPARE(shown.caption, QString());
    }
    // The rows as stored, dates in ISO form and amounts as numbers, in either store.
    QStringList rows;
    // Reads the table one cell at a time. Ordering by amount fixes which row comes first: offset 0
    // is the payment of 350 and offset 1 the one of 360.
    for (int row = 1; row <= 2; ++row) {
        QStringList cells;
        const QString nth = QStringLiteral(" from 买费 order by 金额 limit 1 offset %1").arg(row - 1);
        for (const char* column : {"车号", "起计日", "止计日", "金额", "费别", "缴费日期"}) {
            const QVariant value = m_fixture->folder.scalar(QStringLiteral("select ") + QString::fromUtf8(column) + nth);
            // The stores may return a date as a QDate or as text, and an amount as a double or
            // another type. Bringing them to one spelling lets a single expected string serve
            // both; 350.0 becomes "350".
            cells << (value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                      : value.typeId() == QMetaType::Double ? QString::number(value.toDouble())
                                                            : value.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select count(*) from 买费")).toInt(), 2);
    // arg() replaces both occurrences of %1, so each row must carry today's date as its payment
    // date.
    QCOMPARE(rows.join(QLatin1Char(';')),
             QStringLiteral("粤A12345|2005-03-01|2005-03-31|350|规费|%1;粤A12345|2005-03-01|2005-03-31|360|规费|%1")
                 .arg(QDate::currentDate().toString(Qt::ISODate)));
}

void TestFeePaymentWindow::previewedReceipt_data()
{
    QTest::addColumn<bool>("templateBesideProgram");
    QTest::addColumn<QString>("clerk"); // empty: a register without accounts
    QTest::newRow("dypj.frf") << true << QString();
    QTest::newRow("built-in receipt") << false << QString();
    QTest::newRow("dypj.frf, a clerk logged in") << true << u"zhangwei"_qs;
    QTest::newRow("built-in receipt, a clerk logged in") << false << u"zhangwei"_qs;
}

void TestFeePaymentWindow::previewedReceipt()
{
    QFETCH(bool, templateBesideProgram);
    QFETCH(QString, clerk);
    // Without dypj.frf beside the program the built-in receipt is used. The removal must succeed,
    // or the row would test the template a second time.
    if (!templateBesideProgram)
        QVERIFY(QFile::remove(m_fixture->folder.file(QStringLiteral("dypj.frf"))));
    m_fixture->data->setClerk({clerk, clerk, ClerkRole::Clerk, !clerk.isEmpty()});
    enterPayment(kPlate, QStringLiteral("350"));
    child<QLineEdit>("paperWidthEdit")->setText(QStringLiteral("200"));
    child<QLineEdit>("paperHeightEdit")->setText(QStringLiteral("100"));
    // Set to something other than the format expected at the end. The last comparison then shows
    // that previewing leaves YYYY-MM-DD in force and doesn't merely find it unchanged.
    ShortDate::setFormat(QStringLiteral("yyyy-M-d"));
    const QString pdf = m_printed.filePath(QStringLiteral("preview.pdf"));
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf);
    press("previewButton");
    // Nothing pending means the planned export was used up, so the preview really opened and the
    // PDF read next comes from it.
    QCOMPARE(answerer.pending(), 0);

    const QString text = pdfText(pdf);
    for (const QString& expected : {kPlate, u"￥350元"_qs, u"叁佰伍拾零元整"_qs, u"规费 (2005年03月01日 至 2005年03月31日)"_qs,
                                    todayOnReceipt(), u"顺达出租汽车公司"_qs,
                                    u"温馨提示：请注意按时年审、二级维护及车辆投保"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
    // 经手人: the clerk at the keyboard; nobody in a register without accounts.
    QVERIFY(text.contains(u"经手人"_qs));
    if (!clerk.isEmpty())
        QVERIFY2(text.contains(clerk), qPrintable(text));
    const QSizeF page = pdfPageSize(pdf);
    // The half millimetre allows for sizes rounded to points: 200 mm is 566.93 pts, and a page of
    // 567 pts measures 200.03 mm.
    QVERIFY2(qAbs(page.width() - 200) < 0.5 && qAbs(page.height() - 100) < 0.5, qPrintable(QString::number(page.width())));
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
    QCOMPARE(storedPayments(), 0); // a preview saves nothing
}

void TestFeePaymentWindow::receiptStatesTheStoredAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("capitals");
    // In capitals an amount without 分 ends in 整, while one with 分 but no 角 names the gap: 120.05
    // gives 零角伍分. In digits trailing zeros are dropped, so 35.50 is printed as 35.5.
    QTest::newRow("jiao") << u"120.5"_qs << 120.5 << u"￥120.5元"_qs << u"壹佰贰拾零元伍角整"_qs;
    QTest::newRow("fen") << u"120.05"_qs << 120.05 << u"￥120.05元"_qs << u"壹佰贰拾零元零角伍分"_qs;
    QTest::newRow("trailing zero") << u"35.50"_qs << 35.5 << u"￥35.5元"_qs << u"叁拾伍元伍角整"_qs;
    QTest::newRow("zero") << u"0"_qs << 0.0 << u"￥0元"_qs << u"零元整"_qs;
}

// What the receipt states is what the register holds, to the 分.
void TestFeePaymentWindow::receiptStatesTheStoredAmount()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, digits);
    QFETCH(QString, capitals);
    enterPayment(kPlate, typed);
    const QString pdf = m_printed.filePath(QStringLiteral("preview.pdf"));
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    exportNextPreview(answerer, pdf);
    // Saving comes before previewing, so the amount in the register and the amount on the receipt
    // stem from the same typed text and can be compared.
    press("saveButton");
    press("previewButton");
    QCOMPARE(answerer.texts(), QStringList{u"该笔缴费已保存!"_qs});
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select 金额 from 买费")).toDouble(), stored);
    const QString text = pdfText(pdf);
    for (const QString& expected : {digits, capitals})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
}

void TestFeePaymentWindow::refusedAmountGetsNoReceipt()
{
    enterPayment(kPlate, QStringLiteral("35.555"));
    ModalAnswerer answerer;
    // Two boxes are expected: the save refuses the three decimals, then the preview refuses them
    // as well with its own warning. The checks below look at the last box only.
    answerer.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    press("saveButton");
    press("previewButton");
    QCOMPARE(answerer.texts().last(), u"准备打印时的出错！"_qs);
    QCOMPARE(answerer.shown().last().caption, QStringLiteral("打印"));
    QCOMPARE(answerer.shown().last().icon, QMessageBox::Warning);
    QCOMPARE(storedPayments(), 0);
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
}

void TestFeePaymentWindow::paymentTheRegisterDoesNotKeepIsNotReportedSaved_data()
{
    // What a trigger in a register from elsewhere does to the new row: the file's form, the server's.
    QTest::addColumn<QString>("fileTrigger");
    QTest::addColumn<QString>("serverTrigger");
    // An ignored insert raises no error, neither through raise(ignore) in the file nor through a
    // before trigger returning null on the server. The save can notice the loss only by looking
    // for the row afterwards.
    QTest::newRow("swallowed") << u"before insert on 买费 begin select raise(ignore); end"_qs
                               << u"before insert on 买费 for each row execute function keep_none()"_qs;
    QTest::newRow("deleted, vehicles too")
        << u"after insert on 买费 begin delete from 买费 where rowid = new.rowid; delete from 车辆; end"_qs
        << u"after insert on 买费 for each row execute function delete_it()"_qs;
    // Here the new row does exist, but with 0 in place of 350. Finding some row is therefore not
    // enough; what was kept has to agree with what was entered.
    QTest::newRow("amount changed") << u"after insert on 买费 begin update 买费 set 金额 = 0; end"_qs
                                    << u"after insert on 买费 for each row execute function zero_it()"_qs;
}

void TestFeePaymentWindow::paymentTheRegisterDoesNotKeepIsNotReportedSaved()
{
    QFETCH(QString, fileTrigger);
    QFETCH(QString, serverTrigger);
    TestFolder& folder = m_fixture->folder;
    // On the server a trigger can only call a function, so the three functions are created first
    // and the row's trigger names one of them. In the file the trigger carries its statements
    // itself.
    if (folder.onServer()) {
        folder.exec(u"create function keep_none() returns trigger language plpgsql as $$ begin return null; end $$"_qs);
        folder.exec(u"create function delete_it() returns trigger language plpgsql as "
                    "$$ begin delete from 买费 where rowid = new.rowid; delete from 车辆; return null; end $$"_qs);
        folder.exec(u"create function zero_it() returns trigger language plpgsql as "
                    "$$ begin update 买费 set 金额 = 0; return null; end $$"_qs);
        folder.exec(u"create trigger hostile "_qs + serverTrigger);
    } else {
        folder.exec(u"create trigger hostile "_qs + fileTrigger);
    }
    enterPayment(kPlate, QStringLiteral("350"));
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    press("saveButton");
    QCOMPARE(answerer.texts(),
             QStringList{u"该笔缴费写入后在数据中找不到，没有保存。数据可能被别的程序改动过，请检查数据（或用备份恢复）。"_qs});
    QCOMPARE(answerer.shown().first().icon, QMessageBox::Critical);
    // This also holds for the changed amount, where the trigger left a row behind: the failed save
    // takes back its own insert too.
    QCOMPARE(storedPayments(), 0);
    // Whatever else the insert set off is undone with it.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from 车辆")).toInt(), 1);
}

void TestFeePaymentWindow::printAsksToSaveFirst_data()
{
    QTest::addColumn<QString>("before"); // the payment on screen: "" not stored, "stored", "voided"
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stamp"); // what the printed receipt is stamped; null: nothing printed
    // An empty stamp and a null one differ here. u""_qs is empty but not null and means a receipt
    // printed without a stamp; QString() is null and means that nothing is printed.
    QTest::newRow("是 saves, then prints") << QString() << int(QMessageBox::Yes) << QStringList{kAskToSave, kSaved}
                                          << u""_qs;
    QTest::newRow("否 on a payment not stored prints nothing")
        << QString() << int(QMessageBox::No) << QStringList{kAskToSave, kNotSaved} << QString();
    // Answering 否 skips the save, not the printing. With a payment already in the register the
    // receipt is printed again and stamped; without one the clerk is told that nothing was
    // printed.
    QTest::newRow("否 reprints a stored one") << u"stored"_qs << int(QMessageBox::No) << QStringList{kAskToSave}
                                            << u"补打"_qs;
    QTest::newRow("否 reprints a voided one") << u"voided"_qs << int(QMessageBox::No) << QStringList{kAskToSave}
                                            << u"作废"_qs;
    QTest::newRow("是 on a stored one stops") << u"stored"_qs << int(QMessageBox::Yes)
                                            << QStringList{kAskToSave, u"本笔缴费已存在！"_qs} << QString();
    // A voided payment was taken back: booked again, it is a payment of its own with a number of its own.
    QTest::newRow("是 on a voided one books it again") << u"voided"_qs << int(QMessageBox::Yes)
                                                     << QStringList{kAskToSave, kSaved} << u""_qs;
}

// No receipt without its stored payment, and the receipt states the number the register gave it.
void TestFeePaymentWindow::printAsksToSaveFirst()
{
    QFETCH(QString, before);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QString, stamp);
    enterPayment(kPlate, QStringLiteral("350"));
    storeAsBefore(before);
    ModalAnswerer answerer;
    // The second answer is for a follow-up message. Where the question is the only box, it simply
    // stays unused.
    answerer.answer(QMessageBox::StandardButton(answer)).answer(QMessageBox::Ok);
    press("printButton");
    QCOMPARE(answerer.texts(), messages);
    QCOMPARE(answerer.shown().first().caption, QStringLiteral("车辆缴费"));
    QCOMPARE(answerer.shown().first().icon, QMessageBox::Question);
    // When no message follows the question, the last box is the question itself and keeps its
    // icon.
    QCOMPARE(answerer.shown().last().icon, messages.last() == kAskToSave ? QMessageBox::Question : QMessageBox::Information);

    // One row if the payment was stored beforehand, plus one if this press saved it. A voided
    // payment booked again gives 1 + 1 = 2, and 是 on a stored one stays at 1.
    QCOMPARE(storedPayments(), int(!before.isEmpty()) + int(messages.contains(kSaved)));
    const QStringList files = printedFiles();
    if (stamp.isNull()) {
        QVERIFY(files.isEmpty());
        return;
    }
    QCOMPARE(files, QStringList{u"收据 粤A12345.pdf"_qs});
    const QString text = pdfDrawnText(m_printed.filePath(files.first()));
    const QString number = numberOf(lastPayment());
    // Needed before the search below, which an empty number would always pass.
    QVERIFY(!number.isEmpty());
    for (const QString& expected : {u"叁佰伍拾零元整"_qs, u"收据号："_qs, number})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
    // Each of the three words may appear only if it is the expected stamp, so a first print, whose
    // stamp is empty, must show none of them.
    for (const QString& word : {u"样张"_qs, u"补打"_qs, u"作废"_qs})
        QCOMPARE(text.contains(word), word == stamp);
}

// A dypj.frf of before 经手人 and 收据号 still prints, and a reprint on it is stamped all the same.
void TestFeePaymentWindow::anOfficesOlderTemplateStillPrintsStamped()
{
    QFile file(m_fixture->folder.file(QStringLiteral("dypj.frf")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Cuts the fields Memo15 and Memo16 out of the template text and leaves the rest as it is.
    text.remove(QRegularExpression(QStringLiteral("<text name=\"Memo1[56]\"[^>]*></text>")));
    // If the template's markup changes and the pattern no longer matches, the test stops here and
    // doesn't go on with the full template.
    QVERIFY(!text.contains(QStringLiteral("Memo15")) && !text.contains(QStringLiteral("Memo16")));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    enterPayment(kPlate, QStringLiteral("350"));
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok).answer(QMessageBox::No);
    press("saveButton");
    press("printButton");
    QCOMPARE(answerer.texts(), (QStringList{kSaved, kAskToSave}));
    QCOMPARE(printedFiles().size(), 1);
    const QString printed = pdfDrawnText(m_printed.filePath(printedFiles().first()));
    // The stamp is the last text drawn on the page, after all of the template's own content, and
    // appears although the two fields are gone.
    QVERIFY2(printed.contains(u"叁佰伍拾零元整"_qs) && printed.endsWith(u"补打"_qs), qPrintable(printed));
}

void TestFeePaymentWindow::receiptOfEachKind_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("stamp");
    QTest::newRow("not stored: a specimen") << QString() << u"样张 未收款"_qs;
    QTest::newRow("stored: the reprint") << u"stored"_qs << u"补打"_qs;
    QTest::newRow("voided") << u"voided"_qs << u"作废"_qs;
}

// The preview says across the page what the receipt is, and numbers only a stored payment.
void TestFeePaymentWindow::receiptOfEachKind()
{
    QFETCH(QString, before);
    QFETCH(QString, stamp);
    enterPayment(kPlate, QStringLiteral("350"));
    storeAsBefore(before);
    ModalAnswerer answerer;
    const QString pdf = m_printed.filePath(QStringLiteral("preview.pdf"));
    exportNextPreview(answerer, pdf);
    press("previewButton");
    QCOMPARE(answerer.pending(), 0);
    const QString text = pdfDrawnText(pdf);
    // The text taken from the PDF has no blanks, so the stamp is compared without its own: 样张 未收款
    // is looked for as 样张未收款.
    QVERIFY2(text.endsWith(QString(stamp).remove(u' ')), qPrintable(text));
    // No other stamp, and on a specimen no number: the register has given none.
    for (const QString& word : {u"样张"_qs, u"补打"_qs, u"作废"_qs})
        QCOMPARE(text.contains(word), stamp.contains(word));
    // A receipt number is four digits, a hyphen and six digits. The dates on the receipt are
    // written with 年, 月 and 日, so they can't match the pattern by accident.
    if (before.isEmpty())
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\d{4}-\\d{6}"))), qPrintable(text));
    else
        QVERIFY2(text.contains(numberOf(lastPayment())), qPrintable(text));
    // Previewing changes nothing in the register: the count is what storeAsBefore() left.
    QCOMPARE(storedPayments(), before.isEmpty() ? 0 : 1);
}

void TestFeePaymentWindow::saveAndPrintPrintsOnlyAStoredPayment_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<QString>("message");
    QTest::newRow("stored now") << kPlate << false << kSaved;
    QTest::newRow("the same payment again") << kPlate << true << u"本笔缴费已存在！"_qs;
    QTest::newRow("no such vehicle") << u"粤A99999"_qs << false << u"该车号不存在！"_qs;
}

void TestFeePaymentWindow::saveAndPrintPrintsOnlyAStoredPayment()
{
    QFETCH(QString, plate);
    QFETCH(bool, storedBefore);
    QFETCH(QString, message);
    enterPayment(plate, QStringLiteral("350"));
    ModalAnswerer answerer;
    if (storedBefore) {
        answerer.answer(QMessageBox::Ok);
        press("saveButton");
        // Forgets the confirmation of the first save, so texts() below holds only what
        // saveAndPrint() shows.
        answerer.clear();
    }
    answerer.answer(QMessageBox::Ok);
    runGuarded([this] { m_form->saveAndPrint(); });
    // Exactly one message: unlike the print button, this way does not ask whether to save first.
    QCOMPARE(answerer.texts(), QStringList{message});
    // A payment that already exists prints nothing here. A reprint is had through the print button
    // by answering 否.
    if (message != kSaved) {
        QVERIFY(printedFiles().isEmpty());
        return;
    }
    QCOMPARE(printedFiles().size(), 1);
    const QString text = pdfText(m_printed.filePath(printedFiles().first()));
    QVERIFY2(text.contains(numberOf(lastPayment())), qPrintable(text));
    QVERIFY2(!text.contains(u"补打"_qs) && !text.contains(u"样张"_qs), qPrintable(text));
}

void TestFeePaymentWindow::proposesTheNextPeriod_data()
{
    const QDate today = QDate::currentDate();
    // The first day of the current month. The expected dates are built from today because the
    // proposal itself depends on how long ago the last period ended.
    const QDate month(today.year(), today.month(), 1);
    const QDate longAgo = month.addYears(-2);
    QTest::addColumn<QDate>("lastStart"); // invalid: nothing paid of the kind
    QTest::addColumn<QDate>("lastEnd");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::newRow("nothing paid") << QDate() << QDate() << today << today.addDays(30);
    // Whole calendar months are followed by as many whole months, whatever their length: 1 to 31
    // March leads to 1 to 30 April, and January to March leads to April to June.
    QTest::newRow("a calendar month") << month << month.addMonths(1).addDays(-1) << month.addMonths(1)
                                      << month.addMonths(2).addDays(-1);
    QTest::newRow("three calendar months") << month.addMonths(-2) << month.addMonths(1).addDays(-1) << month.addMonths(1)
                                           << month.addMonths(4).addDays(-1);
    // Other periods are continued by their number of days: from 10 days ago to 9 days ahead is 20
    // days, and so is day 10 to day 29.
    QTest::newRow("days") << today.addDays(-10) << today.addDays(9) << today.addDays(10) << today.addDays(29);
    // The edge of the rule: a period that ended exactly a year ago is still continued from the day
    // after it. The next row ended longer ago, so its proposal starts today but keeps the length
    // of one month.
    QTest::newRow("ended a year ago today") << today.addYears(-1).addDays(-29) << today.addYears(-1)
                                            << today.addYears(-1).addDays(1) << today.addYears(-1).addDays(30);
    QTest::newRow("ended long ago") << longAgo << longAgo.addMonths(1).addDays(-1) << today
                                    << today.addMonths(1).addDays(-1);
}

// Plate and kind known, the next period is on screen: after the latest not voided of that taxi and
// kind, as long as it.
void TestFeePaymentWindow::proposesTheNextPeriod()
{
    QFETCH(QDate, lastStart);
    QFETCH(QDate, lastEnd);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    const QDate today = QDate::currentDate();
    // Without a valid start no payment is stored for the first row. An invalid QDate sorts before
    // every valid one, so std::max() below then falls back to today.
    if (lastStart.isValid())
        storePayment(lastStart, lastEnd);
    // Neither a later voided payment of the kind nor another kind's counts.
    storePayment(std::max(today, lastEnd).addDays(100), std::max(today, lastEnd).addDays(130));
    // Must come before the next store, since it voids the newest row; one line later it would void
    // the 管理费 payment.
    voidLastPayment();
    storePayment(today.addDays(200), today.addDays(300), QStringLiteral("管理费"));
    // Another taxi's fees count for nothing either.
    m_fixture->folder.addVehicle(QStringLiteral("粤A54321"));

    child<QLineEdit>("plateEdit")->setText(kPlate);
    child<QComboBox>("feeKindBox")->setCurrentText(QStringLiteral("规费"));
    QCOMPARE(startShown(), start);
    QCOMPARE(endShown(), end);
    child<QLineEdit>("plateEdit")->setText(QStringLiteral("粤A54321"));
    // setText() does not emit editingFinished, which a clerk causes by leaving the field, so it is
    // sent by hand. The fee kind is already set and gives no signal of its own here.
    emit child<QLineEdit>("plateEdit")->editingFinished();
    QCOMPARE(startShown(), today);
    QCOMPARE(endShown(), today.addDays(30));
}

// The proposal comes once plate and kind are known, whichever comes last, and leaves the dates the
// clerk then changed.
void TestFeePaymentWindow::datesTypedByHandStay()
{
    const QDate today = QDate::currentDate();
    storePayment(today.addDays(-10), today.addDays(9));
    auto* plate = child<QLineEdit>("plateEdit");
    auto* kind = child<QComboBox>("feeKindBox");
    kind->setCurrentText(QStringLiteral("规费"));
    QCOMPARE(startShown(), today); // no taxi yet
    m_form->activateWindow();
    // Focus changes reach the widgets only in an active window. Without this wait the Tab below
    // might not end the editing of the plate, and no proposal would come.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    plate->setFocus();
    plate->setCursorPosition(int(plate->text().size()));
    QTest::keyClicks(plate, QStringLiteral("12345"));
    QTest::keyClick(plate, Qt::Key_Tab);
    // The stored period ends on day 9, so the proposal starts on day 10, once Tab has left the
    // completed plate.
    QCOMPARE(startShown(), today.addDays(10));

    child<QDateEdit>("startDate")->setDate(today.addDays(12));
    child<QDateEdit>("endDate")->setDate(today.addDays(40));
    // Leaves the plate again without changing it and picks the same kind once more. Neither is
    // news, so the dates set by hand must stay.
    plate->setFocus();
    QTest::keyClick(plate, Qt::Key_Tab);
    kind->setCurrentText(QStringLiteral("规费"));
    QCOMPARE(startShown(), today.addDays(12));
    QCOMPARE(endShown(), today.addDays(40));
    // Another kind is another proposal.
    kind->setCurrentText(QStringLiteral("管理费"));
    QCOMPARE(startShown(), today);
    QCOMPARE(endShown(), today.addDays(30));

    // Dates set before plate and kind are known are the clerk's too.
    m_form->hide();
    m_form->show();
    child<QDateEdit>("endDate")->setDate(today.addDays(5));
    plate->setText(kPlate);
    kind->setCurrentText(QStringLiteral("规费"));
    // The start stays at today and doesn't move to day 10: one date set by hand holds back the
    // whole proposal, not just that date.
    QCOMPARE(startShown(), today);
    QCOMPARE(endShown(), today.addDays(5));
}

void TestFeePaymentWindow::overlappingPeriodAsksFirst_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<bool>("yes"); // false: Enter, the default
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("stored"); // payments stored after
    // 15 to 28 February, both days included, is 14 days.
    const QString february = QStringLiteral("粤A12345 的规费已交至 2026-02-28，本次从 2026-02-15 起，重叠 14 天。仍要保存吗？");
    QTest::newRow("Enter answers 否") << QDate(2026, 2, 15) << QDate(2026, 3, 14) << false << QStringList{february} << 2;
    QTest::newRow("是 stores") << QDate(2026, 2, 15) << QDate(2026, 3, 14) << true << QStringList{february, kSaved} << 3;
    // 20 January to 10 February shares 12 days with January and 10 with February, so the question
    // names January, the larger overlap, and not the latest period.
    QTest::newRow("the period shared most")
        << QDate(2026, 1, 20) << QDate(2026, 2, 10) << false
        << QStringList{u"粤A12345 的规费已交至 2026-01-31，本次从 2026-01-20 起，重叠 12 天。仍要保存吗？"_qs} << 2;
    // One day is shared with each month, 31 January and 1 February. On a tie the later period is
    // named.
    QTest::newRow("of equal overlap the later") << QDate(2026, 1, 31) << QDate(2026, 2, 1) << false
                                                << QStringList{u"粤A12345 的规费已交至 2026-02-28，本次从 2026-01-31 起，重叠 1 天。仍要保存吗？"_qs}
                                                << 2;
    // The same period and amount count as the same payment. That is reported first, without the
    // overlap question.
    QTest::newRow("the same payment") << QDate(2026, 2, 1) << QDate(2026, 2, 28) << false
                                      << QStringList{u"本笔缴费已存在！"_qs} << 2;
    QTest::newRow("after the stored ones") << QDate(2026, 3, 1) << QDate(2026, 3, 31) << false << QStringList{kSaved} << 3;
}

void TestFeePaymentWindow::overlappingPeriodAsksFirst()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(bool, yes);
    QFETCH(QStringList, messages);
    QFETCH(int, stored);
    storePayment(QDate(2026, 1, 1), QDate(2026, 1, 31));
    storePayment(QDate(2026, 2, 1), QDate(2026, 2, 28));
    // Another kind's period and a voided one overlap nothing.
    storePayment(QDate(2026, 1, 1), QDate(2026, 12, 31), QStringLiteral("管理费"));
    // The row "after the stored ones" asks for just this period and must be stored without a
    // question, because the payment is voided on the next line.
    storePayment(QDate(2026, 3, 1), QDate(2026, 3, 31));
    voidLastPayment();
    enterPayment(kPlate, QStringLiteral("350"));
    child<QDateEdit>("startDate")->setDate(start);
    child<QDateEdit>("endDate")->setDate(end);
    ModalAnswerer answerer;
    // The expected messages decide the plan: only a row that starts with the overlap question gets
    // an answer for it. Otherwise the Ok below would meet the wrong box.
    if (messages.first().endsWith(u"仍要保存吗？"_qs)) {
        if (yes)
            answerer.answer(QMessageBox::Yes);
        else
            answerer.handle(pressEnter);
    }
    answerer.answer(QMessageBox::Ok);
    press("saveButton");
    QCOMPARE(answerer.texts(), messages);
    if (messages.size() > 1 || messages.first().endsWith(u"仍要保存吗？"_qs)) {
        QCOMPARE(answerer.shown().first().caption, QStringLiteral("车辆缴费"));
        QCOMPARE(answerer.shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
    }
    // The extra one is the voided March payment, which keeps its row and its fee kind. The
    // `stored` column counts only the payments that stand.
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select count(*) from 买费 where 费别 = '规费'")).toInt(), stored + 1);
}

void TestFeePaymentWindow::closedTodayTakesNoPayment_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("保存") << u"saveButton"_qs;
    QTest::newRow("打印") << u"printButton"_qs;
    // An empty action stands for calling saveAndPrint() directly, as no button is pressed for it.
    QTest::newRow("Ctrl+P") << QString();
}

// Refused before anything is asked: nothing stored, nothing printed.
void TestFeePaymentWindow::closedTodayTakesNoPayment()
{
    QFETCH(QString, action);
    const QDate today = QDate::currentDate();
    // The day is closed while the window is already open, so the refusal has to come from a check
    // made at the time of the action.
    ClosedDays::close(m_fixture->data->ADOConnection1, today);
    enterPayment(kPlate, QStringLiteral("350"));
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    if (action.isEmpty())
        runGuarded([this] { m_form->saveAndPrint(); });
    else
        press(qPrintable(action));
    // For the print button a single box means that the question whether to save first was not
    // asked.
    QCOMPARE(answerer.texts().size(), 1);
    QVERIFY2(answerer.texts().first().startsWith(ClosedDays::refusal(today)), qPrintable(answerer.texts().first()));
    QVERIFY2(answerer.texts().first().contains(u"反关账"_qs), qPrintable(answerer.texts().first()));
    QCOMPARE(storedPayments(), 0);
    QVERIFY(printedFiles().isEmpty());
}

void TestFeePaymentWindow::showsTheTaxiBesideThePlate()
{
    m_fixture->folder.addVehicle(QStringLiteral("粤A54321"), {},
                                 {{QStringLiteral("车主姓名"), QStringLiteral("张伟")},
                                  {QStringLiteral("年审日期"), QStringLiteral("2026-03-01")},
                                  {QStringLiteral("营审日期"), QStringLiteral("2026-04-01")},
                                  {QStringLiteral("投保日"), QStringLiteral("2026-05-01")},
                                  {QStringLiteral("投保时长"), QStringLiteral("1年")}});
    auto* plate = child<QLineEdit>("plateEdit");
    auto* line = child<QLabel>("vehicleLabel");
    QCOMPARE(line->text(), QString());
    plate->setText(QStringLiteral("粤A54321"));
    // The due dates are worked out, not shown as stored: both inspections fall a year after the
    // recorded date, and the insurance runs from its start for the recorded term, so 2026-05-01
    // and 1年 give 2027-05-01.
    QCOMPARE(line->text(), QStringLiteral("车主：张伟  年审 2027-03-01  营审 2027-04-01  投保 2027-05-01"));
    // The line follows every change of the text, without leaving the field. An incomplete plate
    // counts as unknown, while the bare prefix counts as no entry and clears the line.
    plate->setText(QStringLiteral("粤A5432"));
    QCOMPARE(line->text(), QStringLiteral("（无此车）"));
    plate->setText(QStringLiteral("粤A"));
    QCOMPARE(line->text(), QString());
}

void TestFeePaymentWindow::paperSizeMustBeWholeMillimetres()
{
    enterPayment(kPlate, QStringLiteral("350"));
    child<QLineEdit>("paperWidthEdit")->setText(QStringLiteral("24.1"));
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    press("printButton");
    // The paper size is checked before anything else is asked: the question whether to save first
    // does not appear, and the payment is neither stored nor printed.
    QCOMPARE(answerer.texts(), QStringList{u"纸张页宽“24.1”不是正整数（毫米）。"_qs});
    QCOMPARE(answerer.shown().first().icon, QMessageBox::Critical);
    QVERIFY(printedFiles().isEmpty());
    QCOMPARE(storedPayments(), 0);
}

QTEST_MAIN(TestFeePaymentWindow)
#include "tst_feepaymentwindow.moc"
