// SPDX-License-Identifier: GPL-2.0-or-later
#include "settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>

SettingsStore SettingsStore::registryKey(const QString& nativePath)
{
    return SettingsStore(nativePath, true);
}

SettingsStore SettingsStore::iniFile(const QString& path)
{
    return SettingsStore(path, false);
}

SettingsStore SettingsStore::existingIniFile(const QString& path)
{
    return SettingsStore(path, false, false);
}

namespace {

// An INI file is text: NUL bytes or broken UTF-8 mean something else was written over it, and
// QSettings would read whatever it could out of that without a word.
bool looksDamaged(QFile& file)
{
    const QByteArray bytes = file.read(1024 * 1024);
    if (bytes.contains('\0'))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() && bytes.size() < 1024 * 1024;
}

std::unique_ptr<QSettings> checked(std::unique_ptr<QSettings> settings, QString* problem)
{
    switch (settings->status()) {
    case QSettings::NoError: break;
    case QSettings::AccessError: *problem = QStringLiteral("没有读写它的权限"); return nullptr;
    case QSettings::FormatError: *problem = QStringLiteral("它已损坏"); return nullptr;
    }
    if (!settings->isWritable()) {
        *problem = QStringLiteral("没有写入它的权限");
        return nullptr;
    }
    return settings;
}

} // namespace

// QSettings opens anything without complaint; full access is checked here, as the registry
// would refuse a key it cannot open for writing.
std::unique_ptr<QSettings> SettingsStore::open(QString* problem) const
{
    if (m_native)
        return checked(std::make_unique<QSettings>(m_location, QSettings::NativeFormat), problem);
    const QFileInfo info(m_location);
    if (!m_mayCreate && !info.exists()) {
        *problem = QStringLiteral("找不到它");
        return nullptr;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        *problem = QStringLiteral("无法建立它所在的文件夹");
        return nullptr;
    }
    QFile file(m_location);
    const bool existed = file.exists();
    // Creates the key when missing, for its owner's eyes only.
    const QIODevice::OpenMode mode = m_mayCreate ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::ExistingOnly;
    if (!file.open(mode, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *problem = existed ? QStringLiteral("无法打开它（%1）").arg(file.errorString())
                           : QStringLiteral("无法建立它（%1）").arg(file.errorString());
        return nullptr;
    }
    if (looksDamaged(file)) {
        *problem = QStringLiteral("它已损坏，不是设置文件的内容");
        return nullptr;
    }
    file.close();
    return checked(std::make_unique<QSettings>(m_location, QSettings::IniFormat), problem);
}

std::optional<QHash<QString, QString>> SettingsStore::read(const QStringList& names, QString* problem) const
{
    QString reason;
    const auto settings = open(&reason);
    if (problem)
        *problem = reason;
    if (!settings)
        return std::nullopt;
    QHash<QString, QString> values;
    for (const QString& name : names)
        values.insert(name, settings->value(name).toString());
    return values;
}

bool SettingsStore::write(const QHash<QString, QString>& values) const
{
    QString problem;
    const auto settings = open(&problem);
    if (!settings)
        return false;
    for (auto it = values.begin(); it != values.end(); ++it)
        settings->setValue(it.key(), it.value());
    settings->sync();
    return settings->status() == QSettings::NoError;
}
