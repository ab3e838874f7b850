#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

SettingsStore SettingsStore::registryKey(const QString& nativePath)
{
    return SettingsStore(nativePath, true);
}

SettingsStore SettingsStore::iniFile(const QString& path)
{
    return SettingsStore(path, false);
}

// QSettings opens anything without complaint; full access is checked here, as the registry
// would refuse a key it cannot open for writing.
std::unique_ptr<QSettings> SettingsStore::open() const
{
    if (m_native) {
        auto settings = std::make_unique<QSettings>(m_location, QSettings::NativeFormat);
        if (!settings->isWritable() || settings->status() != QSettings::NoError)
            return nullptr;
        return settings;
    }
    const QFileInfo info(m_location);
    if (!QDir().mkpath(info.absolutePath()))
        return nullptr;
    QFile file(m_location);
    if (!file.open(QIODevice::ReadWrite))  // creates the key when missing
        return nullptr;
    file.close();
    auto settings = std::make_unique<QSettings>(m_location, QSettings::IniFormat);
    if (!settings->isWritable() || settings->status() != QSettings::NoError)
        return nullptr;
    return settings;
}

std::optional<QHash<QString, QString>> SettingsStore::read(const QStringList& names) const
{
    const auto settings = open();
    if (!settings)
        return std::nullopt;
    QHash<QString, QString> values;
    for (const QString& name : names)
        values.insert(name, settings->value(name).toString());
    return values;
}

bool SettingsStore::write(const QHash<QString, QString>& values) const
{
    const auto settings = open();
    if (!settings)
        return false;
    for (auto it = values.begin(); it != values.end(); ++it)
        settings->setValue(it.key(), it.value());
    settings->sync();
    return settings->status() == QSettings::NoError;
}
