#pragma once

#include <QString>

#include <utility>
#include <vector>

// Stand-in for the registry: string values under keys such as
// "DIVezarede\\VelmoraRecord", kept in an INI file in the config folder.
namespace platform {

class SettingsStore {
public:
    static QString GetString(const QString& key, const QString& valueName, const QString& fallback = {});
    [[nodiscard]] static bool HasValue(const QString& key, const QString& valueName);
    // False when the settings file could not be written.
    [[nodiscard]] static bool SetString(const QString& key, const QString& valueName, const QString& value);
    // Several values of one key in one write of the file (each write reads
    // and rewrites all of it).
    [[nodiscard]] static bool SetStrings(const QString& key, const std::vector<std::pair<QString, QString>>& values);
    static void Remove(const QString& key, const QString& valueName = {});
    // The INI file in use; tests may point it elsewhere.
    static QString FilePath();
    static void SetFilePath(const QString& path);
};

} // namespace platform
