/*
 * Checks the canvas element that holds a chain of speech balloons: creation, storage, rendering,
 * dragging, hit testing, commands, styles and text editing. Balloons, tips and balloon texts are
 * kept in the element's local coordinates, while pointers come in page coordinates, and
 * LocalToPage links the two. Rendering also settles state that later steps use: it scales the
 * balloons to a changed frame, ties chained leads to the balloon before and sets lead widths. That
 * is why many tests render before they probe. m_activeOutline, m_editedBalloon and m_editState
 * choose the balloon that drags, commands and styles act on.
 */
#include "ArchiveBytes.h"
#include "Hex.h"
#include "MessageRecorder.h"

#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "document/CanvasServices.h"
#include "document/MainViewServices.h"
#include "document/OutputRenderingScope.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/composite/CartoonCommands.h"
#include "geometry/CFontElement.h"
#include "geometry/GeometryHelpers.h"
#include "elements/shapes/CShapeImage.h"
#include "elements/shapes/ElementKindFactory.h"
#include "elements/text/CArtfont.h"
#include "elements/text/tagCARETINFO.h"
#include "platform/Archive.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using velmora::test::ReadBytes;
using velmora::test::ToHex;
using velmora::test::WrittenBytes;

namespace {

// The canvas as the comic element sees it: only its text-editing state.
class CanvasDouble : public CanvasServices, public MainViewServices {
public:
    // Tests set this to act as a canvas that is typing (1) or idle (0). The other answers are
    // fixed, so the element's choice between its own style and a balloon text's depends on this
    // value.
    int editState = 0;

    CanvasServices* Canvas() override { return this; }
    void PostApplyCurrentStyle(int, int) override {}
    void SendApplyCurrentStyle(int, int) override {}
    void UpdateFormatToolbar(int) override {}
    void RunFillEffects() override {}
    void ColorMenuClosed(int, unsigned) override {}
    void PageBackgroundChanged() override {}
    void PostTemplatesOfSample() override {}
    void StoreCanvasPage() override {}

    CRendImage* GetSelectedElement() override { return nullptr; }
    int GetSelectedType() override { return -1; }
    int SelectedIndex() const override { return -1; }
    int ElementCount() const override { return 0; }
    void GetTextEditState(tagCARETINFO&) override {}
    int TextEditState() const override { return editState; }
    void RenderPage() override {}
    QImage RenderPageBitmap(int) override { return {}; }
    int ToolMode() const override { return 0; }
    void SetToolMode(int) override {}
    bool GlyphEditing() const override { return false; }
    void SetGlyphEditing(bool) override {}
    void OnInvertClip() override {}
    void FlipHorizontal() override {}
    void FlipVertical() override {}
    void Rotate90() override {}
    void OnFontMorph() override {}
    void ExecuteCommand(int) override {}
    bool UsesResource(const std::string&) const override { return false; }
    bool SavePageAsTemplate(const QString&) override { return false; }
};

class CartoonImage : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }
    velmora::test::MessageRecorder messages;
};

// A comic element at (100, 100), 120 x 120, with one ellipse balloon
// (0, 0, 120, 90) and its tip at (30, 120).
std::unique_ptr<CCartoonImage> comic(float x = 100, float width = 120)
{
    // The third number, 120, is the size of a square box. The balloon takes the upper three
    // quarters, 90 high, and the tip sits at a quarter of the width on the bottom edge, (30, 120).
    // A negative width is put in afterwards to get a mirrored element.
    auto e = cartoon::NewCartoonElement(850, x, 100, 120);
    e->m_frameWidth = width;
    return e;
}

void noFillNoLine(CCartoonImage& e)
{
    e.m_styles[0]->m_fillMode = CFontstyle::kNoFill;
    e.m_styles[0]->m_lineDash = CFontstyle::kNoLine;
}

int countPixels(const QImage& image, bool (*test)(QRgb))
{
    // ARGB32 uses four bytes a pixel, so rows have no padding and the picture can be scanned as
    // one run of width * height values. The conversion also gives plain colour values, not ones
    // multiplied by alpha, which the colour tests rely on.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const auto* p = reinterpret_cast<const QRgb*>(argb.constBits());
    return int(std::count_if(p, p + qsizetype(argb.width()) * argb.height(), test));
}

// Accepts each channel from 177 to 207, that is 192 with less than 16 either way, so smoothed text
// edges still count. Pixels with an alpha of 100 or less are left out.
bool placeholderGrey(QRgb c)
{
    return qAlpha(c) > 100 && std::abs(qRed(c) - 0xC0) < 16 && std::abs(qGreen(c) - 0xC0) < 16 &&
           std::abs(qBlue(c) - 0xC0) < 16;
}

} // namespace

TEST_F(CartoonImage, Construction)
{
    // The theme colours are set before the element is made because the constructor copies them
    // into its style: entry 0 becomes the fill and entry 1 the line.
    Env().m_themeColors[0] = 0x102030;
    Env().m_themeColors[1] = 0x405060;
    CCartoonImage e;
    EXPECT_EQ(e.m_kind, kElementBalloon);
    EXPECT_EQ(e.m_shapeId, -1);
    EXPECT_EQ(e.m_editState, -1);
    EXPECT_EQ(e.m_editedBalloon, -1);
    EXPECT_EQ(e.m_activeOutline, -1);
    ASSERT_EQ(e.m_styles.size(), 1u);
    EXPECT_EQ(e.m_styles[0]->m_lineWidth, 1.0f);
    EXPECT_EQ(e.m_styles[0]->m_fillColor, 0x102030u);
    EXPECT_EQ(e.m_styles[0]->m_lineColor, 0x405060u);
    EXPECT_EQ(e.m_styles[0]->m_shadowOffsetX, 20.0f);
    EXPECT_EQ(e.m_styles[0]->m_shadowOffsetY, 20.0f);
    // The element factory makes comic elements of kind 15.
    const auto made = CreateElementOfKind(kElementBalloon);
    ASSERT_TRUE(made);
    EXPECT_TRUE(dynamic_cast<CCartoonImage*>(made.get()));
}

TEST_F(CartoonImage, StoredRecordRoundTrip)
{
    auto e = comic();
    cartoon::ExtendCartoon(*e, 972);
    e->m_balloons[1]->m_text->m_text = "OK";
    // WriteObject puts the class in front of the record, which ReadOwned needs to create the right
    // type. WriteRecord gives the bare record, and calling the base class's version shows where
    // the element's own data begins.
    const QByteArray stored = WrittenBytes([&](platform::ArchiveWriter& ar) { ar.WriteObject(e.get()); });
    const QByteArray own = WrittenBytes([&](platform::ArchiveWriter& ar) { e->WriteRecord(ar); });
    const QByteArray base = WrittenBytes([&](platform::ArchiveWriter& ar) { e->CRendImage::WriteRecord(ar); });
    // The base record, then the balloons as an object array: the count,
    // the class tag once, a class reference for the second.
    ASSERT_TRUE(own.startsWith(base));
    EXPECT_EQ(ToHex(own.mid(base.size(), 2)), "02 00");
    EXPECT_EQ(own.count("CCartoonElement"), 1);

    std::unique_ptr<CRendImage> back;
    EXPECT_EQ(ReadBytes(stored, [&](platform::ArchiveReader& ar) { back = ar.ReadOwned<CRendImage>(); }), 0);
    auto* comicBack = dynamic_cast<CCartoonImage*>(back.get());
    ASSERT_TRUE(comicBack);
    ASSERT_EQ(comicBack->m_balloons.size(), 2u);
    EXPECT_EQ(comicBack->m_balloons[1]->m_text->m_text, "OK");
    EXPECT_EQ(ToHex(WrittenBytes([&](platform::ArchiveWriter& ar) { ar.WriteObject(back.get()); })), ToHex(stored));
}

// Each extension appends a balloon and makes it the active one, so m_activeOutline ends at 2. The
// picker id also sets the lead: 975 brings beads.
TEST_F(CartoonImage, ChainOfThreeBalloons)
{
    auto e = comic();
    ASSERT_TRUE(cartoon::ExtendCartoon(*e, 972));
    ASSERT_TRUE(cartoon::ExtendCartoon(*e, 975));
    ASSERT_EQ(e->m_balloons.size(), 3u);
    EXPECT_EQ(e->m_activeOutline, 2);
    EXPECT_EQ(e->m_balloons[2]->m_leadKind, CCartoonElement::kLeadBeads);
    // Whatever was stored, the first tips follow the chain at every render.
    e->m_balloons[1]->m_tips.clear();
    e->m_balloons[2]->ResetTips(-500, -500);
    // Rendering puts back the first tips damaged above, the empty list as well as the one at
    // (-500, -500). A chained balloon's tip 0 is therefore derived, and a value stored there lasts
    // only until the next render.
    e->Render(0, 0, 0, 0, 1, nullptr, 0);
    EXPECT_EQ(e->m_balloons[1]->m_tips.front(), e->m_balloons[0]->FrameCentre());
    EXPECT_EQ(e->m_balloons[2]->m_tips.front(), e->m_balloons[1]->FrameCentre());
    // Each next balloon lies below right of the last, of its size.
    const CCartoonElement& b0 = *e->m_balloons[0];
    const CCartoonElement& b1 = *e->m_balloons[1];
    EXPECT_FLOAT_EQ(b1.m_x, b0.m_x + b0.m_width);
    EXPECT_FLOAT_EQ(b1.m_y, b0.m_y + b0.m_height);
    EXPECT_FLOAT_EQ(b1.m_width, b0.m_width);
    EXPECT_FLOAT_EQ(b1.m_height, b0.m_height);
}

TEST_F(CartoonImage, PlaceholderOnScreenOnly)
{
    auto e = comic();
    // With fill and line off, whatever is drawn comes from the text, so any grey found must be the
    // placeholder.
    noFillNoLine(*e);
    const QImage screen = *e->Render(0, 0, 0, 0, 2, nullptr, 0);
    EXPECT_GT(countPixels(screen, placeholderGrey), 50);
    // The text stays empty after drawing.
    EXPECT_TRUE(e->m_balloons[0]->m_text->m_text.empty());

    {
        // The scope marks the rendering as output for as long as it lives. The picture must then
        // be fully transparent, since an empty balloon's placeholder is meant for the screen only.
        // m_reRender asks for a new picture in place of the one made for the screen.
        OutputRenderingScope output;
        e->m_reRender = 1;
        const QImage printed = *e->Render(0, 0, 0, 0, 2, nullptr, 0);
        EXPECT_EQ(countPixels(printed, [](QRgb c) { return qAlpha(c) != 0; }), 0);
    }
    // The balloon under editing shows no placeholder either.
    e->m_editState = CCartoonImage::kEditText;
    e->m_editedBalloon = 0;
    e->m_reRender = 1;
    const QImage editing = *e->Render(0, 0, 0, 0, 2, nullptr, 1);
    EXPECT_EQ(countPixels(editing, placeholderGrey), 0);
}

TEST_F(CartoonImage, FillLineAndShadow)
{
    auto e = comic();
    // Style colours keep red in the low byte, so 0x0000FF is red, while QImage pixels keep it in
    // the third byte: the same fill is read back as 0xFFFF0000.
    CFontstyle& s = *e->m_styles[0];
    s.m_fillColor = 0x0000FF; // red
    s.m_lineColor = 0xFF0000; // blue
    s.m_lineWidth = 3;
    e->m_balloons[0]->m_text->m_text = "";
    // The picture is copied, because the pointer Render returns belongs to the element and later
    // renders replace what it shows.
    const QImage plain = *e->Render(0, 0, 0, 0, 1, nullptr, 0);
    // The body's centre is filled, its top edge lined, the tip reached.
    const float ox = e->m_frameX - e->m_renderX, oy = e->m_frameY - e->m_renderY;
    // The picture can start outside the frame, so ox and oy turn local points into pixels. Local
    // (20, 45) is inside the ellipse on its middle line, (60, 0) is the top of its edge, and (30,
    // 117) is just short of the tip at (30, 120).
    EXPECT_EQ(plain.pixel(int(ox + 20), int(oy + 45)), 0xFFFF0000u);
    EXPECT_EQ(qBlue(plain.pixel(int(ox + 60), int(oy))), 255);
    EXPECT_GT(qAlpha(plain.pixel(int(ox + 30), int(oy + 117))), 0);
    // Without a shadow every render builds the picture again.
    const QImage* first = e->Render(0, 0, 0, 0, 1, nullptr, 0);
    // The cache key changes when an image gets new contents, so it tells a rebuilt picture from a
    // kept one. It is read before the next render because first may then point to something else.
    const qint64 key = first->cacheKey();
    EXPECT_NE(e->Render(0, 0, 0, 0, 1, nullptr, 0)->cacheKey(), key);

    s.m_shadowOn = 1;
    s.m_shadowColor = 0x00FF00;
    s.m_shadowTransparency = 0;
    e->m_reRender = 1;
    const QImage* shadowed = e->Render(0, 0, 0, 0, 1, nullptr, 0);
    // The element is 120 wide and the line adds up to 3 on each side, so anything above 126 is
    // room made for the shadow.
    EXPECT_GT(e->m_renderWidth, 120 + 6);
    EXPECT_GT(countPixels(*shadowed, [](QRgb c) { return qAlpha(c) > 200 && qGreen(c) > 200 && qRed(c) < 60; }), 100);
    // With a shadow an unchanged element keeps its picture.
    const qint64 shadowKey = shadowed->cacheKey();
    EXPECT_EQ(e->Render(0, 0, 0, 0, 1, nullptr, 0)->cacheKey(), shadowKey);

    // No fill and no line: only the text (here the placeholder) and shadow.
    noFillNoLine(*e);
    s.m_shadowOn = 0;
    e->m_reRender = 1;
    const QImage bare = *e->Render(0, 0, 0, 0, 1, nullptr, 0);
    EXPECT_GT(countPixels(bare, placeholderGrey), 50);
    // Each nearly opaque pixel must be placeholder grey. One of another colour would mean that
    // fill, line or shadow is still drawn.
    EXPECT_EQ(countPixels(bare, [](QRgb c) { return qAlpha(c) > 200 && !placeholderGrey(c); }), 0);
}

TEST_F(CartoonImage, ResizeScalesTipsFramesAndTexts)
{
    auto e = comic(0);
    e->Render(0, 0, 0, 0, 1, nullptr, 0);
    const float lead = e->m_balloons[0]->m_leadWidth;
    EXPECT_FLOAT_EQ(lead, 18); // two tenths of the 90 high frame
    // Both sides double, so the balloon goes from 120 x 90 to 240 x 180 and the tip from (30, 120)
    // to (60, 240). The lead width is not scaled: 18 equals the new unit, a tenth of 180, and so
    // is still within the accepted range.
    e->m_frameWidth = 240;
    e->m_frameHeight = 240;
    e->Render(0, 0, 0, 0, 1, nullptr, 0);
    const CCartoonElement& b = *e->m_balloons[0];
    EXPECT_EQ(b.Frame(), QRectF(0, 0, 240, 180));
    EXPECT_EQ(b.m_tips.front(), QPointF(60, 240));
    EXPECT_FLOAT_EQ(b.m_leadWidth, lead);
    EXPECT_NEAR(b.m_text->m_frameX, 0, 1e-4);
    EXPECT_NEAR(b.m_text->m_frameY, 0, 1e-4);
    EXPECT_NEAR(b.m_text->m_frameWidth, 240, 1e-4);
    EXPECT_NEAR(b.m_text->m_frameHeight, 180, 1e-4);
    EXPECT_FLOAT_EQ(e->m_cropWidth, 240);
    EXPECT_FLOAT_EQ(e->m_cropHeight, 240);
    // Scaling again at the same size changes nothing.
    e->ScaleBalloons();
    EXPECT_EQ(e->m_balloons[0]->Frame(), QRectF(0, 0, 240, 180));
}

// Drags one part of the balloon and then refits the element's box around balloon and tips. Codes
// 35 to 38 move the left, right, top and bottom side, 39 and 42 the top left and bottom right
// corner, 43 the whole balloon and 44 a tip. Code 0 changes nothing.
TEST_F(CartoonImage, UpdateGeometryPerCode)
{
    struct Case {
        int code;
        QPointF pointer, previous; // page points
        int tip;
        QRectF element, balloon;
        QPointF tip0;
        float x = 100, width = 120; // the element's frame before
    };
    // In the first case the left side goes to page x 130, local 30, leaving the balloon 90 wide.
    // The box now starts at 30, so the element moves to x 130 and the tip, still at the same page
    // point, becomes local 0. In the corner case the width 120 - 50 = 70 is taken while the height
    // 90 - 85 = 5 is refused, so each direction is judged by itself.
    const Case cases[] = {
        {35, {130, 150}, {}, 0, {130, 100, 90, 120}, {0, 0, 90, 90}, {0, 120}},
        {35, {208, 150}, {}, 0, {100, 100, 120, 120}, {0, 0, 120, 90}, {30, 120}}, // width 12 refused
        {35, {207.5, 150}, {}, 0, {130, 100, 90, 120}, {77.5, 0, 12.5, 90}, {0, 120}},
        {36, {300, 150}, {}, 0, {100, 100, 200, 120}, {0, 0, 200, 90}, {30, 120}},
        {37, {150, 70}, {}, 0, {100, 70, 120, 150}, {0, 0, 120, 120}, {30, 150}},
        {38, {150, 160}, {}, 0, {100, 100, 120, 120}, {0, 0, 120, 60}, {30, 120}},
        {39, {150, 185}, {}, 0, {130, 100, 90, 120}, {20, 0, 70, 90}, {0, 120}}, // height 5 refused
        {42, {300, 300}, {}, 0, {100, 100, 200, 200}, {0, 0, 200, 200}, {30, 120}},
        {43, {110, 110}, {100, 100}, 0, {110, 110, 120, 110}, {0, 0, 120, 90}, {20, 110}},
        // The dragged tip stays under the pointer when the box grows.
        {44, {90, 250}, {}, 0, {90, 100, 130, 150}, {10, 0, 120, 90}, {0, 150}},
        {0, {}, {}, 0, {100, 100, 120, 120}, {0, 0, 120, 90}, {30, 120}},
        // Mirrored: the side at x + width is on the page's left.
        {36, {20, 150}, {}, 0, {220, 100, -200, 120}, {0, 0, 200, 90}, {30, 120}, 220, -120},
    };
    for (const Case& c : cases) {
        auto e = comic(c.x, c.width);
        e->m_activeOutline = 0;
        e->m_activeHandle = c.tip;
        // The first entry is the pointer now and the second its place before. Only the move, code
        // 43, uses the difference: (110, 110) less (100, 100) shifts the balloon by 10 each way
        // while the tip keeps its page point.
        e->m_enteredPoints = {c.pointer, c.previous};
        UpdateBalloonGeometry(*e, c.code);
        EXPECT_EQ(QRectF(e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight), c.element) << c.code;
        EXPECT_EQ(e->m_balloons[0]->Frame(), c.balloon) << c.code;
        EXPECT_EQ(e->m_balloons[0]->m_tips.front(), c.tip0) << c.code;
        // The crop size is kept positive even for a mirrored element, whose frame width is
        // negative.
        EXPECT_FLOAT_EQ(e->m_cropWidth, std::fabs(c.element.width())) << c.code;
    }
}

// A turned element rotates about the centre of its own frame. When a drag changes the frame, that
// centre moves and the picture would jump, so the element has to be shifted to make up for it. The
// balloon's turned centre must stay within 0.01 of where it was.
TEST_F(CartoonImage, UpdateGeometryKeepsATurnedElementInPlace)
{
    auto e = comic();
    e->m_rotation = 30;
    e->m_activeOutline = 0;
    e->m_activeHandle = 0;
    // The tip moves within the box: the box and the balloon stay.
    const QPointF before = e->LocalToPage(e->m_balloons[0]->FrameCentre());
    e->m_enteredPoints = {QPointF(110, 210)};
    UpdateBalloonGeometry(*e, 44);
    const QPointF after = e->LocalToPage(e->m_balloons[0]->FrameCentre());
    QPointF b = before, a = after;
    // Page positions after the element's turn about its own centre.
    const auto turned = [](const CCartoonImage& el, QPointF p) {
        // LocalToPage leaves the rotation out, so it is applied here about the element's current
        // centre, with degrees turned into radians.
        const QPointF c = el.FrameCentre();
        return RotatePointAbout(float(c.x()), float(c.y()), el.m_rotation * kDegToRad, p);
    };
    // The edited element's frame may have changed, so an untouched one with the same rotation
    // supplies the centre that the earlier position turned about.
    auto reference = comic();
    reference->m_rotation = 30;
    b = turned(*reference, before);
    a = turned(*e, after);
    EXPECT_NEAR(a.x(), b.x(), 0.01);
    EXPECT_NEAR(a.y(), b.y(), 0.01);
}

// A side drag needs one point and a move needs two, and too few throw. With no active balloon a
// side drag quietly does nothing, but a tip drag still throws.
TEST_F(CartoonImage, DragsNeedTheirPoints)
{
    auto e = comic();
    e->m_activeOutline = 0;
    EXPECT_THROW(UpdateBalloonGeometry(*e, 35), std::invalid_argument);
    e->m_enteredPoints = {QPointF(110, 110)};
    EXPECT_THROW(UpdateBalloonGeometry(*e, 43), std::invalid_argument);
    e->m_activeOutline = -1;
    EXPECT_NO_THROW(UpdateBalloonGeometry(*e, 35));
    EXPECT_THROW(UpdateBalloonGeometry(*e, 44), std::invalid_argument);
}

// Page points are tested against the balloon's parts, and a hit also makes its balloon the active
// one. The codes are those of the single balloon, plus 100 for the balloon's handle box.
TEST_F(CartoonImage, HitTestParts)
{
    struct Case {
        float x, width;
        int editState;
        QPointF p;
        int code, balloon;
    };
    // Balloon (0, 0, 120, 90), centre (60, 45), tip (30, 120), lead width
    // 18 after the first render; handle box around local (45, 82.5).
    const Case cases[] = {
        {100, 120, -1, {145, 182}, 100, 0},
        {100, 120, 2, {145, 182}, 109, 0},
        {100, 120, -1, {100, 145}, 101, 0},
        {100, 120, 2, {100, 145}, 101, 0},
        // A mirrored element hit at its visual left edge: the side at x + width.
        {220, -120, -1, {100, 145}, 102, 0},
        {220, -120, -1, {220, 145}, 101, 0},
        {100, 120, -1, {130, 222}, 1200, 0},
        {100, 120, -1, {500, 500}, -1, -1},
        {100, 120, -1, {101, 101}, 105, 0},
        {100, 120, 2, {101, 101}, 105, 0},
    };
    for (const Case& c : cases) {
        auto e = comic(c.x, c.width);
        e->Render(0, 0, 0, 0, 1, nullptr, 0);
        e->m_editState = c.editState;
        // Cleared first, so the balloon compared below was set by this hit and not by the creation
        // of the element. A miss leaves it at -1.
        e->m_activeOutline = -1;
        EXPECT_EQ(e->HitTestParts(float(c.p.x()), float(c.p.y())), c.code) << c.x << " " << c.p.x() << "," << c.p.y();
        EXPECT_EQ(e->m_activeOutline, c.balloon);
    }

    // The lead-width handle: P2 of the first tip's straight base.
    auto e = comic();
    e->Render(0, 0, 0, 0, 1, nullptr, 0);
    const CCartoonElement& b = *e->m_balloons[0];
    QPointF p1, p2;
    // The base runs at right angles to the lead, hence the added quarter turn, and P2 lies one
    // lead width, 18, from the centre. The point 3 below it must give 99. During text editing the
    // same point gives -1, although it is inside the ellipse.
    LeadBasePoints(b.FrameCentre(), b.m_leadWidth, LeadAngle(b.FrameCentre(), b.m_tips[0]) + kHalfPi, p1, p2);
    const QPointF page = e->LocalToPage(p2 + QPointF(0, 3));
    EXPECT_EQ(e->HitTestParts(float(page.x()), float(page.y())), 99);
    e->m_editState = CCartoonImage::kEditText;
    EXPECT_EQ(e->HitTestParts(float(page.x()), float(page.y())), -1);

    // In a chain, tip 0 of a later balloon is not hit.
    auto chain = comic();
    cartoon::ExtendCartoon(*chain, 973);
    chain->Render(0, 0, 0, 0, 1, nullptr, 0);
    // This tip is tied to the centre of the balloon before, so letting the user drag it would be
    // undone by the next render. The hit test must not offer it.
    const QPointF chained = chain->LocalToPage(chain->m_balloons[1]->m_tips[0] + QPointF(0, 2));
    chain->m_activeOutline = -1;
    const int code = chain->HitTestParts(float(chained.x()), float(chained.y()));
    EXPECT_NE(code, 1200);
}

// Each added lead is turned 36 degrees further about the balloon's centre, at the first tip's
// distance, which starts as hypot(30, 75), about 80.8. The tolerances leave room for small shifts
// in the tip positions.
TEST_F(CartoonImage, FourAddedLeadsStepBy36Degrees)
{
    auto e = comic();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(cartoon::RunBalloonCommand(*e, IDC_ADDLEADLINE));
    const CCartoonElement& b = *e->m_balloons[0];
    ASSERT_EQ(b.m_tips.size(), 5u);
    // The box grew around the new tips: the centre is where the frame is.
    const QPointF c = b.FrameCentre();
    const double r0 = std::hypot(b.m_tips[0].x() - c.x(), b.m_tips[0].y() - c.y());
    for (size_t k = 1; k < 5; ++k) {
        const double step = LeadAngle(c, b.m_tips[k]) - LeadAngle(c, b.m_tips[k - 1]);
        // The difference of two angles can be off by a full turn where the angle wraps.
        // std::remainder brings it back to between -180 and 180 degrees, so a step seen as -324
        // counts as 36.
        const double degrees = std::remainder(step, kTwoPi) / kDegToRad;
        EXPECT_NEAR(degrees, 36, 1.0) << k;
        EXPECT_NEAR(std::hypot(b.m_tips[k].x() - c.x(), b.m_tips[k].y() - c.y()), r0, 1.5) << k;
    }
    // Deleting leads stops at one.
    for (int i = 0; i < 6; ++i)
        cartoon::RunBalloonCommand(*e, IDC_DELETELEADLINE);
    EXPECT_EQ(e->m_balloons[0]->m_tips.size(), 1u);
    EXPECT_FALSE(cartoon::RunBalloonCommand(*e, IDC_DELETELEADLINE));
}

TEST_F(CartoonImage, LeadKindAndHandleCommands)
{
    struct Case {
        int id, kind;
    };
    for (const Case& c :
         {Case{IDC_LINELEADSHAPE, 1}, Case{IDC_BOBLELEADSHAPE, 2}, Case{IDC_ARCLEADSHAPE, 3},
          Case{cartoon::IDM_LINELEAD, 1}, Case{cartoon::IDM_BEADLEAD, 2}, Case{cartoon::IDM_ARCLEAD, 3}}) {
        auto e = comic();
        cartoon::ExtendCartoon(*e, 970);
        e->m_activeOutline = 7; // not valid: balloon 0
        EXPECT_TRUE(cartoon::RunBalloonCommand(*e, c.id));
        EXPECT_EQ(e->m_balloons[0]->m_leadKind, c.kind) << c.id;
        EXPECT_EQ(e->m_reRender, 1);
    }
    auto e = comic();
    cartoon::ExtendCartoon(*e, 970);
    // The balloon whose text is edited is the one the commands change.
    e->m_editState = CCartoonImage::kEditText;
    e->m_editedBalloon = 1;
    cartoon::RunBalloonCommand(*e, IDC_LINELEADSHAPE);
    EXPECT_EQ(e->m_balloons[1]->m_leadKind, 1);
    EXPECT_EQ(e->m_balloons[0]->m_leadKind, 3);
    const int before = e->m_balloons[1]->m_outline->m_handleEnabled;
    // This command switches the outline's adjust handle on or off, which decides whether the hit
    // test offers it. An unknown id returns false.
    cartoon::RunBalloonCommand(*e, IDC_EDITCARTOONFEATHER);
    EXPECT_EQ(e->m_balloons[1]->m_outline->m_handleEnabled, before ? 0 : 1);
    EXPECT_FALSE(cartoon::RunBalloonCommand(*e, 12345));
}

// Balloon 0 owns the leads the user placed, while the next one has only its tie to balloon 0. On
// deletion the next balloon becomes number 0 and takes over those leads.
TEST_F(CartoonImage, DeletingBalloonZeroPassesItsLeads)
{
    auto e = comic();
    cartoon::RunBalloonCommand(*e, IDC_ADDLEADLINE);
    cartoon::ExtendCartoon(*e, 972);
    const std::vector<QPointF> leads = e->m_balloons[0]->m_tips;
    // Positions are kept as page points because removing a balloon refits the box, which changes
    // the local coordinates of what is left. The size can be used directly, as the element is
    // neither mirrored nor scaled.
    const QRectF secondOnPage(e->LocalToPage(e->m_balloons[1]->Frame().topLeft()), e->m_balloons[1]->Frame().size());
    e->m_activeOutline = 0;
    e->m_editState = CCartoonImage::kEditHandle;
    const QPointF firstLead = e->LocalToPage(leads[0]);
    ASSERT_TRUE(cartoon::DeleteBalloon(*e));
    ASSERT_EQ(e->m_balloons.size(), 1u);
    const CCartoonElement& left = *e->m_balloons[0];
    ASSERT_EQ(left.m_tips.size(), leads.size());
    // Nothing moved on the page.
    EXPECT_EQ(e->LocalToPage(left.m_tips[0]), firstLead);
    EXPECT_EQ(QRectF(e->LocalToPage(left.Frame().topLeft()), left.Frame().size()), secondOnPage);
    // Indices and edit state are reset, since they could still refer to the deleted balloon.
    // Balloon 0 becomes active and no text is under editing.
    EXPECT_EQ(e->m_activeOutline, 0);
    EXPECT_EQ(e->m_editedBalloon, -1);
    EXPECT_EQ(e->m_editState, -1);
    EXPECT_EQ(e->m_disabled, 0);

    // Deleting the last balloon is allowed: the element stays, empty and with m_disabled set to 1.
    // One more deletion has nothing to remove and returns false.
    ASSERT_TRUE(cartoon::DeleteBalloon(*e));
    EXPECT_TRUE(e->m_balloons.empty());
    EXPECT_EQ(e->m_disabled, 1);
    EXPECT_FALSE(cartoon::DeleteBalloon(*e));
}

TEST_F(CartoonImage, InsertAndExtendByPickerId)
{
    struct Case {
        int id, kind, typeCode;
    };
    // The picker id selects outline and lead kind together, so 850 and 857 are both ellipses but
    // differ in their leads, arc and beads. A box of 80 gives a balloon 60 high and the tip at
    // (20, 80).
    for (const Case& c : {Case{850, 3, CFontElement::kEllipse}, Case{852, 3, CFontElement::kRoundRectangle},
                          Case{855, 2, CFontElement::kExplosion}, Case{857, 2, CFontElement::kEllipse}}) {
        auto e = cartoon::NewCartoonElement(c.id, 10, 20, 80);
        ASSERT_TRUE(e) << c.id;
        EXPECT_EQ(QRectF(e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight), QRectF(10, 20, 80, 80));
        const CCartoonElement& b = *e->m_balloons[0];
        EXPECT_EQ(b.m_leadKind, c.kind) << c.id;
        EXPECT_EQ(b.m_outline->m_typeCode, c.typeCode) << c.id;
        EXPECT_EQ(b.Frame(), QRectF(0, 0, 80, 60));
        EXPECT_EQ(b.m_tips, (std::vector<QPointF>{{20, 80}}));
    }
    // An unknown id gives no element, and no balloon when extending. An element without balloons
    // cannot be extended either, as a new balloon takes its place and size from the one before.
    EXPECT_FALSE(cartoon::NewCartoonElement(123, 0, 0, 80));
    auto e = comic();
    EXPECT_FALSE(cartoon::ExtendCartoon(*e, 123));
    EXPECT_EQ(e->m_balloons.size(), 1u);
    CCartoonImage empty;
    EXPECT_FALSE(cartoon::ExtendCartoon(empty, 972));
}

// The shape's outline is cloned into balloon 0 at the shape's own size, 100 x 80. The element
// becomes 100 high to leave 20 below for the lead, whose tip sits at a quarter of the width, (25,
// 100).
TEST_F(CartoonImage, ShapeToCartoon)
{
    CShapeImage shape(701);
    shape.m_frameX = 10;
    shape.m_frameY = 20;
    shape.m_frameWidth = 100;
    shape.m_frameHeight = 80;
    shape.m_rotation = 15;
    shape.Render(0, 0, 0, 0, 1, nullptr, 0);
    auto e = cartoon::ShapeToCartoon(shape);
    ASSERT_TRUE(e);
    EXPECT_EQ(QRectF(e->m_frameX, e->m_frameY, e->m_frameWidth, e->m_frameHeight), QRectF(10, 20, 100, 100));
    EXPECT_EQ(e->m_rotation, 15);
    EXPECT_EQ(e->m_shapeId, -1);
    const CCartoonElement& b = *e->m_balloons[0];
    EXPECT_EQ(b.Frame(), QRectF(0, 0, 100, 80));
    EXPECT_EQ(b.m_leadKind, 3);
    EXPECT_EQ(b.m_tips, (std::vector<QPointF>{{25, 100}}));
    EXPECT_EQ(b.m_outline->m_typeCode, shape.m_outline[0]->m_typeCode);
    EXPECT_NE(b.m_outline.get(), shape.m_outline[0].get());

    // An open line shape is marked through m_shapeId after the conversion. It is not rendered
    // here, so an outline is put in by hand; a shape with no outline gives no element.
    CShapeImage line(698);
    line.m_outline.push_back(shape.m_outline[0]->Clone());
    line.m_frameWidth = 50;
    line.m_frameHeight = 50;
    EXPECT_EQ(cartoon::ShapeToCartoon(line)->m_shapeId, CCartoonImage::kFromOpenLine);
    CShapeImage bare(-1);
    EXPECT_FALSE(cartoon::ShapeToCartoon(bare));
}

// ApplyCurrentStyle copies just the fields whose change flag is set and then clears the flags. The
// shadow softness is flagged too but is not taken over by the element.
TEST_F(CartoonImage, StyleGoesToTheEditedTextOnlyWhileTyping)
{
    CanvasDouble canvas;
    Env().m_pMainViewServices = &canvas;
    auto e = comic();
    CFontstyle& current = *Env().m_pCurrentStyle;
    current.m_fillColor = 0x123456;
    current.m_lineWidth = 7;
    current.m_shadowSoftness = 77;
    Env().m_changeFlags[ChangeFill] = 1;
    Env().m_changeFlags[ChangeLineWidth] = 1;
    Env().m_changeFlags[ChangeShadowSoftness] = 1;
    e->ApplyCurrentStyle(0);
    EXPECT_EQ(e->m_styles[0]->m_fillColor, 0x123456u);
    EXPECT_EQ(e->m_styles[0]->m_lineWidth, 7.0f);
    EXPECT_NE(e->m_styles[0]->m_shadowSoftness, 77);
    for (int f : Env().m_changeFlags)
        EXPECT_EQ(f, 0);

    // Typing in balloon 0: the style goes to its text, not to the element.
    e->m_editState = CCartoonImage::kEditText;
    e->m_editedBalloon = 0;
    canvas.editState = 1;
    EXPECT_EQ(GetEditedBalloonText(*e), e->m_balloons[0]->m_text.get());
    current.m_fillColor = 0x654321;
    Env().m_changeFlags[ChangeFill] = 1;
    e->ApplyCurrentStyle(0);
    EXPECT_EQ(e->m_styles[0]->m_fillColor, 0x123456u);
    // The canvas not typing: the element again.
    canvas.editState = 0;
    EXPECT_EQ(GetEditedBalloonText(*e), nullptr);
    Env().m_changeFlags[ChangeFill] = 1;
    e->ApplyCurrentStyle(0);
    EXPECT_EQ(e->m_styles[0]->m_fillColor, 0x654321u);

    // With no style of its own the element makes a new one, and the current style gets standard
    // colour 0 for the fill and 1 for the line.
    e->m_styles.clear();
    e->CopyStyleToCurrent();
    ASSERT_EQ(e->m_styles.size(), 1u);
    EXPECT_EQ(current.m_fillColor, Env().m_standardColors[0]);
    EXPECT_EQ(current.m_lineColor, Env().m_standardColors[1]);
    // canvas is a local object that is gone before TearDown runs, so the environment must let go
    // of it here.
    Env().m_pMainViewServices = nullptr;
}

TEST_F(CartoonImage, BalloonAtPointStartsTextEditing)
{
    auto e = comic();
    cartoon::ExtendCartoon(*e, 972);
    const QRectF second = e->m_balloons[1]->Frame();
    // The point is local and lies one unit inside the corner of the second balloon's frame. A hit
    // returns the index and switches the element to text editing, while a miss returns -1 and
    // leaves the state alone.
    EXPECT_EQ(BalloonAtPoint(*e, float(second.x() + 1), float(second.y() + 1)), 1);
    EXPECT_EQ(e->m_editState, CCartoonImage::kEditText);
    e->m_editState = -1;
    EXPECT_EQ(BalloonAtPoint(*e, -50, -50), -1);
    EXPECT_EQ(e->m_editState, -1);
}

TEST_F(CartoonImage, CloneIsDeep)
{
    auto e = comic();
    cartoon::ExtendCartoon(*e, 974);
    // Editing state is checked field by field, apart from the byte comparison of the records
    // below. m_activeOutline is 1 because extending made the new balloon active.
    e->m_editState = 2;
    e->m_editedBalloon = 1;
    const auto copy = e->Clone();
    auto* c = dynamic_cast<CCartoonImage*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_editState, 2);
    EXPECT_EQ(c->m_editedBalloon, 1);
    EXPECT_EQ(c->m_activeOutline, 1);
    ASSERT_EQ(c->m_balloons.size(), 2u);
    EXPECT_NE(c->m_balloons[0].get(), e->m_balloons[0].get());
    ASSERT_EQ(c->m_styles.size(), 1u);
    const auto bytes = [](const CRendImage& x) {
        return ToHex(WrittenBytes([&](platform::ArchiveWriter& ar) { x.WriteRecord(ar); }));
    };
    EXPECT_EQ(bytes(*c), bytes(*e));
}

// The caret is asked for in two ways, by a page point and by line and character. Rendering comes
// first, so that the text is laid out in its balloon.
TEST_F(CartoonImage, CaretInABalloonText)
{
    auto e = comic();
    cartoon::ExtendCartoon(*e, 972);
    e->m_balloons[1]->m_text->m_text = "AB";
    e->Render(0, 0, 0, 0, 1, nullptr, 0);
    const QRectF frame = e->m_balloons[1]->Frame();
    const QPointF centre = e->LocalToPage(frame.center());

    tagCARETINFO caret;
    caret.mode = tagCARETINFO::kByPoint;
    caret.hitX = float(centre.x());
    caret.hitY = float(centre.y());
    // Without a pick no balloon is edited.
    e->GetBalloonEditFrame(caret, false);
    EXPECT_EQ(caret.found, 0);
    // A pick takes the balloon under the point.
    e->GetBalloonEditFrame(caret, true);
    // The pick has side effects: it selects balloon 1 and starts text editing. The request by
    // position below depends on that, because it carries no point from which to find a balloon.
    EXPECT_EQ(e->m_editedBalloon, 1);
    EXPECT_EQ(e->m_editState, CCartoonImage::kEditText);
    EXPECT_EQ(caret.found, 1);
    EXPECT_EQ(caret.line, 0);
    EXPECT_EQ(e->EditedBalloonText(), e->m_balloons[1]->m_text.get());

    // Placed at a character, the caret's ends lie in that balloon on the page.
    caret.mode = tagCARETINFO::kByPosition;
    caret.line = 0;
    // Character 1 stands between A and B. The caret's ends come back in page coordinates, so the
    // balloon's frame is moved to the page before the comparison.
    caret.character = 1;
    e->GetBalloonEditFrame(caret, true);
    ASSERT_EQ(caret.found, 1);
    const QRectF onPage(e->LocalToPage(frame.topLeft()), frame.size());
    EXPECT_TRUE(onPage.contains(QPointF(caret.topX, caret.topY))) << caret.topX << "," << caret.topY;
    EXPECT_TRUE(onPage.contains(QPointF(caret.bottomX, caret.bottomY)));
    EXPECT_GT(caret.bottomY, caret.topY);
}

TEST_F(CartoonImage, HandlesOnTheCanvas)
{
    auto e = comic();
    cartoon::ExtendCartoon(*e, 970);
    e->Render(0, 0, 0, 0, 1, nullptr, 0);
    // The element drawn at twice its size at (10, 20) on the canvas.
    QImage canvas(600, 600, QImage::Format_ARGB32);
    // The picture is wiped to white on every call, so handles of an earlier draw cannot be taken
    // for new ones. The painter ends with the call, before any pixel is read.
    const auto draw = [&](int show) {
        canvas.fill(Qt::white);
        QPainter g(&canvas);
        e->DrawOutline(g, 10, 20, 2 * e->m_frameWidth, 2 * e->m_frameHeight, show);
    };
    // Follows the drawing's scale: the distance from the element's origin is doubled and moved by
    // (10, 20). Local (30, 120) lands at (70, 260). The offset is added afterwards in canvas
    // pixels, as the handles are probed at fixed distances from their points.
    const auto at = [&](QPointF local, QPointF offset) {
        const QPointF page = e->LocalToPage(local);
        return canvas.pixel((QPointF(10, 20) + (page - QPointF(e->m_frameX, e->m_frameY)) * 2 + offset).toPoint());
    };
    draw(0);
    EXPECT_EQ(at(e->m_balloons[0]->m_tips[0], {0, 4}), 0xFFFFFFFFu);
    draw(1);
    // A yellow diamond hangs below every tip the user may drag.
    EXPECT_EQ(at(e->m_balloons[0]->m_tips[0], {0, 4}), 0xFFFFFF00u);
    // The chained balloon's first tip is not one of them.
    EXPECT_EQ(at(e->m_balloons[1]->m_tips[0], {0, 4}), 0xFFFFFFFFu);
    // The balloon handle's picture sits halfway to the frame centre.
    const CCartoonElement& b = *e->m_balloons[0];
    EXPECT_EQ(at((b.m_tips[0] + b.FrameCentre()) / 2, {-5, -5}), 0xFFFFFF00u);
}
