// SPDX-License-Identifier: GPL-2.0-or-later
// Another PC at the same register while the vehicle window works on a record, in the program as
// started: a save the other PC's change refused says what that PC stored and keeps what was
// typed; the delete's question holds nothing while the clerk reads it. Runs on data.vhx and, as
// tst_otherpc_server, on the server.
#include "shellfixture.h"

#include "data1.h"
#include "navigator.h"
#include "sql.h"
#include "vehiclewindow.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

const QString kPlate = QStringLiteral("粤A10001");

void click(Navigator* navigator, Navigator::Button button)
{
    QVERIFY2(navigator->button(button)->isEnabled(), qPrintable(navigator->button(button)->toolTip()));
    QTest::mouseClick(navigator->button(button), Qt::LeftButton);
}

// The text a bound control shows.
QString shown(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    auto* edit = control->findChild<QLineEdit*>();
    return edit ? edit->text() : QString();
}

struct Program {
    Program()
    {
        shell.writeStoreSettings({{"province", QStringLiteral("粤A")}});
        for (const char* list : {"model.txt", "mymc.txt", "ticket.txt"})
            shell.folder.writeListFile(QString::fromLatin1(list), {});
        shell.folder.addVehicle(kPlate, QStringLiteral("1"), {{"颜色", QStringLiteral("白")}});
        shell.folder.addVehicle(QStringLiteral("粤A20002"), QStringLiteral("2"));
        shell.start();
        car = shell.windows->car;
        car->show();
        QVERIFY(QTest::qWaitForWindowExposed(car));
        car->activateWindow();
        navigator = child<Navigator>(car, "DBNavigator1");
        if (navigator->button(Navigator::First)->isEnabled())
            click(navigator, Navigator::First);
    }
    QVariant stored(const QString& field)
    {
        return shell.folder.scalar(QStringLiteral("select %1 from 车辆 where 车号 = ?").arg(field), {kPlate});
    }

    Shell shell;
    Tcar* car = nullptr;
    Navigator* navigator = nullptr;
};

} // namespace

class OtherPcTest : public QObject {
    Q_OBJECT
private slots:
    void saveAfterTheOtherPCsChange_data();
    void saveAfterTheOtherPCsChange();
    void deleteQuestionHoldsNothing();
};

void OtherPcTest::saveAfterTheOtherPCsChange_data()
{
    QTest::addColumn<bool>("reread");
    QTest::newRow("Enter: 否, the edit goes on") << false;
    QTest::newRow("是: the record as stored now") << true;
}

// The clerk types a colour; meanwhile another PC stores an owner's name. ✔ is refused, saying
// so; after 否 the typed colour is still in its box beside the other PC's name, and ✔ stores
// both. After 是 the window shows the record as the other PC left it.
void OtherPcTest::saveAfterTheOtherPCsChange()
{
    QFETCH(bool, reread);
    Program p;
    click(p.navigator, Navigator::Edit);
    QWidget* colour = child<QWidget>(p.car, QStringLiteral("颜色"));
    QWidget* box = colour->findChild<QLineEdit*>() ? colour->findChild<QLineEdit*>() : colour;
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeText(box, QStringLiteral("蓝"));
    p.shell.folder.exec("update 车辆 set 车主姓名 = '王五' where 车号 = ?", {kPlate});

    p.shell.answerer.handle([reread](QWidget* w) {
        auto* question = qobject_cast<QMessageBox*>(w);
        QVERIFY2(question, "expected the question");
        if (reread)
            question->button(QMessageBox::Yes)->click();
        else
            QTest::keyClick(question, Qt::Key_Return);
    });
    click(p.navigator, Navigator::Post);
    QCOMPARE(p.shell.answerer.pending(), 0);
    QCOMPARE(p.shell.answerer.texts(),
             QStringList{QStringLiteral("另一台电脑已修改了这条记录：车主姓名 = 王五。\n您的修改还没有保存，仍在编辑中。\n\n"
                                        "要放弃您的修改，重新读取这条记录吗？")});
    QCOMPARE(p.stored("颜色").toString(), QStringLiteral("白"));
    QCOMPARE(shown(child<QWidget>(p.car, QStringLiteral("车主姓名"))), QStringLiteral("王五"));
    QCOMPARE(shown(colour), reread ? QStringLiteral("白") : QStringLiteral("蓝"));
    QCOMPARE(p.shell.windows->Data1->ADODataSet1->isEditing(), !reread);
    if (reread)
        return;
    click(p.navigator, Navigator::Post);
    QCOMPARE(p.shell.answerer.texts().size(), 1);
    QCOMPARE(p.stored("颜色").toString(), QStringLiteral("蓝"));
    QCOMPARE(p.stored("车主姓名").toString(), QStringLiteral("王五"));
}

// While the delete's question is open another PC stores a row, and on the server the program's
// session has no transaction; Enter answers 否 and keeps the vehicle.
void OtherPcTest::deleteQuestionHoldsNothing()
{
    Program p;
    TData1& data = *p.shell.windows->Data1;
    const QVariant session = data.onServer() ? Sql::scalar(data.ADOConnection1, "select pg_backend_pid()") : QVariant();
    p.shell.folder.exec(data.onServer() ? "set lock_timeout = 200" : "PRAGMA busy_timeout = 200");
    QString otherWrite, sessionState;
    p.shell.answerer.handle([&](QWidget* w) {
        QVERIFY2(qobject_cast<QMessageBox*>(w), "expected the question");
        try {
            p.shell.folder.exec("insert into 职工 (姓名) values ('另一台电脑')");
            otherWrite = QStringLiteral("stored");
        } catch (const DatabaseError& e) {
            otherWrite = e.text();
        }
        if (session.isValid())
            sessionState = p.shell.folder.scalar("select state from pg_stat_activity where pid = ?", {session}).toString();
        QTest::keyClick(w, Qt::Key_Return);
    });
    click(p.navigator, Navigator::Delete);
    QCOMPARE(p.shell.answerer.pending(), 0);
    QCOMPARE(p.shell.answerer.texts(), QStringList{QStringLiteral("真的删除该记录吗？")});
    QCOMPARE(otherWrite, QStringLiteral("stored"));
    if (session.isValid())
        QCOMPARE(sessionState, QStringLiteral("idle"));
    QCOMPARE(p.stored("count(*)").toInt(), 1);
    QCOMPARE(data.ADODataSet1->recordCount(), 2);
}

int main(int argc, char** argv)
{
    OtherPcTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_otherpc.moc"
