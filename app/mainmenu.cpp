// SPDX-License-Identifier: GPL-2.0-or-later
// The main window's menu. An item whose window or command is not built yet stays disabled.
#include "mainwindow.h"

#include "aboutbox.h"
#include "appicons.h"
#include "changepassworddialog.h"
#include "clerksdialog.h"
#include "helpwindow.h"
#include "listeditor.h"
#include "optionsdialog.h"
#include "companybooks.h"
#include "feepaymentwindow.h"
#include "guardedapplication.h"
#include "importwindow.h"
#include "printouts.h"
#include "vehiclewindow.h"
#include "ownerchangewindow.h"
#include "ticketnumberquery.h"
#include "expiryquery.h"
#include "tailnumberquery.h"
#include "laidupvehicles.h"
#include "feestatistics.h"
#include "dailyclosewindow.h"
#include "trailwindow.h"
#include "vehiclelistview.h"
#include "vehicleexport.h"
#include "programwindows.h"

#include <QMenuBar>
#include <QTabWidget>

// Fills the menu bar and ties each item to a window or a command. addCommand is the base: it
// connects the handler through connectGuarded and returns the action, so that the caller can add a
// shortcut or an icon. addWindowItem builds on it for items that simply run a dialog modally.
// createMenu takes some window pointers at once and copies them into the handlers, so the windows
// must exist before it runs and must live as long as the menu is used.
QAction* Tmainform::addCommand(QMenu* menu, const QString& caption, std::function<void()> handler, bool enabled)
{
    QAction* action = menu->addAction(caption);
    // An empty handler disables the item whatever `enabled` says. The test has to come before
    // std::move below, which gives the handler away.
    action->setEnabled(enabled && handler);
    if (handler)
        connectGuarded(action, &QAction::triggered, this, std::move(handler));
    return action;
}

QAction* Tmainform::addWindowItem(QMenu* menu, const QString& caption, QDialog* window)
{
    // The lambda counts as a handler even for a null `window`, so the item would be enabled;
    // callers must pass a window that exists.
    return addCommand(menu, caption, [window] { window->exec(); });
}

void Tmainform::createMenu()
{
    // `w` refers to the ProgramWindows object itself, so the lambdas that capture it stay valid
    // after this method returns and read its members when the item is chosen.
    ProgramWindows& w = m_windows;

    QMenu* system = menuBar()->addMenu(QStringLiteral("系统设置"));
    addCommand(system, QStringLiteral("车型列表"), [&w] { w.alist->editList(Talist::modelsTitle); });
    // The constant is passed and not the caption, because Talist::fileForTitle compares titles
    // exactly. Here the two differ: the caption "买费列表" matches neither of its tests and would lead
    // to ticket.txt.
    addCommand(system, QStringLiteral("买费列表"), [&w] { w.alist->editList(Talist::feeKindsTitle); });
    addCommand(system, QStringLiteral("车票面值"), [&w] { w.alist->editList(Talist::ticketValuesTitle); });
    system->addSeparator();
    addWindowItem(system, QStringLiteral("修改密码"), w.changPW);
    addWindowItem(system, QStringLiteral("选项..."), w.Form2);
    addCommand(system, QStringLiteral("操作员…"), [&w] { w.clerks->showClerks(); });
    addWindowItem(system, QStringLiteral("操作记录…"), w.trail);
    // Enabled by setClerk once the register has accounts.
    m_changeClerkItem = addCommand(system, QStringLiteral("注销 / 切换操作员"), [this] { changeClerk(); }, false);
    // Leaves through Tmainform::closeEvent, which can refuse to close while a record cannot be
    // stored.
    addCommand(system, QStringLiteral("退出"), [this] { close(); });

    QMenu* vehicles = menuBar()->addMenu(QStringLiteral("车辆管理"));
    // The office's most frequent errand gets a key of its own, in the vehicle window too: a
    // payment for the taxi chosen in the list, or shown there.
    addCommand(vehicles, QStringLiteral("车辆缴费"), [this, &w] { w.Form7->payFor(ListView1->selectedPlate()); })
        ->setShortcut(Qt::Key_F2);
    // The vehicle window runs modally, which blocks the main window and its F2 shortcut. It
    // therefore sends a signal of its own, and the plate comes from there and not from the list.
    connectGuarded(w.car, &Tcar::feePaymentRequested, w.car, [&w](const QString& plate) { w.Form7->payFor(plate); });
    addWindowItem(vehicles, QStringLiteral("车辆明细"), w.car);
    addWindowItem(vehicles, QStringLiteral("当天交费车辆"), w.ftoday);
    addWindowItem(vehicles, QStringLiteral("日结…"), w.dailyClose);
    vehicles->addSeparator();
    addCommand(vehicles, QStringLiteral("报停车辆"), [&w] { w.Form6->showLaidUpVehicles(); });
    addWindowItem(vehicles, QStringLiteral("到期查询"), w.fdq);
    addWindowItem(vehicles, QStringLiteral("车票查询"), w.cpfind);
    addWindowItem(vehicles, QStringLiteral("尾号查询"), w.Form4);
    addWindowItem(vehicles, QStringLiteral("更换车主"), w.ChangOwner);
    vehicles->addSeparator();
    addCommand(vehicles, QStringLiteral("导至Excel"), [&w] { w.vehicleExport->run(); });
    addWindowItem(vehicles, QStringLiteral("从Excel导入"), w.Fimport);

    QMenu* print = menuBar()->addMenu(QStringLiteral("打印"));
    addCommand(print, QStringLiteral("打印所有车辆档案"), [&w] { w.printouts->printAllArchives(); });
    addCommand(print, QStringLiteral("打印一览表"), [&w] { w.printouts->printOverview(); });

    QMenu* company = menuBar()->addMenu(QStringLiteral("公司事务"));
    // Captured by value below: this local pointer is gone once the method returns, while the
    // handlers run later.
    TCompanyBooks* books = w.companyBooks;
    addCommand(company, QStringLiteral("统计"), [books] { books->showStatistics(); })->setIcon(AppIcons::chart());
    company->addSeparator();
    addCommand(company, QStringLiteral("职工…"), [books] { books->showStaff(); });
    addCommand(company, QStringLiteral("出勤…"), [books] { books->showAttendance(); });
    company->addSeparator();
    addCommand(company, QStringLiteral("财产…"), [books] { books->showProperty(); });
    addCommand(company, QStringLiteral("收入…"), [books] { books->showIncome(); });
    addCommand(company, QStringLiteral("支出…"), [books] { books->showExpense(); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助"));
    addWindowItem(help, QStringLiteral("使用说明"), w.help)->setIcon(AppIcons::help());
    help->addSeparator();
    // The menu only borrows the window; AboutBox keeps the ownership and must not be replaced
    // while this item exists.
    addWindowItem(help, QStringLiteral("关于…"), w.AboutBox.get());
}
