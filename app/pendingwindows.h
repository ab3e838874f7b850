#pragma once

#include "pendingwindow.h"

// Windows still to be built; each is replaced by its real class in its own folder.

class Tcar : public PendingWindow {  // vehicle detail window
public:
    explicit Tcar(QWidget* parent) : PendingWindow(QStringLiteral("Tcar"), QStringLiteral("车辆详细情况"), parent) {}
};

class Tfmoney : public PendingWindow {  // fee records
public:
    explicit Tfmoney(QWidget* parent) : PendingWindow(QStringLiteral("Tfmoney"), QStringLiteral("买费"), parent) {}
};

class Tfdq : public PendingWindow {  // expiry query
public:
    explicit Tfdq(QWidget* parent) : PendingWindow(QStringLiteral("Tfdq"), QStringLiteral("到期车辆查询"), parent) {}
};

class Tcp : public PendingWindow {  // ticket purchases
public:
    explicit Tcp(QWidget* parent) : PendingWindow(QStringLiteral("Tcp"), QStringLiteral("车票购买记录"), parent) {}
};

class Tftj : public PendingWindow {  // company statistics
public:
    explicit Tftj(QWidget* parent) : PendingWindow(QStringLiteral("Tftj"), QStringLiteral("统计"), parent) {}
};

class TForm1 : public PendingWindow {  // safety and violations
public:
    explicit TForm1(QWidget* parent) : PendingWindow(QStringLiteral("TForm1"), QStringLiteral("安全与违章"), parent) {}
};

class Tcpfind : public PendingWindow {  // ticket-number query
public:
    explicit Tcpfind(QWidget* parent) : PendingWindow(QStringLiteral("Tcpfind"), QStringLiteral("车票查询"), parent) {}
};

class TForm4 : public PendingWindow {  // tail-number query
public:
    explicit TForm4(QWidget* parent) : PendingWindow(QStringLiteral("TForm4"), QStringLiteral("车号尾数查询"), parent) {}
};

class TForm5 : public PendingWindow {  // owner's photo
public:
    explicit TForm5(QWidget* parent) : PendingWindow(QStringLiteral("TForm5"), QStringLiteral("车辆照片"), parent) {}
};

class TForm6 : public PendingWindow {  // laid-up vehicles
public:
    explicit TForm6(QWidget* parent) : PendingWindow(QStringLiteral("TForm6"), QStringLiteral("报停车辆"), parent) {}
};

class TForm7 : public PendingWindow {  // fee payment
public:
    explicit TForm7(QWidget* parent) : PendingWindow(QStringLiteral("TForm7"), QStringLiteral("车辆缴费"), parent) {}
};

class TForm8 : public PendingWindow {  // previous owners
public:
    explicit TForm8(QWidget* parent) : PendingWindow(QStringLiteral("TForm8"), QStringLiteral("历任车主"), parent) {}
};

class TChangOwner : public PendingWindow {  // change of owner
public:
    explicit TChangOwner(QWidget* parent) : PendingWindow(QStringLiteral("TChangOwner"), QStringLiteral("更换车主"), parent) {}
};

class Tftoday : public PendingWindow {  // fee statistics
public:
    explicit Tftoday(QWidget* parent) : PendingWindow(QStringLiteral("Tftoday"), QStringLiteral("缴费情况统计"), parent) {}
};

class TFimport : public PendingWindow {  // spreadsheet import
public:
    explicit TFimport(QWidget* parent) : PendingWindow(QStringLiteral("TFimport"), QStringLiteral("从EXCEL导入"), parent) {}
};
