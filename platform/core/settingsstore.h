// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

// One key of named string values: a registry key on Windows, an INI file (values at the top
// level) elsewhere. Every use opens the key with full access and creates it when missing, except
// for an INI file named by the user, which must exist; a new INI file is readable by its owner
// only, as it holds the password's digest.
class SettingsStore {
public:
    // The native key, e.g. "HKEY_LOCAL_MACHINE\\Software\\Vendor"; meaningful on Windows only.
    static SettingsStore registryKey(const QString& nativePath);
    static SettingsStore iniFile(const QString& path);
    // An INI file that is never created: missing, it cannot be read or written.
    static SettingsStore existingIniFile(const QString& path);

    QString location() const { return m_location; }

    // The values of `names`, a missing one as empty text; nullopt when the key cannot be opened,
    // created or read, or holds what no settings file holds, with the reason in *problem.
    std::optional<QHash<QString, QString>> read(const QStringList& names, QString* problem = nullptr) const;
    // Stores `values`; false when the key cannot be opened or the values were not stored.
    bool write(const QHash<QString, QString>& values) const;

private:
    SettingsStore(QString location, bool native, bool mayCreate = true)
        : m_location(std::move(location)), m_native(native), m_mayCreate(mayCreate) {}
    std::unique_ptr<QSettings> open(QString* problem) const;

    QString m_location;
    bool m_native;
    bool m_mayCreate;
};
