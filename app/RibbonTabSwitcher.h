#pragma once

// The automatic switch to the format category: it comes up once when one
// element gets selected or a drawing input starts, and the earlier category
// returns when the selection ends, unless the user moved on meanwhile.
class RibbonTabSwitcher {
public:
    static constexpr int kHomeCategory = 1;
    static constexpr int kFormatCategory = 3;

    struct Input {
        bool minimised = false;
        bool singleSelection = false;
        bool drawingInput = false;
        int activeCategory = kHomeCategory;
    };

    // The category to make active, or -1 to leave it.
    int Switch(const Input& in);

    // Whether the command is ignored altogether for this selection kind
    // (picture groups and the second photo kind) or without an album.
    [[nodiscard]] static bool Ignored(bool albumOpen, int selectedKind);
    [[nodiscard]] static bool DrawingInput(int toolMode);

    int PreviousCategory() const { return m_previousCategory; }
    int Switched() const { return m_categorySwitched; }

private:
    int m_previousCategory = kHomeCategory;
    int m_categorySwitched = 0;
};
