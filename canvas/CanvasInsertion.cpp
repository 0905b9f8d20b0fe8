// CanvasController: the insertion tools. A press places a new text, shape,
// comic element or calendar, a drag with the button held sizes it (not the
// calendar), the release fixes it. Comic elements and calendars are made
// through the element factory and build their own content.
#include "canvas/CanvasController.h"

#include "canvas/CanvasClock.h"
#include "canvas/CanvasHost.h"
#include "document/CEnvParam.h"
#include "document/CRendImage.h"
#include "document/InsertableElement.h"
#include "geometry/CreateShapeElement.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/shapes/ElementKindFactory.h"
#include "elements/text/CArtfont.h"

#include <bit>
#include <cmath>

namespace {

// The sample a new text is measured with.
constexpr const char* kSampleText = "AAAAAA";
// Shared by the preview and the release, which compare with it differently: the preview stretches
// anything below 6 to 6, the release needs more than 6 after truncation.
constexpr double kMinDrag = 6;

// q held at least 6 units (after truncation) from the frame's corner, on the
// pointer's side.
QPointF withMinimumExtent(const CRendImage& e, QPointF q)
{
    // With the corner at 100, a pointer at 97 is held at 94 and one at 104 at 106. No movement at
    // all counts as the positive side.
    auto hold = [](double v, double from) {
        if (std::trunc(std::fabs(v - from)) < kMinDrag)
            return v >= from ? from + kMinDrag : from - kMinDrag;
        return v;
    };
    return QPointF(hold(q.x(), e.m_frameX), hold(q.y(), e.m_frameY));
}

// The Shift rule of the shape tool: a square of the smaller extent.
QPointF squared(const CRendImage& e, QPointF q)
{
    // The larger extent is cut to the smaller one and keeps its own direction: a drag of 30 across
    // and 50 up becomes 30 across and 30 up.
    const double dx = q.x() - e.m_frameX, dy = q.y() - e.m_frameY;
    const double sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
    if (std::fabs(dy) > std::fabs(dx))
        return QPointF(q.x(), e.m_frameY + std::fabs(dx) * sy);
    return QPointF(e.m_frameX + std::fabs(dy) * sx, q.y());
}

QString shapeDragHint(int shapeId)
{
    switch (shapeId) {
    case 700:
        return QStringLiteral("按下Shift键，可画出正方形。");
    case 701:
        return QStringLiteral("按下Shift键，可画出圆形。");
    case 702:
        return QStringLiteral("按下Shift键，可画出带圆角的正方形。");
    case 717:
        return QStringLiteral("按下Shift键，可画出正五角星。");
    default:
        return {};
    }
}

// The fit and crop rectangles are set alike, so the whole picture shows with nothing cut off. The
// picture's own size is passed separately from where it is displayed.
void setPictureRects(CRendImage& e, const QRectF& display, QSizeF picture)
{
    e.m_fitX = e.m_cropX = float(display.x());
    e.m_fitY = e.m_cropY = float(display.y());
    e.m_fitWidth = e.m_cropWidth = float(display.width());
    e.m_fitHeight = e.m_cropHeight = float(display.height());
    e.m_photoWidth = float(picture.width());
    e.m_photoHeight = float(picture.height());
}

} // namespace

// ------------------------------------------------------------------ press

bool CanvasController::insertionPress(int flags, QPointF p)
{
    (void)flags;
    // True means the press belonged to an insertion tool, even when nothing could be placed; false
    // is returned for other tool modes.
    CEnvParam& env = Env();
    const float W = m_albumParam.m_spreadWidth, H = m_albumParam.m_spreadHeight;
    switch (m_toolMode) {
    case TM_INSERT_TEXT:
        m_glyphEditing = 0;
        beginTextEditingAt(nullptr, p);
        return true;
    case TM_INSERT_SHAPE: {
        const int id = env.m_artShapeId;
        // These two shapes make no element at the press. The first point goes into the
        // environment, and the tool mode changes so that later input is taken as further points.
        if (id == shape_ids::kArchCurve || id == shape_ids::kStraightLine) {
            // The curve and the polyline are entered point by point.
            env.m_curvePoints.clear();
            env.m_curvePointMarks.clear();
            env.m_curvePoints.push_back(p);
            if (id == shape_ids::kStraightLine)
                env.m_curvePointMarks.push_back(1);
            m_toolMode = id == shape_ids::kArchCurve ? TM_SPLINE_INPUT : TM_POLYLINE_INPUT;
            m_selected = -1;
            SelectElement(-1, 0);
            if (env.m_interfaceStyle == 1 && m_host)
                m_host->AutoSwitchRibbonTab();
            return true;
        }
        // The undo step is taken before the element joins the page, so undoing removes the
        // element. insertionRelease counts on this and takes none for shapes.
        PushUndo(true);
        auto shape = std::make_unique<CShapeImage>(id);
        shape->m_reRender = 1;
        // A tenth of the spread each way, so 400 by 300 gives 40 by 30. This size stays if the
        // button is released without a real drag.
        const QRectF frame(p.x(), p.y(), W / 10, H / 10);
        shape->m_frameX = float(frame.x());
        shape->m_frameY = float(frame.y());
        shape->m_frameWidth = float(frame.width());
        shape->m_frameHeight = float(frame.height());
        setPictureRects(*shape, frame, frame.size());
        shape->Render(0, 0, 0, 0, ZoomFactor(), nullptr, 0);
        // Ownership passes to the page here and the local pointer is empty afterwards, so all
        // set-up and the first render come before this call.
        appendNewElement(std::move(shape), p);
        RenderPage(0, 1, 0, 0);
        return true;
    }
    case TM_INSERT_CARTOON: {
        // The factory may return null. The cast of a null pointer is null too, the size then stays
        // invalid, and isEmpty() below covers that case together with a failed build.
        std::unique_ptr<CRendImage> comic = CreateElementOfKind(kElementBalloon);
        auto* build = dynamic_cast<InsertableElement*>(comic.get());
        const double s = W * 0.125;
        // The comic is offered a square of an eighth of the spread's width, 50 by 50 for a width
        // of 400, but the frame takes the size that the build returns.
        const QSizeF size = build ? build->BuildForInsertion(env.m_artShapeId, QSizeF(s, s)) : QSizeF();
        // Without comic elements in the program, or without an outline for
        // the shape, nothing is placed.
        if (size.isEmpty())
            return true;
        PushUndo(true);
        const QRectF frame(p.x(), p.y(), size.width(), size.height());
        comic->m_frameX = float(frame.x());
        comic->m_frameY = float(frame.y());
        comic->m_frameWidth = float(frame.width());
        comic->m_frameHeight = float(frame.height());
        setPictureRects(*comic, frame, frame.size());
        comic->m_reRender = 1;
        comic->Render(0, 0, 0, 0, ZoomFactor(), nullptr, 0);
        appendNewElement(std::move(comic), p);
        RenderPage(0, 1, 0, 0);
        return true;
    }
    default:
        return false;
    }
}

void CanvasController::InsertCalendarAt(QPoint client)
{
    const QPointF p = ClientToPage(client);
    std::unique_ptr<CRendImage> calendar = CreateElementOfKind(kElementCalendar);
    auto* build = dynamic_cast<InsertableElement*>(calendar.get());
    if (!build)
        return;
    // The mark is set before the build, which makes the calendar's content from the parameters.
    Env().MarkCalendarParamsChanged(20);
    const QSizeF size = build->BuildForInsertion(0, QSizeF());
    // Checked before PushUndo, so a calendar that cannot be built leaves no empty undo step
    // behind.
    if (size.isEmpty())
        return;
    PushUndo(true);
    calendar->m_frameX = float(p.x());
    calendar->m_frameY = float(p.y());
    calendar->m_frameWidth = float(size.width());
    calendar->m_frameHeight = float(size.height());
    // Unlike the shape and the comic, the calendar has its picture rectangles start at (0, 0) and
    // not at the frame's place on the page.
    setPictureRects(*calendar, QRectF(QPointF(0, 0), size), size);
    calendar->m_reRender = 1;
    appendNewElement(std::move(calendar), p);
    m_editState = 0;
    RenderPage(1, 1, 1, 1);
}

// ------------------------------------------------------------------ text

void CanvasController::BeginTextEditing(CRendImage* text, QPoint client)
{
    beginTextEditingAt(text, ClientToPage(client));
}

// With a text given, editing starts in it and m_selected must already be its index. With null, a
// new text is made at p.
void CanvasController::beginTextEditingAt(CRendImage* text, QPointF p)
{
    PushUndo(true);
    // The caret record holds integers, so these two slots keep the bit pattern of a float: 1.0 is
    // stored as 1065353216. Whoever reads them must cast the bits back, not convert the number.
    m_caret[3] = std::bit_cast<int32_t>(float(p.x()));
    m_caret[4] = std::bit_cast<int32_t>(float(p.y()));
    if (text) {
        auto* font = dynamic_cast<CArtfont*>(text);
        if (!font || font->m_text.empty()) {
            m_editState = 0;
            return;
        }
        // Both ends of the selection go to the caret's place, so typing starts with nothing
        // selected.
        font->m_selStartLine = font->m_selEndLine = m_caret[kCaretLine];
        font->m_selStartChar = font->m_selEndChar = m_caret[kCaretCharacter];
        font->m_reRender = 1;
        m_editElement = m_selected;
        m_editState = 1;
        m_clock->SetTimer(kTimerCaret, 100);
        RenderPage(1, 1, 1, 1);
        return;
    }
    m_caret[kCaretFound] = 1;
    m_caret[kCaretLine] = 0;
    m_caret[kCaretCharacter] = 0;
    auto font = std::make_unique<CArtfont>();
    // The sample is only measured and not stored in m_text, so the new text starts out empty at
    // about six letters wide.
    QSizeF size = font->WrapLine(0, nullptr, kSampleText, 0, nullptr, 0, 0);
    // Measuring gave the sample's characters styles of their own.
    font->m_styles.clear();
    // Written as "not greater than zero" so that a NaN from the measuring also gets the fallback
    // size.
    if (!(size.width() > 0) || !(size.height() > 0))
        size = QSizeF(10, 20);
    font->m_frameX = float(p.x());
    font->m_frameY = float(p.y());
    font->m_frameWidth = float(size.width());
    font->m_frameHeight = float(size.height());
    font->m_designWidth = float(size.width());
    font->m_designHeight = float(size.height());
    font->m_reRender = 1;
    font->Render(0, 0, 0, 0, ZoomFactor(), nullptr, 0);
    appendNewElement(std::move(font), p);
    // Read after appendNewElement, which has by then made the new text the selected element.
    m_editElement = m_selected;
    m_editState = 1;
    RenderPage(0, 1, 0, 0);
}

// ------------------------------------------------------------------ drag and release

void CanvasController::insertionStep(int flags, QPointF p)
{
    // Runs for each pointer move of the drag and works on the element that the press selected.
    CRendImage* e = GetSelectedElement();
    if (!e)
        return;
    QPointF q = p;
    e->GetElementRotatedPoint(q);
    const int mode = m_toolMode;
    if (mode == TM_INSERT_TEXT) {
        if (auto* font = dynamic_cast<CArtfont*>(e)) {
            const bool title = (flags & MK_CONTROL) != 0;
            // Both values are set on every step, so pressing or letting go of Ctrl in mid-drag
            // switches the kind of text at once.
            font->m_cellKind = title ? CArtfont::kTitleBoxCell : 0;
            font->m_fixedDesignSize = title ? 0 : 1;
        }
    }
    // The minimum comes before the Shift rule. Both extents are then at least 6, and the square
    // made from the smaller one is too.
    q = withMinimumExtent(*e, q);
    if (mode == TM_INSERT_SHAPE && (flags & MK_SHIFT))
        q = squared(*e, q);
    if (mode == TM_INSERT_TEXT)
        m_editState = 2;
    if (mode == TM_INSERT_SHAPE && Env().m_interfaceStyle == 1 && m_host)
        m_host->ShowHint(shapeDragHint(e->m_shapeId));
    const QRectF box(e->m_frameX, e->m_frameY, q.x() - e->m_frameX, q.y() - e->m_frameY);
    // The scales are relative to the frame from the press: width 40 dragged to 100 gives 2.5, and
    // dragged 80 to the other side gives -2. A zero extent would divide by zero, so it counts as
    // 1.
    const double kx = e->m_frameWidth != 0 ? box.width() / e->m_frameWidth : 1.0;
    const double ky = e->m_frameHeight != 0 ? box.height() / e->m_frameHeight : 1.0;
    previewFrame(*e, box, kx, e->m_rotation, p, false);
    // previewFrame is given only the horizontal scale, so the vertical one is filled in after it.
    m_dragFrame.scaleY = ky;
    showSize(float(box.width()), float(box.height()));
}

void CanvasController::insertionRelease(int flags, QPointF p)
{
    CRendImage* e = GetSelectedElement();
    QPointF q = p;
    e->GetElementRotatedPoint(q);
    const int mode = m_toolMode;
    if (mode == TM_INSERT_SHAPE && (flags & MK_SHIFT))
        q = squared(*e, q);
    const double w = q.x() - e->m_frameX, h = q.y() - e->m_frameY;
    // The shape's undo step was taken at the press.
    if (mode != TM_INSERT_SHAPE)
        PushUndo(true);
    e->m_reRender = 1;
    // Both extents must reach 7 units, because 6.9 is cut to 6 and that is not more than 6. A
    // plain click or a smaller drag keeps the frame from the press.
    if (std::trunc(std::fabs(w)) > kMinDrag && std::trunc(std::fabs(h)) > kMinDrag) {
        PlaceFrameAboutCentre(*e, QRectF(e->m_frameX, e->m_frameY, w, h), e->FrameCentre());
    }
    // The drag steps had set the edit state to 2. Going back to 1 turns typing on, and the caret
    // timer of a new text starts only here.
    if (mode == TM_INSERT_TEXT) {
        m_editState = 1;
        m_clock->SetTimer(kTimerCaret, 100);
    }
}
