#pragma once

#include "pendingwindow.h"

// Windows still to be built; each is replaced by its real class in its own folder.

class Tfmoney : public PendingWindow {  // fee records
public:
    explicit Tfmoney(QWidget* parent) : PendingWindow(QStringLiteral("Tfmoney"), QStringLiteral("买费"), parent) {}
};

class Tfdq : public PendingWindow {  // expiry query
public:
    explicit Tfdq(QWidget* parent) : PendingWindow(QStringLiteral("Tfdq"), QStringLiteral("到期车辆查询"), parent) {}
};

class Tftj : public PendingWindow {  // company statistics
public:
    explicit Tftj(QWidget* parent) : PendingWindow(QStringLiteral("Tftj"), QStringLiteral("统计"), parent) {}
};

class Tcpfind : public PendingWindow {  // ticket-number query
public:
    explicit Tcpfind(QWidget* parent) : PendingWindow(QStringLiteral("Tcpfind"), QStringLiteral("车票查询"), parent) {}
};

class TForm4 : public PendingWindow {  // tail-number query
public:
    explicit TForm4(QWidget* parent) : PendingWindow(QStringLiteral("TForm4"), QStringLiteral("车号尾数查询"), parent) {}
};

class TForm6 : public PendingWindow {  // laid-up vehicles
public:
    explicit TForm6(QWidget* parent) : PendingWindow(QStringLiteral("TForm6"), QStringLiteral("报停车辆"), parent) {}
};

class TForm7 : public PendingWindow {  // fee payment
public:
    explicit TForm7(QWidget* parent) : PendingWindow(QStringLiteral("TForm7"), QStringLiteral("车辆缴费"), parent) {}
};

class Tftoday : public PendingWindow {  // fee statistics
public:
    explicit Tftoday(QWidget* parent) : PendingWindow(QStringLiteral("Tftoday"), QStringLiteral("缴费情况统计"), parent) {}
};

