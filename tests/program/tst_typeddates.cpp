// SPDX-License-Identifier: GPL-2.0-or-later
// The date boxes of the program as `taxi` starts it take a date typed right after a click, in
// every window that has them: the clerk clicks into the box, types the date whole and goes on
// with Tab, and the box holds that date; a date that does not exist leaves the box as it was.
#include "shellfixture.h"

#include "mainwindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

class TypedDatesTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dateTypedAfterClickIsTaken_data();
    void dateTypedAfterClickIsTaken();

private:
    std::unique_ptr<Shell> m_shell;
};

void TypedDatesTest::init()
{
    m_shell = std::make_unique<Shell>();
    m_shell->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
    m_shell->folder.addVehicle(QStringLiteral("鲁A10001"), QStringLiteral("1"), {{"车主姓名", QStringLiteral("张伟")}});
    m_shell->start();
    QVERIFY(m_shell->windows);
}

void TypedDatesTest::cleanup()
{
    m_shell.reset();
}

void TypedDatesTest::dateTypedAfterClickIsTaken_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");  // invalid: refused, the box keeps its date
    const QDate october(2026, 10, 1);
    QTest::newRow("到期查询") << "车辆管理" << "到期查询" << "20261001" << october;
    QTest::newRow("当天交费车辆") << "车辆管理" << "当天交费车辆" << "2026-10-1" << october;
    QTest::newRow("日结") << "车辆管理" << "日结…" << "2026.10.1" << october;
    QTest::newRow("车辆缴费") << "车辆管理" << "车辆缴费" << "2026.10.1" << october;
    QTest::newRow("操作记录") << "系统设置" << "操作记录…" << "2026/10/1" << october;
    QTest::newRow("公司统计, a month") << "公司事务" << "统计" << "202610" << october;
    QTest::newRow("no such day") << "车辆管理" << "到期查询" << "2026.2.30" << QDate();
}

void TypedDatesTest::dateTypedAfterClickIsTaken()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    int boxes = 0;
    m_shell->answerer.handle([&](QWidget* window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        for (QDateEdit* box : window->findChildren<QDateEdit*>()) {
            if (!box->isVisible() || !box->isEnabled())
                continue;
            ++boxes;
            const QDate before = box->date();
            auto* text = box->findChild<QLineEdit*>();
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
            QVERIFY(box->hasFocus());
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (date.isValid()) {
                // A box of months holds the month.
                const QString held = box->displayFormat().contains(u'd') ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM");
                QCOMPARE(box->date().toString(held), date.toString(held));
                QVERIFY(!box->hasFocus());
            } else {
                QCOMPARE(box->date(), before);
                QVERIFY(box->hasFocus());
                QVERIFY2(box->toolTip().contains(QStringLiteral("没有这一天")), qPrintable(box->toolTip()));
                QTest::keyClick(box, Qt::Key_Escape);  // the date given back; a second Esc closes
            }
        }
        window->close();
    });
    menuItem(m_shell->mainform(), menu, item)->trigger();
    QCOMPARE(m_shell->answerer.pending(), 0);
    QVERIFY(boxes > 0);
}

int main(int argc, char** argv)
{
    TypedDatesTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_typeddates.moc"
