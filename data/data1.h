// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "clerk.h"
#include "dataset.h"

#include <QObject>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class RegisterUse;

// The one place where the program talks to the database: the connection and every shared
// dataset, with the rules that hold whichever window changes the data.
class TData1 : public QObject {
    Q_OBJECT
public:
    // Opens `location` (by default data.vhx in the working directory, or a postgresql:// URL of a
    // database server) and the datasets marked open at start. Throws DatabaseError with the
    // engine's text when the file is missing or not a database, or the server cannot be reached.
    explicit TData1(const QString& location = QStringLiteral("data.vhx"), QObject* parent = nullptr);
    // The program's start: the vehicle register is read in the background while the windows are
    // built, and openRegister() opens it and the other datasets once they stand.
    enum class Register { ReadAhead };
    TData1(const QString& location, Register);
    void openRegister();
    ~TData1() override;

    // The data file or server URL the program works on.
    QString location() const { return m_location; }
    bool onServer() const;
    // This program's mark that it has the data file open, seen by other programs; null on a server.
    const RegisterUse* registerUse() const { return m_use.get(); }

    QSqlDatabase ADOConnection1;

    Dataset* ADODataSet1;  // vehicles: the current vehicle of the whole program
    DataSource* DataSource1;
    Dataset* ADODataSet2;  // the company book on show
    DataSource* DataSource2;
    DataSource* Sdrivers;
    Dataset* drivers;
    Dataset* ADODataSet3;  // fees of the current vehicle
    DataSource* DataSource3;
    Dataset* dqsql;        // the shared ad-hoc query
    DataSource* DataSource4;
    Dataset* ADODataSet4;  // ticket purchases of the current vehicle
    DataSource* DataSource5;
    Dataset* ADODataSet5;  // staff
    DataSource* DataSource6;
    Dataset* carowner;     // previous owners
    DataSource* DataSource7;
    Dataset* ADOQuery1;    // fee statistics
    DataSource* DataSource8;

    // Settings kept by the main window, read by the windows below it: the plate prefix (new
    // vehicle rows start with it) and the company name (receipts).
    std::function<QString()> province;
    std::function<QString()> company;
    // Called after every move of the vehicle dataset (the vehicle window's laid-up label).
    std::function<void()> vehicleScrollHook;

    // ---- who is at the keyboard ----
    // Set by the login; with no accounts in the register it stays the default (all rights).
    const ClerkIdentity& clerk() const { return m_clerk; }
    void setClerk(ClerkIdentity clerk) { m_clerk = std::move(clerk); }
    // The name a receipt gives as 经手人 for a payment taken now: the clerk's full name (else the
    // login), or nothing in a register without accounts.
    QString receiptHandler() const
    {
        return !m_clerk.accountsOn ? QString() : m_clerk.fullName.isEmpty() ? m_clerk.login : m_clerk.fullName;
    }
    // ---- end of who is at the keyboard ----

    // Runs `statement` on the shared query: it replaces the statement and opens the query.
    void runOnSharedQuery(const QString& statement, const QVariantList& params = {});

    static void ConfirmRecordDelete(Dataset& dataset);
    static void ShowUpdateError(Dataset& dataset, const std::exception& error);

    void ADODataSet1AfterOpen(Dataset& dataset);
    void ADODataSet1AfterInsert(Dataset& dataset);
    void ADODataSet1DeleteDependents(Dataset& dataset);
    void ADODataSet1AfterScroll(Dataset& dataset);
    static void carownerBeforeDelete(Dataset& dataset);

private:
    Dataset* makeDataset(const QString& name, const QString& statement);
    // The tables' layouts, read once for every dataset on the connection.
    std::shared_ptr<Dataset::TableLayouts> m_layouts = std::make_shared<Dataset::TableLayouts>();
    QString m_connectionName;
    QString m_location;
    std::unique_ptr<RegisterUse> m_use;
    ClerkIdentity m_clerk;
};
