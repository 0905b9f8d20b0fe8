#pragma once

#include "imaging/ColorHelpers.h"

#include <QRect>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class CEnvParam;

// The colour popup without its window: which entries it shows and where, and
// what a pick does to the environment's current style.
class ColorMenuModel {
public:
    // Entry ids.
    enum : int {
        IdNoColor = 500,
        IdAutomatic = 501,
        IdStandardFirst = 502,
        IdGridFirst = 512,
        IdRecentFirst = 650,
        IdMoreColors = 660,
        IdFillEffects = 661,
        IdFourth = 662,
    };
    // Show flags, in order.
    enum : int { ShowNoColor, ShowAutomatic, ShowGrid, ShowMoreColors, ShowFillEffects, ShowFourth };
    // Where a picked colour goes.
    enum Target : int {
        TargetApplyFill = 0, // fill colour, then the main view applies the style
        TargetFill = 1,
        TargetLine = 2,
        TargetPageBackground = 3,
        TargetShadow = 4,
        TargetGradientFirst = 5,
        TargetGradientSecond = 6,
        TargetHatchForeground = 7,
        TargetHatchBackground = 8,
    };
    // What a pick came to: nothing, a colour, no colour, or the fill effects
    // dialog applied.
    enum Outcome : int { Nothing = 0, Colour = 1, NoColour = -1, FillEffects = 2 };

    static constexpr int kWidth = 187;

    struct Entry {
        enum Kind { Text, ColourAndText, Swatch };
        int id = 0;
        QRect rect; // inside the menu
        Kind kind = Text;
        QString text;
        COLORREF colour = 0;
        bool toggle = false; // drawn as a toggle button
        bool toggled = false;
    };

    std::array<int, 6> show{};
    std::array<QString, 4> texts; // no colour, more colours, fill effects, fourth entry
    COLORREF automaticColor = 0;
    int target = TargetApplyFill;

    // The entries in creation order, from the environment's palettes.
    std::vector<Entry> Entries(const CEnvParam& env) const;
    // The y of each separator line (drawn from x = 1 to 184).
    std::vector<int> Separators(const CEnvParam& env) const;
    // The height the entries need, with the bottom margin.
    int Height(const CEnvParam& env) const;

    // The more-colours dialog: the chosen colour, or nothing when cancelled.
    using AskColour = std::function<std::optional<COLORREF>()>;
    struct Pick {
        Outcome outcome = Nothing;
        COLORREF colour = 0;
    };
    // What the entry stands for (the more-colours entry asks and keeps the
    // colour among the recent ones; the fill effects entry runs its dialog).
    Pick Choose(int id, CEnvParam& env, const AskColour& ask) const;
    // Writes a pick into the current style by the target, sets the change
    // flags and the style-changed marker, and tells the main view what the
    // target needs (1129, 1266). Nothing for Outcome::Nothing.
    void Apply(const Pick& pick, CEnvParam& env) const;
    // Whether the owner window shows a sample that a pick changes.
    [[nodiscard]] bool RedrawsOwner() const { return target == TargetFill || target == TargetLine || target == TargetShadow; }
};
