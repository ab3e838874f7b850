#include "upgraderwindow.h"

#include "childreader.h"
#include "errors.h"
#include "messages.h"
#include "upgrade.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

TForm1::TForm1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("导入老版本数据"));

    auto* title = new QLabel(QStringLiteral("导入老版本数据"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setItalic(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: blue"));
    title->setAlignment(Qt::AlignCenter);

    Edit1 = new QLineEdit(QStringLiteral("c:\\taxi"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* oldLabel = new QLabel(QStringLiteral("老版本安装位置"), this);
    oldLabel->setObjectName(QStringLiteral("Label2"));
    oldLabel->setBuddy(Edit1);

    Edit2 = new QLineEdit(QStringLiteral("c:\\taxi2"), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    auto* newLabel = new QLabel(QStringLiteral("新版本安装位置"), this);
    newLabel->setObjectName(QStringLiteral("Label3"));
    newLabel->setBuddy(Edit2);

    Button1 = new QPushButton(QStringLiteral("开始导入"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(oldLabel, 1, 0);
    layout->addWidget(Edit1, 1, 1);
    layout->addWidget(newLabel, 2, 0);
    layout->addWidget(Edit2, 2, 1);
    layout->addWidget(Button1, 3, 0, 1, 2, Qt::AlignCenter);
    layout->setColumnStretch(1, 1);
    resize(420, 200);
}

void TForm1::Button1Click()
{
    // The window stays disabled while the copy runs; the progress dialog is not modal, so that
    // the only modal windows are the messages at the end.
    setEnabled(false);
    Upgrade::Result result = Upgrade::Result::Done;
    QString error;
    {
        QProgressDialog progress(this, Qt::Dialog);
        progress.setObjectName(QStringLiteral("ProgressDialog"));
        progress.setWindowTitle(QStringLiteral("导入"));
        progress.setCancelButton(nullptr);
        progress.setMinimumDuration(0);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        Upgrade::Observer observer;
        observer.tableStarted = [&](const QString& table, qint64 rows) { showTable(progress, table, rows); };
        observer.rowsCopied = [&](qint64 rows) {
            progress.setValue(int(qMin<qint64>(rows, progress.maximum())));
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        observer.indexing = [&] {
            if (progress.maximum() != 0) {
                progress.setLabelText(QStringLiteral("正在建立索引……"));
                progress.setRange(0, 0); // busy, with no count to show
            }
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        try {
            result = Upgrade::run(Edit1->text(), Edit2->text(), observer);
        } catch (const std::exception& e) {
            error = errorText(e);
        }
    }
    setEnabled(true);

    if (!error.isEmpty())
        Message::showDefaultError(error);
    else if (result == Upgrade::Result::OldFileMissing)
        Message::show(QStringLiteral("找不到老版的data.vhx文件！"), QStringLiteral("导入"), Message::Icon::Information);
    else if (result == Upgrade::Result::OldFileUnreadable)
        Message::show(ChildReader::unreadableMessage(Upgrade::dataFileIn(Edit1->text()))
                          + QStringLiteral("。\n请确认老版本安装位置填写正确，那里的data.vhx是老版本的数据文件。"),
                      QStringLiteral("导入"), Message::Icon::Warning);
    else if (result == Upgrade::Result::SameFile)
        Message::show(QStringLiteral("老版本和新版本的安装位置指向同一个data.vhx文件，不能把它导入它自己。\n"
                                     "请把新版本安装位置改为新安装的文件夹。"),
                      QStringLiteral("导入"), Message::Icon::Warning);
    else if (result == Upgrade::Result::NewFileMissing)
        Message::show(QStringLiteral("找不到新版的data.vhx文件！"), QStringLiteral("导入"), Message::Icon::Information);
    else
        Message::show(QStringLiteral("导入完成"), QStringLiteral("导入"), Message::Icon::Information);
}

void TForm1::showTable(QProgressDialog& progress, const QString& table, qint64 rows)
{
    progress.setLabelText(QStringLiteral("正在导入“%1”：共 %2 条记录").arg(table).arg(rows));
    progress.setRange(0, int(qMax<qint64>(rows, 1)));
    progress.setValue(0);
    progress.show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
