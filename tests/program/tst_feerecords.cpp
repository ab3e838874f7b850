// SPDX-License-Identifier: GPL-2.0-or-later
// The fee records window (缴费记录) in the program as `taxi` starts it, opened from the vehicle
// window with the mouse and worked with keys: a receipt voided with Alt+Z after a reason and a
// question that Enter answers 否, the list's totals row, a closed day's payment that refuses its
// edit, and a 收费员 who finds 作废 disabled. Runs on data.vhx and, as tst_feerecords_server, on
// the server.
#include "shellfixture.h"

#include "clerkaccounts.h"
#include "closeddays.h"
#include "data1.h"
#include "datagrid.h"
#include "feerecordswindow.h"
#include "mainwindow.h"
#include "navigator.h"
#include "passworddigest.h"
#include "programwindows.h"
#include "receiptnumbers.h"
#include "serverconnection.h"
#include "sql.h"
#include "vehiclewindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

const QString kPlate = QStringLiteral("粤A10001");
const QString kProgramPassword = QStringLiteral("出租车8");
const QDate kClosedDay(2024, 1, 5);
const QDate kOpenDay(2024, 2, 5);
const QString kConnection = QStringLiteral("feerecords-test");

// Clicks a widget's middle as a mouse does.
void click(QWidget* widget)
{
    QVERIFY(widget && widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Clicks the grid's row `row`, making it the current payment.
void clickRow(DataGrid* grid, int row)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class FeeRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void voidedWithKeys();
    void closedDayRefusesItsEdit();
    void clerkCannotVoid();

private:
    // The test's own connection to the register, as the office's own login.
    QSqlDatabase store();
    // Opens 缴费记录 from the vehicle window with the mouse; `inside` works it, and Esc closes it.
    void inFeeRecords(const std::function<void(Tfmoney*)>& inside);
    qint64 keyPaidOn(const QDate& day)
    {
        return m_shell->folder.scalar(QStringLiteral("select rowid from 买费 where 缴费日期 = ?"), {day}).toLongLong();
    }

    std::unique_ptr<Shell> m_shell;
};

QSqlDatabase FeeRecordsTest::store()
{
    if (QSqlDatabase::contains(kConnection))
        return QSqlDatabase::database(kConnection);
    return m_shell->folder.onServer() ? Sql::openServerAs(m_shell->folder.dataLocation(), kConnection, QString(), QString())
                                      : Sql::openExisting(m_shell->folder.dataFile(), kConnection);
}

void FeeRecordsTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("nothing planned")));
    m_shell = std::make_unique<Shell>();
    m_shell->writeStoreSettings({{"password", PasswordDigest::make(kProgramPassword)}, {"province", QStringLiteral("粤A")}});
    TestFolder& folder = m_shell->folder;
    folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
    for (const char* list : {"model.txt", "ticket.txt"})
        folder.writeListFile(QString::fromLatin1(list), {});
    folder.addVehicle(kPlate, QStringLiteral("1"));
    for (const auto& [day, amount] : {std::pair{kClosedDay, 120.5}, std::pair{kOpenDay, 350.0}})
        folder.exec("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, ?, '规费', ?)",
                    {kPlate, day, day.addDays(30), amount, day});
    ClosedDays::close(store(), kClosedDay);
}

void FeeRecordsTest::cleanup()
{
    m_shell.reset();
    if (QSqlDatabase::contains(kConnection)) {
        QSqlDatabase::database(kConnection).close();
        QSqlDatabase::removeDatabase(kConnection);
    }
}

void FeeRecordsTest::inFeeRecords(const std::function<void(Tfmoney*)>& inside)
{
    Tcar* car = m_shell->windows->car;
    car->show();
    QVERIFY(QTest::qWaitForWindowExposed(car));
    m_shell->answerer.handle([&](QWidget* window) {
        auto* records = qobject_cast<Tfmoney*>(window);
        QVERIFY(records);
        records->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(records));
        inside(records);
        QTest::keyClick(records, Qt::Key_Escape);
    });
    click(car->findChild<QAbstractButton*>(QStringLiteral("FeeRecordsButton")));
    QCOMPARE(m_shell->answerer.pending(), 0);
    QVERIFY(!m_shell->windows->fmoney->isVisible());
    car->hide();
}

// Alt+Z asks the reason, then whether, naming the number; Enter keeps the receipt, 是 voids it.
// The row and its number stay, marked under the grid, and the day's sum leaves it out.
void FeeRecordsTest::voidedWithKeys()
{
    m_shell->start(kProgramPassword);
    const qint64 key = keyPaidOn(kOpenDay);
    const QString number = ReceiptNumbers::ofPayment(store(), key)->number;
    QVERIFY(!number.isEmpty());
    ModalAnswerer& answerer = m_shell->answerer;
    const auto reason = [&answerer](const QString& typed) {
        answerer.handle([typed](QWidget* window) {
            auto* dialog = qobject_cast<QInputDialog*>(window);
            QVERIFY(dialog);
            auto* box = dialog->findChild<QLineEdit*>();
            typeText(box, typed);
            QTest::keyClick(box, Qt::Key_Return);
        });
    };
    QString lineAfter, totalsAfter;
    inFeeRecords([&](Tfmoney* records) {
        clickRow(records->findChild<DataGrid*>(QStringLiteral("feeGrid")), 1);
        QCOMPARE(m_shell->windows->Data1->ADODataSet3->currentKey(), key);
        auto* line = records->findChild<QLabel*>(QStringLiteral("receiptLine"));
        QCOMPARE(line->text(), QStringLiteral("收据号：") + number);

        reason(QStringLiteral("收错车号"));
        answerer.handle([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
        QTest::keyClick(records, Qt::Key_Z, Qt::AltModifier);
        QTRY_COMPARE(answerer.pending(), 0);
        QVERIFY(!ReceiptNumbers::ofPayment(store(), key)->voided);

        // The system gives the keyboard back to the window a moment after the box above it closed.
        records->activateWindow();
        QTRY_VERIFY(records->isActiveWindow());
        reason(QStringLiteral("收错车号"));
        answerer.answer(QMessageBox::Yes);
        QTest::keyClick(records, Qt::Key_Z, Qt::AltModifier);
        QTRY_COMPARE(answerer.pending(), 0);
        lineAfter = line->text();
        totalsAfter = records->findChild<DataGrid*>(QStringLiteral("feeGrid"))->totals()->accessibleDescription();
    });
    QCOMPARE(answerer.texts().size(), 2);
    for (const QString& question : answerer.texts())
        QVERIFY2(question.contains(number) && question.contains(kPlate) && question.contains(u"350元"_qs), qPrintable(question));
    const auto receipt = ReceiptNumbers::ofPayment(store(), key);
    QVERIFY(receipt->voided);
    QCOMPARE(receipt->voidReason, QStringLiteral("收错车号"));
    QCOMPARE(receipt->number, number);
    QVERIFY2(lineAfter.contains(number) && lineAfter.contains(u"已作废"_qs) && lineAfter.contains(u"收错车号"_qs),
             qPrintable(lineAfter));
    QCOMPARE(m_shell->folder.scalar(QStringLiteral("select count(*) from 买费")).toInt(), 2);
    // The row stays listed; the totals row, as every sum, leaves it out.
    QCOMPARE(totalsAfter, QStringLiteral("金额：120.5"));
}

// The closed day's payment refuses 修改 with the closed day's sentence and stays as it was; the
// other day's payment is edited as before.
void FeeRecordsTest::closedDayRefusesItsEdit()
{
    m_shell->start(kProgramPassword);
    const QByteArray stored = m_shell->folder.dataBytes();
    bool editing = true;
    inFeeRecords([&](Tfmoney* records) {
        // The list ends in its totals row, what a screen reader reads of it included.
        const GridTotals* totals = records->findChild<DataGrid*>(QStringLiteral("feeGrid"))->totals();
        QVERIFY(totals && totals->isVisible());
        QCOMPARE(totals->accessibleName(), QStringLiteral("合计"));
        QVERIFY2(totals->accessibleDescription().contains(u"金额：470.5"_qs), qPrintable(totals->accessibleDescription()));
        clickRow(records->findChild<DataGrid*>(QStringLiteral("feeGrid")), 0);
        QCOMPARE(m_shell->windows->Data1->ADODataSet3->currentKey(), keyPaidOn(kClosedDay));
        m_shell->answerer.answer(QMessageBox::Ok);
        click(records->findChild<Navigator*>(QStringLiteral("navigator"))->button(Navigator::Edit));
        QTRY_COMPARE(m_shell->answerer.pending(), 0);
        editing = m_shell->windows->Data1->ADODataSet3->isEditing();
    });
    QCOMPARE(m_shell->answerer.texts(), QStringList{ClosedDays::refusal(kClosedDay)});
    QVERIFY(!editing);
    QCOMPARE(m_shell->folder.dataBytes(), stored);
}

// A 收费员 takes payments but voids none: 作废 is disabled and says why.
void FeeRecordsTest::clerkCannotVoid()
{
    ClerkAccounts::turnOn(store(), kProgramPassword);
    ClerkAccounts::add(store(), {"zhang", QStringLiteral("张三"), ClerkRole::Clerk, false}, "zhang-pw");
    m_shell->planClerkLogin(QStringLiteral("zhang"), QStringLiteral("zhang-pw"));
    m_shell->startUnanswered();
    QVERIFY(m_shell->mainform()->isVisible());
    inFeeRecords([](Tfmoney* records) {
        auto* button = records->findChild<QPushButton*>(QStringLiteral("VoidButton"));
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->toolTip(), QStringLiteral("需要管理员权限"));
        // Its letter does nothing either.
        QTest::keyClick(records, Qt::Key_Z, Qt::AltModifier);
        QTest::qWait(300);
    });
    QVERIFY(!ReceiptNumbers::ofPayment(store(), keyPaidOn(kOpenDay))->voided);
}

int main(int argc, char** argv)
{
    FeeRecordsTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_feerecords.moc"
