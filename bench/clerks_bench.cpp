// SPDX-License-Identifier: GPL-2.0-or-later
// Ten clerks at once on the server, the server restarted once in the middle. Each clerk is a
// thread with the program's data module of its own (its own connection), paying fees with the fee
// payment's booking (storeFeePayment) and editing vehicles through the vehicle dataset's post, on
// a register of 500 taxis, for the given time. Every fifth action sends again a payment some clerk
// had confirmed. At the end the register is read back and checked: each confirmed payment stored
// exactly once, none that failed stored, each payment sent again refused, each vehicle holding
// its last confirmed edit, each clerk working again after the restart. Printed: payments and edits
// per second and the 95th percentile of a payment's time, before, during and after the restart.
//   TAXI_BENCH_SERVER=postgresql://… clerks_bench --restart "COMMAND" [--seconds S] [--clerks N] [--vehicles V]
// COMMAND restarts the server (run by /bin/sh half-way through), for the cluster of
// scripts/pg-cluster.sh in DIR: "runuser -u nobody -- pg_ctl -D DIR/data -l DIR/server.log -w -m fast restart"
// (without runuser when not root). The register is a fresh copy of a demonstration database.
#include "benchdata.h"
#include "benchserver.h"
#include "data1.h"
#include "errors.h"
#include "feepayment.h"
#include "serverconnection.h"
#include "sql.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QProcess>
#include <QSqlQuery>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const QString kFeeKind = QStringLiteral("负载测试");
const QDate kStart(2030, 1, 1);
// How long a clerk takes to read a message that something failed before going on.
constexpr std::chrono::milliseconds kReadingTheMessage(500);

enum class Period { Before, During, After };
const char* const kPeriodNames[] = {"before", "during", "after"};

// Each payment of a run has an amount of its own: the clerk's count of actions in yuan, the
// clerk's number in 分.
struct Payment {
    QString plate;
    qint64 fen;
    FeePayment booking() const
    {
        return {plate, kFeeKind, kStart, kStart.addDays(30),
                QStringLiteral("%1.%2").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'))};
    }
};

struct Edit {
    QString plate;
    QString colour;
    Clock::time_point began; // before the row is read for the edit
    Clock::time_point confirmed;
};

// What all clerks found, gathered under one lock.
struct Findings {
    std::mutex lock;
    std::vector<Payment> confirmed;
    std::vector<Payment> failed;
    std::vector<Payment> resentStored; // a payment sent again was stored again
    std::vector<Edit> confirmedEdits;
    QStringList failedColours;
    QStringList refusedColours; // edits refused for another clerk's change
    qint64 resentRefused = 0;
    qint64 newRefused = 0; // a new payment taken for one already stored
    qint64 conflicts = 0;
    QStringList errors; // distinct error texts, for the report
    // Per period: payments confirmed, edits confirmed, failures, payment times in ms.
    qint64 payments[3] = {};
    qint64 edits[3] = {};
    qint64 failures[3] = {};
    std::vector<double> paymentMs[3];
    std::vector<Clock::time_point> lastSuccess; // by clerk
};

struct Timeline {
    Clock::time_point start;
    std::atomic<qint64> restartBeganNs{-1};
    std::atomic<qint64> restartEndedNs{-1};
    std::chrono::seconds settle{10};
    Period periodOf(Clock::time_point t) const
    {
        const qint64 ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t - start).count();
        const qint64 began = restartBeganNs, ended = restartEndedNs;
        if (began < 0 || ns < began)
            return Period::Before;
        if (ended < 0 || ns < ended + std::chrono::duration_cast<std::chrono::nanoseconds>(settle).count())
            return Period::During;
        return Period::After;
    }
};

void noteError(Findings& f, const std::exception& e)
{
    const QString text = QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0);
    if (!f.errors.contains(text) && f.errors.size() < 20)
        f.errors << text;
}

void clerk(int number, const QString& url, const QStringList& plates, Clock::time_point end, Timeline& timeline,
           Findings& findings)
{
    std::mt19937 random(1234 + number);
    std::unique_ptr<TData1> data;
    qint64 count = 0;
    while (Clock::now() < end) {
        ++count;
        bool failedNow = false;
        try {
            if (!data) {
                data = std::make_unique<TData1>(url);
                // The bench counts what a clerk would be told.
                data->ADODataSet1->onEditError = nullptr;
            }
            const bool resend = count % 5 == 0;
            const bool pay = !resend && random() % 10 < 7;
            if (pay) {
                const Payment payment{plates[int(random() % plates.size())], count * 100 + number + 1};
                const Clock::time_point began = Clock::now();
                FeeStored stored = FeeStored::NotKept;
                try {
                    stored = storeFeePayment(data->ADOConnection1, payment.booking());
                } catch (const std::exception& e) {
                    std::lock_guard<std::mutex> l(findings.lock);
                    findings.failed.push_back(payment);
                    ++findings.failures[int(timeline.periodOf(began))];
                    noteError(findings, e);
                    failedNow = true;
                }
                if (failedNow) {
                    std::this_thread::sleep_for(kReadingTheMessage);
                    continue;
                }
                const Clock::time_point ended = Clock::now();
                std::lock_guard<std::mutex> l(findings.lock);
                if (stored == FeeStored::Stored) {
                    findings.confirmed.push_back(payment);
                    const int p = int(timeline.periodOf(began));
                    ++findings.payments[p];
                    findings.paymentMs[p].push_back(std::chrono::duration<double, std::milli>(ended - began).count());
                    findings.lastSuccess[number] = ended;
                } else {
                    ++findings.newRefused;
                }
            } else if (resend) {
                Payment again;
                {
                    std::lock_guard<std::mutex> l(findings.lock);
                    if (findings.confirmed.empty())
                        continue;
                    again = findings.confirmed[random() % findings.confirmed.size()];
                }
                const FeeStored stored = storeFeePayment(data->ADOConnection1, again.booking());
                std::lock_guard<std::mutex> l(findings.lock);
                if (stored == FeeStored::AlreadyStored)
                    ++findings.resentRefused;
                else
                    findings.resentStored.push_back(again);
            } else {
                Dataset& vehicles = *data->ADODataSet1;
                const QString plate = plates[int(random() % plates.size())];
                const QString colour = QStringLiteral("色%1-%2").arg(number).arg(count);
                const Clock::time_point began = Clock::now();
                bool refused = false;
                try {
                    if (!vehicles.locate(QStringLiteral("车号"), plate))
                        throw AppError(QStringLiteral("no vehicle ") + plate);
                    vehicles.edit();
                    vehicles.setFieldValue(QStringLiteral("颜色"), colour);
                    vehicles.post();
                } catch (const std::exception& e) {
                    if (vehicles.isEditing())
                        vehicles.cancel();
                    std::lock_guard<std::mutex> l(findings.lock);
                    // Refused because another clerk changed the row first: nothing stored, as told.
                    refused = QString::fromUtf8(e.what()).startsWith(QStringLiteral("更新出错!"));
                    if (refused) {
                        ++findings.conflicts;
                        findings.refusedColours << colour;
                    } else {
                        findings.failedColours << colour;
                        ++findings.failures[int(timeline.periodOf(began))];
                        noteError(findings, e);
                        failedNow = true;
                    }
                }
                if (failedNow)
                    std::this_thread::sleep_for(kReadingTheMessage);
                if (failedNow || refused)
                    continue;
                const Clock::time_point confirmed = Clock::now();
                std::lock_guard<std::mutex> l(findings.lock);
                findings.confirmedEdits.push_back({plate, colour, began, confirmed});
                ++findings.edits[int(timeline.periodOf(began))];
                findings.lastSuccess[number] = Clock::now();
            }
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> l(findings.lock);
            ++findings.failures[int(timeline.periodOf(Clock::now()))];
            noteError(findings, e);
            failedNow = true;
        }
        // A clerk told that something failed reads the message before trying again.
        if (failedNow)
            std::this_thread::sleep_for(kReadingTheMessage);
    }
    data.reset();
}

double percentile95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(values.size() * 0.95))];
}

// A fresh copy of the demonstration register for this run.
QString freshRegister(const QString& server, int vehicles)
{
    const QString demo = benchServerDatabase(server, vehicles, vehicles * 120);
    const QString name = QStringLiteral("bench_clerks");
    {
        QSqlDatabase db = Sql::openServer(server, QStringLiteral("clerks-admin"));
        Sql::exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        Sql::exec(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, QUrl(demo).path().mid(1)));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("clerks-admin"));
    return withDatabase(server, name);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption seconds("seconds", "length of the run", "S", "180");
    const QCommandLineOption clerks("clerks", "clerks at once", "N", "10");
    const QCommandLineOption vehicles("vehicles", "taxis", "V", "500");
    const QCommandLineOption restart("restart", "shell command that restarts the server", "COMMAND");
    parser.addHelpOption();
    parser.addOptions({seconds, clerks, vehicles, restart});
    parser.process(app);
    const QString server = qEnvironmentVariable("TAXI_BENCH_SERVER");
    if (server.isEmpty() || parser.value(restart).isEmpty())
        qFatal("TAXI_BENCH_SERVER and --restart are needed (see the head of clerks_bench.cpp)");
    const int clerkCount = parser.value(clerks).toInt();
    const QString url = freshRegister(server, parser.value(vehicles).toInt());

    QStringList plates;
    {
        QSqlDatabase db = Sql::openServer(url, QStringLiteral("clerks-check"));
        QSqlQuery q = Sql::exec(db, QStringLiteral("select 车号 from 车辆"));
        while (q.next())
            plates << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("clerks-check"));

    Findings findings;
    findings.lastSuccess.resize(clerkCount);
    Timeline timeline;
    timeline.start = Clock::now();
    const Clock::time_point end = timeline.start + std::chrono::seconds(parser.value(seconds).toInt());
    std::vector<std::thread> threads;
    for (int i = 0; i < clerkCount; ++i)
        threads.emplace_back([&, i] { clerk(i, url, plates, end, timeline, findings); });

    std::this_thread::sleep_until(timeline.start + (end - timeline.start) / 2);
    const auto sinceStart = [&] { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - timeline.start).count(); };
    timeline.restartBeganNs = sinceStart();
    const int restartCode = QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), parser.value(restart)});
    timeline.restartEndedNs = sinceStart();
    const Clock::time_point restarted = Clock::now();
    for (std::thread& t : threads)
        t.join();
    const double total = std::chrono::duration<double>(Clock::now() - timeline.start).count();

    // The register read back.
    QHash<qint64, int> stored; // amount in 分 → rows of this run's fee kind
    QHash<QString, QString> colours;
    {
        QSqlDatabase db = Sql::openServer(url, QStringLiteral("clerks-check"));
        QSqlQuery q = Sql::exec(db, QStringLiteral("select 金额 from 买费 where 费别 = ?"), {kFeeKind});
        while (q.next())
            ++stored[std::llround(q.value(0).toDouble() * 100)];
        QSqlQuery v = Sql::exec(db, QStringLiteral("select 车号, 颜色 from 车辆"));
        while (v.next())
            colours.insert(v.value(0).toString(), v.value(1).toString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("clerks-check"));

    int lost = 0, doubled = 0, failedStored = 0, wrongEdits = 0, failedEditsStored = 0, stuck = 0;
    for (const Payment& p : findings.confirmed) {
        lost += stored.value(p.fen) == 0;
        doubled += stored.value(p.fen) > 1;
    }
    for (const Payment& p : findings.failed)
        failedStored += stored.value(p.fen) > 0;
    // A vehicle holds one of its confirmed edits, and no confirmed edit of it began after that one
    // was confirmed: that later one read the row after it and was stored over it.
    QHash<QString, std::vector<const Edit*>> editsOf;
    for (const Edit& e : findings.confirmedEdits)
        editsOf[e.plate].push_back(&e);
    for (auto it = editsOf.cbegin(); it != editsOf.cend(); ++it) {
        const QString held = colours.value(it.key());
        const auto last = std::find_if(it->begin(), it->end(), [&](const Edit* e) { return e->colour == held; });
        wrongEdits += last == it->end()
            || std::any_of(it->begin(), it->end(), [&](const Edit* e) { return e->began > (*last)->confirmed; });
    }
    QSet<QString> held;
    for (const QString& c : std::as_const(colours))
        held.insert(c);
    for (const QString& c : findings.failedColours + findings.refusedColours)
        failedEditsStored += held.contains(c);
    for (const Clock::time_point& t : findings.lastSuccess)
        stuck += t <= restarted;

    const double restartS = timeline.restartBeganNs / 1e9, restartEndS = timeline.restartEndedNs / 1e9;
    const double spans[3] = {restartS, restartEndS + timeline.settle.count() - restartS,
                             total - restartEndS - timeline.settle.count()};
    std::printf("%d clerks, %d taxis, %.0f s; restart at %.1f s took %.1f s (exit %d); 'during' runs %lld s past it\n",
                clerkCount, int(plates.size()), total, restartS, restartEndS - restartS, restartCode,
                qint64(timeline.settle.count()));
    std::printf("%-8s %8s %10s %10s %8s %10s %12s\n", "period", "seconds", "payments/s", "edits/s", "failed", "payments",
                "p95 ms");
    for (int p = 0; p < 3; ++p)
        std::printf("%-8s %8.1f %10.1f %10.1f %8lld %10lld %12.1f\n", kPeriodNames[p], spans[p], findings.payments[p] / spans[p],
                    findings.edits[p] / spans[p], findings.failures[p], findings.payments[p], percentile95(findings.paymentMs[p]));
    std::printf("payments confirmed %zu, failed %zu, sent again and refused %lld, new ones refused %lld; edits confirmed %zu, "
                "refused for another clerk's change %lld, failed %lld\n",
                findings.confirmed.size(), findings.failed.size(), findings.resentRefused, findings.newRefused,
                findings.confirmedEdits.size(), findings.conflicts, qint64(findings.failedColours.size()));
    for (const QString& e : std::as_const(findings.errors))
        std::printf("  error seen: %s\n", qPrintable(e));
    const bool ok = lost == 0 && doubled == 0 && findings.newRefused == 0 && failedStored == 0 && findings.resentStored.empty() && wrongEdits == 0
        && failedEditsStored == 0 && stuck == 0;
    std::printf("check: confirmed lost %d, stored twice %d, failed but stored %d, sent again and stored %zu, vehicles "
                "without their last edit %d, failed or refused edits stored %d, clerks without success after the restart %d: %s\n",
                lost, doubled, failedStored, findings.resentStored.size(), wrongEdits, failedEditsStored, stuck,
                ok ? "PASSED" : "FAILED");
    return ok ? 0 : 1;
}
