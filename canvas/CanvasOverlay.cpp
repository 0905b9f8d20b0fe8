// CanvasController: the canvas client area composed from the page bitmap and
// everything drawn over it that is not part of the page: book marks, grid
// and guides, selection frames and handles, drag previews, rubber band, drop
// highlight, rulers, caret, angle label and hint bubble.
#include "canvas/CanvasController.h"

#include "document/AlbumDrawing.h"
#include "document/CEnvParam.h"
#include "document/CModelArea.h"
#include "document/CRendImage.h"
#include "document/CurrentWorkingStorage.h"
#include "geometry/CBSpline.h"
#include "geometry/CFontPolyline.h"
#include "geometry/CPolyShape.h"
#include "geometry/GeometryHelpers.h"
#include "geometry/PathBuilder.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/text/CArtfont.h"
#include "elements/text/tagCARETINFO.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Colours are written as alpha, red, green, blue; the leading FF makes them opaque.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kMagenta = 0xFFFF00FF;
constexpr int kHandleDiameter = 6;

// A cosmetic pen keeps its width in pixels whatever transform the painter has, so lines do not
// thicken with scaling.
QPen pen(QRgb argb, qreal width = 1, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(QColor::fromRgba(argb), width, style);
    p.setCosmetic(true);
    return p;
}

// The point is the handle's centre, so callers pass corners and edge middles as they are.
void drawHandle(QPainter& g, QPointF at, QRgb fill, QRgb outline)
{
    g.setPen(pen(outline));
    g.setBrush(QColor::fromRgba(fill));
    g.drawEllipse(at, kHandleDiameter / 2.0, kHandleDiameter / 2.0);
}

// Four arrows in a 16 x 16 square: the photo's crop centre.
void drawCropCentre(QPainter& g, QPointF c)
{
    g.save();
    g.setPen(pen(0xFF000000));
    const double r = 7;
    // One arrow for each quarter turn. For the first, pointing right, the shaft runs from 2 to 7
    // pixels off the centre and the barbs end at 4 to the right, 3 above and 3 below.
    for (int i = 0; i < 4; ++i) {
        const double a = i * kPi / 2;
        const QPointF tip(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        const QPointF back(c.x() + 2 * std::cos(a), c.y() + 2 * std::sin(a));
        g.drawLine(back, tip);
        const QPointF side(-3 * std::sin(a), 3 * std::cos(a));
        const QPointF base(c.x() + (r - 3) * std::cos(a), c.y() + (r - 3) * std::sin(a));
        g.drawLine(tip, base + side);
        g.drawLine(tip, base - side);
    }
    g.restore();
}

// The path through the points of a curve being entered (window space):
// polylines while fewer than three, else a B-spline, or a polyline with
// per-point kinds. The design box is the target box, so points stay put.
QPainterPath curvePreview(const std::vector<QPointF>& points, const std::vector<uint32_t>* kinds, int closingKind)
{
    // Given kinds decide first, whatever the number of points. The spline is used from three
    // points on; with fewer, straight lines are drawn.
    std::unique_ptr<CFontElement> outline;
    if (kinds)
        outline = std::make_unique<CPolyShape>(points, *kinds, CPolyShape::kOpen, closingKind);
    else if (points.size() < 3)
        outline = std::make_unique<CFontPolyline>(points);
    else
        outline = std::make_unique<CBSpline>(points, 1);
    const QRectF box(0, 0, 300, 300);
    outline->m_designBox = box;
    PathBuilder path;
    outline->AddToPath(path, box);
    return path.Path();
}

} // namespace

// Gives the first step in millimetres whose length, cut to whole pixels, is over 60, which leaves
// room for the labels. At 3 pixels per millimetre 20 gives exactly 60 and is passed over, so the
// answer is 50. If no step is long enough, the answer is 1.
double CanvasController::RulerMajorStep(double pixelsPerMm)
{
    for (double step : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000}) {
        if (static_cast<int>(step * pixelsPerMm) > 60)
            return step;
    }
    return 1;
}

// Gathers what the overlays need. The selected element's own frame, scale and angle come first; a
// running drag then replaces them, so the painters can compare the two and draw the difference
// without the element having changed.
CanvasController::PaintArgs CanvasController::SelectionPaintArgs(int drawCaret) const
{
    PaintArgs a;
    a.drawCaret = drawCaret != 0;
    if (const CRendImage* e = GetSelectedElement()) {
        a.frame = QRectF(e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight);
        a.scaleX = a.scaleY = e->m_legacyScale;
        a.angle = e->m_rotation;
    }
    // A text path is followed without the button held, so its mode counts as running even when
    // m_pressed is 0.
    if ((m_pressed || m_toolMode == TM_TEXT_PATH) && m_dragFrame.valid) {
        a.frame = m_dragFrame.rect;
        a.scaleX = m_dragFrame.scale;
        a.scaleY = m_dragFrame.scaleY;
        a.angle = m_dragFrame.angle;
        // The first two values are a point in page coordinates, the third switches the angle label
        // on and the fourth marks a drag with previews.
        a.point = QPoint(m_dragFrame.values[0], m_dragFrame.values[1]);
        a.angleLabel = m_dragFrame.values[2] != 0;
        a.dragging = m_dragFrame.values[3] != 0;
        // For a drop the point is overwritten by a client position, which PaintDropHighlight turns
        // into page coordinates itself.
        if (m_dragDropMark) {
            a.dropHighlight = true;
            a.point = m_dragClient;
        }
    } else if (m_dragDropMark) {
        // A drag from elsewhere over a slot or photo.
        a.dropHighlight = true;
        a.point = m_dragClient;
    }
    return a;
}

QImage CanvasController::PaintCanvas(QSize clientSize, const PaintArgs& args)
{
    CEnvParam& env = Env();
    // A changed background makes the page bitmap stale, so it is rendered again before anything is
    // copied from it.
    if (env.m_pageBackgroundChanged)
        RenderPage(1, 1, 1, 1);
    const IntRect& page = m_albumParam.m_spreadRect;
    const int W = page.right - page.left, H = page.bottom - page.top;
    // With no bitmap yet, a white page of the spread's size is made, so the drawing below has
    // something to show. An empty spread leaves the bitmap null.
    if (m_pageBitmap.isNull() && W > 0 && H > 0) {
        m_pageBitmap = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
        m_pageBitmap.fill(0xFFFFFFFF);
    }
    // Placed after the render, so the page bitmap is brought up to date even when there is no area
    // to draw on.
    if (clientSize.isEmpty())
        return {};
    // Composed in device pixels, drawn in canvas pixels.
    QImage out(clientSize * m_devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter is opened on the image. From then on drawing counts in canvas
    // pixels, while the image itself has the finer device pixels.
    out.setDevicePixelRatio(m_devicePixelRatio);
    out.fill(Qt::white);
    QPainter g(&out);
    // The scroll position counts from zoom index 2 on; below that a leftover position must not
    // shift the page.
    const QPoint s = m_zoomIndex > 1 ? m_scrollPos : QPoint(0, 0);
    // Where the page's corner falls in the window: a left edge of 30 scrolled by 100 gives -70.
    // Every overlay uses the same two offsets, so all stay in step with the bitmap.
    const int offX = page.left - s.x(), offY = page.top - s.y();
    g.drawImage(QPointF(offX, offY), m_pageBitmap);
    if (const CAlbumData* a = album())
        DrawBookPreview(g, m_zoomIndex, m_albumParam, offX, offY, *a, CurrentWorkingStorage());
    paintOverlays(g, args, offX, offY);
    // Drawn last, so the bubble covers rulers and handles.
    m_prompt.Draw(g);
    return out;
}

void CanvasController::paintOverlays(QPainter& g, const PaintArgs& a, int offX, int offY)
{
    // The order of the calls is the stacking order. Rulers follow the frames and guides, so
    // whatever reaches into the ruler band is covered; caret and angle label lie on top of all of
    // these.
    const OverlayFrame f = MakeOverlayFrame(g.viewport(), offX, offY);
    PaintGrid(g, f, a);
    PaintGuides(g, f);
    PaintSelectionFrames(g, f, a);
    PaintDragPreviews(g, f, a);
    PaintCurveInput(g, f);
    PaintRubberBand(g, f, a);
    PaintDropHighlight(g, f, a);
    PaintRulers(g, f);
    PaintCaret(g, f, a);
    PaintAngleLabel(g, f, a);
}

// Page units to window pixels: x = 100 at zoom 0.5 with offset 30 gives 80. Negative extents keep
// their sign, so a mirrored frame still starts at its own first corner.
QRectF CanvasController::OverlayFrame::ToWindow(QRectF r) const
{
    return QRectF(r.x() * zoom + offX, r.y() * zoom + offY, r.width() * zoom, r.height() * zoom);
}

CanvasController::OverlayFrame CanvasController::MakeOverlayFrame(QRect client, int offX, int offY) const
{
    const IntRect& page = m_albumParam.m_spreadRect;
    OverlayFrame f;
    f.zoom = ZoomFactor();
    f.offX = offX;
    f.offY = offY;
    // Width and height stay in page units, not scaled by the zoom; the painters multiply where
    // they need pixels.
    f.width = page.right - page.left;
    f.height = page.bottom - page.top;
    f.client = client;
    return f;
}

tagCARETINFO CanvasController::Caret() const
{
    return tagCARETINFO::FromWords(m_caret);
}

// An entry of -1 stands for the selected element. The result is null for an index out of range, an
// empty place or an element that is not editable, so callers have to test it.
CRendImage* CanvasController::liveElement(uint32_t entry) const
{
    const int n = static_cast<int>(m_elements.size());
    const int i = entry == uint32_t(-1) ? m_selected : static_cast<int>(entry);
    return i >= 0 && i < n && m_elements[i] && m_elements[i]->IsEditable() ? m_elements[i].get() : nullptr;
}

void CanvasController::PaintGrid(QPainter& g, const OverlayFrame& f, const PaintArgs& a) const
{
    CEnvParam& env = Env();
    if (!env.m_useGrid)
        return;
    // Dots on the empty page only.
    g.save();
    // Starts from the whole window and cuts out each live element. Those being dragged are not cut
    // out, since their picture has left the old place and the grid should show there.
    QRegion free(f.client);
    for (uint32_t entry : m_zOrder) {
        CRendImage* e = liveElement(entry);
        if (e && !(a.dragging && IsInMultiSelection(int(entry))))
            free -= e->CreateHitRegion(f.zoom, f.offX, f.offY);
    }
    g.setClipRegion(free);
    const CAlbumData* al = album();
    const double dpi = al ? al->m_resolutionY : 0;
    const double mm = m_albumParam.m_spreadHeight;
    // The pitch in page units: the grid step is divided by the resolution to get inches, turned
    // into millimetres and scaled to the page height. A step of 60 at 300 dpi, on a page 1000
    // units and 254 mm high, gives 20. Without an album, a resolution or a height the result is 0
    // and no grid is drawn.
    const int step = dpi > 0 && mm > 0 ? static_cast<int>(f.height * env.m_gridStep * 25.4 / mm / dpi) : 0;
    const int gx = static_cast<int>(m_guideV), gy = static_cast<int>(m_guideH);
    // Steps of 0 and 1 are left out: 0 would divide by zero in the remainders below, and 1 would
    // fill the page.
    if (step > 1) {
        g.setPen(pen(0xFF000000, 1, Qt::DotLine));
        // Starts at the guide's position folded into one step, so that the dots line up with the
        // guides. The added step mends the negative remainder: a guide at -3 with a step of 20
        // gives -3, then 17.
        for (int x = ((gx % step) + step) % step; x < f.width; x += step) {
            for (int y = ((gy % step) + step) % step; y < f.height; y += step) {
                const int X = static_cast<int>(x * f.zoom) + f.offX, Y = static_cast<int>(y * f.zoom) + f.offY;
                g.drawLine(X, Y, X + 1, Y);
            }
        }
    }
    g.restore();
}

void CanvasController::PaintGuides(QPainter& g, const OverlayFrame& f) const
{
    // The guides share the grid's switch. They are the zero lines of the grid, not a separate
    // display.
    if (!Env().m_useGrid)
        return;
    const float z = f.zoom;
    // Cut to whole units just as in PaintGrid, otherwise the lines would run beside the dots.
    const int gx = static_cast<int>(m_guideV), gy = static_cast<int>(m_guideH);
    g.save();
    // Clipped to the page, so a guide pulled beyond it is not drawn over the surroundings.
    g.setClipRect(QRectF(f.offX, f.offY, int(f.width * z), int(f.height * z)));
    g.setPen(pen(kRed));
    g.drawLine(QPointF(f.offX, gy * z + f.offY), QPointF(f.offX + f.width * z, gy * z + f.offY));
    g.drawLine(QPointF(gx * z + f.offX, f.offY), QPointF(gx * z + f.offX, f.offY + f.height * z));
    g.restore();
}

// How the running change of the selected element (its frame in the paint
// arguments against its own) moves, scales and turns every selected one.
struct CanvasController::SelectionChange {
    // The defaults mean no change, so with nothing selected the marks appear where the elements
    // are.
    double turn = 0, scaleX = 1, scaleY = 1;
    QPointF shift; // in the selected element's unturned frame
};

CanvasController::SelectionChange CanvasController::selectionChange(const PaintArgs& a) const
{
    SelectionChange s;
    if (const CRendImage* sel = GetSelectedElement()) {
        // The turn is a difference, not an angle, so that every selected element can add it to its
        // own rotation.
        s.turn = a.angle - sel->m_rotation;
        // A scale of 0 cannot be divided by; the factors then stay at 1.
        if (sel->m_legacyScale != 0) {
            s.scaleX = a.scaleX / sel->m_legacyScale;
            s.scaleY = a.scaleY / sel->m_legacyScale;
        }
        const QPointF o = a.frame.center() - sel->FrameCentre();
        const double t = -sel->m_rotation * kPi / 180.0;
        s.shift = RotatePointAbout(0, 0, t, o) - RotatePointAbout(0, 0, t, QPointF(0, 0));
    }
    return s;
}

// One selected element's mark: its own frame, the frame shown (window
// space, unturned) and the centre it turns about.
struct CanvasController::SelectionMark {
    // Both references belong to the running loop of forEachSelectionMark, so a callback must not
    // keep the mark after it returns.
    CRendImage& element;
    const SelectionChange& change;
    int index = -1;
    bool isSelected = false;
    QRectF own, frame;
    QPointF centre;
};

// Calls paint once for each live element of the multiple selection, with clip and rotation already
// set. The callback draws in window coordinates as if the element were not turned. Save and
// restore enclose each round, so neither clip nor rotation reaches the next element.
void CanvasController::forEachSelectionMark(QPainter& g, const OverlayFrame& f, const PaintArgs& a,
                                            const std::function<void(const SelectionMark&)>& paint)
{
    const float z = f.zoom;
    const SelectionChange change = selectionChange(a);
    for (uint32_t entry : m_multiSelection) {
        CRendImage* e = liveElement(entry);
        if (!e)
            continue;
        SelectionMark m{*e, change, -1, false, {}, {}, {}};
        m.index = entry == uint32_t(-1) ? m_selected : static_cast<int>(entry);
        m.isSelected = m.index == m_selected;
        g.save();
        // Hidden under the live elements above it.
        QRegion clip(f.client);
        // The z-order runs from bottom to top. The flag is raised after the test, so an element is
        // not cut out of its own mark; only those that follow it are. Elements dragged along do
        // not hide the mark, since they are no longer where their region says.
        bool above = false;
        for (uint32_t z2 : m_zOrder) {
            if (above) {
                CRendImage* other = liveElement(z2);
                if (other && !(a.dragging && IsInMultiSelection(int(z2))))
                    clip -= other->CreateHitRegion(z, f.offX, f.offY);
            }
            if (int(z2) == m.index)
                above = true;
        }
        // Set before the painter is turned: the regions are in window coordinates, and a clip set
        // after the rotation would turn with the element.
        g.setClipRegion(clip);
        m.own = QRectF(e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight);
        QRectF F = m.own;
        double turn = e->m_rotation + change.turn;
        // The selected element shows the frame from the paint arguments. With the zoom tool that
        // frame is the zoom band, so the elements keep their own frame and angle. The other
        // selected ones scale about their own centres: 100 x 50 with factors of 1.5 becomes 150 x
        // 75.
        if (m.isSelected && m_toolMode != TM_ZOOM_WINDOW) {
            F = a.frame;
        } else if (m_toolMode == TM_ZOOM_WINDOW) {
            turn = e->m_rotation;
        } else {
            const QPointF c0 = m.own.center();
            F = QRectF(c0.x() - m.own.width() * change.scaleX / 2, c0.y() - m.own.height() * change.scaleY / 2,
                       m.own.width() * change.scaleX, m.own.height() * change.scaleY);
        }
        m.frame = f.ToWindow(F);
        // Taken from the element's own frame, not from the running one, so the pivot stays still
        // during a drag.
        m.centre = QPointF(z * m.own.center().x() + f.offX, z * m.own.center().y() + f.offY);
        // Drawn before the rotation is applied, so the four arrows stay upright on a turned photo.
        if (!a.dragging && m.isSelected && e->m_kind == kElementPhoto)
            drawCropCentre(g, m.centre);
        // Shifting the centre to the origin, turning and shifting back makes the element turn
        // about its middle and not about the window's corner.
        g.translate(m.centre);
        g.rotate(turn);
        g.translate(-m.centre);
        paint(m);
        g.restore();
    }
}

void CanvasController::PaintSelectionFrames(QPainter& g, const OverlayFrame& f, const PaintArgs& a)
{
    // During a drag PaintDragPreviews takes over; the two methods test the same flag the opposite
    // way, so just one of them draws.
    if (a.dragging)
        return;
    // The page colour with its bits turned over and the alpha forced to full, so that outlines
    // stand out from the page: white gives black.
    const QRgb inverse = 0xFF000000 | (~ColorRefToArgb(m_pageStyle.m_fillColor) & 0xFFFFFF);
    forEachSelectionMark(g, f, a, [&](const SelectionMark& m) {
        CRendImage* e = &m.element;
        QRectF F = m.frame;
        // While a balloon's text is edited, its own frame and handles
        // stand for the element's, in green.
        const auto* comic = m.isSelected && e->m_kind == kElementBalloon ? dynamic_cast<const CCartoonImage*>(e)
                                                                           : nullptr;
        const bool balloonEditing = comic && comic->m_editState == CCartoonImage::kEditText;
        // The number of the edited balloon is tested against both ends of the list before it is
        // used as an index.
        if (balloonEditing && comic->m_editedBalloon >= 0 && size_t(comic->m_editedBalloon) < comic->m_balloons.size()) {
            const CCartoonElement& b = *comic->m_balloons[size_t(comic->m_editedBalloon)];
            // Balloon positions count from the element's first corner, in the direction its frame
            // runs. With a frame at 300 and a width of -200, a balloon at 20 with width 50 starts
            // at 280 and has a width of -50.
            const double sw = e->m_frameWidth > 0 ? 1 : -1, sh = e->m_frameHeight > 0 ? 1 : -1;
            F = f.ToWindow(
                QRectF(e->m_frameX + sw * b.m_x, e->m_frameY + sh * b.m_y, sw * b.m_width, sh * b.m_height));
        }
        const QRgb frameColour = balloonEditing ? kGreen : kRed;
        const QRgb handleFill = balloonEditing ? kGreen : 0xFFFFFFFF;
        QRectF N = F.normalized();
        // A shape under 12 pixels in either direction has no room for a full set, so it keeps two
        // handles, at the start and end corners. A flat line is the usual case.
        const bool small = e->m_kind == kElementShape && (N.width() < 12 || N.height() < 12);
        // Taken from the frame with its signs, not from the normalized one, so the handles stay
        // with the corners they belong to when the element is mirrored.
        const double x = F.x(), y = F.y(), w = F.width(), h = F.height();
        if (!small) {
            g.setPen(pen(frameColour));
            g.setBrush(Qt::NoBrush);
            g.drawRect(N);
            if (!balloonEditing) {
                // The turning knob sits 20 pixels outside the first edge. With a negative height
                // that edge is the lower one, so the sign flips and the knob goes below it, not
                // into the element.
                const double sgn = h < 0 ? -1 : 1;
                const QPointF top(x + w / 2, y), knob(x + w / 2, y - 20 * sgn);
                g.setPen(pen(inverse));
                g.drawLine(top, knob);
                drawHandle(g, knob, kGreen, inverse);
            }
            for (const QPointF& p :
                 {QPointF(x + w / 2, y), QPointF(x + w / 2, y + h), QPointF(x, y + h / 2), QPointF(x + w, y + h / 2)})
                drawHandle(g, p, handleFill, inverse);
        }
        drawHandle(g, QPointF(x, y), handleFill, inverse);
        drawHandle(g, QPointF(x + w, y + h), handleFill, inverse);
        if (!small) {
            drawHandle(g, QPointF(x + w, y), handleFill, inverse);
            drawHandle(g, QPointF(x, y + h), handleFill, inverse);
            if (m.isSelected && !balloonEditing)
                e->DrawOutline(g, float(x), float(y), float(w), float(h), 1);
        }
        // Glyph nodes are drawn for two values of the shape id. For any other, painting itself
        // ends glyph editing, so the flag can change during a repaint.
        if (m.isSelected && m_glyphEditing && e->m_kind == kElementArtFont) {
            auto* art = dynamic_cast<CArtfont*>(e);
            if (art && (art->m_shapeId == -1 || art->m_shapeId == 500))
                art->DrawGlyphNodes(g, float(x), float(y), float(w), float(h));
            else
                m_glyphEditing = 0;
        }
    });
}

void CanvasController::PaintDragPreviews(QPainter& g, const OverlayFrame& f, const PaintArgs& a)
{
    if (!a.dragging)
        return;
    const float z = f.zoom;
    CEnvParam& env = Env();
    forEachSelectionMark(g, f, a, [&](const SelectionMark& m) {
        CRendImage& e = m.element;
        const double sx = m.change.scaleX, sy = m.change.scaleY;
        const QRectF& own = m.own;
        // Half of the frame's size in window pixels after the running scale. Working from the
        // middle keeps the box centred while it grows or shrinks.
        const double hw = z * sx * own.width() / 2, hh = z * sy * own.height() / 2;
        const QPointF v = RotatePointAbout(0, 0, e.m_rotation * kPi / 180.0, m.change.shift);
        const QRectF box(m.centre.x() - hw + z * v.x(), m.centre.y() - hh + z * v.y(), 2 * hw, 2 * hh);
        // An angle of 1 or more in any of the four fields rules the cached picture out. Such an
        // element, like one without a cached picture, is shown as a plain red box.
        const bool turned3D = e.m_angleX >= 1 || e.m_angleY >= 1 || e.m_angleZ >= 1 || e.m_angle4 >= 1;
        if (!turned3D && e.HasCachedPicture()) {
            // The picture can be larger than the frame, so its overhang is scaled along. With a
            // frame at 100 and 200 wide, a picture at 90 and 220 wide and a total factor of 0.5,
            // the picture starts 5 pixels earlier and is 10 wider. With frameOnly it is fitted to
            // the frame instead.
            const double ml = a.frameOnly ? 0 : z * sx * (e.m_renderX - own.x());
            const double mt = a.frameOnly ? 0 : z * sy * (e.m_renderY - own.y());
            const double mw = a.frameOnly ? 0 : z * sx * (e.m_renderWidth - own.width());
            const double mh = a.frameOnly ? 0 : z * sy * (e.m_renderHeight - own.height());
            g.drawImage(QRectF(box.x() + ml, box.y() + mt, box.width() + mw, box.height() + mh), e.CachedPicture());
        } else {
            g.setPen(pen(kRed));
            g.setBrush(Qt::NoBrush);
            g.drawRect(box.normalized());
        }
        // What is added on top depends on the tool: the adjusted shape for anything but a photo,
        // the new path up to the pointer for a text path, and the plain outline otherwise.
        if (m_toolMode == TM_ADJUST_HANDLE && e.m_kind != kElementPhoto) {
            e.DrawAdjustPreview(g, float(box.x()), float(box.y()), float(box.width()), float(box.height()));
        } else if (m_toolMode == TM_TEXT_PATH) {
            e.DrawNewPath(g, float(env.m_curveCursor.x()), float(env.m_curveCursor.y()), 0, 0, float(f.width),
                          float(f.height), z, f.offX, f.offY);
        } else {
            e.DrawOutline(g, float(box.x()), float(box.y()), float(box.width()), float(box.height()), 0);
        }
    });
}

void CanvasController::PaintCurveInput(QPainter& g, const OverlayFrame& f) const
{
    const int mode = m_toolMode;
    // The text path is missing here because PaintDragPreviews draws it.
    if (mode != TM_SPLINE_INPUT && mode != TM_POLYLINE_INPUT && (mode < TM_CLIP_SHAPE1 || mode > TM_CLIP_SHAPE4))
        return;
    const bool clip = mode >= TM_CLIP_SHAPE1;
    const CRendImage* sel = GetSelectedElement();
    // A clip curve is stored relative to the selected photo, so without one it has no place on the
    // page.
    if (clip && !sel)
        return;
    CEnvParam& env = Env();
    // Works on a copy: the pointer's position is added as a provisional last point and the stored
    // curve stays as it is. The list therefore holds at least one point, which the size less one
    // below relies on.
    std::vector<QPointF> points = env.m_curvePoints;
    points.push_back(env.m_curveCursor);
    for (QPointF& p : points) {
        if (clip) {
            // Entered relative to the photo, turned with it.
            const double sx = sel->m_frameWidth < 0 ? -1 : 1, sy = sel->m_frameHeight < 0 ? -1 : 1;
            p = QPointF(sel->m_frameX + sx * p.x(), sel->m_frameY + sy * p.y());
            const QPointF c = sel->FrameCentre();
            p = RotatePointAbout(float(c.x()), float(c.y()), sel->m_rotation * kPi / 180.0, p);
        }
        p = QPointF(p.x() * f.zoom + f.offX, p.y() * f.zoom + f.offY);
    }
    std::vector<uint32_t> kinds = env.m_curvePointMarks;
    // There must be one kind for each point. Missing marks of placed points are filled with 1 and
    // surplus ones cut off, then the pointer's point gets the current state: three placed points
    // with two marks give both marks, a 1 and the state, four in all.
    kinds.resize(points.size() - 1, 1);
    kinds.push_back(uint32_t(env.m_curveState));
    // Straight or mixed segments for the polyline and two of the clip modes; the rest pass no
    // kinds and are drawn as a spline.
    const bool polygon = mode == TM_POLYLINE_INPUT || mode == TM_CLIP_SHAPE1 || mode == TM_CLIP_SHAPE3;
    g.save();
    g.setPen(pen(kRed));
    g.setBrush(Qt::NoBrush);
    g.drawPath(curvePreview(points, polygon ? &kinds : nullptr, 1));
    g.restore();
}

void CanvasController::PaintRubberBand(QPainter& g, const OverlayFrame& f, const PaintArgs& a) const
{
    const bool zoomWindow = m_toolMode == TM_ZOOM_WINDOW;
    // The zoom band shows even over a selection. The other band needs nothing selected, no preview
    // running and a frame with some area.
    if (!zoomWindow && (GetSelectedElement() || a.dragging || a.frame.isEmpty()))
        return;
    g.save();
    g.setPen(pen(zoomWindow ? 0xFF000000 : kMagenta, 1, Qt::DashDotLine));
    g.setBrush(Qt::NoBrush);
    g.drawRect(f.ToWindow(a.frame));
    g.restore();
}

void CanvasController::PaintDropHighlight(QPainter& g, const OverlayFrame& f, const PaintArgs& a)
{
    if (!a.dropHighlight)
        return;
    const QPointF p = ClientToPage(a.point);
    QRectF r;
    double angle = 0;
    // A slot is looked for first, so it wins over an element lying in the same place.
    const int slot = SlotAtPoint(static_cast<int>(p.x()), static_cast<int>(p.y()));
    if (slot >= 0) {
        const CModelArea& m = *m_slots[slot];
        // From the slot's design page to this page; a slot without a
        // design size counts in millimetres.
        const float k = m.m_designHeight > 0 ? f.height / m.m_designHeight : 1 / m_albumParam.GetMmPerPixel();
        // The factor fits the slot's design page to this one: a design height of 2000 on a page
        // 1000 high halves position and size.
        r = QRectF(m.m_x * k, m.m_y * k, m.m_width * k, m.m_height * k);
        angle = m.m_rotation;
    } else if (const int hit = ElementAtPoint(m_selected, p); hit >= 0) {
        const CRendImage& e = *m_elements[hit];
        // Other kinds leave the rectangle null, and the test below then draws nothing, just as
        // when the pointer hits nothing at all.
        if (e.m_kind == kElementPhoto || e.m_kind == kElementPictureGroup) {
            r = QRectF(e.m_frameX, e.m_frameY, e.m_frameWidth, e.m_frameHeight);
            angle = e.m_rotation;
        }
    }
    if (r.isNull())
        return;
    const QRectF w = f.ToWindow(r.normalized());
    g.save();
    // Turns the mark about its own middle, like the slot or element it stands for.
    g.translate(w.center());
    g.rotate(angle);
    g.translate(-w.center());
    g.setPen(pen(kMagenta, 2, Qt::DashDotLine));
    g.setBrush(Qt::NoBrush);
    g.drawRect(w);
    g.restore();
}

void CanvasController::paintRuler(QPainter& g, const OverlayFrame& f, bool horizontal) const
{
    // Page units per millimetre. With 1000 units on 250 mm this is 4; at zoom 0.5 a millimetre
    // takes 2 pixels, so the major step is 50 mm, which is 100 pixels with a small tick every 10.
    const double k = horizontal ? f.width / m_albumParam.m_spreadWidth : f.height / m_albumParam.m_spreadHeight;
    const double u = RulerMajorStep(k * f.zoom);
    const QRectF band =
        horizontal ? QRectF(0, 0, f.client.width(), kRulerBand) : QRectF(0, 0, kRulerBand, f.client.height());
    g.setClipRect(band);
    g.fillRect(band, QColor::fromRgba(0xFFF1F3F8));
    g.setPen(pen(0xFF8E9CAF));
    const double extent = horizontal ? f.width : f.height;
    const double origin = horizontal ? f.offX : f.offY;
    // Each position is worked out from the index and not added up, so rounding errors do not grow
    // along the ruler.
    for (int i = 0; i * u * k <= extent; ++i) {
        const double P = i * u * k;
        const double at = origin + P * f.zoom;
        g.setPen(pen(0xFF8E9CAF));
        if (horizontal)
            g.drawLine(QPointF(at, kRulerBand), QPointF(at, 0));
        else
            g.drawLine(QPointF(kRulerBand, at), QPointF(0, at));
        for (int j = 1; j < 10; ++j) {
            const double Q = P + j * u * k / 10;
            // The last major step may reach beyond the page, so its small ticks stop at the page's
            // edge.
            if (Q > extent)
                break;
            const double qa = origin + Q * f.zoom;
            if (horizontal)
                g.drawLine(QPointF(qa, kRulerBand), QPointF(qa, kRulerBand - 5));
            else
                g.drawLine(QPointF(kRulerBand, qa), QPointF(kRulerBand - 5, qa));
        }
        g.setPen(pen(0xFF334B6A));
        const QString label = QString::number(static_cast<int>(i * u));
        if (horizontal) {
            g.drawText(QPointF(at + 2, 13), label);
        } else {
            g.save();
            // Turned by -90 degrees, the text runs upward. Starting it its own length before the
            // origin makes it end just below its tick.
            g.translate(QPointF(kRulerBand - 9, at + 2));
            g.rotate(-90);
            g.drawText(QPointF(-g.fontMetrics().horizontalAdvance(label), 4), label);
            g.restore();
        }
    }
    g.setPen(pen(0xFF8E9CAF));
    if (horizontal)
        g.drawLine(QPointF(0, kRulerBand - 1), QPointF(f.client.width(), kRulerBand - 1));
    else
        g.drawLine(QPointF(kRulerBand - 1, 0), QPointF(kRulerBand - 1, f.client.height()));
}

void CanvasController::PaintRulers(QPainter& g, const OverlayFrame& f) const
{
    // At the window's top and left edges, the page moving along them.
    CEnvParam& env = Env();
    // Both sizes are divisors in paintRuler, so a spread without them gets no rulers.
    if (!env.m_useRuler || m_albumParam.m_spreadWidth <= 0 || m_albumParam.m_spreadHeight <= 0)
        return;
    const IntRect& page = m_albumParam.m_spreadRect;
    g.save();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    g.setFont(font);
    paintRuler(g, f, true);
    paintRuler(g, f, false);
    // The vertical ruler's clip is still set at this point and would cut the corner box off.
    g.setClipping(false);
    g.setPen(pen(0xFF000000));
    // The red fill of the corner box shows that the grid is switched on.
    g.setBrush(env.m_useGrid ? QColor(255, 0, 0) : QColor(Qt::white));
    g.drawRect(QRect(0, 0, page.left, page.top));
    g.restore();
}

void CanvasController::PaintCaret(QPainter& g, const OverlayFrame& f, const PaintArgs& a) const
{
    // The caret of in-place typing, turned with its element.
    const CRendImage* sel = GetSelectedElement();
    const tagCARETINFO caret = Caret();
    // The caret belongs to one element: it is left out when typing goes on in another than the
    // selected one, while an edit index of -1 ties it to none.
    if (!a.drawCaret || !sel || !caret.found || (m_editElement != -1 && m_editElement != m_selected))
        return;
    const float z = f.zoom;
    const QPointF c(sel->FrameCentre().x() * z + f.offX, sel->FrameCentre().y() * z + f.offY);
    g.save();
    // A turned caret is a slanted line, which would look jagged without smoothing.
    g.setRenderHint(QPainter::Antialiasing);
    // The stored caret ends are those of the unturned text, so the painter turns about the
    // element's centre before drawing them.
    g.translate(c);
    g.rotate(sel->m_rotation);
    g.translate(-c);
    g.setPen(pen(0xFF000000));
    g.drawLine(QPointF(caret.topX * z + f.offX, caret.topY * z + f.offY),
               QPointF(caret.bottomX * z + f.offX, caret.bottomY * z + f.offY));
    g.restore();
}

void CanvasController::PaintAngleLabel(QPainter& g, const OverlayFrame& f, const PaintArgs& a) const
{
    if (!a.angleLabel)
        return;
    const IntRect& page = m_albumParam.m_spreadRect;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    font.setBold(true);
    g.save();
    g.setFont(font);
    g.setPen(pen(kRed));
    g.drawText(QPointF(a.point.x() * f.zoom + page.left, a.point.y() * f.zoom + page.top), AngleLabel(a.angle));
    g.restore();
}

QString CanvasController::AngleLabel(double angle)
{
    // The painter counts angles clockwise and the label the other way round: 30 is shown as 330°.
    // An angle of 0 would give 360 and is shown as 0°.
    int degrees = 360 - static_cast<int>(angle);
    if (degrees == 360)
        degrees = 0;
    return QStringLiteral("%1°").arg(degrees);
}
