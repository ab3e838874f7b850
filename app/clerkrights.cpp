// SPDX-License-Identifier: GPL-2.0-or-later
#include "clerkrights.h"

#include "dailyclosewindow.h"
#include "data1.h"
#include "feerecordswindow.h"
#include "mainwindow.h"
#include "photowindow.h"
#include "programwindows.h"
#include "safetynoteswindow.h"
#include "vehiclewindow.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace ClerkRights {

namespace {

using A = Action;

// The least role that may do each action; the rest are the administrator's.
bool clerkMay(Action action)
{
    // Rights are listed and everything else is refused, so an action added to the enum stays with
    // the administrator until it is named here.
    switch (action) {
    case A::Read: case A::Print: case A::Payment: case A::EditVehicle: case A::OwnerChange: case A::Export:
    case A::Backup: case A::OwnPassword:
        return true;
    default:
        return false;
    }
}

bool viewerMay(Action action)
{
    // What a viewer may do is a subset of what a clerk may do; refusal() relies on that when it
    // names the roles that would be enough.
    return action == A::Read || action == A::Print || action == A::OwnPassword;
}

// One menu entry and the action it stands for. Entries are found by their captions as plain()
// leaves them, so a menu or item that is renamed must be renamed in the table too, or it stays
// enabled for every role.
struct MenuItem {
    const char16_t* menu;
    const char16_t* item;
    Action action;
};
// Every item not named here only reads or prints.
constexpr MenuItem kMenuItems[] = {
    {u"系统设置", u"车型列表", A::ListFiles},  {u"系统设置", u"买费列表", A::ListFiles},
    {u"系统设置", u"车票面值", A::ListFiles},  {u"系统设置", u"选项...", A::Options},
    {u"系统设置", u"备份数据…", A::Backup},    {u"系统设置", u"恢复数据…", A::Restore},
    {u"系统设置", u"操作员…", A::Clerks},      {u"系统设置", u"操作记录…", A::Trail},      {u"车辆管理", u"车辆缴费", A::Payment},
    {u"车辆管理", u"更换车主", A::OwnerChange}, {u"车辆管理", u"导至Excel", A::Export},
    {u"车辆管理", u"从Excel导入", A::Import},
};

struct WindowButton {
    const char* name;
    Action action;
};

// Strips the keyboard mnemonics from a caption: first a bracketed one, so "选项(&O)..." becomes
// "选项...", then a bare ampersand, so "E&xit" becomes "Exit".
QString plain(QString text)
{
    static const QRegularExpression letter(QStringLiteral("\\(&.\\)"));
    return text.remove(letter).remove(QLatin1Char('&'));
}

void refuseAction(QAction* action, Action why)
{
    action->setEnabled(false);
    action->setToolTip(refusal(why));
}

// Looks the buttons up by object name through all levels below the window. A name that matches
// nothing is passed over silently, so the names must stay equal to those the windows set.
void refuseButtons(QWidget* window, std::initializer_list<WindowButton> buttons, ClerkRole role)
{
    for (const WindowButton& b : buttons)
        if (!allowed(role, b.action))
            for (QAbstractButton* button : window->findChildren<QAbstractButton*>(QLatin1String(b.name))) {
                button->setEnabled(false);
                button->setToolTip(refusal(b.action));
            }
}

// The stronger limit is tested first. For the vehicle records a viewer fails on change and gets
// ReadOnly, a clerk passes change but fails on remove and gets NoDelete, and for an administrator
// the dataset is left untouched. Passing the same action twice makes it all or nothing.
void restrict(Dataset* dataset, ClerkRole role, Action change, Action remove)
{
    if (!allowed(role, change))
        dataset->restrict(Dataset::Rights::ReadOnly, refusal(change));
    else if (!allowed(role, remove))
        dataset->restrict(Dataset::Rights::NoDelete, refusal(remove));
}

} // namespace

bool allowed(ClerkRole role, Action action)
{
    switch (role) {
    case ClerkRole::Admin: return true;
    case ClerkRole::Clerk: return clerkMay(action);
    case ClerkRole::Viewer: return viewerMay(action);
    }
    // Reached only by a value outside the three roles, which is allowed nothing.
    return false;
}

QString refusal(Action action)
{
    // If a clerk may do it, the one refused can only be a viewer, so either higher role would do;
    // otherwise only the administrator is named.
    return clerkMay(action) ? QStringLiteral("需要收费员或管理员权限") : QStringLiteral("需要管理员权限");
}

// Only takes rights away and never gives any back, so it must run on windows that carry no
// restrictions from an earlier clerk with fewer rights. ClerkChange meets this by building all
// windows anew.
void apply(ProgramWindows& windows, const ClerkIdentity& clerk)
{
    if (!clerk.accountsOn)
        return;
    const ClerkRole role = clerk.role;
    for (QAction* top : windows.mainform->menuBar()->actions()) {
        if (!top->menu())
            continue;
        // A QMenu shows no tooltips by default, and the reason for a refusal would stay unseen.
        top->menu()->setToolTipsVisible(true);
        // Only the direct items of each top menu are compared; the items of a submenu would not be
        // reached.
        for (QAction* item : top->menu()->actions())
            for (const MenuItem& m : kMenuItems)
                if (plain(top->text()) == QString::fromUtf16(m.menu) && plain(item->text()) == QString::fromUtf16(m.item)
                    && !allowed(role, m.action))
                    refuseAction(item, m.action);
    }

    TData1& data = *windows.Data1;
    restrict(data.ADODataSet1, role, A::EditVehicle, A::DeleteVehicle);
    restrict(data.dqsql, role, A::EditVehicle, A::DeleteVehicle);
    for (Dataset* fees : {data.ADODataSet3, data.ADOQuery1})
        restrict(fees, role, A::Payment, A::DeletePayment);
    for (Dataset* side : {data.drivers, data.ADODataSet4, data.carowner})
        restrict(side, role, A::EditVehicle, A::EditVehicle);
    // CompanyBooks is not among a clerk's rights, so these two are read-only for clerks and
    // viewers alike.
    for (Dataset* books : {data.ADODataSet2, data.ADODataSet5})
        restrict(books, role, A::CompanyBooks, A::CompanyBooks);

    refuseButtons(windows.car, {{"SaveButton", A::EditVehicle}, {"LayUpButton", A::EditVehicle}}, role);
    // Voiding a receipt takes a payment out of every sum, as deleting it would.
    refuseButtons(windows.fmoney, {{"VoidButton", A::DeletePayment}}, role);
    refuseButtons(windows.Form5, {{"ChooseButton", A::EditVehicle}, {"SaveButton", A::EditVehicle}, {"DeleteButton", A::EditVehicle}},
                  role);
    refuseButtons(windows.Form1, {{"ModifyButton1", A::EditVehicle}, {"ModifyButton2", A::EditVehicle}, {"ModifyButton3", A::EditVehicle},
                                  {"SaveButton1", A::EditVehicle}, {"SaveButton2", A::EditVehicle}, {"SaveButton3", A::EditVehicle}},
                  role);
    if (!allowed(role, A::CloseDay))
        windows.dailyClose->refuseClosing(refusal(A::CloseDay));
}

} // namespace ClerkRights
