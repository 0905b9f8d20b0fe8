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
    // The caret's ends are kept in the unturned element's frame. A flipped
    // element draws its texts mirrored back about their own boxes
    // (paintTexts), so points go through the same mirror both ways.
    const QPointF centre = QRectF(text->m_frameX, text->m_frameY, text->m_frameWidth, text->m_frameHeight).center();
    const bool backX = SignX() < 0, backY = SignY() < 0;
    const auto mirror = [&](QPointF p) {
        return QPointF(backX ? 2 * centre.x() - p.x() : p.x(), backY ? 2 * centre.y() - p.y() : p.y());
    };
    const auto toLocal = [&](float x, float y) { return mirror(PageToLocal(QPointF(x, y))); };
    const QPointF textHit = mirror(local);
    work.hitX = float(textHit.x());
    work.hitY = float(textHit.y());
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
    const QPointF top = LocalToPage(mirror(QPointF(work.topX, work.topY)));
    const QPointF bottom = LocalToPage(mirror(QPointF(work.bottomX, work.bottomY)));
    caret.topX = float(top.x());
    caret.topY = float(top.y());
    caret.bottomX = float(bottom.x());
    caret.bottomY = float(bottom.y());
}
