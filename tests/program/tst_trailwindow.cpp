// SPDX-License-Identifier: GPL-2.0-or-later
// 操作记录 in the program as started, as an administrator reads it: each clerk by the name the
// office knows (the login where there is none), found by name or login, and an entry opened
// whole by Enter or a double-click, its values selectable and copied as they are. Runs on data.vhx
// and, as tst_trailwindow_server, on the server.
#include "shellfixture.h"

#include "clerkaccounts.h"
#include "mainwindow.h"
#include "passworddigest.h"
#include "serverconnection.h"
#include "sql.h"
#include "trailentrydialog.h"
#include "trailwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

const QString kProgramPassword = QStringLiteral("出租车8");
// Longer than a cell shows: the grid cuts it, the entry's own window does not.
const QString kLongBefore = QStringLiteral("车主姓名=张三; 备注=") + QString(60, u'旧') + QStringLiteral("（完）");
const QString kLongAfter = QStringLiteral("车主姓名=李四; 备注=") + QString(60, u'新') + QStringLiteral("（完）");

struct Fixture {
    Fixture()
    {
        shell.writeStoreSettings({{"password", PasswordDigest::make(kProgramPassword)}});
        for (const char* list : {"model.txt", "mymc.txt", "ticket.txt"})
            shell.folder.writeListFile(QString::fromLatin1(list), {});
        shell.folder.addVehicle(QStringLiteral("粤A10001"), QStringLiteral("1"));
        const QString name = QStringLiteral("trail-accounts");
        {
            QSqlDatabase db = shell.folder.onServer() ? Sql::openServerAs(shell.folder.dataLocation(), name, QString(), QString())
                                                      : Sql::openExisting(shell.folder.dataFile(), name);
            ClerkAccounts::turnOn(db, kProgramPassword);
            ClerkAccounts::add(db, {"zhang", QStringLiteral("张三"), ClerkRole::Clerk, false}, "zhang-pw");
            ClerkAccounts::add(db, {"wang", QStringLiteral("王五"), ClerkRole::Viewer, false}, "wang-pw");
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        shell.folder.exec("update 操作员 set 姓名 = '' where 登录名 = 'wang'");  // an account without a name
        // The register's record as the test wants it, newest last: the accounts' own entries go.
        shell.folder.exec("delete from 操作记录");
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const auto entry = [&](const char* time, const char* who, const QString& before, const QString& after) {
            shell.folder.exec("insert into 操作记录 (时间, 操作员, 电脑, 表名, 动作, 车号, 旧值, 新值) "
                              "values (?, ?, '前台电脑', '车辆', '修改', '粤A10001', ?, ?)",
                              {today + QLatin1Char(' ') + QLatin1String(time), QString::fromUtf8(who), before, after});
        };
        entry("08:00:00", "gone", QStringLiteral("颜色=红"), QStringLiteral("颜色=蓝"));  // a login no longer in 操作员
        entry("09:00:00", "wang", QStringLiteral("颜色=蓝"), QStringLiteral("颜色=白"));
        entry("10:00:00", "zhang", kLongBefore, kLongAfter);
        entry("11:00:00", "admin", QStringLiteral("颜色=白"), QStringLiteral("颜色=黑"));
        shell.planClerkLogin("admin", kProgramPassword);
        shell.startUnanswered();
    }

    // Plans 操作记录 to be handed to `work`, which leaves it open; it is closed after.
    void planTrailWindow(const std::function<void(TTrailWindow*)>& work)
    {
        shell.answerer.handle([work](QWidget* w) {
            auto* trail = qobject_cast<TTrailWindow*>(w);
            QVERIFY2(trail, "expected 操作记录");
            work(trail);
            trail->close();
        });
    }
    // 系统设置 → 操作记录…, as the plans made answer it.
    void openTrailWindow()
    {
        menuItem(shell.mainform(), QStringLiteral("系统设置"), QStringLiteral("操作记录…"))->trigger();
        QCOMPARE(shell.answerer.pending(), 0);
    }

    Shell shell;
};

QStringList column(const QTableWidget* table, int c)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out << table->item(r, c)->text();
    return out;
}

} // namespace

class TrailWindowTest : public QObject {
    Q_OBJECT
private slots:
    void clerksShownByTheirNames_data();
    void clerksShownByTheirNames();
    void entryOpenedWhole_data();
    void entryOpenedWhole();
};

void TrailWindowTest::clerksShownByTheirNames_data()
{
    QTest::addColumn<QString>("typed");  // into 操作员 before 查询
    QTest::addColumn<QStringList>("shown");  // the 操作员 column, newest first
    QTest::newRow("every clerk") << QString()
                                 << QStringList{QStringLiteral("管理员（admin）"), QStringLiteral("张三（zhang）"), "wang", "gone"};
    QTest::newRow("by name") << QStringLiteral("张三") << QStringList{QStringLiteral("张三（zhang）")};
    QTest::newRow("by login") << "zhang" << QStringList{QStringLiteral("张三（zhang）")};
    QTest::newRow("a login without an account") << "gone" << QStringList{"gone"};
}

void TrailWindowTest::clerksShownByTheirNames()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    Fixture f;
    QStringList listed;
    f.planTrailWindow([&](TTrailWindow* trail) {
        if (!typed.isEmpty()) {
            typeText(trail->clerkEdit, typed);
            QTest::keyClick(trail->clerkEdit, Qt::Key_Return);  // the query is the default button
        }
        listed = column(trail->table, 1);
    });
    f.openTrailWindow();
    QCOMPARE(listed, shown);
    QCOMPARE(f.shell.answerer.texts(), QStringList());
}

void TrailWindowTest::entryOpenedWhole_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("Enter") << true;
    QTest::newRow("double-click") << false;
}

void TrailWindowTest::entryOpenedWhole()
{
    QFETCH(bool, byEnter);
    Fixture f;
    int rowAfter = -1;
    f.planTrailWindow([&](TTrailWindow* trail) {
        QTableWidget* table = trail->table;
        QVERIFY(table->columnWidth(6) < table->fontMetrics().horizontalAdvance(kLongBefore));  // cut in the grid
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Home);
        QTest::keyClick(table, Qt::Key_Down);  // the second newest: 张三's
        QCOMPARE(table->currentRow(), 1);
        if (byEnter) {
            QTest::keyClick(table, Qt::Key_Return);
        } else {
            // A double-click's first click, then the second as the double-click itself.
            const QPoint cell = table->visualItemRect(table->item(1, 0)).center();
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
        }
        QCOMPARE(f.shell.answerer.pending(), 0);
        rowAfter = table->currentRow();  // Enter opened the entry and ran no query besides
    });
    QStringList fields;
    QString selected;
    QString copied;
    f.shell.answerer.handle([&](QWidget* w) {
        auto* entry = qobject_cast<TTrailEntry*>(w);
        QVERIFY2(entry, "expected the entry's own window");
        for (QLineEdit* line : entry->findChildren<QLineEdit*>())
            QVERIFY(line->isReadOnly());
        for (int i = 0; i < 8; ++i) {
            QWidget* field = child<QWidget>(entry, QStringLiteral("field%1").arg(i));
            auto* box = qobject_cast<QPlainTextEdit*>(field);
            fields << (box ? box->toPlainText() : qobject_cast<QLineEdit*>(field)->text());
        }
        // The old value selected whole with the keyboard, as the clerk copies it; it stays as it was.
        auto* before = child<QPlainTextEdit>(entry, "field6");
        QVERIFY(before->isReadOnly());
        before->setFocus();
        QTest::keyClick(before, Qt::Key_A, Qt::ControlModifier);
        typeText(before, QStringLiteral("改"));
        selected = before->textCursor().selectedText();
        entry->copyButton->click();
        copied = QApplication::clipboard()->text();
        QTest::keyClick(entry, Qt::Key_Escape);
    });
    f.openTrailWindow();
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(fields, (QStringList{today + " 10:00:00", QStringLiteral("张三（zhang）"), QStringLiteral("前台电脑"), QStringLiteral("车辆"),
                                  QStringLiteral("修改"), QStringLiteral("粤A10001"), kLongBefore, kLongAfter}));
    QCOMPARE(selected, kLongBefore);
    QVERIFY2(copied.contains(QStringLiteral("旧值：") + kLongBefore + u'\n'), qPrintable(copied));
    QVERIFY2(copied.endsWith(QStringLiteral("新值：") + kLongAfter), qPrintable(copied));
    QCOMPARE(rowAfter, 1);
    QCOMPARE(f.shell.answerer.texts(), QStringList());
}

int main(int argc, char** argv)
{
    TrailWindowTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_trailwindow.moc"
