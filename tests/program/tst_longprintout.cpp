// SPDX-License-Identifier: GPL-2.0-or-later
// A long printout in the program as `taxi` starts it: 当天交费车辆 opened from the menu lists a
// day of many payments, 打印 shows the preview, and its 打印 works with the progress window: 取消
// prints nothing and leaves the preview as it was; done to the end it prints every listed row
// while the main window's clock goes on ticking.
#include "shellfixture.h"

#include "mainwindow.h"
#include "pdftext.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Enough rows that printing them takes some seconds; each payment's amount names it.
constexpr int kPayments = 20000;
constexpr int kFirstAmount = 1000001;

void pressCancel(QWidget* progress)
{
    QVERIFY(qobject_cast<QProgressDialog*>(progress));
    for (auto* button : progress->findChildren<QPushButton*>())
        if (button->text() == u"取消")
            return QTest::mouseClick(button, Qt::LeftButton);
    QFAIL("no 取消 on the progress window");
}

} // namespace

class LongPrintoutTest : public QObject {
    Q_OBJECT
private slots:
    void cancelledPrintsNothingFinishedPrintsEveryRow();
};

void LongPrintoutTest::cancelledPrintsNothingFinishedPrintsEveryRow()
{
    Shell shell;
    shell.writeStoreSettings({{"province", QStringLiteral("粤A")}});
    QVERIFY(QFile::copy(QStringLiteral(TEMPLATES "/today.frf"), shell.folder.file(QStringLiteral("today.frf"))));
    shell.folder.addVehicle(QStringLiteral("粤A10001"), QStringLiteral("1"), {});
    const QDate today = QDate::currentDate();
    shell.folder.exec(QStringLiteral("with recursive t(n) as (select 0 union all select n + 1 from t where n < %1) "
                                     "insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) "
                                     "select ?, ?, ?, n + %2, '规费', ? from t")
                          .arg(kPayments - 1)
                          .arg(kFirstAmount),
                      {QStringLiteral("粤A10001"), today, today.addDays(30), today});
    shell.start();
    QVERIFY(shell.windows);
    QTemporaryDir printed;
    qputenv("TAXI_PRINT_TO_PDF", printed.path().toLocal8Bit());
    const auto files = [&printed] { return QDir(printed.path()).entryList(QDir::Files | QDir::Hidden); };

    int ticks = 0;
    QStringList afterCancel;
    shell.answerer.handle([&](QWidget* window) {
        // The preview of the day's payments, its 打印 pressed twice.
        shell.answerer.handle([&](QWidget* preview) {
            auto* print = child<QAction>(preview, QStringLiteral("print"));
            shell.answerer.handleProgress(pressCancel);
            print->trigger();
            afterCancel = files();
            QVERIFY(preview->isVisible());
            QTimer* clock = shell.mainform()->Timer1;
            const auto counting = connect(clock, &QTimer::timeout, [&ticks] { ++ticks; });
            print->trigger();
            disconnect(counting);
            child<QAction>(preview, QStringLiteral("close"))->trigger();
        });
        QTest::mouseClick(child<QPushButton>(window, QStringLiteral("BitBtn1")), Qt::LeftButton);
        window->close();
    });
    QWidget* main = shell.mainform();
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    QTest::keyClick(main, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_T);
    qunsetenv("TAXI_PRINT_TO_PDF");

    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(shell.answerer.texts(), QStringList());
    QCOMPARE(afterCancel, QStringList());
    QVERIFY(ticks > 0);
    QCOMPARE(files(), QStringList{QStringLiteral("收费记录.pdf")});
    const QString text = pdfText(printed.filePath(QStringLiteral("收费记录.pdf")));
    QSet<int> amounts;
    static const QRegularExpression amount(QStringLiteral("\\b10\\d{5}\\b"));
    for (auto match = amount.globalMatch(text); match.hasNext();)
        amounts.insert(match.next().captured().toInt());
    QCOMPARE(amounts.size(), kPayments);
    QVERIFY(amounts.contains(kFirstAmount) && amounts.contains(kFirstAmount + kPayments - 1));
}

int main(int argc, char** argv)
{
    LongPrintoutTest tests;
    return runShellTests(tests, argc, argv);
}
#include "tst_longprintout.moc"
