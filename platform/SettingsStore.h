#pragma once

#include <QString>

// Stand-in for the registry: string values under keys such as
// "DIVezarede\\VelmoraRecord", kept in an INI file in the config folder.
namespace platform {

class SettingsStore {
public:
    static QString GetString(const QString& key, const QString& valueName, const QString& fallback = {});
    [[nodiscard]] static bool HasValue(const QString& key, const QString& valueName);
    // False when the settings file could not be written.
    [[nodiscard]] static bool SetString(const QString& key, const QString& valueName, const QString& value);
    static void Remove(const QString& key, const QString& valueName = {});
    // The INI file in use; tests may point it elsewhere.
    static QString FilePath();
    static void SetFilePath(const QString& path);
};

} // namespace platform
