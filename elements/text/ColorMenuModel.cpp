/*
 * Works out the contents of a colour menu and carries out what is picked in it, without drawing
 * anything itself. Entries lays the rows out from top to bottom; Height is derived from them,
 * while Separators repeats the same row steps and has to be changed together with them. A click
 * goes through Choose, which turns an entry id into a Pick, and then through Apply, which writes
 * that pick to the current style or the page background according to the target. Both share the
 * environment's current style and change flags.
 */
#include "elements/text/ColorMenuModel.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/MainViewServices.h"
#include "document/RecentColors.h"

#include <algorithm>

namespace {

constexpr int kSwatch = 18;
constexpr int kEntryLeft = 3, kEntryRight = 183, kEntryHeight = 20;

// Clamped because the count is used to index the fixed array of recent colours.
int recentCount(const CEnvParam& env)
{
    return std::clamp(env.m_recentColorCount, 0, CEnvParam::kRecentColorCount);
}

} // namespace

std::vector<ColorMenuModel::Entry> ColorMenuModel::Entries(const CEnvParam& env) const
{
    std::vector<Entry> entries;
    auto textEntry = [&](int id, int y, const QString& text) {
        Entry e;
        e.id = id;
        // The second corner of this QRect constructor is inclusive, hence the point taken off: an
        // entry at y 5 covers rows 5 to 24 and is 20 high.
        e.rect = QRect(QPoint(kEntryLeft, y), QPoint(kEntryRight, y + kEntryHeight) - QPoint(1, 1));
        e.text = text;
        entries.push_back(e);
        // The pointer is valid only until the next entry is added, so callers finish with it at
        // once.
        return &entries.back();
    };
    auto swatch = [&](int id, int x, int y, COLORREF colour) {
        Entry e;
        e.id = id;
        e.rect = QRect(x, y, kSwatch, kSwatch);
        e.kind = Entry::Swatch;
        e.colour = colour;
        entries.push_back(e);
    };
    int y = 5;
    if (show[ShowNoColor]) {
        textEntry(IdNoColor, 5, texts[0]);
        y = 28;
    }
    if (show[ShowAutomatic]) {
        Entry* e = textEntry(IdAutomatic, y, QStringLiteral("自动"));
        e->kind = Entry::ColourAndText;
        e->colour = automaticColor;
        y += 23;
    }
    for (int i = 0; i < CEnvParam::kStandardColorCount; ++i)
        swatch(IdStandardFirst + i, 3 + kSwatch * i, y, env.m_standardColors[std::size_t(i)]);
    // A row of swatches takes 18 plus a gap of 10, in which the separator lies.
    y += 28;
    if (show[ShowGrid]) {
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 10; ++c)
                swatch(IdGridFirst + 10 * r + c, 3 + kSwatch * c, y + kSwatch * r,
                       env.m_themeColors[std::size_t(10 * r + c)]);
        // Six rows of 18 make 108, plus the same gap of 10.
        y += 118;
    }
    const int n = recentCount(env);
    if (n > 0) {
        for (int i = 0; i < n; ++i)
            swatch(IdRecentFirst + i, 3 + kSwatch * i, y, env.m_recentColors[std::size_t(i)]);
        y += 28;
    }
    if (show[ShowMoreColors]) {
        textEntry(IdMoreColors, y, texts[1]);
        y += 20;
    }
    if (show[ShowFillEffects]) {
        Entry* e = textEntry(IdFillEffects, y, texts[2]);
        // For shadows this entry is a switch that shows whether the shadow is translucent; Choose
        // flips it.
        if (target == TargetShadow) {
            e->toggle = true;
            e->toggled = env.m_pCurrentStyle && env.m_pCurrentStyle->m_shadowTransparency != 0;
        }
        y += 20;
    }
    if (show[ShowFourth])
        textEntry(IdFourth, y, texts[3]);
    return entries;
}

std::vector<int> ColorMenuModel::Separators(const CEnvParam& env) const
{
    std::vector<int> lines;
    // Each line lies 5 above the row that follows. With the no-colour entry the standard swatches
    // start at 28 and the next row at 56, which gives 51.
    int y = show[ShowNoColor] ? 51 : 28;
    if (show[ShowAutomatic])
        y += 23;
    lines.push_back(y);
    if (show[ShowGrid]) {
        y += 118;
        lines.push_back(y);
    }
    if (recentCount(env) > 0)
        lines.push_back(y + 28);
    return lines;
}

// QRect::bottom() is the last row inside, so 1 is added: a lowest entry at y 5 ends at 25 and
// gives a height of 32.
int ColorMenuModel::Height(const CEnvParam& env) const
{
    int bottom = 0;
    for (const Entry& e : Entries(env))
        bottom = std::max(bottom, e.rect.bottom() + 1);
    return bottom + 7;
}

// The picked colour is only reported here and takes effect in Apply. Changed on the spot are the
// recent list, the shadow transparency and whatever the fill dialog sets. An unknown id yields an
// empty pick.
ColorMenuModel::Pick ColorMenuModel::Choose(int id, CEnvParam& env, const AskColour& ask) const
{
    CFontstyle* style = env.m_pCurrentStyle;
    if (id == IdNoColor)
        return {NoColour, 0};
    if (id == IdAutomatic)
        return {Colour, automaticColor};
    if (id >= IdStandardFirst && id < IdStandardFirst + CEnvParam::kStandardColorCount)
        return {Colour, env.m_standardColors[std::size_t(id - IdStandardFirst)]};
    if (id >= IdGridFirst && id < IdGridFirst + CEnvParam::kThemeColorCount)
        return {Colour, env.m_themeColors[std::size_t(id - IdGridFirst)]};
    if (id >= IdRecentFirst && id < IdRecentFirst + CEnvParam::kRecentColorCount) {
        // Only the swatches that exist stand for a colour.
        if (id - IdRecentFirst >= recentCount(env))
            return {};
        return {Colour, env.m_recentColors[std::size_t(id - IdRecentFirst)]};
    }
    if (id == IdMoreColors) {
        // A missing callback counts like a cancelled dialog, and the recent list stays as it is.
        const std::optional<COLORREF> chosen = ask ? ask() : std::nullopt;
        if (!chosen)
            return {};
        PushRecentColor(env, *chosen, false);
        return {Colour, *chosen};
    }
    if (id == IdFillEffects && style) {
        if (target == TargetShadow) {
            // Any transparency goes to 0, and 0 goes to 128. Returning the present shadow colour
            // makes Apply switch the shadow on if it was off.
            style->m_shadowTransparency = style->m_shadowTransparency != 0 ? 0 : 128;
            env.m_changeFlags[ChangeShadowTransparency] = 1;
            return {Colour, style->m_shadowColor};
        }
        // The marker tells whether the dialog applied; its Cancel clears it.
        env.m_styleChanged = 0;
        if (env.m_pMainViewServices)
            env.m_pMainViewServices->RunFillEffects();
        // Without view services the marker is still 0, so nothing is reported.
        if (env.m_styleChanged)
            return {FillEffects, style->m_fillColor};
        return {};
    }
    return {};
}

// Without a current style nothing happens, not even for the page background. The flags record
// which properties changed, so each branch sets those belonging to what it writes.
void ColorMenuModel::Apply(const Pick& pick, CEnvParam& env) const
{
    CFontstyle* style = env.m_pCurrentStyle;
    if (pick.outcome == Nothing || !style)
        return;
    env.m_styleChanged = 1;
    const COLORREF c = pick.colour;
    const bool none = pick.outcome == NoColour;
    auto& flags = env.m_changeFlags;
    MainViewServices* view = env.m_pMainViewServices;
    switch (target) {
    case TargetApplyFill:
        if (!none) {
            flags[ChangeFill] = 1;
            style->m_fillColor = c;
            if (view)
                view->PostApplyCurrentStyle(0, 0);
        }
        break;
    case TargetFill:
        flags[ChangeFill] = 1;
        if (none) {
            style->m_fillMode = CFontstyle::kNoFill;
        } else if (pick.outcome == Colour) {
            // A plain colour replaces a gradient or other fill. After the fill dialog, mode and
            // colour are left as they stand and only the flag is set.
            style->m_fillMode = CFontstyle::kSolidFill;
            style->m_fillColor = c;
        }
        break;
    case TargetLine:
        flags[ChangeLineColor] = 1;
        if (none) {
            style->m_lineDash = CFontstyle::kNoLine;
            flags[ChangeLineDash] = 1;
        } else {
            // Picking a colour for an absent line also turns the line on, as the colour would not
            // show otherwise. An existing dash pattern is kept and not flagged.
            if (style->m_lineDash == CFontstyle::kNoLine) {
                style->m_lineDash = CFontstyle::kSolidLine;
                flags[ChangeLineDash] = 1;
            }
            style->m_lineColor = c;
        }
        break;
    case TargetPageBackground:
        // The page background has no empty state here, so this pick leaves it unchanged.
        if (none)
            break;
        env.m_pageBackground = c;
        env.m_pageBackgroundChanged = 1;
        if (pick.outcome == Colour) {
            style->m_fillColor = c;
            style->m_fillMode = CFontstyle::kSolidFill;
        }
        if (view)
            view->PageBackgroundChanged();
        break;
    case TargetShadow:
        if (none) {
            style->m_shadowOn = 0;
            flags[ChangeShadowOn] = 1;
        } else {
            flags[ChangeShadowColor] = 1;
            // A colour picked while the shadow is off switches it on, and only then is the on
            // state flagged.
            if (!style->m_shadowOn) {
                style->m_shadowOn = 1;
                flags[ChangeShadowOn] = 1;
            }
            style->m_shadowColor = c;
        }
        break;
    case TargetGradientFirst:
        if (!none)
            style->m_fillColor = c;
        break;
    case TargetGradientSecond:
        if (!none)
            style->m_fillColor2 = c;
        break;
    case TargetHatchForeground:
        if (!none)
            style->m_hatchColor = c;
        break;
    case TargetHatchBackground:
        if (!none)
            style->m_hatchBackColor = c;
        break;
    default:
        break;
    }
}
