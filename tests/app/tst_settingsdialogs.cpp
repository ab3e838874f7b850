// SPDX-License-Identifier: GPL-2.0-or-later
#include "shellfixture.h"

#include "amounttocapitals.h"
#include "changepassworddialog.h"
#include "clerkaccounts.h"
#include "data1.h"
#include "feepaymentwindow.h"
#include "mainwindow.h"
#include "optionsdialog.h"
#include "passworddigest.h"
#include "pdftext.h"
#include "sql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads by row number from 0, so the list comes in the order the dataset has at that moment;
// comparing it with an expected list checks the sort as well as the content. An empty dataset
// gives an empty list.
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
    // An empty plain file stands where the new path needs a folder, so settings.ini cannot be
    // created below it.
    QFile blocker(shell.folder.file("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    // Both callers do this after start(), so the program has started with its usual settings and
    // just the later store meets the blocked path. Set before the start, such a path would stop
    // the program from starting at all.
    qputenv("TAXI_SETTINGS", shell.folder.file("blocker/settings.ini").toLocal8Bit());
}

// Picks the 金额大写 item `index` with the arrow keys, as a clerk does in the open options.
void chooseCapitals(TForm2* d, int index)
{
    d->ComboBox1->setFocus();
    // One key press moves one item, and the index is read again after each press: from 0 to 1
    // takes a single Down, and an item already chosen takes no key. The index must be one the box
    // has, or the loop does not end.
    while (d->ComboBox1->currentIndex() != index)
        QTest::keyClick(d->ComboBox1, d->ComboBox1->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
}

// Replaces the whole content by keyboard, so the dialog sees the same edits as from a clerk. With
// an empty text the field is left cleared, which the row "emptied" relies on.
void retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // Without the selection Delete would take away one character at most and the new text would
    // mix with the old.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

// Asks the table itself, not the dialog, for what was really stored. max() over an empty table
// still gives one row holding null, and coalesce turns that into an empty string, so "no row" and
// "an empty prefix" read alike.
QString registerPrefix(Shell& shell)
{
    return shell.folder.scalar(QStringLiteral("select coalesce(max(前缀), '') from 收据前缀")).toString();
}

} // namespace

// Drives the password and options dialogs through the real menu. Each test has its own Shell, and
// the order matters: write settings or data, start the program, queue the answers, trigger the
// menu item, then compare. The answers must be queued first, because the dialogs are worked
// through while trigger() runs. handle() gets a dialog to act on, answer() presses a button of a
// message box, and shown() lists the message boxes alone. pending() at 0 proves that no expected
// window stayed away.
class SettingsDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void changePasswordMismatchKeepsDialogOpen();
    // Qt Test calls the _data slot first and then runs the slot of the same name once for each
    // row, so column names and types in the two must agree.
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
    void optionsCapitalsForm_data();
    void optionsCapitalsForm();
    void receiptFollowsTheOptions();
    void optionsReceiptPrefix_data();
    void optionsReceiptPrefix();
    void receiptPrefixReadOnlyForAClerk();
};

// A mismatch must store nothing and must leave both entries in place, so the clerk can correct
// them without typing everything again.
void SettingsDialogsTest::changePasswordMismatchKeepsDialogOpen()
{
    Shell shell;
    shell.writeSettings({{"password", "old"}});
    shell.start("old");
    TchangPW* dialog = shell.windows->changPW;
    // Three steps in the order they happen: the dialog is filled in and confirmed, the error
    // message is answered, and then the second handler meets the same dialog, still open, and
    // cancels it. Without that last step the dialog would have nobody to close it.
    shell.answerer
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TchangPW*>(w);
            typeText(d->Edit1, QStringLiteral("新密码"));
            typeText(d->Edit2, QStringLiteral("新密吗"));
            d->BitBtn1->click();
        })
        .answer(QMessageBox::Ok)
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TchangPW*>(w);
            // The cast gives null if some other window came up here, so the pointer is checked
            // before it is used.
            QVERIFY(d && d->isVisible());
            QCOMPARE(d->Edit1->text(), QStringLiteral("新密码"));
            QCOMPARE(d->Edit2->text(), QStringLiteral("新密吗"));
            d->BitBtn2->click();
        });
    menuItem(shell.mainform(), "系统设置", "修改密码")->trigger();

    QCOMPARE(shell.answerer.pending(), 0);
    // One message, although three windows were dealt with: those given to handle() are not
    // counted.
    QCOMPARE(shell.answerer.shown().size(), 1);
    QCOMPARE(shell.answerer.shown()[0].text, QStringLiteral("两次输入不一致！"));
    QCOMPARE(shell.answerer.shown()[0].caption, QStringLiteral("修改密码"));
    QCOMPARE(shell.answerer.shown()[0].icon, QMessageBox::Critical);
    // Still the old password (stored as a digest since the login), not the mismatched new one.
    QVERIFY(PasswordDigest::matches(shell.storedSetting("password"), QStringLiteral("old")));
    // The edits keep their text for the next opening.
    QCOMPARE(dialog->Edit1->text(), QStringLiteral("新密码"));
    // The text left in the field is still masked.
    QCOMPARE(dialog->Edit1->echoMode(), QLineEdit::Password);
}

void SettingsDialogsTest::changePasswordStoresDigestForNextStart_data()
{
    // "before" is what the settings file holds at the start, as plain text or as a digest; "next"
    // is what is typed into both fields of the dialog.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("next");
    QTest::newRow("plain text of an earlier installation replaced") << QStringLiteral("legacy") << QStringLiteral("Neu密码1");
    QTest::newRow("empty password chosen") << PasswordDigest::make("x") << QString();
}

void SettingsDialogsTest::changePasswordStoresDigestForNextStart()
{
    QFETCH(QString, before);
    QFETCH(QString, next);
    Shell shell;
    shell.writeSettings({{"password", before}});
    // A digest cannot be turned back into what was typed, so for that row the login uses the known
    // text the digest was made from. A plain value is typed as it stands.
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
    // Success closes the dialog, unlike the mismatch, which keeps it open.
    QVERIFY(!shell.windows->changPW->isVisible());
    // The running program keeps the old value.
    QCOMPARE(shell.mainform()->password(), before);

    const QString stored = shell.storedSetting("password");
    // Holds for the empty password too: what is stored is its digest, not an empty value.
    QVERIFY(PasswordDigest::isDigest(stored));
    // Searches the raw file, so the new password would be found under any key. The empty password
    // is left out, because every byte array contains the empty one and the check would fail for
    // nothing.
    QFile file(shell.folder.settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (!next.isEmpty())
        QVERIFY(!file.readAll().contains(next.toUtf8()));

    // Next start: the old password is refused, the new one accepted.
    shell.windows.reset();
    // The login comes before the message that refuses it, and the two are queued in that order.
    shell.planLogin(PasswordDigest::isDigest(before) ? QStringLiteral("x") : before);
    shell.answerer.answer(QMessageBox::Ok);
    shell.startUnanswered();
    // The refused window closes through the event loop some time after the start returns, hence
    // the wait instead of a plain check.
    QTRY_VERIFY(!shell.mainform()->isVisible());
    shell.windows.reset();
    shell.start(next);
    // Gives a late close, as after a refused login, the time to happen; checked at once, the
    // window might still be visible although the login had failed.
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
            // Equal entries get past the comparison of the two fields, so the attempt to store is
            // reached.
            typeText(d->Edit1, "a");
            typeText(d->Edit2, "a");
            d->BitBtn1->click();
        })
        .answer(QMessageBox::Ok);
    menuItem(shell.mainform(), "系统设置", "修改密码")->trigger();
    // Compares the whole list of messages, so a success message beside the error would fail as
    // well.
    QCOMPARE(shell.answerer.texts(), QStringList{QStringLiteral("修改密码时出错！")});
    QCOMPARE(shell.answerer.shown()[0].icon, QMessageBox::Critical);
}

void SettingsDialogsTest::optionsShowStoredSort_data()
{
    // An invalid QVariant stands for a key that is missing from the file, which is a different
    // case from a key with an odd value.
    QTest::addColumn<QVariant>("sort");
    QTest::addColumn<bool>("byOwnNumber");
    QTest::newRow("absent") << QVariant() << false;
    QTest::newRow("1") << QVariant("1") << true;
    QTest::newRow("2") << QVariant("2") << false;
    // The value "1" alone selects the own number; a missing key, "2" and unknown text all fall to
    // the second button.
    QTest::newRow("other text") << QVariant("x") << false;
}

void SettingsDialogsTest::optionsShowStoredSort()
{
    QFETCH(QVariant, sort);
    QFETCH(bool, byOwnNumber);
    Shell shell;
    QVariantMap settings{{"province", QStringLiteral("鲁A")}, {"company", QStringLiteral("平安")}};
    if (sort.isValid())
        settings["sort"] = sort;
    shell.writeSettings(settings);
    shell.start();
    shell.answerer.handle([byOwnNumber](QWidget* w) {
        auto* d = qobject_cast<TForm2*>(w);
        QCOMPARE(d->Edit1->text(), QStringLiteral("鲁A"));
        QCOMPARE(d->Edit2->text(), QStringLiteral("平安"));
        // Both buttons are checked, since a dialog with neither set would otherwise pass for the
        // rows expecting false.
        QCOMPARE(d->RadioButton1->isChecked(), byOwnNumber);
        QCOMPARE(d->RadioButton2->isChecked(), !byOwnNumber);
        // Ends the dialog without storing; trigger() cannot return while it is open.
        d->reject();
    });
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
}

void SettingsDialogsTest::optionsTakeEffectAtOnceExceptCaption()
{
    Shell shell;
    // Plate order and own-number order are opposite here: by plate the own numbers read 2, 1, and
    // by own number 1, 2. The order alone therefore tells which sort is in force.
    shell.folder.addVehicle(QStringLiteral("鲁A20002"), "1");
    shell.folder.addVehicle(QStringLiteral("鲁A10001"), "2");
    shell.writeSettings({{"province", QStringLiteral("鲁A")}, {"company", QStringLiteral("旧公司")}});
    shell.start();
    Tmainform* form = shell.mainform();

    shell.answerer
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TForm2*>(w);
            // The stored province is already in the field, and typing without clearing would add
            // to it.
            d->Edit1->clear();
            typeText(d->Edit1, QStringLiteral("京B"));
            d->Edit2->clear();
            // The spaces at both ends are there to show that the company name is kept exactly as
            // typed, unlike the receipt prefix, which loses them.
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
    // A new row is the way to see the plate prefix the dataset fills in. It is cancelled
    // afterwards, so the test leaves no half-entered vehicle behind.
    vehicles.append();
    QCOMPARE(vehicles.fieldValue(QStringLiteral("车号")).toString(), QStringLiteral("京B"));
    vehicles.cancel();

    // Deferred: caption and company panel keep the old name until the next start.
    QCOMPARE(form->windowTitle(), QStringLiteral("旧公司---出租车管理"));
    QCOMPARE(form->statusPanel(1)->text(), QStringLiteral("  旧公司"));
    shell.windows.reset();
    shell.start();
    QCOMPARE(shell.mainform()->windowTitle(), QStringLiteral(" 新公司 ---出租车管理"));
}

// The choices still reach the running program when the file cannot take them: the province and the
// order of the vehicles change.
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
            // No settings were written, so the field starts empty and needs no clearing.
            typeText(d->Edit1, QStringLiteral("京B"));
            d->RadioButton1->click();
            d->BitBtn1->click();
        })
        .answer(QMessageBox::Ok);
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();

    QCOMPARE(shell.answerer.texts(), QStringList{QStringLiteral("重新运行程序可见公司名称已改！")});
    QCOMPARE(shell.mainform()->province(), QStringLiteral("京B"));
    QCOMPARE(shell.mainform()->sort(), QString());  // as read at start-up
    // The dataset follows the button chosen in the dialog although sort() still holds the value
    // from the start.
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
        // Closing the window must count as cancelling. The typed letter is in the field by then,
        // so a dialog that stored on closing would change the province.
        d->close();
    });
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    QCOMPARE(shell.mainform()->province(), QStringLiteral("鲁A"));
    QCOMPARE(shell.storedSetting("province"), QStringLiteral("鲁A"));
    QVERIFY(shell.answerer.shown().isEmpty());
}

void SettingsDialogsTest::optionsNoteALinkInClearText_data()
{
    QTest::addColumn<QString>("url");
    // True when the URL leads to another computer and does not ask for encryption. A socket path
    // stays on this machine and verify-full encrypts, so neither needs the note.
    QTest::addColumn<bool>("noted");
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
            QVERIFY(!d->SslNote->isVisible());
            // Only a register on a server has a backup computer.
            QVERIFY(!d->CheckBox1->isVisible());
            typeText(d->Edit3, url);
            // Compared straight after typing and before any button, so the note has to follow the
            // text of the field.
            QCOMPARE(d->SslNote->isVisible(), noted);
            QVERIFY(!noted || d->SslNote->text().contains(QStringLiteral("不加密")));
            d->BitBtn1->click();  // a note, not a refusal: the URL is stored
        })
        .answer(QMessageBox::Ok);
    // Answers are used in the order queued, so this second message comes after the first. Queued
    // for the row without a URL too, it would never be used and pending() would stay at 1.
    if (!url.isEmpty())
        shell.answerer.answer(QMessageBox::Ok);  // 数据库已改为…，重新运行程序后生效。
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(shell.storedSetting("database"), url);
}

// 金额大写: as stored at start (every digit unless "bank"), changed by the options at once for
// every amount the program writes, and kept for the next start.
void SettingsDialogsTest::optionsCapitalsForm_data()
{
    QTest::addColumn<QVariant>("stored");
    // The item of the box: 0 writes every digit, 1 is the bank form.
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("storedAfter");  // when the other item is chosen
    QTest::newRow("absent") << QVariant() << 0 << "bank";
    QTest::newRow("digits") << QVariant("digits") << 0 << "bank";
    QTest::newRow("bank") << QVariant("bank") << 1 << "digits";
    QTest::newRow("other text") << QVariant("银行") << 0 << "bank";
}

void SettingsDialogsTest::optionsCapitalsForm()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    QFETCH(QString, storedAfter);
    Shell shell;
    if (stored.isValid())
        shell.writeSettings({{"capitals", stored}});
    shell.start();
    // 100000 fen are 1000 yuan. The full form names the empty places, 零佰零拾零元, while the bank form
    // goes straight from 壹仟 to 元整, so this one amount tells the two apart.
    const QString thousand = shown == 1 ? QStringLiteral("壹仟元整") : QStringLiteral("壹仟零佰零拾零元整");
    const QString thousandAfter = shown == 1 ? QStringLiteral("壹仟零佰零拾零元整") : QStringLiteral("壹仟元整");
    // Checked before the dialog opens: the start alone must have applied the stored form.
    QCOMPARE(AmountInFenToCapitals(100000), thousand);

    shell.answerer
        .handle([shown](QWidget* w) {
            auto* d = qobject_cast<TForm2*>(w);
            QCOMPARE(d->ComboBox1->currentIndex(), shown);
            // With two items, 1 - shown is always the other one: 0 gives 1 and 1 gives 0.
            chooseCapitals(d, 1 - shown);
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        })
        .answer(QMessageBox::Ok);
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(shell.storedSetting("capitals"), storedAfter);
    QCOMPARE(AmountInFenToCapitals(100000), thousandAfter);

    // The capitals form lives outside the windows and survives their destruction, so it is set
    // back by hand. With "bank" newly chosen it returns to every digit, and only reading the
    // settings at the next start can bring the bank form back.
    shell.windows.reset();
    // As before the choice: the next start must read it.
    setCapitalsForm(shown == 1 ? CapitalsForm::Bank : CapitalsForm::EveryDigit);
    shell.start();
    QCOMPARE(AmountInFenToCapitals(100000), thousandAfter);
}

// The options' choices reach what the counter hands over: the receipt printed with a payment
// states the amount in the chosen capitals, and the register numbers it with the chosen prefix.
void SettingsDialogsTest::receiptFollowsTheOptions()
{
    QTemporaryDir printed;
    // Set before the program starts. Each printout becomes a PDF in a folder of its own, where the
    // test can count and read them.
    qputenv("TAXI_PRINT_TO_PDF", printed.path().toLocal8Bit());
    Shell shell;
    shell.writeSettings({{"province", QStringLiteral("粤A")}});
    shell.folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费")});
    shell.folder.addVehicle(QStringLiteral("粤A10001"), QStringLiteral("1"));
    shell.start();
    // The options must be confirmed first, since the payment made afterwards is what shows their
    // effect.
    shell.answerer
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TForm2*>(w);
            chooseCapitals(d, 1);
            retype(d->Edit4, QStringLiteral("KT"));
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        })
        .answer(QMessageBox::Ok);
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);

    shell.answerer
        .handle([](QWidget* w) {
            auto* form = qobject_cast<TForm7*>(w);
            QVERIFY(form);
            // Just the digits are typed; the query below looks for the payment under 粤A10001, with
            // the province of the settings in front.
            typeText(form->findChild<QLineEdit*>(QStringLiteral("plateEdit")), QStringLiteral("10001"));
            auto* kinds = form->findChild<QComboBox*>(QStringLiteral("feeKindBox"));
            kinds->setFocus();
            QTest::keyClick(kinds, Qt::Key_Down);
            // 1000 yuan again, the amount with three empty places, so the receipt shows which form
            // printed it.
            typeText(form->findChild<QLineEdit*>(QStringLiteral("amountEdit")), QStringLiteral("1000"));
            QTest::keyClick(form, Qt::Key_P, Qt::ControlModifier);  // books and prints
            form->reject();
        })
        .answer(QMessageBox::Ok);  // 该笔缴费已保存!
    menuItem(shell.mainform(), "车辆管理", "车辆缴费")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);

    // A receipt row refers to its payment by rowid in 行号; the join finds the number given to this
    // vehicle's payment.
    const QString number = shell.folder.scalar(QStringLiteral("select r.收据号 from 收据 r join 买费 f on f.rowid = r.行号 "
                                                              "where f.车号 = '粤A10001'")).toString();
    QVERIFY2(number.startsWith(QStringLiteral("KT")), qPrintable(number));
    const QStringList pdfs = QDir(printed.path()).entryList({QStringLiteral("*.pdf")});
    // One payment, one receipt: a second printout would fail here.
    QCOMPARE(pdfs.size(), 1);
    const QString receipt = pdfText(QDir(printed.path()).filePath(pdfs.first()));
    QVERIFY2(receipt.contains(QStringLiteral("壹仟元整")), qPrintable(receipt));
    QVERIFY(!receipt.contains(QStringLiteral("零佰")));
    // The variable belongs to the whole process and would otherwise point later tests at a folder
    // that is deleted with this one.
    qunsetenv("TAXI_PRINT_TO_PDF");
}

// 收据号前缀: at most 8 letters or digits, or none, kept by the register; anything else is
// refused with the reason, and then nothing of the dialog is stored and it stays open.
void SettingsDialogsTest::optionsReceiptPrefix_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");  // the register's prefix; empty `refusal` only
    // Empty for a prefix that is accepted, otherwise the full message expected. The test chooses
    // its checks by this column.
    QTest::addColumn<QString>("refusal");
    const QString refused = QStringLiteral("收据号前缀“%1”不对：最多8个字符，只能是字母或数字，也可以留空。");
    QTest::newRow("letters and digits") << "" << "A1" << "A1" << "";
    // Characters are counted, not bytes: 沪 and the seven after it make 8, although UTF-8 needs 10
    // bytes for them. A Chinese character passes as a letter.
    QTest::newRow("eight, Chinese too") << "" << QStringLiteral("沪A234567") << QStringLiteral("沪A234567") << "";
    QTest::newRow("spaces around are not kept") << "" << " KT " << "KT" << "";
    QTest::newRow("emptied") << "KT" << "" << "" << "";
    // Nine letters, one over the limit. The old prefix has to survive the refusal.
    QTest::newRow("nine") << "KT" << "ABCDEFGHI" << "KT" << refused.arg("ABCDEFGHI");
    QTest::newRow("a dash") << "" << "A-1" << "" << refused.arg("A-1");
    // Trimming removes spaces at the ends alone, so this one remains and is refused.
    QTest::newRow("a space inside") << "KT" << "K T" << "KT" << refused.arg("K T");
}

void SettingsDialogsTest::optionsReceiptPrefix()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(QString, refusal);
    Shell shell;
    shell.writeSettings({{"province", QStringLiteral("鲁A")}});
    // No prefix means no row in the table, so an empty "before" inserts nothing. The row must be
    // there before the program starts.
    if (!before.isEmpty())
        shell.folder.exec(QStringLiteral("insert into 收据前缀 (前缀) values (?)"), {before});
    shell.start();
    shell.answerer.handle([before, typed, refusal](QWidget* w) {
        auto* d = qobject_cast<TForm2*>(w);
        QCOMPARE(d->Edit4->text(), before);
        QVERIFY(!d->Edit4->isReadOnly());
        // The province is changed together with the prefix to show that storing is all or nothing:
        // it becomes 京B when the prefix is accepted and stays 鲁A when it is refused.
        retype(d->Edit1, QStringLiteral("京B"));
        retype(d->Edit4, typed);
        QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        // An accepted dialog is finished at this point; the checks that follow concern one that
        // stayed open.
        if (refusal.isEmpty())
            return;
        // Refused: still open with what was typed, for the clerk to put right.
        QVERIFY(d->isVisible());
        QCOMPARE(d->Edit4->text(), typed);
        // A refused dialog would otherwise wait for the clerk and trigger() would not return.
        d->reject();
    });
    shell.answerer.answer(QMessageBox::Ok);
    menuItem(shell.mainform(), "系统设置", "选项...")->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(shell.answerer.texts().first(), refusal.isEmpty() ? QStringLiteral("重新运行程序可见公司名称已改！") : refusal);
    QCOMPARE(registerPrefix(shell), after);
    QCOMPARE(shell.storedSetting("province"), refusal.isEmpty() ? QStringLiteral("京B") : QStringLiteral("鲁A"));
}

// The prefix is the register's and an administrator's: a 收费员 sees it in the options, read-only,
// and what the dialog stores leaves it as it is.
void SettingsDialogsTest::receiptPrefixReadOnlyForAClerk()
{
    Shell shell;
    shell.writeSettings({{"password", PasswordDigest::make(QStringLiteral("pw"))}});
    shell.folder.exec(QStringLiteral("insert into 收据前缀 (前缀) values ('KT')"));
    {
        // A connection of its own, used just to set up the accounts before the program opens the
        // file. The block ends the life of the QSqlDatabase object, because removeDatabase() needs
        // a connection that no object still uses.
        QSqlDatabase db = Sql::openExisting(shell.folder.dataFile(), QStringLiteral("accounts"));
        ClerkAccounts::turnOn(db, QStringLiteral("pw"));
        ClerkAccounts::add(db, {"zhang", QStringLiteral("张三"), ClerkRole::Clerk, false}, "zhang-pw");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("accounts"));
    shell.planClerkLogin(QStringLiteral("zhang"), QStringLiteral("zhang-pw"));
    shell.startUnanswered();
    QCOMPARE(shell.windows->Data1->clerk().role, ClerkRole::Clerk);
    // The menu item is disabled for this role, so the test later opens the dialog directly with
    // exec().
    QVERIFY(!menuItem(shell.mainform(), "系统设置", "选项...")->isEnabled());

    shell.answerer
        .handle([](QWidget* w) {
            auto* d = qobject_cast<TForm2*>(w);
            QCOMPARE(d->Edit4->text(), QStringLiteral("KT"));
            QVERIFY(d->Edit4->isReadOnly());
            QCOMPARE(d->Edit4->toolTip(), QStringLiteral("需要管理员权限"));
            // Real key presses, since setText() would change even a read-only field and prove
            // nothing.
            d->Edit4->setFocus();
            QTest::keyClick(d->Edit4, Qt::Key_Backspace);
            typeText(d->Edit4, QStringLiteral("X"));
            // Confirms instead of cancelling: the store must run and still leave the prefix alone.
            QTest::mouseClick(d->BitBtn1, Qt::LeftButton);
        })
        .answer(QMessageBox::Ok);
    shell.windows->Form2->exec();
    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(registerPrefix(shell), QStringLiteral("KT"));
}

// Hands the test object and the command line to the shared runner, whose result becomes the exit
// code of the process.
int main(int argc, char** argv)
{
    SettingsDialogsTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_settingsdialogs.moc"
