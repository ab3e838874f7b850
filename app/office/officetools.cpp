// SPDX-License-Identifier: GPL-2.0-or-later
#include "officetools.h"

#include "data1.h"
#include "databackup.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "mainwindow.h"
#include "optionsdialog.h"
#include "programfolder.h"
#include "programwindows.h"
#include "renewalmarks.h"
#include "renewalswindow.h"
#include "searchentries.h"
#include "taxisettings.h"
#include "vehiclelistview.h"
#include "vehiclesearch.h"
#include "vehiclewindow.h"

#include <QMenuBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Adds the office's extras to the main window: a search box above the vehicle list, marks of
// renewals due with a status-bar summary, and menu items for reminders and backups. The
// constructor builds and connects the parts; the menu items come last because they use the
// renewals window and the backup object. A rebuilt vehicle list or an accepted Form2 calls
// refreshMarks, which hands the work to the RenewalWatch. Its ready signal brings the items back
// to showMarks, which colours the list and fills the summary.
QMenu* menuNamed(QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

QAction* itemNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Read again for each request. An unreadable list gives no fee kinds instead of stopping the
// marks.
QStringList feeKinds()
{
    try {
        return ListFile::read(ProgramFolder::file(QStringLiteral("mymc.txt")));
    } catch (const std::exception&) {
        return {};  // the four dates of the register still count
    }
}

// Also handed to the renewals window as a function, so marks and window take their periods from
// the same two settings.
Renewals::Warning warning()
{
    return {TaxiSettingsStore::readWarningDays(), TaxiSettingsStore::readFeeWarningDays()};
}

} // namespace

OfficeTools::OfficeTools(ProgramWindows& windows) : QObject(windows.mainform.get()), m_windows(windows)
{
    Tmainform* form = windows.mainform.get();
    TData1& data = *windows.Data1;

    searchBox = new VehicleSearchBox(form->ListView1, [this] { return searchEntries(); });
    static_cast<QVBoxLayout*>(form->TabSheet1->layout())->insertWidget(0, searchBox);
    QWidget::setTabOrder(searchBox, form->ListView1);  // Tab goes on from the search into the list
    connect(searchBox, &VehicleSearchBox::openRequested, this, &OfficeTools::openVehicle);

    // A view does not own its delegate, so the list is given as parent to delete it.
    form->ListView1->setItemDelegate(new RenewalBadgeDelegate(form->ListView1));
    renewalsPanel = new QToolButton;
    renewalsPanel->setObjectName(QStringLiteral("RenewalsPanel"));
    renewalsPanel->setAutoRaise(true);
    renewalsPanel->setToolTip(QStringLiteral("打开到期提醒"));
    form->statusBar()->addPermanentWidget(renewalsPanel);
    renewalsPanel->hide();  // until the first marks are known

    renewals = new TRenewals(data, form);
    renewals->warning = warning;
    renewals->openVehicle = [this](const QString& plate) { openVehicle(plate); };
    connectGuarded(renewalsPanel, &QToolButton::clicked, renewals, [this] { renewals->exec(); });

    watch = new RenewalWatch(this);
    connect(watch, &RenewalWatch::ready, this, &OfficeTools::showMarks);
    backup = new DataBackup(data, form);
    // Restored data can hold other vehicles, so the list is built again.
    backup->onRestored = [form] { form->RefreshVehicleList(); };

    connect(form, &Tmainform::vehicleListRebuilt, this, [this] {
        searchBox->listRebuilt();
        refreshMarks();
    });
    // On a database server only the backup computer makes the day's copy (DataBackup decides).
    connect(form, &Tmainform::loggedIn, backup, &DataBackup::afterLogin);
    // A changed warning period shows at once.
    connect(windows.Form2, &QDialog::accepted, this, &OfficeTools::refreshMarks);
    // Must stay after renewals and backup are made: the connections in it use both as context
    // objects.
    addMenuItems();
}

void OfficeTools::addMenuItems()
{
    // The menus and items are found by their exact titles, so a title changed in the main window
    // must be changed here too.
    QMenuBar* bar = m_windows.mainform->menuBar();
    QMenu* vehicles = menuNamed(bar, QStringLiteral("车辆管理"));
    QAction* expiry = itemNamed(vehicles, QStringLiteral("到期查询"));
    auto* due = new QAction(QStringLiteral("到期提醒"), vehicles);
    connectGuarded(due, &QAction::triggered, renewals, [this] { renewals->exec(); });
    // Inserts before the action that follows 到期查询. With that item last, value() gets an index past
    // the end and returns null, and insertAction then appends.
    vehicles->insertAction(vehicles->actions().value(vehicles->actions().indexOf(expiry) + 1), due);

    QMenu* system = menuNamed(bar, QStringLiteral("系统设置"));
    QAction* quit = itemNamed(system, QStringLiteral("退出"));
    auto* save = new QAction(QStringLiteral("备份数据…"), system);
    auto* restore = new QAction(QStringLiteral("恢复数据…"), system);
    connectGuarded(save, &QAction::triggered, backup, [this] { backup->chooseAndBackup(); });
    connectGuarded(restore, &QAction::triggered, backup, [this] { backup->chooseAndRestore(); });
    // Each insert goes directly before 退出, so the calls stand in the order seen in the menu: save,
    // restore, separator, quit.
    system->insertAction(quit, save);
    system->insertAction(quit, restore);
    system->insertSeparator(quit);
}

// Returns at once; the marks change later, in showMarks. The date is taken here and travels with
// the request, so a result that arrives after midnight is still judged by the day it was worked
// out for.
void OfficeTools::refreshMarks()
{
    const TData1& data = *m_windows.Data1;
    watch->request(data.onServer() ? data.location() : backup->dataFile(), QDate::currentDate(), warning(), feeKinds());
}

void OfficeTools::showMarks(const std::vector<Renewals::Item>& items, const QDate& today, const Renewals::Warning& warning)
{
    const QHash<QString, Renewals::Mark> marks = Renewals::marksByPlate(items, today);
    RenewalMarks::apply(m_windows.mainform->ListView1, marks);
    // The summary is given the longer of the two warning periods.
    renewalsPanel->setText(Renewals::summary(items, today, warning.longest()));
    renewalsPanel->setAccessibleName(renewalsPanel->text());
    renewalsPanel->show();
    emit marksApplied();
}

QHash<QString, VehicleSearchBox::Entry> OfficeTools::searchEntries() const
{
    return SearchEntries::read(*m_windows.Data1);
}

// Reached from the search box and from a double click in the renewals window.
void OfficeTools::openVehicle(const QString& plate)
{
    // The plate is captured by value, as the caller's string may belong to a list that changes.
    // The locate stands before exec, which returns only when the window closes.
    runGuarded([this, plate] {
        m_windows.Data1->ADODataSet1->locate(QStringLiteral("车号"), plate);
        m_windows.car->exec();
    });
}
