// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "amounttocapitals.h"
#include "settingsstore.h"

#include <QString>
#include <optional>

// The four settings the running program keeps in memory, as read at the main window's first show.
struct TaxiSettings {
    QString password;  // stored form: a digest, or plain text from an earlier installation
    QString province;  // plate prefix
    QString company;
    QString sort = QStringLiteral("2");  // "1": by own number; anything else: by plate

    bool sortsByOwnNumber() const { return sort == QLatin1String("1"); }
};

// Where the settings live: the registry key on Windows, an INI file elsewhere; the option
// --settings FILE or the environment variable TAXI_SETTINGS points them at another file.
namespace TaxiSettingsStore {

inline constexpr char envVariable[] = "TAXI_SETTINGS";

// The file the clerk named at the start (absolute); takes precedence over the environment. It is
// never created: only the default place starts afresh (the first start of an installation),
// since a new file would hold no password and let anyone in.
void useNamedFile(const QString& path);
// A file of a tool's own (benchmarks), made when missing like the default place.
void useFile(const QString& path);
SettingsStore store();

// The settings file named by --settings (`fromOption`), else by the environment, made absolute
// against the working folder; empty when none is named. Taken once at the start of the program,
// before anything changes folder.
QString namedFile(const QString& fromOption);

// At the start of the program: a settings file named by --settings (`fromOption`) or by the
// environment must already exist. Returns the message that refuses the start, or an empty text.
QString missingNamedFile(const QString& fromOption);

// Replaces the four values of `settings` with the stored ones; false (and nothing changed)
// when the store cannot be opened, created or read, with a message for the user in *problem
// that names the store and says what to do.
bool read(TaxiSettings& settings, QString* problem = nullptr);
bool writeOptions(const QString& province, const QString& company, const QString& sort);
// Stores the digest of `password`, never the password itself.
bool writePassword(const QString& password);
// The password as stored now (a change in this run included); none, with the reason in *problem,
// when the store cannot be read.
std::optional<QString> readPassword(QString* problem = nullptr);
// The office folder the value "folder" names; empty when none is named or the store cannot be read.
QString officeFolder();

// Where the data is kept ("database"): empty for data.vhx in the working folder, or a
// postgresql:// URL of a database server. The option --database URL takes precedence.
void useDatabase(const QString& location);
QString database();
QString storedDatabase();
bool writeDatabase(const QString& location);
// The location the data module opens: the chosen database, or data.vhx.
QString dataLocation();

// The warning period of renewals due, in days ("warndays"; 30 when absent or unreadable).
inline constexpr int defaultWarningDays = 30;
inline constexpr int maxWarningDays = 365;
int readWarningDays();
bool writeWarningDays(int days);
// The warning period of fees due ("feewarndays"; 7 when absent or unreadable): a fee is paid for
// a month or so, and warning a month ahead would show it as due the day it is paid.
inline constexpr int defaultFeeWarningDays = 7;
int readFeeWarningDays();
bool writeFeeWarningDays(int days);

// Whether this PC is the office's backup computer ("backuppc" = "1"; off when absent): the one
// that makes the daily copy of the register on a database server after its login.
bool readBackupComputer();
bool writeBackupComputer(bool isBackupComputer);

// How receipts write amounts in capitals ("capitals": "digits" or "bank"; every digit when absent
// or anything else, the receipts' form before there was a choice).
CapitalsForm readCapitalsForm();
bool writeCapitalsForm(CapitalsForm form);

} // namespace TaxiSettingsStore
