// SPDX-License-Identifier: GPL-2.0-or-later
// The program as `taxi` starts it (every window built first, the register read meanwhile), worked
// with the keyboard and the mouse as a clerk works it. Each case reads the stored row back from
// the data afterwards: what was typed is stored by every way of leaving a record, and a value the
// window refused is stored by none.
#include "shellfixture.h"

#include "boundwidgets.h"
#include "chartstyle.h"
#include "chartview.h"
#include "companybooks.h"
#include "data1.h"
#include "datagrid.h"
#include "feepaymentwindow.h"
#include "feestatistics.h"
#include "feerecordswindow.h"
#include "importwindow.h"
#include "mainwindow.h"
#include "navigator.h"
#include "ownerhistorywindow.h"
#include "rtf.h"
#include "safetynoteswindow.h"
#include "ticketbookswindow.h"
#include "vehiclelistview.h"
#include "vehiclewindow.h"
#include "xlsxsheetwriter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

namespace {

// Both plates start with the two characters of the province setting that init() writes, so the
// payment case can leave that prefix in the plate box and type only the five digits, 10001 or
// 20002.
const QString kFirst = QStringLiteral("粤A10001");
const QString kSecond = QStringLiteral("粤A20002");

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

// The check comes first because a disabled button ignores the mouse, and the case would then go on
// as if the record had been left. A failed check returns from this helper only, with the button's
// tooltip as the message; the caller goes on running.
void clickButton(Navigator* navigator, Navigator::Button button)
{
    QVERIFY2(navigator->button(button)->isEnabled(), qPrintable(navigator->button(button)->toolTip()));
    click(navigator->button(button));
}

// Replaces a box's text as the keyboard does: everything selected, then typed over.
void retype(QWidget* box, const QString& text)
{
    // Without the selection the new text would be added to the old: 黑 typed into a box holding 白
    // would leave both characters.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeText(box, text);
}

// Waits for exposure and then for activation. Focus events reach controls only in the active
// window, and the cases depend on them: leaving a box is what makes the program check or take over
// its text.
void showActive(QWidget* window)
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// How a clerk leaves the record on show.
enum class Leave { Next, First, Close, Escape, Save, Post, VehicleNext };

} // namespace

// Lets a Leave value travel in a QVariant, as the test data columns need. The macro specialises a
// template at global scope, which is why it stands after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Leave)

class ProgramTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init() and cleanup() around every data row as well as every plain case, so each
    // row starts from the same two vehicles and sees nothing another row stored.
    void init();
    void cleanup();

    void vehicleFieldStoredOnLeaving_data();
    void vehicleFieldStoredOnLeaving();
    void changeStoredByTheMoveAndTheNextByClosing();
    void refusedValueNeverStored_data();
    void refusedValueNeverStored();
    void cancelDropsTheTyping();
    void safetyNoteStoredOnLeaving_data();
    void safetyNoteStoredOnLeaving();
    void gridCellStoredOnLeaving_data();
    void gridCellStoredOnLeaving();
    void driversFollowTheVehicleNotItsSort();
    void importFromTheMenuReplacesTheRegisterAndTheList();
    void paymentsOneAfterAnotherAreEachStoredOnce();

private:
    Tcar* openVehicle();
    QVariant stored(const QString& table, const QString& field, const QString& where, const QVariant& key);
    void leave(QWidget* window, Navigator* navigator, Leave how);

    // Lives for one data row. Pointers taken from it, such as the windows, the datasets and the
    // navigators, must not be kept beyond cleanup().
    std::unique_ptr<Shell> m_shell;
};

void ProgramTest::init()
{
    // The settings, the choice lists and the rows all go in before start(), so that the program
    // finds them when it builds its windows and reads the register.
    m_shell = std::make_unique<Shell>();
    TestFolder& folder = m_shell->folder;
    m_shell->writeStoreSettings({{"province", QStringLiteral("粤A")}});
    folder.writeListFile(QStringLiteral("model.txt"), {QStringLiteral("桑塔纳"), QStringLiteral("捷达")});
    folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
    folder.writeListFile(QStringLiteral("ticket.txt"), {"5", "10"});
    // Later cases rely on these values: 白 is what must still be stored after a refused or
    // cancelled edit, and the inspection date 年审日期 is left unset so that a refused date can be
    // checked as still null.
    folder.addVehicle(kFirst, QStringLiteral("1"), {{"颜色", QStringLiteral("白")}, {"品牌", QStringLiteral("桑塔纳")}});
    folder.addVehicle(kSecond, QStringLiteral("2"), {{"颜色", QStringLiteral("红")}});
    // Two rows of each kind for the first vehicle: the cases edit the second.
    for (const char* name : {"王五", "赵六"})
        folder.exec("insert into 驾驶员 (车号, 驾驶员, 性别) values (?, ?, '男')", {kFirst, QString::fromUtf8(name)});
    // For i = 2 this gives a payment of 200 for 2024-02-01 to 2024-02-28, tickets 200 to 299, an
    // owner from 2012-01-01 and an income of 100. The payments are all 管理费, so the payment case
    // can pick out its own rows by their kind, 规费.
    for (int i = 1; i <= 2; ++i) {
        folder.exec("insert into 买费 (车号, 起计日, 止计日, 金额, 费别) values (?, ?, ?, ?, '管理费')",
                    {kFirst, QDate(2024, i, 1), QDate(2024, i, 28), 100.0 * i});
        folder.exec("insert into 车票 (车号, 购买日期, 面额, 始号, 末号) values (?, ?, 5, ?, ?)",
                    {kFirst, QDate(2024, i, 1), QString::number(i * 100), QString::number(i * 100 + 99)});
        folder.exec("insert into 历任车主 (车号, 车主姓名, 起日) values (?, ?, ?)",
                    {kFirst, QStringLiteral("车主%1").arg(i), QDate(2010 + i, 1, 1)});
        folder.exec("insert into 收入 (日期, 收入金额, 项目) values (?, ?, ?)",
                    {QDate(2024, i, 1), 50.0 * i, QStringLiteral("项目%1").arg(i)});
    }
    m_shell->start();
    // When init() fails QtTest skips the test function, so the cases can use windows without
    // checking it again.
    QVERIFY(m_shell->windows);
}

void ProgramTest::cleanup()
{
    // Takes the old program down before the next one is built. If it were left to the assignment
    // in init(), the new Shell would be constructed while the old one still existed.
    m_shell.reset();
}

// The vehicle window as the menu opens it, on the first vehicle.
Tcar* ProgramTest::openVehicle()
{
    // Data1's vehicle dataset is shared by the windows, so calling this also puts the register on
    // the first vehicle for the windows a case opens afterwards.
    Tcar* car = m_shell->windows->car;
    showActive(car);
    Navigator* navigator = child<Navigator>(car, "DBNavigator1");
    // First is pressed only when it is enabled. clickButton() would fail the case on a disabled
    // button, although a register already on its first record needs no move.
    if (navigator->button(Navigator::First)->isEnabled())
        click(navigator->button(Navigator::First));
    return car;
}

// The table, the field and the where column are pasted into the SQL text and only the key is
// bound. That lets a caller pass an expression such as count(*) as the field, but the three names
// must come from the test itself.
QVariant ProgramTest::stored(const QString& table, const QString& field, const QString& where, const QVariant& key)
{
    return m_shell->folder.scalar(QStringLiteral("select %1 from %2 where %3 = ?").arg(field, table, where), {key});
}

// Next, First and Post need a navigator; Close, Escape and Save do not use it, so a window without
// one may pass nullptr. VehicleNext ignores the argument and presses DBNavigator1 of the window,
// which therefore has to be the vehicle window even when the record being left is a driver's.
void ProgramTest::leave(QWidget* window, Navigator* navigator, Leave how)
{
    switch (how) {
    case Leave::Next: clickButton(navigator, Navigator::Next); break;
    case Leave::First: clickButton(navigator, Navigator::First); break;
    case Leave::Post: clickButton(navigator, Navigator::Post); break;
    case Leave::VehicleNext: clickButton(child<Navigator>(window, "DBNavigator1"), Navigator::Next); break;
    case Leave::Close: window->close(); break;
    case Leave::Escape:
        // The key goes to the focused control first, as a real key press would, so an open editor
        // gets its chance to handle Esc before the window does. The window itself is the target
        // only when nothing in it has the focus.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
        break;
    case Leave::Save: click(child<QPushButton>(window, "SaveButton")); break;
    }
}

// Three kinds of box and five ways of leaving make 15 rows. The date is typed as 2024-3-5 and must
// come back as 2024-03-05. 捷达王 is not in the model.txt that init() writes, so the combo row also
// shows that text outside the list is stored.
void ProgramTest::vehicleFieldStoredOnLeaving_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Leave>("how");
    const struct {
        const char* kind;
        const char* field;
        const char* typed;
        const char* stored;
    } fields[] = {
        {"text", "颜色", "银灰", "银灰"},
        {"date", "年审日期", "2024-3-5", "2024-03-05"},
        {"combo", "品牌", "捷达王", "捷达王"},
    };
    const std::pair<const char*, Leave> leaves[] = {
        {"next", Leave::Next}, {"close", Leave::Close}, {"Esc", Leave::Escape}, {"保存", Leave::Save}, {"post", Leave::Post},
    };
    for (const auto& f : fields)
        for (const auto& [name, how] : leaves)
            QTest::addRow("%s, %s", f.kind, name) << QString::fromUtf8(f.field) << QString::fromUtf8(f.typed)
                                                 << QString::fromUtf8(f.stored) << how;
}

void ProgramTest::vehicleFieldStoredOnLeaving()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(Leave, how);
    Tcar* car = openVehicle();
    Navigator* navigator = child<Navigator>(car, "DBNavigator1");
    clickButton(navigator, Navigator::Edit);
    QWidget* control = child<QWidget>(car, field);
    auto* combo = qobject_cast<QComboBox*>(control);
    // An editable combo box takes its typing in the line edit inside it, so the mouse and the keys
    // are aimed there.
    QWidget* box = combo ? combo->lineEdit() : control;
    click(box);
    // The comparison is with the combo box even when its inner line edit was clicked, because that
    // line edit has the combo box as its focus proxy and the window reports the combo box as
    // focused.
    QCOMPARE(car->focusWidget(), control);
    retype(box, typed);
    leave(car, navigator, how);

    // The local variable fetched from the row hides the method of the same name, hence this->.
    QCOMPARE(this->stored("车辆", field, "车号", kFirst).toString(), stored);
    QCOMPARE(m_shell->answerer.texts(), QStringList());
    QVERIFY(!m_shell->windows->Data1->ADODataSet1->isEditing());
    // Only closing and Esc take the window away; after Next, 保存 and post it has to be still open.
    QCOMPARE(car->isVisible(), how != Leave::Close && how != Leave::Escape);
}

void ProgramTest::changeStoredByTheMoveAndTheNextByClosing()
{
    Tcar* car = openVehicle();
    Navigator* navigator = child<Navigator>(car, "DBNavigator1");
    auto* colour = child<QLineEdit>(car, "颜色");
    // The first pass types 蓝 on the first vehicle and moves on with Next, which leaves the window
    // on the second. The second pass types 黑 there and closes. Each colour must end up on its own
    // vehicle, so a change carried over by the move would show.
    for (const QString& typed : {QStringLiteral("蓝"), QStringLiteral("黑")}) {
        clickButton(navigator, Navigator::Edit);
        click(colour);
        retype(colour, typed);
        if (typed == QStringLiteral("蓝"))
            clickButton(navigator, Navigator::Next);
        else
            car->close();
    }
    QCOMPARE(stored("车辆", "颜色", "车号", kFirst).toString(), QStringLiteral("蓝"));
    QCOMPARE(stored("车辆", "颜色", "车号", kSecond).toString(), QStringLiteral("黑"));
    // The main window's list was made again from the stored register.
    QCOMPARE(m_shell->mainform()->ListView1->count(), 2);
}

void ProgramTest::refusedValueNeverStored_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<Leave>("how");
    QTest::addColumn<QString>("message");
    const std::pair<const char*, Leave> leaves[] = {
        {"next", Leave::Next}, {"close", Leave::Close}, {"Esc", Leave::Escape}, {"保存", Leave::Save}, {"post", Leave::Post},
    };
    for (const auto& [name, how] : leaves) {
        QTest::addRow("short plate, %s", name) << "plate" << how << QStringLiteral("车号错误!");
        QTest::addRow("bad date, %s", name) << "date" << how << QStringLiteral("“2024-13-45”不是有效的日期");
    }
}

// The clerk also changed the colour: nothing of the record is stored while one value is refused,
// and the window stays on it.
void ProgramTest::refusedValueNeverStored()
{
    QFETCH(QString, what);
    QFETCH(Leave, how);
    QFETCH(QString, message);
    // More answers are queued than boxes are expected, since a refusal may be shown more than once
    // on the way. Nothing here checks pending(), so the number left over does not matter.
    for (int i = 0; i < 4; ++i)
        m_shell->answerer.answer(QMessageBox::Ok);
    Tcar* car = openVehicle();
    Navigator* navigator = child<Navigator>(car, "DBNavigator1");
    clickButton(navigator, Navigator::Edit);
    auto* colour = child<QLineEdit>(car, "颜色");
    click(colour);
    retype(colour, QStringLiteral("黑"));
    if (what == QLatin1String("plate")) {
        auto* plate = child<QLineEdit>(car, "车号");
        click(plate);
        // Takes the last digit off: 粤A10001 with seven characters becomes 粤A1000 with six, which
        // the window refuses as a plate.
        QTest::keyClick(plate, Qt::Key_End);
        QTest::keyClick(plate, Qt::Key_Backspace);
        QCOMPARE(plate->text(), QStringLiteral("粤A1000"));
        click(colour); // leaving the plate box shows the message and puts the focus back
        // The message and the return of the focus may come through the event loop after the click,
        // so both are waited for and not read at once.
        QTRY_VERIFY(m_shell->answerer.texts().contains(message));
        QTRY_COMPARE(car->focusWidget(), static_cast<QWidget*>(plate));
        // The message box took the activation, and the vehicle window needs it back before the
        // clerk can go on to leave the record.
        showActive(car);
        // Forgets the message just seen. Otherwise the check after leave() would be met by this
        // one, even if leaving the record showed nothing.
        m_shell->answerer.clear();
    } else {
        auto* date = child<QLineEdit>(car, "年审日期");
        click(date);
        // The date box is not left here, so for these rows the refusal has to come from the way of
        // leaving the record itself.
        retype(date, QStringLiteral("2024-13-45"));
    }
    leave(car, navigator, how);
    QTRY_VERIFY2(m_shell->answerer.texts().contains(message), qPrintable(m_shell->answerer.texts().join('|')));
    // The window and the data are read only after the last message box has gone.
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);

    QVERIFY(car->isVisible());
    QVERIFY(m_shell->windows->Data1->ADODataSet1->isEditing());
    // The same checks serve both kinds of row. The plate count matters when the plate was
    // shortened and the null date when the date was bad; the colour must be 白 in both, although 黑
    // was a valid entry, because the record is stored whole or not at all.
    QCOMPARE(stored("车辆", "count(*)", "车号", QStringLiteral("粤A1000")).toInt(), 0);
    QCOMPARE(stored("车辆", "颜色", "车号", kFirst).toString(), QStringLiteral("白"));
    QVERIFY(stored("车辆", "年审日期", "车号", kFirst).isNull());
}

// Only the navigator's cancel gives the typing up.
void ProgramTest::cancelDropsTheTyping()
{
    Tcar* car = openVehicle();
    Navigator* navigator = child<Navigator>(car, "DBNavigator1");
    clickButton(navigator, Navigator::Edit);
    auto* colour = child<QLineEdit>(car, "颜色");
    click(colour);
    retype(colour, QStringLiteral("黑"));
    clickButton(navigator, Navigator::Cancel);
    QCOMPARE(colour->text(), QStringLiteral("白"));
    // Closing stores an edit still under way, as the cases above show, so closing after the cancel
    // proves that nothing was left to store.
    car->close();
    QCOMPARE(stored("车辆", "颜色", "车号", kFirst).toString(), QStringLiteral("白"));
}

void ProgramTest::safetyNoteStoredOnLeaving_data()
{
    QTest::addColumn<Leave>("how");
    QTest::newRow("保存") << Leave::Save;
    QTest::newRow("close") << Leave::Close;
    QTest::newRow("Esc") << Leave::Escape;
}

void ProgramTest::safetyNoteStoredOnLeaving()
{
    QFETCH(Leave, how);
    // Puts the register on the first vehicle, whose note the notes window then edits.
    openVehicle();
    TForm1* notes = m_shell->windows->Form1;
    showActive(notes);
    click(child<QPushButton>(notes, "ModifyButton1"));
    auto* editor = child<DbRichEdit>(notes, "RichEdit1");
    // A text editor that scrolls takes mouse clicks on its viewport and not on its frame.
    click(editor->viewport());
    typeText(editor, QStringLiteral("闯红灯一次"));
    // The notes window's button is called SaveButton1, while leave() looks for SaveButton, so
    // saving is done here. The other two ways need no navigator.
    if (how == Leave::Save)
        click(child<QPushButton>(notes, "SaveButton1"));
    else
        leave(notes, nullptr, how);

    QTextDocument document;
    // The field holds formatted text, so it is loaded into a document and compared as plain text;
    // the formatting codes around the words do not affect the result.
    Rtf::loadField(stored("车辆", "安全情况", "车号", kFirst).toString(), document);
    QCOMPARE(document.toPlainText(), QStringLiteral("闯红灯一次"));
    QCOMPARE(notes->isVisible(), how == Leave::Save);
    QCOMPARE(m_shell->answerer.texts(), QStringList());
}

// Each cell lists the ways of leaving tried on it, 28 rows in all. VehicleNext appears only for
// the drivers, because it needs the vehicle window's own navigator. First works as a way of
// leaving because the edited row is the second, so the button is enabled and has somewhere to go.
void ProgramTest::gridCellStoredOnLeaving_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<Leave>("how");
    const struct {
        const char* window;
        const char* kind;
        const char* field;
        const char* typed;
        const char* stored;
        QList<Leave> leaves;
    } cells[] = {
        {"drivers", "text", "驾驶员", "李四", "李四", {Leave::Post, Leave::First, Leave::Close, Leave::VehicleNext}},
        {"drivers", "date", "驾证初领日期", "2001-2-3", "2001-02-03",
         {Leave::Post, Leave::First, Leave::Close, Leave::VehicleNext}},
        {"drivers", "combo", "性别", "女", "女", {Leave::Post, Leave::VehicleNext}},
        {"fees", "number", "金额", "120.5", "120.5", {Leave::Post, Leave::Close}},
        {"fees", "date", "止计日", "2024-3-31", "2024-03-31", {Leave::Post, Leave::Close}},
        {"fees", "combo", "费别", "规费", "规费", {Leave::Post}},
        {"tickets", "date", "购买日期", "2024-5-6", "2024-05-06", {Leave::Post, Leave::Close}},
        {"tickets", "combo", "面额", "10", "10", {Leave::Post, Leave::Close}},
        {"tickets", "text", "始号", "777", "777", {Leave::Post}},
        {"owners", "text", "车主姓名", "钱七", "钱七", {Leave::Post, Leave::Close}},
        {"owners", "date", "起日", "2015-6-7", "2015-06-07", {Leave::Post}},
        {"company", "text", "项目", "房租", "房租", {Leave::Post, Leave::First}},
        {"company", "number", "收入金额", "300", "300", {Leave::Post}},
        {"company", "date", "日期", "2024-7-8", "2024-07-08", {Leave::Post, Leave::First}},
    };
    // Serves only to label the rows; a way of leaving added to the table needs a name here, or its
    // label shows a question mark.
    const auto leaveName = [](Leave how) {
        switch (how) {
        case Leave::Post: return "✔";
        case Leave::First: return "first";
        case Leave::Close: return "close";
        case Leave::VehicleNext: return "vehicle ▶";
        default: return "?";
        }
    };
    for (const auto& c : cells)
        for (Leave how : c.leaves)
            QTest::addRow("%s, %s, %s", c.window, c.kind, leaveName(how))
                << QString::fromUtf8(c.window) << QString::fromUtf8(c.field) << QString::fromUtf8(c.typed)
                << QString::fromUtf8(c.stored) << how;
}

// The second row's cell is typed into and the cell editor is still open when the clerk leaves.
void ProgramTest::gridCellStoredOnLeaving()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(Leave, how);
    ProgramWindows& windows = *m_shell->windows;
    // The company's books do not belong to a vehicle, so the register is left alone for them. For
    // the other windows it is set to the first vehicle, which owns all the rows init() made.
    Tcar* car = window == QLatin1String("company") ? windows.car : openVehicle();
    QWidget* shown = car;
    DataGrid* grid = nullptr;
    Navigator* navigator = nullptr;
    QString table;
    if (window == QLatin1String("drivers")) {
        grid = child<DataGrid>(car, "DBGrid1");
        // The vehicle window has two navigators; this one moves through the drivers and
        // DBNavigator1 through the vehicles.
        navigator = child<Navigator>(car, "DBNavigator2");
        table = QStringLiteral("驾驶员");
    } else if (window == QLatin1String("fees")) {
        shown = windows.fmoney;
        grid = child<DataGrid>(windows.fmoney);
        table = QStringLiteral("买费");
    } else if (window == QLatin1String("tickets")) {
        shown = windows.cp;
        grid = windows.cp->grid();
        table = QStringLiteral("车票");
    } else if (window == QLatin1String("owners")) {
        shown = windows.Form8;
        windows.Form8->selectPlate(kFirst);
        grid = windows.Form8->grid();
        table = QStringLiteral("历任车主");
    } else {
        shown = m_shell->mainform();
        // The grid is on a tab page, which has to be the current one before a mouse click can
        // reach it.
        m_shell->mainform()->PageControl1->setCurrentWidget(m_shell->mainform()->TabSheet2);
        grid = windows.companyBooks->DBGrid1;
        navigator = windows.companyBooks->DBNavigator1;
        table = QStringLiteral("收入");
    }
    if (shown != car)
        showActive(shown);
    // The fees, tickets and owners windows come here without a navigator and use the one found
    // inside them.
    if (!navigator)
        navigator = child<Navigator>(shown);
    // The highest rowid belongs to the row inserted last, the second one. It is read before the
    // typing, and as no edit changes it, it still finds the row when the edited column is the one
    // that might have served as a key.
    const QVariant key = m_shell->folder.scalar(QStringLiteral("select max(rowid) from %1").arg(table));

    int column = -1;
    // The column is found by its field name, so the case does not depend on the order in which the
    // grid shows its columns.
    for (int c = 0; c < grid->tableModel()->columnCount(); ++c)
        if (grid->tableModel()->columns()[c].field == field)
            column = c;
    QVERIFY(column >= 0);
    // Rows count from 0, so this is the second row, the one whose rowid was taken above.
    const QModelIndex cell = grid->tableModel()->index(1, column);
    // Scrolled into view first, because the click goes to the centre of the cell's rectangle in
    // viewport coordinates, and for a cell out of view that point lies outside the viewport.
    grid->scrollTo(cell);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QCOMPARE(grid->currentIndex(), cell);
    // The company books start editing by typing; the others after ✎.
    if (table != QLatin1String("收入"))
        clickButton(navigator, Navigator::Edit);
    QTest::keyClick(grid, Qt::Key_F2);
    // Makes sure that the cell editor is open. Without it the retyping would go to the grid itself
    // and the case would test something else.
    QVERIFY(grid->indexWidget(cell));
    retype(shown->focusWidget(), typed);
    leave(shown, navigator, how);

    QCOMPARE(this->stored(table, field, "rowid", key).toString(), stored);
    QCOMPARE(m_shell->answerer.texts(), QStringList());
    QVERIFY(!grid->dataSource()->dataset()->isEditing());
}

// The vehicle window's drivers are read when the register moves to another vehicle; a new order
// of the list keeps them as they are, the clerk's row included. Rows another PC added show at the
// next move.
void ProgramTest::driversFollowTheVehicleNotItsSort()
{
    Tcar* car = openVehicle();
    Dataset& vehicles = *m_shell->windows->Data1->ADODataSet1;
    Dataset& drivers = *m_shell->windows->Data1->drivers;
    QCOMPARE(vehicles.fieldValue("车号").toString(), kFirst);
    QCOMPARE(drivers.recordCount(), 2);
    // The clerk stands on the second driver, so a return to row 0 would show that the rows had
    // been read again.
    drivers.moveTo(1);
    // Written through the test's own access to the data, as another PC would do it. The program's
    // dataset still holds 2 drivers, and a third appearing right after the sort would mean an
    // unwanted reading.
    m_shell->folder.exec("insert into 驾驶员 (车号, 驾驶员, 性别) values (?, '孙七', '男')", {kFirst});

    // As the options dialog orders the list by the company's own numbers.
    vehicles.sort(QStringLiteral("自编号"));
    QCOMPARE(vehicles.fieldValue("车号").toString(), kFirst);
    QCOMPARE(drivers.recordCount(), 2);
    QCOMPARE(drivers.currentRow(), 1);

    Navigator* navigator = child<Navigator>(car, "DBNavigator1");
    clickButton(navigator, Navigator::Next);
    QCOMPARE(vehicles.fieldValue("车号").toString(), kSecond);
    // The second vehicle has no drivers, so the move there must empty the list, and the move back
    // must then read all 3.
    QCOMPARE(drivers.recordCount(), 0);
    clickButton(navigator, Navigator::Prior);
    QCOMPARE(vehicles.fieldValue("车号").toString(), kFirst);
    QStringList names;
    for (int row = 0; row < drivers.recordCount(); ++row)
        names << drivers.value(row, drivers.fieldIndex("驾驶员")).toString();
    // Sorted by character code, because the order in which the drivers are read is not part of
    // what the case checks.
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("孙七"), QStringLiteral("王五"), QStringLiteral("赵六")}));
}

// 车辆管理 → 从Excel导入 as a clerk works it: the file chosen in the dialog, the counts answered,
// the closing message; the register then holds the sheet's vehicles, with one entry in the
// record of changes, and the main window lists them once the import window closes.
void ProgramTest::importFromTheMenuReplacesTheRegisterAndTheList()
{
    TestFolder& folder = m_shell->folder;
    const QString path = folder.file(QStringLiteral("车辆.xlsx"));
    {
        // Columns by position: 车号, 自编号, 营运证号, 附加费号, 品牌, 发动机号, 底盘号, 入户日期.
        XlsxSheetWriter writer(path, QStringLiteral("车辆档案"));
        writer.addRow({"车号", "自编号", "营运证号", "附加费号", "品牌", "发动机号", "底盘号", "入户日期"});
        writer.addRow({"粤B30003", "7", "", "", "捷达", "", "", "2023-05-06"});
        // The entry date is left empty in this row, to check below that an empty cell is stored as
        // null and not as some date.
        writer.addRow({"粤B40004", "8", "", "", "桑塔纳", "", "", ""});
        // The file is finished, and the writer gone at the end of the block, before the import
        // opens the same path.
        writer.finish();
    }
    // Counted beforehand so that the check below looks only at what the import adds.
    const int entriesBefore = folder.scalar(QStringLiteral("select count(*) from 操作记录")).toInt();

    ModalAnswerer& answerer = m_shell->answerer;
    // The answers are queued in the order the windows appear: import window, file dialog,
    // question, closing message. All are queued before trigger(), which does not return until the
    // import window has closed. The dialog and the boxes open during this first handler's two
    // clicks, so it is still running while the later answers are used.
    answerer.handle([](QWidget* w) {
        auto* window = qobject_cast<TFimport*>(w);
        QVERIFY(window);
        click(window->BitBtn1);
        click(window->BitBtn2);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    answerer.handle([path](QWidget* w) {
        QVERIFY(qobject_cast<QFileDialog*>(w));
        // This is the name Qt gives the file name box in its own file dialog; a dialog drawn by
        // the system would have no such child.
        auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        typeText(name, path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    answerer.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    QAction* item = menuItem(m_shell->mainform(), QStringLiteral("车辆管理"), QStringLiteral("从Excel导入"));
    QVERIFY(item && item->isEnabled());
    item->trigger();

    QCOMPARE(answerer.pending(), 0);
    const QStringList texts = answerer.texts();
    QCOMPARE(texts.size(), 2);
    // Only the beginnings are compared, since both messages may go on after the counts.
    QVERIFY2(texts[0].startsWith(QStringLiteral("用电子表格中的 2 辆车替换现有的 2 辆车？")), qPrintable(texts[0]));
    QVERIFY2(texts[1].startsWith(QStringLiteral("导入完成！\n车辆 2 辆。")), qPrintable(texts[1]));
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from 车辆")).toInt(), 2);
    QCOMPARE(stored("车辆", "品牌", "车号", QStringLiteral("粤B30003")).toString(), QStringLiteral("捷达"));
    QCOMPARE(stored("车辆", "入户日期", "车号", QStringLiteral("粤B30003")).toDate(), QDate(2023, 5, 6));
    QVERIFY(stored("车辆", "入户日期", "车号", QStringLiteral("粤B40004")).isNull());
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from 车辆 where 车号 = ?"), {kFirst}).toInt(), 0);
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from 操作记录")).toInt(), entriesBefore + 1);
    QCOMPARE(folder.scalar(QStringLiteral("select 新值 from 操作记录 where 动作 = '导入'")).toString(),
             QStringLiteral("从Excel导入：原有 2 辆车，导入 2 辆车"));

    auto* list = m_shell->mainform()->findChild<VehicleListView*>();
    QVERIFY(list);
    QStringList listed;
    for (int row = 0; row < list->count(); ++row)
        listed << list->plate(row);
    // The plates are in the sheet's order, and neither of the old ones may remain in the list.
    QCOMPARE(listed, (QStringList{QStringLiteral("粤B30003"), QStringLiteral("粤B40004")}));
}

int main(int argc, char** argv)
{
    ProgramTest tests;
    return runShellTests(tests, argc, argv);
}

// Payments typed one after another in 车辆缴费 (F2), as at the counter: each is stored once, and
// the same payment typed again is refused; the day's statistics then show the two.
void ProgramTest::paymentsOneAfterAnotherAreEachStoredOnce()
{
    ModalAnswerer& answerer = m_shell->answerer;
    // Fills in the form once and books it. A failed check inside returns from the lambda only, so
    // the handler calling it goes on to the next payment.
    const auto pay = [&answerer](QWidget* form, const QString& plateDigits, const QString& kind, const QString& amount) {
        auto* plate = form->findChild<QLineEdit*>(QStringLiteral("plateEdit"));
        auto* kindBox = form->findChild<QComboBox*>(QStringLiteral("feeKindBox"));
        auto* amountEdit = form->findChild<QLineEdit*>(QStringLiteral("amountEdit"));
        QVERIFY(plate && kindBox && amountEdit);
        // The window has the keys again once the message before is gone (the offscreen platform
        // gives it back only when asked).
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form));
        plate->setFocus();
        QTest::keyClick(plate, Qt::Key_End);
        // Keeps the two-character prefix: from 粤A10001 five characters are removed. The End key
        // before it matters, because Backspace deletes only to the left of the cursor.
        while (plate->text().size() > 2)
            QTest::keyClick(plate, Qt::Key_Backspace);
        QTest::keyClicks(plate, plateDigits);
        kindBox->lineEdit()->selectAll();
        typeText(kindBox->lineEdit(), kind);
        // The kind box is left before the dates are set, so that the dates typed here have the
        // last word over anything the form fills in by then.
        QTest::keyClick(kindBox->lineEdit(), Qt::Key_Tab);
        // The period typed over the one proposed after a payment of the taxi already stored.
        form->findChild<QDateEdit*>(QStringLiteral("startDate"))->setDate(QDate::currentDate());
        // The same period is given to every payment. The third must agree with the first in plate,
        // kind, dates and amount to be the same payment typed again.
        form->findChild<QDateEdit*>(QStringLiteral("endDate"))->setDate(QDate::currentDate().addDays(30));
        amountEdit->setFocus();
        // The box may still hold the amount of the payment before, which the typing then replaces.
        amountEdit->selectAll();
        QTest::keyClicks(amountEdit, amount);
        // The button's letter clicks it a moment later; the clerk reads the message before the next.
        const qsizetype shown = answerer.texts().size();
        QTest::keyClick(form, Qt::Key_S, Qt::AltModifier);
        // Waits for one message more than before the key, so each payment waits for its own: the
        // counts go from 0 to 1, then 2, then 3.
        QTRY_COMPARE(answerer.texts().size(), shown + 1);
    };
    answerer.handle([&](QWidget* w) {
        QVERIFY(qobject_cast<TForm7*>(w));
        pay(w, QStringLiteral("10001"), QStringLiteral("规费"), QStringLiteral("350"));
        pay(w, QStringLiteral("20002"), QStringLiteral("规费"), QStringLiteral("420.5"));
        pay(w, QStringLiteral("10001"), QStringLiteral("规费"), QStringLiteral("350"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    // Queued after the handler because the fee window opens first; the three confirmations are
    // used while that handler is still running.
    answerer.answer(QMessageBox::Ok).answer(QMessageBox::Ok).answer(QMessageBox::Ok);
    QWidget* main = m_shell->mainform();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_F2);

    QTRY_VERIFY2(answerer.pending() == 0, qPrintable(answerer.texts().join(u'|')));
    QCOMPARE(answerer.texts(), (QStringList{QStringLiteral("该笔缴费已保存!"), QStringLiteral("该笔缴费已保存!"),
                                            QStringLiteral("本笔缴费已存在！")}));
    TestFolder& folder = m_shell->folder;
    // Typed twice but stored once. The 管理费 payments from init() belong to the same vehicle and are
    // kept out by the kind.
    QCOMPARE(folder.scalar(QStringLiteral("select count(*) from 买费 where 费别 = '规费' and 车号 = ?"), {kFirst}).toInt(), 1);
    QCOMPARE(folder.scalar(QStringLiteral("select 金额 from 买费 where 费别 = '规费' and 车号 = ?"), {kSecond}).toDouble(), 420.5);

    // 车辆管理 → 当天交费车辆 lists the day's two payments, sums them, and its charts draw the same sum.
    answerer.handle([](QWidget* w) {
        auto* today = qobject_cast<Tftoday*>(w);
        QVERIFY(today);
        QVERIFY(QTest::qWaitForWindowExposed(today));
        QCOMPARE(child<DataGrid>(today)->model()->rowCount(), 2);
        // The sum is 350 + 420.5 = 770.5; the refused third payment must not be in it.
        QCOMPARE(child<QLabel>(today, "Label1")->text(), QStringLiteral("今天收费总额：770.5元"));
        for (ChartView* chart : {today->KindChart, today->TimeChart}) {
            const ChartContent& content = chart->content();
            // A chart holds its data either as bars or as lines, so the one that is filled is
            // taken.
            const QVector<ChartSeries>& series = content.bars.isEmpty() ? content.lines : content.bars;
            QVERIFY(!series.isEmpty());
            QCOMPARE(ChartContent::total(series.first()), 770.5);
        }
        const QRectF bar = today->KindChart->barRect(0, 0);
        QVERIFY(!bar.isEmpty());
        // Compares a pixel from the middle of the first bar with the first chart colour, which
        // shows that the bar is really painted and not only worked out.
        QCOMPARE(today->KindChart->grab().toImage().pixelColor(bar.center().toPoint()), ChartStyle::colour(0));
        QTest::keyClick(today, Qt::Key_Escape);
    });
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_V, Qt::AltModifier);
    // The menu has to be open before the next key, which is sent to the popup directly because
    // QTest delivers a key to the widget it is given.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_T);
    QTRY_COMPARE(answerer.pending(), 0);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
}

#include "tst_program.moc"
