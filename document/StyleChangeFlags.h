#pragma once

#include <array>
#include <cstdint>

// Indexes of CEnvParam::m_changeFlags: which attribute of the current style a
// format control changed. The element's apply operation copies exactly these.
enum StyleChangeFlag : int {
    ChangeLineAlignment = 0,
    ChangeTextDirection = 1, // direction and layout
    ChangeCharSpacing = 2,
    ChangeFontFace = 3,
    ChangeFontSize = 4,
    ChangeBold = 5,
    ChangeItalic = 6,
    ChangeFill = 7, // all fill attributes
    ChangeLineColor = 8,
    ChangeLineDash = 9,
    ChangeLineWidth = 10,
    ChangeFillTransparency = 11,
    ChangeShadowColor = 12, // and shadow on
    ChangeShadowOn = 13,
    ChangeShadowOffsetX = 14,
    ChangeShadowOffsetY = 15,
    ChangeShadowTransparency = 16,
    ChangeShadowSoftness = 17,
    ChangePhotoColorReset = 18, // the element's style memo
    ChangeSameHeight = 19,
    kChangeFlagCount = 20
};

using StyleChangeFlags = std::array<int32_t, kChangeFlagCount>;
