// SPDX-License-Identifier: GPL-2.0-or-later
// The plate list of the main window as `taxi` starts it (every window built first, the register
// read meanwhile), worked with the mouse and the keyboard: the plate clicked opens its taxi, with
// the list whole and while it is filtered; keys move the selection over the plates on show, and
// Enter opens the plate found or chosen; a screen reader hears each plate as the list shows it.
#include "shellfixture.h"

#include "data1.h"
#include "mainwindow.h"
#include "officetools.h"
#include "vehiclelistview.h"
#include "vehiclesearch.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

namespace {

const QStringList kPlates{QStringLiteral("鲁A10001"), QStringLiteral("鲁A20002"), QStringLiteral("鲁B30003"),
                          QStringLiteral("鲁B40004")};

QPoint centreOf(const VehicleListView* list, const QString& plate)
{
    return list->visualRect(list->indexOf(plate)).center();
}

} // namespace

class VehicleListTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clickOpensThePlateClicked_data();
    void clickOpensThePlateClicked();
    void keysMoveOverThePlatesOnShow_data();
    void keysMoveOverThePlatesOnShow();
    void keysOpenThePlateFound_data();
    void keysOpenThePlateFound();
    void screenReaderHearsEachPlate();

private:
    VehicleListView* list() const { return m_shell->mainform()->ListView1; }
    VehicleSearchBox* searchBox() const { return m_shell->windows->office->searchBox; }

    std::unique_ptr<Shell> m_shell;
};

void VehicleListTest::init()
{
    m_shell = std::make_unique<Shell>();
    TestFolder& folder = m_shell->folder;
    m_shell->writeStoreSettings({{"province", QStringLiteral("鲁A")}});
    folder.writeListFile(QStringLiteral("model.txt"), {QStringLiteral("桑塔纳")});
    // Added out of order: the list sorts them.
    folder.addVehicle(kPlates[2], QStringLiteral("3"), {{"车主姓名", QStringLiteral("王芳")}, {"报停", true}});
    folder.addVehicle(kPlates[0], QStringLiteral("1"), {{"车主姓名", QStringLiteral("张伟")}});
    folder.addVehicle(kPlates[3], QStringLiteral("4"), {{"车主姓名", QStringLiteral("李娜")}});
    folder.addVehicle(kPlates[1], QStringLiteral("2"), {{"车主姓名", QStringLiteral("张伟")}});
    m_shell->start();
    QVERIFY(m_shell->windows);
    QVERIFY(QTest::qWaitForWindowExposed(m_shell->mainform()));
}

void VehicleListTest::cleanup()
{
    m_shell.reset();
}

void VehicleListTest::clickOpensThePlateClicked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("count");
    QTest::newRow("whole list, first column") << QString() << kPlates[1] << QStringLiteral("车辆总数： 4 台");
    QTest::newRow("whole list, a laid-up taxi") << QString() << kPlates[2] << QStringLiteral("车辆总数： 4 台");
    QTest::newRow("filtered by owner, one a line") << QStringLiteral("张伟") << kPlates[1] << QStringLiteral("显示 2 台 / 共 4 台");
    QTest::newRow("filtered by plate") << QStringLiteral("b4") << kPlates[3] << QStringLiteral("显示 1 台 / 共 4 台");
}

void VehicleListTest::clickOpensThePlateClicked()
{
    QFETCH(QString, typed);
    QFETCH(QString, plate);
    QFETCH(QString, count);
    VehicleListView* list = this->list();
    QCOMPARE(list->count(), kPlates.size());
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(list->plate(row), kPlates[row]);
    if (!typed.isEmpty())
        typeText(searchBox(), typed);
    QCOMPARE(list->isFiltered(), !typed.isEmpty());
    QCOMPARE(m_shell->mainform()->statusPanel(0)->text(), count);
    list->doItemsLayout();

    // The pointer is a hand over a plate and an arrow beside the plates.
    const auto pointAt = [list](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        return list->viewport()->cursor().shape();
    };
    const QPoint empty(list->viewport()->width() - 2, list->viewport()->height() - 2);
    QVERIFY(!list->indexAt(empty).isValid());
    QCOMPARE(pointAt(centreOf(list, plate)), Qt::PointingHandCursor);
    QCOMPARE(pointAt(empty), Qt::ArrowCursor);

    Dataset& vehicles = *m_shell->windows->Data1->ADODataSet1;
    QString openedOn;
    QString selected;
    m_shell->answerer.handle([&](QWidget* window) {
        QCOMPARE(window->objectName(), QStringLiteral("car"));
        openedOn = vehicles.fieldValue(QStringLiteral("车号")).toString();
        selected = list->selectedPlate();
        static_cast<QDialog*>(window)->reject();
    });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centreOf(list, plate));
    QTRY_COMPARE(openedOn, plate);
    QCOMPARE(selected, plate);
    QCOMPARE(m_shell->answerer.pending(), 0);

    // Closing the window rebuilt the list: the same plates, the filter as it was.
    QCOMPARE(list->count(), kPlates.size());
    QCOMPARE(list->isFiltered(), !typed.isEmpty());
    QCOMPARE(m_shell->mainform()->statusPanel(0)->text(), count);

    // A click beside the plates opens nothing.
    const qsizetype shown = m_shell->answerer.shown().size();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, empty);
    QTest::qWait(50);
    QCOMPARE(m_shell->answerer.shown().size(), shown);
}

void VehicleListTest::keysMoveOverThePlatesOnShow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("onShow");
    QTest::newRow("whole list") << QString() << kPlates;
    QTest::newRow("filtered") << QStringLiteral("张伟") << QStringList{kPlates[0], kPlates[1]};
}

void VehicleListTest::keysMoveOverThePlatesOnShow()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, onShow);
    VehicleListView* list = this->list();
    if (!typed.isEmpty())
        typeText(searchBox(), typed);
    QCOMPARE(searchBox()->shownPlates(), onShow);
    list->setFocus();
    QTRY_VERIFY(list->hasFocus());
    QApplication::processEvents();  // the list lays out its rows anew, as before a clerk's next key

    // The search makes the first plate found current and selected; in the whole list the focus
    // makes the first plate current without selecting it.
    QCOMPARE(list->selectedPlate(), typed.isEmpty() ? QString() : onShow.first());
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->selectedPlate(), onShow.last());
    QTest::keyClick(list, Qt::Key_Home);
    QStringList visited{list->selectedPlate()};
    for (int i = 1; i < onShow.size(); ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        visited << list->selectedPlate();
    }
    QCOMPARE(visited, onShow);
    QTest::keyClick(list, Qt::Key_Down);  // the last stays selected
    QCOMPARE(list->selectedPlate(), onShow.last());

    // The selection keeps its highlight when the focus goes to the search box.
    const QPalette palette = list->palette();
    QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight), palette.color(QPalette::Active, QPalette::Highlight));
    searchBox()->setFocus();
    QCOMPARE(list->selectedPlate(), onShow.last());
}

void VehicleListTest::keysOpenThePlateFound_data()
{
    using Keys = QList<Qt::Key>;
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<QString>("opened");
    QTest::newRow("owner's initials, ↓, Enter") << "zw" << Keys{Qt::Key_Down, Qt::Key_Return} << kPlates[0];
    QTest::newRow("owner's initials, ↓ ↓, Enter") << "zw" << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter} << kPlates[1];
    QTest::newRow("pinyin, Tab, Enter") << "lina" << Keys{Qt::Key_Tab, Qt::Key_Return} << kPlates[3];
    QTest::newRow("whole list, Tab, Enter") << "" << Keys{Qt::Key_Tab, Qt::Key_Return} << kPlates[0];
    QTest::newRow("whole list, ↓, End, Enter") << "" << Keys{Qt::Key_Down, Qt::Key_End, Qt::Key_Return} << kPlates[3];
}

// Keys only, each sent where the system sends it: to the control that has the focus.
void VehicleListTest::keysOpenThePlateFound()
{
    QFETCH(QString, typed);
    QFETCH(QList<Qt::Key>, keys);
    QFETCH(QString, opened);
    Tmainform* form = m_shell->mainform();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    searchBox()->setFocus(Qt::ShortcutFocusReason);
    QTest::keyClicks(searchBox(), typed);
    QCOMPARE(searchBox()->text(), typed);

    Dataset& vehicles = *m_shell->windows->Data1->ADODataSet1;
    QString openedOn;
    m_shell->answerer.handle([&](QWidget* window) {
        QCOMPARE(window->objectName(), QStringLiteral("car"));
        openedOn = vehicles.fieldValue(QStringLiteral("车号")).toString();
        static_cast<QDialog*>(window)->reject();
    });
    for (const Qt::Key key : keys) {
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), key);
    }
    QTRY_COMPARE(openedOn, opened);
    QCOMPARE(m_shell->answerer.pending(), 0);
    QCOMPARE(list()->selectedPlate(), opened);
}

void VehicleListTest::screenReaderHearsEachPlate()
{
    VehicleListView* list = this->list();
    QAccessibleInterface* listInterface = QAccessible::queryAccessibleInterface(list);
    QVERIFY(listInterface);
    QCOMPARE(listInterface->text(QAccessible::Name), QStringLiteral("车辆列表"));
    const auto names = [&] {
        QStringList heard;
        for (int i = 0; i < listInterface->childCount(); ++i) {
            QAccessibleInterface* item = listInterface->child(i);
            if (item && !item->state().invisible)
                heard << item->text(QAccessible::Name);
        }
        return heard;
    };
    QCOMPARE(names(), (QStringList{kPlates[0], kPlates[1], kPlates[2] + QStringLiteral("，报停"), kPlates[3]}));

    typeText(searchBox(), QStringLiteral("张伟"));
    QCOMPARE(searchBox()->shownPlates(), (QStringList{kPlates[0], kPlates[1]}));
    QCOMPARE(list->indexOf(kPlates[1]).data(Qt::AccessibleTextRole).toString(),
             kPlates[1] + QStringLiteral("，自编号 2，车主 张伟"));
    QTest::keyClick(searchBox(), Qt::Key_Escape);
    QCOMPARE(list->indexOf(kPlates[1]).data(Qt::AccessibleTextRole).toString(), kPlates[1]);
}

int main(int argc, char** argv)
{
    VehicleListTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_vehiclelist.moc"
