// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "clerk.h"
#include "taxisettings.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QMenu;
class QModelIndex;
class QTabWidget;
class QTableView;
class QTimer;
class ProgramWindows;
class TPasswordDlg;
class VehicleListView;
class TCompanyBooks;

// The main window: the vehicle list, the company tab, the menu and the status bar. It keeps the
// settings of the running program in memory for the other windows.
class Tmainform : public QMainWindow {
    Q_OBJECT
public:
    explicit Tmainform(ProgramWindows& windows);
    ~Tmainform() override;

    // The settings as read at first show; the options dialog replaces prefix, company and sort.
    TaxiSettings& settings() { return m_settings; }
    QString password() const { return m_settings.password; }
    QString province() const { return m_settings.province; }
    QString company() const { return m_settings.company; }
    QString sort() const { return m_settings.sort; }

    // Rebuilds the plate list and the vehicle count from the vehicle dataset; leaves the last
    // vehicle current.
    void RefreshVehicleList();
    // Sizes the company grid and places its button panel in proportion to the window.
    void AdjustLayout();
    // Status panels 0 (vehicle count), 1 (company) and 2 (clock).
    QLabel* statusPanel(int index) const;
    // Builds the menu; called once every window of the program exists.
    void createMenu();
    // The clerk at the keyboard from now on: the data module, the store and the status bar learn
    // of it, and the menus and windows show only what the clerk may use.
    void setClerk(const ClerkIdentity& clerk);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    VehicleListView* ListView1;
    // Puts the company books on the second tab; their grid and buttons follow AdjustLayout.
    void attachCompanyBooks(TCompanyBooks* books);

    // 注销 / 切换操作员, as the program's owner does it (ClerkChange::wire); while unset, or in a
    // register without accounts, the item is disabled.
    std::function<void()> changeClerk;

    QTableView* DBGrid1 = nullptr; // the company books
    QWidget* Panel1 = nullptr;     // the company tab's button column
    QTimer* Timer1;

signals:
    // The vehicle list has been built anew.
    void vehicleListRebuilt();
    // The login succeeded at first show.
    void loggedIn();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // The program's end (and a change of clerk): what the clerk still has typed (a company book's
    // cell) is stored first; should the store refuse it, the window stays with the typing kept.
    void closeEvent(QCloseEvent* event) override;

private:
    void createPages();
    void createStatusBar();
    QAction* addCommand(QMenu* menu, const QString& caption, std::function<void()> handler = {}, bool enabled = true);
    QAction* addWindowItem(QMenu* menu, const QString& caption, QDialog* window);
    void FormShow();
    bool logIn();
    bool clerkLogIn();
    void ListView1Click(const QModelIndex& index);
    void showVehicleCount(int count);
    void Timer1Timer();
    void sortVehicles();

    ProgramWindows& m_windows;
    TaxiSettings m_settings;
    std::unique_ptr<TPasswordDlg> m_passwordDlg;
    QLabel* m_panels[3] = {};
    QLabel* m_clerkPanel = nullptr;  // the clerk's name, with accounts
    QAction* m_changeClerkItem = nullptr;
    bool m_firstShowDone = false;
};
