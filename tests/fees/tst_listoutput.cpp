// SPDX-License-Identifier: GPL-2.0-or-later
#include "listoutput.h"
#include "modalanswerer.h"
#include "pdftext.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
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

    void longListCancelledWritesNothing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("printed") << QStringLiteral("print");
        QTest::newRow("PDF") << QStringLiteral("pdf");
    }

    // 取消 on the progress window of a long list: nothing printed, no file nor a part of one, and
    // no word said.
    void longListCancelledWritesNothing()
    {
        QFETCH(QString, way);
        const ListOutput output = longList(40000);
        QTemporaryDir folder;
        ModalAnswerer answerer;
        if (way == u"pdf")
            answerer.handle([&folder](QWidget* dialog) { saveAs(dialog, folder.filePath(QStringLiteral("操作记录.pdf"))); });
        answerer.handleProgress(pressCancel);
        if (way == u"print") {
            qputenv("TAXI_PRINT_TO_PDF", folder.path().toLocal8Bit());
            QVERIFY_THROWS_EXCEPTION(LongWork::Cancelled, output.print());
            qunsetenv("TAXI_PRINT_TO_PDF");
        } else {
            QVERIFY_THROWS_EXCEPTION(LongWork::Cancelled, output.exportPdf(nullptr));
        }
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.texts(), QStringList());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Uncancelled, a list long enough to show its progress prints every row.
    void longListPrintsEveryRow()
    {
        const int rows = 60000;
        const ListOutput output = longList(rows);
        QTemporaryDir folder;
        ModalAnswerer answerer;
        bool progressShown = false;
        answerer.handleProgress([&progressShown](QWidget* progress) { progressShown = qobject_cast<QProgressDialog*>(progress); });
        qputenv("TAXI_PRINT_TO_PDF", folder.path().toLocal8Bit());
        output.print();
        qunsetenv("TAXI_PRINT_TO_PDF");
        QVERIFY(progressShown);
        const QString text = pdfText(folder.filePath(QStringLiteral("操作记录.pdf")));
        // In their order, each after the one before.
        qsizetype at = 0;
        for (int row = 0; row < rows; ++row) {
            at = text.indexOf(entry(row), at);
            QVERIFY2(at >= 0, qPrintable(entry(row)));
        }
    }

private:
    // A number of its own for each row, in a column of digits alone.
    static QString entry(int row) { return QString::number(100000 + row); }

    static ListOutput longList(int rows)
    {
        ListOutput output{QStringLiteral("操作记录"), QStringLiteral("操作记录"),
                          {QStringLiteral("编号"), QStringLiteral("时间"), QStringLiteral("操作员"), QStringLiteral("车号"), QStringLiteral("新值")}, {}};
        for (int row = 0; row < rows; ++row)
            output.rows.push_back({entry(row), QStringLiteral("2026-12-16 08:30:15"), QStringLiteral("张三"), QStringLiteral("粤A12345"),
                                   QStringLiteral("金额=456; 费别=规费")});
        return output;
    }

    static void saveAs(QWidget* dialog, const QString& path)
    {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        QVERIFY(files);
        files->selectFile(path);
        QMetaObject::invokeMethod(files, "accept");
    }

    static void pressCancel(QWidget* progress)
    {
        QVERIFY(qobject_cast<QProgressDialog*>(progress));
        for (auto* button : progress->findChildren<QPushButton*>())
            if (button->text() == u"取消")
                return QTest::mouseClick(button, Qt::LeftButton);
        QFAIL("no 取消 on the progress window");
    }
};

QTEST_MAIN(TestListOutput)
#include "tst_listoutput.moc"
