#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// "templateinfo.inf" of a template folder: an archive of the album type
// name, the description, the template name (strings, GBK) and the template
// set number (int32).
struct TemplateInfo {
    std::string albumName;
    std::string description;
    std::string templateName;
    int32_t templateSet = 0;

    bool operator==(const TemplateInfo&) const = default;
};

// Nothing when the file is missing or damaged.
std::optional<TemplateInfo> ReadTemplateInfo(const QString& path);
// Written beside the target and renamed over it; false when it failed.
[[nodiscard]] bool WriteTemplateInfo(const QString& path, const TemplateInfo& info);
