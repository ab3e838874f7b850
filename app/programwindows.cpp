// SPDX-License-Identifier: GPL-2.0-or-later
#include "programwindows.h"

#include "dailyclosewindow.h"
#include "trailwindow.h"

#include "aboutbox.h"
#include "changepassworddialog.h"
#include "clerklogin.h"
#include "clerksdialog.h"
#include "data1.h"
#include "startuplog.h"
#include "helpwindow.h"
#include "listeditor.h"
#include "mainwindow.h"
#include "menukeys.h"
#include "optionsdialog.h"
#include "companybooks.h"
#include "feepaymentwindow.h"
#include "feerecordswindow.h"
#include "errors.h"
#include "guardedapplication.h"
#include "importwindow.h"
#include "printouts.h"
#include "vehiclewindow.h"
#include "ownerchangewindow.h"
#include "ticketbookswindow.h"
#include "ticketnumberquery.h"
#include "expiryquery.h"
#include "safetynoteswindow.h"
#include "tailnumberquery.h"
#include "photowindow.h"
#include "laidupvehicles.h"
#include "ownerhistorywindow.h"
#include "companystatistics.h"
#include "feestatistics.h"
#include "vehicleexport.h"
#include "officetools.h"
#include "taxisettings.h"

// Brings the program up in one pass: the server sign-in, the data module, the main window, the
// other windows, their connections, the menu, and last the opening of the register. The data
// module starts reading its register at once, and building the windows fills the wait until
// openRegister(). Windows get the data module by reference and mostly have the main window as
// parent, so those two must exist first. A failed sign-in leaves by SilentStop before anything is
// built. If the register fails to open, the windows are taken down in order and the error goes on
// to the caller.
ProgramWindows::ProgramWindows()
{
    qCInfo(startupLog) << "building windows";
    const QString location = TaxiSettingsStore::dataLocation();
    // A server with clerks knows them before the register opens: each reads it as its own login.
    if (!ClerkLogin::signInToServer(location))
        throw SilentStop();
    // The data module first: its register is read meanwhile.
    Data1 = std::make_unique<TData1>(location, TData1::Register::ReadAhead);
    // The main window receives this object while most of its pointers are still null, which is why
    // createMenu() is a separate call further down, after the windows exist.
    mainform = std::make_unique<Tmainform>(*this);
    // Both callbacks hold a plain pointer to the main window, so they may be called only while it
    // lives; closeWindowsFirst() destroys it before the data module.
    Data1->province = [form = mainform.get()] { return form->province(); };
    Data1->company = [form = mainform.get()] { return form->company(); };
    AboutBox = std::make_unique<TAboutBox>();
    QWidget* owner = mainform.get();
    car = new Tcar(*Data1, owner);
    fmoney = new Tfmoney(*Data1, owner);
    alist = new Talist(owner);
    fdq = new Tfdq(*Data1, owner);
    cp = new Tcp(*Data1, owner);
    // The company books own the statistics window; they live on the main window's second tab.
    companyBooks = new TCompanyBooks(*Data1);
    mainform->attachCompanyBooks(companyBooks);
    ftj = companyBooks->statisticsWindow();
    changPW = new TchangPW(owner);
    changPW->setData(Data1.get());
    clerks = new TClerks(*Data1, owner);
    QObject::connect(clerks, &TClerks::accountsTurnedOn, mainform.get(), &Tmainform::setClerk);
    Form1 = new TForm1(*Data1, owner);
    cpfind = new Tcpfind(*Data1, owner);
    // Works on the main window's own settings, not a copy, so what 确定 changes there applies to the
    // running program.
    Form2 = new TForm2(mainform->settings(), *Data1, owner);
    Form4 = new TForm4(*Data1, owner);
    Form5 = new TForm5(*Data1, owner);
    Form6 = new TForm6(*Data1, owner);
    Form7 = new TForm7(*Data1, owner);
    Form8 = new TForm8(*Data1, owner);
    ChangOwner = new TChangOwner(*Data1, owner);
    ftoday = new Tftoday(*Data1, owner);
    dailyClose = new TDailyClose(*Data1, owner);
    trail = new TTrailWindow(*Data1, owner);
    Fimport = new TFimport(*Data1, owner);
    help = new Thelp(owner);
    vehicleExport = new VehicleExport(*Data1, owner);
    printouts = std::make_unique<VehiclePrintouts>(*Data1, owner);
    car->setSideWindows(Form1, Form5, cp, Form8);
    connectGuarded(car, &Tcar::feeRecordsRequested, fmoney, [this] { fmoney->exec(); });
    connectGuarded(car, &Tcar::printArchiveRequested, car, [this] { printouts->printArchive(); });
    connectGuarded(car, &Tcar::printDriversRequested, car, [this] { printouts->printDriversList(); });
    // An import and the closing of the vehicle window both end in RefreshVehicleList(), so the
    // main list follows the changed rows.
    Fimport->onVehiclesReloaded = [form = mainform.get()] { form->RefreshVehicleList(); };
    QObject::connect(car, &Tcar::closed, mainform.get(), &Tmainform::RefreshVehicleList);
    mainform->createMenu();
    office = new OfficeTools(*this);
    // Works on the menu bar as it stands, so it has to follow createMenu().
    MenuKeys::assign(mainform->menuBar());
    qCInfo(startupLog) << "windows built";
    try {
        Data1->openRegister();
        qCInfo(startupLog) << "register open";
    } catch (...) {
        // The destructor does not run when a constructor throws. Without this call the members
        // would be destroyed in reverse order of declaration, Data1 before mainform, and the
        // windows would outlive their datasets.
        closeWindowsFirst();
        throw;
    }
}

// Reached only for a fully built object; the constructor's catch block covers a register that
// fails to open.
ProgramWindows::~ProgramWindows()
{
    closeWindowsFirst();
}

// The explicit order matters because mainform is declared before Data1 and would otherwise be
// destroyed after it. Resetting the main window also deletes the windows that are its children.
// The sign-out waits until the data module is gone.
void ProgramWindows::closeWindowsFirst()
{
    AboutBox.reset();
    mainform.reset();
    Data1.reset();
    ClerkLogin::signOut();
}
