/*
 * Holds the arithmetic and tables behind the three pages of a fill dialog, without drawing
 * anything. Fill modes are mapped to tabs and back, slider and scroll requests become new
 * positions, and page points are matched to tiles. The hatch and texture hit tests search the
 * rectangles of their tile functions, so those move together, while the gradient variants have
 * separate bounds that must be changed along with their tiles. Entry numbers index names and tiles
 * alike, so the order of the tables matters.
 */
#include "elements/text/FillEffects.h"

#include "document/CFontstyle.h"
#include "platform/Gbk.h"

#include <algorithm>

namespace fill_effects {

int TabForFillMode(int fillMode)
{
    switch (fillMode) {
    case CFontstyle::kNoFill:
    case CFontstyle::kSolidFill:
    case CFontstyle::kGradientFill:
        return 0;
    case CFontstyle::kTextureFill:
        return 1;
    case CFontstyle::kHatchFill:
        return 2;
    default:
        return -1;
    }
}

int FillModeForTab(int tab)
{
    // Not an exact inverse of TabForFillMode: no fill and solid fill go to tab 0 and come back as
    // a gradient. So does any other tab number, -1 included.
    return tab == 1 ? CFontstyle::kTextureFill : tab == 2 ? CFontstyle::kHatchFill : CFontstyle::kGradientFill;
}

int OpenOn(CFontstyle& working)
{
    const int tab = TabForFillMode(working.m_fillMode);
    // Opening alone already changes the caller's style here; texture, hatch and unknown modes keep
    // theirs.
    if (tab == 0)
        working.m_fillMode = CFontstyle::kGradientFill;
    return tab;
}

int SliderValue(int value, SliderRequest request, int thumb)
{
    switch (request) {
    case LineLeft:
    case LeftEnd:
        value -= 2;
        break;
    case LineRight:
    case RightEnd:
        value += 2;
        break;
    case PageLeft:
        value -= 20;
        break;
    case PageRight:
        value += 20;
        break;
    case ThumbPosition:
        // The bar runs from 0 to 80, so thumb 40 becomes 50. Integer division drops the fraction:
        // 41 gives 51.
        value = thumb * 100 / 80;
        break;
    // Dragging leaves the value alone; it moves once the thumb's final position arrives.
    case ThumbTrack:
        break;
    }
    return ClampPercent(value);
}

int BarPosition(int value)
{
    return value * 80 / 100;
}

int ClampPercent(int value)
{
    return std::clamp(value, 0, 100);
}

int VariantAt(QPoint p)
{
    const int x = p.x(), y = p.y();
    // These are the pixels of VariantTile: columns 155 to 204 and 207 to 256, rows 225 to 274 and
    // 277 to 326. The two-pixel gaps between them give 0.
    const bool left = x > 154 && x<205, right = x> 206 && x <= 256;
    const bool top = y > 224 && y<275, bottom = y> 276 && y < 327;
    if (top)
        return left ? 1 : right ? 2 : 0;
    if (bottom)
        return left ? 3 : right ? 4 : 0;
    return 0;
}

QRect VariantTile(int variant)
{
    const int i = variant - 1;
    // Variants run left to right, then down: variant 4 has i = 3 and starts at (207, 277).
    return QRect(155 + 52 * (i % 2), 225 + 52 * (i / 2), 50, 50);
}

int ShadingButton(int shadingStyle)
{
    // Indexed by style less one. The last two ids are out of numeric order: style 5 is 1187 and
    // style 6 is 1186.
    constexpr int buttons[] = {1182, 1183, 1184, 1185, 1187, 1186};
    return shadingStyle >= 1 && shadingStyle <= 6 ? buttons[shadingStyle - 1] : 0;
}

int ShadingStyleOf(int buttonId)
{
    for (int s = 1; s <= 6; ++s) {
        if (ShadingButton(s) == buttonId)
            return s;
    }
    return 0;
}

const std::array<const char*, 24>& PresetNames()
{
    static const std::array<const char*, 24> names = {
        "红日西斜",   "金乌坠地", "暮霭沉沉",   "雨后初晴", "极目远眺", "漫漫黄沙", "碧海青天", "心如止水",
        "熊熊火焰",   "薄雾浓云", "茵茵草原",   "孔雀开屏", "麦浪滚滚", "羊皮纸",   "红木",     "彩虹出蚰",
        "彩虹出蚰II", "金色年华", "金色年华II", "铜黄色",   "铬色",     "铬色II",   "银波荡漾", "蓝宝石",
    };
    return names;
}

const std::array<HatchEntry, 48>& HatchEntries()
{
    static const std::array<HatchEntry, 48> entries = [] {
        const char* names[48] = {
            "%5",           "%10",          "%20",        "%25",        "%30",        "%40",          "%50",
            "%60",          "%70",          "%75",        "%80",        "%90",        "浅色下对角线", "浅色上对角线",
            "深色下对角线", "深色上对角线", "宽下对角线", "宽上对角线", "浅色竖线",   "浅色横线",     "窄竖线",
            "窄横线",       "深色竖线",     "深色横线",   "下对角虚线", "上对角虚线", "横虚线",       "竖虚线",
            "小纸屑",       "大纸屑",       "之形字",     "波浪线",     "对角砖形",   "横向砖形",     "编织物",
            "苏格兰方格尼", "草皮",         "虚线网格",   "点式菱形",   "瓦形",       "棚架",         "球体",
            "小网格",       "大网格",       "小棋盘",     "大棋盘",     "轮廓式菱形", "实心菱形",
        };
        std::array<HatchEntry, 48> e{};
        for (int k = 0; k < 48; ++k) {
            // Entries 0 to 42 are the styles 6 to 48 in order; 43 is the
            // large grid (4); 44 to 47 the styles 49 to 52.
            const int style = k <= 42 ? k + 6 : k == 43 ? 4 : k + 5;
            // Entry 42 gets style 48, entry 43 style 4 and entry 44 style 49. Style 5 and those
            // below 4 have no entry, so HatchEntryOf returns -1 for them.
            e[std::size_t(k)] = {style, names[k]};
        }
        return e;
    }();
    return entries;
}

QRect HatchTile(int entry)
{
    // Tiles fill columns of six first, giving eight columns: entry 7 is column 1, row 1, at (39,
    // 54).
    return QRect(5 + 34 * (entry / 6), 30 + 24 * (entry % 6), 32, 22);
}

int HatchAt(QPoint p)
{
    for (int k = 0; k < 48; ++k) {
        if (HatchTile(k).contains(p))
            return k;
    }
    return -1;
}

int HatchEntryOf(int hatchStyle)
{
    const auto& entries = HatchEntries();
    for (int k = 0; k < 48; ++k) {
        if (entries[std::size_t(k)].hatchStyle == hatchStyle)
            return k;
    }
    return -1;
}

const std::array<const char*, 24>& TextureNames()
{
    static const std::array<const char*, 24> names = {
        "新闻纸",     "再生纸",     "羊皮纸",   "信纸", "绿色大理石", "白色大理石", "褐色大理石", "花岗石",
        "蓝色面巾纸", "粉色面巾纸", "紫色网格", "花束", "纸莎草纸",   "画布",       "斜纹布",     "编织物",
        "水滴",       "纸袋",       "鱼类化石", "沙滩", "软木塞",     "胡桃",       "栎木",       "深色木质",
    };
    return names;
}

CResImage BuiltInTexture(int k)
{
    CResImage r;
    r.m_name = "system_texture_resource" + std::to_string(k);
    r.m_number = k;
    r.m_sourceKind = kImageBuiltInTexture;
    r.m_mode = 1;
    return r;
}

CResImage UserTexture(const QString& path)
{
    CResImage r;
    r.m_name = platform::LocalPathToStored(path);
    // One past the last built-in number, 23, so the picture takes the next place in the grid.
    r.m_number = kUserTexture;
    r.m_sourceKind = kImageFromFile;
    r.m_mode = 2;
    return r;
}

bool TextureScroll::Scroll(Request request, int thumb)
{
    int p = position;
    switch (request) {
    case LineUp:
        p -= 40;
        break;
    case LineDown:
        p += 40;
        break;
    case PageUp:
        // A page is the whole range, so from any position it lands on the first or last stop.
        p -= range;
        break;
    case PageDown:
        p += range;
        break;
    case ThumbPosition:
        p = thumb;
        break;
    case ThumbTrack:
    case Top:
    case Bottom:
        return false;
    }
    const int before = position;
    Snap(p);
    // Line requests return true even at an end, where the position stays put.
    return position != before || request == LineUp || request == LineDown;
}

void TextureScroll::Snap(int p)
{
    // Each stop moves the grid by one row of four, and the thresholds also pull requests beyond
    // the ends back in. With range 100, a line down from 50 asks for 90 and snaps to 100, so first
    // is 8 and entries 8 to 23 show. With range 120, stop 80 likewise gives 8.
    if (range == 120) {
        position = p <= 30 ? 0 : p <= 60 ? 40 : p <= 90 ? 80 : 120;
        first = position / 10;
    } else {
        position = p <= 30 ? 0 : p <= 70 ? 50 : 100;
        first = position == 0 ? 0 : position == 50 ? 4 : 8;
    }
}

void TextureScroll::ShowUserEntry()
{
    range = 120;
    position = 120;
    // The four rows then start at entry 12, which puts the user's picture, 24, at the left of the
    // bottom row.
    first = 12;
}

QRect TextureTile(int row, int column)
{
    return QRect(10 + 60 * column, 30 + 60 * row, 58, 58);
}

int TextureAt(QPoint p, int first, int entryCount)
{
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const int entry = first + 4 * r + c;
            // Tiles past the end of the list give -1: with first 12 and 25 entries, the bottom row
            // answers only for its first tile.
            if (TextureTile(r, c).contains(p))
                return entry < entryCount && entry <= kUserTexture ? entry : -1;
        }
    }
    return -1;
}

bool IsSelectedTexture(const CResImage& working, int entry)
{
    if (entry == kUserTexture)
        return working.m_number == kUserTexture;
    // The source kind is checked too, so a picture from a file is not taken for a built-in texture
    // with the same number.
    return working.m_sourceKind == kImageBuiltInTexture && working.m_number == entry;
}

} // namespace fill_effects
