#include "databackup.h"

#include <QCursor>
#include "busycursor.h"
#include "data1.h"
#include "datafilecheck.h"
#include "errors.h"
#include "messages.h"
#include "sqlitebackup.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString kCaptionBackup = QStringLiteral("备份数据");
const QString kCaptionRestore = QStringLiteral("恢复数据");
} // namespace

DataBackup::DataBackup(TData1& data, QWidget* window)
    : QObject(window), m_data(data), m_window(window), m_dataFile(data.onServer() ? QString() : SqliteBackup::fileOf(data.ADOConnection1))
{
}

DataBackup::~DataBackup()
{
    if (m_background)
        m_background->wait();
}

QString DataBackup::runInWorker(const std::function<void()>& work)
{
    QString error;
    QThread* thread = QThread::create([&work, &error] {
        try {
            work();
        } catch (const std::exception& e) {
            error = errorText(e);
        }
    });
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // Input goes nowhere meanwhile; the clock and repaints go on.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    delete thread;
    return error;
}

void DataBackup::afterLogin()
{
    if (m_background)
        return;
    const QString file = m_dataFile;
    const BackupFolder copies = folder();
    auto problem = std::make_shared<QString>();
    auto goodCopy = std::make_shared<QString>();
    m_background = QThread::create([file, copies, problem, goodCopy] {
        *problem = SqliteBackup::integrityProblem(file);
        if (problem->isEmpty())
            return;
        for (const QString& copy : copies.dailyCopies()) {
            if (DataFileCheck::problem(copy).isEmpty()) {
                *goodCopy = copy;
                return;
            }
        }
    });
    connect(m_background, &QThread::finished, this, [this, problem, goodCopy] {
        m_background->deleteLater();
        m_background = nullptr;
        startCheckFinishedOnGui(*problem, *goodCopy);
    });
    // Reading the whole file takes seconds for a large register: only time no window wants.
    m_background->start(QThread::IdlePriority);
}

void DataBackup::startCheckFinishedOnGui(const QString& problem, const QString& goodCopy)
{
    emit startCheckFinished(problem);
    if (problem.isEmpty()) {
        startDaily();
        return;
    }
    // A damaged file is not copied: the day's copy would push a good one out of the folder.
    if (goodCopy.isEmpty()) {
        Message::show(QStringLiteral("数据文件“%1”已损坏（%2），也没有找到完好的备份。\n请不要再录入数据，并与维护人员联系。")
                          .arg(QDir::toNativeSeparators(m_dataFile), problem),
                      QStringLiteral("数据检查"), Message::Icon::Error);
        return;
    }
    const QString when = QFileInfo(goodCopy).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (Message::askYesNo(QStringLiteral("数据文件“%1”已损坏（%2）。\n最新的完好备份是“%3”（%4）。\n现在用它恢复数据吗？")
                              .arg(QDir::toNativeSeparators(m_dataFile), problem,
                                   QDir::toNativeSeparators(goodCopy), when),
                          QStringLiteral("数据检查"), Message::Icon::Warning))
        restoreFrom(goodCopy, false);
}

void DataBackup::startDaily()
{
    const BackupFolder copies = folder();
    const QString target = copies.dailyCopy(QDate::currentDate());
    if (m_background || QFileInfo::exists(target)) {
        emit dailyFinished(QString());
        return;
    }
    const QString file = m_dataFile;
    auto error = std::make_shared<QString>();
    m_background = QThread::create([file, copies, target, error] {
        try {
            if (!QDir().mkpath(copies.path()))
                throw AppError(QStringLiteral("无法建立文件夹“%1”。").arg(copies.path()));
            SqliteBackup::copyFile(file, target);
            copies.keepNewest(keptCopies);
        } catch (const std::exception& e) {
            *error = errorText(e);
        }
    });
    connect(m_background, &QThread::finished, this, [this, error] {
        m_background->deleteLater();
        m_background = nullptr;
        if (!error->isEmpty())
            Message::show(QStringLiteral("自动备份没有完成：\n%1").arg(*error), kCaptionBackup, Message::Icon::Warning);
        emit dailyFinished(*error);
    });
    m_background->start(QThread::LowPriority);
}

void DataBackup::backupTo(const QString& path)
{
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(m_dataFile).absoluteFilePath())
        throw AppError(QStringLiteral("不能备份到当前数据文件本身。"));
    BusyCursor busy;
    const QString file = m_dataFile;
    const QString error = runInWorker([file, path] { SqliteBackup::copyFile(file, path); });
    if (!error.isEmpty())
        throw AppError(error);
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

bool DataBackup::restoreFrom(const QString& path, bool ask)
{
    if (m_busy)
        return false;
    m_busy = true;
    const struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_busy};

    if (m_background)
        m_background->wait();  // the day's copy reads the file that is about to change
    const QString name = QDir::toNativeSeparators(path);
    if (QFileInfo(path).absoluteFilePath() == QFileInfo(m_dataFile).absoluteFilePath()) {
        Message::show(QStringLiteral("不能用当前数据文件本身恢复。"), kCaptionRestore, Message::Icon::Warning);
        return false;
    }
    QString problem;
    {
        BusyCursor busy;
        problem = DataFileCheck::problem(path);
    }
    if (!problem.isEmpty()) {
        Message::show(QStringLiteral("“%1”不能用来恢复：%2。\n当前数据没有改动。").arg(name, problem), kCaptionRestore,
                      Message::Icon::Warning);
        return false;
    }
    const BackupFolder copies = folder();
    const QString keep = copies.momentCopy(QDateTime::currentDateTime());
    if (ask && !Message::askYesNo(QStringLiteral("用“%1”替换当前数据吗？\n当前数据先另存为“%2”。")
                                      .arg(name, QDir::toNativeSeparators(keep)),
                                  kCaptionRestore))
        return false;

    BusyCursor busy;
    const QString file = m_dataFile;
    QString error = runInWorker([file, copies, keep] {
        QDir().mkpath(copies.path());
        try {
            SqliteBackup::copyFile(file, keep);
        } catch (const AppError&) {
            // A damaged file may not copy page by page; its bytes are still worth keeping.
            if (!QFile::copy(file, keep))
                throw;
        }
    });
    if (!error.isEmpty()) {
        Message::show(QStringLiteral("无法保留当前数据，没有恢复：\n%1").arg(error), kCaptionRestore, Message::Icon::Error);
        return false;
    }
    try {
        reopenAfter([this, path] { SqliteBackup::restoreInto(m_data.ADOConnection1, path); });
    } catch (const AppError& e) {
        Message::show(QStringLiteral("恢复失败：\n%1").arg(e.text()), kCaptionRestore, Message::Icon::Error);
        if (onRestored)
            onRestored();
        return false;
    }
    if (onRestored)
        onRestored();
    Message::show(QStringLiteral("数据已从“%1”恢复。\n原来的数据保存在“%2”。").arg(name, QDir::toNativeSeparators(keep)),
                  kCaptionRestore, Message::Icon::Information);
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
    dialog.setNameFilter(QStringLiteral("数据文件 (*.vhx)"));
    dialog.setDefaultSuffix(QStringLiteral("vhx"));
    dialog.setDirectory(folder().path());
    dialog.selectFile(QFileInfo(folder().momentCopy(QDateTime::currentDateTime())).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    m_busy = true;
    try {
        backupTo(path);
    } catch (const AppError& e) {
        m_busy = false;
        Message::show(QStringLiteral("备份失败：\n%1").arg(e.text()), kCaptionBackup, Message::Icon::Error);
        return;
    }
    m_busy = false;
    Message::show(QStringLiteral("数据已备份到“%1”。").arg(QDir::toNativeSeparators(path)), kCaptionBackup,
                  Message::Icon::Information);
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
    dialog.setNameFilter(QStringLiteral("数据文件 (*.vhx);;所有文件 (*)"));
    dialog.setDirectory(folder().path());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    restoreFrom(dialog.selectedFiles().first());
}
