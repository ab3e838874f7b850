// SPDX-License-Identifier: GPL-2.0-or-later
#include "ownerhistorywindow.h"

#include "data1.h"
#include "datagrid.h"
#include "navigator.h"

#include <QVBoxLayout>

// Shows the earlier owners of one plate in a grid whose rows can be edited. showForPlate() first
// has selectPlate() query the shared owner dataset, then runs the window modally; grid and
// navigator work on the same data source. The dataset belongs to TData1, so the selection outlasts
// the window.
TForm8::TForm8(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("历任车主"));
    auto* layout = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("历任车主"));
    m_grid->setDataSource(m_data.DataSource7, {{"车主姓名", {}, 80, {}, false},
                                               {"性别", {}, 48, {}, false},
                                               {"起日", {}, 90, {}, false},
                                               {"止日", {}, 90, {}, false},
                                               {"身份证号", {}, 150, {}, false},
                                               {"电话", {}, 100, {}, false},
                                               {"手机", {}, 100, {}, false},
                                               {"住址", {}, 200, {}, false}});
    layout->addWidget(m_grid, 1);
    auto* navigator = new Navigator(this);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    navigator->setDataSource(m_data.DataSource7);
    navigator->setSubject(QStringLiteral("历任车主"));
    navigator->setVisibleButtons({Navigator::Insert, Navigator::Delete, Navigator::Edit, Navigator::Post, Navigator::Cancel});
    layout->addWidget(navigator);
    resize(820, 360);
}

void TForm8::selectPlate(const QString& plate)
{
    Dataset& owners = *m_data.carowner;
    owners.close();
    // The command is replaced while the dataset is closed, and open() then runs it. The plate is
    // bound to the placeholder, so a quote character in it cannot change the statement.
    owners.setCommandText(QStringLiteral("select * from 历任车主 where 车号 = ?"));
    owners.setParameters({plate});
    owners.open();
    setWindowTitle(plate + QStringLiteral(" 历任车主"));
}

void TForm8::showForPlate(const QString& plate)
{
    selectPlate(plate);
    exec();
}

void TForm8::done(int result)
{
    // QDialog sends accepting, rejecting and the title bar's close button through done(). When the
    // records cannot be left, the base call is skipped and the window stays open.
    if (leaveRecordsForClosing({m_data.carowner}))
        QDialog::done(result);
}
