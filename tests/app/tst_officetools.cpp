// SPDX-License-Identifier: GPL-2.0-or-later
#include "shellfixture.h"
#include "registerholder.h"

#include "backupfolder.h"
#include "data1.h"
#include "databackup.h"
#include "mainwindow.h"
#include "officetools.h"
#include "optionsdialog.h"
#include "renewalmarks.h"
#include "renewalswindow.h"
#include "sqlitebackup.h"
#include "trail.h"
#include "vehiclelistview.h"
#include "vehiclesearch.h"
#include "dataset.h"
#include "vehiclewindow.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// Dates are counted from the day of the run, because the program compares them with today. On
// 2026-01-05, iso(-3) gives 2026-01-02.
QString iso(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

// A plate that is not in the list gives an invalid index, which the restore test uses to see that
// a vehicle is gone.
QModelIndex itemOf(const VehicleListView* list, const QString& plate)
{
    return list->indexOf(plate);
}

// Plans choosing `path` in the next file dialog.
void planFile(ModalAnswerer& answerer, const QString& path)
{
    // The handler is only queued here and runs once a dialog is open, so planFile must come before
    // the menu item that opens it.
    answerer.handle([path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY2(dialog, "expected a file dialog");
        // fileNameEdit is the object name inside Qt's own file dialog, so this works only when the
        // platform's native dialog is not in use.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(path);
        // accept is protected in QFileDialog, so it is reached through the meta-object system; the
        // direct connection runs it before the handler returns.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
}

// Runs statements on a file through a plain connection of the engine, without the program's
// guards: the way another program would craft a file.
void craftFile(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("craft");
    {
        // The inner block ends the life of db and each query before removeDatabase, which Qt
        // requires: a connection still referred to would be reported as in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString& statement : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(statement), qPrintable(statement + ": " + query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The marks are worked out after the start, so a test has to wait for the summary panel and for
// the watch to fall idle before it reads a mark.
void waitForMarks(Shell& shell)
{
    QTRY_VERIFY_WITH_TIMEOUT(shell.windows->office->renewalsPanel->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!shell.windows->office->watch->busy(), 10000);
}

} // namespace

// Each test builds a Shell of its own, fills its folder, starts the program and then drives the
// windows. Modal windows block the call that opens them, so their answers are queued in
// shell.answerer beforehand.
class OfficeToolsTest : public QObject {
    Q_OBJECT
private slots:
    void renewalsDueAreMarkedAndListed();
    void warningPeriodFromOptions();
    void searchFiltersAsYouType_data();
    void searchFiltersAsYouType();
    void searchEnterOpensSingleMatchEscClears();
    void searchResultsTellOwnersApart();
    void searchFindsByDriversCardsPhonesAndPinyin_data();
    void searchFindsByDriversCardsPhonesAndPinyin();
    void laidUpTaxisLookLaidUp();
    void clerkDatesAreDueFeesPaidTodayAreNot();
    void renewalsSortByHeaderClick_data();
    void renewalsSortByHeaderClick();
    void dailyBackupAfterLogin();
    void restoredBackupBringsBackDeletedVehicle();
    void restoreFromUnfitFileChangesNothing_data();
    void restoreFromUnfitFileChangesNothing();
    void damagedFileAtStartOffersNewestGoodBackup();
    void restoreLeavesTheFilesCodeBehind_data();
    void restoreLeavesTheFilesCodeBehind();
    void sameFileThroughLinkRefusedAtOnce();
    void restoreWhileAnotherProgramWrites_data();
    void restoreWhileAnotherProgramWrites();
};

void OfficeToolsTest::renewalsDueAreMarkedAndListed()
{
    Shell shell;
    shell.folder.writeListFile("mymc.txt", {QStringLiteral("规费"), QStringLiteral("管理费")});
    // The vehicles cover the cases one by one: due tomorrow, due in 100 days and so not yet, laid
    // up though overdue, two dates on one vehicle, and no date of its own but fees below.
    shell.folder.addVehicle(QStringLiteral("鲁A10001"), "1", {{"下次年审", iso(1)}, {"车主姓名", QStringLiteral("张三")}});
    shell.folder.addVehicle(QStringLiteral("鲁A20002"), "2", {{"下次年审", iso(100)}});
    shell.folder.addVehicle(QStringLiteral("鲁A30003"), "3", {{"下次营审", iso(-1)}, {"报停", 1}});
    // 鲁A40004 has both an overdue and a due item. The mark takes the worse state, Overdue, while
    // the tooltip lists both, earliest first.
    shell.folder.addVehicle(QStringLiteral("鲁A40004"), "4", {{"下次投保", iso(-3)}, {"下次二维", iso(30)}});
    shell.folder.addVehicle(QStringLiteral("鲁A50005"), "5");
    // The latest 止计日 of a kind counts, not an older one; a kind not in mymc.txt does not.
    const QString fee = QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别) values (?, ?, ?, 100, ?)");
    shell.folder.exec(fee, {QStringLiteral("鲁A20002"), iso(-60), iso(-31), QStringLiteral("规费")});
    shell.folder.exec(fee, {QStringLiteral("鲁A20002"), iso(-30), iso(5), QStringLiteral("规费")});
    shell.folder.exec(fee, {QStringLiteral("鲁A50005"), iso(-60), iso(-31), QStringLiteral("管理费")});
    // This fee runs another 60 days, so the older one that ended 31 days ago must not mark
    // 鲁A50005.
    shell.folder.exec(fee, {QStringLiteral("鲁A50005"), iso(-30), iso(60), QStringLiteral("管理费")});
    shell.folder.exec(fee, {QStringLiteral("鲁A50005"), iso(-30), iso(-2), QStringLiteral("停车费")});
    shell.start();
    waitForMarks(shell);

    Tmainform* form = shell.mainform();
    VehicleListView* list = form->ListView1;
    const struct {
        const char* plate;
        int state;
        QString tooltip;
    } expected[] = {
        {"鲁A10001", RenewalMarks::Due, QStringLiteral("年审：%1（还有1天）").arg(iso(1))},
        {"鲁A20002", RenewalMarks::Due, QStringLiteral("规费：%1（还有5天）").arg(iso(5))},
        {"鲁A30003", 0, QString()},  // laid up
        {"鲁A40004", RenewalMarks::Overdue,
         QStringLiteral("投保：%1（已过期3天）\n二级维护：%2（还有30天）").arg(iso(-3), iso(30))},
        {"鲁A50005", 0, QString()},
    };
    for (const auto& e : expected) {
        const QModelIndex item = itemOf(list, QString::fromUtf8(e.plate));
        QVERIFY(item.isValid());
        // An unmarked item has no data under this role, and toInt turns that into 0, which is why
        // the table writes 0 for it.
        QCOMPARE(item.data(RenewalMarks::Role).toInt(), e.state);
        QCOMPARE(item.data(Qt::ToolTipRole).toString(), e.tooltip);
    }
    // The summary counts items, not vehicles: one overdue (投保) and three due (年审 in 1 day, 规费 in
    // 5, 二级维护 in 30), with 鲁A40004 in both numbers.
    QCOMPARE(shell.windows->office->renewalsPanel->text(), QStringLiteral("到期提醒：1 项已过期，3 项30天内到期"));
    QCOMPARE(form->statusPanel(0)->text(), QStringLiteral("车辆总数： 5 台"));  // the Parts' panels stay

    // A click on the summary opens the window: every item, by date; a kind narrows it down.
    QStringList rows;
    QStringList yearly;
    // The click further down returns only after the window closes, so the handler collects what it
    // shows into rows and yearly, and the checks follow afterwards.
    shell.answerer.handle([&](QWidget* w) {
        auto* window = qobject_cast<TRenewals*>(w);
        QVERIFY2(window, "expected 到期提醒");
        QCOMPARE(window->windowTitle(), QStringLiteral("到期提醒"));
        QAbstractItemModel* model = window->DBGrid1->model();
        // The rows are read before the combo box narrows the list. Columns 0, 4, 5 and 6 hold
        // plate, kind, date and the days left in words.
        for (int row = 0; row < model->rowCount(); ++row)
            rows << QStringLiteral("%1 %2 %3 %4").arg(model->index(row, 0).data().toString(),
                                                       model->index(row, 4).data().toString(),
                                                       model->index(row, 5).data().toString(),
                                                       model->index(row, 6).data().toString());
        window->ComboBox1->setCurrentText(QStringLiteral("年审"));
        for (const Renewals::Item& item : window->shownItems())
            yearly << item.plate;
        QVERIFY(window->printLines().join('\n').contains(QStringLiteral("鲁A10001")));
        window->BitBtn3->click();
    });
    shell.windows->office->renewalsPanel->click();
    // Nothing pending proves that the handler ran; otherwise rows would be empty because no window
    // came up.
    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(rows, (QStringList{QStringLiteral("鲁A40004 投保 %1 已过期3天").arg(iso(-3)),
                                QStringLiteral("鲁A10001 年审 %1 还有1天").arg(iso(1)),
                                QStringLiteral("鲁A20002 规费 %1 还有5天").arg(iso(5)),
                                QStringLiteral("鲁A40004 二级维护 %1 还有30天").arg(iso(30))}));
    QCOMPARE(yearly, QStringList{QStringLiteral("鲁A10001")});
    QVERIFY(menuItem(form, "车辆管理", "到期提醒")->isEnabled());
}

void OfficeToolsTest::warningPeriodFromOptions()
{
    Shell shell;
    // The settings are written before the start, so the first marks are already worked out with 7
    // days instead of the usual 30.
    shell.writeSettings({{"warndays", "7"}});
    shell.folder.addVehicle(QStringLiteral("鲁A10001"), "1", {{"下次年审", iso(10)}});
    shell.start();
    waitForMarks(shell);
    const QModelIndex item = shell.mainform()->ListView1->model()->index(0, 0);
    // Ten days ahead lies outside the 7 days, so the item carries no mark at all.
    QVERIFY(!item.data(RenewalMarks::Role).isValid());
    QCOMPARE(shell.windows->office->renewalsPanel->text(), QStringLiteral("到期提醒：0 项已过期，0 项7天内到期"));

    shell.answerer.handle([](QWidget* w) {
        auto* options = qobject_cast<TForm2*>(w);
        QVERIFY2(options, "expected the options dialog");
        QCOMPARE(options->SpinEdit1->value(), 7);
        QCOMPARE(options->SpinEdit2->value(), 7);  // fees: the default lead time
        options->SpinEdit1->setValue(30);
        // 30 and 10 differ, so storing one box under the other's setting would be noticed below.
        options->SpinEdit2->setValue(10);
        options->BitBtn1->click();
    });
    shell.answerer.answer(QMessageBox::Ok);  // 重新运行程序可见公司名称已改！
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    QCOMPARE(shell.storedSetting("warndays"), QStringLiteral("30"));
    QCOMPARE(shell.storedSetting("feewarndays"), QStringLiteral("10"));
    // No restart is needed for the marks: with 30 days the same date, 10 days ahead, becomes due
    // once the marks have been worked out again.
    QTRY_COMPARE_WITH_TIMEOUT(item.data(RenewalMarks::Role).toInt(), int(RenewalMarks::Due), 10000);
}

void OfficeToolsTest::searchFiltersAsYouType_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // The expected plates stand in the order of the list, sorted by plate, although the test adds
    // 鲁B0A12 before 鲁A99999.
    const QStringList all{"鲁A12345", "鲁A99999", "鲁B0A12", "鲁C00777"};
    QTest::newRow("part of the plate, any letter case") << "a12" << QStringList{"鲁A12345", "鲁B0A12"};
    QTest::newRow("capital letters") << "A12" << QStringList{"鲁A12345", "鲁B0A12"};
    QTest::newRow("with the prefix") << "鲁b0" << QStringList{"鲁B0A12"};
    QTest::newRow("own number") << "K-7" << QStringList{"鲁A99999"};
    QTest::newRow("owner name, typed in Chinese") << "王小" << QStringList{"鲁C00777"};
    QTest::newRow("nothing matches") << "zz" << QStringList{};
    QTest::newRow("empty shows all") << "" << all;
}

void OfficeToolsTest::searchFiltersAsYouType()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1", {{"车主姓名", QStringLiteral("李四")}});
    shell.folder.addVehicle(QStringLiteral("鲁B0A12"), "2");
    shell.folder.addVehicle(QStringLiteral("鲁A99999"), "k-7");
    shell.folder.addVehicle(QStringLiteral("鲁C00777"), "3", {{"车主姓名", QStringLiteral("王小明")}});
    shell.start();
    VehicleSearchBox* search = shell.windows->office->searchBox;
    QCOMPARE(search->accessibleName(), QStringLiteral("查找车辆"));
    QCOMPARE(search->parentWidget(), shell.mainform()->TabSheet1);
    typeText(search, typed);
    QCOMPARE(search->text(), typed);
    QCOMPARE(search->shownPlates(), shown);
    const VehicleListView* list = shell.mainform()->ListView1;
    // Each row is checked both ways, so neither a match left hidden nor a stranger left visible
    // passes.
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(list->isRowHidden(row), !shown.contains(list->plate(row)));
    // The status panel gives the plain total without a search and both numbers with one: a12 gives
    // 显示 2 台 / 共 4 台.
    const QString count = typed.isEmpty() ? QStringLiteral("车辆总数： 4 台")
                                          : QStringLiteral("显示 %1 台 / 共 4 台").arg(shown.size());
    QCOMPARE(shell.mainform()->statusPanel(0)->text(), count);

    // A rebuilt list is filtered the same way.
    shell.mainform()->RefreshVehicleList();
    QCOMPARE(search->shownPlates(), shown);
    QCOMPARE(shell.mainform()->statusPanel(0)->text(), count);
}

void OfficeToolsTest::searchResultsTellOwnersApart()
{
    Shell shell;
    // Two owners share a name, so only the plate and the own number can tell their vehicles apart.
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "7", {{"车主姓名", QStringLiteral("张伟")}});
    shell.folder.addVehicle(QStringLiteral("鲁B67890"), "12", {{"车主姓名", QStringLiteral("张伟")}});
    shell.folder.addVehicle(QStringLiteral("鲁C00001"), "3", {{"车主姓名", QStringLiteral("李娜")}});
    shell.start();
    VehicleListView* list = shell.mainform()->ListView1;
    typeText(shell.windows->office->searchBox, QStringLiteral("张伟"));
    QCOMPARE(shell.windows->office->searchBox->shownPlates(), (QStringList{"鲁A12345", "鲁B67890"}));
    QCOMPARE(shell.mainform()->statusPanel(0)->text(), QStringLiteral("显示 2 台 / 共 3 台"));
    const QModelIndex first = itemOf(list, QStringLiteral("鲁A12345"));
    const QModelIndex second = itemOf(list, QStringLiteral("鲁B67890"));
    QCOMPARE(first.data(VehicleListView::DetailsRole).toStringList(), (QStringList{"7", "张伟"}));
    QCOMPARE(second.data(VehicleListView::DetailsRole).toStringList(), (QStringList{"12", "张伟"}));
    QCOMPARE(second.data(Qt::AccessibleTextRole).toString(), QStringLiteral("鲁B67890，自编号 12，车主 张伟"));
    // One result a line, wide enough for the details beside the plate.
    list->doItemsLayout();
    const QRect a = list->visualRect(first);
    const QRect b = list->visualRect(second);
    // Equal left edges with a lower top mean the results stand one below the other, not side by
    // side.
    QCOMPARE(a.left(), b.left());
    QVERIFY(b.top() > a.top());
    // The row must be over one and a half times as wide as its plate: with a plate of 60 pixels,
    // more than 90.
    QVERIFY2(a.width() > 3 * QFontMetrics(list->font()).horizontalAdvance(QStringLiteral("鲁A12345")) / 2,
             qPrintable(QString::number(a.width())));

    // Escape ends the search, and with it go the details and the longer text for screen readers;
    // the same index then gives the plate alone.
    QTest::keyClick(shell.windows->office->searchBox, Qt::Key_Escape);
    QCOMPARE(shell.mainform()->statusPanel(0)->text(), QStringLiteral("车辆总数： 3 台"));
    QVERIFY(!first.data(VehicleListView::DetailsRole).isValid());
    QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("鲁A12345"));
}

void OfficeToolsTest::searchFindsByDriversCardsPhonesAndPinyin_data()
{
    // Each shown plate with what stands beside it: own number, owner, and what else matched.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    const QString a = QStringLiteral("鲁A12345|7|张伟");
    // The first result has no fourth part, since its owner's name, already beside the plate, is
    // what matched. The second matched through its driver, so the driver is added.
    QTest::newRow("initials of owner and driver") << "zw" << QStringList{a, "鲁C00001|3|欧阳国强|司机 张伟"};
    QTest::newRow("full pinyin") << "zhangwei" << QStringList{a, "鲁C00001|3|欧阳国强|司机 张伟"};
    QTest::newRow("pinyin of a four-character owner") << "ouyang" << QStringList{"鲁C00001|3|欧阳国强"};
    // The two bars in a row hold the place of the missing own number, so the owner stays the third
    // part when the test splits the text.
    QTest::newRow("driver by name, no own number") << "王小明" << QStringList{"鲁B67890||李娜|司机 王小明"};
    QTest::newRow("driver by part of the pinyin") << "xiaoming" << QStringList{"鲁B67890||李娜|司机 王小明"};
    QTest::newRow("driver's ID card") << "198505"
                                      << QStringList{"鲁B67890||李娜|司机 王小明 身份证 370102198505052222"};
    QTest::newRow("owner's ID card, letter x") << "1234x" << QStringList{"鲁A12345|7|张伟|身份证 37010219900101234X"};
    QTest::newRow("mobile") << "13905" << QStringList{"鲁A12345|7|张伟|手机 13905310001"};
    QTest::newRow("phone") << "8888123" << QStringList{"鲁B67890||李娜|电话 0531-8888123"};
    QTest::newRow("营运证号, any letter case") << "yy-04" << QStringList{"鲁A12345|7|张伟|营运证 YY-0421"};
    // A match in the plate needs no explaining, so only plate, own number and owner are shown.
    QTest::newRow("plate wins over a clue") << "c00001" << QStringList{"鲁C00001|3|欧阳国强"};
}

void OfficeToolsTest::searchFindsByDriversCardsPhonesAndPinyin()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "7",
                            {{"车主姓名", QStringLiteral("张伟")}, {"身份证号", QStringLiteral("37010219900101234X")},
                             {"手机", QStringLiteral("13905310001")}, {"营运证号", QStringLiteral("YY-0421")}});
    shell.folder.addVehicle(QStringLiteral("鲁B67890"), "",
                            {{"车主姓名", QStringLiteral("李娜")}, {"电话", QStringLiteral("0531-8888123")}});
    shell.folder.addVehicle(QStringLiteral("鲁C00001"), "3", {{"车主姓名", QStringLiteral("欧阳国强")}});
    const QString driver = QStringLiteral("insert into 驾驶员 (车号, 驾驶员, 身份证号) values (?, ?, ?)");
    shell.folder.exec(driver, {QStringLiteral("鲁B67890"), QStringLiteral("王小明"), QStringLiteral("370102198505052222")});
    shell.folder.exec(driver, {QStringLiteral("鲁C00001"), QStringLiteral("张伟"), QString()});
    shell.start();
    VehicleSearchBox* search = shell.windows->office->searchBox;
    const VehicleListView* list = shell.mainform()->ListView1;
    typeText(search, typed);
    QStringList seen;
    // Plate and details are joined with bars to the same form as the expected rows, which checks
    // the order of the results and their details in one comparison.
    for (const QString& plate : search->shownPlates())
        seen << (QStringList{plate} + list->indexOf(plate).data(VehicleListView::DetailsRole).toStringList()).join(u'|');
    QCOMPARE(seen, shown);
    // The first plate found is the current one, which Enter in the list opens.
    QCOMPARE(list->selectedPlate(), search->shownPlates().first());

    // A screen reader hears what the result shows, and no empty own number.
    const QStringList first = shown.first().split(u'|');
    // The spoken text is put together from the first expected row. With no own number it goes from
    // the plate straight to the owner, and the clue follows only when there is a fourth part.
    QString heard = first[0];
    if (!first[1].isEmpty())
        heard += QStringLiteral("，自编号 ") + first[1];
    heard += QStringLiteral("，车主 ") + first[2];
    if (first.size() > 3)
        heard += u'，' + first[3];
    QCOMPARE(list->indexOf(first[0]).data(Qt::AccessibleTextRole).toString(), heard);
}

void OfficeToolsTest::laidUpTaxisLookLaidUp()
{
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1", {{"报停", true}});
    shell.folder.addVehicle(QStringLiteral("鲁A67890"), "2");
    shell.start();
    VehicleListView* list = shell.mainform()->ListView1;
    const QModelIndex laidUp = itemOf(list, QStringLiteral("鲁A12345"));
    const QModelIndex running = itemOf(list, QStringLiteral("鲁A67890"));
    QCOMPARE(laidUp.data(Qt::AccessibleTextRole).toString(), QStringLiteral("鲁A12345，报停"));
    QCOMPARE(running.data(Qt::AccessibleTextRole).toString(), QStringLiteral("鲁A67890"));
    // Only the laid-up vehicle has a colour of its own; the running one leaves the role unset and
    // is drawn in the list's usual colour.
    QVERIFY(laidUp.data(Qt::ForegroundRole).isValid());
    QVERIFY(!running.data(Qt::ForegroundRole).isValid());
    // QIcon has no comparison, so both icons are drawn at 16 by 16 pixels and the images compared.
    const QImage greyed = laidUp.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    const QImage car = running.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    QVERIFY(greyed != car);
    // Taken back into service in the vehicle window: the rebuilt list shows it as running.
    shell.folder.exec(QStringLiteral("update 车辆 set 报停 = 0"));
    // The statement above changes the file without the dataset, so the dataset must reread its
    // rows before the list is rebuilt from them.
    shell.windows->Data1->ADODataSet1->refresh();
    shell.mainform()->RefreshVehicleList();
    // The plate is looked up again because a rebuilt list need not honour indexes taken before.
    QCOMPARE(itemOf(list, QStringLiteral("鲁A12345")).data(Qt::AccessibleTextRole).toString(), QStringLiteral("鲁A12345"));
}

void OfficeToolsTest::clerkDatesAreDueFeesPaidTodayAreNot()
{
    Shell shell;
    shell.folder.writeListFile("mymc.txt", {QStringLiteral("管理费")});
    // Only the last 年审 is entered here, 360 days ago, and no 下次年审, so the program has to work out
    // the next one itself.
    shell.folder.addVehicle(QStringLiteral("鲁A10001"), "1", {{"年审日期", iso(-360)}});
    shell.folder.addVehicle(QStringLiteral("鲁A20002"), "2");
    // This fee was paid today and runs for another 30 days, beyond the 7 days of warning for fees,
    // so it must stay unmarked.
    shell.folder.exec(QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, 100, ?, ?)"),
                      {QStringLiteral("鲁A20002"), iso(0), iso(30), QStringLiteral("管理费"), iso(0)});
    shell.start();
    waitForMarks(shell);
    const VehicleListView* list = shell.mainform()->ListView1;
    // A year is added by the calendar and not as 365 days, so the date is 5 days ahead, or 6 when
    // a 29 February lies between.
    const QString due = QDate::currentDate().addDays(-360).addYears(1).toString(Qt::ISODate);
    QCOMPARE(itemOf(list, QStringLiteral("鲁A10001")).data(RenewalMarks::Role).toInt(), int(RenewalMarks::Due));
    QVERIFY(itemOf(list, QStringLiteral("鲁A10001")).data(Qt::AccessibleDescriptionRole).toString().contains(due));
    QVERIFY(!itemOf(list, QStringLiteral("鲁A20002")).data(RenewalMarks::Role).isValid());

    QStringList rows;
    shell.answerer.handle([&](QWidget* w) {
        auto* window = qobject_cast<TRenewals*>(w);
        QVERIFY2(window, "expected 到期提醒");
        for (const Renewals::Item& item : window->shownItems())
            rows << item.plate + QLatin1Char(' ') + item.what + QLatin1Char(' ') + item.date.toString(Qt::ISODate);
        window->BitBtn3->click();
    });
    menuItem(shell.mainform(), "车辆管理", "到期提醒")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    // The one row shows that the window and the marks agree: the vehicle whose fee was paid today
    // is missing from both.
    QCOMPARE(rows, QStringList{QStringLiteral("鲁A10001 年审 %1").arg(due)});
}

void OfficeToolsTest::renewalsSortByHeaderClick_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("plates");
    // Column -1 goes with no clicks, so the window keeps its opening order by date: 4 days ago,
    // then 2 and 9 days ahead.
    QTest::newRow("by date, as opened") << -1 << 0 << QStringList{"鲁A30003", "鲁A10001", "鲁A20002"};
    QTest::newRow("by plate") << 0 << 1 << QStringList{"鲁A10001", "鲁A20002", "鲁A30003"};
    QTest::newRow("by plate, downwards") << 0 << 2 << QStringList{"鲁A30003", "鲁A20002", "鲁A10001"};
    // The own numbers are 2, 9 and 10. Sorted as text, 10 would come before 2, and 鲁A10001 would
    // lead.
    QTest::newRow("by own number as a number") << 1 << 1 << QStringList{"鲁A20002", "鲁A30003", "鲁A10001"};
    QTest::newRow("by days left, downwards") << 6 << 2 << QStringList{"鲁A20002", "鲁A10001", "鲁A30003"};
}

void OfficeToolsTest::renewalsSortByHeaderClick()
{
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QStringList, plates);
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A10001"), "10", {{"下次年审", iso(2)}});
    shell.folder.addVehicle(QStringLiteral("鲁A20002"), "2", {{"下次年审", iso(9)}});
    shell.folder.addVehicle(QStringLiteral("鲁A30003"), "9", {{"下次年审", iso(-4)}});
    shell.start();
    QStringList shown;
    QString printed;
    shell.answerer.handle([&](QWidget* w) {
        auto* window = qobject_cast<TRenewals*>(w);
        QVERIFY2(window, "expected 到期提醒");
        QHeaderView* header = window->DBGrid1->horizontalHeader();
        // The clicks go to the header's viewport, where Qt's views take their mouse events, five
        // pixels inside the section's left edge and at half its height.
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        for (const Renewals::Item& item : window->shownItems())
            shown << item.plate;
        // The third line of the printout is the first one with a vehicle. mid gives an empty list
        // when there are fewer lines, so the check fails with a message instead of reading past
        // the end.
        printed = window->printLines().mid(2, 1).join(QString());
        window->BitBtn3->click();
    });
    menuItem(shell.mainform(), "车辆管理", "到期提醒")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(shown, plates);
    QVERIFY2(printed.contains(plates.first()), qPrintable(printed));  // the printout follows the order
}

void OfficeToolsTest::searchEnterOpensSingleMatchEscClears()
{
    Shell shell;
    shell.folder.writeListFile("model.txt", {QStringLiteral("桑塔纳")});  // read by the vehicle window
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
    shell.folder.addVehicle(QStringLiteral("鲁A67890"), "2");
    shell.start();
    VehicleSearchBox* search = shell.windows->office->searchBox;

    typeText(search, QStringLiteral("A"));
    QTest::keyClick(search, Qt::Key_Return);  // two matches: nothing opens
    QVERIFY2(shell.answerer.shown().isEmpty(), qPrintable(shell.answerer.texts().join('|')));

    QString opened;
    shell.answerer.handle([&](QWidget* w) {
        auto* car = qobject_cast<Tcar*>(w);
        QVERIFY2(car, "expected the vehicle window");
        // The current record is read while the window is open: Enter must have moved the dataset
        // to the vehicle found, not just opened the window on some record.
        opened = shell.windows->Data1->ADODataSet1->fieldValue(QStringLiteral("车号")).toString();
        car->close();
    });
    typeText(search, QStringLiteral("678"));
    QCOMPARE(search->shownPlates(), QStringList{QStringLiteral("鲁A67890")});
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(shell.answerer.pending(), 0);
    QVERIFY2(shell.answerer.shown().isEmpty(), qPrintable(shell.answerer.texts().join('|')));
    QCOMPARE(opened, QStringLiteral("鲁A67890"));

    QTest::keyClick(search, Qt::Key_Escape);
    QCOMPARE(search->text(), QString());
    QCOMPARE(search->shownPlates().size(), 2);
}

void OfficeToolsTest::dailyBackupAfterLogin()
{
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
    shell.start();
    DataBackup* backup = shell.windows->office->backup;
    const QString today = backup->folder().dailyCopy(QDate::currentDate());
    QCOMPARE(QFileInfo(today).dir().dirName(), QStringLiteral("备份"));
    QCOMPARE(QFileInfo(today).fileName(), QStringLiteral("data-%1.vhx").arg(iso(0)));
    // The copy need not be finished when start returns, so the test waits up to 10 seconds for it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(today), 10000);
    // integrityProblem gives an empty text for a sound file. No .part file may remain, and the
    // empty list of messages below shows that the daily copy does not disturb the clerk.
    QCOMPARE(SqliteBackup::integrityProblem(today), QString());
    QCOMPARE(QDir(backup->folder().path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    QCOMPARE(shell.answerer.shown().size(), 0);
}

void OfficeToolsTest::restoredBackupBringsBackDeletedVehicle()
{
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
    shell.folder.addVehicle(QStringLiteral("鲁A67890"), "2");
    shell.start();
    Tmainform* form = shell.mainform();
    const QString copy = shell.folder.file("copy.vhx");

    planFile(shell.answerer, copy);
    // The answers are used up in the order they are queued: first the file dialog, then the
    // message that the copy is made.
    shell.answerer.answer(QMessageBox::Ok);
    menuItem(form, "系统设置", "备份数据…")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    QVERIFY(shell.answerer.texts().last().startsWith(QStringLiteral("数据已备份到")));

    Dataset& vehicles = *shell.windows->Data1->ADODataSet1;
    // remove deletes the current record, so locate has to move to the vehicle first.
    QVERIFY(vehicles.locate(QStringLiteral("车号"), QStringLiteral("鲁A67890")));
    shell.answerer.answer(QMessageBox::Yes);  // 真的删除该记录吗？
    vehicles.remove();
    form->RefreshVehicleList();
    QVERIFY(!itemOf(form->ListView1, QStringLiteral("鲁A67890")).isValid());

    planFile(shell.answerer, copy);
    // Yes answers the question whether to replace the data and Ok dismisses the final message;
    // that makes the question the last but one text below.
    shell.answerer.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    menuItem(form, "系统设置", "恢复数据…")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    const QStringList texts = shell.answerer.texts();
    // The question says what replaces what.
    QVERIFY2(texts.value(texts.size() - 2).contains(QStringLiteral("中的 2 辆车、0 笔缴费替换现有的 1 辆车、0 笔缴费吗？")),
             qPrintable(texts.join('|')));
    QVERIFY2(texts.last().startsWith(QStringLiteral("数据已从")), qPrintable(texts.join('|')));
    QVERIFY(itemOf(form->ListView1, QStringLiteral("鲁A67890")).isValid());
    QCOMPARE(shell.folder.scalar(QStringLiteral("select count(*) from 车辆")).toInt(), 2);
    // The same Dataset reference is used as before the restore, so the program's open dataset must
    // follow the replaced data.
    QVERIFY(vehicles.locate(QStringLiteral("车号"), QStringLiteral("鲁A67890")));
    // The data as it was before the restore is kept beside the daily copies.
    const QStringList kept = QDir(shell.windows->office->backup->folder().path())
                                 .entryList({QStringLiteral("data-*-*-*-*.vhx")}, QDir::Files);
    // A daily copy such as data-2026-01-05.vhx has three hyphens. The pattern asks for at least
    // four, so it counts just the copy made before the restore.
    QCOMPARE(kept.size(), 1);
}

void OfficeToolsTest::restoreFromUnfitFileChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "foreign";
    QTest::newRow("another program's database") << "layout";
    QTest::newRow("damaged copy") << "damaged";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("view in place of the vehicles") << "view";
}

void OfficeToolsTest::restoreFromUnfitFileChangesNothing()
{
    QFETCH(QString, kind);
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
    shell.start();
    DataBackup* backup = shell.windows->office->backup;
    // The daily copy is awaited first, otherwise it could appear between the two listings of the
    // backup folder and look like a trace of the refused restore.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(backup->folder().dailyCopy(QDate::currentDate())), 10000);
    const QString path = shell.folder.file("unfit.vhx");
    if (kind == "foreign") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("车号,自编号\n").repeated(500));
    } else if (kind == "layout") {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        // The table has the right name but just one column, so a look at table names alone would
        // let this file pass.
        QSqlQuery(db).exec(QStringLiteral("create table 车辆 (车号 text)"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    } else if (kind == "view") {
        SqliteBackup::copyFile(shell.folder.dataFile(), path);
        // Reading from the view still gives the vehicles, so the rows alone would not give this
        // file away.
        craftFile(path, {QStringLiteral("ALTER TABLE 车辆 RENAME TO 旧车辆"), QStringLiteral("CREATE VIEW 车辆 AS SELECT * FROM 旧车辆")});
    } else if (kind == "damaged") {
        SqliteBackup::copyFile(shell.folder.dataFile(), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The first 4096 bytes with SQLite's header stay as they are, so the file still looks like
        // a database and only a check of its content finds the damage.
        for (int i = 4096; i < bytes.size(); ++i)
            bytes[i] = char(i * 13);
        file.seek(0);
        file.write(bytes);
    }
    const QByteArray before = shell.folder.dataBytes();
    const QStringList copiesBefore = QDir(backup->folder().path()).entryList(QDir::Files);

    // A single Ok is queued: the file is refused before any question about replacing the data.
    shell.answerer.answer(QMessageBox::Ok);
    QVERIFY(!backup->restoreFrom(path));
    QVERIFY2(shell.answerer.texts().last().contains(QStringLiteral("不能用来恢复")), qPrintable(shell.answerer.texts().join('|')));
    QVERIFY(shell.answerer.texts().last().contains(QStringLiteral("当前数据没有改动")));
    QCOMPARE(shell.folder.dataBytes(), before);
    QCOMPARE(QDir(backup->folder().path()).entryList(QDir::Files), copiesBefore);
    QCOMPARE(shell.mainform()->ListView1->count(), 1);
}

void OfficeToolsTest::damagedFileAtStartOffersNewestGoodBackup()
{
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
    shell.folder.exec(QStringLiteral("insert into 收入 (日期, 收入金额) values ('2026-01-05', 100)"));
    const BackupFolder folder(shell.folder.dataFile(), QStringLiteral("备份"));
    QVERIFY(QDir().mkpath(folder.path()));
    const QString older = folder.dailyCopy(QDate(2026, 1, 1));
    const QString newer = folder.dailyCopy(QDate(2026, 1, 2));
    // Both copies are taken before the data file is damaged below, so the older one remains good
    // and is the one to be offered.
    SqliteBackup::copyFile(shell.folder.dataFile(), older);
    SqliteBackup::copyFile(shell.folder.dataFile(), newer);
    QFile(newer).resize(QFileInfo(newer).size() / 2);  // the newest copy is no good either
    // Two indexes on one page: the tables still read, the check fails.
    craftFile(shell.folder.dataFile(),
              {QStringLiteral("PRAGMA writable_schema = ON"),
               QStringLiteral("update sqlite_master set rootpage = (select rootpage from sqlite_master where name = '支出_日期') "
                              "where name = '收入_日期'")});
    QVERIFY(!SqliteBackup::integrityProblem(shell.folder.dataFile()).isEmpty());

    shell.planLogin(QString());
    shell.answerer.answer(QMessageBox::No);
    shell.startUnanswered();
    QTRY_COMPARE_WITH_TIMEOUT(shell.answerer.shown().size(), 1, 10000);
    const QString text = shell.answerer.shown().first().text;
    QVERIFY2(text.contains(QStringLiteral("已损坏")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(older)), qPrintable(text));
    QCOMPARE(shell.answerer.shown().first().buttons, QMessageBox::Yes | QMessageBox::No);
    // No copy of a damaged file is made that day.
    QTest::qWait(300);
    // The pause above gives a copy time to appear, since a test cannot wait for something that
    // must not happen.
    QVERIFY(!QFile::exists(folder.dailyCopy(QDate::currentDate())));
}

void OfficeToolsTest::restoreLeavesTheFilesCodeBehind_data()
{
    QTest::addColumn<QStringList>("craft");
    QTest::newRow("trigger emptying the register") << QStringList{
        QStringLiteral("CREATE TRIGGER 清空 AFTER INSERT ON 买费 BEGIN DELETE FROM 车辆; END")};
    // RAISE(IGNORE) drops the insert without an error, so a payment would seem stored; only
    // counting the payments afterwards shows the loss.
    QTest::newRow("trigger dropping every payment") << QStringList{
        QStringLiteral("CREATE TRIGGER 丢弃 BEFORE INSERT ON 买费 BEGIN SELECT RAISE(IGNORE); END")};
    QTest::newRow("extra NOT NULL column") << QStringList{
        QStringLiteral("ALTER TABLE 买费 ADD COLUMN 暗号 TEXT NOT NULL DEFAULT 'x'")};
}

void OfficeToolsTest::restoreLeavesTheFilesCodeBehind()
{
    QFETCH(QStringList, craft);
    SKIP_ON_SERVER();
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
    shell.folder.addVehicle(QStringLiteral("鲁A67890"), "2");
    shell.start();
    const QString path = shell.folder.file("from-elsewhere.vhx");
    SqliteBackup::copyFile(shell.folder.dataFile(), path);
    craftFile(path, craft);

    shell.answerer.answer(QMessageBox::Yes).answer(QMessageBox::Ok);
    QVERIFY(shell.windows->office->backup->restoreFrom(path));
    QCOMPARE(shell.answerer.pending(), 0);
    const QStringList texts = shell.answerer.texts();
    QVERIFY2(texts.last().startsWith(QStringLiteral("数据已从")), qPrintable(texts.join('|')));
    // Just the row with the extra column has this in its statement; there the question must name
    // the column before the clerk agrees.
    if (craft.first().contains(QStringLiteral("暗号")))
        QVERIFY2(texts.first().contains(QStringLiteral("买费.暗号")), qPrintable(texts.first()));

    // Nothing of the file's own came along (the register's own triggers are made anew), and a
    // payment after the restore is stored with the register whole.
    QCOMPARE(shell.folder.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'view'"
                                                " or (type = 'trigger' and name in ('清空', '丢弃'))")).toInt(), 0);
    // The check counts one trigger for each of Trail's statements, so equal numbers mean that its
    // triggers are back and no other came along.
    QCOMPARE(shell.folder.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'trigger'")).toInt(),
             Trail::fileStatements().size());
    shell.folder.exec(QStringLiteral("insert into 买费 (车号, 金额, 费别, 缴费日期) values (?, 350, ?, ?)"),
                      {QStringLiteral("鲁A12345"), QStringLiteral("规费"), iso(0)});
    // Two vehicles show that the emptying trigger did not fire, one payment that the insert was
    // not dropped.
    QCOMPARE(shell.folder.scalar(QStringLiteral("select count(*) from 车辆")).toInt(), 2);
    QCOMPARE(shell.folder.scalar(QStringLiteral("select count(*) from 买费")).toInt(), 1);
    QCOMPARE(shell.mainform()->ListView1->count(), 2);
}

void OfficeToolsTest::sameFileThroughLinkRefusedAtOnce()
{
    SKIP_ON_SERVER();
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
    shell.start();
    DataBackup* backup = shell.windows->office->backup;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(backup->folder().dailyCopy(QDate::currentDate())), 10000);
    QTemporaryDir links;
    const QString linked = links.filePath("office");
    // The path through the link differs in its text but leads to the same data.vhx, so comparing
    // path names would not notice it.
    QVERIFY(QFile::link(shell.folder.path(), linked));
    const QString path = linked + QStringLiteral("/data.vhx");
    const QByteArray before = shell.folder.dataBytes();

    QElapsedTimer clock;
    clock.start();
    shell.answerer.answer(QMessageBox::Ok);
    QVERIFY(!backup->restoreFrom(path));
    // The refusal must not first wait for a lock on the file.
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(shell.answerer.texts(), QStringList{QStringLiteral("不能用当前数据文件本身恢复。")});
    QVERIFY_THROWS_EXCEPTION(AppError, backup->backupTo(path));
    QCOMPARE(shell.folder.dataBytes(), before);
}

void OfficeToolsTest::restoreWhileAnotherProgramWrites_data()
{
    QTest::addColumn<bool>("wait");
    QTest::newRow("停止") << false;
    QTest::newRow("等它用完") << true;
}

// Another program is in the middle of writing data.vhx: the restore says so within a few seconds,
// as a payment would, and asks whether to wait (否 the default); stopping changes nothing.
void OfficeToolsTest::restoreWhileAnotherProgramWrites()
{
    QFETCH(bool, wait);
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A12345"), "1");
    shell.start();
    DataBackup* backup = shell.windows->office->backup;
    const QString copy = shell.folder.file("copy.vhx");
    QVERIFY(backup->backupTo(copy));
    // The copy holds one vehicle and the register now none, so the count afterwards tells whether
    // the restore took place.
    shell.folder.exec(QStringLiteral("delete from 车辆"));
    const QByteArray before = shell.folder.dataBytes();
    // The holder is kept by pointer so that the handler can end the other program's write with
    // reset while the question is open.
    auto writer = std::make_unique<RegisterHolder>(shell.folder.dataFile(), RegisterHolder::Hold::Writing);
    QVERIFY(writer->holding());

    QElapsedTimer clock;
    qint64 askedAfter = -1;
    shell.answerer.answer(QMessageBox::Yes);  // 用“…”中的 1 辆车替换现有的 0 辆车吗？
    shell.answerer.handle([&](QWidget* w) {
        askedAfter = clock.elapsed();
        auto* box = qobject_cast<QMessageBox*>(w);
        QVERIFY2(box, "expected the question about the other program");
        QVERIFY2(box->text().contains(QStringLiteral("正被另一个程序使用")), qPrintable(box->text()));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
        if (wait)
            writer.reset();  // the other program ends its change while the clerk reads
        box->button(wait ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    // Stopping brings no final message; an answer queued for it would stay pending and fail the
    // check below.
    if (wait)
        shell.answerer.answer(QMessageBox::Ok);  // 数据已从“…”恢复。
    // The clock starts after the planning, just before the restore, and the handler reads it by
    // reference. askedAfter stays -1 if the question never comes, which the lower bound catches.
    clock.start();
    QCOMPARE(backup->restoreFrom(copy), wait);
    QCOMPARE(shell.answerer.pending(), 0);
    QVERIFY2(askedAfter >= 0 && askedAfter < 6000, qPrintable(QString::number(askedAfter)));
    const QStringList kept = QDir(backup->folder().path()).entryList({QStringLiteral("data-*-*-*-*.vhx")}, QDir::Files);
    if (wait) {
        QCOMPARE(shell.folder.scalar(QStringLiteral("select count(*) from 车辆")).toInt(), 1);
        QCOMPARE(kept.size(), 1);
    } else {
        QCOMPARE(shell.folder.dataBytes(), before);
        QCOMPARE(kept, QStringList());
    }
}

int main(int argc, char** argv)
{
    OfficeToolsTest tests;
    return runShellTests(tests, argc, argv);
}
#include "tst_officetools.moc"
