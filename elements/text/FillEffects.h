#pragma once

#include "document/CResImage.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <vector>

class CFontstyle;

// The fill effects dialog without its windows: which tab a fill opens on,
// the gradient page's sliders and variant tiles, the pattern page's 48
// hatch tiles and the texture page's entries and scrolling.
namespace fill_effects {

// Tabs 0 gradient, 1 texture, 2 pattern; -1 none.
int TabForFillMode(int fillMode);
int FillModeForTab(int tab);
// Opening on a solid fill or none makes it a gradient: the tab the dialog
// opens on, after changing the style's fill mode where it must.
int OpenOn(CFontstyle& working);

// --- Gradient page
enum SliderRequest { LineLeft, LineRight, PageLeft, PageRight, ThumbPosition, ThumbTrack, LeftEnd, RightEnd };
// A slider's new value (0 to 100) after a scroll request; thumb is the bar
// position of a thumb request.
int SliderValue(int value, SliderRequest request, int thumb = 0);
// Where the bar shows a value: 0 to 80.
int BarPosition(int value);
// An edit's value: outside 0 to 100 it becomes the nearer end.
int ClampPercent(int value);
// The variant tile (1 to 4) under a page point, or 0.
int VariantAt(QPoint p);
QRect VariantTile(int variant);
// The shading button id of a shading style (1 to 6), and back.
int ShadingButton(int shadingStyle);
int ShadingStyleOf(int buttonId);
const std::array<const char*, 24>& PresetNames();

// --- Pattern page
struct HatchEntry {
    int hatchStyle;
    const char* name; // UTF-8
};
const std::array<HatchEntry, 48>& HatchEntries();
QRect HatchTile(int entry);
// The entry whose tile holds the point, or -1.
int HatchAt(QPoint p);
// The entry showing a hatch style, or -1.
int HatchEntryOf(int hatchStyle);

// --- Texture page
constexpr int kUserTexture = 24;
const std::array<const char*, 24>& TextureNames();
// The picture reference of built-in texture k.
CResImage BuiltInTexture(int k);
// The user's picture as entry 24.
CResImage UserTexture(const QString& path);

// The texture grid's scroll state: range 100 (24 entries) or 120 (with the
// user's picture), the bar position and the first entry shown.
struct TextureScroll {
    int range = 100;
    int position = 0;
    int first = 0;

    enum Request { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, Top, Bottom };
    // false when the request changes nothing.
    bool Scroll(Request request, int thumb = 0);
    // The position snapped to a row: sets position and first.
    void Snap(int position);
    // With the user's picture: range 120, showing it.
    void ShowUserEntry();
};
QRect TextureTile(int row, int column);
// The entry under a page point (first + 4 r + c), or -1 outside the tiles
// or past entry 24.
int TextureAt(QPoint p, int first, int entryCount);
// Whether entry k is the working style's texture.
[[nodiscard]] bool IsSelectedTexture(const CResImage& working, int entry);

} // namespace fill_effects
