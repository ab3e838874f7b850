/*
 * Drives the password and options dialogs as a user would and checks what they leave in memory, in
 * the settings store and on the screen. A test prepares a Shell with its settings and vehicles,
 * starts the program, queues answers for the windows to come and then triggers the menu item.
 * Handlers type and click while the dialog is open; the checks after trigger() look at the
 * messages shown, the main window and the stored values. Two tests also destroy the windows and
 * start again in the same folder, to see what only the next start picks up.
 */
#include "shellfixture.h"

#include "changepassworddialog.h"
#include "data1.h"
#include "mainwindow.h"
#include "optionsdialog.h"
#include "passworddigest.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Collects one field in the dataset's present row order, so comparing the list checks the sorting
// as well as the contents.
QStringList column(Dataset& dataset, const QString& field)
{
    QStringList values;
    for (int row = 0; row < dataset.recordCount(); ++row)
        values << dataset.value(row, dataset.fieldIndex(field)).toString();
    return values;
}

// Points the settings at a file that can be neither opened nor created.
void blockSettings(Shell& shell)
{
    // A plain file now stands where the path needs a folder, so nothing can exist or be made below
    // it.
    QFile blocker(shell.folder.file("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Callers do this after start(): the program must first come up with readable settings, and
    // only the later write may fail.
    qputenv("TAXI_SETTINGS", shell.folder.file("blocker/settings.ini").toLocal8Bit());
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row. A new test must be declared under private slots to be run, and the moc file included at the
// end is needed because the Q_OBJECT class lives in a .cpp file.
class SettingsDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void changePasswordMismatchKeepsDialogOpen();
    void changePasswordStoresDigestForNextStart_data();
    void changePasswordStoresDigestForNextStart();
    void changePasswordReportsUnwritableStore();
    void optionsShowStoredSort_data();
    void optionsShowStoredSort();
    void optionsTakeEffectAtOnceExceptCaption();
    void optionsWithUnwritableStore();
    void optionsClosedByCloseBoxChangeNothing();
    void optionsNoteALinkInClearText_data();
    void optionsNoteALinkInClearText();
};

void SettingsDialogsTest::changePasswordMismatchKeepsDialogOpen()
{
    Shell shell;
    shell.writeSettings({{"password", "old"}});
    shell.start("old");
    TchangPW* dialog = shell.windows->changPW;
    // The answers are queued in the order the windows ask for them: the dialog, the message box,
    // then the dialog again, because a mismatch leaves it open. The last handler has to close it,
    // since the checks below run only after trigger() returns.
    shell.answerer
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TchangPW*>(w);
            typeText(d->Edit1, QStringLiteral("新密码"));
            // Same length as the first entry and different only in the last character, 吗 for 码, so
            // comparing lengths or beginnings would not notice it.
            typeText(d->Edit2, QStringLiteral("新密吗"));
            d->BitBtn1->click();
        })
        .answer(QMessageBox::Ok)
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TchangPW*>(w);
            QVERIFY(d && d->isVisible());
            QCOMPARE(d->Edit1->text(), QStringLiteral("新密码"));
            QCOMPARE(d->Edit2->text(), QStringLiteral("新密吗"));
            d->BitBtn2->click();
        });
    menuItem(shell.mainform(), "系统设置", "修改密码")->trigger();

    QCOMPARE(shell.answerer.pending(), 0);
    // Only the message box is counted here; the dialog passed to the two handlers is not listed in
    // shown().
    QCOMPARE(shell.answerer.shown().size(), 1);
    QCOMPARE(shell.answerer.shown()[0].text, QStringLiteral("两次输入不一致！"));
    QCOMPARE(shell.answerer.shown()[0].caption, QStringLiteral("修改密码"));
    QCOMPARE(shell.answerer.shown()[0].icon, QMessageBox::Critical);
    // Still the old password (stored as a digest since the login), not the mismatched new one.
    QVERIFY(PasswordDigest::matches(shell.storedSetting("password"), QStringLiteral("old")));
    // The edits keep their text for the next opening.
    QCOMPARE(dialog->Edit1->text(), QStringLiteral("新密码"));
    // The text left in the edit is a password, so it has to stay masked.
    QCOMPARE(dialog->Edit1->echoMode(), QLineEdit::Password);
}

void SettingsDialogsTest::changePasswordStoresDigestForNextStart_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("next");
    // The first row starts from a password stored as plain text, the second from a digest of "x".
    // Between them they cover both stored forms and both a filled and an empty new password.
    QTest::newRow("plain text of an earlier installation replaced") << QStringLiteral("legacy") << QStringLiteral("Neu密码1");
    QTest::newRow("empty password chosen") << PasswordDigest::make("x") << QString();
}

void SettingsDialogsTest::changePasswordStoresDigestForNextStart()
{
    QFETCH(QString, before);
    QFETCH(QString, next);
    Shell shell;
    shell.writeSettings({{"password", before}});
    // A digest cannot be typed back as the password, so that row logs in with "x"; plain stored
    // text is itself the password.
    shell.start(PasswordDigest::isDigest(before) ? QStringLiteral("x") : before);
    QVERIFY(shell.mainform()->isVisible());

    shell.answerer
        .handle([next](QWidget* w) {
            auto* d = qobject_cast<TchangPW*>(w);
            typeText(d->Edit1, next);
            typeText(d->Edit2, next);
            d->BitBtn1->click();
        })
        .answer(QMessageBox::Ok);
    menuItem(shell.mainform(), "系统设置", "修改密码")->trigger();
    QCOMPARE(shell.answerer.shown().size(), 1);
    QCOMPARE(shell.answerer.shown()[0].text, QStringLiteral("密码修改成功！"));
    QCOMPARE(shell.answerer.shown()[0].caption, QString());
    QCOMPARE(shell.answerer.shown()[0].icon, QMessageBox::Information);
    QVERIFY(!shell.windows->changPW->isVisible());
    // The running program keeps the old value.
    QCOMPARE(shell.mainform()->password(), before);

    const QString stored = shell.storedSetting("password");
    QVERIFY(PasswordDigest::isDigest(stored));
    QFile file(shell.folder.settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Every byte string contains the empty one, so this search would fail for the row with the
    // empty password.
    if (!next.isEmpty())
        QVERIFY(!file.readAll().contains(next.toUtf8()));

    // Next start: the old password is refused, the new one accepted.
    shell.windows.reset();
    // This login is refused, so it is planned by hand together with the OK for the message that
    // follows it. Both must be queued before the start.
    shell.planLogin(PasswordDigest::isDigest(before) ? QStringLiteral("x") : before);
    shell.answerer.answer(QMessageBox::Ok);
    shell.startUnanswered();
    QTRY_VERIFY(!shell.mainform()->isVisible());
    shell.windows.reset();
    shell.start(next);
    // A refused login closes the main window a little later. Without this pause the check could
    // pass before that happens.
    QTest::qWait(20);
    QVERIFY(shell.mainform()->isVisible());
}

void SettingsDialogsTest::changePasswordReportsUnwritableStore()
{
    Shell shell;
    shell.start();
    blockSettings(shell);
    shell.answerer
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TchangPW*>(w);
            typeText(d->Edit1, "a");
            typeText(d->Edit2, "a");
            d->BitBtn1->click();
        })
        .answer(QMessageBox::Ok);
    menuItem(shell.mainform(), "系统设置", "修改密码")->trigger();
    // The single text shows that the error replaces the success message and does not come in
    // addition to it.
    QCOMPARE(shell.answerer.texts(), QStringList{QStringLiteral("修改密码时出错！")});
    QCOMPARE(shell.answerer.shown()[0].icon, QMessageBox::Critical);
}

void SettingsDialogsTest::optionsShowStoredSort_data()
{
    QTest::addColumn<QVariant>("sort");
    QTest::addColumn<bool>("byOwnNumber");
    // Only the stored text "1" selects the own number. A missing key, "2" and unknown text all end
    // at RadioButton2.
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("1") << QVariant("1") << true;
    QTest::newRow("2") << QVariant("2") << false;
    QTest::newRow("other text") << QVariant("x") << false;
}

void SettingsDialogsTest::optionsShowStoredSort()
{
    QFETCH(QVariant, sort);
    QFETCH(bool, byOwnNumber);
    Shell shell;
    QVariantMap settings{{"province", QStringLiteral("鲁A")}, {"company", QStringLiteral("平安")}};
    // An invalid QVariant stands for a missing key, so the key is left out and not written with an
    // empty value.
    if (sort.isValid())
        settings["sort"] = sort;
    shell.writeSettings(settings);
    shell.start();
    shell.answerer.handle([byOwnNumber](QWidget* w) {
        auto* d = qobject_cast<TForm2*>(w);
        QCOMPARE(d->Edit1->text(), QStringLiteral("鲁A"));
        QCOMPARE(d->Edit2->text(), QStringLiteral("平安"));
        QCOMPARE(d->RadioButton1->isChecked(), byOwnNumber);
        QCOMPARE(d->RadioButton2->isChecked(), !byOwnNumber);
        d->reject();
    });
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    // The comparisons sit inside the handler, so a dialog that never opened would pass unnoticed
    // without this check.
    QCOMPARE(shell.answerer.pending(), 0);
}

void SettingsDialogsTest::optionsTakeEffectAtOnceExceptCaption()
{
    Shell shell;
    // Own numbers run against the plates: in plate order they read 2, 1 and by own number 1, 2, so
    // the change of sorting shows.
    shell.folder.addVehicle(QStringLiteral("鲁A20002"), "1");
    shell.folder.addVehicle(QStringLiteral("鲁A10001"), "2");
    shell.writeSettings({{"province", QStringLiteral("鲁A")}, {"company", QStringLiteral("旧公司")}});
    shell.start();
    Tmainform* form = shell.mainform();

    shell.answerer
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TForm2*>(w);
            // The edits open filled with the stored values, so they are emptied before the new
            // text is typed.
            d->Edit1->clear();
            typeText(d->Edit1, QStringLiteral("京B"));
            d->Edit2->clear();
            // The spaces around the name are deliberate test data: memory, store and the later
            // caption must all keep them.
            typeText(d->Edit2, QStringLiteral(" 新公司 "));
            d->RadioButton1->click();
            d->BitBtn1->click();
        })
        .answer(QMessageBox::Ok);
    menuItem(form, "系统设置", "选项...")->trigger();

    QCOMPARE(shell.answerer.shown().size(), 1);
    QCOMPARE(shell.answerer.shown()[0].text, QStringLiteral("重新运行程序可见公司名称已改！"));
    QCOMPARE(shell.answerer.shown()[0].caption, QString());
    QCOMPARE(shell.answerer.shown()[0].icon, QMessageBox::NoIcon);
    QVERIFY(!shell.windows->Form2->isVisible());

    // At once: memory, store (untrimmed), order of the vehicle dataset, new vehicle rows.
    QCOMPARE(form->province(), QStringLiteral("京B"));
    QCOMPARE(form->company(), QStringLiteral(" 新公司 "));
    QCOMPARE(form->sort(), QStringLiteral("1"));
    QCOMPARE(shell.storedSetting("province"), QStringLiteral("京B"));
    QCOMPARE(shell.storedSetting("company"), QStringLiteral(" 新公司 "));
    QCOMPARE(shell.storedSetting("sort"), QStringLiteral("1"));
    Dataset& vehicles = *shell.windows->Data1->ADODataSet1;
    QCOMPARE(column(vehicles, QStringLiteral("自编号")), (QStringList{"1", "2"}));
    // A new row comes with the province already in its plate field, so it must show the new one at
    // once. Only that preset matters, and the row is cancelled before it is saved.
    vehicles.append();
    QCOMPARE(vehicles.fieldValue(QStringLiteral("车号")).toString(), QStringLiteral("京B"));
    vehicles.cancel();

    // Deferred: caption and company panel keep the old name until the next start.
    QCOMPARE(form->windowTitle(), QStringLiteral("旧公司---出租车管理"));
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("  旧公司"));
    // This ends the first run. The pointer in form must not be used past this line, so the new
    // main window is fetched again.
    shell.windows.reset();
    shell.start();
    QCOMPARE(shell.mainform()->windowTitle(), QStringLiteral(" 新公司 ---出租车管理"));
}

void SettingsDialogsTest::optionsWithUnwritableStore()
{
    Shell shell;
    shell.folder.addVehicle(QStringLiteral("鲁A20002"), "1");
    shell.folder.addVehicle(QStringLiteral("鲁A10001"), "2");
    shell.start();
    blockSettings(shell);
    shell.answerer
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TForm2*>(w);
            typeText(d->Edit1, QStringLiteral("京B"));
            d->RadioButton1->click();
            d->BitBtn1->click();
        })
        .answer(QMessageBox::Ok);
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();

    // The message is the same as with a writable store; no error about the failed write is
    // expected here.
    QCOMPARE(shell.answerer.texts(), QStringList{QStringLiteral("重新运行程序可见公司名称已改！")});
    QCOMPARE(shell.mainform()->province(), QStringLiteral("京B"));
    // The parts differ when nothing can be stored: the province in memory changes and the vehicles
    // are reordered, but sort() keeps its start-up value. With a writable store it becomes "1".
    QCOMPARE(shell.mainform()->sort(), QString());  // as read at start-up
    QCOMPARE(column(*shell.windows->Data1->ADODataSet1, QStringLiteral("自编号")), (QStringList{"1", "2"}));
}

void SettingsDialogsTest::optionsClosedByCloseBoxChangeNothing()
{
    Shell shell;
    shell.writeSettings({{"province", QStringLiteral("鲁A")}});
    shell.start();
    shell.answerer.handle([](QWidget* w) {
        auto* d = qobject_cast<TForm2*>(w);
        typeText(d->Edit1, QStringLiteral("X"));
        d->close();
    });
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    QCOMPARE(shell.mainform()->province(), QStringLiteral("鲁A"));
    QCOMPARE(shell.storedSetting("province"), QStringLiteral("鲁A"));
    // The message about restarting belongs to BitBtn1, so closing the dialog must not bring it.
    QVERIFY(shell.answerer.shown().isEmpty());
}

void SettingsDialogsTest::optionsNoteALinkInClearText_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("noted");
    // The note is expected only for a host on the network without an sslmode. The socket row names
    // no host before the path but gives a folder as the host parameter, so that connection stays
    // on this machine.
    QTest::newRow("another machine without sslmode") << "postgresql://taxi@192.168.1.10/taxi" << true;
    QTest::newRow("another machine, verify-full") << "postgresql://taxi@server/taxi?sslmode=verify-full&sslrootcert=/etc/taxi/root.crt"
                                                  << false;
    QTest::newRow("this machine's socket") << "postgresql:///taxi?host=/var/run/postgresql" << false;
    QTest::newRow("data.vhx") << "" << false;
}

void SettingsDialogsTest::optionsNoteALinkInClearText()
{
    QFETCH(QString, url);
    QFETCH(bool, noted);
    Shell shell;
    shell.start();
    shell.answerer
        .handle([url, noted](QWidget* w) {
            auto* d = qobject_cast<TForm2*>(w);
            // A widget counts as visible only while its window is shown, so these checks have to
            // run inside the handler, with the dialog open.
            QVERIFY(!d->SslNote->isVisible());
            // Only a register on a server has a backup computer.
            QVERIFY(!d->CheckBox1->isVisible());
            typeText(d->Edit3, url);
            // Checked straight after typing and before the click, because the note has to follow
            // the text and not wait for acceptance.
            QCOMPARE(d->SslNote->isVisible(), noted);
            QVERIFY(!noted || d->SslNote->text().contains(QStringLiteral("不加密")));
            d->BitBtn1->click();  // a note, not a refusal: the URL is stored
        })
        .answer(QMessageBox::Ok);
    // A changed database brings a second message after the usual one. The empty URL equals what
    // was stored before, so one OK is enough for that row.
    if (!url.isEmpty())
        shell.answerer.answer(QMessageBox::Ok);  // 数据库已改为…，重新运行程序后生效。
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(shell.storedSetting("database"), url);
}

int main(int argc, char** argv)
{
    SettingsDialogsTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_settingsdialogs.moc"
