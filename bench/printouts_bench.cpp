#include "data1.h"
#include "dataset.h"
#include "feestatistics.h"
#include "programfolder.h"
#include "report.h"
#include "reportpreview.h"
#include "reportpainter.h"
#include "printing.h"
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPrinter>
#include <QFile>
#include <cstdio>
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TData1 data(QString::fromLocal8Bit(argv[1]));
    Tftoday w(data);
    w.DateTimePicker1->setDate(QDate::currentDate().addDays(-40));
    w.DateTimePicker2->setDate(QDate::currentDate());
    QElapsedTimer t; t.start();
    w.BitBtn3Click();
    std::printf("list %d rows: %lld ms\n", data.ADOQuery1->recordCount(), t.restart());
    Report r; r.load(ProgramFolder::file("today.frf"));
    r.setDataset("ADOQuery1", data.ADOQuery1);
    auto pages = r.prepare();
    std::printf("prepare %lld pages: %lld ms\n", (long long)pages.size(), t.restart());
    Printing::writePdf("/tmp/longwork/before/out.pdf", "x", [&](QPrinter& p) { paintReport(p, pages); });
    std::printf("pdf paint: %lld ms, %lld bytes\n", t.restart(), QFile("/tmp/longwork/before/out.pdf").size());
    { ReportPreview pv(r, Report::Zoom, Report::PrintFromPreview::WithoutDialog);
      std::printf("preview (prepare + paint every page): %lld ms\n", t.restart());
      pv.show(); app.processEvents();
      std::printf("preview shown: %lld ms\n", t.restart()); }
    std::printf("preview closed: %lld ms\n", t.restart());
}
