/*
 * Keeps string settings in one INI file through QSettings. Each access builds its own QSettings on
 * the path in use, so this class caches no values between calls; the writers sync before they
 * return, and the setters report the resulting status. The override path is shared state and is
 * read and set under a mutex.
 */
#include "platform/SettingsStore.h"

#include "platform/AppPaths.h"

#include <QMutex>
#include <QSettings>

namespace platform {

namespace {
QMutex g_mutex;
QString g_overridePath;

// Slashes separate groups in QSettings: key "A\B" with value name "C" gives "A/B/C". An empty
// valueName gives the key itself, with which Remove drops the whole group.
QString groupKey(const QString& key, const QString& valueName)
{
    QString k = key;
    k.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return valueName.isEmpty() ? k : k + '/' + valueName;
}
} // namespace

QString SettingsStore::FilePath()
{
    QMutexLocker lock(&g_mutex);
    return g_overridePath.isEmpty() ? paths::ConfigDir() + "/Velmora.ini" : g_overridePath;
}

void SettingsStore::SetFilePath(const QString& path)
{
    QMutexLocker lock(&g_mutex);
    g_overridePath = path;
}

QString SettingsStore::GetString(const QString& key, const QString& valueName, const QString& fallback)
{
    QSettings s(FilePath(), QSettings::IniFormat);
    return s.value(groupKey(key, valueName), fallback).toString();
}

bool SettingsStore::HasValue(const QString& key, const QString& valueName)
{
    QSettings s(FilePath(), QSettings::IniFormat);
    return s.contains(groupKey(key, valueName));
}

bool SettingsStore::SetString(const QString& key, const QString& valueName, const QString& value)
{
    QSettings s(FilePath(), QSettings::IniFormat);
    s.setValue(groupKey(key, valueName), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool SettingsStore::SetStrings(const QString& key, const std::vector<std::pair<QString, QString>>& values)
{
    QSettings s(FilePath(), QSettings::IniFormat);
    for (const auto& [name, value] : values)
        s.setValue(groupKey(key, name), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

void SettingsStore::Remove(const QString& key, const QString& valueName)
{
    QSettings s(FilePath(), QSettings::IniFormat);
    s.remove(groupKey(key, valueName));
    s.sync();
}

} // namespace platform
