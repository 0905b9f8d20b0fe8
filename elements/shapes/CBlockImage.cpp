/*
 * Combines elements into one group that keeps each member's place as corner points and renders
 * them into a single cached picture. RecalcBounds takes the corners from the members and makes
 * them relative to the group. From then on the corners are the source: ScaleMembers stretches them
 * with the group's frame and writes the result back into the elements. Render does this before it
 * draws, then paints the member pictures at their render corners. Name and file queries are passed
 * down to the members, and so reach nested groups too.
 */
#include "elements/shapes/CBlockImage.h"

#include "imaging/BitmapEffects.h"
#include "elements/shapes/GroupNesting.h"
#include "elements/shapes/ReferenceSize.h"
#include "platform/Archive.h"

#include <QPainter>

#include <cmath>

VELMORA_IMPLEMENT_SERIAL(CBlockImage, CBlockImage::kSchema, true)

namespace {
constexpr float kMinSize = 1.1920929e-7f;

// Needs at least one point, since the first one seeds the limits.
QRectF boundsOf(const std::vector<QPointF>& points)
{
    double minX = points[0].x(), minY = points[0].y(), maxX = minX, maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}
} // namespace

CBlockImage::CBlockImage()
{
    m_kind = kElementPictureGroup;
    m_shapeId = -1;
}

CBlockImage::~CBlockImage() = default;

// ------------------------------------------------------------------ record

void CBlockImage::WriteRecord(platform::ArchiveWriter& ar) const
{
    // The order of these fields is the file format; ReadRecord must take them back in the same
    // sequence.
    CRendImage::WriteRecord(ar);
    ar.WriteObjectArray(m_members);
    for (float v : {m_renderOffsetX, m_renderOffsetY, m_renderWidth, m_renderHeight})
        ar.WriteFloat(v);
    ar.WriteI32(m_overlay ? 1 : 0);
    if (m_overlay)
        m_overlay->WriteRecord(ar);
}

void CBlockImage::ReadRecord(platform::ArchiveReader& ar, int schema)
{
    // The guard needs a name so that it lives until the end of the call. Nested groups are read
    // inside ReadOwnedArray below, while the outer guards are still alive.
    const GroupNestingGuard level;
    CRendImage::ReadRecord(ar, schema);
    m_members = ar.ReadOwnedArray<CBlockRImage>();
    // The other methods use each member pointer without a null check, so empty entries must not
    // stay in the list. A member may still lack an element, which those methods do check.
    std::erase(m_members, nullptr);
    m_renderOffsetX = ar.ReadFloat();
    m_renderOffsetY = ar.ReadFloat();
    m_renderWidth = ar.ReadFloat();
    m_renderHeight = ar.ReadFloat();
    m_overlay.reset();
    if (ar.ReadI32() == 1) {
        m_overlay = std::make_unique<CRendImage>();
        // The overlay is read with the schema of CRendImage itself, not with the one passed in for
        // the group.
        m_overlay->ReadRecord(ar, CRendImage::kClassInfo.schema);
    }
    // A picture cached before the read shows the old contents, so the next Render has to draw
    // anew.
    m_reRender = 1;
}

std::unique_ptr<CRendImage> CBlockImage::Clone() const
{
    auto copy = std::make_unique<CBlockImage>();
    copy->m_renderOffsetX = m_renderOffsetX;
    copy->m_renderOffsetY = m_renderOffsetY;
    if (m_overlay)
        copy->m_overlay = m_overlay->Clone();
    // Each member is copied with its own clone of the element, so the two groups share no
    // elements.
    for (const auto& member : m_members)
        copy->m_members.push_back(std::make_unique<CBlockRImage>(*member));
    CopyTo(*copy);
    return copy;
}

// ------------------------------------------------------------------ names and pictures

bool CBlockImage::ContainsName(const std::string& name) const
{
    for (const auto& member : m_members) {
        const CRendImage* e = member->m_element.get();
        // A disabled member is skipped with all it contains, so a name inside a disabled nested
        // group isn't found.
        if (!e || e->m_disabled)
            continue;
        if (e->m_auxText == name)
            return true;
        if (const auto* group = dynamic_cast<const CBlockImage*>(e); group && group->ContainsName(name))
            return true;
    }
    return false;
}

bool CBlockImage::UsesPictureName(const std::string& name) const
{
    // A disabled group uses no picture, whatever its members hold.
    if (m_disabled)
        return false;
    if (CRendImage::UsesPictureName(name) || ContainsName(name))
        return true;
    for (const auto& member : m_members) {
        if (member->m_element && member->m_element->UsesPictureName(name))
            return true;
    }
    return false;
}

void CBlockImage::CollectImageFiles(std::vector<std::string>& names, std::vector<uint32_t>& kinds) const
{
    for (const auto& member : m_members)
        if (member->m_element)
            member->m_element->CollectImageFiles(names, kinds);
}

void CBlockImage::RenameImageFiles(const std::vector<std::string>& oldNames, const std::vector<std::string>& newNames)
{
    for (const auto& member : m_members)
        if (member->m_element)
            member->m_element->RenameImageFiles(oldNames, newNames);
}

void CBlockImage::RelocateLibraryImages(std::vector<tagRESPARAM>& missing, const QString& programFolder)
{
    for (const auto& member : m_members)
        if (member->m_element)
            member->m_element->RelocateLibraryImages(missing, programFolder);
}

// ------------------------------------------------------------------ geometry

void CBlockImage::RecalcBounds()
{
    // Member frames must still be in canvas coordinates here. ScaleMembers later replaces them
    // with group-relative ones, and bounds taken from those would move the group towards the
    // origin. Groups of fewer than two members keep their present rectangles.
    if (m_members.size() < 2)
        return;
    std::vector<QPointF> elementCorners, renderCorners;
    for (auto& member : m_members) {
        if (!member->m_element)
            continue;
        member->UpdateCorners();
        elementCorners.insert(elementCorners.end(), member->m_elementCorners.begin(), member->m_elementCorners.end());
        renderCorners.insert(renderCorners.end(), member->m_renderCorners.begin(), member->m_renderCorners.end());
    }
    // Both corner lists grow together, so this check covers the render corners as well.
    if (elementCorners.empty())
        return;
    const QRectF frame = boundsOf(elementCorners);
    const QRectF render = boundsOf(renderCorners);
    for (auto& member : m_members) {
        if (!member->m_element)
            continue;
        // The two corner sets get different origins: element corners count from the frame's top
        // left, render corners from the render rectangle's top left.
        for (QPointF& p : member->m_elementCorners)
            p -= frame.topLeft();
        for (QPointF& p : member->m_renderCorners)
            p -= render.topLeft();
    }
    m_frameX = float(frame.x());
    m_frameY = float(frame.y());
    m_frameWidth = float(frame.width());
    m_frameHeight = float(frame.height());
    m_renderX = float(render.x());
    m_renderY = float(render.y());
    m_renderWidth = float(render.width());
    m_renderHeight = float(render.height());
    m_renderOffsetX = m_renderOffsetY = 0;
    if (m_frameWidth > kMinSize && m_frameHeight > kMinSize) {
        // The offset is kept as a fraction of the frame so that it survives scaling, and is never
        // above 0. With the frame at x = 100, width 200, and the render rectangle at x = 90, it is
        // -0.05; a frame later widened to 400 puts the render rectangle at x = 80.
        m_renderOffsetX = std::min(0.0f, (m_renderX - m_frameX) / m_frameWidth);
        m_renderOffsetY = std::min(0.0f, (m_renderY - m_frameY) / m_frameHeight);
    }
}

void CBlockImage::ScaleMembers()
{
    const QPointF scale = TakeFrameAsReferenceSize(*this);
    const float rx = float(scale.x()), ry = float(scale.y());
    for (auto& member : m_members) {
        // Corners are relative to the group, so scaling needs no shift: with ratios 2 and 0.5 the
        // corner (50, 20) moves to (100, 10).
        for (auto* corners : {&member->m_elementCorners, &member->m_renderCorners})
            for (QPointF& p : *corners)
                p = QPointF(p.x() * rx, p.y() * ry);
        member->ApplyCornersToElement();
        member->m_dirty = 1;
    }
    m_reRender = 1;
    m_renderX = m_renderOffsetX * m_frameWidth + m_frameX;
    m_renderY = m_renderOffsetY * m_frameHeight + m_frameY;
    // The size is scaled without its sign and then takes the sign of the frame, so a mirrored
    // frame gets a mirrored render rectangle.
    m_renderWidth = std::copysign(std::fabs(m_renderWidth * rx), m_frameWidth);
    m_renderHeight = std::copysign(std::fabs(m_renderHeight * ry), m_frameHeight);
}

// ------------------------------------------------------------------ render

const QImage* CBlockImage::Render(int left, int top, int right, int bottom, float zoom, const QImage* background,
                                  int flat)
{
    // The cache test looks only at m_reRender, not at the zoom or the area, so a caller that
    // changes those must set the flag to get a new picture.
    if (!m_cachedPicture.isNull() && !m_reRender)
        return &m_cachedPicture;
    ScaleMembers();
    m_cachedPicture = QImage();
    QImage picture =
        NewElementPicture(std::fabs(double(m_renderWidth) * zoom) + 1, std::fabs(double(m_renderHeight) * zoom) + 1);
    // Every member renders first; the group's picture is then painted once.
    std::vector<std::pair<const QImage*, const CBlockRImage*>> drawn;
    for (auto& member : m_members) {
        if (!member->m_element)
            continue;
        CRendImage& e = *member->m_element;
        // The element's own flag is overwritten by the member's. ScaleMembers has just marked each
        // member dirty, so each one draws anew at its new size.
        e.m_reRender = member->m_dirty;
        const QImage* memberPicture = e.Render(left, top, right, bottom, zoom, background, flat);
        member->m_dirty = 0;
        if (memberPicture)
            drawn.emplace_back(memberPicture, member.get());
    }
    if (!picture.isNull() && !drawn.empty()) {
        effects::PaintOnArgb(&picture, [&](QPainter& p) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            for (const auto& [memberPicture, member] : drawn) {
                const auto& c = member->m_renderCorners;
                // Top left, top right and bottom left are enough to place a turned or mirrored
                // picture. Members are painted in list order, so later ones cover earlier ones.
                DrawPictureOnto(p, *memberPicture, c[0] * zoom, c[1] * zoom, c[2] * zoom);
            }
        });
    }
    // This must come after ScaleMembers, which sets the flag. If no picture could be made, the
    // empty cache still makes the next call try again.
    m_reRender = 0;
    m_cachedPicture = std::move(picture);
    return m_cachedPicture.isNull() ? nullptr : &m_cachedPicture;
}
