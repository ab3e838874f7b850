// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <memory>

class TData1;
class Tmainform;
class TAboutBox;
class Tcar;
class Tfmoney;
class Talist;
class Tfdq;
class Tcp;
class Tftj;
class TchangPW;
class TClerks;
class TForm1;
class Tcpfind;
class TForm2;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TChangOwner;
class Tftoday;
class TFimport;
class Thelp;
class VehicleExport;
class VehiclePrintouts;
class TCompanyBooks;
class OfficeTools;
class TDailyClose;
class TTrailWindow;

// Every window of the program and the data module, created once at start-up in a fixed order
// and kept for the whole run; all but the main window start hidden.
class ProgramWindows {
public:
    // Throws DatabaseError with the engine's text when data.vhx cannot be opened.
    ProgramWindows();
    ~ProgramWindows();

    std::unique_ptr<Tmainform> mainform;
    std::unique_ptr<TData1> Data1;
    std::unique_ptr<TAboutBox> AboutBox;  // centred on the screen, so owned apart from the main window
    // The rest belong to the main window and are centred on it.
    Tcar* car = nullptr;
    Tfmoney* fmoney = nullptr;
    Talist* alist = nullptr;
    Tfdq* fdq = nullptr;
    Tcp* cp = nullptr;
    Tftj* ftj = nullptr;
    TchangPW* changPW = nullptr;
    TClerks* clerks = nullptr;  // 操作员…
    TForm1* Form1 = nullptr;
    Tcpfind* cpfind = nullptr;
    TForm2* Form2 = nullptr;
    TForm4* Form4 = nullptr;
    TForm5* Form5 = nullptr;
    TForm6* Form6 = nullptr;
    TForm7* Form7 = nullptr;
    TForm8* Form8 = nullptr;
    TChangOwner* ChangOwner = nullptr;
    Tftoday* ftoday = nullptr;
    TDailyClose* dailyClose = nullptr;
    TTrailWindow* trail = nullptr;
    TFimport* Fimport = nullptr;
    Thelp* help = nullptr;
    VehicleExport* vehicleExport = nullptr; // the spreadsheet export command
    std::unique_ptr<VehiclePrintouts> printouts; // archives, drivers list, overview
    TCompanyBooks* companyBooks = nullptr;  // the main window's second tab
    OfficeTools* office = nullptr;  // search, renewals due, backups

private:
    // The windows go before the data module whose datasets they show.
    void closeWindowsFirst();
};
