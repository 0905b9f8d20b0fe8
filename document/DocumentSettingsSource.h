#pragma once

#include "document/tagALBUMTYPE.h"

#include <array>
#include <string>

// What the settings save takes from the current document: its seven
// properties and its album's type, which the next start begins with. The
// document implements it and sets CEnvParam::m_pDocumentSettings to itself.
class DocumentSettingsSource {
public:
    virtual ~DocumentSettingsSource() = default;
    // title, subject, author, organization, category, keywords, comments (GBK)
    virtual std::array<std::string, 7> SettingsDocumentProperties() const = 0;
    virtual tagALBUMTYPE SettingsAlbumType() const = 0;
};
