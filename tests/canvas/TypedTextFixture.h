#pragma once

#include "CanvasFixtures.h"

#include "elements/text/CArtfont.h"
#include "platform/Gbk.h"

#include <QRectF>

#include <memory>

namespace canvastest {

// An art font with one Arial style per byte and no outline; byte k is
// filled with fill + k when the bytes are numbered, else with fill.
inline std::unique_ptr<CArtfont> TypedText(const char* utf8, const QRectF& frame, int height, uint32_t fill,
                                           bool numbered)
{
    auto a = std::make_unique<CArtfont>();
    a->m_text = platform::Gbk(utf8);
    a->m_frameX = float(frame.x());
    a->m_frameY = float(frame.y());
    a->m_frameWidth = float(frame.width());
    a->m_frameHeight = float(frame.height());
    for (size_t k = 0; k < a->m_text.size(); ++k) {
        auto s = std::make_unique<CFontstyle>();
        s->SetFaceName("Arial");
        s->m_font.lfHeight = height;
        s->m_fillColor = numbered ? uint32_t(fill + k) : fill;
        s->m_lineDash = CFontstyle::kNoLine;
        a->m_styles.push_back(std::move(s));
    }
    return a;
}

// Selects the element and puts it under typing.
inline void StartTyping(CanvasController& c, int index)
{
    c.SetSelected(index);
    c.SetMultiSelection({uint32_t(index)});
    c.SetEditedElement(index);
    c.SetEditState(1);
}

// The page point in the left (or right) half of byte i's character of a
// line of a laid-out text.
inline QPointF CharacterPoint(CArtfont& text, int line, int i, bool right = false)
{
    const std::vector<std::string> lines = text.Lines();
    int k = i;
    for (int n = 0; n < line; ++n)
        k += int(lines[size_t(n)].size());
    const CFontstyle& s = *text.m_styles[size_t(k)];
    const float advance = float(s.m_glyphMetrics.gmCellIncX);
    const float x = s.m_glyphOriginX + (right ? advance * 0.75f : advance * 0.25f);
    const float y = s.m_glyphOriginY - 10;
    return text.MapPointOnPath(0, x, y, 0, 0);
}

} // namespace canvastest
