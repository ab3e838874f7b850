#include "programwindows.h"

#include "aboutbox.h"
#include "changepassworddialog.h"
#include "data1.h"
#include "helpwindow.h"
#include "listeditor.h"
#include "mainwindow.h"
#include "optionsdialog.h"
#include "importwindow.h"
#include "pendingwindows.h"
#include "vehicleexport.h"
#include "tcar.h"
#include "tchangowner.h"
#include "tcp.h"
#include "tform1.h"
#include "tform5.h"
#include "tform8.h"

ProgramWindows::ProgramWindows()
{
    mainform = std::make_unique<Tmainform>(*this);
    Data1 = std::make_unique<TData1>();
    Data1->province = [form = mainform.get()] { return form->province(); };
    Data1->company = [form = mainform.get()] { return form->company(); };
    AboutBox = std::make_unique<TAboutBox>();
    QWidget* owner = mainform.get();
    car = new Tcar(*Data1, owner);
    fmoney = new Tfmoney(owner);
    alist = new Talist(owner);
    fdq = new Tfdq(owner);
    cp = new Tcp(*Data1, owner);
    ftj = new Tftj(owner);
    changPW = new TchangPW(owner);
    Form1 = new TForm1(*Data1, owner);
    cpfind = new Tcpfind(owner);
    Form2 = new TForm2(mainform->settings(), *Data1->ADODataSet1, owner);
    Form4 = new TForm4(owner);
    Form5 = new TForm5(*Data1, owner);
    Form6 = new TForm6(owner);
    Form7 = new TForm7(owner);
    Form8 = new TForm8(*Data1, owner);
    ChangOwner = new TChangOwner(*Data1, owner);
    ftoday = new Tftoday(owner);
    Fimport = new TFimport(*Data1, owner);
    help = new Thelp(owner);
    vehicleExport = new VehicleExport(*Data1, owner);
    car->setSideWindows(Form1, Form5, cp, Form8);
    Fimport->onVehiclesReloaded = [form = mainform.get()] { form->RefreshVehicleList(); };
    QObject::connect(car, &Tcar::closed, mainform.get(), &Tmainform::RefreshVehicleList);
    mainform->createMenu();
}

// The windows go before the data module whose datasets they show.
ProgramWindows::~ProgramWindows()
{
    AboutBox.reset();
    mainform.reset();
    Data1.reset();
}
