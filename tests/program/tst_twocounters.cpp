// SPDX-License-Identifier: GPL-2.0-or-later
// Two PCs at the counter at once, on one server register: two processes, each the program as
// started, each booking 50 payments with keys and printing their receipts. Every number is given
// once, the numbers follow each other without a gap, and each printed receipt carries the number
// its payment has in the register.
#include "shellfixture.h"

#include "feepaymentwindow.h"
#include "mainwindow.h"
#include "pdftext.h"
#include "vehiclelistview.h"
#include "serverdatabase.h"
#include "sql.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kEach = 50;
const char kPcVariable[] = "TAXI_TEST_PC";       // which PC a child process is: 0 or 1
const char kRegisterVariable[] = "TAXI_TEST_PC_REGISTER";

QString plateOf(int pc, int payment)
{
    return QStringLiteral("粤A%1").arg(10000 + pc * kEach + payment);
}

} // namespace

// One PC: the program as started on the shared register, 50 payments booked with keys, each
// receipt printed (to a PDF). It prints "plate number" for each receipt to its standard output.
class OnePc : public QObject {
    Q_OBJECT
private slots:
    void paysFifty()
    {
        const int pc = qEnvironmentVariableIntValue(kPcVariable);
        QTemporaryDir printed;
        qputenv("TAXI_PRINT_TO_PDF", printed.path().toLocal8Bit());
        Shell shell;
        shell.writeSettings({{"province", QStringLiteral("粤A")},
                             {"company", QStringLiteral("顺达出租汽车公司")},
                             {"database", qEnvironmentVariable(kRegisterVariable)}});
        shell.folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("管理费")});
        for (const char* list : {"model.txt", "ticket.txt"})
            shell.folder.writeListFile(QString::fromLatin1(list), {});
        shell.start();
        Tmainform* main = shell.mainform();
        QVERIFY(QTest::qWaitForWindowExposed(main));

        QTextStream out(stdout);
        for (int i = 0; i < kEach; ++i) {
            const QString plate = plateOf(pc, i);
            shell.answerer.handle([&](QWidget* window) {
                QVERIFY(qobject_cast<TForm7*>(window));
                auto* plateBox = window->findChild<QLineEdit*>(QStringLiteral("plateEdit"));
                plateBox->setFocus();
                // The whole plate typed over what follows the prefix.
                QTest::keyClick(plateBox, Qt::Key_A, Qt::ControlModifier);
                typeText(plateBox, plate);
                auto* kinds = window->findChild<QComboBox*>(QStringLiteral("feeKindBox"));
                kinds->setFocus();
                QTest::keyClick(kinds, Qt::Key_Down);
                QTest::keyClick(window->focusWidget(), Qt::Key_A, Qt::AltModifier);
                QTest::keyClicks(window->focusWidget(), QString::number(100 + i));
                QTest::keyClick(window->focusWidget(), Qt::Key_P, Qt::ControlModifier);
                QTest::keyClick(window, Qt::Key_Escape);
            });
            shell.answerer.answer(QMessageBox::Ok);
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main));
            main->ListView1->setFocus();
            QTest::keyClick(main->ListView1, Qt::Key_F2);
            QTRY_COMPARE(shell.answerer.pending(), 0);
            const QStringList pdfs = QDir(printed.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
            QCOMPARE(pdfs.size(), i + 1);
            const QString text = pdfDrawnText(QDir(printed.path()).filePath(pdfs.first()));
            const QRegularExpressionMatch number = QRegularExpression(QStringLiteral("收据号：(\\d{4}-\\d{6})")).match(text);
            QVERIFY2(number.hasMatch() && text.contains(plate), qPrintable(text));
            out << plate << u' ' << number.captured(1) << Qt::endl;
        }
        QCOMPARE(shell.answerer.texts(), QStringList(kEach, QStringLiteral("该笔缴费已保存!")));
    }
};

class TwoCountersTest : public QObject {
    Q_OBJECT
private slots:
    void everyNumberOnceAndPrintedAsStored()
    {
        SKIP_WITHOUT_SERVER();
        ServerDatabase server;
        const QSqlDatabase db = server.db();
        for (int pc = 0; pc < 2; ++pc)
            for (int i = 0; i < kEach; ++i)
                Sql::exec(db, QStringLiteral("insert into 车辆 (车号, 报停) values (?, false)"), {plateOf(pc, i)});

        QList<QProcess*> pcs;
        for (int pc = 0; pc < 2; ++pc) {
            auto* process = new QProcess(this);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kPcVariable), QString::number(pc));
            environment.insert(QString::fromLatin1(kRegisterVariable), server.url());
            // Each PC's program keeps its own (unused) folder; the register is the server's.
            environment.remove(QStringLiteral("TAXI_TEST_STORE"));
            process->setProcessEnvironment(environment);
            process->setProcessChannelMode(QProcess::SeparateChannels);
            process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("paysFifty"), QStringLiteral("-silent")});
            pcs << process;
        }
        QMap<QString, QString> printed; // plate → the number on its receipt
        for (QProcess* process : pcs) {
            QVERIFY(process->waitForFinished(240000));
            const QString output = QString::fromUtf8(process->readAllStandardOutput());
            QVERIFY2(process->exitCode() == 0, qPrintable(output + QString::fromUtf8(process->readAllStandardError())));
            for (const QString& line : output.split(u'\n'))
                if (const QStringList parts = line.trimmed().split(u' '); parts.size() == 2 && parts[0].startsWith(u"粤A"))
                    printed.insert(parts[0], parts[1]);
        }
        QCOMPARE(printed.size(), 2 * kEach);

        QMap<QString, QString> stored;
        QSqlQuery rows = Sql::exec(db, QStringLiteral("select f.车号, r.收据号 from 买费 f join 收据 r on r.行号 = f.rowid"));
        while (rows.next())
            stored.insert(rows.value(0).toString(), rows.value(1).toString());
        QCOMPARE(stored, printed);
        const QSet<QString> numbers(stored.cbegin(), stored.cend());
        QCOMPARE(numbers.size(), 2 * kEach);
        for (int serial = 1; serial <= 2 * kEach; ++serial)
            QVERIFY(numbers.contains(QStringLiteral("%1-%2").arg(QDate::currentDate().year()).arg(serial, 6, 10, QLatin1Char('0'))));
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kPcVariable)) {
        OnePc pc;
        return runShellTests(pc, argc, argv);
    }
    TwoCountersTest test;
    return runShellTests(test, argc, argv);
}

#include "tst_twocounters.moc"
