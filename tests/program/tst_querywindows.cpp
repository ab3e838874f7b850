// SPDX-License-Identifier: GPL-2.0-or-later
// The query windows in the program as `taxi` starts it (every window built first, the register read
// meanwhile): each opened from the main menu with Alt and letters, the query run with Enter, its
// rows shown in the grid and a cell copied with Ctrl+C as a clerk copies it; and a vehicle edited
// after a query moved the register is stored.
#include "shellfixture.h"

#include "data1.h"
#include "dateformat.h"
#include "datagrid.h"
#include "mainwindow.h"
#include "navigator.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

const QString kDue = QStringLiteral("粤A10001");
const QString kLaidUp = QStringLiteral("粤A20002");
const QString kPaidAhead = QStringLiteral("粤A30003");

QString shown(const QDate& date)
{
    return ShortDate::toText(date);
}

// The number the register gives the n-th payment dated this year.
QString receiptOfToday(int serial)
{
    return QStringLiteral("%1-%2").arg(QDate::currentDate().year()).arg(serial, 6, 10, QLatin1Char('0'));
}

// Every row of a grid as the clerk reads it, cells joined by "|".
QStringList rowsOf(const QAbstractItemView* grid)
{
    const QAbstractItemModel* model = grid->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Opens `item` of 车辆管理 with Alt+V and its letter; `inside` works the modal window and closes it.
void openFromMenu(Shell& shell, Qt::Key letter, std::function<void(QWidget*)> inside)
{
    shell.answerer.handle([inside = std::move(inside)](QWidget* window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        inside(window);
    });
    QWidget* main = shell.mainform();
    // The system gives the keyboard back to the main window a moment after a window above it closed.
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    QTest::keyClick(main, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), letter);
    QCOMPARE(shell.answerer.pending(), 0);
}

} // namespace

class QueryWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsShownAndCopied_data();
    void rowsShownAndCopied();
    void vehicleFoundByTheQueryEditedAndStored();

private:
    std::unique_ptr<Shell> m_shell;
};

void QueryWindowsTest::init()
{
    m_shell = std::make_unique<Shell>();
    TestFolder& folder = m_shell->folder;
    m_shell->writeStoreSettings({{"province", QStringLiteral("粤A")}});
    folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
    folder.writeListFile(QStringLiteral("model.txt"), {QStringLiteral("桑塔纳"), QStringLiteral("捷达")});
    const QDate today = QDate::currentDate();
    folder.addVehicle(kDue, QStringLiteral("1"),
                      {{"车主姓名", QStringLiteral("张三")}, {"手机", QStringLiteral("13800000001")}, {"二维日期", QDate(2020, 1, 1)},
                       {"颜色", QStringLiteral("白")}});
    folder.addVehicle(kLaidUp, QStringLiteral("2"),
                      {{"车主姓名", QStringLiteral("李四")}, {"电话", QStringLiteral("88000002")}, {"二维日期", QDate(2020, 2, 1)},
                       {"报停", true}, {"颜色", QStringLiteral("红")}});
    folder.addVehicle(kPaidAhead, QStringLiteral("3"), {{"车主姓名", QStringLiteral("王五")}, {"二维日期", today}});
    const auto pay = [&](const QString& plate, const QDate& from, const QDate& to, double amount, const QDate& paid) {
        folder.exec("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, ?, '规费', ?)",
                    {plate, from, to, amount, paid});
    };
    pay(kDue, QDate(2024, 1, 1), QDate(2024, 1, 31), 120.5, today);
    pay(kLaidUp, QDate(2024, 2, 1), QDate(2024, 2, 29), 80, QDate(2024, 2, 1));
    pay(kPaidAhead, today, today.addDays(30), 300, today);
    m_shell->start();
    QVERIFY(m_shell->windows);
}

void QueryWindowsTest::cleanup()
{
    m_shell.reset();
}

void QueryWindowsTest::rowsShownAndCopied_data()
{
    QTest::addColumn<Qt::Key>("letter");
    QTest::addColumn<QString>("typed"); // into the focused box, then Enter; nothing typed: no Enter
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("label"); // objectName=text
    QTest::addColumn<QString>("memo");
    const QDate today = QDate::currentDate();
    const QString noMemo;
    QTest::newRow("到期查询 规费") << Qt::Key_E << QStringLiteral("规费")
                              << QStringList{kDue + "|" + shown(QDate(2024, 1, 31)), kLaidUp + "|" + shown(QDate(2024, 2, 29))}
                              << QStringLiteral("Label3=查到的车辆数: 2 辆")
                              << QStringLiteral("到期车辆中 以下车辆报停:\n  \n") + kLaidUp;
    QTest::newRow("到期查询 二级维护") << Qt::Key_E << QStringLiteral("二级维护")
                                << QStringList{kDue + "|" + shown(QDate(2020, 1, 1)), kLaidUp + "|" + shown(QDate(2020, 2, 1))}
                                << QStringLiteral("Label3=查到的车辆数: 2 辆")
                                << QStringLiteral("到期车辆中 以下车辆报停:\n  \n") + kLaidUp;
    QTest::newRow("尾号查询") << Qt::Key_W << QStringLiteral("2") << QStringList{kLaidUp + "|李四|88000002|"}
                          << QStringLiteral("Label2=查到的车辆数: 1 辆") << noMemo;
    QTest::newRow("报停车辆") << Qt::Key_L << QString() << QStringList{kLaidUp + "|李四|88000002|"}
                          << QStringLiteral("Label1=所有报停车辆  共1 辆") << noMemo;
    QTest::newRow("当天交费车辆") << Qt::Key_T << QString()
                            << QStringList{receiptOfToday(1) + "|" + kDue + "|" + shown(QDate(2024, 1, 1)) + "|" + shown(QDate(2024, 1, 31))
                                               + "|120.5|规费|" + shown(today),
                                           receiptOfToday(2) + "|" + kPaidAhead + "|" + shown(today) + "|" + shown(today.addDays(30))
                                               + "|300|规费|" + shown(today)}
                            << QStringLiteral("Label2=记录数:2") << noMemo;
}

void QueryWindowsTest::rowsShownAndCopied()
{
    QFETCH(Qt::Key, letter);
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    QFETCH(QString, label);
    QFETCH(QString, memo);
    QStringList shownRows, copied;
    QString labelText, memoText;
    const QString labelName = label.section(QLatin1Char('='), 0, 0);
    openFromMenu(*m_shell, letter, [&](QWidget* window) {
        if (!typed.isEmpty()) {
            // The box the window opens with: the item, or the plate's ending.
            auto* box = qobject_cast<QComboBox*>(window->focusWidget());
            QVERIFY(box && box->isEditable());
            QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
            typeText(box->lineEdit(), typed);
            QTest::keyClick(box, Qt::Key_Return);
        }
        auto* grid = window->findChild<DataGrid*>(QStringLiteral("DBGrid1"));
        shownRows = rowsOf(grid);
        if (auto* label = window->findChild<QLabel*>(labelName))
            labelText = label->text();
        if (auto* memoBox = window->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")))
            memoText = memoBox->toPlainText();
        // Down the first column and along the last row, each cell copied as the grid shows it.
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
            copied << QApplication::clipboard()->text();
            QTest::keyClick(grid, Qt::Key_Down);
        }
        for (int column = 1; column < grid->model()->columnCount(); ++column) {
            QTest::keyClick(grid, Qt::Key_Right);
            QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
            copied << QApplication::clipboard()->text();
        }
        window->close();
    });
    QCOMPARE(shownRows, rows);
    QCOMPARE(labelName + QLatin1Char('=') + labelText, label);
    QCOMPARE(memoText, memo);
    QStringList expectedCopies;
    for (const QString& row : rows)
        expectedCopies << row.section(QLatin1Char('|'), 0, 0);
    expectedCopies << rows.last().split(QLatin1Char('|')).mid(1);
    QCOMPARE(copied, expectedCopies);
    QCOMPARE(m_shell->answerer.texts(), QStringList());
}

// The expiry query leaves the register on the last taxi it found; the vehicle window opened next
// shows that taxi, and what the clerk types there is stored on leaving.
void QueryWindowsTest::vehicleFoundByTheQueryEditedAndStored()
{
    openFromMenu(*m_shell, Qt::Key_E, [](QWidget* window) {
        QTest::keyClick(window->focusWidget(), Qt::Key_Return);
        window->close();
    });
    QString plate;
    openFromMenu(*m_shell, Qt::Key_D, [&](QWidget* window) {
        QWidget* plateBox = window->findChild<QWidget*>(QStringLiteral("车号"));
        QVERIFY(plateBox);
        plate = plateBox->property(qobject_cast<QComboBox*>(plateBox) ? "currentText" : "text").toString();
        auto* colour = window->findChild<QLineEdit*>(QStringLiteral("颜色"));
        QVERIFY(colour);
        QTest::mouseClick(window->findChild<Navigator*>(QStringLiteral("DBNavigator1"))->button(Navigator::Edit), Qt::LeftButton);
        QTest::mouseClick(colour, Qt::LeftButton);
        QTest::keyClick(colour, Qt::Key_A, Qt::ControlModifier);
        typeText(colour, QStringLiteral("银灰"));
        QTest::keyClick(colour, Qt::Key_Escape);
        if (window->isVisible())
            window->close();
    });
    QCOMPARE(plate, kLaidUp);
    QCOMPARE(m_shell->folder.scalar(QStringLiteral("select 颜色 from 车辆 where 车号 = ?"), {kLaidUp}).toString(),
             QStringLiteral("银灰"));
    QCOMPARE(m_shell->folder.scalar(QStringLiteral("select 颜色 from 车辆 where 车号 = ?"), {kDue}).toString(),
             QStringLiteral("白"));
    QVERIFY(!m_shell->windows->Data1->ADODataSet1->isEditing());
    QCOMPARE(m_shell->answerer.texts(), QStringList());
}

int main(int argc, char** argv)
{
    QueryWindowsTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_querywindows.moc"
