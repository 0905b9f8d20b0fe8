// CanvasController: aligning the selected elements to their page or among
// themselves, spreading them at equal gaps, and giving them the size of the
// selected element.
#include "canvas/CanvasController.h"

#include "document/CAlbumData.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/CommandIds.h"
#include "geometry/GeometryHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The four corners of the element's frame turned about its centre.
std::array<QPointF, 4> turnedCorners(const CRendImage& e)
{
    const QPointF c = e.FrameCentre();
    const double a = e.m_rotation * kDegToRad;
    const double x0 = e.m_frameX, y0 = e.m_frameY, x1 = x0 + e.m_frameWidth, y1 = y0 + e.m_frameHeight;
    const std::array<QPointF, 4> plain{QPointF(x0, y0), QPointF(x1, y0), QPointF(x0, y1), QPointF(x1, y1)};
    std::array<QPointF, 4> out;
    // Each corner's offset from the centre is rotated and added back: at 90 degrees an offset of
    // (10, 0) becomes (0, 10).
    for (size_t i = 0; i < 4; ++i) {
        const QPointF d = plain[i] - c;
        out[i] = c + QPointF(d.x() * std::cos(a) - d.y() * std::sin(a), d.x() * std::sin(a) + d.y() * std::cos(a));
    }
    return out;
}

// The element's box as alignment sees it: its turned frame's bounds.
QRectF elementBox(const CRendImage& e)
{
    return GetRotatedRectBounds(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight, e.m_rotation * kDegToRad);
}

} // namespace

// Spans the turned corners of each valid entry. An entry of uint32_t(-1) stands for m_selected,
// and entries that name no element are skipped. With no valid entry the result is an empty
// rectangle at the origin.
QRectF CanvasController::GetSelectionBounds() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (uint32_t entry : m_multiSelection) {
        const int i = entry == uint32_t(-1) ? m_selected : int(entry);
        if (!IsValidElement(i))
            continue;
        for (const QPointF& p : turnedCorners(*m_elements[size_t(i)])) {
            // The first corner seeds all four limits; starting from the zeros would stretch the
            // box to the page origin.
            if (!any) {
                x0 = x1 = p.x();
                y0 = y1 = p.y();
                any = true;
            }
            x0 = std::min(x0, p.x());
            y0 = std::min(y0, p.y());
            x1 = std::max(x1, p.x());
            y1 = std::max(y1, p.y());
        }
    }
    return any ? QRectF(x0, y0, x1 - x0, y1 - y0) : QRectF(0, 0, 0, 0);
}

// The rectangle starts at the origin wherever m_spreadRect lies, because only its width and height
// are used. On a two-page spread of 2000 by 1000 the left half is (0, 0, 1000, 1000) and the right
// half starts at x 1000.
QRectF CanvasController::GetAlignPageRect() const
{
    const IntRect& s = m_albumParam.m_spreadRect;
    const double w = s.right - s.left, h = s.bottom - s.top;
    const CAlbumData* a = album();
    if (Env().m_singlePageArrangement == 1 || !a || a->m_singlePage)
        return QRectF(0, 0, w, h);
    // One valid entry with m_reserved[1] equal to 1 is enough to choose the left half for the
    // whole selection; otherwise the right half is used.
    for (uint32_t entry : m_multiSelection) {
        const int i = entry == uint32_t(-1) ? m_selected : int(entry);
        if (IsValidElement(i) && m_elements[size_t(i)]->m_reserved[1] == 1)
            return QRectF(0, 0, w / 2, h);
    }
    return QRectF(w / 2, 0, w / 2, h);
}

// Moves the elements only: the undo step must be pushed before the call and the page rendered
// after it. The list should name an element once, as each entry adds the offset again.
void CanvasController::MoveSelection(double dx, double dy)
{
    for (uint32_t entry : m_multiSelection) {
        const int i = entry == uint32_t(-1) ? m_selected : int(entry);
        if (!IsValidElement(i))
            continue;
        CRendImage& e = *m_elements[size_t(i)];
        e.m_frameX = float(e.m_frameX + dx);
        e.m_frameY = float(e.m_frameY + dy);
        e.m_reRender = 1;
    }
}

// Works in two stages: the first switch turns a menu id into a page command where that applies,
// the second runs the handler. The handlers push their own undo step and report whether the page
// needs rendering.
void CanvasController::OnAlignCommand(int command)
{
    std::vector<CRendImage*> operands;
    for (uint32_t entry : m_multiSelection) {
        const int i = entry == uint32_t(-1) ? m_selected : int(entry);
        if (IsValidElement(i))
            operands.push_back(m_elements[size_t(i)].get());
    }
    // Counts the raw entries, including those that name no element, while operands holds the valid
    // ones; the two sizes can differ.
    const size_t entries = m_multiSelection.size();
    switch (command) {
    case ID_ALIGN_LEFT:
    case ID_ALIGN_RIGHT:
    case ID_ALIGN_TOP:
    case ID_ALIGN_BOTTOM:
        // One element aligns to its page.
        if (entries <= 1) {
            static constexpr std::array<std::pair<int, int>, 4> kToPage{
                {{ID_ALIGN_LEFT, CANVAS_ALIGN_PAGE_LEFT}, {ID_ALIGN_RIGHT, CANVAS_ALIGN_PAGE_RIGHT}, {ID_ALIGN_TOP, CANVAS_ALIGN_PAGE_TOP}, {ID_ALIGN_BOTTOM, CANVAS_ALIGN_PAGE_BOTTOM}}};
            // Both id sets are cases of the switch below and so are distinct; a command already
            // translated cannot match a later pair.
            for (const auto& [among, page] : kToPage) {
                if (among == command)
                    command = page;
            }
        }
        break;
    // Centring goes to the page command whatever the count; centreOnPage itself tells one entry
    // from several.
    case ID_ALIGN_HCENTER:
        command = CANVAS_ALIGN_PAGE_HCENTER;
        break;
    case ID_ALIGN_VCENTER:
        command = CANVAS_ALIGN_PAGE_VCENTER;
        break;
    default:
        break;
    }

    bool render = false;
    switch (command) {
    case CANVAS_ALIGN_PAGE_LEFT:
    case CANVAS_ALIGN_PAGE_RIGHT:
    case CANVAS_ALIGN_PAGE_TOP:
    case CANVAS_ALIGN_PAGE_BOTTOM:
        render = alignToPage(command, entries);
        break;
    case CANVAS_ALIGN_PAGE_HCENTER:
    case CANVAS_ALIGN_PAGE_VCENTER:
        render = centreOnPage(command == CANVAS_ALIGN_PAGE_HCENTER, operands, entries);
        break;
    case ID_ALIGN_LEFT:
    case ID_ALIGN_RIGHT:
    case ID_ALIGN_TOP:
    case ID_ALIGN_BOTTOM:
        render = alignAmong(command, operands);
        break;
    case ID_DISTRIBUTE_HORIZONTAL:
    case ID_DISTRIBUTE_VERTICAL:
        render = distribute(command == ID_DISTRIBUTE_HORIZONTAL, operands, entries);
        break;
    case ID_SAME_WIDTH:
    case ID_SAME_HEIGHT:
    case ID_SAME_SIZE:
        render = sameSize(command, operands, entries);
        break;
    default:
        break;
    }
    if (render)
        RenderPage(1, 1, 1, 1);
}

// Moves the selection as one block, so the elements keep their places relative to each other. With
// the page's left at 0 and the bounds' left at 120, everything moves by -120.
bool CanvasController::alignToPage(int command, size_t entries)
{
    if (entries == 0)
        return false;
    const QRectF P = GetAlignPageRect(), B = GetSelectionBounds();
    // Pushed before the first change, so that the undo step holds the old positions.
    PushUndo(true);
    if (command == CANVAS_ALIGN_PAGE_LEFT)
        MoveSelection(P.left() - B.left(), 0);
    else if (command == CANVAS_ALIGN_PAGE_RIGHT)
        MoveSelection(P.right() - B.right(), 0);
    else if (command == CANVAS_ALIGN_PAGE_TOP)
        MoveSelection(0, P.top() - B.top());
    else
        MoveSelection(0, P.bottom() - B.bottom());
    ClearSlotLinks();
    return true;
}

bool CanvasController::centreOnPage(bool horizontal, const std::vector<CRendImage*>& operands, size_t entries)
{
    if (entries == 0)
        return false;
    const QRectF P = GetAlignPageRect(), B = GetSelectionBounds();
    PushUndo(true);
    // Only a single entry is centred on the page. Several entries are lined up on the centre of
    // their own bounds, and the page rectangle plays no part.
    if (entries == 1) {
        if (operands.size() == 1) {
            CRendImage& e = *operands[0];
            // The frame moves by the distance between the two centres: page centre 500 and box
            // centre 320 add 180 to its position.
            if (horizontal)
                e.m_frameX = float(e.m_frameX + P.center().x() - B.center().x());
            else
                e.m_frameY = float(e.m_frameY + P.center().y() - B.center().y());
            e.m_reRender = 1;
        }
        return true;
    }
    // Each stored frame's middle on the selection's centre line.
    for (CRendImage* e : operands) {
        // With the centre line at 400 a frame 100 wide goes to x 350. A mirrored frame of width
        // -100 goes to 450 and reaches back to 350, so it is centred as well.
        if (horizontal)
            e->m_frameX = float(B.center().x() - e->m_frameWidth / 2.0);
        else
            e->m_frameY = float(B.center().y() - e->m_frameHeight / 2.0);
        e->m_reRender = 1;
    }
    return true;
}

// The target edges are measured once, before the loop, so moving one element does not shift the
// goal for the next.
bool CanvasController::alignAmong(int command, const std::vector<CRendImage*>& operands)
{
    const QRectF B = GetSelectionBounds();
    PushUndo(true);
    for (CRendImage* e : operands) {
        // A turned element's box does not start at its stored frame position, so the frame is
        // shifted by the distance between box edges instead of being set to the edge: a target of
        // 50 and a box at 80 subtract 30.
        const QRectF b = elementBox(*e);
        if (command == ID_ALIGN_LEFT)
            e->m_frameX = float(e->m_frameX + B.left() - b.left());
        else if (command == ID_ALIGN_RIGHT)
            e->m_frameX = float(e->m_frameX + B.right() - b.right());
        else if (command == ID_ALIGN_TOP)
            e->m_frameY = float(e->m_frameY + B.top() - b.top());
        else
            e->m_frameY = float(e->m_frameY + B.bottom() - b.bottom());
        e->m_reRender = 1;
    }
    ClearSlotLinks();
    return true;
}

// Keeps the first and last element in place and moves those between them until the gaps are equal,
// along x or y as the flag says. It takes at least three elements, since two leave nothing to
// move.
bool CanvasController::distribute(bool x, const std::vector<CRendImage*>& operands, size_t entries)
{
    if (entries < 3)
        return false;
    const QRectF B = GetSelectionBounds();
    PushUndo(true);
    struct Listed {
        CRendImage* e;
        double from, to;
    };
    std::vector<Listed> list;
    double S = 0;
    for (CRendImage* e : operands) {
        const QRectF b = elementBox(*e);
        const Listed item{e, x ? b.left() : b.top(), x ? b.right() : b.bottom()};
        // Inserting before the first item that starts more than 0.01 further on orders the list by
        // start; items with nearly equal starts stay in selection order.
        const auto after =
            std::find_if(list.begin(), list.end(), [&](const Listed& l) { return l.from - item.from > 0.01; });
        list.insert(after, item);
        S += item.to - item.from;
    }
    // The entry count may include entries without an element, so the operands are counted too; the
    // arithmetic below needs a list that is not empty and an n above 1.
    if (list.size() < 3)
        return false;
    const double n = double(list.size());
    // The free length is shared among the n - 1 gaps: an extent of 1000 with sizes 200, 300 and
    // 200 gives (1000 - 700) / 2 = 150. Overlapping elements can make the gap negative, which
    // spreads them at equal overlaps.
    const double G = ((x ? B.width() : B.height()) - S) / (n - 1);
    // The one reaching furthest ends the row; every operand is looked at.
    for (size_t k = list.size() - 1; k-- > 0;) {
        // Going downwards keeps the indices still to visit valid, as erasing at k shifts only the
        // items above it. Ends of 900, 400 and 600 become 400, 600 and 900.
        if (list[k].to > list.back().to + 0.01) {
            const Listed moved = list[k];
            list.erase(list.begin() + long(k));
            list.push_back(moved);
        }
    }
    for (size_t d = 1; d + 1 < list.size(); ++d) {
        // Both boxes are measured afresh because the previous element may just have moved and its
        // listed span is out of date. If it ends at 200 and the gap is 150, this one starts at
        // 350.
        const QRectF p = elementBox(*list[d - 1].e), c = elementBox(*list[d].e);
        CRendImage& e = *list[d].e;
        if (x)
            e.m_frameX = float(e.m_frameX + p.right() + G - c.left());
        else
            e.m_frameY = float(e.m_frameY + p.bottom() + G - c.top());
        e.m_reRender = 1;
    }
    ClearSlotLinks();
    return true;
}

// Gives the other operands the size of the selected element while keeping their centres and their
// mirroring, which is held in the sign of the width and height.
bool CanvasController::sameSize(int command, const std::vector<CRendImage*>& operands, size_t entries)
{
    if (entries < 2)
        return false;
    PushUndo(true);
    const CRendImage* reference = GetSelectedElement();
    if (!reference)
        return false;
    const bool width = command != ID_SAME_HEIGHT, height = command != ID_SAME_WIDTH;
    const float rw = std::fabs(reference->m_frameWidth), rh = std::fabs(reference->m_frameHeight);
    // A size of nearly zero counts as positive, which also avoids dividing by zero.
    const auto sign = [](float v) { return std::fabs(v) > 1e-7f ? v / std::fabs(v) : 1.0f; };
    for (CRendImage* e : operands) {
        if (e == reference)
            continue;
        if (width) {
            const float w = sign(e->m_frameWidth) * rw;
            // The middle stays put: x 100 with width -40 has its middle at 80; for a reference
            // width of 60 the new width is -60 and x becomes 110, again with the middle at 80.
            e->m_frameX = e->m_frameX + e->m_frameWidth / 2 - w / 2;
            e->m_frameWidth = w;
        }
        if (height) {
            const float h = sign(e->m_frameHeight) * rh;
            e->m_frameY = e->m_frameY + e->m_frameHeight / 2 - h / 2;
            e->m_frameHeight = h;
        }
        if (e->m_kind == kElementPhoto) {
            // The picture is fitted again only after the frame has its new size, because the
            // frame's values are the input. The scale is then derived from the fitted width,
            // unless that is zero.
            e->FitImageRect(1, e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight);
            if (e->m_fitWidth != 0)
                e->m_legacyScale = e->m_frameWidth / e->m_fitWidth;
        }
        e->m_reRender = 1;
    }
    ClearSlotLinks();
    return true;
}
