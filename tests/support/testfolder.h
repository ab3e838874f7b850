// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

class ServerDatabase;

// For a case about the data file itself (its bytes, locks, pages): skipped on the server.
#define SKIP_ON_SERVER()                                                                            \
    do {                                                                                            \
        if (TestFolder::serverWanted())                                                             \
            QSKIP("about the data file itself, not the server");                                     \
    } while (false)

// A temporary folder of its own for one test: a data.vhx made from the layout plus fixture rows,
// a settings file and list files. The working directory moves into it while it lives.
// With TAXI_TEST_STORE=server the data lives in a fresh database of its own on the test server
// (TAXI_TEST_SERVER) instead, and no data.vhx is made: a suite run for the server cannot pass on
// the file by mistake, and it stops at once when no server is given.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();

    // Whether this run keeps its data on the test server.
    static bool serverWanted();
    bool onServer() const { return m_server != nullptr; }

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString dataFile() const { return file(QStringLiteral("data.vhx")); }
    // What the data module opens: data.vhx, or the server database's URL.
    QString dataLocation() const;
    QString settingsFile() const { return file(QStringLiteral("settings.ini")); }

    // Runs statements on the data through a connection of its own (fixture rows, checks).
    void exec(const QString& statement, const QVariantList& params = {});
    QVariant scalar(const QString& statement, const QVariantList& params = {});
    // One vehicle with the given plate and own number; further fields by name.
    void addVehicle(const QString& plate, const QString& ownNumber = {}, const QVariantMap& fields = {});
    // Makes the engine refuse every `change` ("update" or "delete") of `table` with `message`.
    void refuse(const QString& change, const QString& table, const QString& message);
    void writeListFile(const QString& name, const QStringList& lines);
    // The whole file's bytes (on the server: every table's rows), to show that a failed action
    // changed nothing.
    QByteArray dataBytes();

private:
    QSqlDatabase db();
    QTemporaryDir m_dir;
    std::unique_ptr<ServerDatabase> m_server;
    QString m_previousDir;
    QString m_connection;
};
