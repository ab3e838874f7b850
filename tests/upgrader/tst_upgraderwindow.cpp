// The upgrader's window: its controls, and what the button tells the user.
#include "upgraderwindow.h"
#include "modalanswerer.h"
#include "oldinstallation.h"
#include "testfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <unistd.h>

class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void showsFoldersAndButton();
    void tellsHowTheImportEnded_data();
    void tellsHowTheImportEnded();
};

void TestForm1::showsFoldersAndButton()
{
    TForm1 form;
    QCOMPARE(form.windowTitle(), QStringLiteral("导入老版本数据"));
    QCOMPARE(form.findChild<QLabel*>("Label1")->text(), QStringLiteral("导入老版本数据"));
    auto* oldLabel = form.findChild<QLabel*>("Label2");
    auto* newLabel = form.findChild<QLabel*>("Label3");
    QCOMPARE(oldLabel->text(), QStringLiteral("老版本安装位置"));
    QCOMPARE(newLabel->text(), QStringLiteral("新版本安装位置"));
    QCOMPARE(oldLabel->buddy(), form.findChild<QLineEdit*>("Edit1"));
    QCOMPARE(newLabel->buddy(), form.findChild<QLineEdit*>("Edit2"));
    QCOMPARE(form.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("c:\\taxi"));
    QCOMPARE(form.findChild<QLineEdit*>("Edit2")->text(), QStringLiteral("c:\\taxi2"));
    QCOMPARE(form.findChild<QPushButton*>("Button1")->text(), QStringLiteral("开始导入"));
}

void TestForm1::tellsHowTheImportEnded_data()
{
    QTest::addColumn<QString>("oldFolder");
    QTest::addColumn<QString>("newFolder");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("vehicles");
    const int info = QMessageBox::Information;
    QTest::newRow("done") << "old" << "new" << "导入完成" << "导入" << info << 2;
    QTest::newRow("old file missing") << "nowhere" << "new" << "找不到老版的data.vhx文件！" << "导入" << info << 1;
    QTest::newRow("new file missing") << "old" << "nowhere" << "找不到新版的data.vhx文件！" << "导入" << info << 1;
    // The default error box: the engine's text under the application's name.
    QTest::newRow("copy failed") << "broken" << "new" << "支出" << QApplication::applicationDisplayName()
                                 << int(QMessageBox::Critical) << 1;
    const int warning = QMessageBox::Warning;
    const QString same = QStringLiteral("指向同一个data.vhx文件");
    QTest::newRow("one folder typed twice") << "new" << "new" << same << "导入" << warning << 1;
    QTest::newRow("one folder typed another way") << "new" << "new, typed another way" << same << "导入" << warning << 1;
    QTest::newRow("a hard link to the new file") << "hard link" << "new" << same << "导入" << warning << 1;
    const QString unreadable = QStringLiteral("data.vhx”文件已损坏或格式不对，无法读取");
    QTest::newRow("old file is text") << "text" << "new" << unreadable << "导入" << warning << 1;
    QTest::newRow("old file is empty") << "empty" << "new" << unreadable << "导入" << warning << 1;
    QTest::newRow("old Access file damaged") << "damaged Access" << "new" << unreadable << "导入" << warning << 1;
    QTest::newRow("new file locked by another program") << "old" << "locked" << QStringLiteral("正被另一个程序使用")
                                                         << QApplication::applicationDisplayName()
                                                         << int(QMessageBox::Critical) << 1;
}

namespace {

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
    QByteArray bytes(4096 * 8, '\0');
    bytes.replace(4, 15, "Standard Jet DB");
    bytes[0x14] = 1; // Jet 4
    quint32 noise = 12345;
    for (qsizetype i = 4096; i < bytes.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        bytes[i] = char(noise >> 16);
    }
    return bytes;
}

} // namespace

void TestForm1::tellsHowTheImportEnded()
{
    QFETCH(QString, oldFolder);
    QFETCH(QString, newFolder);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    QFETCH(int, vehicles);
    OldInstallation old;
    OldInstallation broken;
    broken.exec(QStringLiteral("alter table 支出 add column 备用 TEXT"));
    TestFolder fresh;
    fresh.addVehicle(QStringLiteral("鲁A10000"));
    QDir().mkpath(fresh.file("linked"));
    QVERIFY(::link(QFile::encodeName(fresh.dataFile()).constData(),
                   QFile::encodeName(fresh.file("linked/data.vhx")).constData()) == 0);
    const QMap<QString, QString> folders{
        {"old", old.path()}, {"broken", broken.path()}, {"new", fresh.path()}, {"nowhere", fresh.file("nowhere")},
        {"new, typed another way", fresh.path() + QStringLiteral("/../") + QFileInfo(fresh.path()).fileName() + "//"},
        {"hard link", fresh.file("linked")},
        {"text", folderWith(fresh.file("text"), QByteArray("这不是数据库\r\n"))},
        {"empty", folderWith(fresh.file("empty"), QByteArray())},
        {"damaged Access", folderWith(fresh.file("damaged"), damagedAccessFile())},
        {"locked", fresh.path()}};
    const QByteArray before = fresh.dataBytes();
    if (newFolder == "locked")
        fresh.exec(QStringLiteral("BEGIN IMMEDIATE"));

    TForm1 form;
    form.show();
    form.findChild<QLineEdit*>("Edit1")->setText(folders[oldFolder]);
    form.findChild<QLineEdit*>("Edit2")->setText(folders[newFolder]);
    ModalAnswerer answerer;
    answerer.answer(QMessageBox::Ok);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);
    QVERIFY(clock.elapsed() < 60000);
    if (newFolder == "locked")
        fresh.exec(QStringLiteral("ROLLBACK"));

    QCOMPARE(answerer.shown().size(), 1);
    const ModalAnswerer::Shown& box = answerer.shown().first();
    QVERIFY2(box.text.contains(text), qPrintable(box.text));
    QCOMPARE(box.caption, caption);
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(fresh.scalar("select count(*) from 车辆").toInt(), vehicles);
    if (QString(QTest::currentDataTag()) != "done")
        QCOMPARE(fresh.dataBytes(), before);
    QVERIFY(form.isEnabled());
}

QTEST_MAIN(TestForm1)
#include "tst_upgraderwindow.moc"
