// SPDX-License-Identifier: GPL-2.0-or-later
#include "taxisettings.h"

#include "passworddigest.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace TaxiSettingsStore {

// Reads and writes the program's settings as named text values, each function opening the place
// that store() picks at that moment. A file chosen at the start, held here for the whole process,
// comes before the environment's and the default place. The database address has a similar
// override, kept apart from the stored value. Readers turn missing or unusable text into defaults,
// except for the password, where a failed read is reported. The choices must therefore be made
// before the first read.
struct ChosenFile {
    QString path;
    bool mustExist = false;
};

// A static inside the function exists from the first call on, whatever the order in which other
// static objects are set up. An empty path means that no file was chosen.
static ChosenFile& chosenFile()
{
    static ChosenFile chosen;
    return chosen;
}

void useNamedFile(const QString& path)
{
    chosenFile() = {path, true};
}

// Shares its slot with useNamedFile(), so the later call of the two wins, along with its rule on a
// missing file.
void useFile(const QString& path)
{
    chosenFile() = {path, false};
}

static QString& chosenDatabase()
{
    static QString location;
    return location;
}

void useDatabase(const QString& location)
{
    chosenDatabase() = location.trimmed();
}

// A store that cannot be read gives the same empty text as a missing value, and dataLocation()
// turns both into data.vhx.
QString storedDatabase()
{
    const auto values = store().read({QStringLiteral("database")});
    return values ? values->value(QStringLiteral("database")).trimmed() : QString();
}

// An address given to useDatabase() stays in force for the whole run, even after writeDatabase()
// has stored another; a blank one counts as not given.
QString database()
{
    return chosenDatabase().isEmpty() ? storedDatabase() : chosenDatabase();
}

bool writeDatabase(const QString& location)
{
    return store().write({{QStringLiteral("database"), location.trimmed()}});
}

// The plain name data.vhx is relative, so it means the file in whatever folder is the working
// folder when it is opened.
QString dataLocation()
{
    const QString chosen = database();
    return chosen.isEmpty() ? QStringLiteral("data.vhx") : chosen;
}

static SettingsStore defaultStore()
{
#ifdef Q_OS_WIN
    return SettingsStore::registryKey(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\A01234"));
#else
    return SettingsStore::iniFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                  + QStringLiteral("/A01234.ini"));
#endif
}

// Decides anew at each call: chosen file, then environment, then default place. mustExist selects
// the opening that does not create a missing file.
SettingsStore store()
{
    const ChosenFile& chosen = chosenFile();
    if (!chosen.path.isEmpty())
        return chosen.mustExist ? SettingsStore::existingIniFile(chosen.path) : SettingsStore::iniFile(chosen.path);
    // The program takes the environment's file at its start (useNamedFile); read here, it is the
    // place a test gives the program's settings.
    const QString fromEnvironment = qEnvironmentVariable(envVariable);
    if (!fromEnvironment.isEmpty())
        return SettingsStore::iniFile(fromEnvironment);
    return defaultStore();
}

// The option wins over the environment. A relative name is resolved against the current working
// folder, so started in /home/a, "x.ini" becomes /home/a/x.ini; after a change of folder it would
// name another file.
QString namedFile(const QString& fromOption)
{
    const QString named = fromOption.isEmpty() ? qEnvironmentVariable(envVariable) : fromOption;
    return named.isEmpty() ? QString() : QFileInfo(named).absoluteFilePath();
}

// Looks at the option or the environment, not at the file already chosen, so it can run before
// useNamedFile(). The message names the default store as the one to copy, since the login password
// would otherwise be missing.
QString missingNamedFile(const QString& fromOption)
{
    const QString named = namedFile(fromOption);
    if (named.isEmpty() || QFileInfo::exists(named))
        return {};
    return QStringLiteral("找不到设置文件“%1”。\n用 --settings 或环境变量 %2 指定的设置文件必须已经存在："
                          "新建的设置里没有登录密码，程序不能这样启动。\n请检查文件名是否写对；"
                          "要换用另一个设置文件，请先把原来的设置文件（%3）复制到那里。")
        .arg(QDir::toNativeSeparators(named), QString::fromLatin1(envVariable),
             QDir::toNativeSeparators(defaultStore().location()));
}

// All four values are fetched in one read before the first is assigned, so a failure leaves the
// caller's settings untouched. A value that is absent from a readable store arrives as empty text,
// not as a failure.
bool read(TaxiSettings& settings, QString* problem)
{
    const SettingsStore where = store();
    QString reason;
    const auto values = where.read({QStringLiteral("password"), QStringLiteral("province"),
                                    QStringLiteral("company"), QStringLiteral("sort")},
                                   &reason);
    if (!values) {
        if (problem)
            *problem = QStringLiteral("无法读取设置“%1”：%2。\n没有设置就无法核对登录密码，程序不能启动。"
                                      "请让管理员检查这个文件：恢复它的读写权限，或用备份替换它；"
                                      "删除它则会建立新的设置，登录密码变为空，请随即修改密码。")
                           .arg(QDir::toNativeSeparators(where.location()), reason);
        return false;
    }
    settings.password = values->value(QStringLiteral("password"));
    settings.province = values->value(QStringLiteral("province"));
    settings.company = values->value(QStringLiteral("company"));
    settings.sort = values->value(QStringLiteral("sort"));
    return true;
}

bool writeOptions(const QString& province, const QString& company, const QString& sort)
{
    return store().write({{QStringLiteral("province"), province},
                          {QStringLiteral("company"), company},
                          {QStringLiteral("sort"), sort}});
}

// Digests the text itself, so callers pass the password as typed; a digest passed in would be
// digested again.
bool writePassword(const QString& password)
{
    return store().write({{QStringLiteral("password"), PasswordDigest::make(password)}});
}

// Returns the stored form, not the typed password. None means the store could not be read, while
// an empty text means no password is stored; callers must keep the two apart.
std::optional<QString> readPassword(QString* problem)
{
    const auto values = store().read({QStringLiteral("password")}, problem);
    if (!values)
        return std::nullopt;
    return values->value(QStringLiteral("password"));
}

QString officeFolder()
{
    const auto values = store().read({QStringLiteral("folder")});
    return values ? values->value(QStringLiteral("folder")) : QString();
}

namespace {

// Accepts whole numbers from 0 to maxWarningDays: "0" and "365" are kept, while "366", "-1", "abc"
// and an empty text give whenAbsent. ok stays false when the store cannot be read, so the 0 used
// there is not taken for a real period.
int readDays(const QString& name, int whenAbsent)
{
    const auto values = store().read({name});
    bool ok = false;
    const int days = values ? values->value(name).toInt(&ok) : 0;
    return ok && days >= 0 && days <= maxWarningDays ? days : whenAbsent;
}

} // namespace

int readWarningDays()
{
    return readDays(QStringLiteral("warndays"), defaultWarningDays);
}

bool writeWarningDays(int days)
{
    return store().write({{QStringLiteral("warndays"), QString::number(days)}});
}

int readFeeWarningDays()
{
    return readDays(QStringLiteral("feewarndays"), defaultFeeWarningDays);
}

// Writes the number unchecked; one outside 0 to 365 would be ignored by readDays() and the default
// used instead.
bool writeFeeWarningDays(int days)
{
    return store().write({{QStringLiteral("feewarndays"), QString::number(days)}});
}

// Only "1" turns it on; an unreadable store counts as off.
bool readBackupComputer()
{
    const auto values = store().read({QStringLiteral("backuppc")});
    return values && values->value(QStringLiteral("backuppc")).trimmed() == QLatin1String("1");
}

bool writeBackupComputer(bool isBackupComputer)
{
    return store().write({{QStringLiteral("backuppc"), isBackupComputer ? QStringLiteral("1") : QStringLiteral("0")}});
}

// Only the exact lower-case "bank" selects the bank form, so "Bank" or an unreadable store gives
// every digit.
CapitalsForm readCapitalsForm()
{
    const auto values = store().read({QStringLiteral("capitals")});
    return values && values->value(QStringLiteral("capitals")).trimmed() == QLatin1String("bank") ? CapitalsForm::Bank
                                                                                                 : CapitalsForm::EveryDigit;
}

bool writeCapitalsForm(CapitalsForm form)
{
    return store().write(
        {{QStringLiteral("capitals"), form == CapitalsForm::Bank ? QStringLiteral("bank") : QStringLiteral("digits")}});
}

} // namespace TaxiSettingsStore
