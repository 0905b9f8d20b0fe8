/*
 * Lays out, stores and draws a shape merged from several member shapes. Each member sits in a
 * slot, a rectangle relative to the block and measured at the block's crop size. RecalcBounds
 * derives slots and frame from the members' own frames, ScaleMembers brings the slots to a changed
 * frame size, and BuildPath maps the members through their slots into one path. Render runs
 * ScaleMembers first, then hands the BuildPath outline to the inherited paintShape.
 */
#include "elements/shapes/CShapeBlock.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "geometry/CFontElement.h"
#include "geometry/GeometryHelpers.h"
#include "elements/shapes/GroupNesting.h"
#include "elements/shapes/ReferenceSize.h"
#include "platform/Archive.h"

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CShapeBlock, CShapeBlock::kSchema, true)

namespace {

constexpr float kMinSize = 1.1920929e-7f;

// Bounds of the element's frame corners turned about its centre.
QRectF turnedFrameBounds(const CRendImage& e)
{
    const QPointF c = e.FrameCentre();
    const double angle = e.m_rotation * kDegToRad;
    const float x = e.m_frameX, y = e.m_frameY, w = e.m_frameWidth, h = e.m_frameHeight;
    std::vector<QPointF> corners;
    for (const QPointF& p : {QPointF(x, y), QPointF(x, y + h), QPointF(x + w, y + h), QPointF(x + w, y)})
        corners.push_back(RotatePointAboutTruncated(float(c.x()), float(c.y()), float(p.x()), float(p.y()), angle));
    return GetPointsBounds(corners);
}

} // namespace

CShapeBlock::CShapeBlock()
{
    m_kind = kElementCombinedShape;
    // The base constructor has already added a run of line width 5, which would otherwise stay run
    // 0, the one that paints.
    m_styles.clear();
    addDefaultStyleRun(2.0f);
}

CShapeBlock::~CShapeBlock() = default;

// ------------------------------------------------------------------ record

void CShapeBlock::WriteRecord(platform::ArchiveWriter& ar) const
{
    // CShapeImage's own step is skipped, so m_filled isn't in this record; ReadRecord has to skip
    // it too.
    CRendImage::WriteRecord(ar);
    ar.WriteI32(m_fillMode);
    ar.WriteObjectArray(m_members);
}

void CShapeBlock::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    // Held while the members are read, because a nested block comes back into this method through
    // CShapeElement; a 65th open level throws.
    const GroupNestingGuard level;
    CRendImage::ReadRecord(ar, schema);
    m_fillMode = ar.ReadI32();
    m_members = ar.ReadOwnedArray<CShapeElement>();
    // Clone, BuildPath and the slot loops dereference members unchecked, so null entries can't
    // stay. Members without an element do stay.
    std::erase(m_members, nullptr);
}

// ------------------------------------------------------------------ copies and style

std::unique_ptr<CRendImage> CShapeBlock::Clone() const
{
    auto copy = std::make_unique<CShapeBlock>();
    copy->m_styles.clear();
    copy->m_fillMode = m_fillMode;
    for (const auto& member : m_members)
        copy->m_members.push_back(std::make_unique<CShapeElement>(*member));
    CopyTo(*copy);
    return copy;
}

void CShapeBlock::ApplyCurrentStyle(int)
{
    applyCurrentStyleAttributes(false);
    Env().m_changeFlags.fill(0);
    m_reRender = 1;
}

// ------------------------------------------------------------------ outline

void BuildShapeElementPath(const CShapeElement& member, QPainterPath& path, float ox, float oy, float scale)
{
    if (!member.m_element)
        return;
    const CRendImage& e = *member.m_element;
    const QRectF frame(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight);
    QPainterPath own;
    if (e.m_kind == kElementShape) {
        PathBuilder builder;
        for (const auto& o : e.m_outline)
            o->AddToPath(builder, frame);
        if (static_cast<const CShapeImage&>(e).m_filled == 1)
            builder.CloseFigure();
        own = builder.Path();
    } else if (e.m_kind == kElementCombinedShape) {
        // A mirrored nested block passes a negative width or height, which flips its outline.
        static_cast<const CShapeBlock&>(e).BuildPath(own, e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight);
        // The nested block's area under its own fill mode, as contours that
        // keep their holes whatever rule the outer block fills with.
        own = own.simplified();
    }
    // Qt applies the last added step first: centre to the origin, rotation, then back.
    const QPointF c = e.FrameCentre();
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotateRadians(e.m_rotation * kDegToRad);
    turn.translate(-c.x(), -c.y());
    own = turn.map(own);

    const QRectF b = turnedFrameBounds(e);
    // Maps the turned bounds onto the slot. With scale 1, ox 0, bounds from 10 to 60 and a slot at
    // 5 of width 100, kx is 2 and tx is 5 - 20 = -15, so 10 lands on 5 and 60 on 105.
    const double kx = member.m_width / b.width() * scale;
    const double ky = member.m_height / b.height() * scale;
    const double tx = scale * member.m_x - b.x() * kx + ox;
    const double ty = scale * member.m_y - b.y() * ky + oy;
    path.addPath(QTransform(kx, 0, 0, ky, tx, ty).map(own));
}

void CShapeBlock::BuildPath(QPainterPath& path, float x, float y, float width, float height) const
{
    if (std::fabs(m_frameWidth) < kMinSize || m_cropWidth <= kMinSize || m_cropHeight <= kMinSize)
        return;
    QPainterPath combined;
    combined.setFillRule(m_fillMode == kWinding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& member : m_members)
        BuildShapeElementPath(*member, combined, 0, 0, 1);
    // Under the winding rule simplified() merges overlapping members of like direction into one
    // contour. Its result comes back with the odd-even rule, so winding has to be set again.
    if (m_fillMode == kOuterOutline) {
        combined.setFillRule(Qt::WindingFill);
        combined = combined.simplified();
        combined.setFillRule(Qt::WindingFill);
    }
    // The slots are in crop units: with a crop width of 200, width 100 and x 10, a slot edge at 40
    // lands on 30.
    const QPainterPath fitted = QTransform(width / m_cropWidth, 0, 0, height / m_cropHeight, x, y).map(combined);
    // The block's own fill rule decides how its members' overlaps combine.
    if (path.isEmpty())
        path.setFillRule(fitted.fillRule());
    path.addPath(fitted);
}

void CShapeBlock::ScaleMembers()
{
    // The call also makes the present frame size the new reference, so a repeated call scales by
    // 1. A crop width of 200 and a frame width of 300 move a slot from 20 to 30.
    const QPointF scale = TakeFrameAsReferenceSize(*this);
    const float rx = float(scale.x()), ry = float(scale.y());
    for (auto& member : m_members) {
        member->m_x *= rx;
        member->m_width *= rx;
        member->m_y *= ry;
        member->m_height *= ry;
    }
    m_reRender = 1;
}

void CShapeBlock::RecalcBounds()
{
    if (m_members.size() < 2)
        return;
    QRectF frame;
    bool first = true;
    for (auto& member : m_members) {
        if (!member->m_element)
            continue;
        const QRectF slot = turnedFrameBounds(*member->m_element);
        member->m_x = float(slot.x());
        member->m_y = float(slot.y());
        member->m_width = float(slot.width());
        member->m_height = float(slot.height());
        frame = first ? slot : frame.united(slot);
        first = false;
    }
    // The crop equals the frame from here on, so the next ScaleMembers leaves these slots
    // unchanged.
    m_frameX = m_cropX = m_fitX = float(frame.x());
    m_frameY = m_cropY = m_fitY = float(frame.y());
    m_frameWidth = m_cropWidth = m_fitWidth = m_photoWidth = float(frame.width());
    m_frameHeight = m_cropHeight = m_fitHeight = m_photoHeight = float(frame.height());
    // Slots were taken in the members' coordinates and become relative here: 30 and 80 with a
    // frame at 30 become 0 and 50.
    for (auto& member : m_members) {
        member->m_x -= m_frameX;
        member->m_y -= m_frameY;
    }
    m_reRender = 1;
}

// ------------------------------------------------------------------ render

const QImage* CShapeBlock::Render(int, int, int, int, float zoom, const QImage*, int)
{
    const CFontstyle* style = m_styles.empty() ? nullptr : m_styles[0].get();
    if (!m_cachedPicture.isNull() && !m_reRender && (!style || style->m_shadowOn))
        return &m_cachedPicture;
    // Must precede the two steps below: it makes the crop the unsigned frame size, which BuildPath
    // both divides by and receives as its target.
    ScaleMembers();
    const float sx = m_frameWidth > 0 ? 1.0f : -1.0f;
    const float sy = m_frameHeight > 0 ? 1.0f : -1.0f;
    float ox = 0, oy = 0;
    placeRenderRect(sx, sy, ox, oy);
    QPainterPath p;
    BuildPath(p, ox * zoom, oy * zoom, m_cropWidth * zoom, m_cropHeight * zoom);
    paintShape(
        zoom, p, true, true,
        [&](const QRectF& r) {
            QPainterPath s;
            BuildPath(s, float(r.x()), float(r.y()), float(r.width()), float(r.height()));
            return s;
        },
        ox, oy);
    m_reRender = 0;
    return m_cachedPicture.isNull() ? nullptr : &m_cachedPicture;
}
