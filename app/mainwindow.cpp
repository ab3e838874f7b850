#include "mainwindow.h"

#include "data1.h"

#include <QLabel>
#include <QListWidget>
#include <QStatusBar>

Tmainform::Tmainform(TData1& data, QWidget* parent) : QMainWindow(parent), m_data(data)
{
    setObjectName(QStringLiteral("mainform"));
    setWindowTitle(QStringLiteral("出租车管理"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setViewMode(QListView::IconMode);
    m_list->setSortingEnabled(true);
    setCentralWidget(m_list);
    m_count = new QLabel(this);
    statusBar()->addWidget(m_count);
    RefreshVehicleList();
}

void Tmainform::RefreshVehicleList()
{
    m_list->clear();
    Dataset& vehicles = *m_data.ADODataSet1;
    for (vehicles.first(); !vehicles.eof(); vehicles.next())
        m_list->addItem(vehicles.fieldValue(QStringLiteral("车号")).toString());
    m_count->setText(QStringLiteral("车辆总数： %1 台").arg(vehicles.recordCount()));
}
