#pragma once

#include "library/AlbumSizeFields.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// The page layout dialog's values and their computation: a grid of equal
// photo slots on the page (or on each page of a spread), all in millimetres.
struct PageLayoutValues {
    float photoWidth = 26.0f;
    float photoHeight = 37.0f;
    float borderX = 0.0f; // border across (left and right)
    float borderY = 0.0f; // border down (top and bottom)
    float spacingX = 0.0f;
    float spacingY = 0.0f;
    int32_t across = 3;
    int32_t down = 3;
    int32_t singlePageLayout = 1; // 1: a grid on each page of the spread; 0: over the spread
    int32_t borderStyle = 0;      // 0 centred, 1 typed in
    int32_t arrangement = 0;      // 0 tight, 1 even, 2 typed-in spacing
};

// The dialog's edits as texts, by control: 990 photo width, 991 photo height,
// 992, 993 borders, 994, 995 spacings, 996, 997 photos across and down.
using PageLayoutTexts = std::array<QString, 8>;

class PageLayout {
public:
    static constexpr int kFirstEdit = 990;
    static constexpr int kCustomPreset = 10;
    static constexpr int kMostPhotos = 100;

    struct Preset {
        const char* text;
        float width, height;
    };
    // "一寸竖排" 26 x 37 ... "七寸横排" 177 x 127, then "自定义尺寸".
    static const std::array<Preset, 11>& Presets();

    explicit PageLayout(float spreadWidth, float spreadHeight, bool singlePageAlbum);

    const PageLayoutValues& Values() const { return m_values; }
    [[nodiscard]] bool SinglePageAlbum() const { return m_singlePageAlbum; }
    // Whether the edits of the photo size, borders and spacings take input.
    [[nodiscard]] bool SizeEditable() const { return m_preset == kCustomPreset; }
    [[nodiscard]] bool BorderEditable() const { return m_values.borderStyle == 1; }
    [[nodiscard]] bool SpacingEditable() const { return m_values.arrangement == 2; }

    // The grid's measures from the page: borders and spacings as the border
    // style and the arrangement say.
    static void UpdateLayout(PageLayoutValues& values, float spreadWidth, float spreadHeight);
    void Update() { UpdateLayout(m_values, m_spreadWidth, m_spreadHeight); }

    // The handlers: a preset (10 keeps the typed size), a border style, an
    // arrangement, the layout radios; each computes the layout again.
    void ChoosePreset(int index);
    void ChooseBorderStyle(int style);
    void ChooseArrangement(int arrangement);
    void ChooseSinglePageLayout(bool single);
    // The edits' texts read in; a text that is no number in its range
    // leaves the values and gives the control and the framework's message.
    std::optional<FieldError> ReadTexts(const PageLayoutTexts& texts);
    PageLayoutTexts Texts() const;

private:
    PageLayoutValues m_values;
    float m_spreadWidth;
    float m_spreadHeight;
    bool m_singlePageAlbum;
    int m_preset = 0;
};
