// CanvasController: print sizes of photos, quarter turns and entered
// angles, grouping the selection and splitting a group again.
#include "canvas/CanvasController.h"

#include "canvas/CanvasHost.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/CommandIds.h"
#include "document/RectFitting.h"
#include "geometry/GeometryHelpers.h"
#include "elements/shapes/CBlockImage.h"
#include "elements/shapes/CBlockRImage.h"
#include "elements/shapes/CShapeBlock.h"
#include "elements/shapes/CShapeElement.h"
#include "elements/shapes/GroupNesting.h"
#include "elements/shapes/ReferenceSize.h"

#include <algorithm>
#include <cmath>

namespace {

struct PrintFormat {
    int command;
    // Both orientations are stored because one is not always the other with its sides swapped: the
    // first format is 37.0 by 26.0 in landscape and 26.0 by 37.4 in portrait.
    QSizeF landscape, portrait;
};

constexpr PrintFormat kPrintFormats[] = {
    {ID_1INCH, {37.0, 26.0}, {26.0, 37.4}},     {ID_2INCH, {53.0, 35.0}, {35.0, 53.8}},
    {ID_5INCH, {127.0, 88.9}, {88.9, 127.0}},   {ID_6INCH, {152.4, 101.6}, {101.6, 152.4}},
    {ID_7INCH, {177.8, 127.0}, {127.0, 177.8}},
};

// The members of a group land on the page where the group shows them: a
// centre (cx, cy) in the group's own unmirrored frame, the member's angle
// and size. The group's mirroring flips the member, its angle turns it.
void placeMember(CRendImage& m, double cx, double cy, const CRendImage& group)
{
    const double w = group.m_frameWidth, h = group.m_frameHeight;
    // A negative width or height means the group is mirrored on that axis. The member is first
    // placed in an unmirrored frame of this absolute size.
    const double aw = std::fabs(w), ah = std::fabs(h);
    const double theta = group.m_rotation * kDegToRad;
    double angle = m.m_rotation;
    bool flipped = false;
    if (w < 0) {
        // Mirroring across a group 200 wide moves a centre from 50 to 150 and turns an angle of 30
        // into 150. If the height is negative too, the second flip cancels the first and only a
        // turn remains: 30 becomes 150, then -150, with flipped false again.
        cx = aw - cx;
        angle = 180 - angle;
        flipped = !flipped;
    }
    if (h < 0) {
        cy = ah - cy;
        angle = -angle;
        flipped = !flipped;
    }
    // The group's centre comes from the signed sizes: a mirrored frame starts at its far edge, and
    // adding half a negative width still leads to the middle.
    const double u = group.m_frameX + w / 2, v = group.m_frameY + h / 2;
    // The member's centre is taken relative to the group's centre, because the group turns about
    // that point. At an angle of 90 degrees an offset of (10, 0) becomes (0, 10).
    const double j = cx - aw / 2, k = cy - ah / 2;
    const double mw = m.m_frameWidth, mh = m.m_frameHeight;
    m.m_frameX = float(j * std::cos(theta) - k * std::sin(theta) + u - mw / 2);
    m.m_frameY = float(j * std::sin(theta) + k * std::cos(theta) + v - mh / 2);
    m.m_rotation = CanvasController::NormalizeAngle(angle + group.m_rotation);
    if (flipped) {
        // The flip is stored as a negative height. Moving the start by the full height first keeps
        // the frame over the same area and the centre where it was just put.
        m.m_frameY += float(mh);
        m.m_frameHeight = float(-mh);
    }
    m.m_reRender = 1;
}

// Clones of a picture group's or combined shape's members where the group
// shows them on the page now (it may have moved, turned or been resized
// since it was made).
std::vector<std::unique_ptr<CRendImage>> membersOnPage(CRendImage& e)
{
    // Elements that are neither a picture group nor a combined shape give an empty list, which the
    // callers can test. The work is done on clones, so the members held by the group keep their
    // own geometry.
    std::vector<std::unique_ptr<CRendImage>> members;
    if (auto* group = dynamic_cast<CBlockImage*>(&e)) {
        // The members are brought to the group's present size first; the positions read below
        // depend on it.
        group->ScaleMembers();
        for (auto& member : group->m_members) {
            if (!member->m_element)
                continue;
            std::unique_ptr<CRendImage> m = member->m_element->Clone();
            const QPointF c = m->FrameCentre();
            placeMember(*m, c.x(), c.y(), *group);
            members.push_back(std::move(m));
        }
    } else if (auto* block = dynamic_cast<CShapeBlock*>(&e)) {
        block->ScaleMembers();
        for (auto& member : block->m_members) {
            if (!member->m_element)
                continue;
            std::unique_ptr<CRendImage> m = member->m_element->Clone();
            // The member's slot is where its turned frame lies in the
            // combined shape as it is now.
            const QRectF was = GetRotatedRectBounds(m->m_frameX, m->m_frameY, m->m_frameWidth, m->m_frameHeight,
                                                    m->m_rotation * kDegToRad);
            // The frame is scaled by the ratio of the slot to the bounds of the turned frame.
            // Bounds 100 wide in a slot 50 wide shrink a frame width of 80 to 40. Empty bounds
            // would mean dividing by zero, so such a member keeps its size.
            if (was.width() > 0 && was.height() > 0) {
                m->m_frameWidth = float(m->m_frameWidth * member->m_width / was.width());
                m->m_frameHeight = float(m->m_frameHeight * member->m_height / was.height());
            }
            // The middle of the slot is passed, not the clone's own centre, since the clone still
            // carries its old position.
            placeMember(*m, member->m_x + member->m_width / 2.0, member->m_y + member->m_height / 2.0, *block);
            members.push_back(std::move(m));
        }
    }
    return members;
}

// A new picture group of the elements (page geometry), the size its
// members were laid out at kept as its design size.
std::unique_ptr<CBlockImage> pictureGroupOf(const std::vector<const CRendImage*>& elements)
{
    auto group = std::make_unique<CBlockImage>();
    // The value is 2 unless at least one member has 1, in which case the whole group takes 1.
    group->m_reserved[1] = 2;
    for (const CRendImage* e : elements) {
        group->m_members.push_back(std::make_unique<CBlockRImage>(*e));
        if (e->m_reserved[1] == 1)
            group->m_reserved[1] = 1;
    }
    // The frame is worked out from the members, so this must come after they are added and before
    // the crop and fit rectangles copy it.
    group->RecalcBounds();
    group->m_cropX = group->m_fitX = group->m_frameX;
    group->m_cropY = group->m_fitY = group->m_frameY;
    group->m_cropWidth = group->m_fitWidth = group->m_frameWidth;
    group->m_cropHeight = group->m_fitHeight = group->m_frameHeight;
    group->m_reRender = 1;
    return group;
}

} // namespace

// ------------------------------------------------------------------ print sizes

QSizeF CanvasController::PrintSize(int command, bool portrait)
{
    // An unknown command falls through to a default QSizeF, which is invalid and reports
    // isEmpty(); OnPhotoSize relies on that to stop.
    for (const PrintFormat& f : kPrintFormats) {
        if (f.command == command)
            return portrait ? f.portrait : f.landscape;
    }
    return {};
}

void CanvasController::OnPhotoSize(int command)
{
    CRendImage* e = GetSelectedElement();
    const IntRect& s = m_albumParam.m_spreadRect;
    // The spread width is a divisor below, and the negated comparison turns away NaN as well as
    // zero.
    if (!e || e->m_kind != kElementPhoto || !(m_albumParam.m_spreadWidth > 0))
        return;
    // Page units per millimetre. The half sizes hw and hh below are in page units, since the frame
    // is built outwards from its centre.
    const double k = double(s.right - s.left) / m_albumParam.m_spreadWidth;
    double hw = 0, hh = 0;
    if (command == ID_RAWSIZE) {
        const CAlbumData* a = album();
        static constexpr double kQuality[] = {1.33, 1.0, 0.7, 0.5};
        const double q = kQuality[std::clamp(m_resolutionIndex, 0, 3)];
        const double dpiX = a ? a->m_resolutionX : 0, dpiY = a ? a->m_resolutionY : 0;
        if (dpiX > 0 && dpiY > 0) {
            // 12.7 is half an inch in millimetres, so this gives half the printed width. A photo
            // 3000 pixels wide at 300 dpi and factor 1.0 gives 3000 * 12.7 / 300 = 127 mm, a full
            // width of 254 mm.
            hw = e->m_photoWidth * 12.7 / (dpiX * q) * k;
            hh = e->m_photoHeight * 12.7 / (dpiY * q) * k;
        }
        // This also catches an album without a resolution, where both values are still 0. The
        // frame then takes one page unit per pixel.
        if (hw < 6 || hh < 6) {
            hw = e->m_photoWidth / 2.0;
            hh = e->m_photoHeight / 2.0;
        }
    } else {
        // A square photo counts as landscape, because the height must be greater than the width
        // for portrait.
        const QSizeF mm = PrintSize(command, e->m_photoHeight > e->m_photoWidth);
        if (mm.isEmpty())
            return;
        hw = k * mm.width() / 2;
        hh = k * mm.height() / 2;
    }
    // Sizes that cannot be used are refused before the undo step and before the frame is touched.
    if (!(hw > 0) || !(hh > 0))
        return;
    PushUndo(true);
    // The point that stays: the frame's centre when it is in view.
    const QPointF a = ClientToPage(QPoint(0, 0));
    // The two client corners are turned into page points to get the part of the page in view, cut
    // to whole units.
    const QPointF b = ClientToPage(QPoint(m_prompt.m_clientRect.width(), m_prompt.m_clientRect.height()));
    const IntRect visible{int(a.x()), int(a.y()), int(b.x()), int(b.y())};
    const QPointF c =
        PickResizeAnchor(float(hw), float(hh), visible, e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight);
    // A mirrored side stays mirrored.
    const bool mirrorX = e->m_frameWidth < 0, mirrorY = e->m_frameHeight < 0;
    // A mirrored frame starts at its far edge and runs back. With the centre at 100 and hw 30, the
    // plain frame starts at 70 with width 60, the mirrored one at 130 with width -60; both cover
    // 70 to 130.
    e->m_frameX = float(mirrorX ? c.x() + hw : c.x() - hw);
    e->m_frameY = float(mirrorY ? c.y() + hh : c.y() - hh);
    e->m_frameWidth = float(mirrorX ? -2 * hw : 2 * hw);
    e->m_frameHeight = float(mirrorY ? -2 * hh : 2 * hh);
    QRectF shown;
    if (command == ID_RAWSIZE) {
        // The raw size shows the whole photo, so an earlier crop is dropped. The print formats
        // below start from the current crop instead.
        shown = QRectF(0, 0, e->m_photoWidth, e->m_photoHeight);
        e->m_legacyScale = 1.0f;
    } else {
        // Cropped to the print format, not distorted.
        shown =
            FitRectFKeepAspect(e->m_cropX, e->m_cropY, e->m_cropWidth, e->m_cropHeight, float(2 * hw), float(2 * hh));
    }
    e->m_cropX = e->m_fitX = float(shown.x());
    e->m_cropY = e->m_fitY = float(shown.y());
    e->m_cropWidth = e->m_fitWidth = float(shown.width());
    e->m_cropHeight = e->m_fitHeight = float(shown.height());
    e->m_templateSlot = -1;
    e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

// ------------------------------------------------------------------ rotation

double CanvasController::NormalizeAngle(double angle)
{
    // fmod gives NaN for an infinite angle, and that would spread into the frame geometry; 0 is
    // used instead.
    if (!std::isfinite(angle))
        return 0;
    // fmod keeps the sign of its first operand, so -90 stays -90 and needs the 360 added to become
    // 270, while 450 becomes 90 directly.
    double c = std::fmod(angle, 360.0);
    if (c < 0)
        c += 360;
    // A tiny negative remainder rounds up to 360 itself.
    return c >= 360 ? 0 : c;
}

void CanvasController::Rotate90()
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    PushUndo(true);
    const int slot = GetElementSlot(-1);
    // A text turns its whole frame even when it sits in a slot; so does an element without a slot.
    if (e->m_kind == kElementArtFont || slot == -1) {
        e->m_rotation = NormalizeAngle(e->m_rotation + 90);
    } else {
        // A photo in a slot turns its picture and fills the slot again.
        e->m_quarterTurns = (e->m_quarterTurns + 1) & 3;
        e->m_recentreRequest = 1;
        e->m_reRender = 1;
        e->Render(0, 0, 0, 0, ZoomFactor(), nullptr, 0);
        const QRectF r = slotRectOnPage(*m_slots[size_t(slot)]);
        e->FitImageRect(0, float(r.x()), float(r.y()), float(r.width()), float(r.height()));
    }
    e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::SetElementAngle(int angle, bool absolute)
{
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    PushUndo(true);
    // A relative turn wraps round: 350 plus 20 is stored as 10. An absolute one replaces the old
    // angle.
    e->m_rotation = NormalizeAngle(absolute ? double(angle) : e->m_rotation + angle);
    e->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnRotateByAngle()
{
    if (!GetSelectedElement() || !m_angleDialog)
        return;
    int angle = 0;
    // The dialog counts clockwise on the screen, the element the other way.
    if (m_angleDialog(angle))
        SetElementAngle(-angle, true);
}

// ------------------------------------------------------------------ grouping

int CanvasController::appendSelected(std::unique_ptr<CRendImage> element)
{
    // Takes ownership and puts the element on top of the z-order. Appending keeps the indices held
    // by the z-order valid. No undo step is pushed here, so callers push theirs before making
    // changes.
    m_elements.push_back(std::move(element));
    const int index = int(m_elements.size()) - 1;
    m_zOrder.push_back(uint32_t(index));
    m_selected = index;
    m_multiSelection.clear();
    SelectElement(index, 0);
    return index;
}

void CanvasController::GroupSelection(int mode)
{
    if (m_multiSelection.size() < 2)
        return;
    std::vector<int> sources;
    for (uint32_t entry : m_multiSelection) {
        // An entry of -1 in the multiple selection stands for the main selected element. It may be
        // listed under its own index too, so duplicates are dropped, and the count is tested again
        // afterwards because fewer than two may remain.
        const int index = entry == uint32_t(-1) ? m_selected : int(entry);
        if (IsValidElement(index) && std::find(sources.begin(), sources.end(), index) == sources.end())
            sources.push_back(index);
    }
    if (sources.size() < 2)
        return;
    // One element already nested to the limit refuses the whole command, before an undo step is
    // pushed.
    for (int i : sources)
        if (GroupNestingOf(*m_elements[size_t(i)]) >= kMaxGroupNesting)
            return;
    PushUndo(true);
    // Mode 3 asks for a picture group even when shapes alone are selected. One element of another
    // kind also leads to a picture group.
    const bool shapes = mode != 3 && std::all_of(sources.begin(), sources.end(), [this](int i) {
                            const int kind = m_elements[size_t(i)]->m_kind;
                            return kind == kElementShape || kind == kElementCombinedShape;
                        });
    std::unique_ptr<CRendImage> made;
    if (shapes) {
        auto block = std::make_unique<CShapeBlock>();
        for (int i : sources) {
            auto member = std::make_unique<CShapeElement>();
            member->m_element = m_elements[size_t(i)]->Clone();
            block->m_members.push_back(std::move(member));
            // The source is disabled after its clone is taken, and stays in m_elements so that
            // other indices do not shift.
            m_elements[size_t(i)]->m_disabled = 1;
        }
        block->RecalcBounds();
        block->m_fillMode = std::clamp(mode, 0, 2);
        block->m_reserved[1] = m_elements[size_t(sources.front())]->m_reserved[1];
        made = std::move(block);
    } else {
        // Bottom first, as the page draws them.
        std::vector<const CRendImage*> drawn;
        // The selection order says nothing about what covers what, so the members are collected by
        // walking the z-order. Combined shapes keep the order of selection instead.
        for (uint32_t z : m_zOrder) {
            const int i = int(z);
            if (std::find(sources.begin(), sources.end(), i) != sources.end() && IsValidElement(i) &&
                std::find(drawn.begin(), drawn.end(), m_elements[size_t(i)].get()) == drawn.end())
                drawn.push_back(m_elements[size_t(i)].get());
        }
        auto group = pictureGroupOf(drawn);
        // The sources are disabled after the group is built, because the walk above takes valid
        // elements only.
        for (int i : sources)
            m_elements[size_t(i)]->m_disabled = 1;
        made = std::move(group);
    }
    made->m_reRender = 1;
    appendSelected(std::move(made));
    RenderPage(1, 1, 1, 1);
    post([](CanvasHost& host) { host.OnPageContentChanged(0); });
}

void CanvasController::UngroupSelection()
{
    CRendImage* e = GetSelectedElement();
    const int at = IndexInZOrder(m_selected);
    if (!e || (!dynamic_cast<CBlockImage*>(e) && !dynamic_cast<CShapeBlock*>(e)) || at < 0)
        return;
    PushUndo(true);
    m_multiSelection.clear();
    // Kept because m_selected changes inside the loop, while the group itself is disabled at the
    // end.
    const int groupIndex = m_selected;
    std::vector<std::unique_ptr<CRendImage>> members = membersOnPage(*e);
    // Last member first, each inserted at the group's place: they end in
    // their order just below the group, the last one selected.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        (*it)->m_templateSlot = -1;
        (*it)->m_reRender = 1;
        m_elements.push_back(std::move(*it));
        const int index = int(m_elements.size()) - 1;
        // The insert position stays the same while the group moves up. With the group at place 2
        // and members A, B, C, inserting C, B and A in turn gives A, B, C, group from place 2 on.
        m_zOrder.insert(m_zOrder.begin() + at, uint32_t(index));
        if (it == members.rbegin())
            m_selected = index;
        SelectElement(index, 1);
    }
    m_elements[size_t(groupIndex)]->m_disabled = 1;
    RenderPage(1, 1, 1, 1);
    post([](CanvasHost& host) { host.OnPageContentChanged(0); });
}

// ------------------------------------------------------------------ combined shapes

void CanvasController::OnCombineFillMode(int mode)
{
    auto* block = dynamic_cast<CShapeBlock*>(GetSelectedElement());
    // Out of range modes are refused here, whereas GroupSelection clamps them.
    if (!block || mode < 0 || mode > 2)
        return;
    // A step of its own, which also marks the album changed.
    PushUndo(true);
    block->m_fillMode = mode;
    block->m_reRender = 1;
    RenderPage(1, 1, 1, 1);
}

void CanvasController::OnCombineAsPicture()
{
    CRendImage* e = GetSelectedElement();
    if (!dynamic_cast<CShapeBlock*>(e))
        return;
    // This list owns the clones until the method ends; the plain pointers collected below are
    // valid only as long as it lives.
    const std::vector<std::unique_ptr<CRendImage>> members = membersOnPage(*e);
    if (members.empty())
        return;
    PushUndo(true);
    std::vector<const CRendImage*> elements;
    for (const auto& m : members)
        elements.push_back(m.get());
    std::unique_ptr<CBlockImage> group = pictureGroupOf(elements);
    // Overrides the value pictureGroupOf worked out from the members: the picture group takes over
    // that of the combined shape it replaces.
    group->m_reserved[1] = e->m_reserved[1];
    e->m_disabled = 1;
    appendSelected(std::move(group));
    RenderPage(1, 1, 1, 1);
}
