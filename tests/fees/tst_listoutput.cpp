#include "listoutput.h"

#include <QFontMetrics>
#include <QTableWidget>
#include <QTest>

class TestListOutput : public QObject {
    Q_OBJECT

private slots:
    // A time or a name reads whole in the grid; a record's long values do not push the other
    // columns out of sight, and hovering tells them whole.
    void shortTextsShowWholeLongOnesOnHovering()
    {
        const QString time = QStringLiteral("2026-12-16 08:30:15");
        const QString values = QStringLiteral("车号=鲁A12137; 起计日=2026-12-16; 止计日=2027-01-15; 金额=456; 费别=规费; 缴费日期=2026-12-16");
        const ListOutput output{QStringLiteral("操作记录"), QString(), {QStringLiteral("时间"), QStringLiteral("新值")}, {{time, values}}};
        QTableWidget table;
        output.show(&table);
        const QFontMetrics metrics = table.fontMetrics();
        QVERIFY(table.columnWidth(0) >= metrics.horizontalAdvance(time));
        QVERIFY(table.item(0, 0)->toolTip().isEmpty());
        QVERIFY(table.columnWidth(1) < metrics.horizontalAdvance(values));
        QCOMPARE(table.item(0, 1)->toolTip(), values);
        QCOMPARE(table.item(0, 1)->text(), values);
    }
};

QTEST_MAIN(TestListOutput)
#include "tst_listoutput.moc"
