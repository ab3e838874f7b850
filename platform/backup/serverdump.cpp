// SPDX-License-Identifier: GPL-2.0-or-later
#include "serverdump.h"

#include "engine.h"
#include "keptname.h"
#include "serverconnection.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace ServerDump {

namespace {

// What a run may send back: a table of contents of a real register is a few hundred lines.
constexpr qint64 maxOutput = 16 * 1024 * 1024;
constexpr qint64 maxErrors = 64 * 1024;
// One row of a register's table as COPY text: a long note or a picture's path stays far below.
constexpr qint64 maxLine = 64 * 1024 * 1024;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void missingTool(const QString& tool)
{
    throw AppError(QStringLiteral("本机没有安装 PostgreSQL 的客户端程序 %1，无法备份或恢复数据库服务器上的数据。"
                                  "请安装软件包 postgresql-client 后再试。")
                       .arg(tool));
}

// The tool's own words, last lines first cut to what a message box holds.
QString toolText(const QByteArray& errors)
{
    QString text = QString::fromUtf8(errors).trimmed();
    if (text.size() > 600)
        text = QStringLiteral("…") + text.right(600);
    return text;
}

// Runs `tool` with `arguments` and returns what it wrote to its standard output. The child gets
// English messages (read here, then said in Chinese), a connection time-out, no core file and a
// bounded address space; it is killed when `job` stops or `timeoutMs` pass. Throws AppError
// naming the tool's failure in Chinese with its own text below (`otherwise` for a failure none of
// the known ones), Cancelled when stopped.
// `consume`, when given, is handed what the tool writes as it comes (it takes what it uses from
// the front of the buffer), and nothing is gathered.
QByteArray run(const QString& tool, const QStringList& arguments, SqliteBackup::Job* job, int timeoutMs,
               const QString& otherwise = {}, const std::function<void(QByteArray&)>& consume = {},
               const QString& passwordFile = {})
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        missingTool(tool);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LANGUAGE"));
    if (!passwordFile.isEmpty())
        environment.insert(QStringLiteral("PGPASSFILE"), passwordFile);
    if (!environment.contains(QStringLiteral("PGCONNECT_TIMEOUT")))
        environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    process.setProcessEnvironment(environment);
#ifdef Q_OS_UNIX
    process.setChildProcessModifier([] {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit memory{rlim_t(1) << 30, rlim_t(1) << 30};
        setrlimit(RLIMIT_AS, &memory);
    });
#endif
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        missingTool(tool);

    QByteArray output;
    QByteArray errors;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    bool tooMuch = false;
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(100);
        output += process.readAllStandardOutput();
        if (consume)
            consume(output);
        errors += process.readAllStandardError();
        if (errors.size() > maxErrors)
            errors = errors.right(maxErrors);
        const bool stopped = job && job->stopped();
        timedOut = clock.elapsed() > timeoutMs;
        tooMuch = output.size() > maxOutput;
        if (stopped || timedOut || tooMuch) {
            process.kill();
            process.waitForFinished(5000);
            if (stopped)
                throw SqliteBackup::Cancelled();
            break;
        }
    }
    output += process.readAllStandardOutput();
    if (consume && !timedOut && !tooMuch)
        consume(output);
    errors += process.readAllStandardError();
    if (timedOut)
        throw AppError(QStringLiteral("%1 在 %2 分钟内没有做完，已停止。").arg(tool).arg(timeoutMs / 60000.0, 0, 'g', 2));
    if (tooMuch)
        throw AppError(QStringLiteral("%1 送回的内容过多，已停止。").arg(tool));
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return output;

    const QString text = toolText(errors);
    QString sentence;
    if (text.contains(QLatin1String("server version mismatch")))
        sentence = QStringLiteral("本机的 %1 比数据库服务器的版本旧，无法备份。请安装与服务器同一版本或更新版本的 "
                                  "postgresql-client 后再试。").arg(tool);
    // Archives of every version so far are 1.x; other numbers are a header that is no archive's.
    else if (text.contains(QRegularExpression(QStringLiteral("unsupported version \\(1\\.\\d+\\)"))))
        sentence = QStringLiteral("这个备份是较新版本的 PostgreSQL 做的，本机的 %1 读不了它。请安装更新版本的 "
                                  "postgresql-client 后再试。").arg(tool);
    else if (text.contains(QLatin1String("No space left on device")) || text.contains(QLatin1String("Disk quota exceeded")))
        sentence = QStringLiteral("磁盘已满，备份文件写不下。请删除不需要的文件，腾出磁盘空间后再试。");
    // The server's rules of who may connect from where leave this connection out: no password helps.
    else if (text.contains(QLatin1String("no pg_hba.conf entry")))
        sentence = QStringLiteral("数据库服务器的访问规则（pg_hba.conf）不允许 %1 从本机连接这个数据库，这与密码无关。"
                                  "请管理员在服务器的 pg_hba.conf 中加上需要的一行（见 server.md）后再试。").arg(tool);
    else if (text.contains(QLatin1String("connection to server")) || text.contains(QLatin1String("could not connect")))
        sentence = QStringLiteral("%1 无法连接数据库服务器。请确认服务器已开启、网络畅通，然后再试。").arg(tool);
    else if (!otherwise.isEmpty())
        sentence = otherwise;
    else if (process.exitStatus() != QProcess::NormalExit)
        sentence = QStringLiteral("%1 意外中止了。").arg(tool);
    else
        sentence = QStringLiteral("%1 没有做完（退出码 %2）。").arg(tool).arg(process.exitCode());
    throw AppError(text.isEmpty() ? sentence : sentence + QLatin1Char('\n') + text);
}

} // namespace

namespace {

// Writes pg_dump's archive of `url` under `partial` and reads it back whole, or throws.
void dumpToPart(const QString& url, const QString& partial, const QString& target, SqliteBackup::Job* job)
{
    QFile::remove(partial);
    const Sql::ChildLogin login(url);
    run(QStringLiteral("pg_dump"),
        {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file=") + partial,
         QStringLiteral("--dbname=") + login.url()},
        job, dumpMs, {}, {}, login.passwordFile());
    // Read back before it takes its name: a copy cut short never stands under a backup's name.
    if (contents(partial, job).isEmpty())
        throw AppError(QStringLiteral("备份文件“%1”写好后读不出内容，没有保留。").arg(native(target)));
    SqliteBackup::Engine::throwIfStopped(job);
}

struct RemovePart {
    QString path;
    ~RemovePart() { QFile::remove(path); }
};

} // namespace

void dump(const QString& url, const QString& target, SqliteBackup::Job* job)
{
    const QString partial = SqliteBackup::partName(target);
    const RemovePart remove{partial};
    dumpToPart(url, partial, target, job);
    std::error_code error;
    // A rename within one folder replaces the target in one step.
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        throw AppError(QStringLiteral("无法把备份文件改名为“%1”：%2。")
                           .arg(native(target), QString::fromLocal8Bit(error.message().c_str())));
}

QString dumpKept(const QString& url, const QString& wanted, SqliteBackup::Job* job)
{
    const QString partial = SqliteBackup::partName(wanted);
    const RemovePart remove{partial};
    dumpToPart(url, partial, wanted, job);
    return KeptName::take(partial, wanted);
}

Listing list(const QString& archive, SqliteBackup::Job* job)
{
    const QByteArray output = run(QStringLiteral("pg_restore"), {QStringLiteral("--list"), QStringLiteral("--file=-"), archive},
                                  job, listMs, QStringLiteral("它不是数据库服务器的备份文件，或已损坏。"));
    // ";     Archive created at 2027-01-04 09:30:15 CST": the time of this computer's zone.
    static const QRegularExpression created(QStringLiteral("^;\\s+Archive created at (\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})"));
    Listing listing;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch match = created.match(line); match.hasMatch())
            listing.created = QDateTime::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')))
            listing.entries << line;
    }
    return listing;
}

QStringList contents(const QString& archive, SqliteBackup::Job* job)
{
    return list(archive, job).entries;
}

QString tableDataEntry(const QStringList& contents, const QString& table)
{
    // "<id>; <table oid> <oid> TABLE DATA <schema> <name> <owner>"
    const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ TABLE DATA public %1 \\S*$")
                                       .arg(QRegularExpression::escape(table)));
    for (const QString& line : contents)
        if (entry.match(line).hasMatch())
            return line;
    return {};
}

void readEntries(const QString& archive, const QStringList& entries, const std::function<void(const QByteArray&)>& line,
                 SqliteBackup::Job* job)
{
    QTemporaryFile list(QDir::temp().filePath(QStringLiteral("taxi-restore-XXXXXX.list")));
    if (!list.open() || list.write((entries.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0 || !list.flush())
        throw AppError(QStringLiteral("无法写临时文件“%1”。").arg(native(list.fileName())));
    // pg_restore only writes the entries out as text here; nothing of it reaches a server.
    const auto lines = [&line](QByteArray& output) {
        qsizetype start = 0;
        for (qsizetype end; (end = output.indexOf('\n', start)) >= 0; start = end + 1)
            line(QByteArray::fromRawData(output.constData() + start, end - start));
        output.remove(0, start);
        if (output.size() > maxLine)
            throw AppError(QStringLiteral("备份中的一行数据过长，不是本程序的数据，没有装入。"));
    };
    run(QStringLiteral("pg_restore"),
        {QStringLiteral("--data-only"), QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
         QStringLiteral("--use-list=") + list.fileName(), QStringLiteral("--file=-"), archive},
        job, restoreMs, QStringLiteral("备份中的数据与本程序的数据表不符，没有装入。"), lines);
}

} // namespace ServerDump
