// SPDX-License-Identifier: GPL-2.0-or-later
// Pictures of the three windows with charts, on a data file of the user's choice (the demo data:
// build/bin/makedb FILE --demo), each chart beside its table of figures, and the printouts of the
// fee statistics and the reminders as PDF files. Run by hand:
//   chartscreens DATAFILE OUTFOLDER
// with the environment tst_screenfit gets for a screen (docs/screens/README).
#include "charttable.h"
#include "chartview.h"
#include "chinesefonts.h"
#include "companystatistics.h"
#include "data1.h"
#include "feestatistics.h"
#include "modalanswerer.h"
#include "programfolder.h"
#include "renewalswindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdio>

namespace {

void keep(QWidget* window, const QString& folder, const QString& name)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        qWarning("%s was not shown; its picture may be empty", qPrintable(name));
    QApplication::processEvents();
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The chart as its window shows it, and beside it the table 显示数据表 shows of it.
void keepWithTable(ChartView* chart, const QString& folder, const QString& name)
{
    ChartTableDialog table(chart->content(), chart->window());
    table.show();
    if (!QTest::qWaitForWindowExposed(&table))
        qWarning("the table of %s was not shown; its picture may be empty", qPrintable(name));
    QApplication::processEvents();
    const QPixmap left = chart->grab();
    const QPixmap right = table.grab();
    // In the pictures' own pixels (the screen's scale), a gap of 16 logical pixels between.
    const int gap = int(16 * left.devicePixelRatio());
    QPixmap canvas(left.width() + gap + right.width(), std::max(left.height(), right.height()));
    canvas.fill(QColor(0xe8, 0xe8, 0xe8));
    QPainter painter(&canvas);
    painter.drawPixmap(QRect(QPoint(0, 0), left.size()), left);
    painter.drawPixmap(QRect(QPoint(left.width() + gap, 0), right.size()), right);
    painter.end();
    canvas.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    table.hide();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "chartscreens DATAFILE OUTFOLDER\n");
        return 2;
    }
    ChineseFonts::install();
    ProgramFolder::setPath(QCoreApplication::applicationDirPath());
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder);
    TData1 data(QString::fromLocal8Bit(argv[1]));

    Tftoday fees(data);
    fees.resize(1093, 576);
    fees.show();
    const QDate today = QDate::currentDate();
    fees.DateTimePicker1->setDate(today.addDays(-45));
    fees.DateTimePicker2->setDate(today);
    fees.BitBtn3Click();
    keep(&fees, folder, QStringLiteral("fee-statistics-charts"));
    keepWithTable(fees.KindChart, folder, QStringLiteral("fee-kinds-table"));
    keepWithTable(fees.TimeChart, folder, QStringLiteral("fee-days-table"));
    qputenv("TAXI_PRINT_TO_PDF", folder.toLocal8Bit());
    ModalAnswerer answerer;
    answerer.handle([](QWidget* preview) {
        preview->findChild<QAction*>(QStringLiteral("print"))->trigger();
        preview->close();
    });
    fees.BitBtn1Click();
    fees.hide();

    Tftj company(data);
    company.resize(640, 560);
    company.show();
    company.RadioButton1->setChecked(true);
    company.BitBtn1Click();
    keep(&company, folder, QStringLiteral("company-statistics-chart"));
    keepWithTable(company.MoneyChart, folder, QStringLiteral("company-months-table"));
    company.hide();

    TRenewals renewals(data);
    renewals.resize(1093, 576);
    keep(&renewals, folder, QStringLiteral("renewals-chart"));
    keepWithTable(renewals.DueChart, folder, QStringLiteral("renewals-weeks-table"));
    renewals.BitBtn1->click(); // its list with the chart, as 到期提醒.pdf
    return 0;
}
