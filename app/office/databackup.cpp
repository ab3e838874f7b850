// SPDX-License-Identifier: GPL-2.0-or-later
#include "databackup.h"

#include "data1.h"
#include "datafilecheck.h"
#include "trail.h"
#include "errors.h"
#include "fileidentity.h"
#include "keptname.h"
#include "messages.h"
#include "progresswait.h"
#include "sql.h"
#include "serverdump.h"
#include "serverlink.h"
#include "serverrestore.h"
#include "sqlitebackup.h"
#include "taxisettings.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <utility>

namespace {
const QString kCaptionBackup = QStringLiteral("备份数据");
const QString kCaptionRestore = QStringLiteral("恢复数据");
// How long a restore looks at the data file's write lock before it asks: a payment of this
// program holds it for a moment, another program's work for longer.
constexpr int kLockGlanceMs = 2000;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A reason to go inside a sentence of ours: without its own full stop.
QString phrase(QString text)
{
    while (text.endsWith(QStringLiteral("。")))
        text.chop(1);
    return text;
}

// The page structure of the file was found damaged: the day's copy is not kept.
struct Damaged {
    QString problem;
};
} // namespace

// What the day's copy came to, handed from its thread to the window's.
struct DataBackup::Daily {
    QString error;     // the copy failed for another reason than damage
    QString problem;   // the data file is damaged
    QString goodCopy;  // then: the newest copy that is fit
    bool checked = false;
    bool cancelled = false;
};

DataBackup::DataBackup(TData1& data, QWidget* window)
    : QObject(window), m_data(data), m_window(window),
      m_dataFile(data.onServer() ? QString() : SqliteBackup::fileOf(data.ADOConnection1)),
      m_serverUrl(data.onServer() ? data.location() : QString()),
      // The server's copies go to the office folder, where the program works.
      m_copiesOf(data.onServer() ? QDir::current().absoluteFilePath(QStringLiteral("data.dump")) : m_dataFile)
{
}

DataBackup::~DataBackup()
{
    stopBackground();
}

void DataBackup::stopBackground()
{
    if (!m_background)
        return;
    m_backgroundJob->stop();
    QThread* thread = std::exchange(m_background, nullptr);
    m_backgroundJob.reset();
    // The engine stops within a page or two; a thread caught in a slow network disk is left to
    // end on its own rather than hold up the program.
    if (thread->wait(QDeadlineTimer(2000)))
        delete thread;
    else
        connect(thread, &QThread::finished, thread, &QObject::deleteLater);
}

void DataBackup::afterLogin()
{
    const BackupFolder copies = folder();
    const QDate today = QDate::currentDate();
    const QString target = copies.dailyCopy(today);
    // On a server one PC of the office, the backup computer, copies the register for all.
    const bool copyHere = !onServer() || TaxiSettingsStore::readBackupComputer();
    if (!copyHere || m_background || QFileInfo::exists(target)) {
        emit dailyFinished(QString());
        return;
    }
    const QString file = m_dataFile;
    const QString url = m_serverUrl;
    auto job = std::make_shared<SqliteBackup::Job>();
    auto outcome = std::make_shared<Daily>();
    m_backgroundJob = job;
    m_background = QThread::create([file, url, copies, target, today, job, outcome] {
        try {
            if (!QDir().mkpath(copies.path()))
                throw AppError(QStringLiteral("无法建立文件夹“%1”。").arg(copies.path()));
            copies.removeLeftovers();
            if (!url.isEmpty()) {
                // pg_dump's archive is read back whole before it takes its name.
                ServerDump::dump(url, target, job.get());
                copies.keepNewest(keptCopies, today);
                return;
            }
            outcome->checked = true;
            // Checked before it takes its name: a damaged file's copy never pushes a good one out
            // of the folder, and a killed check leaves no unchecked copy of today. The copy holds
            // every page as the file has it, so checking it checks the file without keeping the
            // file itself busy.
            SqliteBackup::copyFile(file, target, job.get(), 1024, [&job](const QString& part) {
                const QString problem = SqliteBackup::integrityProblem(part, job.get());
                if (!problem.isEmpty())
                    throw Damaged{problem};
            });
            copies.keepNewest(keptCopies, today);
        } catch (const Damaged& damaged) {
            outcome->problem = damaged.problem;
            try {
                for (const QString& copy : copies.dailyCopies()) {
                    if (DataFileCheck::problem(copy, job.get()).isEmpty()) {
                        outcome->goodCopy = copy;
                        break;
                    }
                }
            } catch (const SqliteBackup::Cancelled&) {
                outcome->cancelled = true;
            }
        } catch (const SqliteBackup::Cancelled&) {
            outcome->cancelled = true;
        } catch (const std::exception& e) {
            outcome->error = errorText(e);
        }
    });
    QThread* thread = m_background;
    connect(thread, &QThread::finished, this, [this, thread, outcome] {
        if (m_background != thread)
            return;  // stopped: nobody waits for its word
        m_background = nullptr;
        m_backgroundJob.reset();
        thread->deleteLater();
        dailyFinishedOnGui(*outcome);
    });
    // Reading the whole register takes seconds for a large one: only time no window wants.
    m_background->start(QThread::IdlePriority);
}

void DataBackup::dailyFinishedOnGui(const Daily& outcome)
{
    if (outcome.cancelled)
        return;
    if (outcome.checked)
        emit startCheckFinished(outcome.problem);
    if (outcome.problem.isEmpty()) {
        if (!outcome.error.isEmpty())
            Message::show(QStringLiteral("自动备份没有完成：\n%1").arg(outcome.error), kCaptionBackup, Message::Icon::Warning);
        emit dailyFinished(outcome.error);
        return;
    }
    emit dailyFinished(QString());
    if (outcome.goodCopy.isEmpty()) {
        Message::show(QStringLiteral("数据文件“%1”已损坏（%2），也没有找到完好的备份。\n请不要再录入数据，并与维护人员联系。")
                          .arg(native(m_dataFile), outcome.problem),
                      QStringLiteral("数据检查"), Message::Icon::Error);
        return;
    }
    const QString when = QFileInfo(outcome.goodCopy).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (Message::askYesDefaultNo(QStringLiteral("数据文件“%1”已损坏（%2）。\n最新的完好备份是“%3”（%4）。\n现在用它恢复数据吗？")
                                     .arg(native(m_dataFile), outcome.problem, native(outcome.goodCopy), when),
                                 QStringLiteral("数据检查"), Message::Icon::Warning))
        restoreFrom(outcome.goodCopy, false);
}

bool DataBackup::backupTo(const QString& path)
{
    if (!onServer() && FileIdentity::same(path, m_dataFile))
        throw AppError(QStringLiteral("不能备份到当前数据文件本身。"));
    const QString file = m_dataFile;
    const QString url = m_serverUrl;
    const ProgressWait::Outcome outcome =
        ProgressWait::run(m_window, kCaptionBackup, QStringLiteral("正在备份数据到“%1”…").arg(native(path)),
                          [file, url, path](SqliteBackup::Job& job) {
                              if (url.isEmpty())
                                  SqliteBackup::copyFile(file, path, &job);
                              else
                                  ServerDump::dump(url, path, &job);
                          });
    if (!outcome.error.isEmpty())
        throw AppError(outcome.error);
    return !outcome.cancelled;
}

void DataBackup::reopenAfter(const std::function<void()>& change)
{
    // Master first, so the details follow it when they open again.
    Dataset* const datasets[] = {m_data.ADODataSet1, m_data.ADODataSet2, m_data.drivers, m_data.ADODataSet3,
                                 m_data.ADODataSet4, m_data.ADODataSet5, m_data.carowner, m_data.dqsql,
                                 m_data.ADOQuery1};
    std::vector<Dataset*> wereOpen;
    for (Dataset* dataset : datasets) {
        if (dataset->isOpen()) {
            dataset->checkBrowseMode();
            wereOpen.push_back(dataset);
        }
    }
    for (auto it = wereOpen.rbegin(); it != wereOpen.rend(); ++it)
        (*it)->close();
    QString error;
    try {
        change();
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    for (Dataset* dataset : wereOpen)
        dataset->open();
    if (!error.isEmpty())
        throw AppError(error);
}

bool DataBackup::writeLockFree()
{
    const QString file = m_dataFile;
    bool held = false;
    const auto glance = [&file, &held](SqliteBackup::Job&) { held = SqliteBackup::writeLockHeld(file, kLockGlanceMs); };
    ProgressWait::Outcome waited = ProgressWait::run(m_window, kCaptionRestore, QStringLiteral("正在恢复数据…"), glance);
    while (held && waited.error.isEmpty()) {
        // 是 waits for the other program and then replaces the data: 否 is the default.
        if (!Message::askYesDefaultNo(
                QStringLiteral("数据文件“%1”正被另一个程序使用（例如另一个出租车管理或导入老版本数据的程序正在保存），现在无法恢复。\n"
                               "要等它用完后再恢复吗？选“否”就停止恢复，数据不会改动。")
                    .arg(native(file)),
                kCaptionRestore, Message::Icon::Warning))
            return false;
        waited = ProgressWait::run(m_window, kCaptionRestore, QStringLiteral("正在等待另一个程序用完数据文件“%1”…").arg(native(file)),
                                   [&file, &held](SqliteBackup::Job& job) {
                                       QElapsedTimer clock;
                                       clock.start();
                                       do {
                                           if (job.stopped())
                                               throw SqliteBackup::Cancelled();
                                           held = SqliteBackup::writeLockHeld(file, kLockGlanceMs);
                                       } while (held && clock.elapsed() < SqliteBackup::lockWaitMs);
                                   });
        if (waited.cancelled)
            return false;
    }
    return true;
}

bool DataBackup::restoreFrom(const QString& path, bool ask)
{
    if (m_busy)
        return false;
    m_busy = true;
    const struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_busy};
    if (onServer())
        return restoreServerFrom(path, ask);

    const QString name = native(path);
    // By identity, not by name: the same file through a link or another folder name is refused
    // at once (reading a file into itself would wait for its own lock).
    if (FileIdentity::same(path, m_dataFile)) {
        Message::show(QStringLiteral("不能用当前数据文件本身恢复。"), kCaptionRestore, Message::Icon::Warning);
        return false;
    }
    stopBackground();  // the day's copy reads the file that is about to change

    const BackupFolder copies = folder();
    if (!QDir().mkpath(copies.path())) {
        Message::show(QStringLiteral("无法建立文件夹“%1”，没有恢复。").arg(native(copies.path())), kCaptionRestore,
                      Message::Icon::Error);
        return false;
    }
    // The rows of the chosen file, in a file made from the program's own layout: whatever else
    // the chosen file carries (triggers, views, checks, extra columns) stays behind.
    const QString clean = SqliteBackup::partName(QDir(copies.path()).filePath(QStringLiteral("restore.vhx")));
    const struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } removeClean{clean};
    SqliteBackup::TableCopy copied;
    const ProgressWait::Outcome read =
        ProgressWait::run(m_window, kCaptionRestore, QStringLiteral("正在读取“%1”…").arg(name),
                          [&path, &clean, &copied](SqliteBackup::Job& job) { copied = DataFileCheck::copyInto(path, clean, &job); });
    if (read.cancelled)
        return false;
    if (!read.error.isEmpty()) {
        Message::show(QStringLiteral("“%1”不能用来恢复：%2。\n当前数据没有改动。").arg(name, phrase(read.error)), kCaptionRestore,
                      Message::Icon::Warning);
        return false;
    }

    QString keep = KeptName::firstFree(copies.momentCopy(QDateTime::currentDateTime()));
    if (ask) {
        const auto present = [this](const char* table) {
            return Sql::scalar(m_data.ADOConnection1, QStringLiteral("select count(*) from ") + QString::fromUtf8(table)).toLongLong();
        };
        QString question = QStringLiteral("用“%1”中的 %2 辆车、%3 笔缴费替换现有的 %4 辆车、%5 笔缴费吗？\n当前数据先另存为“%6”。")
                               .arg(name)
                               .arg(copied.rows.value(QStringLiteral("车辆")))
                               .arg(copied.rows.value(QStringLiteral("买费")))
                               .arg(present("车辆"))
                               .arg(present("买费"))
                               .arg(native(keep));
        if (!copied.leftOut.isEmpty())
            question += QStringLiteral("\n文件中的这些列不属于本程序的数据，不会恢复：%1。").arg(copied.leftOut.join(QStringLiteral("、")));
        if (!Message::askYesDefaultNo(question, kCaptionRestore))
            return false;
    }
    if (!writeLockFree())
        return false;

    const QString file = m_dataFile;
    bool keptAside = false;
    ProgressWait::Outcome restored;
    try {
        reopenAfter([&] {
            restored = ProgressWait::run(m_window, kCaptionRestore, QStringLiteral("正在恢复数据…"), [&](SqliteBackup::Job& job) {
                try {
                    keep = SqliteBackup::keepCopy(file, keep, &job);
                } catch (const AppError&) {
                    // A damaged file may not copy page by page; its bytes are still worth keeping.
                    if (!QFile::copy(file, keep))
                        throw;
                }
                keptAside = true;
                // The rows come from the copy; the history of who changed what stays the register's.
                Trail::carryOver(clean, file,
                                 QStringLiteral("从“%1”恢复数据：%2 辆车、%3 笔缴费；原来的数据另存为“%4”")
                                     .arg(name)
                                     .arg(copied.rows.value(QStringLiteral("车辆")))
                                     .arg(copied.rows.value(QStringLiteral("买费")))
                                     .arg(native(keep)));
                SqliteBackup::restoreFile(clean, file, &job);
            });
        });
    } catch (const AppError& e) {
        restored.error = e.text();
    }
    if (onRestored)
        onRestored();
    if (restored.cancelled || !restored.error.isEmpty())
        QFile::remove(keep);  // the data did not change: nothing to keep aside
    if (restored.cancelled)
        return false;
    if (!restored.error.isEmpty()) {
        const QString text = keptAside ? QStringLiteral("恢复失败，当前数据没有改动：\n%1")
                                       : QStringLiteral("无法保留当前数据，没有恢复：\n%1");
        Message::show(text.arg(restored.error), kCaptionRestore, Message::Icon::Error);
        return false;
    }
    Message::show(QStringLiteral("数据已从“%1”恢复。\n原来的数据保存在“%2”。").arg(name, native(keep)), kCaptionRestore,
                  Message::Icon::Information);
    return true;
}

bool DataBackup::restoreServerFrom(const QString& path, bool ask)
{
    const QString name = native(path);
    stopBackground();  // a copy of the register being replaced would be of no use

    ServerRestore::Loaded loaded;
    const QString url = m_serverUrl;
    const ProgressWait::Outcome read =
        ProgressWait::run(m_window, kCaptionRestore, QStringLiteral("正在把“%1”读入数据库服务器…").arg(name),
                          [&url, &path, &loaded](SqliteBackup::Job& job) { loaded = ServerRestore::load(url, path, &job); });
    if (read.cancelled)
        return false;
    if (!read.error.isEmpty()) {
        Message::show(QStringLiteral("“%1”不能用来恢复：\n%2\n数据库服务器上的数据没有改动。").arg(name, read.error), kCaptionRestore,
                      Message::Icon::Warning);
        return false;
    }
    const auto dropLoaded = [&url, &loaded] {
        try {
            ServerRestore::discard(url, loaded.database);
        } catch (const std::exception& e) {
            qWarning("the restore's database %s stays: %s", qPrintable(loaded.database), e.what());
        }
    };

    const BackupFolder copies = folder();
    QString keep = KeptName::firstFree(copies.momentCopy(QDateTime::currentDateTime()));
    if (ask) {
        const QSqlDatabase& db = m_data.ADOConnection1;
        const auto present = [&db](const char* table) {
            return Sql::scalar(db, QStringLiteral("select count(*) from ") + QString::fromUtf8(table)).toLongLong();
        };
        const ServerRestore::Since lost = ServerRestore::since(db, loaded.taken);
        const QString taken = loaded.taken.isValid()
            ? QStringLiteral("（%1 的备份）").arg(loaded.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm")))
            : QString();
        const QString question =
            QStringLiteral("用“%1”%2中的 %3 辆车、%4 笔缴费替换数据库服务器上现有的 %5 辆车、%6 笔缴费吗？\n"
                           "备份之后还有 %7 笔缴费、%8 处修改将会丢失。\n现有数据先另存为“%9”。\n"
                           "其他电脑上的出租车管理会断开与服务器的连接；它们的下一步操作不会保存，并告诉操作员数据已恢复、"
                           "请核对最近的缴费后重做那一步。")
                .arg(name, taken)
                .arg(loaded.rows.value(QStringLiteral("车辆")))
                .arg(loaded.rows.value(QStringLiteral("买费")))
                .arg(present("车辆"))
                .arg(present("买费"))
                .arg(lost.payments)
                .arg(lost.changes)
                .arg(native(keep));
        if (!Message::askYesDefaultNo(question, kCaptionRestore)) {
            dropLoaded();
            return false;
        }
    }
    if (!QDir().mkpath(copies.path())) {
        dropLoaded();
        Message::show(QStringLiteral("无法建立文件夹“%1”，没有恢复。").arg(native(copies.path())), kCaptionRestore,
                      Message::Icon::Error);
        return false;
    }

    bool replaced = false;
    ProgressWait::Outcome restored;
    try {
        reopenAfter([&] {
            // The register is renamed only while nobody, this program included, is connected.
            QSqlDatabase link = m_data.ADOConnection1;
            link.close();
            restored = ProgressWait::run(m_window, kCaptionRestore, QStringLiteral("正在恢复数据…"), [&](SqliteBackup::Job& job) {
                keep = ServerDump::dumpKept(url, keep, &job);
                if (job.stopped())
                    throw SqliteBackup::Cancelled();
                ServerRestore::replace(url, loaded.database,
                                       QStringLiteral("从“%1”恢复数据；原来的数据另存为“%2”").arg(name, native(keep)));
                replaced = true;
            });
            if (!link.open())
                throw AppError(QStringLiteral("恢复后无法重新连接数据库服务器，请重新运行程序。"));
            // This PC knows of the restore: only the others are told at their next action.
            ServerLink::remember(link);
        });
    } catch (const AppError& e) {
        restored.error = e.text();
    }
    if (onRestored)
        onRestored();
    if (!replaced) {
        dropLoaded();
        QFile::remove(keep);  // the register did not change: nothing to keep aside
    }
    if (restored.cancelled)
        return false;
    if (!restored.error.isEmpty()) {
        const QString text = replaced ? QStringLiteral("数据已恢复，但是：\n%1") : QStringLiteral("恢复失败，数据库服务器上的数据没有改动：\n%1");
        Message::show(text.arg(restored.error), kCaptionRestore, Message::Icon::Error);
        return replaced;
    }
    Message::show(QStringLiteral("数据已从“%1”恢复。\n原来的数据保存在“%2”。").arg(name, native(keep)), kCaptionRestore,
                  Message::Icon::Information);
    return true;
}

void DataBackup::chooseAndBackup()
{
    if (m_busy)
        return;
    QFileDialog dialog(m_window, kCaptionBackup);
    dialog.setObjectName(QStringLiteral("BackupDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(onServer() ? QStringLiteral("数据库备份 (*.dump)") : QStringLiteral("数据文件 (*.vhx)"));
    dialog.setDefaultSuffix(onServer() ? QStringLiteral("dump") : QStringLiteral("vhx"));
    dialog.setDirectory(folder().path());
    dialog.selectFile(QFileInfo(folder().momentCopy(QDateTime::currentDateTime())).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    m_busy = true;
    const struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_busy};
    bool done = false;
    try {
        done = backupTo(path);
    } catch (const AppError& e) {
        Message::show(QStringLiteral("备份失败：\n%1").arg(e.text()), kCaptionBackup, Message::Icon::Error);
        return;
    }
    if (done)
        Message::show(QStringLiteral("数据已备份到“%1”。").arg(native(path)), kCaptionBackup, Message::Icon::Information);
}

void DataBackup::chooseAndRestore()
{
    if (m_busy)
        return;
    QFileDialog dialog(m_window, kCaptionRestore);
    dialog.setObjectName(QStringLiteral("RestoreDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(onServer() ? QStringLiteral("数据库备份 (*.dump);;所有文件 (*)")
                                    : QStringLiteral("数据文件 (*.vhx);;所有文件 (*)"));
    dialog.setDirectory(folder().path());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    restoreFrom(dialog.selectedFiles().first());
}
