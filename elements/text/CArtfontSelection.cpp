// CArtfont selection: the selection test and the merged style of the
// selected characters.
#include "elements/text/CArtfont.h"

#include "document/CEnvParam.h"

// Gives 1 for a selected character, 0 when nothing is selected and -1 for one outside the
// selection, so a test for 0 or more treats an empty selection as the whole text. Negative indices
// only ask whether a selection exists. The start must not lie after the end, otherwise no
// character matches.
int CArtfont::IsInSelection(int n, int i) const
{
    const int sl = m_selStartLine, sc = m_selStartChar, el = m_selEndLine, ec = m_selEndChar;
    const bool empty = sl == el && sc == ec;
    if (n < 0 || i < 0)
        return empty ? 0 : 1;
    if (empty)
        return 0;
    // The end character is excluded: from 2 to 5 on one line selects 2, 3 and 4. Lines strictly
    // between start and end count in full.
    if ((n == sl && ((n == el && sc <= i && i < ec) || (n < el && i >= sc))) || (sl < n && n < el) ||
        (sl < n && n == el && i < ec))
        return 1;
    return -1;
}

// Starts from the first selected character and replaces each property that differs in a later one
// by its fallback. With no characters to look at, the default style remains.
void CArtfont::GetSelectionStyle(CFontstyle& out)
{
    CEnvParam& env = Env();
    out.CopyFrom(CFontstyle());
    CFontstyle fallback;
    fallback.m_lineDash = CFontstyle::kNoLine;
    fallback.m_fillColor = 0;
    // These two flags tell a mixed value apart from a selection that really uses the fallback
    // value.
    env.m_sameFace = 1;
    env.m_sameSize = 1;
    bool first = true;
    // Under the user glyph face a space keeps its own face (it has no
    // outline to edit), so there it does not make the face a mixed one.
    const std::string& userFace = UserFontFace();
    bool faceOfSpace = false;
    const std::vector<std::string> lines = Lines();
    for (size_t n = 0; n < lines.size(); ++n) {
        for (size_t i = 0; i < lines[n].size(); ++i) {
            if (IsInSelection(int(n), int(i)) < 0)
                continue;
            const CFontstyle& s = GetCharStyle(int(n), int(i));
            const bool space = lines[n][i] == ' ';
            if (first) {
                out.CopyFrom(s);
                faceOfSpace = space;
                first = false;
                continue;
            }
            // A mixed property stays mixed: weights 400, 700, 400 fall back at the second, and the
            // third cannot bring 400 back.
            auto merge = [](auto& mine, const auto& theirs, const auto& plain) {
                if (mine != theirs)
                    mine = plain;
            };
            merge(out.m_charSpacing, s.m_charSpacing, fallback.m_charSpacing);
            merge(out.m_lineColor, s.m_lineColor, fallback.m_lineColor);
            merge(out.m_lineDash, s.m_lineDash, fallback.m_lineDash);
            merge(out.m_lineWidth, s.m_lineWidth, fallback.m_lineWidth);
            merge(out.m_fillMode, s.m_fillMode, fallback.m_fillMode);
            merge(out.m_fillColor, s.m_fillColor, fallback.m_fillColor);
            if (out.m_font.lfHeight != s.m_font.lfHeight) {
                out.m_font.lfHeight = fallback.m_font.lfHeight;
                env.m_sameSize = 0;
            }
            if (env.m_sameFace && out.FaceName() != s.FaceName()) {
                // So far only spaces have set the face, so the user face of this character simply
                // takes over.
                if (faceOfSpace && s.FaceName() == userFace) {
                    out.SetFaceName(userFace);
                    faceOfSpace = false;
                } else if (!(space && out.FaceName() == userFace)) {
                    out.SetFaceName(fallback.FaceName());
                    env.m_sameFace = 0;
                }
            } else if (!space) {
                // A real character now stands behind the face, so a later difference counts as
                // mixed.
                faceOfSpace = false;
            }
            merge(out.m_font.lfWeight, s.m_font.lfWeight, fallback.m_font.lfWeight);
            merge(out.m_font.lfItalic, s.m_font.lfItalic, fallback.m_font.lfItalic);
            merge(out.m_shadowOn, s.m_shadowOn, fallback.m_shadowOn);
            merge(out.m_shadowColor, s.m_shadowColor, fallback.m_shadowColor);
            merge(out.m_shadowTransparency, s.m_shadowTransparency, fallback.m_shadowTransparency);
            merge(out.m_shadowOffsetX, s.m_shadowOffsetX, fallback.m_shadowOffsetX);
            merge(out.m_shadowOffsetY, s.m_shadowOffsetY, fallback.m_shadowOffsetY);
            merge(out.m_sameHeight, s.m_sameHeight, fallback.m_sameHeight);
        }
    }
    // The rectangle comes from the last DrawText pass, not from the merged characters.
    out.m_fillRect = {float(m_laidOutExtent.x()), float(m_laidOutExtent.y()), float(m_laidOutExtent.width()),
                      float(m_laidOutExtent.height())};
}
