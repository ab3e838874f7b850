// SPDX-License-Identifier: GPL-2.0-or-later
#include "tailnumberquery.h"

#include "busycursor.h"
#include "data1.h"
#include "datagrid.h"
#include "guardedapplication.h"
#include "ownerlist.h"
#include "sql.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

// Finds vehicles by the ending of their plate, using the query shared through TData1. Showing the
// dialog closes that query, Button1Click() fills it and writes the count, and Button2Click()
// prints the rows it holds. Whether the query is open is the only sign that there is a result to
// print.
TForm4::TForm4(TData1& data, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_data(data)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("车号尾数查询"));
    auto* caption = new QLabel(QStringLiteral("车号尾数为"), this);
    caption->setStyleSheet(QStringLiteral("color: blue"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The list offers single digits, but a longer ending can be typed: the search uses the edit's
    // text, not the chosen item.
    ComboBox1->setEditable(true);
    for (int digit = 0; digit <= 9; ++digit)
        ComboBox1->addItem(QString::number(digit));
    ComboBox1->setEditText(QStringLiteral("0"));
    caption->setBuddy(ComboBox1);
    Button1 = new QPushButton(QStringLiteral("查 询(&Q)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true); // Enter in the digit box queries
    Button2 = new QPushButton(QStringLiteral("打印(&P)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Label2 = new QLabel(QStringLiteral("查到的车辆数: "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBGrid1 = OwnerList::createGrid(data.DataSource4, this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(ComboBox1, 0, 1);
    layout->addWidget(Button1, 0, 2);
    layout->addWidget(Button2, 0, 3);
    layout->addWidget(Label2, 1, 0, 1, 4);
    layout->addWidget(DBGrid1, 2, 0, 1, 4);
    resize(560, 460);

    connectGuarded(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connectGuarded(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
}

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored.
    // Running FormShow() then would close the query and lose the clerk's result.
    if (!event->spontaneous())
        runGuarded([this] { FormShow(); });
}

void TForm4::FormShow()
{
    // Other windows, such as TForm6, run their selects on this same query. Closing it here keeps
    // their rows from being shown or printed as the result of a tail-number search.
    m_data.dqsql->close();
}

// The typed text becomes one bound pattern: 23 gives "%23", which matches plates that end in 23.
void TForm4::Button1Click()
{
    BusyCursor busy;
    // What the clerk types is the plate's ending as it stands: % and _ are not wildcards.
    m_data.runOnSharedQuery(QStringLiteral("select 车号,车主姓名,电话,手机 from 车辆 where 车号 like ? escape '\\'"),
                            {QStringLiteral("%") + Sql::likeLiteral(ComboBox1->currentText())});
    Label2->setText(QStringLiteral("查到的车辆数: ") + QString::number(m_data.dqsql->recordCount()) + QStringLiteral(" 辆"));
}

// Before any query the shared query is closed and there is nothing to print.
void TForm4::Button2Click()
{
    if (!m_data.dqsql->isOpen())
        return;
    // Prints the rows already fetched; no select is run again.
    OwnerList::print(OwnerList::printLines(QStringLiteral("车牌号尾数是 ") + ComboBox1->currentText()
                                               + QStringLiteral(" 的车辆有："),
                                           *m_data.dqsql),
                     QStringLiteral("尾号车辆"));
}
