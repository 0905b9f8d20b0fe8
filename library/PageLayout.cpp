/*
 * Works out a grid of equal photo slots on a page and keeps its measures consistent while they are
 * edited. The handlers and ReadTexts change the stored values and then run Update, which passes
 * them to UpdateLayout to derive the spacings and borders that are not typed in. Texts turns the
 * result back into edit texts.
 */
#include "library/PageLayout.h"

#include <algorithm>
#include <cfloat>

const std::array<PageLayout::Preset, 11>& PageLayout::Presets()
{
    static const std::array<Preset, 11> presets{{
        {"一寸竖排", 26, 37},
        {"一寸横排", 37, 26},
        {"二寸竖排", 35, 53},
        {"二寸横排", 53, 35},
        {"五寸竖排", 88, 127},
        {"五寸横排", 127, 88},
        {"六寸竖排", 101, 152},
        {"六寸横排", 152, 101},
        {"七寸竖排", 127, 177},
        {"七寸横排", 177, 127},
        {"自定义尺寸", 0, 0},
    }};
    return presets;
}

PageLayout::PageLayout(float spreadWidth, float spreadHeight, bool singlePageAlbum)
    : m_spreadWidth(spreadWidth), m_spreadHeight(spreadHeight), m_singlePageAlbum(singlePageAlbum)
{
    // An album of single pages has one page: the grid goes over it.
    m_values.singlePageLayout = singlePageAlbum ? 0 : 1;
    Update();
}

void PageLayout::UpdateLayout(PageLayoutValues& v, float spreadWidth, float spreadHeight)
{
    // Half the spread when each page has its own grid, so a spread of 400 gives w = 200.
    const float w = v.singlePageLayout ? spreadWidth / 2 : spreadWidth;
    const float h = spreadHeight;
    if (v.arrangement == 1) {
        float restX = w - float(v.across) * v.photoWidth;
        float restY = h - float(v.down) * v.photoHeight;
        if (v.borderStyle == 1) {
            restX -= 2 * v.borderX;
            restY -= 2 * v.borderY;
        }
        restX = std::max(0.0f, restX);
        restY = std::max(0.0f, restY);
        // Centred: the borders take a share like the gaps; typed borders
        // leave the rest to the gaps alone.
        const int gapsX = v.borderStyle == 0 ? v.across + 1 : v.across - 1;
        const int gapsY = v.borderStyle == 0 ? v.down + 1 : v.down - 1;
        // A single column has no gap between photos; the test also avoids dividing by zero, as
        // typed borders then give gapsX = 0.
        v.spacingX = v.across > 1 ? restX / float(gapsX) : 0.0f;
        v.spacingY = v.down > 1 ? restY / float(gapsY) : 0.0f;
    }
    if (v.borderStyle == 0) {
        // Needs the spacing found above. A grid wider than the page gives border 0, not a negative
        // one.
        v.borderX = std::max(0.0f, w - float(v.across - 1) * v.spacingX - float(v.across) * v.photoWidth) / 2;
        v.borderY = std::max(0.0f, h - float(v.down - 1) * v.spacingY - float(v.down) * v.photoHeight) / 2;
    }
}

void PageLayout::ChoosePreset(int index)
{
    m_preset = std::clamp(index, 0, kCustomPreset);
    // The custom entry's 0 x 0 in the table is never copied, so the present size stays.
    if (m_preset < kCustomPreset) {
        m_values.photoWidth = Presets()[size_t(m_preset)].width;
        m_values.photoHeight = Presets()[size_t(m_preset)].height;
    }
    Update();
}

void PageLayout::ChooseBorderStyle(int style)
{
    m_values.borderStyle = style == 1 ? 1 : 0;
    Update();
}

void PageLayout::ChooseArrangement(int arrangement)
{
    m_values.arrangement = std::clamp(arrangement, 0, 2);
    // UpdateLayout leaves the spacing alone for arrangement 0, so it has to be zeroed here.
    if (m_values.arrangement == 0) {
        m_values.spacingX = 0;
        m_values.spacingY = 0;
    }
    Update();
}

void PageLayout::ChooseSinglePageLayout(bool single)
{
    if (m_singlePageAlbum)
        return;
    m_values.singlePageLayout = single ? 1 : 0;
    Update();
}

std::optional<FieldError> PageLayout::ReadTexts(const PageLayoutTexts& t)
{
    // Edits go into a copy, so an error in a later text discards the earlier ones too.
    PageLayoutValues v = m_values;
    using dialog_numbers::ReadInt;
    using dialog_numbers::ReadReal;
    // The order must match the control numbers: index 2 is control 992, borderX.
    float* reals[] = {&v.photoWidth, &v.photoHeight, &v.borderX, &v.borderY, &v.spacingX, &v.spacingY};
    for (int i = 0; i < 6; ++i) {
        if (auto error = ReadReal(t[size_t(i)], kFirstEdit + i, 0.0, 10000.0, *reals[i]))
            return error;
    }
    if (auto error = ReadInt(t[6], kFirstEdit + 6, 1, kMostPhotos, v.across))
        return error;
    if (auto error = ReadInt(t[7], kFirstEdit + 7, 1, kMostPhotos, v.down))
        return error;
    m_values = v;
    // Replaces typed borders or spacings that the current style derives itself.
    Update();
    return std::nullopt;
}

PageLayoutTexts PageLayout::Texts() const
{
    using dialog_numbers::FormatReal;
    const PageLayoutValues& v = m_values;
    return {FormatReal(v.photoWidth), FormatReal(v.photoHeight), FormatReal(v.borderX),     FormatReal(v.borderY),
            FormatReal(v.spacingX),   FormatReal(v.spacingY),    QString::number(v.across), QString::number(v.down)};
}
