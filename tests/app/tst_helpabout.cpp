// SPDX-License-Identifier: GPL-2.0-or-later
#include "shellfixture.h"

#include "aboutbox.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "helpwindow.h"
#include "mainwindow.h"
#include "programfolder.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QScrollBar>

namespace {

// Opening with WriteOnly empties a file left by an earlier call, so a second manual replaces the
// first whole. The file is closed on return, and the bytes are on disk before the caller opens the
// help window. A failed QVERIFY leaves this helper only: the test is marked failed, but its body
// goes on.
void writeReadme(const QByteArray& bytes)
{
    QFile file(QStringLiteral("Readme.txt"));  // the working folder, as the program reads it
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Checks the help window and the about box through the Help menu of a running main window. Apart
// from the look into the shipped manual, each test starts a Shell, queues a handler with the
// answerer and only then opens the window, because the handler has to be waiting when the window
// appears. The handler reads the window, closes it and leaves what it saw in local variables,
// which are compared after the menu call returns. Manuals are written to disk as GBK or RTF bytes
// before the window is opened.
class HelpAboutTest : public QObject {
    Q_OBJECT
private slots:
    void plainManualShownAsWrittenAndReadEachTime();
    void rtfManualKeepsFormatting();
    void manualCannotBeChanged();
    void findsWithTheKeys();
    void missingManualKeepsPreviousText();
    void installedManualWhereWorkingFolderHasNone();
    void shippedManualCoversTheOfficeTools_data();
    void shippedManualCoversTheOfficeTools();
    void aboutBoxShowsTitleOverPicture();
    void aboutBoxTellsLicenceAndSource_data();
    void aboutBoxTellsLicenceAndSource();
};

// The same menu item is used twice with the file rewritten in between, so a text kept from the
// first opening would show up as a failure of the second comparison.
void HelpAboutTest::plainManualShownAsWrittenAndReadEachTime()
{
    Shell shell;
    shell.start();
    const QString first = QStringLiteral("出租车管理 使用说明\r\n一、登录：输入密码后按“确定”。\r\n");
    writeReadme(Gbk::encode(first));
    QString shown;
    // Holds `shown` by reference, so it can be queued for both openings and overwrites the text
    // each time. The text is copied out before the window closes.
    const auto readAndClose = [&shown](QWidget* w) {
        auto* help = qobject_cast<Thelp*>(w);
        shown = help->RichEdit1->toPlainText();
        help->close();
    };
    QAction* item = menuItem(shell.mainform(), QStringLiteral("帮助"), QStringLiteral("使用说明"));
    shell.answerer.handle(readAndClose);
    item->trigger();
    // The text box parts its lines with a single \n, so each CR LF of the file counts as one
    // break. The break after the last line is kept too, hence the \n at the end.
    QCOMPARE(shown, QStringLiteral("出租车管理 使用说明\n一、登录：输入密码后按“确定”。\n"));

    writeReadme(Gbk::encode(QStringLiteral("第二版")));
    shell.answerer.handle(readAndClose);
    item->trigger();
    QCOMPARE(shown, QStringLiteral("第二版"));
}

void HelpAboutTest::rtfManualKeepsFormatting()
{
    Shell shell;
    shell.start();
    // As WordPad writes it: GBK escapes for 使用说明, a \\u escape for 。 and a bold word.
    writeReadme("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                "\\pard\\f0\\fs24 \\'ca\\'b9\\'d3\\'c3\\'cb\\'b5\\'c3\\'f7\\u12290?\\par\r\n"
                "\\b Bold\\b0  plain\\par\r\n}");
    shell.answerer.handle([](QWidget* w) {
        QTextDocument* doc = qobject_cast<Thelp*>(w)->RichEdit1->document();
        QCOMPARE(doc->toPlainText(), QStringLiteral("使用说明。\nBold plain"));
        // Blocks count from 0, so number 1 is the line "Bold plain". charFormat() tells the format
        // of the character before the cursor, so the cursor first steps over the B.
        QTextCursor cursor(doc->findBlockByNumber(1));
        cursor.movePosition(QTextCursor::NextCharacter);
        QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
        w->close();
    });
    menuItem(shell.mainform(), QStringLiteral("帮助"), QStringLiteral("使用说明"))->trigger();
    // The checks sit in the handler, so without this line a help window that did not open would
    // pass the test.
    QCOMPARE(shell.answerer.pending(), 0);
}

// Each of the three keys would leave a mark in an editable box. With the cursor at the start, 说明
// would become 改说明, then 改明 after Delete, then 明 after Backspace.
void HelpAboutTest::manualCannotBeChanged()
{
    Shell shell;
    shell.start();
    writeReadme(Gbk::encode(QStringLiteral("说明")));
    shell.answerer.handle([](QWidget* w) {
        auto* help = qobject_cast<Thelp*>(w);
        QVERIFY(help->isMaximized());
        help->RichEdit1->setFocus();
        typeText(help->RichEdit1, QStringLiteral("改"));
        QTest::keyClick(help->RichEdit1, Qt::Key_Delete);
        QTest::keyClick(help->RichEdit1, Qt::Key_Backspace);
        QCOMPARE(help->RichEdit1->toPlainText(), QStringLiteral("说明"));
        help->close();
    });
    menuItem(shell.mainform(), QStringLiteral("帮助"), QStringLiteral("使用说明"))->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
}

// Ctrl+F, then Enter and F3 forward, Shift+F3 back, round the ends both ways; each match is
// selected and in view, however far down; a text that is nowhere is told, the last match kept;
// Esc closes the box, not the manual.
void HelpAboutTest::findsWithTheKeys()
{
    Shell shell;
    shell.start();
    QString manual;
    for (int line = 0; line < 300; ++line)
        manual += (line == 5 || line == 150 || line == 290 ? QStringLiteral("第%1行：车辆缴费之后打印收据。\r\n")
                                                           : QStringLiteral("第%1行：说明。\r\n"))
                      .arg(line);
    writeReadme(Gbk::encode(manual));
    QStringList found;  // the line of each match, "" when the selection is no match
    bool inView = true;
    QString status;
    // Both flags start at the opposite of what is expected at the end, so a handler that stops
    // before the Esc key fails the test.
    bool barAfterEsc = true;
    bool helpAfterEsc = false;
    shell.answerer.handle([&](QWidget* w) {
        auto* help = qobject_cast<Thelp*>(w);
        QTextEdit* text = help->RichEdit1;
        const auto note = [&] {
            // The line's number is the part before the full-width colon: "第5行：车辆缴费之后打印收据。" gives
            // "第5行".
            const QTextCursor cursor = text->textCursor();
            found << (cursor.selectedText() == QStringLiteral("缴费") ? cursor.block().text().section(u'：', 0, 0) : QString());
            // cursorRect() is in the coordinates of the viewport, so it is compared with the
            // viewport's own rect. Once one match is out of view, inView stays false.
            inView = inView && text->viewport()->rect().contains(text->cursorRect());
        };
        QVERIFY(!help->FindBar->isVisible());
        QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(help->FindBar->isVisible());
        QCOMPARE(QApplication::focusWidget(), help->FindEdit);
        typeText(help->FindEdit, QStringLiteral("缴费"));
        const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
            {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_F3, Qt::NoModifier},
            {Qt::Key_F3, Qt::NoModifier},     {Qt::Key_F3, Qt::ShiftModifier},  {Qt::Key_F3, Qt::ShiftModifier},
        };
        for (const auto& [key, modifiers] : keys) {
            // Sent to whichever widget has the focus, as a keyboard would do it, so the keys must
            // go on working after a match has been selected.
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
            note();
        }
        // Going round the ends is no failed search, so nothing may be reported yet.
        QVERIFY(help->FindStatus->text().isEmpty());
        QTest::keyClick(help->FindEdit, Qt::Key_F, Qt::ControlModifier);  // again: the text selected, typed over
        typeText(help->FindEdit, QStringLiteral("违章"));
        QTest::keyClick(help->FindEdit, Qt::Key_Return);
        status = help->FindStatus->text();
        found << text->textCursor().block().text().section(u'：', 0, 0);
        QTest::keyClick(help->FindEdit, Qt::Key_Escape);
        // Both flags are read before close(), which would hide the window and make it look as if
        // Esc had closed it.
        barAfterEsc = help->FindBar->isVisible();
        helpAfterEsc = help->isVisible();
        help->close();
    });
    menuItem(shell.mainform(), QStringLiteral("帮助"), QStringLiteral("使用说明"))->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
    QCOMPARE(found, (QStringList{"第5行", "第150行", "第290行", "第5行", "第290行", "第150行", "第150行"}));
    QVERIFY(inView);
    QCOMPARE(status, QStringLiteral("找不到"));
    QVERIFY(!barAfterEsc);
    QVERIFY(helpAfterEsc);
    // The failed search is told in the find bar alone, with no message box.
    QCOMPARE(shell.answerer.texts(), QStringList());
}

// The first opening loads the text that the second must still show. On the second, the message box
// comes first and the help window after it, so the answers are queued in that order.
void HelpAboutTest::missingManualKeepsPreviousText()
{
    Shell shell;
    shell.start();
    writeReadme(Gbk::encode(QStringLiteral("旧的说明")));
    QAction* item = menuItem(shell.mainform(), QStringLiteral("帮助"), QStringLiteral("使用说明"));
    shell.answerer.handle([](QWidget* w) { w->close(); });
    item->trigger();

    QFile::remove(QStringLiteral("Readme.txt"));
    QString shown;
    shell.answerer.answer(QMessageBox::Ok).handle([&shown](QWidget* w) {
        shown = qobject_cast<Thelp*>(w)->RichEdit1->toPlainText();
        w->close();
    });
    item->trigger();
    // Only message boxes are listed in shown(); the help windows that the handlers closed do not
    // count.
    QCOMPARE(shell.answerer.shown().size(), 1);
    QVERIFY(shell.answerer.shown()[0].text.contains("Readme.txt"));
    QCOMPARE(shell.answerer.shown()[0].icon, QMessageBox::Critical);
    QCOMPARE(shown, QStringLiteral("旧的说明"));
}

void HelpAboutTest::shippedManualCoversTheOfficeTools_data()
{
    QTest::addColumn<QString>("words");
    QTest::newRow("backup") << "备份数据…";
    QTest::newRow("restore") << "恢复数据…";
    // The phrase begins inside a quoted name, so it holds the closing quote only.
    QTest::newRow("daily copies") << "备份”文件夹";
    QTest::newRow("renewals") << "到期提醒";
    QTest::newRow("renewals from the dates kept") << "投保时长";
    QTest::newRow("fee lead time") << "缴费提前提醒";
    QTest::newRow("sorting by a header") << "单击表头";
    QTest::newRow("search box") << "查找车辆";
    QTest::newRow("filtered count") << "显示 N 台 / 共 M 台";
    QTest::newRow("laid-up look") << "灰色";
    QTest::newRow("A4") << "A4";
}

// Needs no Shell, as it reads the file directly. Each row's words must stand in the manual
// exactly, spaces and punctuation included.
void HelpAboutTest::shippedManualCoversTheOfficeTools()
{
    QFETCH(QString, words);
    QFile file(ProgramFolder::file(QStringLiteral("Readme.txt")));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // The shipped file has to be GBK. Saved as UTF-8 it would decode to other characters, and the
    // rows with Chinese words would fail.
    const QString manual = Gbk::decode(file.readAll());
    QVERIFY2(manual.contains(words), qPrintable(words));
}

void HelpAboutTest::installedManualWhereWorkingFolderHasNone()
{
    Shell shell;
    shell.start();
    QTemporaryDir installed;
    // Set after start(), so the test holds only if the folder is looked up when the manual is
    // opened.
    ProgramFolder::setPath(installed.path());
    {
        // The block closes the file, so its bytes are written out before the menu item is
        // triggered.
        QFile file(installed.filePath(QStringLiteral("Readme.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Gbk::encode(QStringLiteral("随程序安装的说明")));
    }
    QString shown;
    const auto readAndClose = [&shown](QWidget* w) {
        shown = qobject_cast<Thelp*>(w)->RichEdit1->toPlainText();
        w->close();
    };
    QAction* item = menuItem(shell.mainform(), QStringLiteral("帮助"), QStringLiteral("使用说明"));
    shell.answerer.handle(readAndClose);
    item->trigger();
    QCOMPARE(shown, QStringLiteral("随程序安装的说明"));

    // An office's own manual in the working folder comes first.
    writeReadme(Gbk::encode(QStringLiteral("本公司的说明")));
    shell.answerer.handle(readAndClose);
    item->trigger();
    QCOMPARE(shown, QStringLiteral("本公司的说明"));
}

void HelpAboutTest::aboutBoxShowsTitleOverPicture()
{
    Shell shell;
    shell.start();
    shell.answerer.handle([](QWidget* w) {
        auto* about = qobject_cast<TAboutBox*>(w);
        QCOMPARE(about->windowTitle(), QStringLiteral("出租车管理"));
        QCOMPARE(about->ProductName->text(), QStringLiteral(" 出租车管理 V2.0"));
        // pixelSize() is -1 for a font sized in points, so the title's size must be set in pixels.
        QCOMPARE(about->ProductName->font().pixelSize(), 19);
        auto* picture = about->findChild<QSvgWidget*>(QStringLiteral("Image1"));
        // The renderer is valid only once it has loaded an SVG, so a picture that was not found
        // fails here.
        QVERIFY(picture->renderer()->isValid());
        // A child is painted over its parent, which puts the title on top of the picture.
        QVERIFY(picture->isAncestorOf(about->ProductName));
        about->close();
    });
    menuItem(shell.mainform(), QStringLiteral("帮助"), QStringLiteral("关于…"))->trigger();
    QCOMPARE(shell.answerer.pending(), 0);
}

// Each phrase is sought as one unbroken run. The long ones must be wrapped by the label itself,
// since a line break put into the text would fail the row.
void HelpAboutTest::aboutBoxTellsLicenceAndSource_data()
{
    QTest::addColumn<QString>("words");
    QTest::newRow("copyright") << "版权所有 © 2026 出租车管理的开发者";
    QTest::newRow("free, GPL 2 or later") << "本程序是自由软件，按 GNU 通用公共许可证第 2 版或（由您选择）任何更新的版本发布";
    QTest::newRow("no warranty") << "不提供任何担保";
    QTest::newRow("the source goes along") << "须一并提供源代码";
    QTest::newRow("where the licences are") << "/usr/share/doc/taxi-office/copyright";
    QTest::newRow("where the source is") << "源代码（git 仓库 taxi）向提供本软件包的单位索取";
}

// Opened from the main window by its keys (Alt+H, A) and closed by Esc, as a clerk does it.
void HelpAboutTest::aboutBoxTellsLicenceAndSource()
{
    QFETCH(QString, words);
    Shell shell;
    shell.start();
    QWidget* main = shell.mainform();
    main->activateWindow();
    // Activation comes from the window system some time after the request, and the shortcut below
    // needs the window active.
    QVERIFY(QTest::qWaitForWindowActive(main));
    QString shown;
    QRect box, pictureArea, licenceArea;
    QSize pictureNeeds;
    int licenceNeeds = 0;
    bool closedByEsc = false;
    shell.answerer.handle([&](QWidget* w) {
        auto* about = qobject_cast<TAboutBox*>(w);
        QVERIFY(about);
        // The sizes below mean something only when the box has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(about));
        shown = about->Licence->text();
        box = about->rect();
        const auto* panel = about->findChild<QWidget*>(QStringLiteral("Panel1"));
        // mapTo() brings the panel, and the licence label below, into the coordinates of the box,
        // so that the rectangles can be compared with each other and with box.
        pictureArea = QRect(panel->mapTo(about, QPoint()), panel->size());
        pictureNeeds = panel->minimumSizeHint();
        licenceArea = QRect(about->Licence->mapTo(about, QPoint()), about->Licence->size());
        // The height the wrapped text needs at the width the label really got.
        licenceNeeds = about->Licence->heightForWidth(about->Licence->width());
        QTest::keyClick(about, Qt::Key_Escape);
        // Read before the close() below, which would hide the box in any case. That call is there
        // for a box which Esc left open.
        closedByEsc = !about->isVisible();
        about->close();
    });
    QTest::keyClick(main, Qt::Key_H, Qt::AltModifier);
    // The open menu is a popup of its own, and the letter A has to be sent to it, not to the main
    // window.
    QWidget* menu = QApplication::activePopupWidget();
    QVERIFY(menu);
    QTest::keyClick(menu, Qt::Key_A);
    QCOMPARE(shell.answerer.pending(), 0);
    QVERIFY2(shown.contains(words), qPrintable(shown));
    // The picture whole and every wrapped line of the text inside the box, neither over the other.
    QVERIFY(box.contains(pictureArea));
    QVERIFY(box.contains(licenceArea));
    QVERIFY(!pictureArea.intersects(licenceArea));
    QVERIFY(pictureArea.width() >= pictureNeeds.width() && pictureArea.height() >= pictureNeeds.height());
    // A label 80 high whose text needs 96 would cut off its last line, and the message would read
    // "80 < 96".
    QVERIFY2(licenceArea.height() >= licenceNeeds, qPrintable(QStringLiteral("%1 < %2").arg(licenceArea.height()).arg(licenceNeeds)));
    QVERIFY(closedByEsc);
}

int main(int argc, char** argv)
{
    HelpAboutTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_helpabout.moc"
