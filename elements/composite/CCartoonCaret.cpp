// The caret of in-place typing in a comic element's balloon texts.
#include "elements/composite/CCartoonImage.h"

#include "geometry/GeometryHelpers.h"
#include "elements/text/CArtfont.h"
#include "elements/text/tagCARETINFO.h"

CArtfont* CCartoonImage::EditedBalloonText() const
{
    if (m_editState != kEditText || m_editedBalloon < 0 || size_t(m_editedBalloon) >= m_balloons.size())
        return nullptr;
    return m_balloons[size_t(m_editedBalloon)]->m_text.get();
}

void CCartoonImage::GetBalloonEditFrame(tagCARETINFO& caret, bool pick)
{
    tagCARETINFO work = caret;
    QPointF hit(work.hitX, work.hitY);
    UnrotatePoint(hit);
    const QPointF local = PageToLocal(hit);
    if (work.mode == tagCARETINFO::kByPoint && pick)
        m_editedBalloon = BalloonAtPoint(*this, float(local.x()), float(local.y()));
    CArtfont* text = EditedBalloonText();
    if (!text) {
        caret.found = 0;
        return;
    }
    // The text lies in the balloon's frame, in the element's local units.
    // The caret's ends are kept in the unturned element's frame.
    const auto toLocal = [this](float x, float y) { return PageToLocal(QPointF(x, y)); };
    work.hitX = float(local.x());
    work.hitY = float(local.y());
    const QPointF top0 = toLocal(caret.topX, caret.topY), bottom0 = toLocal(caret.bottomX, caret.bottomY);
    work.topX = float(top0.x());
    work.topY = float(top0.y());
    work.bottomX = float(bottom0.x());
    work.bottomY = float(bottom0.y());
    work.found = 0;
    text->UpdateCaret(work);
    caret.found = work.found;
    if (!work.found)
        return;
    caret.line = work.line;
    caret.character = work.character;
    caret.penX = work.penX;
    caret.penY = work.penY;
    caret.advance = work.advance;
    const QPointF top = LocalToPage(QPointF(work.topX, work.topY));
    const QPointF bottom = LocalToPage(QPointF(work.bottomX, work.bottomY));
    caret.topX = float(top.x());
    caret.topY = float(top.y());
    caret.bottomX = float(bottom.x());
    caret.bottomY = float(bottom.y());
}
