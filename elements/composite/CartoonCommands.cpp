/*
 * Carries out the commands on a comic element: adding and deleting lead lines and balloons,
 * changing the lead kind, toggling outline handles, and making such an element from a shape id or
 * an existing shape. RunBalloonCommand maps a command id to one of the small edits, which find
 * their balloon through CurrentBalloon and leave recomputing and redrawing to it. ExtendCartoon
 * and DeleteBalloon change the balloon list and do both themselves. The two functions that make an
 * element hand it to the caller, who owns it, or return null.
 */
#include "elements/composite/CartoonCommands.h"

#include "elements/composite/CCartoonElement.h"
#include "elements/composite/CCartoonImage.h"
#include "geometry/CFontElement.h"
#include "geometry/CreateShapeElement.h"
#include "geometry/GeometryHelpers.h"

#include <cmath>

namespace cartoon {

namespace {

constexpr double kLeadStep = 0.628318530718; // 36 degrees

// A comic element of the box with its design size equal to the given one.
std::unique_ptr<CCartoonImage> newElement(float x, float y, float w, float h, float designW, float designH)
{
    auto e = std::make_unique<CCartoonImage>();
    e->m_frameX = x;
    e->m_frameY = y;
    e->m_frameWidth = w;
    e->m_frameHeight = h;
    e->m_cropWidth = designW;
    e->m_cropHeight = designH;
    e->m_activeOutline = 0;
    e->m_reRender = 1;
    return e;
}

} // namespace

// Picks the balloon a command acts on and makes it the selected one: the balloon under text
// editing first, then the current selection, then balloon 0 if that index is not valid. Null comes
// back only for an element without balloons.
CCartoonElement* CurrentBalloon(CCartoonImage& e)
{
    if (e.m_balloons.empty())
        return nullptr;
    if (e.m_editState == CCartoonImage::kEditText && e.m_editedBalloon >= 0 &&
        size_t(e.m_editedBalloon) < e.m_balloons.size())
        e.m_activeOutline = e.m_editedBalloon;
    if (!e.SelectedBalloonOrNull())
        e.m_activeOutline = 0;
    return e.SelectedBalloonOrNull();
}

bool AddLeadLine(CCartoonImage& e)
{
    CCartoonElement* b = CurrentBalloon(e);
    if (!b || b->m_tips.empty())
        return false;
    // The new tip is the last one turned 36 degrees about the frame centre, so five calls in a row
    // reach about the opposite side. The last tip is copied, as push_back may move the list's
    // storage.
    const QPointF c = b->FrameCentre();
    const QPointF last = b->m_tips.back();
    b->m_tips.push_back(
        RotatePointAboutTruncated(float(c.x()), float(c.y()), float(last.x()), float(last.y()), kLeadStep));
    return true;
}

bool DeleteLeadLine(CCartoonImage& e)
{
    CCartoonElement* b = CurrentBalloon(e);
    // One tip has to remain: AddLeadLine turns the last tip and refuses a balloon without one.
    if (!b || b->m_tips.size() < 2)
        return false;
    b->RemoveTip(int(b->m_tips.size()) - 1);
    return true;
}

bool SetLeadKind(CCartoonImage& e, int leadKind)
{
    CCartoonElement* b = CurrentBalloon(e);
    if (!b)
        return false;
    b->m_leadKind = leadKind;
    return true;
}

bool ToggleOutlineHandles(CCartoonImage& e)
{
    CCartoonElement* b = CurrentBalloon(e);
    if (!b || !b->m_outline)
        return false;
    b->m_outline->m_handleEnabled = b->m_outline->m_handleEnabled ? 0 : 1;
    return true;
}

bool RunBalloonCommand(CCartoonImage& e, int id)
{
    bool changed = false;
    bool recompute = true;
    switch (id) {
    case IDC_LINELEADSHAPE:
    case IDM_LINELEAD:
        changed = SetLeadKind(e, CCartoonElement::kLeadStraight);
        break;
    case IDC_ARCLEADSHAPE:
    case IDM_ARCLEAD:
        changed = SetLeadKind(e, CCartoonElement::kLeadArc);
        break;
    case IDC_BOBLELEADSHAPE:
    case IDM_BEADLEAD:
        changed = SetLeadKind(e, CCartoonElement::kLeadBeads);
        break;
    case IDC_ADDLEADLINE:
    case IDM_ADDLEAD:
        changed = AddLeadLine(e);
        break;
    case IDC_DELETELEADLINE:
    case IDM_DELETELEAD:
        changed = DeleteLeadLine(e);
        break;
    case IDC_EDITCARTOONFEATHER:
        changed = ToggleOutlineHandles(e);
        recompute = false;
        break;
    case IDM_FIXSHAPE:
        changed = ToggleOutlineHandles(e);
        break;
    // An unknown id leaves before the element is touched. A known one marks the element for
    // rendering below even when its edit returned false.
    default:
        return false;
    }
    if (recompute)
        UpdateBalloonGeometry(e, 0);
    e.m_reRender = 1;
    return changed;
}

int LeadKindForShape(int shapeId)
{
    return shapeId == 855 || shapeId == 857 || shapeId == 975 || shapeId == 977 ? CCartoonElement::kLeadBeads
                                                                                : CCartoonElement::kLeadArc;
}

std::unique_ptr<CCartoonImage> NewCartoonElement(int shapeId, float x, float y, float side)
{
    auto e = newElement(x, y, side, side, side, side);
    if (e->BuildForInsertion(shapeId, QSizeF(side, side)).isEmpty())
        return nullptr;
    return e;
}

bool ExtendCartoon(CCartoonImage& e, int shapeId)
{
    if (e.m_balloons.empty())
        return false;
    std::unique_ptr<CFontElement> outline = CreateShapeElement(shapeId, kElementBalloon);
    if (!outline)
        return false;
    // The new balloon takes the last one's size and starts at its far corner: after one at (10,
    // 20) of size 100 by 75 it lies at (110, 95).
    const CCartoonElement& last = *e.m_balloons.back();
    e.m_balloons.push_back(std::make_unique<CCartoonElement>(std::move(outline), LeadKindForShape(shapeId),
                                                             last.m_x + last.m_width, last.m_y + last.m_height,
                                                             last.m_width, last.m_height));
    e.m_activeOutline = int(e.m_balloons.size()) - 1;
    // The new balloon chains to the last one before the box is fitted.
    e.ApplyChainRule();
    UpdateBalloonGeometry(e, 0);
    e.m_reRender = 1;
    return true;
}

int BalloonToDelete(CCartoonImage& e)
{
    if (e.m_editState == CCartoonImage::kEditText && e.m_editedBalloon >= 0 &&
        size_t(e.m_editedBalloon) < e.m_balloons.size())
        e.m_activeOutline = e.m_editedBalloon;
    // Unlike CurrentBalloon this does not fall back to balloon 0: an invalid selection gives -1,
    // and DeleteBalloon then removes nothing.
    return e.SelectedBalloonOrNull() ? e.m_activeOutline : -1;
}

bool DeleteBalloon(CCartoonImage& e)
{
    const int index = BalloonToDelete(e);
    if (index < 0)
        return false;
    // The next balloon becomes the first and no longer chains to a predecessor. Its tip 0 belonged
    // at the centre of the balloon being removed, so it needs a target of its own.
    if (index == 0 && e.m_balloons.size() > 1) {
        // The lead lines pass to the next balloon.
        const std::vector<QPointF> tips = e.m_balloons[0]->m_tips;
        for (size_t i = 0; i < tips.size(); ++i)
            e.m_balloons[1]->SetTip(int(i), float(tips[i].x()), float(tips[i].y()));
    }
    e.m_balloons.erase(e.m_balloons.begin() + index);
    // Indices after the erased one have shifted, so selection and text editing start anew.
    e.m_activeOutline = 0;
    e.m_editedBalloon = -1;
    e.m_editState = CCartoonImage::kEditNone;
    if (e.m_balloons.empty())
        e.m_disabled = 1;
    UpdateBalloonGeometry(e, 0);
    e.m_reRender = 1;
    return true;
}

std::unique_ptr<CCartoonImage> ShapeToCartoon(const CRendImage& shape)
{
    if (shape.m_outline.empty() || !shape.m_outline.front())
        return nullptr;
    std::unique_ptr<CFontElement> outline = shape.m_outline.front()->Clone();
    if (!outline)
        return nullptr;
    outline->m_ownerKind = kElementBalloon;
    // A shape never rendered has no design size yet: it is its own size.
    const float dw = shape.m_cropWidth > 0 ? shape.m_cropWidth : std::fabs(shape.m_frameWidth);
    const float dh = shape.m_cropHeight > 0 ? shape.m_cropHeight : std::fabs(shape.m_frameHeight);
    // Frame and design height both grow by a quarter, making room for the lead below the body: a
    // 100 by 80 shape gives a 100 by 100 design, with the body in the top 80 and the tip at (25,
    // 100).
    auto e =
        newElement(shape.m_frameX, shape.m_frameY, shape.m_frameWidth, 1.25f * shape.m_frameHeight, dw, 1.25f * dh);
    e->m_rotation = shape.m_rotation;
    if (shape.m_shapeId == shape_ids::kStraightLine || shape.m_shapeId == shape_ids::kArchCurve)
        e->m_shapeId = CCartoonImage::kFromOpenLine;
    auto b = std::make_unique<CCartoonElement>(std::move(outline), CCartoonElement::kLeadArc, 0, 0, dw, dh);
    b->ResetTips(0.25f * dw, 1.25f * dh);
    e->m_balloons.push_back(std::move(b));
    return e;
}

} // namespace cartoon
