/*
 * Translates a text style and its per-line alignment values into the strings and picture indices
 * the font controls show, and draws the small tile for such an index. Picture has an entry for
 * each index that From can produce, so the two must be changed together.
 */
#include "app/FontControlState.h"

#include "document/CFontstyle.h"
#include "platform/Gbk.h"
#include "app/CommandIcons.h"

FontControlState FontControlState::From(const CFontstyle& style, bool faceKnown, bool sizeKnown,
                                        const std::vector<uint32_t>& lineAlignments, int caretLine)
{
    FontControlState s;
    s.face = platform::FromGbk(style.FaceName());
    s.selectFace = faceKnown;
    s.size = QString::number(style.m_font.lfHeight);
    s.selectSize = sizeKnown;
    s.italicImage = style.m_font.lfItalic ? 9 : 1;
    s.boldImage = style.m_font.lfWeight > 600 ? 8 : 0;
    s.sameHeightImage = style.m_sameHeight ? 11 : 6;
    const uint32_t first = lineAlignments.empty() ? 0 : lineAlignments[0];
    // The caret's line decides the horizontal button; without a caret, or past the end of the
    // list, entry 0 does.
    const uint32_t a =
        caretLine >= 0 && std::size_t(caretLine) < lineAlignments.size() ? lineAlignments[std::size_t(caretLine)] : first;
    s.alignImage = a % 3 == 0 ? 16 : a % 3 == 1 ? 17 : 18;
    // One value holds both alignments as 3 * vertical + horizontal. A single entry of 5 gives 5 %
    // 3 = 2, picture 18, and 5 / 3 = 1, picture 14.
    const uint32_t v = first / 3;
    s.verticalImage = v == 0 ? 13 : v == 1 ? 14 : 15;
    return s;
}

QImage FontControlState::Picture(int index)
{
    struct Entry {
        int index;
        const char* glyph;
        bool on;
    };
    static constexpr Entry kEntries[] = {{0, "B", false},  {8, "B", true},  {1, "I", false},  {9, "I", true},
                                         {6, "等", false}, {11, "等", true}, {16, "左", false}, {17, "中", false},
                                         {18, "右", false}, {13, "上", false}, {14, "中", false}, {15, "下", false}};
    for (const Entry& e : kEntries) {
        if (e.index == index)
            return CommandIcons::Tile(QString::fromUtf8(e.glyph), e.on ? QColor(32, 74, 135) : QColor(114, 159, 207),
                                      16);
    }
    // An index without an entry gives a null image.
    return {};
}
