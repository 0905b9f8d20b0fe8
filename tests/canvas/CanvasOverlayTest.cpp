/*
 * Paints the canvas overlays into off-screen images and checks single pixels for the expected
 * colours. Some tests take the whole picture from PaintCanvas; others call one painter directly on
 * a white image with a frame from MakeOverlayFrame. At zoom 1 with the page at the client's
 * origin, page units equal pixels, so element coordinates can be used as probe positions. Tests
 * that move the page or change the zoom have to shift or scale their probes to match.
 */
#include "CanvasFixtures.h"

#include "document/CModelArea.h"
#include "elements/text/tagCARETINFO.h"

#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// Builds an opaque colour from the pixel's red, green and blue. QColor's comparison includes
// alpha, so the result can be matched directly with the named Qt colours.
QColor At(const QImage& image, int x, int y)
{
    return QColor::fromRgb(image.pixel(x, y));
}

// Handles on the composed client area of a selected 200 x 100 element at
// (100, 100), the page at the client's origin at zoom 1.
TEST(Overlay, HandlesOfASelectedElement)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.Add(Element(kElementShape, 100, 100, 200, 100));
    c.SetSelected(0);
    c.SetMultiSelection({uint32_t(-1)});
    // The fill colour has to be set before the page is rendered and painted, because the outline
    // probes below expect black.
    canvastest::EditPageStyle(c, [&](CFontstyle& s) {
        s.m_fillColor = MakeColorRef(255, 255, 255); // handle outlines black
    });
    c.RenderPage(0, 0, 1, 0);
    const QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));

    EXPECT_EQ(At(shot, 150, 100), QColor(Qt::red)) << "frame";
    EXPECT_EQ(At(shot, 150, 200), QColor(Qt::red)) << "frame";
    // The four corners and the four edge middles. Each handle is probed at its centre and 3 pixels
    // to the left, where its outline runs.
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(100, 200), QPoint(300, 200), QPoint(200, 100),
                     QPoint(200, 200), QPoint(100, 150), QPoint(300, 150)}) {
        EXPECT_EQ(At(shot, p.x(), p.y()), QColor(Qt::white)) << "handle fill at " << p.x() << "," << p.y();
        EXPECT_EQ(At(shot, p.x() - 3, p.y()), QColor(Qt::black)) << "handle outline at " << p.x() << "," << p.y();
    }
    EXPECT_EQ(At(shot, 200, 80), QColor(Qt::green)) << "rotation handle 20 px above";
    EXPECT_EQ(At(shot, 200, 90), QColor(Qt::black)) << "its line";
    EXPECT_EQ(At(shot, 150, 150), QColor(Qt::white)) << "inside stays the page";
}

// At 10 pixels wide, a full set of handles would crowd the shape, so just two opposite corners
// show and the rotation handle is left out. The limit goes by size on screen: the same shape has
// its rotation handle again at zoom 2.
TEST(Overlay, NarrowShapeShowsTwoCornersOnly)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.Add(Element(kElementShape, 100, 100, 10, 100));
    c.SetSelected(0);
    c.SetMultiSelection({uint32_t(-1)});
    QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 100, 100), QColor(Qt::white)) << "the corner at the frame origin";
    EXPECT_EQ(At(shot, 110, 200), QColor(Qt::white)) << "and the opposite one";
    // A handle centred at (100, 200) would have its black outline at this pixel.
    EXPECT_EQ(At(shot, 97, 200), QColor(Qt::white)) << "no other corner";
    EXPECT_NE(At(shot, 105, 80), QColor(Qt::green)) << "no rotation handle";

    Env().m_zoomFactors[6] = 2.0f; // 20 px wide on screen: the full set
    c.SetZoomIndex(6);
    c.RenderPage(0, 0, 1, 0);
    shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    // The top middle (105, 100) lands at (210, 200) at zoom 2. The handle stands 20 screen pixels
    // above it, a distance that does not grow with the zoom.
    EXPECT_EQ(At(shot, 210, 180), QColor(Qt::green));
}

TEST(Overlay, RulersAndMirroredRotationHandle)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    Env().m_useRuler = 1;
    c.PlacePage(*f.album, 1, false);                    // page rectangle at (20, 20)
    // With y 200 and height -100 the photo covers 100 to 200, and its rotation handle flips to the
    // lower side: 200, plus the page offset 20, plus 20 pixels gives 240. Across, 100 + 100 + 20
    // gives 220.
    f.Add(Element(kElementPhoto, 100, 200, 200, -100)); // negative height
    c.SetSelected(0);
    c.SetMultiSelection({uint32_t(-1)});
    const QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 220, 240), QColor(Qt::green)) << "below the frame";
    EXPECT_EQ(At(shot, 300, 5), QColor(0xF1, 0xF3, 0xF8)) << "horizontal ruler band";
    EXPECT_EQ(At(shot, 5, 300), QColor(0xF1, 0xF3, 0xF8)) << "vertical ruler band";
    EXPECT_EQ(At(shot, 10, 10), QColor(Qt::white)) << "corner without the grid";
}

TEST(Overlay, GridShowsOnTheEmptyPageOnlyWithItsGuides)
{
    CanvasFixture f; // 400 x 200 mm at 100 dpi on 800 x 400 units: a 100 px grid is 50 units
    CanvasController& c = *f.controller;
    f.Add(Element(kElementPhoto, 100, 100, 200, 100));
    // Filled in by hand with the frame's numbers, as there is no RenderPage call in this test.
    c.Elements()[0]->m_renderX = 100;
    c.Elements()[0]->m_renderY = 100;
    c.Elements()[0]->m_renderWidth = 200;
    c.Elements()[0]->m_renderHeight = 100;
    // The guides are also the origin of the grid: dots are counted from (30, 20), not from the
    // page corner.
    c.SetGuides(30, 20);
    Env().m_useGrid = 1;
    const QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 30, 300), QColor(Qt::red)) << "vertical guide";
    EXPECT_EQ(At(shot, 500, 20), QColor(Qt::red)) << "horizontal guide";
    EXPECT_EQ(At(shot, 380, 370), QColor(Qt::black)) << "a dot at (30 + 7 x 50, 20 + 7 x 50)";
    // A real grid position, (30 + 4 x 50, 20 + 3 x 50), so it is white because the element covers
    // it and not because it falls between dots.
    EXPECT_EQ(At(shot, 230, 170), QColor(Qt::white)) << "no dot over the element";
}

TEST(Overlay, GridStepConvertsItsSettingAtTwentyFiveFourMillimetresPerInch)
{
    CanvasFixture f; // 400 x 200 mm at 100 dpi on 800 x 400 units
    CanvasController& c = *f.controller;
    c.SetGuides(30, 20);
    CEnvParam& env = Env();
    // The setting lives in the shared Env(), so it is saved here and restored straight after
    // painting, before any check.
    const auto step = env.m_gridStep;
    env.m_gridStep = 200; // 400 x 200 x 25.4 / 200 / 100 = 101.6 units: every 101st
    env.m_useGrid = 1;
    const QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    env.m_gridStep = step;
    // The step is cut to whole units, 101.6 to 101. Seven steps across and three down widen the
    // one-unit difference from a step of 100 to 7 and 3 pixels, so the two probes cannot meet.
    EXPECT_EQ(At(shot, 30 + 7 * 101, 20 + 3 * 101), QColor(Qt::black));
    EXPECT_EQ(At(shot, 30 + 7 * 100, 20 + 3 * 100), QColor(Qt::white)) << "not every 100th (25 mm per inch)";
}

// The angle is cut to whole degrees first and then taken from 360: 90.7 becomes 90 and gives 270,
// where subtracting first would give 269.3. Anything below 1 and a full 360 both show 0°.
TEST(Overlay, AngleLabelCountsTheOtherWayAndAFullTurnIsNought)
{
    const struct {
        double angle;
        const char* label;
    } cases[] = {{0, "0°"}, {0.9, "0°"}, {1, "359°"}, {90.7, "270°"}, {359.5, "1°"}, {360, "0°"}};
    for (const auto& c : cases)
        EXPECT_EQ(CanvasController::AngleLabel(c.angle), QString::fromUtf8(c.label)) << c.angle;
}

TEST(Overlay, DropHighlightOnTheSlotUnderThePointer)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    auto slot = std::make_unique<CModelArea>();
    // The slot's rectangle is in its own 400 x 200 design space. The page is 800 x 400 units, so
    // (100, 50) with size 100 x 50 becomes (200, 100) with size 200 x 100, and the pointer at
    // (250, 120) is inside.
    slot->m_designWidth = 400;
    slot->m_designHeight = 200;
    slot->m_x = 100;
    slot->m_y = 50;
    slot->m_width = 100;
    slot->m_height = 50;
    c.AddSlot(std::move(slot));
    CanvasController::PaintArgs args;
    args.dropHighlight = true;
    args.point = QPoint(250, 120);
    const QImage shot = c.PaintCanvas(QSize(810, 410), args);
    int magenta = 0;
    // Each column counts once, whether the line falls on row 100 or 101. A dash-dotted line has
    // gaps, so the check asks for more than 60 coloured columns and not an unbroken edge.
    for (int x = 195; x <= 405; ++x)
        magenta += At(shot, x, 100) == QColor(Qt::magenta) || At(shot, x, 101) == QColor(Qt::magenta);
    EXPECT_GT(magenta, 60) << "the slot's top edge, (200, 100) to (400, 100), dash-dotted";
    EXPECT_NE(At(shot, 300, 150), QColor(Qt::magenta));
}

// Picks the first step that spans more than 60 pixels: at 60 pixels per mm a 1 mm step is not
// enough, so 2 is taken, and at 0.5 a 200 mm step gives 100 pixels. When the scale is too small
// for the steps on offer, the result is 1.
TEST(Overlay, RulerStepFollowsTheZoom)
{
    struct {
        double pixelsPerMm, step;
    } cases[] = {{61, 1}, {60, 2}, {12, 10} /* 5 mm span exactly 60 */, {0.5, 200}, {0.0001, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CanvasController::RulerMajorStep(c.pixelsPerMm), c.step) << c.pixelsPerMm;
}

TEST(Overlay, RulerTicksAreBandHighEveryStepAndFivePixelsEveryTenth)
{
    CanvasFixture f; // 2 px per mm at zoom 1: a 50 mm step of 100 px, 10 px a tenth
    CanvasController& c = *f.controller;
    Env().m_useRuler = 1;
    QImage shot(810, 410, QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read. The other tests that paint
        // into their own image do the same with a block or a lambda.
        QPainter g(&shot);
        c.PaintRulers(g, c.MakeOverlayFrame(shot.rect(), 0, 0));
    }
    const QColor band(0xF1, 0xF3, 0xF8), line(0x8E, 0x9C, 0xAF);
    // Across the band from its outer edge (0) to the page (19): at a step,
    // at a tenth and between tenths.
    const struct {
        // Position along the ruler in pixels; the same value is used for the horizontal and the
        // vertical band.
        int along;
        int firstLine; // first pixel of the tick, from the outer edge
    } ticks[] = {{200, 0}, {30, 15}, {150, 15}, {35, 19}};
    // 200 is a whole step, so the line fills the band. 30 and 150 are tenths, drawn from pixel 15
    // inwards; halfway through a step is no longer than other tenths. 35 lies between tenths, and
    // 19 means that no probed pixel is a line.
    for (const auto& t : ticks) {
        for (int across = 0; across < 19; ++across) {
            const QColor want = across >= t.firstLine ? line : band;
            EXPECT_EQ(At(shot, t.along, across), want) << "horizontal, " << t.along << " at " << across;
            EXPECT_EQ(At(shot, across, t.along), want) << "vertical, " << t.along << " at " << across;
        }
    }
}

TEST(Overlay, CurveInputPreviewRunsToThePointer)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    // Two points already entered make the segment along y 100; the third corner is only the
    // pointer's position, and the preview joins it to the last point.
    Env().m_curvePoints = {QPointF(100, 100), QPointF(300, 100)};
    Env().m_curvePointMarks = {1, 1};
    Env().m_curveCursor = QPointF(300, 300);
    Env().m_curveState = 1;
    c.SetToolMode(TM_POLYLINE_INPUT);
    QImage shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_EQ(At(shot, 200, 100), QColor(Qt::red));
    EXPECT_EQ(At(shot, 300, 200), QColor(Qt::red)) << "the last segment to the pointer";

    // The same points under a clip tool: with nothing selected there is no photo to measure them
    // from, so nothing is drawn.
    c.SetToolMode(TM_CLIP_SHAPE1);
    shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    EXPECT_NE(At(shot, 200, 100), QColor(Qt::red)) << "a clip outline needs a selected photo";
    f.Add(Element(kElementPhoto, 50, 50, 400, 300));
    c.SetSelected(0);
    shot = c.PaintCanvas(QSize(810, 410), c.SelectionPaintArgs(0));
    // The photo starts at (50, 50), so the first segment moves to run from (150, 150) to (350,
    // 150).
    EXPECT_EQ(At(shot, 250, 150), QColor(Qt::red)) << "points relative to the photo's frame";
}

// Each overlay painter alone on a blank client area: its own mark shows in
// its probe, the others' probes stay white.
TEST(Overlay, EachPainterDrawsItsOwnConcernOnly)
{
    CanvasFixture f; // page at the client's origin at zoom 1, 800 x 400 units
    CanvasController& c = *f.controller;
    f.AddSelected(Element(kElementShape, 100, 100, 200, 100));
    canvastest::EditPageStyle(c, [&](CFontstyle& s) { s.m_fillColor = MakeColorRef(255, 255, 255); });
    c.SetGuides(30, 20);
    Env().m_useGrid = 1;
    Env().m_useRuler = 1;
    tagCARETINFO caret;
    caret.found = 1;
    caret.topX = caret.bottomX = 150.5f; // on the pixels' centres: the antialiased line is whole
    caret.topY = 110;
    caret.bottomY = 190;
    c.SetCaretWords(caret.ToWords());
    // A polyline being entered: (505, 155) to (705, 155), then to the pointer at (705, 255).
    Env().m_curvePoints = {QPointF(505, 155), QPointF(705, 155)};
    Env().m_curvePointMarks = {1, 1};
    Env().m_curveCursor = QPointF(705, 255);
    Env().m_curveState = 1;
    // A slot designed for this page's size (400 x 200 mm at 2 pixels a
    // millimetre): (430, 260), 130 x 80 pixels.
    auto slot = std::make_unique<CModelArea>();
    slot->m_designWidth = 400;
    slot->m_designHeight = 200;
    slot->m_x = 215;
    slot->m_y = 130;
    slot->m_width = 65;
    slot->m_height = 40;
    c.AddSlot(std::move(slot));
    // The argument 1 gives args that let PaintCaret draw; the composed tests above pass 0.
    CanvasController::PaintArgs args = c.SelectionPaintArgs(1);
    // Separate copies, so the label and the highlight each get their own point and the shared args
    // stay as they were for the other painters.
    CanvasController::PaintArgs rotating = args;
    rotating.angleLabel = true;
    rotating.point = QPoint(605, 305); // the label's baseline starts here
    rotating.angle = 270;              // "90°"
    CanvasController::PaintArgs dropping = args;
    dropping.dropHighlight = true;
    dropping.point = QPoint(490, 300); // over the slot

    using Painter = std::function<void(QPainter&, const CanvasController::OverlayFrame&)>;
    const struct {
        const char* name;
        Painter paint;
        // Solid marks are probed at one pixel. The dashed highlight and the label's text get an
        // area, since no single pixel of them is sure to be coloured.
        QRect probe; // the mark is at least one pixel of the colour in it
        QColor colour;
    } painters[] = {
        {"grid", [&](QPainter& g, const auto& o) { c.PaintGrid(g, o, args); }, QRect(380, 370, 1, 1), Qt::black},
        {"guides", [&](QPainter& g, const auto& o) { c.PaintGuides(g, o); }, QRect(500, 20, 1, 1), Qt::red},
        {"frames", [&](QPainter& g, const auto& o) { c.PaintSelectionFrames(g, o, args); }, QRect(250, 200, 1, 1),
         Qt::red},
        {"rulers", [&](QPainter& g, const auto& o) { c.PaintRulers(g, o); }, QRect(3, 350, 1, 1),
         QColor(0xF1, 0xF3, 0xF8)},
        {"caret", [&](QPainter& g, const auto& o) { c.PaintCaret(g, o, args); }, QRect(150, 150, 1, 1), Qt::black},
        {"curve input",
         [&](QPainter& g, const auto& o) {
             // PaintCurveInput draws for the current tool, so the mode is switched just for this
             // call and put back; otherwise the painters after it would run under the polyline
             // tool.
             c.SetToolMode(TM_POLYLINE_INPUT);
             c.PaintCurveInput(g, o);
             c.SetToolMode(TM_SELECT);
         },
         QRect(603, 155, 1, 1), Qt::red},
        {"drop highlight", [&](QPainter& g, const auto& o) { c.PaintDropHighlight(g, o, dropping); },
         QRect(440, 259, 110, 3), Qt::magenta},
        {"angle label", [&](QPainter& g, const auto& o) { c.PaintAngleLabel(g, o, rotating); },
         QRect(605, 291, 24, 15), Qt::red},
    };
    // Checks every pair: each painter gets a blank image, then all the probes are read. Probes
    // must therefore not overlap another painter's mark, which is something to check when adding a
    // row.
    for (const auto& own : painters) {
        QImage shot(810, 410, QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::white);
        {
            QPainter g(&shot);
            own.paint(g, c.MakeOverlayFrame(shot.rect(), 0, 0));
        }
        for (const auto& other : painters) {
            bool marked = false, white = true;
            for (int y = other.probe.top(); y <= other.probe.bottom(); ++y) {
                for (int x = other.probe.left(); x <= other.probe.right(); ++x) {
                    // One matching pixel is enough for a mark, but a single pixel that is not
                    // white shows that a foreign painter touched the probe.
                    marked = marked || At(shot, x, y) == other.colour;
                    white = white && At(shot, x, y) == QColor(Qt::white);
                }
            }
            // Both references run over the same array, so equal addresses mean the same row.
            if (&other == &own)
                EXPECT_TRUE(marked) << own.name << " does not paint its mark";
            else
                EXPECT_TRUE(white) << own.name << " paints " << other.name << "'s mark";
        }
    }
}

// The caret is the record's ends at the zoom, turned with its element.
TEST(Overlay, CaretFromTheRecordTurnedWithItsElement)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.AddSelected(Element(kElementArtFont, 100, 100, 200, 100, 90)); // turned about (200, 150)
    tagCARETINFO caret;
    caret.found = 1;
    caret.topX = caret.bottomX = 120.5f; // 79.5 left of the centre: 79.5 above it once turned
    caret.topY = 130;
    caret.bottomY = 170;
    c.SetCaretWords(caret.ToWords());
    // Read back through Caret() to show that the record survives the conversion to words and back.
    EXPECT_EQ(c.Caret().topX, 120.5f);
    EXPECT_EQ(c.Caret().bottomY, 170);

    QImage shot(810, 410, QImage::Format_ARGB32_Premultiplied);
    CanvasController::PaintArgs args;
    args.drawCaret = true;
    // Clears the image each time, so the second call cannot pass or fail on what the first one
    // drew. The painter ends with the lambda, before any pixel is read.
    auto paint = [&] {
        shot.fill(Qt::white);
        QPainter g(&shot);
        c.PaintCaret(g, c.MakeOverlayFrame(shot.rect(), 0, 0), args);
    };
    paint();
    EXPECT_EQ(At(shot, 200, 70), QColor(Qt::black)) << "the turned caret runs across x 180 to 220 at y 70.5";
    EXPECT_EQ(At(shot, 120, 150), QColor(Qt::white)) << "not where it stands unturned";
    // Clears only the found word; the end points stay valid, so the missing line is due to the
    // flag alone.
    canvastest::EditCaret(c, [&](std::array<int32_t, 14>& w) { w[CanvasController::kCaretFound] = 0; });
    paint();
    EXPECT_EQ(At(shot, 200, 70), QColor(Qt::white)) << "no caret found, none drawn";
}

// While a drag runs the previews replace the frames: an element without a
// picture previews as a red box at the dragged frame.
TEST(Overlay, DragPreviewsReplaceTheFramesWhileDragging)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    f.AddSelected(Element(kElementShape, 100, 100, 200, 100));
    CanvasController::PaintArgs args = c.SelectionPaintArgs(0);
    // Only the frame in the args moves. The element keeps its place at (100, 100), which lets the
    // test tell the dragged frame from the stored one.
    args.frame.translate(50, 40); // moved to (150, 140)
    args.dragging = true;
    QImage shot(810, 410, QImage::Format_ARGB32_Premultiplied);
    auto paint = [&](bool previews) {
        shot.fill(Qt::white);
        QPainter g(&shot);
        const auto o = c.MakeOverlayFrame(shot.rect(), 0, 0);
        // One switch for the two painters, as the drag flag turns one on and the other off.
        previews ? c.PaintDragPreviews(g, o, args) : c.PaintSelectionFrames(g, o, args);
    };
    paint(true);
    EXPECT_EQ(At(shot, 250, 140), QColor(Qt::red)) << "the moved frame's top";
    EXPECT_EQ(At(shot, 250, 100), QColor(Qt::white)) << "not the frame it had";
    paint(false);
    EXPECT_EQ(At(shot, 250, 140), QColor(Qt::white)) << "no frames while dragging";
    // The lambda holds args by reference, so the next call sees the change.
    args.dragging = false;
    paint(true);
    EXPECT_EQ(At(shot, 250, 140), QColor(Qt::white)) << "no previews without a drag";
}

// The window selection's band shows only with nothing selected; the zoom
// window always, in black.
TEST(Overlay, RubberBandWithoutSelectionAndTheZoomWindow)
{
    CanvasFixture f;
    CanvasController& c = *f.controller;
    CanvasController::PaintArgs args;
    args.frame = QRectF(100, 100, 200, 100);
    QImage shot(810, 410, QImage::Format_ARGB32_Premultiplied);
    // Returns the first colour other than white along the band's top edge, or white if there is
    // none, so a broken line is found wherever its first dash begins.
    auto edge = [&] {
        shot.fill(Qt::white);
        {
            QPainter g(&shot);
            c.PaintRubberBand(g, c.MakeOverlayFrame(shot.rect(), 0, 0), args);
        }
        QColor seen = Qt::white;
        for (int x = 100; x <= 300 && seen == Qt::white; ++x)
            seen = At(shot, x, 100);
        return seen;
    };
    EXPECT_EQ(edge(), QColor(Qt::magenta));
    // Placed at x 400, beyond the scanned edge from 100 to 300, so the element's own marks cannot
    // be taken for the band.
    f.AddSelected(Element(kElementShape, 400, 100, 50, 50));
    EXPECT_EQ(edge(), QColor(Qt::white)) << "a selection shows its frames instead";
    // The element is still selected here, which shows that the zoom window ignores the selection.
    c.SetToolMode(TM_ZOOM_WINDOW);
    EXPECT_EQ(edge(), QColor(Qt::black));
}

} // namespace
