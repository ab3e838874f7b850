// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "renewals.h"
#include "vehiclesearch.h"

#include <QObject>

class DataBackup;
class ProgramWindows;
class QToolButton;
class RenewalWatch;
class TRenewals;

// What the office has beside the main window's own parts: the search box above the vehicle
// list, the marks of renewals due with their status-bar summary and window, and the backups.
class OfficeTools : public QObject {
    Q_OBJECT
public:
    // Needs every window and the menu in place.
    explicit OfficeTools(ProgramWindows& windows);

    VehicleSearchBox* searchBox;
    QToolButton* renewalsPanel;  // the status-bar summary; a click opens the window
    TRenewals* renewals;
    RenewalWatch* watch;
    DataBackup* backup;

    // Works out the marks afresh in the background (after every rebuild of the list).
    void refreshMarks();

signals:
    // The marks of the latest request are on the list.
    void marksApplied();

private:
    void addMenuItems();
    void showMarks(const std::vector<Renewals::Item>& items, const QDate& today, const Renewals::Warning& warning);
    QHash<QString, VehicleSearchBox::Entry> searchEntries() const;
    void openVehicle(const QString& plate);

    ProgramWindows& m_windows;
};
