// SPDX-License-Identifier: GPL-2.0-or-later
#include "windowtour.h"

#include "data1.h"
#include "mainwindow.h"
#include "programfolder.h"
#include "reportpreview.h"
#include "shellfixture.h"

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTest>

namespace {

// The print preview, which the program opens modally (打印 → 打印一览表): built as the printouts
// build it, so that it is shown like the other windows. It keeps its report while it lives.
void addOverviewPreview(Shell& shell)
{
    auto report = std::make_shared<Report>();
    report->load(ProgramFolder::file(QStringLiteral("hzb.frf")));
    report->setDataset(QStringLiteral("ADODataSet1"), shell.windows->Data1->ADODataSet1);
    auto* preview = new ReportPreview(*report, Report::Zoom | Report::Print | Report::PageSetup | Report::Close,
                                      Report::PrintFromPreview::WithDialog, shell.mainform());
    QObject::connect(preview, &QObject::destroyed, [report] {});
}

} // namespace

void furnish(Shell& shell)
{
    TestFolder& folder = shell.folder;
    folder.writeListFile(QStringLiteral("model.txt"), {QStringLiteral("捷达"), QStringLiteral("桑塔纳")});
    folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("管理费"), QStringLiteral("保险费")});
    folder.writeListFile(QStringLiteral("ticket.txt"), {QStringLiteral("1"), QStringLiteral("5")});
    folder.writeListFile(QStringLiteral("Readme.txt"), {QStringLiteral("使用说明")});
    QFile::copy(QStringLiteral(TEMPLATES "/hzb.frf"), folder.file(QStringLiteral("hzb.frf")));
    folder.addVehicle(QStringLiteral("粤A10001"), QStringLiteral("001"), {{QStringLiteral("车主姓名"), QStringLiteral("张伟")}});
    folder.addVehicle(QStringLiteral("粤A20002"), QStringLiteral("002"), {{QStringLiteral("车主姓名"), QStringLiteral("李娜")}});
}

QList<WindowStop> programWindows(Shell& shell)
{
    QList<WindowStop> stops;
    addOverviewPreview(shell);
    Tmainform* main = shell.mainform();
    for (int tab = 0; tab < main->PageControl1->count(); ++tab)
        stops.push_back({main->windowTitle() + u' ' + main->PageControl1->tabText(tab), main, tab});
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!qobject_cast<QDialog*>(window))
            continue;
        const QString name = window->windowTitle().isEmpty()
            ? QString::fromLatin1(window->metaObject()->className()) + u' ' + window->objectName()
            : window->windowTitle();
        const bool taken = std::any_of(stops.begin(), stops.end(), [&](const WindowStop& s) { return s.name == name; });
        stops.push_back({taken ? name + u' ' + window->objectName() : name, window});
    }
    return stops;
}

void visit(const WindowStop& stop, const std::function<void()>& look)
{
    const bool wasVisible = stop.window->isVisible();
    // A message box that a window shows on its way up is closed, and recorded, by the answerer.
    if (stop.tab >= 0) {
        static_cast<Tmainform*>(stop.window)->PageControl1->setCurrentIndex(stop.tab);
        stop.window->showMaximized(); // as taxi shows it
    } else {
        stop.window->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(stop.window));
    // Under a window manager the frame comes, and a maximized window grows, after the window is
    // exposed: the look waits until its frame stays put.
    QRect frame;
    for (int wait = 0; wait < 40 && frame != stop.window->frameGeometry(); ++wait) {
        frame = stop.window->frameGeometry();
        QTest::qWait(25);
    }
    look();
    if (!wasVisible)
        stop.window->hide();
}
