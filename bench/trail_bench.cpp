// SPDX-License-Identifier: GPL-2.0-or-later
// A payment booked by the program's own code (storeFeePayment) with the register's record of
// changes (操作记录) on, against the same payment on the register without it, on data.vhx and,
// when TAXI_TEST_SERVER names a server, on the server. Both sides record who took the payment
// (缴费经手): a payment records its 经手人 whether or not changes are recorded.
//   trail_bench [--vehicles N] [--fees M[,M…]] [--runs R] [--folder DIR]
// Each run books a batch of payments on each side, the sides taking turns payment by payment;
// the figure of a run is the mean time of its payments.
#include "benchdata.h"
#include "feepayment.h"
#include "serverconnection.h"
#include "serverlayout.h"
#include "sql.h"
#include "trail.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QUuid>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <sched.h>

namespace {

constexpr int kPaymentsPerRun = 100;

QString withDatabase(const QString& url, const QString& name)
{
    static const QRegularExpression parts(QStringLiteral("^(postgres(?:ql)?://[^/?]*)(?:/[^?]*)?(\\?.*)?$"));
    const QRegularExpressionMatch m = parts.match(url);
    return m.captured(1) + QLatin1Char('/') + name + m.captured(2);
}

// The record's triggers gone from a data file, those of 经手人 kept.
void dropTrail(const QSqlDatabase& db)
{
    QStringList names;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select name from sqlite_master where type = 'trigger' and name like '操作记录\\_%' escape '\\'"));
    while (q.next())
        names << q.value(0).toString();
    for (const QString& name : names)
        Sql::exec(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
}

struct Side {
    QString name;
    QSqlDatabase db;
    int next = 0;
    qint64 backend = 0; // the server process serving this side's connection, where local
    double processorMs = 0; // this thread's, summed over the side's payments
};

double threadProcessorMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// `pid` where it is this machine's server process serving database `database`, else 0: a server
// elsewhere has process numbers of its own, which here may name any other program.
qint64 localServerProcess(qint64 pid, const QString& database)
{
    QFile title(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid <= 0 || !title.open(QIODevice::ReadOnly))
        return 0;
    const QString text = QString::fromUtf8(title.readAll());
    return text.startsWith(QLatin1String("postgres:")) && text.contains(QLatin1Char(' ') + database + QLatin1Char(' ')) ? pid : 0;
}

// Processor time of a local server process so far (its scheduler's count, in nanoseconds);
// 0 where it cannot be read. Each side's process works only for that side's payments.
double backendProcessorMs(qint64 pid)
{
    if (pid == 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(0).toDouble() / 1e6;
}

// One payment on one side, its own transaction as at the counter; milliseconds.
double payment(Side& side, const QString& plate)
{
    QElapsedTimer timer;
    const double processor = threadProcessorMs();
    timer.start();
    const QDate start = QDate(1900, 1, 1).addDays(side.next++);
    if (storeFeePayment(side.db, {plate, QStringLiteral("规费"), start, start.addMonths(1), QStringLiteral("321.5")})
        != FeeStored::Stored)
        std::printf("warning: a payment was not stored\n");
    const double ms = timer.nsecsElapsed() / 1e6;
    side.processorMs += threadProcessorMs() - processor;
    return ms;
}

// `swapConnections`, where given, hands each side's connection to the other between runs.
void compare(const QString& label, Side& with, Side& without, int runs, const std::function<void()>& swapConnections = {})
{
    // Each payment pair for the next taxi, as at a counter: one taxi paying again and again would
    // make the check for the same payment read a history growing with every run.
    QStringList plates;
    for (QSqlQuery q = Sql::exec(with.db, QStringLiteral("select 车号 from 车辆 order by 车号")); q.next();)
        plates << q.value(0).toString();
    int nextPlate = 0;
    const qint64 paymentsBefore = Sql::scalar(with.db, QStringLiteral("select count(*) from 买费")).toLongLong();
    const qint64 handlersBefore = Sql::scalar(with.db, QStringLiteral("select count(*) from 缴费经手")).toLongLong();
    // Untimed payments first: each side's caches and prepared statements warm.
    for (int i = 0; i < kPaymentsPerRun / 5; ++i) {
        const QString& plate = plates[nextPlate++ % plates.size()];
        payment(with, plate);
        payment(without, plate);
    }
    std::vector<double> on, off, onProcessor, offProcessor, onThread, offThread;
    for (int r = 0; r < runs; ++r) {
        if (swapConnections && r > 0)
            swapConnections();
        with.processorMs = without.processorMs = 0;
        const double withBackend = backendProcessorMs(with.backend), withoutBackend = backendProcessorMs(without.backend);
        // The sides take turns payment by payment, each going first in every other pair, so the
        // machine's drift (other programs, the disk's flushes) falls on both alike.
        double onMs = 0, offMs = 0;
        for (int i = 0; i < kPaymentsPerRun; ++i) {
            const QString& plate = plates[nextPlate++ % plates.size()];
            if ((r + i) % 2) {
                offMs += payment(without, plate);
                onMs += payment(with, plate);
            } else {
                onMs += payment(with, plate);
                offMs += payment(without, plate);
            }
        }
        on.push_back(onMs / kPaymentsPerRun);
        off.push_back(offMs / kPaymentsPerRun);
        onThread.push_back(with.processorMs / kPaymentsPerRun);
        offThread.push_back(without.processorMs / kPaymentsPerRun);
        onProcessor.push_back((with.processorMs + backendProcessorMs(with.backend) - withBackend) / kPaymentsPerRun);
        offProcessor.push_back((without.processorMs + backendProcessorMs(without.backend) - withoutBackend) / kPaymentsPerRun);
    }
    // Every payment of both sides has its 经手人.
    const auto handled = [&](const char* table) { return Sql::scalar(with.db, QStringLiteral("select count(*) from ") + table).toLongLong(); };
    if (handled("买费") - paymentsBefore != handled("缴费经手") - handlersBefore)
        qFatal("%s: a payment went without its 经手人", qPrintable(label));
    std::printf("%-28s trail on %s ms, off %s ms, ratio %.2f\n", qPrintable(label), qPrintable(spread(on)),
                qPrintable(spread(off)), median(on) / median(off));
    std::printf("%-28s processor%s: on %s ms, off %s ms, ratio %.2f\n", "",
                with.backend ? " (this thread and the server's process)" : "", qPrintable(spread(onProcessor)),
                qPrintable(spread(offProcessor)), median(onProcessor) / median(offProcessor));
    if (with.backend)
        std::printf("%-28s of which this thread: on %s ms, off %s ms\n", "", qPrintable(spread(onThread)), qPrintable(spread(offThread)));
}

Side openFile(const QString& path, const QString& name)
{
    return {name, Sql::openExisting(path, name)};
}

void onFile(const BenchOptions& options, int fees)
{
    const QString source = benchDataFile(options.folder, options.vehicles, fees);
    QDir scratch(options.folder);
    const QString onPath = scratch.filePath(QStringLiteral("trail-on.vhx"));
    const QString offPath = scratch.filePath(QStringLiteral("trail-off.vhx"));
    for (const QString& path : {onPath, offPath}) {
        QFile::remove(path);
        QFile::copy(source, path);
    }
    {
        Side with = openFile(onPath, QStringLiteral("on"));
        Side without = openFile(offPath, QStringLiteral("off"));
        dropTrail(without.db);
        compare(QStringLiteral("data.vhx, %1 fees").arg(fees), with, without, options.runs);
        with.db.close();
        without.db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("on"));
    QSqlDatabase::removeDatabase(QStringLiteral("off"));
    QFile::remove(onPath);
    QFile::remove(offPath);
}

// Puts this thread and the given local server processes on one processor (the last this program
// may use) and returns the mask this thread had, to be given back; empty where that is refused.
// Across two processors the program and its server process hand each statement from one to the
// other, and where the scheduler puts them swung a payment's time by a quarter from pass to pass
// on the test machine; on one processor the time is the two sides' work, the record's included.
std::optional<cpu_set_t> pinTogether(const std::vector<qint64>& processes)
{
    cpu_set_t before;
    if (sched_getaffinity(0, sizeof before, &before) != 0)
        return std::nullopt;
    int last = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before))
            last = cpu;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(last, &one);
    for (const qint64 pid : processes)
        if (pid == 0 || sched_setaffinity(static_cast<pid_t>(pid), sizeof one, &one) != 0)
            return std::nullopt;
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        return std::nullopt;
    return before;
}

void administer(const QString& url, const QString& statement)
{
    {
        QSqlDatabase db = Sql::openServer(url, QStringLiteral("bench-admin"));
        Sql::exec(db, statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-admin"));
}

// On the server both sides book into the same database, each on a connection of its own: the
// side without the record has the register's triggers off for its session only
// (session_replication_role, which needs the owner to be a superuser, as on the test cluster).
// Two databases made alike still differed by up to a third with the triggers off on both.
void onServer(const QString& server, const BenchOptions& options, int fees)
{
    const QString name = QStringLiteral("trail_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    administer(server, QStringLiteral("CREATE DATABASE %1").arg(name));
    ServerLayout::createDatabase(withDatabase(server, name), DemoData::Size{options.vehicles, fees, true, kBenchSpreadMonths});
    administer(withDatabase(server, name), QStringLiteral("VACUUM ANALYZE"));
    // The side without the record still records 经手人, by a trigger of its own doing what the
    // register's does for it; it fires for that side's sessions only (the others have the
    // register's own), and even where the register's triggers are off.
    administer(withDatabase(server, name),
               QStringLiteral("CREATE FUNCTION bench_handler_only() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                              "SET search_path = public, pg_temp AS $body$\nDECLARE\n"
                              "  app text := coalesce(current_setting('application_name', true), '');\nBEGIN\n  ")
                   + Trail::serverHandlerInsert() + QStringLiteral(";\n  RETURN NULL;\nEND\n$body$"));
    administer(withDatabase(server, name),
               QStringLiteral("CREATE TRIGGER bench_handler AFTER INSERT ON 买费 FOR EACH ROW "
                              "WHEN (current_setting('session_replication_role') = 'replica') EXECUTE FUNCTION bench_handler_only()"));
    administer(withDatabase(server, name), QStringLiteral("ALTER TABLE 买费 ENABLE ALWAYS TRIGGER bench_handler"));
    // The database just made is written out now, not while the payments are timed.
    administer(server, QStringLiteral("CHECKPOINT"));
    {
        Side with{QStringLiteral("on"), Sql::openServer(withDatabase(server, name), QStringLiteral("on"))};
        Side without{QStringLiteral("off"), Sql::openServer(withDatabase(server, name), QStringLiteral("off"))};
        Sql::exec(without.db, QStringLiteral("SET session_replication_role = replica"));
        for (Side* side : {&with, &without})
            side->backend = localServerProcess(Sql::scalar(side->db, QStringLiteral("select pg_backend_pid()")).toLongLong(), name);
        const std::optional<cpu_set_t> unpinned = pinTogether({with.backend, without.backend});
        if (!unpinned)
            std::printf("note: the server's processes could not share this program's processor; times swing more\n");
        // The two sides book different days, so neither finds the other's payment already stored.
        without.next = 60000;
        // Two connections doing the same work still differed by up to a quarter from one pass to
        // the next (both with the triggers off): each side takes each connection in every other run.
        const auto swapConnections = [&] {
            std::swap(with.db, without.db);
            std::swap(with.backend, without.backend);
            Sql::exec(with.db, QStringLiteral("SET session_replication_role = origin"));
            Sql::exec(without.db, QStringLiteral("SET session_replication_role = replica"));
        };
        compare(QStringLiteral("server, %1 fees").arg(fees), with, without, options.runs, swapConnections);
        if (unpinned)
            sched_setaffinity(0, sizeof *unpinned, &*unpinned);
        with.db.close();
        without.db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("on"));
    QSqlDatabase::removeDatabase(QStringLiteral("off"));
    administer(server, QStringLiteral("DROP DATABASE %1").arg(name));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption vehicles("vehicles", "taxis", "N", "1000");
    const QCommandLineOption fees("fees", "fee rows, several separated by commas", "M", "10000,100000");
    const QCommandLineOption runs("runs", "runs of each", "R", "7");
    const QCommandLineOption folder("folder", "data folder", "DIR", QDir(app.applicationDirPath()).filePath("../taxi-bench"));
    parser.addHelpOption();
    parser.addOptions({vehicles, fees, runs, folder});
    parser.process(app);
    BenchOptions options{parser.value(vehicles).toInt(), 0, parser.value(runs).toInt(), parser.value(folder)};
    QDir().mkpath(options.folder);
    const QString server = qEnvironmentVariable("TAXI_TEST_SERVER");
    for (const QString& size : parser.value(fees).split(QLatin1Char(','))) {
        onFile(options, size.toInt());
        if (!server.isEmpty())
            onServer(server, options, size.toInt());
    }
    return 0;
}
