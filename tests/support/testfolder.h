#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

// A temporary folder of its own for one test: a data.vhx made from the layout plus fixture rows,
// a settings file and list files. The working directory moves into it while it lives.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString dataFile() const { return file(QStringLiteral("data.vhx")); }
    QString settingsFile() const { return file(QStringLiteral("settings.ini")); }

    // Runs statements on data.vhx through a connection of its own (fixture rows, checks).
    void exec(const QString& statement, const QVariantList& params = {});
    QVariant scalar(const QString& statement, const QVariantList& params = {});
    // One vehicle with the given plate and own number; further fields by name.
    void addVehicle(const QString& plate, const QString& ownNumber = {}, const QVariantMap& fields = {});
    void writeListFile(const QString& name, const QStringList& lines);
    // The whole file's bytes, to show that a failed action changed nothing.
    QByteArray dataBytes() const;

private:
    QSqlDatabase db();
    QTemporaryDir m_dir;
    QString m_previousDir;
    QString m_connection;
};
