// SPDX-License-Identifier: GPL-2.0-or-later
// Times the fee records' printout of a period with many payments, part by part, as 当天交费车辆
// makes it: the listing, preparing the pages of today.frf over the listed rows, opening the
// preview (its pages prepared and the shown ones drawn), and writing every page as a PDF. Each
// part is also timed by the longest gap between two turns of the event loop while it works (a
// timer asking every 10 ms), which is what the clerk sees as a frozen window. See printouts_bench.md.
//   printouts_bench FILE   (FILE from: makedb FILE --vehicles 2000 --fees 240000 --months 1)
#include "data1.h"
#include "dataset.h"
#include "feestatistics.h"
#include "longwork.h"
#include "printing.h"
#include "programfolder.h"
#include "report.h"
#include "reportpreview.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Runs `part` and prints its time and the longest the event loop waited meanwhile.
void timePart(const char* name, const std::function<QString()>& part)
{
    QElapsedTimer sinceTurn;
    qint64 longestWait = 0;
    QTimer turns;
    turns.setInterval(10);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        longestWait = std::max(longestWait, sinceTurn.restart());
    });
    turns.start();
    sinceTurn.start();
    QElapsedTimer clock;
    clock.start();
    const QString what = part();
    const qint64 ms = clock.elapsed();
    longestWait = std::max(longestWait, sinceTurn.elapsed());
    std::printf("%-34s %8lld ms   longest wait of the event loop %6lld ms   %s\n", name, ms, longestWait, qPrintable(what));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: printouts_bench FILE\n");
        return 2;
    }
    TData1 data(QString::fromLocal8Bit(argv[1]));
    Tftoday window(data);
    window.DateTimePicker1->setDate(QDate::currentDate().addMonths(-2));
    window.DateTimePicker2->setDate(QDate::currentDate());
    timePart("list the period", [&] {
        window.BitBtn3Click();
        return QStringLiteral("%1 rows").arg(data.ADOQuery1->recordCount());
    });

    Report report;
    report.load(ProgramFolder::file(QStringLiteral("today.frf")));
    report.setDataset(QStringLiteral("ADOQuery1"), data.ADOQuery1);
    QVector<PreparedPage> pages;
    timePart("prepare the pages", [&] {
        LongWork work(QStringLiteral("打印"), Report::kPreparing);
        pages = report.prepare(work.stepper());
        return QStringLiteral("%1 pages").arg(pages.size());
    });
    timePart("open the preview", [&] {
        ReportPreview preview(report, Report::Zoom | Report::Print | Report::Close, Report::PrintFromPreview::WithoutDialog);
        preview.show();
        QCoreApplication::processEvents();
        return QStringLiteral("%1 pages shown").arg(preview.pageCount());
    });
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("收费记录.pdf"));
    timePart("write every page as a PDF", [&] {
        LongWork work(QStringLiteral("导出PDF"), QString());
        Printing::writePdf(pdf, report.documentName(), Report::painting(pages, work));
        return QStringLiteral("%1 MB").arg(QFile(pdf).size() / 1e6, 0, 'f', 1);
    });
    return 0;
}
