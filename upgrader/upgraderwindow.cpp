// SPDX-License-Identifier: GPL-2.0-or-later
#include "upgraderwindow.h"

#include "childreader.h"
#include "errors.h"
#include "guardedapplication.h"
#include "messages.h"
#include "officelocation.h"
#include "registerreplacement.h"
#include "upgrade.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>

namespace {

// The earlier version was installed on Windows at c:\taxi; a new one beside it at c:\taxi2.
// Elsewhere the new installation keeps its data in the office folder, and the old one is wherever
// its files were carried.
QString oldDefault()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\taxi");
#else
    // Empty, so the box shows its placeholder text, which says which folder is wanted.
    return {};
#endif
}

QString newDefault()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\taxi2");
#else
    return QDir::toNativeSeparators(OfficeLocation::defaultPath());
#endif
}

// Used twice in Button1Click, before the import starts and again after the question is answered,
// so both waits are equally long.
constexpr int kShowProgressAfterMs = 1000;

// Lets the window redraw while the import runs. Clicks count once the progress shows its 取消;
// before, they would reach nothing of use.
void breathe(const QProgressDialog& progress)
{
    // Clicks and keys held back by ExcludeUserInputEvents are not lost: Qt keeps them queued and
    // delivers them at a later call that allows them. This runs inside the import's callbacks, so
    // handlers it triggers run while the copy is still under way.
    QApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

// Gives whole minutes where the limit divides evenly, otherwise seconds with any fraction dropped:
// 600000 ms gives 10 分钟, 90000 ms gives 90 秒, and 1500 ms gives 1 秒. A zero limit fails the first
// test and reads 0 秒.
QString durationText(std::chrono::milliseconds limit)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    if (seconds >= 60 && seconds % 60 == 0)
        return QStringLiteral("%1 分钟").arg(seconds / 60);
    return QStringLiteral("%1 秒").arg(seconds);
}

} // namespace

// timeLimit starts at the import's own default. Button1Click reads the member at each click, both
// for the observer and for the time-out message, so the limit enforced and the limit reported
// agree.
TForm1::TForm1(QWidget* parent) : QWidget(parent), timeLimit(Upgrade::kTimeLimit)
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

    Edit1 = new QLineEdit(oldDefault(), this);
    Edit1->setPlaceholderText(QStringLiteral("老版本的安装文件夹，其中有 data.vhx"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* oldLabel = new QLabel(QStringLiteral("老版本安装位置"), this);
    oldLabel->setObjectName(QStringLiteral("Label2"));
    oldLabel->setBuddy(Edit1);

    Edit2 = new QLineEdit(newDefault(), this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    auto* newLabel = new QLabel(QStringLiteral("新版本安装位置"), this);
    newLabel->setObjectName(QStringLiteral("Label3"));
    newLabel->setBuddy(Edit2);

    auto* browse1 = new QPushButton(QStringLiteral("选择…"), this);
    browse1->setObjectName(QStringLiteral("Browse1"));
    // The two buttons read alike; each is named for the folder it chooses.
    browse1->setAccessibleName(QStringLiteral("选择老版本安装位置"));
    browse1->setToolTip(browse1->accessibleName());
    connectGuarded(browse1, &QPushButton::clicked, this, [this] { chooseFolder(Edit1, QStringLiteral("老版本安装位置")); });
    auto* browse2 = new QPushButton(QStringLiteral("选择…"), this);
    browse2->setObjectName(QStringLiteral("Browse2"));
    browse2->setAccessibleName(QStringLiteral("选择新版本安装位置"));
    browse2->setToolTip(browse2->accessibleName());
    connectGuarded(browse2, &QPushButton::clicked, this, [this] { chooseFolder(Edit2, QStringLiteral("新版本安装位置")); });

    Button1 = new QPushButton(QStringLiteral("开始导入"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connectGuarded(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 3);
    layout->addWidget(oldLabel, 1, 0);
    layout->addWidget(Edit1, 1, 1);
    layout->addWidget(browse1, 1, 2);
    layout->addWidget(newLabel, 2, 0);
    layout->addWidget(Edit2, 2, 1);
    layout->addWidget(browse2, 2, 2);
    layout->addWidget(Button1, 3, 0, 1, 3, Qt::AlignCenter);
    // Only the middle column stretches, so a wider window gives its extra width to the two path
    // boxes.
    layout->setColumnStretch(1, 1);
    resize(420, 200);
}

// Serves both browse buttons: `edit` supplies the folder the dialog opens at and receives the
// choice.
void TForm1::chooseFolder(QLineEdit* edit, const QString& title)
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, title, edit->text(), QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // A cancelled dialog returns an empty string; the path typed before then stays.
    if (!chosen.isEmpty())
        edit->setText(QDir::toNativeSeparators(chosen));
}

// Runs the whole import inside this one call. Upgrade::run reports back through the observer's
// callbacks, which drive the progress dialog: the question first, then each table's start and its
// rows, and for a data file the index building. The outcome comes back as a result, a refusal or
// an error, and is told once the dialog is gone.
void TForm1::Button1Click()
{
    // The window stays disabled while the copy runs. The progress, with its 取消, shows once the
    // copy has taken a second; it is modal, so nothing else can be clicked meanwhile.
    setEnabled(false);
    // Still Done if run throws, since nothing is assigned then; that is why the messages below
    // test refusal and error before looking at result.
    Upgrade::Result result = Upgrade::Result::Done;
    Upgrade::Summary summary;
    QString error;
    QString refusal;
    {
        // The callbacks hold this dialog by reference, so it must outlive the observer, which is
        // declared after it and destroyed before it. The enclosing block removes the dialog before
        // the window is enabled and the outcome shown.
        QProgressDialog progress(this, Qt::Dialog);
        progress.setObjectName(QStringLiteral("ProgressDialog"));
        progress.setWindowTitle(QStringLiteral("导入"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setCancelButtonText(QStringLiteral("取消"));
        // With auto reset on, the first table to reach its maximum would reset the dialog,
        // clearing a cancel not yet noticed; the import goes on to further tables with the same
        // dialog.
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        progress.setMinimumDuration(kShowProgressAfterMs);
        progress.setLabelText(QStringLiteral("正在读取老版本的数据……"));
        Upgrade::Observer observer;
        observer.tableStarted = [&](const QString& table, qint64 rows) { showTable(progress, table, rows); };
        observer.rowsCopied = [&](qint64 rows) {
            // Held to the bar's maximum: with 1200 announced, a report of 1300 shows 1200.
            progress.setValue(int(qMin<qint64>(rows, progress.maximum())));
            breathe(progress);
        };
        observer.indexing = [&] {
            // Called repeatedly while the indexes are built. showTable sets a maximum of at least
            // 1, so 0 means the busy bar is already up and only the redraw is needed.
            if (progress.maximum() != 0) {
                progress.setLabelText(QStringLiteral("正在建立索引……"));
                progress.setRange(0, 0); // busy, with no count to show
            }
            breathe(progress);
        };
        observer.keepGoing = [&] {
            breathe(progress);
            // The flag stays set after 取消 hides the dialog, so a later poll still sees it. False
            // makes run undo the copy and return Cancelled.
            return !progress.wasCanceled();
        };
        observer.confirm = [&](const Upgrade::Counts& old, const Upgrade::Counts& present, const QString& kept) {
            // Out of the way, so that the application-modal progress does not stand over the
            // question.
            progress.hide();
            const bool yes = Message::askYesDefaultNo(
                QStringLiteral("用老版本的 %1 辆车、%2 笔缴费替换现有的 %3 辆车、%4 笔缴费？\n%5")
                    .arg(old.vehicles)
                    .arg(old.fees)
                    .arg(present.vehicles)
                    .arg(present.fees)
                    .arg(RegisterReplacement::copyLine(kept)),
                QStringLiteral("导入"));
            // Begins the progress afresh, so the time the user took to answer does not count
            // towards the delay before it shows.
            progress.reset();
            progress.setMinimumDuration(kShowProgressAfterMs);
            return yes;
        };
        observer.timeLimit = timeLimit;
        try {
            // The boxes cannot be edited while the window is disabled, so the message for an
            // unreadable file can read Edit1 again and name the same path.
            result = Upgrade::run(Edit1->text(), Edit2->text(), observer, &summary);
        } catch (const Upgrade::NotOldRegister& e) {
            // Caught ahead of the general handler so that the refusal keeps its own text and
            // appears as a warning, not as a default error.
            refusal = e.text();
        } catch (const std::exception& e) {
            error = errorText(e);
        }
    }
    setEnabled(true);

    const QString caption = QStringLiteral("导入");
    // Holds for a cancel and for a time-out alike, because the copy is one transaction that is
    // rolled back.
    const QString unchanged = QStringLiteral("新版本的数据没有改动。");
    // One message at most. Declined has no branch: the user has just answered No and needs no
    // further word.
    if (!refusal.isEmpty())
        Message::show(refusal, caption, Message::Icon::Warning);
    else if (!error.isEmpty())
        Message::showDefaultError(error);
    else if (result == Upgrade::Result::OldFileMissing)
        Message::show(QStringLiteral("找不到老版的data.vhx文件！"), caption, Message::Icon::Information);
    else if (result == Upgrade::Result::OldFileUnreadable)
        Message::show(ChildReader::unreadableMessage(Upgrade::dataFileIn(Edit1->text()))
                          + QStringLiteral("。\n请确认老版本安装位置填写正确，那里的data.vhx是老版本的数据文件。"),
                      caption, Message::Icon::Warning);
    else if (result == Upgrade::Result::SameFile)
        Message::show(QStringLiteral("老版本和新版本的安装位置指向同一个data.vhx文件，不能把它导入它自己。\n"
                                     "请把新版本安装位置改为新安装的文件夹。"),
                      caption, Message::Icon::Warning);
    else if (result == Upgrade::Result::NewFileMissing)
        Message::show(QStringLiteral("找不到新版的data.vhx文件！"), caption, Message::Icon::Information);
    else if (result == Upgrade::Result::InUse)
        Message::show(RegisterReplacement::inUseText(), caption, Message::Icon::Warning);
    else if (result == Upgrade::Result::Cancelled)
        Message::show(QStringLiteral("导入已取消，") + unchanged, caption, Message::Icon::Information);
    else if (result == Upgrade::Result::TimedOut)
        Message::show(QStringLiteral("导入超过了允许的时间（%1），已停止，%2\n老版本的数据文件可能已损坏，"
                                     "或不是出租车管理程序的数据文件。")
                          .arg(durationText(timeLimit), unchanged),
                      caption, Message::Icon::Warning);
    else if (result == Upgrade::Result::Done) {
        // The summary is filled only when run returns Done, so its counts are read nowhere else.
        QStringList lines{QStringLiteral("导入完成"), QStringLiteral("新版本现有车辆 %1 辆，缴费 %2 笔。")
                                                          .arg(summary.after.vehicles)
                                                          .arg(summary.after.fees)};
        if (const QString kept = RegisterReplacement::keptLine(summary.keptCopy); !kept.isEmpty())
            lines << kept;
        Message::show(lines.join(QLatin1Char('\n')), caption, Message::Icon::Information);
    }
}

void TForm1::showTable(QProgressDialog& progress, const QString& table, qint64 rows)
{
    progress.setLabelText(QStringLiteral("正在导入“%1”：共 %2 条记录").arg(table).arg(rows));
    // An empty table gets the range 0 to 1, because 0 to 0 would turn the bar into a busy
    // indicator and look to the indexing callback as if it had already run. A table of 1200 rows
    // gets 0 to 1200.
    progress.setRange(0, int(qMax<qint64>(rows, 1)));
    progress.setValue(0);
    breathe(progress);
}
