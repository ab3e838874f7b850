// SPDX-License-Identifier: GPL-2.0-or-later
// The register on a server across an office network. Each user action (the start to the list, the
// vehicle window, the move to the next vehicle, a payment, each query window) through a relay
// that holds every piece of data 1 ms each way, against the same action on the server's own
// socket; the relay counts what the program sends. Sides alternate which goes first, each warmed
// by one untimed run. Goals: the start over the relay within 1.5 times the direct start, sending at
// most 15 statements over at most 2 connections; no action above 10 statements.
//   TAXI_BENCH_SERVER=postgresql://… roundtrips_bench [--vehicles N] [--fees M] [--runs R]
// TAXI_BENCH_DELAY_US sets another delay each way (microseconds).
// The URL is one scripts/pg-cluster.sh prints (a Unix socket: host=DIR&port=P); the benchmark's
// database is made there once and kept for later runs.
#include "benchdata.h"
#include "benchserver.h"
#include "expiryquery.h"
#include "feepaymentwindow.h"
#include "feerecordswindow.h"
#include "feestatistics.h"
#include "laidupvehicles.h"
#include "latencyrelay.h"
#include "mainwindow.h"
#include "navigator.h"
#include "programfolder.h"
#include "programwindows.h"
#include "tailnumberquery.h"
#include "taxisettings.h"
#include "ticketnumberquery.h"
#include "vehiclewindow.h"
#include "data1.h"

#include "guardedapplication.h"

#include <QApplication>
#include <QDateTime>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <cstdio>
#include <functional>

namespace {

struct Side {
    const char* name;
    QString url;
    QString folder; // office folder of a started program: its settings and list files
    std::unique_ptr<ProgramWindows> program;
};

void writeLines(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(lines.join(QLatin1String("\r\n")).toUtf8());
}

// An installation of its own for a side: settings naming the server, the office's list files.
QString installation(const QString& root, const Side& side, const QString& province)
{
    const QString folder = QDir(root).filePath(QString::fromLatin1(side.name));
    QDir().mkpath(folder);
    writeLines(QDir(folder).filePath(QStringLiteral("settings.ini")),
               {QStringLiteral("[General]"), QStringLiteral("database=") + side.url, QStringLiteral("province=") + province});
    writeLines(QDir(folder).filePath(QStringLiteral("mymc.txt")), {QStringLiteral("规费"), QStringLiteral("管理费")});
    writeLines(QDir(folder).filePath(QStringLiteral("model.txt")), {QStringLiteral("桑塔纳")});
    writeLines(QDir(folder).filePath(QStringLiteral("ticket.txt")), {QStringLiteral("5"), QStringLiteral("10")});
    return folder;
}

// The program's start as a user meets it (taxi_session, as startup_bench runs it): process start
// until every plate is listed.
double startToListed(const QString& session, const Side& side)
{
    QProcess process;
    process.setWorkingDirectory(side.folder);
    QElapsedTimer timer;
    timer.start();
    process.start(session, {QStringLiteral("--settings"), QDir(side.folder).filePath(QStringLiteral("settings.ini"))});
    QByteArray out;
    while (!out.contains("listed") && process.waitForReadyRead(-1))
        out += process.readAllStandardOutput();
    const double ms = timer.nsecsElapsed() / 1e6;
    process.waitForFinished(-1);
    if (!out.contains("listed"))
        qFatal("taxi_session: %s", process.readAllStandardError().constData());
    return ms;
}

// What an action shows modally (the payment's confirmation, the laid-up list) is closed as soon
// as it stands.
void answerModalBoxes()
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    timer->start();
}

void showAndHide(QWidget* window, const std::function<void()>& then = {})
{
    window->show();
    QApplication::processEvents();
    if (then)
        then();
    window->hide();
    QApplication::processEvents();
}

struct Action {
    const char* name;
    std::function<void(Side&, int run)> run;
    std::vector<double> ms[2];
    LatencyRelay::Counts counted;
};

template <typename T>
T* child(QObject* parent, const QString& name = {})
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no %s", T::staticMetaObject.className());
    return found;
}

std::vector<Action> actions(const QString& plateOfFees, qint64 firstAmount)
{
    std::vector<Action> list;
    list.push_back({"车辆明细 (open a vehicle)", [](Side& s, int) { showAndHide(s.program->car); }, {}, {}});
    list.push_back({"next vehicle", [](Side& s, int) {
                        Tcar* car = s.program->car;
                        car->show();
                        QApplication::processEvents();
                        child<Navigator>(car)->button(Navigator::Next)->click();
                        car->hide();
                        QApplication::processEvents();
                    }, {}, {}});
    list.push_back({"车辆缴费 保存 (pay a fee)", [plateOfFees, firstAmount](Side& s, int run) {
                        TForm7* form = s.program->Form7;
                        showAndHide(form, [&] {
                            child<QLineEdit>(form, QStringLiteral("plateEdit"))->setText(plateOfFees);
                            child<QComboBox>(form, QStringLiteral("feeKindBox"))->setEditText(QStringLiteral("管理费"));
                            // A new payment each time: the start of the benchmark, run and side make the amount.
                            const qint64 amount = firstAmount + 2 * (run + 1) + (s.name[0] == 'r' ? 1 : 0);
                            child<QLineEdit>(form, QStringLiteral("amountEdit"))->setText(QString::number(amount));
                            child<QPushButton>(form, QStringLiteral("saveButton"))->click();
                        });
                    }, {}, {}});
    list.push_back({"缴费记录 (fee records)", [](Side& s, int) { showAndHide(s.program->fmoney); }, {}, {}});
    list.push_back({"到期查询 (expiry, one kind)", [](Side& s, int) {
                        Tfdq* form = s.program->fdq;
                        showAndHide(form, [&] {
                            form->ComboBox1->setEditText(QStringLiteral("规费"));
                            form->Button1Click();
                        });
                    }, {}, {}});
    list.push_back({"当天交费车辆 (today's payments)", [](Side& s, int) { showAndHide(s.program->ftoday); }, {}, {}});
    list.push_back({"尾号查询 (tail number)", [](Side& s, int) {
                        TForm4* form = s.program->Form4;
                        showAndHide(form, [&] {
                            form->ComboBox1->setEditText(QStringLiteral("8"));
                            form->Button1Click();
                        });
                    }, {}, {}});
    list.push_back({"报停车辆 (laid-up taxis)", [](Side& s, int) { s.program->Form6->showLaidUpVehicles(); }, {}, {}});
    list.push_back({"车票查询 (ticket number)", [](Side& s, int) {
                        Tcpfind* form = s.program->cpfind;
                        showAndHide(form, [&] {
                            form->ComboBox1->setEditText(QStringLiteral("5"));
                            form->Edit1->setText(QStringLiteral("100"));
                            form->Button1Click();
                        });
                    }, {}, {}});
    return list;
}

void openProgram(Side& side)
{
    ProgramFolder::setPath(side.folder);
    TaxiSettingsStore::useFile(QDir(side.folder).filePath(QStringLiteral("settings.ini")));
    TaxiSettingsStore::useDatabase(side.url);
    side.program = std::make_unique<ProgramWindows>();
}

// `text` and blanks up to `width` columns of a terminal, where a Chinese character takes two.
QString padded(const char* text, int width)
{
    const QString s = QString::fromUtf8(text);
    int columns = 0;
    for (const QChar c : s)
        columns += c.unicode() >= 0x1100 ? 2 : 1;
    return s + QString(std::max(0, width - columns), QLatin1Char(' '));
}

// Run r of two sides: even runs start with the first, odd ones with the second.
void alternate(int r, const std::function<void(int)>& side)
{
    side(r % 2);
    side(1 - r % 2);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    GuardedApplication app(argc, argv);
    const BenchOptions options = parseBenchOptions(app, 7);
    const int delayUs = qEnvironmentVariableIntValue("TAXI_BENCH_DELAY_US") > 0 ? qEnvironmentVariableIntValue("TAXI_BENCH_DELAY_US")
                                                                             : 1000;
    const QString server = qEnvironmentVariable("TAXI_BENCH_SERVER");
    if (server.isEmpty())
        qFatal("TAXI_BENCH_SERVER is not set: the URL of a server database whose role may create databases");
    const QUrlQuery query(QUrl(server).query());
    const QString socketDir = query.queryItemValue(QStringLiteral("host"));
    const QString socketPort = query.queryItemValue(QStringLiteral("port"), QUrl::FullyDecoded);
    if (socketDir.isEmpty())
        qFatal("TAXI_BENCH_SERVER must name the server's socket folder (host=DIR)");
    const QString direct = benchServerDatabase(server, options.vehicles, options.fees);
    const QString database = QUrl(direct).path().mid(1);
    LatencyRelay relay(QDir(socketDir).filePath(QStringLiteral(".s.PGSQL.") + (socketPort.isEmpty() ? QStringLiteral("5432") : socketPort)),
                       std::chrono::microseconds(delayUs));
    const QString relayed = QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(QUrl(server).userName()).arg(relay.port()).arg(database);

    QDir().mkpath(options.folder);
    QTemporaryDir work(QDir(options.folder).filePath(QStringLiteral("roundtrips-XXXXXX")));
    if (!work.isValid())
        qFatal("cannot make a folder in %s", qPrintable(options.folder));
    Side sides[2] = {{"direct", direct, {}, {}}, {"relay", relayed, {}, {}}};
    const QString province = QStringLiteral("鲁A");
    for (Side& side : sides)
        side.folder = installation(work.path(), side, province);
    const QString session = QDir(app.applicationDirPath()).filePath(QStringLiteral("taxi_session"));

    // The start, each side warmed once; the relay's counts are of the last start through it.
    std::vector<double> startMs[2];
    LatencyRelay::Counts startCounted;
    for (Side& side : sides)
        startToListed(session, side);
    for (int r = 0; r < options.runs; ++r)
        alternate(r, [&](int s) {
            const LatencyRelay::Counts before = relay.counts();
            startMs[s].push_back(startToListed(session, sides[s]));
            if (s == 1)
                startCounted = relay.counts() - before;
        });

    for (Side& side : sides)
        openProgram(side);
    answerModalBoxes();
    const QString plate = sides[0].program->Data1->ADODataSet1->fieldValue(QStringLiteral("车号")).toString();
    std::vector<Action> list = actions(plate, QDateTime::currentSecsSinceEpoch() % 100000 * 10);
    for (Action& a : list)
        for (Side& side : sides)
            a.run(side, -1);
    for (int r = 0; r < options.runs; ++r)
        for (Action& a : list)
            alternate(r, [&](int s) {
                const LatencyRelay::Counts before = relay.counts();
                a.ms[s].push_back(millisecondsOf([&] { a.run(sides[s], r); }));
                if (s == 1)
                    a.counted = relay.counts() - before;
            });

    std::printf("%d taxis, %d fees; relay %d us each way; %d runs, median [min-max] in ms\n", options.vehicles,
                options.fees, delayUs, options.runs);
    std::printf("%-36s %6s %6s %5s %22s %22s %6s\n", "action", "stmts", "trips", "conns", "direct", "relay", "ratio");
    const auto line = [](const char* name, const LatencyRelay::Counts& c, const std::vector<double>* ms) {
        std::printf("%s %6lld %6lld %5lld %22s %22s %6.2f\n", qPrintable(padded(name, 36)), c.statements, c.roundTrips, c.connections,
                    qPrintable(spread(ms[0])), qPrintable(spread(ms[1])), median(ms[1]) / median(ms[0]));
    };
    line("start to the list", startCounted, startMs);
    int over = 0;
    for (const Action& a : list) {
        line(a.name, a.counted, a.ms);
        over += a.counted.statements > 10;
    }
    const double startRatio = median(startMs[1]) / median(startMs[0]);
    const bool leanStart = startCounted.statements <= 15 && startCounted.connections <= 2;
    std::printf("goals: start over the relay <= 1.50 x direct: %.2f %s; start <= 15 statements over <= 2 connections: "
                "%lld over %lld %s; no action above 10 statements: %s\n",
                startRatio, startRatio <= 1.5 ? "met" : "MISSED", startCounted.statements, startCounted.connections,
                leanStart ? "met" : "MISSED", over == 0 ? "met" : "MISSED");
    for (Side& side : sides)
        side.program.reset();
    return 0;
}
