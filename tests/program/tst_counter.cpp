// SPDX-License-Identifier: GPL-2.0-or-later
// The counter in the program as started, worked with keys as a clerk works it: F2 opens 车辆缴费 for
// the taxi chosen in the main window's list or shown in the vehicle window, with the next period
// proposed once a kind is chosen and the receipt printed with the number the register gave; a
// whole plate pasted after the prefix, Ctrl+A and Shift+Home in the plate box. Runs on data.vhx and,
// as tst_counter_server, on the server.
#include "shellfixture.h"

#include "feepaymentwindow.h"
#include "mainwindow.h"
#include "pdftext.h"
#include "vehiclelistview.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPlate = QStringLiteral("粤A10002");

// What the fee window showed as it opened, before the clerk did anything.
struct Opened {
    QString plate;
    QString focus;
    QString vehicle;
};

} // namespace

class CounterTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void f2FromTheListPaysTheNextPeriod();
    void f2FromTheVehicleWindow();
    void wholePlatePastedAndSelectedAfterThePrefix();
    void noReceiptUntilThePaymentIsStored();

private:
    VehicleListView* list() const { return m_shell->mainform()->ListView1; }
    // Plans for the fee window: what it showed on opening goes to `opened`, then `inside` works
    // it and Escape closes it.
    void planFeeWindow(Opened& opened, std::function<void(TForm7*)> inside = {});
    QString stored(const QString& statement)
    {
        return m_shell->folder.scalar(statement + QStringLiteral(" from 买费 f where f.车号 = ? and f.缴费日期 = ?"),
                                      {kPlate, QDate::currentDate()})
            .toString();
    }

    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<QTemporaryDir> m_printed;
};

void CounterTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("nothing planned")));
    m_printed = std::make_unique<QTemporaryDir>();
    qputenv("TAXI_PRINT_TO_PDF", m_printed->path().toLocal8Bit());
    m_shell = std::make_unique<Shell>();
    m_shell->writeStoreSettings({{"province", QStringLiteral("粤A")}, {"company", QStringLiteral("顺达出租汽车公司")}});
    m_shell->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
    for (const char* list : {"model.txt", "ticket.txt"})
        m_shell->folder.writeListFile(QString::fromLatin1(list), {});
    m_shell->folder.addVehicle(QStringLiteral("粤A10001"), QStringLiteral("1"));
    m_shell->folder.addVehicle(kPlate, QStringLiteral("2"),
                               {{QStringLiteral("车主姓名"), QStringLiteral("张伟")},
                                {QStringLiteral("年审日期"), QStringLiteral("2026-03-01")}});
    // Its 规费 is paid for this calendar month.
    const QDate month(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    m_shell->folder.exec(QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, 350, '规费', ?)"),
                         {kPlate, month, month.addMonths(1).addDays(-1), month});
    m_shell->start();
    QWidget* main = m_shell->mainform();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
}

void CounterTest::cleanup()
{
    m_shell.reset();
    m_printed.reset();
}

void CounterTest::planFeeWindow(Opened& opened, std::function<void(TForm7*)> inside)
{
    m_shell->answerer.handle([&opened, inside = std::move(inside)](QWidget* window) {
        auto* form = qobject_cast<TForm7*>(window);
        QVERIFY(form);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        opened = {form->findChild<QLineEdit*>(QStringLiteral("plateEdit"))->text(), window->focusWidget()->objectName(),
                  form->findChild<QLabel*>(QStringLiteral("vehicleLabel"))->text()};
        if (inside)
            inside(form);
        QTest::keyClick(window, Qt::Key_Escape);
    });
}

// The taxi chosen in the list, F2, ↓ for the first kind, Alt+A, the amount, Ctrl+P: the next
// calendar month is booked and its receipt printed with the register's number.
void CounterTest::f2FromTheListPaysTheNextPeriod()
{
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_End);
    QCOMPARE(list()->selectedPlate(), kPlate);

    Opened opened;
    QDate start, end;
    planFeeWindow(opened, [&start, &end](TForm7* form) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Down);
        start = form->findChild<QDateEdit*>(QStringLiteral("startDate"))->date();
        end = form->findChild<QDateEdit*>(QStringLiteral("endDate"))->date();
        QTest::keyClick(form->focusWidget(), Qt::Key_A, Qt::AltModifier);
        QTest::keyClicks(form->focusWidget(), QStringLiteral("350"));
        QTest::keyClick(form->focusWidget(), Qt::Key_P, Qt::ControlModifier);
    });
    m_shell->answerer.answer(QMessageBox::Ok);
    QTest::keyClick(list(), Qt::Key_F2);
    QCOMPARE(m_shell->answerer.pending(), 0);

    QCOMPARE(opened.plate, kPlate);
    QCOMPARE(opened.focus, QStringLiteral("feeKindBox"));
    QVERIFY2(opened.vehicle.startsWith(QStringLiteral("车主：张伟  年审 2027-03-01")), qPrintable(opened.vehicle));
    const QDate today = QDate::currentDate();
    const QDate next = QDate(today.year(), today.month(), 1).addMonths(1);
    QCOMPARE(start, next);
    QCOMPARE(end, next.addMonths(1).addDays(-1));
    QCOMPARE(m_shell->answerer.texts(), QStringList{QStringLiteral("该笔缴费已保存!")});

    QCOMPARE(stored(QStringLiteral("select f.起计日 || '/' || f.止计日")),
             next.toString(Qt::ISODate) + u'/' + next.addMonths(1).addDays(-1).toString(Qt::ISODate));
    const QString number = stored(QStringLiteral("select (select r.收据号 from 收据 r where r.行号 = f.rowid)"));
    QVERIFY(!number.isEmpty());
    const QStringList printed = QDir(m_printed->path()).entryList({QStringLiteral("*.pdf")});
    QCOMPARE(printed.size(), 1);
    const QString receipt = pdfDrawnText(QDir(m_printed->path()).filePath(printed.first()));
    for (const QString& expected : {kPlate, QStringLiteral("收据号：") + number, QStringLiteral("叁佰伍拾零元整")})
        QVERIFY2(receipt.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + receipt));
}

// A click on a plate opens the vehicle window; F2 there pays for that taxi.
void CounterTest::f2FromTheVehicleWindow()
{
    Opened opened;
    m_shell->answerer.handle([this, &opened](QWidget* car) {
        QCOMPARE(car->objectName(), QStringLiteral("car"));
        car->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(car));
        planFeeWindow(opened);
        QTest::keyClick(car->focusWidget(), Qt::Key_F2);
        QTest::keyClick(car, Qt::Key_Escape);
    });
    list()->doItemsLayout();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(list()->indexOf(kPlate)).center());
    QTRY_COMPARE(m_shell->answerer.pending(), 0);
    QCOMPARE(opened.plate, kPlate);
    QCOMPARE(opened.focus, QStringLiteral("feeKindBox"));
    QVERIFY2(opened.vehicle.startsWith(QStringLiteral("车主：张伟")), qPrintable(opened.vehicle));
}

// With no taxi chosen F2 leaves the bare prefix; a plate pasted whole is that plate, and Ctrl+A and
// Shift+Home take what follows the prefix.
void CounterTest::wholePlatePastedAndSelectedAfterThePrefix()
{
    QCOMPARE(list()->selectedPlate(), QString());
    Opened opened;
    QString pasted, vehicle, afterSelectAll, retyped, afterShiftHome;
    planFeeWindow(opened, [&](TForm7* form) {
        auto* plate = form->findChild<QLineEdit*>(QStringLiteral("plateEdit"));
        QApplication::clipboard()->setText(kPlate);
        QTest::keyClick(plate, Qt::Key_V, Qt::ControlModifier);
        pasted = plate->text();
        vehicle = form->findChild<QLabel*>(QStringLiteral("vehicleLabel"))->text();
        QTest::keyClick(plate, Qt::Key_A, Qt::ControlModifier);
        afterSelectAll = plate->selectedText();
        QTest::keyClicks(plate, QStringLiteral("10001"));
        retyped = plate->text();
        QTest::keyClick(plate, Qt::Key_Home, Qt::ShiftModifier);
        afterShiftHome = plate->selectedText();
    });
    QTest::keyClick(list(), Qt::Key_F2);
    QCOMPARE(m_shell->answerer.pending(), 0);
    QCOMPARE(opened.plate, QStringLiteral("粤A"));
    QCOMPARE(opened.focus, QStringLiteral("plateEdit"));
    QCOMPARE(opened.vehicle, QString());
    QCOMPARE(pasted, kPlate);
    QVERIFY2(vehicle.startsWith(QStringLiteral("车主：张伟")), qPrintable(vehicle));
    QCOMPARE(afterSelectAll, QStringLiteral("10002"));
    QCOMPARE(retyped, QStringLiteral("粤A10001"));
    QCOMPARE(afterShiftHome, QStringLiteral("10001"));
}

// The whole plate typed into the box that holds the prefix is that plate. 打印 answered 否 before
// the payment is stored prints nothing; once it is stored, 否 reprints it, stamped 补打 with the
// number the register gave it.
void CounterTest::noReceiptUntilThePaymentIsStored()
{
    const QString plate = QStringLiteral("粤A10001");
    Opened opened;
    QString typed;
    QStringList printedBeforeSaving;
    planFeeWindow(opened, [&](TForm7* form) {
        auto* plateBox = form->findChild<QLineEdit*>(QStringLiteral("plateEdit"));
        typeText(plateBox, plate);
        typed = plateBox->text();
        auto* kinds = form->findChild<QComboBox*>(QStringLiteral("feeKindBox"));
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_Down);
        QTest::keyClick(form->focusWidget(), Qt::Key_A, Qt::AltModifier);
        QTest::keyClicks(form->focusWidget(), QStringLiteral("120"));
        // A button's letter clicks it a moment later, as a click shows itself pressed.
        const auto press = [this, form](Qt::Key key, int boxesAfter) {
            form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(form));
            QTest::keyClick(form->focusWidget(), key, Qt::AltModifier);
            QTRY_COMPARE(m_shell->answerer.shown().size(), boxesAfter);
        };
        press(Qt::Key_P, 2);
        printedBeforeSaving = QDir(m_printed->path()).entryList({QStringLiteral("*.pdf")});
        press(Qt::Key_S, 3);
        press(Qt::Key_P, 4);
    });
    m_shell->answerer.answer(QMessageBox::No).answer(QMessageBox::Ok); // 必须先保存？ 否: not stored, nothing printed
    m_shell->answerer.answer(QMessageBox::Ok);                          // 保存: stored
    m_shell->answerer.answer(QMessageBox::No);                          // 必须先保存？ 否: the reprint
    QTest::keyClick(list(), Qt::Key_F2);
    QTRY_COMPARE(m_shell->answerer.pending(), 0);

    QCOMPARE(typed, plate);
    QCOMPARE(m_shell->answerer.texts(),
             (QStringList{QStringLiteral("必须先保存！现在保存吗？"), QStringLiteral("本笔缴费尚未保存，没有打印。"),
                          QStringLiteral("该笔缴费已保存!"), QStringLiteral("必须先保存！现在保存吗？")}));
    QCOMPARE(printedBeforeSaving, QStringList());
    const QStringList printed = QDir(m_printed->path()).entryList({QStringLiteral("*.pdf")});
    QCOMPARE(printed.size(), 1);
    const QString number = m_shell->folder
                               .scalar(QStringLiteral("select r.收据号 from 买费 f join 收据 r on r.行号 = f.rowid where f.车号 = ?"), {plate})
                               .toString();
    QVERIFY(!number.isEmpty());
    const QString receipt = pdfDrawnText(QDir(m_printed->path()).filePath(printed.first()));
    for (const QString& expected : {plate, QStringLiteral("收据号：") + number, QStringLiteral("补打")})
        QVERIFY2(receipt.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + receipt));
}

int main(int argc, char** argv)
{
    CounterTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_counter.moc"
