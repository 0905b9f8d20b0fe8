// The settings record of the environment object ("envparam.env").
#include "document/CEnvParam.h"

#include "platform/Archive.h"
#include "platform/SecretBox.h"

#include <QByteArray>

namespace {

// Works on single bytes, which is sound for GBK text: the second byte of a GBK character is 0x40
// or higher, so it can't be mistaken for one of these. Text made only of such characters becomes
// empty.
void trimTrailingSpace(std::string& text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n' || text.back() == '\v' || text.back() == '\f'))
        text.pop_back();
}

} // namespace

// The order and type of the calls are the format: no field names or counts are written here, so
// ReadRecord() must make the matching reads in the same order. A field added in the middle, or a
// change to kFolderCount or kDocPropertyCount, shifts everything after it in files already saved.
void CEnvParam::WriteRecord(platform::ArchiveWriter& ar) const
{
    for (const std::string& folder : m_folders)
        ar.WriteString(folder);
    ar.WriteI32(m_settingsMarker);
    ar.WriteI32(m_renderQuality);
    // The chosen count is stored, not m_undoDepth, the depth in use during this run.
    ar.WriteI32(m_undoCount);
    ar.WriteString(m_accountId);
    ar.WriteString(platform::ProtectSecretText(m_accountPassword));
    ar.WriteString(m_accountType);
    ar.WriteString(m_serviceAgent);
    ar.WriteString(m_agentCode);
    ar.WriteI32(m_pageTurnSpeed);
    ar.WriteI32(m_autoUseAccount);
    ar.WriteI32(m_useRuler);
    ar.WriteI32(m_useGrid);
    ar.WriteI32(m_gridStep);
    ar.WriteI32(m_nudgeStep);
    ar.WriteI32(m_reservedSetting);
    ar.WriteI32(m_templateSet);
    ar.WriteI32(m_sendOrderByMail);
    ar.WriteI32(m_allowFlyPageEdit);
    for (const std::string& property : m_lastDocProperties)
        ar.WriteString(property);
    for (const std::string& reserved : m_reservedStrings)
        ar.WriteString(reserved);
    const tagALBUMTYPE& type = m_lastAlbumType;
    ar.WriteString(type.name);
    ar.WriteI32(type.singlePage);
    ar.WriteI32(type.binding);
    ar.WriteI32(type.spreadEditAllowed);
    ar.WriteString(type.description);
    ar.WriteI32(type.coverWidening);
    ar.WriteI32(type.softCoverAllowance);
    ar.WriteI32(type.basePageCount);
    ar.WriteI32(type.basePrice);
    ar.WriteI32(type.spineThickness);
    ar.WriteFloat(type.pageWidth);
    ar.WriteFloat(type.pageHeight);
    ar.WriteI32(type.reservedWidth);
    ar.WriteI32(type.reservedHeight);
    ar.WriteFloat(type.dpiX);
    ar.WriteFloat(type.dpiY);
}

// Reads straight into the members, so an archive error part way leaves earlier fields new and
// later ones old, and skips the repairs at the end. The schema number is not used.
void CEnvParam::ReadRecord(platform::ArchiveReader& ar, int)
{
    for (std::string& folder : m_folders)
        folder = ar.ReadString();
    m_settingsMarker = ar.ReadI32();
    m_renderQuality = ar.ReadI32();
    m_undoCount = ar.ReadI32();
    m_accountId = ar.ReadString();
    m_accountPassword = platform::UnprotectSecretText(ar.ReadString());
    m_accountType = ar.ReadString();
    m_serviceAgent = ar.ReadString();
    m_agentCode = ar.ReadString();
    m_pageTurnSpeed = ar.ReadI32();
    m_autoUseAccount = ar.ReadI32();
    m_useRuler = ar.ReadI32();
    m_useGrid = ar.ReadI32();
    m_gridStep = ar.ReadI32();
    m_nudgeStep = ar.ReadI32();
    m_reservedSetting = ar.ReadI32();
    m_templateSet = ar.ReadI32();
    m_sendOrderByMail = ar.ReadI32();
    m_allowFlyPageEdit = ar.ReadI32();
    for (std::string& property : m_lastDocProperties)
        property = ar.ReadString();
    for (std::string& reserved : m_reservedStrings)
        reserved = ar.ReadString();
    tagALBUMTYPE& type = m_lastAlbumType;
    type.name = ar.ReadString();
    type.singlePage = ar.ReadI32();
    type.binding = ar.ReadI32();
    type.spreadEditAllowed = ar.ReadI32();
    type.description = ar.ReadString();
    type.coverWidening = ar.ReadI32();
    type.softCoverAllowance = ar.ReadI32();
    type.basePageCount = ar.ReadI32();
    type.basePrice = ar.ReadI32();
    type.spineThickness = ar.ReadI32();
    type.pageWidth = ar.ReadFloat();
    type.pageHeight = ar.ReadFloat();
    type.reservedWidth = ar.ReadI32();
    type.reservedHeight = ar.ReadI32();
    type.dpiX = ar.ReadFloat();
    type.dpiY = ar.ReadFloat();

    // Trimmed after UnprotectSecretText(), since the blanks belong to the plain text and not to
    // its protected form.
    trimTrailingSpace(m_accountId);
    trimTrailingSpace(m_accountPassword);
    // Accepts 2 to 100; a value outside, 1 included, becomes 5.
    if (m_undoCount > 100 || m_undoCount <= 1)
        m_undoCount = 5;
    // Must follow the repair above, so that the depth for this run is in range too.
    m_undoDepth = m_undoCount;
    // The unsigned casts send negative values to the top of the range, so -1 fails the upper test
    // and becomes 100 like any other value outside 10 to 10000.
    if (uint32_t(m_gridStep) > 10000 || uint32_t(m_gridStep) < 10)
        m_gridStep = 100;
    if (m_nudgeStep > 100 || m_nudgeStep < 1)
        m_nudgeStep = 1;
    // Out of range gives the default, not the nearest limit: 40 becomes 15, not 30.
    if (m_pageTurnSpeed > 30 || m_pageTurnSpeed < 5)
        m_pageTurnSpeed = 15;
}
