// SPDX-License-Identifier: GPL-2.0-or-later
#include "ticketbookswindow.h"

#include "data1.h"
#include "datagrid.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "navigator.h"
#include "programfolder.h"

#include <QVBoxLayout>

// Shows a vehicle's ticket purchases in an editable grid, with the face values offered as a pick
// list. showModal() reads that list before the window opens, so changes to the text file appear at
// the next opening. Grid and navigator share one data source, and done() closes only when the
// records can be left.
Tcp::Tcp(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("cp"));
    setWindowTitle(QStringLiteral("车票购买记录"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("车票购买记录"));
    // The order matters: loadFaceValues() finds 面额 by its position, index 1.
    m_grid->setDataSource(m_data.DataSource5, {{"购买日期", {}, 100, {}, false},
                                               {"面额", {}, 70, {}, false},
                                               {"始号", {}, 110, {}, false},
                                               {"末号", {}, 110, {}, false}});
    layout->addWidget(m_grid, 1);
    auto* navigator = new Navigator(this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    navigator->setDataSource(m_data.DataSource5);
    navigator->setSubject(QStringLiteral("车票记录"));
    navigator->setVisibleButtons({Navigator::Insert, Navigator::Delete, Navigator::Edit, Navigator::Post, Navigator::Cancel});
    layout->addWidget(navigator);
    resize(460, 360);
}

void Tcp::loadFaceValues()
{
    // This is a copy, so the new list takes effect only through setColumns(). If loading throws,
    // that call is not reached and the grid keeps its columns.
    auto columns = m_grid->tableModel()->columns();
    columns[1].pickList = ListFile::load(ProgramFolder::file(QStringLiteral("ticket.txt")));
    m_grid->setColumns(columns);
}

void Tcp::showModal()
{
    // A list file that cannot be read is reported; the window opens with the list it had.
    runGuarded([this] { loadFaceValues(); });
    exec();
}

void Tcp::done(int result)
{
    // A false result skips the base call, and the window stays open on the record.
    if (leaveRecordsForClosing({m_data.ADODataSet4}))
        QDialog::done(result);
}
