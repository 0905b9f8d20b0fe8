#pragma once

#include <QString>

#include <array>

// Page numbering and navigation of the main view, free of windows: which
// slot a navigation command goes to, which navigation buttons are live and
// what the page label reads. Slot 0 is the cover; double-page albums hold
// spreads in the inner slots.
class PageNavigation {
public:
    // Navigation commands: to the cover, previous, next, to the back cover.
    static constexpr int kFirst = 145;
    static constexpr int kPrevious = 112;
    static constexpr int kNext = 113;
    static constexpr int kLast = 146;
    static constexpr std::array<int, 4> kCommands{kFirst, kPrevious, kNext, kLast};

    // The slot a command goes to from current, or -1 when it goes nowhere.
    static int Target(int command, int current, int lastSlot);
    // Enabled state of kCommands at slot; an album of one page has none.
    static std::array<bool, 4> Enabled(int slot, int lastSlot, int pageCount);
    // The ribbon style's status text ("第4-5页/共20页").
    static QString StatusText(int slot, int lastSlot, int pageCount, bool singlePage);
    // The skinned style's label ("name (第4-5页)").
    static QString LabelText(const QString& albumName, int slot, int lastSlot, bool singlePage);
    // Whether the page templates that fit may differ after the command from
    // previous: the cover, the first and the last slot take other templates,
    // and so do inner spreads when halves (a double-page album edited a half
    // at a time: not butterfly-bound, no flyleaf editing).
    [[nodiscard]] static bool PageKindMayChange(int command, int previous, int lastSlot, bool halves);
    // The page's own words: "封面", "底页", "第1页", "第7页", "第4-5页".
    static QString PagePart(int slot, int lastSlot, bool singlePage);
};
