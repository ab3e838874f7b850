#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QSettings;

// One key of named string values: a registry key on Windows, an INI file (values at the top
// level) elsewhere. Every use opens the key with full access and creates it when missing.
class SettingsStore {
public:
    // The native key, e.g. "HKEY_LOCAL_MACHINE\\Software\\Vendor"; meaningful on Windows only.
    static SettingsStore registryKey(const QString& nativePath);
    static SettingsStore iniFile(const QString& path);

    QString location() const { return m_location; }

    // The values of `names`, a missing one as empty text; nullopt when the key cannot be opened.
    std::optional<QHash<QString, QString>> read(const QStringList& names) const;
    // Stores `values`; false when the key cannot be opened or the values were not stored.
    bool write(const QHash<QString, QString>& values) const;

private:
    SettingsStore(QString location, bool native) : m_location(std::move(location)), m_native(native) {}
    std::unique_ptr<QSettings> open() const;

    QString m_location;
    bool m_native;
};
