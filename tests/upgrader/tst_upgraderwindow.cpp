// SPDX-License-Identifier: GPL-2.0-or-later
// The upgrader's window: its controls, and what the button tells the user.
#include "upgraderwindow.h"
#include "accessiblenames.h"
#include "modalanswerer.h"
#include "officelocation.h"
#include "oldinstallation.h"
#include "registerholder.h"
#include "testfolder.h"

#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <optional>
#include <unistd.h>

// Drives the real window and checks its labels, its folder buttons and the message shown for each
// way an import can end. Controls are looked up by object name, so those names are part of what
// the tests rely on. Modal boxes block the click that opens them; the answers are therefore handed
// to a ModalAnswerer before the click, in the order the boxes will appear. The largest test builds
// its folders anew for every data row, fills in the two fields, presses the button, and then
// compares the boxes, the register and the kept copies with what the row expects.
class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void showsFoldersAndButton();
    void readsWellToAScreenReader();
    void folderButtonsFillTheirFields_data();
    void folderButtonsFillTheirFields();
    void tellsHowTheImportEnded_data();
    void tellsHowTheImportEnded();
};

// Each control is named for what it does: the two 选择… buttons for the folder each chooses.
void TestForm1::readsWellToAScreenReader()
{
    // Switched on before the window is built, so that its controls are created with accessibility
    // already active.
    QAccessible::setActive(true);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Returns the controls with unsuitable names; they are joined into the failure message so that
    // one run shows them all.
    const QStringList found = badlyNamed(&form);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void TestForm1::showsFoldersAndButton()
{
    TForm1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("导入老版本数据"));
    QCOMPARE(form.findChild<QLabel*>("Label1")->text(), QStringLiteral("导入老版本数据"));
    auto* oldLabel = form.findChild<QLabel*>("Label2");
    auto* newLabel = form.findChild<QLabel*>("Label3");
    QCOMPARE(oldLabel->text(), QStringLiteral("老版本安装位置"));
    QCOMPARE(newLabel->text(), QStringLiteral("新版本安装位置"));
    // The buddy is the field a label's shortcut moves to, and it ties the label to that field for
    // assistive tools. Swapped buddies would lead the user to the wrong folder.
    QCOMPARE(oldLabel->buddy(), form.findChild<QLineEdit*>("Edit1"));
    QCOMPARE(newLabel->buddy(), form.findChild<QLineEdit*>("Edit2"));
#ifdef Q_OS_WIN
    QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("c:\\taxi"));
    QCOMPARE(form.findChild<QLineEdit*>("Edit2")->text(), QStringLiteral("c:\\taxi2"));
#else
    // The new installation keeps its data in the office folder, as taxi does.
    QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), QString());
    QCOMPARE(form.findChild<QLineEdit*>("Edit2")->text(), QDir::toNativeSeparators(OfficeLocation::defaultPath()));
    QVERIFY(OfficeLocation::defaultPath().endsWith(QStringLiteral("/出租车管理")));
#endif
    QCOMPARE(form.findChild<QPushButton*>("Button1")->text(), QStringLiteral("开始导入"));
}

void TestForm1::folderButtonsFillTheirFields_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("edit");
    QTest::newRow("old installation") << "Browse1" << "Edit1";
    QTest::newRow("new installation") << "Browse2" << "Edit2";
}

// The folder is really created, since a dialog in Directory mode accepts only one that exists. Its
// Chinese name also checks that the path comes through unharmed.
void TestForm1::folderButtonsFillTheirFields()
{
    QFETCH(QString, button);
    QFETCH(QString, edit);
    TestFolder folder;
    const QString chosen = folder.file(QStringLiteral("老版本"));
    QDir().mkpath(chosen);
    TForm1 form;
    form.show();
    const QString before = form.findChild<QLineEdit*>(edit == "Edit1" ? "Edit2" : "Edit1")->text();
    ModalAnswerer answerer;
    // Set up before the click, which does not return until the dialog has closed.
    answerer.handle([chosen](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        // This is the name field inside Qt's own file dialog; a native dialog has no such child
        // and could not be filled in this way.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(chosen);
        // accept() is protected in QFileDialog, so it is called by name. The direct connection
        // runs it at once, while the handler is still active.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
    QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
    // Nothing pending means that the button did open a dialog and the handler was used.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(form.findChild<QLineEdit*>(edit)->text(), QDir::toNativeSeparators(chosen));
    // The other field stays as it was.
    QCOMPARE(form.findChild<QLineEdit*>(edit == "Edit1" ? "Edit2" : "Edit1")->text(), before);
}

// The folder columns hold keys, not paths, because the real folders exist only while a row runs.
// The text is a fragment to be found in the closing message. The last column is the number of
// vehicles left: 2 after an import, 1 where the register was kept.
void TestForm1::tellsHowTheImportEnded_data()
{
    QTest::addColumn<QString>("oldFolder");
    QTest::addColumn<QString>("newFolder");
    QTest::addColumn<QString>("answer"); // to the question before the import; empty: none is asked
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("vehicles");
    const int info = QMessageBox::Information;
    const int warning = QMessageBox::Warning;
    QTest::newRow("done") << "old" << "new" << "yes" << "导入完成\n新版本现有车辆 2 辆，缴费 3 笔。\n原来的数据已另存为“"
                          << "导入" << info << 2;
    // No closing box follows a no, so the empty text, caption and icon of this row are not looked
    // at.
    QTest::newRow("answered no") << "old" << "new" << "no" << "" << "" << 0 << 1;
    // Its default is 否: Enter keeps the register.
    QTest::newRow("answered with Enter") << "old" << "new" << "enter" << "" << "" << 0 << 1;
    QTest::newRow("old file missing") << "nowhere" << "new" << "" << "找不到老版的data.vhx文件！" << "导入" << info << 1;
    QTest::newRow("new file missing") << "old" << "nowhere" << "" << "找不到新版的data.vhx文件！" << "导入" << info << 1;
    // The default error box: the engine's text under the application's name.
    QTest::newRow("copy failed") << "broken" << "new" << "yes" << "支出" << QApplication::applicationDisplayName()
                                 << int(QMessageBox::Critical) << 1;
    // The next three rows reach one file in different ways. Two differ at most in spelling, but
    // the hard link has a path of its own, so comparing cleaned-up paths would not find it.
    const QString same = QStringLiteral("指向同一个data.vhx文件");
    QTest::newRow("one folder typed twice") << "new" << "new" << "" << same << "导入" << warning << 1;
    QTest::newRow("one folder typed another way") << "new" << "new, typed another way" << "" << same << "导入" << warning << 1;
    QTest::newRow("a hard link to the new file") << "hard link" << "new" << "" << same << "导入" << warning << 1;
    const QString unreadable = QStringLiteral("data.vhx”文件已损坏或格式不对，无法读取");
    QTest::newRow("old file is text") << "text" << "new" << "" << unreadable << "导入" << warning << 1;
    QTest::newRow("old file is empty") << "empty" << "new" << "" << unreadable << "导入" << warning << 1;
    QTest::newRow("old Access file damaged") << "damaged Access" << "new" << "" << unreadable << "导入" << warning << 1;
    QTest::newRow("old file of another program") << "foreign" << "new" << ""
                                                 << "不是出租车管理程序的数据文件：其中没有表“车辆”" << "导入" << warning << 1;
    QTest::newRow("old 车辆 an endless view") << "view" << "new" << "" << "“车辆”（视图）" << "导入" << warning << 1;
    QTest::newRow("new file locked by another program") << "old" << "locked" << "" << QStringLiteral("正被另一个程序使用")
                                                         << QApplication::applicationDisplayName()
                                                         << int(QMessageBox::Critical) << 1;
    QTest::newRow("new file open in another taxi") << "old" << "held" << "" << "出租车管理程序正在使用这些数据"
                                                   << "导入" << warning << 1;
    // The limit is checked after the question, so this row needs a yes and leaves a kept copy even
    // though nothing is imported.
    QTest::newRow("out of time") << "old" << "new, no time" << "yes" << "导入超过了允许的时间（0 秒），已停止，新版本的数据没有改动"
                                 << "导入" << warning << 1;
}

namespace {

// Returns the path it was given, so it can stand directly in the folder map. Empty content still
// creates a data.vhx, with a length of 0, which is a different case from a missing file.
QString folderWith(const QString& path, const QByteArray& content)
{
    QDir().mkpath(path);
    QFile file(path + QStringLiteral("/data.vhx"));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// An Access file's first page names its engine; the rest is noise where its catalogue should be.
QByteArray damagedAccessFile()
{
    // Eight pages of 4096 bytes, 32768 in all. The engine name replaces exactly its own 15
    // characters, so the length stays the same.
    QByteArray bytes(4096 * 8, '\0');
    bytes.replace(4, 15, "Standard Jet DB");
    bytes[0x14] = 1; // Jet 4
    // A fixed start value gives the same bytes on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps around by definition.
    quint32 noise = 12345;
    // Starts at the second page and leaves the first readable, so the file is recognised as Access
    // and fails only afterwards.
    for (qsizetype i = 4096; i < bytes.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        // Takes bits 16 to 23, since the lowest bits of such a generator repeat after a few steps.
        bytes[i] = char(noise >> 16);
    }
    return bytes;
}

} // namespace

void TestForm1::tellsHowTheImportEnded()
{
    QFETCH(QString, oldFolder);
    QFETCH(QString, newFolder);
    QFETCH(QString, answer);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(int, vehicles);
    OldInstallation old;
    OldInstallation broken;
    broken.exec(QStringLiteral("alter table 支出 add column 备用 TEXT"));
    OldInstallation foreign;
    foreign.exec(QStringLiteral("drop table 车辆"));
    OldInstallation view;
    view.exec(QStringLiteral("drop table 车辆"));
    view.exec(QStringLiteral("create view 车辆 as with recursive n(i) as (select 1 union all select i + 1 from n)"
                             " select i as 车号 from n"));
    TestFolder fresh;
    // One vehicle and no fees: the source of the "1 辆车、0 笔缴费" in the question and of the 1
    // expected wherever nothing is imported.
    fresh.addVehicle(QStringLiteral("鲁A10000"));
    QDir().mkpath(fresh.file("linked"));
    // Gives the same file a second name in another folder. That folder has to exist first, and
    // both must lie on one file system.
    QVERIFY(::link(QFile::encodeName(fresh.dataFile()).constData(),
                   QFile::encodeName(fresh.file("linked/data.vhx")).constData()) == 0);
    // Several keys lead to the same folder; for "locked", "held" and "new, no time" it is the key
    // itself that selects the extra set-up below. Typed another way, /tmp/x becomes /tmp/x/../x//.
    const QMap<QString, QString> folders{
        {"old", old.path()}, {"broken", broken.path()}, {"foreign", foreign.path()}, {"view", view.path()},
        {"new", fresh.path()}, {"nowhere", fresh.file("nowhere")},
        {"new, typed another way", fresh.path() + QStringLiteral("/../") + QFileInfo(fresh.path()).fileName() + "//"},
        {"hard link", fresh.file("linked")},
        {"text", folderWith(fresh.file("text"), QByteArray("这不是数据库\r\n"))},
        {"empty", folderWith(fresh.file("empty"), QByteArray())},
        {"damaged Access", folderWith(fresh.file("damaged"), damagedAccessFile())},
        {"locked", fresh.path()}, {"held", fresh.path()}, {"new, no time", fresh.path()}};
    const QByteArray before = fresh.dataBytes();
    if (newFolder == "locked")
        fresh.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Filled only for the "held" row and kept until the test ends, so the register stays in use
    // during the whole import.
    std::optional<RegisterHolder> taxi;
    if (newFolder == "held") {
        taxi.emplace(fresh.dataFile());
        QVERIFY(taxi->holding());
    }

    TForm1 form;
    if (newFolder == "new, no time")
        form.timeLimit = std::chrono::milliseconds(0);
    form.show();
    form.findChild<QLineEdit*>("Edit1")->setText(folders[oldFolder]);
    form.findChild<QLineEdit*>("Edit2")->setText(folders[newFolder]);
    ModalAnswerer answerer;
    const bool declined = answer == "no" || answer == "enter";
    // Presses Enter on the question without choosing a button, which shows what the default does.
    // It has to count as a no.
    if (answer == "enter")
        answerer.handle([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    else if (!answer.isEmpty())
        answerer.answer(answer == "yes" ? QMessageBox::Yes : QMessageBox::No);
    // Queued after the answer to the question, because the closing box comes second. With a no
    // there is no such box, and a queued answer would remain pending.
    if (!declined)
        answerer.answer(QMessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QVERIFY(clock.elapsed() < 60000);
    // Ends the write lock taken before the click, ahead of the checks that read the register.
    if (newFolder == "locked")
        fresh.exec(QStringLiteral("ROLLBACK"));

    QCOMPARE(answerer.pending(), 0);
    // One box for the question and one for the ending: "done" shows 2, "answered no" 1, "old file
    // missing" 1.
    QCOMPARE(answerer.shown().size(), (answer.isEmpty() ? 0 : 1) + (declined ? 0 : 1));
    if (!answer.isEmpty()) {
        // The question names what is replaced by what, and where the present data is kept first.
        const ModalAnswerer::Shown& question = answerer.shown().first();
        // Every row that reaches the question has the same counts, 2 and 3 against 1 and 0, so the
        // text can be fixed here.
        QVERIFY2(question.text.startsWith(QStringLiteral("用老版本的 2 辆车、3 笔缴费替换现有的 1 辆车、0 笔缴费？\n"
                                                          "现有数据先另存为“")),
                 qPrintable(question.text));
        QCOMPARE(question.caption, QStringLiteral("导入"));
        QCOMPARE(question.icon, QMessageBox::Question);
        QCOMPARE(question.buttons, QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
    }
    if (!declined) {
        const ModalAnswerer::Shown& box = answerer.shown().last();
        QVERIFY2(box.text.contains(text), qPrintable(box.text));
        QCOMPARE(box.caption, caption);
        QCOMPARE(int(box.icon), icon);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QCOMPARE(fresh.scalar("select count(*) from 车辆").toInt(), vehicles);
    const QStringList copies = QDir(fresh.file(QStringLiteral("备份"))).entryList(QDir::Files);
    // A copy is kept once the clerk said yes, and only then.
    QCOMPARE(copies.size(), answer == "yes" ? 1 : 0);
    // Only a completed import may change the register. Refusals, errors, a no and a timeout all
    // leave its bytes as they were.
    if (QString(QTest::currentDataTag()) != "done")
        QCOMPARE(fresh.dataBytes(), before);
    // Whatever the ending, the window must accept input again so that the user can correct a
    // folder and retry.
    QVERIFY(form.isEnabled());
}

// Starts a full QApplication, which widgets need; the import's own tests manage without one.
QTEST_MAIN(TestForm1)
#include "tst_upgraderwindow.moc"
