// SPDX-License-Identifier: GPL-2.0-or-later
#include "laidupvehicles.h"

#include "busycursor.h"
#include "data1.h"
#include "datagrid.h"
#include "guardedapplication.h"
#include "ownerlist.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Lists laid-up vehicles through the query shared by TData1 and prints them. listLaidUpVehicles()
// runs the select and puts the row count in the heading, the grid shows the query through
// DataSource4, and Button1Click() prints the rows that query holds.
TForm6::TForm6(TData1& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_data(data)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("报停车辆"));
    Label1 = new QLabel(QStringLiteral("所有报停车辆"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Button1 = new QPushButton(QStringLiteral("打 印(&P)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    DBGrid1 = OwnerList::createGrid(data.DataSource4, this);
    // createGrid() has already named the grid, so WindowManners::nameByLabels() leaves that name
    // alone and the changing count never gets into it.
    Label1->setBuddy(DBGrid1);

    auto* top = new QHBoxLayout;
    top->addWidget(Label1, 1);
    top->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1);
    resize(560, 460);

    connectGuarded(Button1, &QPushButton::clicked, this, &TForm6::Button1Click);
}

void TForm6::listLaidUpVehicles()
{
    BusyCursor busy;
    m_data.runOnSharedQuery(QStringLiteral("select 车号,车主姓名,电话,手机 from 车辆 where 报停"));
    Label1->setText(QStringLiteral("所有报停车辆  共") + QString::number(m_data.dqsql->recordCount()) + QStringLiteral(" 辆"));
}

void TForm6::showLaidUpVehicles()
{
    // Must come before exec(), which returns only when the dialog is closed.
    listLaidUpVehicles();
    exec();
}

void TForm6::Button1Click()
{
    // An open query without rows still prints its heading and column line.
    if (!m_data.dqsql->isOpen())
        return;
    OwnerList::print(OwnerList::printLines(QStringLiteral("报停车辆："), *m_data.dqsql), QStringLiteral("报停车辆"));
}
