// SPDX-License-Identifier: GPL-2.0-or-later
#include "shellfixture.h"

#include "gbktext.h"
#include "guardedapplication.h"
#include "listeditor.h"
#include "mainwindow.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Reads the bytes as they are, with CR LF left alone. A missing file and an empty one both give an
// empty array, so a caller who must tell them apart has to check that the file exists.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes raw bytes, so a test can choose the line ends itself. Whatever the file held is replaced,
// and it is closed on return.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Checks the one editor window that serves three list files, each opened by its own item of the
// settings menu. A test puts the files on disk, queues a handler that works the editor (BitBtn1
// saves, BitBtn2 closes) and triggers the menu item. Afterwards it compares the file's bytes, so
// the encoding and line ends are checked along with the entries.
class ListEditorTest : public QObject {
    Q_OBJECT
private slots:
    void menuItemEditsItsFile_data();
    void menuItemEditsItsFile();
    void lineEndsAreReadAlike_data();
    void lineEndsAreReadAlike();
    void emptySaveWritesEmptyFile();
    void missingFileDoesNotOpenEditor();
    void unwritableFileKeepsText();
};

// The title has its own column because it differs from the menu caption in two rows: 买费列表 opens an
// editor headed 买费类别.
void ListEditorTest::menuItemEditsItsFile_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("file");
    QTest::newRow("models") << QStringLiteral("车型列表") << QStringLiteral("车型列表") << "model.txt";
    QTest::newRow("fee kinds") << QStringLiteral("买费列表") << QStringLiteral("买费类别") << "mymc.txt";
    QTest::newRow("ticket values") << QStringLiteral("车票面值") << QStringLiteral("车票面额列表") << "ticket.txt";
}

void ListEditorTest::menuItemEditsItsFile()
{
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(QString, file);
    Shell shell;
    // Each file gets an entry with its own name in it, so a save that lands in the wrong file is
    // seen below.
    for (const char* name : {"model.txt", "mymc.txt", "ticket.txt"})
        shell.folder.writeListFile(name, {QStringLiteral("原有%1").arg(name)});
    // Entries as written: spaces kept, an empty entry kept.
    shell.folder.writeListFile(file, {QStringLiteral("规费"), QStringLiteral(" 管理费 "), QString(), "10"});
    shell.start();

    shell.answerer.handle([title](QWidget* w) {
        auto* editor = qobject_cast<Talist*>(w);
        QCOMPARE(editor->Label1->text(), title);
        QCOMPARE(editor->windowTitle(), QStringLiteral("系统设置"));
        // Each entry ends with a break, the last one too, so the empty entry shows as two breaks
        // in a row. The cursor moved to the end then stands on a fresh line, and what is typed
        // becomes a fifth entry instead of lengthening "10".
        QCOMPARE(editor->Memo1->toPlainText(), QStringLiteral("规费\n 管理费 \n\n10\n"));
        editor->Memo1->moveCursor(QTextCursor::End);
        typeText(editor->Memo1, QStringLiteral("营运费"));
        editor->BitBtn1->click();
        QVERIFY(editor->isVisible());  // saving keeps the editor open
        editor->BitBtn2->click();
    });
    menuItem(shell.mainform(), QStringLiteral("系统设置"), item)->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    QVERIFY(shell.answerer.shown().isEmpty());

    // No break was typed after 营运费, yet the saved file ends it with CR LF like the others.
    QCOMPARE(fileBytes(shell.folder.file(file)), Gbk::encode(QStringLiteral("规费\r\n 管理费 \r\n\r\n10\r\n营运费\r\n")));
    for (const char* other : {"model.txt", "mymc.txt", "ticket.txt"})
        if (file != other)
            QCOMPARE(ListFile::read(shell.folder.file(other)), QStringList{QStringLiteral("原有%1").arg(other)});
}

void ListEditorTest::lineEndsAreReadAlike_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("CR LF") << Gbk::encode(QStringLiteral("桑塔纳\r\n捷达\r\n"));
    QTest::newRow("LF") << Gbk::encode(QStringLiteral("桑塔纳\n捷达\n"));
    QTest::newRow("CR") << Gbk::encode(QStringLiteral("桑塔纳\r捷达\r"));
    QTest::newRow("no break after the last line") << Gbk::encode(QStringLiteral("桑塔纳\r\n捷达"));
}

// All four rows must show the same text. Saving it unchanged still rewrites the file with CR LF,
// and adds the last break where it was lacking.
void ListEditorTest::lineEndsAreReadAlike()
{
    QFETCH(QByteArray, bytes);
    Shell shell;
    writeBytes(shell.folder.file("model.txt"), bytes);
    shell.start();
    shell.answerer.handle([](QWidget* w) {
        auto* editor = qobject_cast<Talist*>(w);
        QCOMPARE(editor->Memo1->toPlainText(), QStringLiteral("桑塔纳\n捷达\n"));
        editor->BitBtn1->click();
        editor->BitBtn2->click();
    });
    menuItem(shell.mainform(), QStringLiteral("系统设置"), QStringLiteral("车型列表"))->trigger();
    QCOMPARE(fileBytes(shell.folder.file("model.txt")), Gbk::encode(QStringLiteral("桑塔纳\r\n捷达\r\n")));
}

void ListEditorTest::emptySaveWritesEmptyFile()
{
    Shell shell;
    shell.folder.writeListFile("ticket.txt", {"5", "10"});
    shell.start();
    QAction* item = menuItem(shell.mainform(), QStringLiteral("系统设置"), QStringLiteral("车票面值"));
    shell.answerer.handle([](QWidget* w) {
        auto* editor = qobject_cast<Talist*>(w);
        editor->Memo1->clear();
        editor->BitBtn1->click();
        editor->close();
    });
    item->trigger();
    // Has to be asked apart from the next line, as fileBytes() gives an empty array for a missing
    // file too.
    QVERIFY(QFile::exists(shell.folder.file("ticket.txt")));
    QCOMPARE(fileBytes(shell.folder.file("ticket.txt")), QByteArray());

    shell.answerer.handle([](QWidget* w) {
        auto* editor = qobject_cast<Talist*>(w);
        // An empty file must load as no text at all, not as one empty entry.
        QCOMPARE(editor->Memo1->toPlainText(), QString());
        typeText(editor->Memo1, "20");  // unsaved: lost on close
        editor->BitBtn2->click();
    });
    item->trigger();
    QCOMPARE(fileBytes(shell.folder.file("ticket.txt")), QByteArray());
    QCOMPARE(shell.answerer.pending(), 0);
}

// Only the message box gets an answer. No handler is queued for the editor, since it must stay
// hidden.
void ListEditorTest::missingFileDoesNotOpenEditor()
{
    Shell shell;
    shell.start();
    shell.answerer.answer(QMessageBox::Ok);
    // trigger() calls the slot straight from the test, with no event passing through the
    // application, so the call is wrapped in runGuarded.
    runGuarded([&] { menuItem(shell.mainform(), QStringLiteral("系统设置"), QStringLiteral("买费列表"))->trigger(); });
    QCOMPARE(shell.answerer.shown().size(), 1);
    QVERIFY(shell.answerer.shown()[0].text.contains("mymc.txt"));
    QCOMPARE(shell.answerer.shown()[0].icon, QMessageBox::Critical);
    QVERIFY(!shell.windows->alist->isVisible());
}

void ListEditorTest::unwritableFileKeepsText()
{
    Shell shell;
    shell.folder.writeListFile("mymc.txt", {QStringLiteral("规费")});
    shell.start();
    const QString path = shell.folder.file("mymc.txt");
    // The steps are used up in this order: the editor, the message about the failed save, then the
    // same editor again with its text still there.
    shell.answerer
        .handle([path](QWidget* w) {
            auto* editor = qobject_cast<Talist*>(w);
            typeText(editor->Memo1, QStringLiteral("保险费"));
            // The typing goes in at the start of the text, so the Return is what keeps 保险费 and 规费
            // two entries.
            QTest::keyClick(editor->Memo1, Qt::Key_Return);
            // A folder where the file was cannot be replaced by a file.
            QFile::remove(path);
            // Works only after the file is removed, as the folder takes the same name.
            QDir().mkdir(path);
            // Sends real mouse events through the application, where click() would call the slot
            // directly from this handler.
            QTest::mouseClick(editor->BitBtn1, Qt::LeftButton);
        })
        .answer(QMessageBox::Ok)
        .handle([](QWidget* w) {
            auto* editor = qobject_cast<Talist*>(w);
            QCOMPARE(editor->Memo1->toPlainText(), QStringLiteral("保险费\n规费\n"));
            editor->BitBtn2->click();
        });
    menuItem(shell.mainform(), QStringLiteral("系统设置"), QStringLiteral("买费列表"))->trigger();
    // Shows that the third step ran too, and with it the check that the text was kept.
    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(shell.answerer.shown().size(), 1);
    QVERIFY(shell.answerer.shown()[0].text.contains("mymc.txt"));
}

int main(int argc, char** argv)
{
    ListEditorTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_listeditor.moc"
