/*
 * Drives the fee payment window, TForm7, through its named child widgets and checks what reaches
 * the user, the register and the paper. init() gives each test and data row a new program folder,
 * an opened register, a shown window and an empty print directory. A test fills the screen with
 * enterPayment(), plans its replies on a ModalAnswerer and only then calls press(), because the
 * dialogs open while the click is still running. Results are read past the window: message texts
 * from the answerer, rows by SQL from 买费, receipts as text taken out of PDF files.
 */
#include "chinesefonts.h"
#include "dateformat.h"
#include "feepaymentwindow.h"
#include "guardedapplication.h"
#include "pdftext.h"
#include "programfixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kPlate = QStringLiteral("粤A12345");

QString todayOnReceipt()
{
    // The Chinese characters are not format letters, so QDate copies them through; 5 March 2005
    // becomes 2005年03月05日, with month and day padded to two digits.
    return QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日"));
}

// Width and height of the first page in millimetres, as pdfinfo reports them.
QSizeF pdfPageSize(const QString& path)
{
    QProcess info;
    // If pdfinfo cannot be started, the output is empty, the pattern does not match and the result
    // is an invalid size of -1 by -1, which fails the caller's tolerance check.
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished();
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const auto m = size.match(QString::fromUtf8(info.readAllStandardOutput()));
    // PDF sizes are in points, 72 to the inch of 25.4 mm: a width of 566.93 pts times 0.35278
    // gives 200 mm.
    const double mmPerPoint = 25.4 / 72;
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble() * mmPerPoint, m.captured(2).toDouble() * mmPerPoint)
                        : QSizeF();
}
} // namespace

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

private:
    // click() returns only after the button's handler has finished, including its message boxes,
    // so replies must be planned before this call and results can be checked right after it.
    void press(const char* button) { runGuarded([&] { child<QPushButton>(button)->click(); }); }
    // Looks the widget up by object name and type together; findChild() gives null when either
    // differs, so renaming a widget in the form means renaming it in these tests too.
    template <typename T> T* child(const char* name) { return m_form->findChild<T*>(QString::fromLatin1(name)); }
    // The payment of 规费 for March 2005 on the screen.
    void enterPayment(const QString& plate, const QString& amount);
    // Asks the store itself rather than the window, so a row counts only if it was really written.
    int storedPayments() { return m_fixture->folder.scalar(QStringLiteral("select count(*) from 买费")).toInt(); }
    QStringList printedFiles() const { return QDir(m_printed.path()).entryList(QDir::Files); }

    // Declared before m_form because members are destroyed in reverse order: the window, built on
    // the data this fixture opened, has to go first.
    std::unique_ptr<ProgramFixture> m_fixture;
    std::unique_ptr<TForm7> m_form;
    // Replaced for each test by init(), which also hands its path to the program through
    // TAXI_PRINT_TO_PDF.
    QTemporaryDir m_printed;
};

void TestFeePaymentWindow::initTestCase()
{
    ChineseFonts::install();
}

void TestFeePaymentWindow::init()
{
    // Qt drops this pattern when a test function ends, so it is set here for each test instead of
    // once in initTestCase().
    QTest::failOnWarning(QRegularExpression(QStringLiteral("nothing planned")));
    m_fixture = std::make_unique<ProgramFixture>();
    // The vehicle and the list of fee kinds are in place before the register is opened and the
    // window shown; a plate missing from the register is refused when saving.
    m_fixture->folder.addVehicle(kPlate);
    m_fixture->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
    m_form = std::make_unique<TForm7>(m_fixture->openData());
    // Runs for each data row as well, so printAsksToSaveFirst() can expect exactly one file or
    // none. The old directory is deleted with its PDFs before a new one takes its place.
    m_printed.remove();
    m_printed = QTemporaryDir();
    // The path differs each time, so the variable has to be set again after the directory is
    // replaced, and before anything prints.
    qputenv("TAXI_PRINT_TO_PDF", m_printed.path().toLocal8Bit());
    m_form->show();
}

// Closes the window before the fixture whose data it works on; the other order would leave the
// window with a dangling reference.
void TestFeePaymentWindow::cleanup()
{
    m_form.reset();
    m_fixture.reset();
}

// Call it after show(), which would reset the plate, fee kind and dates entered here. Plate and
// amount are passed on as typed, so tests can enter values the window has to refuse.
void TestFeePaymentWindow::enterPayment(const QString& plate, const QString& amount)
{
    child<QLineEdit>("plateEdit")->setText(plate);
    child<QComboBox>("feeKindBox")->setCurrentText(QStringLiteral("规费"));
    child<QDateEdit>("startDate")->setDate(QDate(2005, 3, 1));
    child<QDateEdit>("endDate")->setDate(QDate(2005, 3, 31));
    child<QLineEdit>("amountEdit")->setText(amount);
}

// The first half checks the state left by the show() in init(); the second dirties the fields,
// then hides and shows the window to prove that the reset belongs to showing, not to construction.
void TestFeePaymentWindow::showingResetsEverythingButTheAmount()
{
    auto* plate = child<QLineEdit>("plateEdit");
    auto* feeKind = child<QComboBox>("feeKindBox");
    QCOMPARE(plate->text(), QStringLiteral("粤A"));
    // The cursor stands behind the two-character prefix and nothing is selected, so typing
    // continues the plate instead of replacing 粤A.
    QCOMPARE(plate->cursorPosition(), 2);
    QVERIFY(!plate->hasSelectedText());
    QCOMPARE(feeKind->currentText(), QString());
    QCOMPARE(feeKind->count(), 2);
    QCOMPARE(feeKind->itemText(1), QStringLiteral("管理费"));
    QCOMPARE(child<QDateEdit>("startDate")->date(), QDate::currentDate());
    QCOMPARE(child<QDateEdit>("endDate")->date(), QDate::currentDate().addDays(30));
    QCOMPARE(child<QLineEdit>("amountEdit")->text(), QStringLiteral("0"));
    QCOMPARE(child<QLineEdit>("reminderEdit")->text(), QStringLiteral("请注意按时年审、二级维护及车辆投保"));

    // Gives the fields values that differ from their defaults, as otherwise a missing reset would
    // go unnoticed. The 88 is the one value expected to survive.
    enterPayment(kPlate, QStringLiteral("88"));
    child<QLineEdit>("reminderEdit")->setText(QStringLiteral("别的"));
    // Rewritten while the window is open: the count falling from 2 to 1 shows that the list is
    // read again at each showing.
    m_fixture->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("保险费")});
    m_form->hide();
    m_form->show();
    QCOMPARE(plate->text(), QStringLiteral("粤A"));
    QCOMPARE(feeKind->currentText(), QString());
    QCOMPARE(feeKind->count(), 1);
    QCOMPARE(child<QDateEdit>("startDate")->date(), QDate::currentDate());
    QCOMPARE(child<QLineEdit>("reminderEdit")->text(), QStringLiteral("请注意按时年审、二级维护及车辆投保"));
    QCOMPARE(child<QLineEdit>("amountEdit")->text(), QStringLiteral("88"));
}

// Plate problems are expected with the Question icon, amount problems with Critical and a message
// quoting the text as typed.
void TestFeePaymentWindow::refusedSaveStoresNothing_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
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
    // Three decimals, where the smallest unit, the 分, allows two: 120.55 would fit, 120.555 does
    // not.
    QTest::newRow("below the fen") << kPlate << u"120.555"_qs
                                   << u"金额“120.555”的小数超过两位（最小到分），本笔缴费没有保存。"_qs
                                   << int(QMessageBox::Critical);
    // Exactly the limit, which is itself excluded: an amount has to be below 10000000.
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
    // Compares the whole list, so a second message after the refusal would fail the test as well
    // as a wrong text.
    QCOMPARE(answerer.texts(), QStringList{message});
    QCOMPARE(int(answerer.shown().first().icon), icon);
    QCOMPARE(storedPayments(), 0);
}

// Presses save three times: the first stores 350, the second finds the same payment and stores
// nothing, and the third stores 360 because a changed amount makes it another payment. Hence three
// messages but two rows.
void TestFeePaymentWindow::savesOncePerPaymentWithTodayAsPaymentDate()
{
    enterPayment(kPlate, QStringLiteral("350"));
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    press("saveButton");
    press("saveButton");
    child<QLineEdit>("amountEdit")->setText(QStringLiteral("360"));
    press("saveButton");
    QCOMPARE(answerer.texts(), (QStringList{u"该笔缴费已保存!"_qs, u"本笔缴费已存在！"_qs, u"该笔缴费已保存!"_qs}));
    for (const auto& shown : answerer.shown()) {
        QCOMPARE(shown.icon, QMessageBox::Information);
        QCOMPARE(shown.caption, QString());
    }
    // The rows as stored, dates in ISO form and amounts as numbers, in either store.
    QStringList rows;
    // Sorting by 金额 fixes the order, 350 at offset 0 and 360 at offset 1. Each cell is fetched by
    // its own query, which works because the two amounts differ.
    for (int row = 1; row <= 2; ++row) {
        QStringList cells;
        const QString nth = QStringLiteral(" from 买费 order by 金额 limit 1 offset %1").arg(row - 1);
        for (const char* column : {"车号", "起计日", "止计日", "金额", "费别", "缴费日期"}) {
            const QVariant value = m_fixture->folder.scalar(QStringLiteral("select ") + QString::fromUtf8(column) + nth);
            // A store may return a date as QDate or as text and an amount as double or another
            // type; bringing them to one form lets a single expected string serve both, with 350.0
            // written as 350.
            cells << (value.typeId() == QMetaType::QDate ? value.toDate().toString(Qt::ISODate)
                      : value.typeId() == QMetaType::Double ? QString::number(value.toDouble())
                                                            : value.toString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select count(*) from 买费")).toInt(), 2);
    QCOMPARE(rows.join(QLatin1Char(';')),
             QStringLiteral("粤A12345|2005-03-01|2005-03-31|350|规费|%1;粤A12345|2005-03-01|2005-03-31|360|规费|%1")
                 .arg(QDate::currentDate().toString(Qt::ISODate)));
}

// Crosses the two receipt sources with the two login states, since both layouts have to carry the
// same lines.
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
    if (!templateBesideProgram)
        QVERIFY(QFile::remove(m_fixture->folder.file(QStringLiteral("dypj.frf"))));
    // The same word serves as the first two fields, so finding it on the receipt does not tell
    // which of them was printed. The last field is false for the rows without a clerk.
    m_fixture->data->setClerk({clerk, clerk, ClerkRole::Clerk, !clerk.isEmpty()});
    enterPayment(kPlate, QStringLiteral("350"));
    child<QLineEdit>("paperWidthEdit")->setText(QStringLiteral("200"));
    child<QLineEdit>("paperHeightEdit")->setText(QStringLiteral("100"));
    // Starts from another format on purpose: finding YYYY-MM-DD after the preview then shows that
    // previewing set it, not that it was there all along.
    ShortDate::setFormat(QStringLiteral("yyyy-M-d"));
    const QString pdf = m_printed.filePath(QStringLiteral("preview.pdf"));
    ModalAnswerer answerer;
    exportNextPreview(answerer, pdf);
    press("previewButton");
    // Zero pending means the planned export was used up, so the PDF read next does come from this
    // preview.
    QCOMPARE(answerer.pending(), 0);

    const QString text = pdfText(pdf);
    // The period comes from the dates in enterPayment(), March 2005 giving 2005年第3期. In capitals
    // 350 is 叁佰伍拾零元整, with the zero in the units place written out.
    for (const QString& expected : {kPlate, u"￥350元"_qs, u"叁佰伍拾零元整"_qs, u"规费 (2005年第3期)"_qs,
                                    todayOnReceipt(), u"顺达出租汽车公司"_qs,
                                    u"温馨提示：请注意按时年审、二级维护及车辆投保"_qs})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
    // 经手人: the clerk at the keyboard; nobody in a register without accounts.
    QVERIFY(text.contains(u"经手人"_qs));
    if (!clerk.isEmpty())
        QVERIFY2(text.contains(clerk), qPrintable(text));
    // Half a millimetre of tolerance absorbs the rounding between millimetres and points; a
    // default paper size such as A4 would still fail.
    const QSizeF page = pdfPageSize(pdf);
    QVERIFY2(qAbs(page.width() - 200) < 0.5 && qAbs(page.height() - 100) < 0.5, qPrintable(QString::number(page.width())));
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
    QCOMPARE(storedPayments(), 0); // a preview saves nothing
}

// Typed text, stored number and both printed forms can differ: 35.50 is stored as 35.5 and printed
// without the trailing zero. In capitals 整 closes an amount that ends at 元 or 角, while one with 分
// goes without it, and 120.05 needs 零角 to hold the empty place.
void TestFeePaymentWindow::receiptStatesTheStoredAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("capitals");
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
    // One answerer covers both presses: the Ok is for the message after saving, the export for the
    // preview that follows.
    answerer.answer(QMessageBox::Ok);
    exportNextPreview(answerer, pdf);
    press("saveButton");
    press("previewButton");
    // The preview adds no text of its own to this list, so anything beyond the saved message would
    // be an unexpected dialog.
    QCOMPARE(answerer.texts(), QStringList{u"该笔缴费已保存!"_qs});
    QCOMPARE(answerer.pending(), 0);
    // QCOMPARE allows doubles only a tiny relative difference, far less than one 分 at these
    // amounts.
    QCOMPARE(m_fixture->folder.scalar(QStringLiteral("select 金额 from 买费")).toDouble(), stored);
    const QString text = pdfText(pdf);
    for (const QString& expected : {digits, capitals})
        QVERIFY2(text.contains(expected), qPrintable(expected + u" missing from:\n"_qs + text));
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
}

// Needs two replies, one for the refusal to save and one for the preview's own warning. The
// preview has to judge the amount itself, since it also works on payments that were never saved.
void TestFeePaymentWindow::refusedAmountGetsNoReceipt()
{
    enterPayment(kPlate, QStringLiteral("35.555"));
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    press("saveButton");
    press("previewButton");
    QCOMPARE(answerer.texts().last(), u"准备打印时的出错！"_qs);
    QCOMPARE(answerer.shown().last().caption, QStringLiteral("打印"));
    QCOMPARE(answerer.shown().last().icon, QMessageBox::Warning);
    QCOMPARE(storedPayments(), 0);
    QCOMPARE(ShortDate::format(), QStringLiteral("YYYY-MM-DD"));
}

// The three rows make the new payment vanish in different ways: never inserted, inserted and
// deleted, or kept with another amount. In the last a row does exist, so merely counting rows
// would not reveal the change.
void TestFeePaymentWindow::paymentTheRegisterDoesNotKeepIsNotReportedSaved_data()
{
    // What a trigger in a register from elsewhere does to the new row: the file's form, the server's.
    QTest::addColumn<QString>("fileTrigger");
    QTest::addColumn<QString>("serverTrigger");
    QTest::newRow("swallowed") << u"before insert on 买费 begin select raise(ignore); end"_qs
                               << u"before insert on 买费 for each row execute function keep_none()"_qs;
    QTest::newRow("deleted, vehicles too")
        << u"after insert on 买费 begin delete from 买费 where rowid = new.rowid; delete from 车辆; end"_qs
        << u"after insert on 买费 for each row execute function delete_it()"_qs;
    QTest::newRow("amount changed") << u"after insert on 买费 begin update 买费 set 金额 = 0; end"_qs
                                    << u"after insert on 买费 for each row execute function zero_it()"_qs;
}

void TestFeePaymentWindow::paymentTheRegisterDoesNotKeepIsNotReportedSaved()
{
    QFETCH(QString, fileTrigger);
    QFETCH(QString, serverTrigger);
    TestFolder& folder = m_fixture->folder;
    // PostgreSQL triggers can only call a function, which must exist before the trigger names it;
    // SQLite takes the statements inline. Returning null from a before trigger skips the row,
    // while an after trigger's return value is ignored.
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
    // Zero also for “amount changed”, where the trigger leaves a row with amount 0: the insert
    // itself has to be taken back, not just reported.
    QCOMPARE(storedPayments(), 0);
    // Whatever else the insert set off is undone with it.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from 车辆")).toInt(), 1);
}

// Yes and No are each tried on a new and on a stored payment. Only Yes on a stored one prints
// nothing, because the save it asks for ends in the duplicate message.
void TestFeePaymentWindow::printAsksToSaveFirst_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("printed");
    const QString ask = QStringLiteral("必须先保存！现在保存吗？");
    QTest::newRow("yes saves, then prints") << false << int(QMessageBox::Yes)
                                            << QStringList{ask, u"该笔缴费已保存!"_qs} << true;
    QTest::newRow("no prints what is on screen") << false << int(QMessageBox::No) << QStringList{ask} << true;
    QTest::newRow("no reprints a stored one") << true << int(QMessageBox::No) << QStringList{ask} << true;
    QTest::newRow("yes on a stored one stops") << true << int(QMessageBox::Yes)
                                               << QStringList{ask, u"本笔缴费已存在！"_qs} << false;
}

void TestFeePaymentWindow::printAsksToSaveFirst()
{
    QFETCH(bool, storedBefore);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, printed);
    enterPayment(kPlate, QStringLiteral("350"));
    ModalAnswerer answerer;
    if (storedBefore) {
        answerer.answer(QMessageBox::Ok);
        press("saveButton");
        // Forgets the message from the preparing save, so that the texts compared below begin with
        // the question asked by printing.
        answerer.clear();
    }
    // The second reply is for the message that follows a Yes. After a No it may stay unused, which
    // is why pending() is not checked here.
    answerer.answer(QMessageBox::StandardButton(answer)).answer(QMessageBox::Ok);
    press("printButton");
    // Compares only the leading messages; with one expected text, that is the question alone.
    QCOMPARE(answerer.texts().mid(0, messages.size()), messages);
    QCOMPARE(answerer.shown().first().caption, QStringLiteral("车辆缴费"));
    QCOMPARE(answerer.shown().first().icon, QMessageBox::Question);

    // A row exists if it was saved beforehand or if Yes saved it now; Yes on a stored payment must
    // still leave one row, not two.
    const bool expectRow = storedBefore || answer == QMessageBox::Yes;
    QCOMPARE(storedPayments(), expectRow ? 1 : 0);
    const QStringList files = printedFiles();
    if (printed) {
        QCOMPARE(files, QStringList{u"收据 粤A12345.pdf"_qs});
        QVERIFY(pdfText(m_printed.filePath(files.first())).contains(u"叁佰伍拾零元整"_qs));
    } else {
        QVERIFY(files.isEmpty());
    }
}

// The single message shows the order of checks: the paper size is refused before the question
// about saving appears, so neither a row nor a file comes into being.
void TestFeePaymentWindow::paperSizeMustBeWholeMillimetres()
{
    enterPayment(kPlate, QStringLiteral("350"));
    child<QLineEdit>("paperWidthEdit")->setText(QStringLiteral("24.1"));
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    press("printButton");
    QCOMPARE(answerer.texts(), QStringList{u"纸张页宽“24.1”不是正整数（毫米）。"_qs});
    QCOMPARE(answerer.shown().first().icon, QMessageBox::Critical);
    QVERIFY(printedFiles().isEmpty());
    QCOMPARE(storedPayments(), 0);
}

// The generated moc code is included below because the Q_OBJECT class is defined in this source
// file and has no header.
QTEST_MAIN(TestFeePaymentWindow)
#include "tst_feepaymentwindow.moc"
