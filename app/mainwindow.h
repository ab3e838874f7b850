#pragma once

#include <QMainWindow>

class QListWidget;
class QLabel;
class TData1;

// The main window: the vehicle list, the menu and the status bar.
class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmainform(TData1& data, QWidget* parent = nullptr);

    void RefreshVehicleList();

private:
    TData1& m_data;
    QListWidget* m_list;
    QLabel* m_count;
};
