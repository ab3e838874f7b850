// SPDX-License-Identifier: GPL-2.0-or-later
// No English on screen: the captions of every window of the program, and the texts of Qt's own
// file dialog that the program shows.
#include "shellfixture.h"

#include "aboutbox.h"
#include "mainwindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

namespace {

// Words a clerk knows as they are: the spreadsheet program, the file formats, the data file,
// millimetres, the licence's name and the source's repository.
const QStringList kKnownWords{"Excel", "EXCEL", "PDF", "xlsx", "vhx", "data", "V2", "mm", "GNU", "git", "taxi"};

// The English words of `text`, the known ones and file paths (named as they are) left out.
QStringList englishIn(QString text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    static const QRegularExpression path(QStringLiteral("(?<![\\w/])(/[A-Za-z0-9_.-]+){2,}/?"));
    text.remove(path);
    QStringList found;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (!kKnownWords.contains(w))
            found << w;
    }
    return found;
}

// Every caption of `w` that a clerk reads: title, button, label, group, tab, column header, menu.
QStringList captionsOf(QWidget* w)
{
    QStringList captions;
    if (w->isWindow())
        captions << w->windowTitle();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        captions << button->text();
    // A label still holding its design text (its own name) is filled in when its window shows.
    if (auto* label = qobject_cast<QLabel*>(w); label && label->text() != label->objectName())
        captions << label->text();
    if (auto* group = qobject_cast<QGroupBox*>(w))
        captions << group->title();
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
    if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
        for (int i = 0; i < header->count(); ++i)
            captions << header->model()->headerData(i, header->orientation()).toString();
    for (QAction* action : w->actions())
        captions << action->text();
    return captions;
}

} // namespace

class ChineseTextsTest : public QObject {
    Q_OBJECT
private slots:
    void everyCaptionIsChinese();
    void fileDialogSpeaksChinese();
};

void ChineseTextsTest::everyCaptionIsChinese()
{
    Shell shell;
    shell.start();
    QList<QWidget*> widgets{shell.mainform(), shell.windows->AboutBox.get()};
    widgets += shell.mainform()->findChildren<QWidget*>();
    widgets += shell.windows->AboutBox->findChildren<QWidget*>();
    QStringList english;
    for (QWidget* w : std::as_const(widgets))
        for (const QString& caption : captionsOf(w))
            if (!englishIn(caption).isEmpty())
                english << QStringLiteral("%1 in %2: %3").arg(w->objectName(), w->window()->objectName(), caption);
    for (QAction* menu : shell.mainform()->menuBar()->actions())
        for (QAction* item : menu->menu() ? menu->menu()->actions() : QList<QAction*>{})
            if (!englishIn(item->text()).isEmpty())
                english << item->text();
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
}

void ChineseTextsTest::fileDialogSpeaksChinese()
{
    Shell shell;
    QVERIFY(QDir(shell.folder.path()).mkdir(QStringLiteral("备份")));
    // The dialog as the program shows it: Qt's own, not the desktop's.
    QFileDialog dialog(nullptr, QStringLiteral("恢复数据"), shell.folder.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(tree);
    QModelIndex folder;
    QTRY_VERIFY_WITH_TIMEOUT((folder = tree->model()->index(0, 2, tree->rootIndex())).isValid(), 10000);
    QCOMPARE(tree->model()->index(0, 0, tree->rootIndex()).data().toString(), QStringLiteral("备份"));
    QCOMPARE(folder.data().toString(), QStringLiteral("文件夹"));
    QStringList english;
    for (QWidget* w : dialog.findChildren<QWidget*>())
        for (const QString& caption : captionsOf(w))
            if (!englishIn(caption).isEmpty() && !caption.contains(shell.folder.path()))
                english << QStringLiteral("%1: %2").arg(w->objectName(), caption);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
}

int main(int argc, char** argv)
{
    ChineseTextsTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_chinesetexts.moc"
