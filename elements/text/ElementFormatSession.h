#pragma once

#include "document/CFontstyle.h"
#include "document/StyleChangeFlags.h"

#include <QPoint>
#include <QString>

#include <array>
#include <optional>

// One run of the element format dialog without its window: the working and
// saved styles, the live application of every change (one undo step for the
// run), what the dialog enables for its kind, and OK and Cancel.
class ElementFormatSession {
public:
    enum Kind : int { kPhoto = 1, kBoxStyle = 4, kArtFont = 10, kShape = 11 };
    enum Popup : int { kNoPopup = 0, kFillMenu = 1, kLineMenu = 2, kLineTypeMenu = 3, kShadowMenu = 4 };
    enum Field : int { kTransparency = 990, kLineWidth = 991, kOffsetX = 1133, kOffsetY = 1134, kSoftness = 1193 };
    static constexpr std::array<Field, 5> kFields = {kTransparency, kLineWidth, kOffsetX, kOffsetY, kSoftness};

    int m_kind = kArtFont;
    CFontstyle m_working;
    CFontstyle m_saved;
    StyleChangeFlags m_changed{};
    int m_activePopup = kNoPopup;
    std::array<int, 5> m_values{};

    static QString Caption(int kind);
    static QString LineGroupLabel(int kind);
    struct Range {
        int low, high;
    };
    static Range RangeOf(Field field);
    static int FlagOf(Field field);

    // The dialog opens: working and saved copies of the current style, the
    // field values, nothing applied yet.
    void Open();
    int Value(Field field) const;
    // An edit changed while it had the focus: its text as a decimal integer
    // (not a number: 0) is kept as the field's value and written into the
    // current style, limited to the field's range, and applied live.
    void EditField(Field field, const QString& text);
    // The style-changed marker is set, the set change flags are recorded and
    // the element takes the current style: the first application of a run
    // is sent with the live flag clear (the main view records one undo
    // step), later ones are posted with the flag set.
    void ApplyLive();
    // The dialog is active again after a popup: when the popup changed the
    // current style, the working copy takes it and it is applied live.
    // Returns true when there was a change.
    [[nodiscard]] bool Reactivate();

    // What the dialog offers for its kind and the working style.
    struct Enables {
        bool fillButton = true;
        bool transparency = true;
        bool lineType = true;
        bool lineWidth = true;
        bool offsets = true;
        bool softness = true;
        bool photoLineTypeShowsNoLine = false;
    };
    Enables ComputeEnables() const;

    // The colour popup of a button (Popup::kFillMenu, kLineMenu or
    // kShadowMenu): place in dialog client pixels, show flags, texts,
    // automatic colour and target.
    struct MenuSpec {
        QPoint at;
        std::array<int, 6> show{};
        std::array<QString, 4> texts;
        COLORREF automatic = 0;
        int target = 0;
    };
    MenuSpec ColourMenu(int popup) const;

    // OK: the first field outside its range, or nothing; with nothing the
    // element is formatted for good (sent) and the run ends.
    std::optional<Field> Ok();
    // Cancel: the current style as it was; when anything was applied the
    // element gets back what it had.
    void Cancel();

private:
    std::size_t indexOf(Field field) const;
    void writeField(Field field, int value);
    bool m_sentFirst = false;
};
