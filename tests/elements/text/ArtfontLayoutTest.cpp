#include "ArtfontTestUtil.h"

#include "document/GlyphOutline.h"
#include "document/TextHelpers.h"
#include "geometry/CBSpline.h"
#include "geometry/CFontArc.h"
#include "elements/text/GlyphProvider.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>

using velmora::test::MakeArtfont;

namespace {

class Layout : public velmora::test::ArtfontTest {};

int heightOf(const char* face, int lfHeight)
{
    CFontstyle::LogFont f;
    f.lfHeight = lfHeight;
    return artfont::GlyphProvider::TextMetrics(f, platform::Gbk(face)).tmHeight;
}

} // namespace

TEST_F(Layout, MappingTable)
{
    CArtfont a;
    a.m_marginX = 100;
    a.m_marginY = 200;
    const struct {
        float W, H;           // design size
        float ex, ey, ew, eh; // element
        float x, y;
        float wantX, wantY;
    } cases[] = {
        // Margins: 100 and 200 of 2000 of the height (100): 5 and 10.
        {200, 100, 10, 20, 400, 100, 0, 0, 15, 30},
        {200, 100, 10, 20, 400, 100, 200, 100, 405, 110},
        {200, 100, 10, 20, 400, 100, 100, 50, 210, 70},
        // A wide, low box: side margins follow the height, not the width.
        {200, 10, 0, 0, 1000, 10, 0, 0, 0.5f, 1},
        // Mirrored: a negative width and height lay the text out backwards.
        {200, 100, 410, 120, -400, -100, 0, 0, 405, 110},
        {200, 100, 410, 120, -400, -100, 200, 100, 15, 30},
        // No design size: points pass unchanged.
        {0, 0, 10, 20, 400, 100, 7, 9, 7, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " in " << c.ew << "x" << c.eh << " at " << c.x);
        a.m_designWidth = c.W;
        a.m_designHeight = c.H;
        const QPointF p = a.MapToElement(c.x, c.y, c.ex, c.ey, c.ew, c.eh);
        EXPECT_NEAR(p.x(), c.wantX, 1e-4);
        EXPECT_NEAR(p.y(), c.wantY, 1e-4);
        if (c.W != 0) {
            const QPointF back = a.MapFromElement(float(p.x()), float(p.y()), c.ex, c.ey, c.ew, c.eh);
            EXPECT_NEAR(back.x(), c.x, 1e-3);
            EXPECT_NEAR(back.y(), c.y, 1e-3);
        }
    }
    // A box whose margins eat it whole maps nothing back.
    a.m_designWidth = 200;
    a.m_designHeight = 100;
    a.m_marginX = 1000;
    EXPECT_EQ(a.MapFromElement(3, 4, 0, 0, 100, 100), QPointF(3, 4));
}

TEST_F(Layout, RectangleMappingWithoutMargins)
{
    CArtfont a;
    a.m_frameX = 10;
    a.m_frameY = 20;
    a.m_frameWidth = 400;
    a.m_frameHeight = -100;
    a.m_designWidth = 200;
    a.m_designHeight = 50;
    QRectF r(20, 10, 40, 10);
    a.MapRectToElement(r);
    EXPECT_EQ(r, QRectF(50, 0, 80, -20));
    a.MapRectFromElement(r);
    EXPECT_EQ(r, QRectF(20, 10, 40, 10));
    a.m_designWidth = a.m_designHeight = 0;
    QRectF unchanged(1, 2, 3, 4);
    a.MapRectToElement(unchanged);
    EXPECT_EQ(unchanged, QRectF(1, 2, 3, 4));
}

TEST_F(Layout, CharacterStylesFollowByteIndexesWithoutLineBreaks)
{
    auto a = MakeArtfont("ab\r\n中c", "Arial", 20, 300, 100);
    ASSERT_EQ(a->m_styles.size(), 5u); // a b 中(2) c
    for (size_t k = 0; k < a->m_styles.size(); ++k)
        a->m_styles[k]->m_charSpacing = int32_t(k);
    EXPECT_EQ(a->GetCharStyle(0, 1).m_charSpacing, 1);
    EXPECT_EQ(a->GetCharStyle(1, 0).m_charSpacing, 2);
    EXPECT_EQ(a->GetCharStyle(1, 1).m_charSpacing, 3); // second byte of 中
    EXPECT_EQ(a->GetCharStyle(1, 2).m_charSpacing, 4);
    // Beyond the array a black style without a line is appended at the end.
    CFontstyle& made = a->GetCharStyle(3, 0);
    EXPECT_EQ(a->m_styles.size(), 6u);
    EXPECT_EQ(&made, a->m_styles.back().get());
    EXPECT_EQ(made.m_fillColor, 0u);
    EXPECT_EQ(made.m_lineDash, CFontstyle::kNoLine);

    // Inserting clones the character before; at the start the one after.
    a->m_styles.resize(5);
    a->InsertCharStyle(1, 2, 1);
    EXPECT_EQ(a->m_styles[4]->m_charSpacing, 3);
    a->InsertCharStyle(0, 0, 1);
    EXPECT_EQ(a->m_styles[0]->m_charSpacing, 0);
    EXPECT_EQ(a->m_styles.size(), 7u);
    a->InsertCharStyle(0, 0, 0);
    a->InsertCharStyle(0, 0, 0);
    EXPECT_EQ(a->m_styles[0]->m_charSpacing, 1);
    a->InsertCharStyle(9, 0, 0); // beyond the array: nothing
    EXPECT_EQ(a->m_styles.size(), 5u);

    // A neighbour in a face that is not installed is not cloned; neither is
    // an empty array.
    a->m_styles[0]->SetFaceName("NoSuchFaceAnywhere");
    a->m_styles[0]->m_fillColor = 0xFF;
    a->InsertCharStyle(0, 1, 1);
    EXPECT_EQ(a->m_styles[1]->m_fillColor, 0u);
    CArtfont empty;
    empty.InsertCharStyle(0, 0, 1);
    ASSERT_EQ(empty.m_styles.size(), 1u);
    EXPECT_EQ(empty.m_styles[0]->m_fillColor, 0u);
    EXPECT_EQ(empty.m_styles[0]->m_lineDash, CFontstyle::kNoLine);
}

TEST_F(Layout, LineHeightsForSeveralSpacings)
{
    const int h20 = heightOf("Arial", 20);
    const int h40 = heightOf("Arial", 40);
    ASSERT_GT(h40, h20);
    auto a = MakeArtfont("aa\r\nab\r\n\r\n\r\nz", "Arial", 20, 1000, 100);
    a->GetCharStyle(1, 1).m_font.lfHeight = 40;
    EXPECT_EQ(a->GetLineHeight(0), h20);
    EXPECT_EQ(a->GetLineHeight(1), h40); // the tallest character
    EXPECT_EQ(a->GetLineHeight(2), h40); // an empty line takes the line before
    EXPECT_EQ(a->GetLineHeight(3), 0);   // but looks back one line only
    EXPECT_EQ(a->GetLineHeight(5), 0);   // beyond the text

    for (int spacing : {0, 20, 100, 500}) {
        SCOPED_TRACE(spacing);
        a->m_lineSpacing = spacing;
        std::vector<tagSUBLINEINFO> subs;
        const QSizeF middle = a->WrapLine(1, &subs, a->Lines()[1], 0, nullptr, 0, 0);
        EXPECT_EQ(middle.height(), h40 + h40 * spacing / 500);
        ASSERT_EQ(subs.size(), 1u);
        EXPECT_EQ(subs[0].height, float(h40 + h40 * spacing / 500));
        EXPECT_EQ(subs[0].end, 2);
        // The text's last line is as tall as its glyphs: descent plus "j".
        CFontstyle::LogFont f;
        f.lfHeight = 20;
        const auto j = artfont::GlyphProvider::Glyph(f, platform::Gbk("Arial"), U'j');
        const int tight =
            artfont::GlyphProvider::TextMetrics(f, platform::Gbk("Arial")).tmDescent + int(j->upright.gmBlackBoxY);
        EXPECT_EQ(a->WrapLine(4, nullptr, "z", 0, nullptr, 0, 0).height(), tight);
        // The whole text: lines 0 and 1, empty line 2 (h40 + gap), empty
        // line 3 (0 + 0) and the tight last line.
        const QSizeF all = a->MeasureText();
        EXPECT_EQ(all.height(), (h20 + h20 * spacing / 500) + 2 * (h40 + h40 * spacing / 500) + tight);
    }
}

TEST_F(Layout, EmptyTextAndTrailingLineBreak)
{
    CArtfont empty;
    empty.m_frameWidth = 100;
    empty.m_frameHeight = 50;
    EXPECT_EQ(empty.MeasureText(), QSizeF(0, 0));
    empty.UpdateLayout(0);
    EXPECT_EQ(empty.m_designWidth, 0.0f);
    EXPECT_EQ(empty.m_frameWidth, 100.0f); // nothing to follow
    EXPECT_FALSE(std::isnan(empty.m_frameHeight));
    empty.UpdateLayout(1);
    const QSizeF six = empty.WrapLine(0, nullptr, "AAAAAA", 0, nullptr, 0, 0);
    EXPECT_GT(six.width(), 0);
    EXPECT_EQ(empty.m_designWidth, float(six.width()));
    EXPECT_EQ(empty.m_designHeight, float(six.height()));

    auto a = MakeArtfont("ab\r\n", "Arial", 20, 1000, 100);
    const int h = heightOf("Arial", 20);
    const int gap = h * 20 / 500;
    std::vector<tagSUBLINEINFO> subs;
    const QSizeF first = a->WrapLine(0, &subs, "ab", 0, nullptr, 0, 0);
    EXPECT_EQ(first.height(), h + gap);
    EXPECT_EQ(a->MeasureText().height(), (h + gap) + (h + gap));
    a->m_text += "\r\n";
    EXPECT_EQ(a->MeasureText().height(), (h + gap) + (h + gap) + 0);
}

TEST_F(Layout, WrapBreaksOnCharacterBoundariesOnly)
{
    // Ten ideographs of one em each with one-em spacing gaps of 0: a box of
    // 3.5 em holds three per sub-line.
    auto a = MakeArtfont("一二三四五六七八九十", "黑体", -20, 70, 100);
    for (auto& s : a->m_styles)
        s->m_charSpacing = 0;
    std::vector<tagSUBLINEINFO> subs;
    const QSizeF size = a->WrapLine(0, &subs, a->m_text, 0, nullptr, 0, 0);
    ASSERT_EQ(subs.size(), 4u);
    const int ends[] = {6, 12, 18, 20};
    for (size_t k = 0; k < subs.size(); ++k) {
        EXPECT_EQ(subs[k].line, 0);
        EXPECT_EQ(subs[k].subLine, int(k));
        EXPECT_EQ(subs[k].end, ends[k]);
        EXPECT_EQ(subs[k].end % 2, 0) << "a break inside a double-byte character";
        EXPECT_EQ(subs[k].width, k < 3 ? 60.0f : 20.0f);
    }
    EXPECT_EQ(size.width(), 60);
    const int h = a->GetLineHeight(0);
    EXPECT_EQ(size.height(), 3 * (h + h * 20 / 500) + subs[3].height);

    // Mixed text: a break never falls between lead and trail byte, whatever
    // the box width.
    auto mixed = MakeArtfont("ab中文cd字e", "宋体", -20, 0, 100);
    for (float width : {5.0f, 25.0f, 33.0f, 41.0f, 47.0f, 60.0f}) {
        mixed->m_frameWidth = width;
        std::vector<tagSUBLINEINFO> parts;
        mixed->WrapLine(0, &parts, mixed->m_text, 0, nullptr, 0, 0);
        for (const tagSUBLINEINFO& p : parts) {
            EXPECT_TRUE(IsCharEndByte(mixed->m_text, p.end - 1)) << width << " breaks at " << p.end;
            EXPECT_GT(p.width, 0) << "an empty sub-line at " << width;
        }
    }
    // Without wrap or without an array nothing breaks.
    a->m_wrap = 0;
    subs.clear();
    a->WrapLine(0, &subs, a->m_text, 0, nullptr, 0, 0);
    EXPECT_EQ(subs.size(), 1u);
}

TEST_F(Layout, VerticalTextAdvancesByTheBlackBoxAndStrongerSpacing)
{
    auto a = MakeArtfont("中a", "黑体", -20, 1000, 100);
    a->m_direction = CArtfont::kVertical;
    for (auto& s : a->m_styles)
        s->m_charSpacing = 25;
    CFontstyle::LogFont f;
    f.lfHeight = -20;
    const auto zhong = artfont::GlyphProvider::Glyph(f, platform::Gbk("黑体"), U'中');
    const auto latin = artfont::GlyphProvider::Glyph(f, platform::Gbk("黑体"), U'a');
    const int h = a->GetLineHeight(0);
    std::vector<LayoutCell> cells;
    const LayoutCellVisitor visit = [&](const LayoutCell& c) { cells.push_back(c); };
    const QSizeF size = a->WrapLine(0, nullptr, a->m_text, 0, &visit, 0, 0);
    ASSERT_EQ(cells.size(), 2u);
    // The ideograph is turned (125ths), the Latin letter lies along the line.
    EXPECT_EQ(cells[0].advance, float(zhong->upright.gmBlackBoxY) + float(25 * h / 125));
    EXPECT_EQ(cells[1].advance, float(latin->upright.gmCellIncX) + float(25 * h / 500));
    EXPECT_EQ(cells[1].penX, cells[0].advance);
    EXPECT_EQ(cells[0].byteCount, 2);
    EXPECT_EQ(size.width(), cells[0].advance + cells[1].advance);
    a->m_rotateAll = 1;
    cells.clear();
    a->WrapLine(0, nullptr, a->m_text, 0, &visit, 0, 0);
    EXPECT_EQ(cells[1].advance, float(latin->upright.gmBlackBoxY) + float(25 * h / 125));
}

TEST_F(Layout, MissingFaceIsSubstitutedWithoutRewritingIt)
{
    auto a = MakeArtfont("A", "NoSuchFaceAnywhere", 20, 1000, 100);
    auto b = MakeArtfont("A", "宋体", 20, 1000, 100);
    const QSizeF missing = a->WrapLine(0, nullptr, "A", 0, nullptr, 0, 0);
    EXPECT_EQ(missing, b->WrapLine(0, nullptr, "A", 0, nullptr, 0, 0));
    EXPECT_EQ(a->m_styles[0]->FaceName(), "NoSuchFaceAnywhere");

    // With an outline cached (an edited glyph) the cached metrics stand in.
    CFontstyle& s = *a->m_styles[0];
    glyph::Builder builder;
    builder.BeginPolygon({0, 0});
    builder.AddCurve(glyph::kLine, {{10 << 16, 0}, {10 << 16, 10 << 16}});
    s.m_glyphOutline = builder.Bytes();
    s.m_glyphMetrics.gmCellIncX = 33;
    s.m_glyphMetrics.gmBlackBoxY = 7;
    s.m_textMetric.tmHeight = 44;
    s.m_textMetric.tmDescent = 3;
    const QSizeF cached = a->WrapLine(0, nullptr, "A", 0, nullptr, 0, 0);
    EXPECT_EQ(cached.width(), 33 + 20 * 44 / 500);
    EXPECT_EQ(cached.height(), 3 + 7); // tight last line: descent plus the glyph's own box
    EXPECT_EQ(a->GetLineHeight(0), 44);
}

TEST_F(Layout, BoxFollowsTheTextWhenFitted)
{
    auto a = MakeArtfont("AB", "Arial", 20, 100, 40);
    a->m_wrap = 0;
    a->UpdateLayout(1);
    EXPECT_EQ(a->m_boxFollowsText, 1);
    const QSizeF before = a->MeasureText();
    const QSizeF six = a->WrapLine(0, nullptr, "AAAAAA", 0, nullptr, 0, 0);
    // Narrower than "AAAAAA": the design size is the minimum width.
    EXPECT_EQ(a->m_designWidth, float(six.width()));
    EXPECT_LT(before.width(), six.width());
    // A typed character widens the box by the text's growth.
    a->m_frameWidth = 100;
    a->m_designWidth = float(six.width());
    a->m_designHeight = float(std::max(before.height(), six.height()));
    a->m_text = "ABCDEFGHIJ";
    a->UpdateLayout(1);
    const QSizeF grown = a->MeasureText();
    EXPECT_NEAR(a->m_frameWidth, 100 * grown.width() / six.width(), 1e-3);
    EXPECT_EQ(a->m_designWidth, float(grown.width()));

    // Without the fit request the box follows once more, then lets go.
    a->m_text = "ABCDEFGHIJKL";
    const float width = a->m_frameWidth;
    a->UpdateLayout(0);
    EXPECT_GT(a->m_frameWidth, width);
    EXPECT_EQ(a->m_boxFollowsText, 0);
    a->m_text = "ABCDEFGHIJKLMN";
    const float held = a->m_frameWidth;
    a->UpdateLayout(0);
    EXPECT_EQ(a->m_frameWidth, held);

    // Calendar cells and text on a curve never move their box.
    auto cell = MakeArtfont("AB", "Arial", 20, 100, 40);
    CRendImage calendar;
    cell->m_ownerCalendar = &calendar;
    cell->m_wrap = 0;
    cell->UpdateLayout(1);
    EXPECT_EQ(cell->m_frameWidth, 100.0f);
}

TEST_F(Layout, GlyphPointsInTheBoxAndTurned)
{
    auto a = MakeArtfont("中", "黑体", -20, 200, 100);
    a->m_designWidth = 100;
    a->m_designHeight = 50;
    a->m_marginX = a->m_marginY = 0;
    const int32_t one = 1 << 16;
    // Horizontal: baseline at 0.85 of the sub-line height.
    QPointF p = a->MapGlyphPoint(2 * one, -3 * one, 10, 0, 40, 20, 18, 17, 22, true, false);
    EXPECT_NEAR(p.x(), 10 + (10 + 2) * 2, 1e-4);
    EXPECT_NEAR(p.y(), 20 + (-3 + 0.85 * 40) * 2, 1e-4);
    // Same height: every glyph stretched to 0.85 of the reference height.
    p = a->MapGlyphPoint(0, -17 * one, 10, 0, 40, 20, 18, 17, 22, true, true);
    const double b = 22 * 0.85 / 18;
    EXPECT_NEAR(p.y(), 20 + (-17 * b + 0.85 * 40 - 17 * b) * 2, 1e-3);
    // Vertical ideographs are turned a quarter.
    a->m_direction = CArtfont::kVertical;
    p = a->MapGlyphPoint(2 * one, -3 * one, 10, 5, 40, 20, 18, 17, 22, true, false);
    EXPECT_NEAR(p.x(), 10 + (10 - 3 + 18) * 2, 1e-4);
    EXPECT_NEAR(p.y(), 20 + (5 - 2 + (20 + 40) / 2.0) * 2, 1e-4);
    // No design size: the pen point.
    a->m_designWidth = a->m_designHeight = 0;
    EXPECT_EQ(a->MapGlyphPoint(one, one, 7, 8, 40, 20, 18, 17, 22, true, false), QPointF(7, 8));
}

TEST_F(Layout, GlyphPointsAlongOneCurve)
{
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "B-spline" : "arc");
        auto a = MakeArtfont("AB", "Arial", 20, 300, 200);
        a->m_designWidth = 100;
        a->m_designHeight = 30;
        a->m_outlineMode = 3;
        std::unique_ptr<CFontElement> curve;
        if (kind == 0) {
            curve = std::make_unique<CBSpline>(std::vector<QPointF>{{0, 300}, {100, 50}, {200, 250}, {300, 0}}, 0);
        } else {
            curve = std::make_unique<CFontArc>(1, 150.0f, 150.0f, 120.0, 200.0, 340.0);
        }
        curve->m_designBox = QRectF(0, 0, 300, 300);
        a->m_outline.push_back(std::move(curve));
        CFontElement& c = *a->m_outline[0];
        const float L = c.GetPathLength();
        ASSERT_GT(L, 0);
        const QRectF box(a->m_frameX, a->m_frameY, a->m_frameWidth, a->m_frameHeight);
        for (float pen : {0.0f, 40.0f, 80.0f}) {
            // The centre of the cell at the band's height lies on the curve.
            const float adv = 12;
            const int32_t gx = glyph::NumberToFixed(adv / 2);
            const int32_t gy = glyph::NumberToFixed(1.07 * 30 - 0.85 * 20);
            const QPointF got = a->MapGlyphPoint(gx, gy, pen, 0, 20, adv, 14, 14, 18, false, false);
            QPointF normal;
            const QPointF onCurve = c.MapPoint(c.PointAt((pen + adv / 2) * L / 100, normal), box);
            // Within what the 16.16 glyph points carry.
            EXPECT_NEAR(got.x(), onCurve.x(), 1e-2) << pen;
            EXPECT_NEAR(got.y(), onCurve.y(), 1e-2) << pen;
            // One unit above the band goes along the normal by L / W.
            const QPointF above = a->MapGlyphPoint(gx, gy - (1 << 16), pen, 0, 20, adv, 14, 14, 18, false, false);
            const QPointF design = c.PointAt((pen + adv / 2) * L / 100, normal);
            const QPointF expected = c.MapPoint(design - normal * (L / 100), box);
            EXPECT_NEAR(above.x(), expected.x(), 1e-2);
            EXPECT_NEAR(above.y(), expected.y(), 1e-2);
        }
        // Cell corners of the layout take the same way.
        const QPointF cellTop = a->MapPointOnPath(12, 6, float(1.07 * 30), 0, 0);
        QPointF normal;
        const QPointF start = c.MapPoint(c.PointAt(6 * L / 100, normal), box);
        EXPECT_NEAR(cellTop.x(), start.x(), 1e-3);
        EXPECT_NEAR(cellTop.y(), start.y(), 1e-3);
        // Without a fixed design size the box holds the text.
        a->m_fixedDesignSize = 0;
        EXPECT_EQ(a->MapPointOnPath(12, 0, 0, 0, 0), a->MapToElement(0, 0, 10, 20, 300, 200));
    }
}

TEST_F(Layout, GlyphPointsBetweenTwoCurves)
{
    auto a = MakeArtfont("AB", "Arial", 20, 300, 300);
    a->m_designWidth = 100;
    a->m_designHeight = 40;
    a->m_outlineMode = 2;
    a->m_marginX = 0;
    a->m_marginY = 0;
    for (float y : {0.0f, 300.0f}) {
        auto line = std::make_unique<CBSpline>(std::vector<QPointF>{{0, y}, {100, y}, {200, y}, {300, y}}, 0);
        line->m_designBox = QRectF(0, 0, 300, 300);
        a->m_outline.push_back(std::move(line));
    }
    // x runs along both curves, y across the band between them.
    const QPointF p = a->MapPointOnPath(10, 50, 10, 0, 0);
    EXPECT_NEAR(p.x(), 10 + 150, 0.5);
    EXPECT_NEAR(p.y(), 20 + 75, 0.5);
    // A second curve missing: the box.
    a->m_outline.pop_back();
    EXPECT_EQ(a->MapPointOnPath(10, 50, 10, 0, 0), a->MapToElement(50, 10, 10, 20, 300, 300));
}

TEST_F(Layout, GlyphOutlineFollowsThePlacement)
{
    auto a = MakeArtfont("A", "Arial", 20, 200, 100);
    a->m_designWidth = 200;
    a->m_designHeight = 100;
    a->m_marginX = a->m_marginY = 0;
    glyph::Builder builder;
    const int32_t one = 1 << 16;
    builder.BeginPolygon({0, 0});
    builder.AddCurve(glyph::kLine, {{4 * one, 0}, {4 * one, -6 * one}});
    builder.AddCurve(glyph::kQuadraticSpline, {{2 * one, -8 * one}, {0, -6 * one}});
    builder.AddCurve(7, {{one, one}}); // unknown record: skipped
    CFontstyle::GlyphMetrics m;
    m.gmCellIncX = 5;
    m.gmBlackBoxY = 8;
    QPainterPath path;
    a->AddGlyphOutline(false, builder.Bytes(), m, path, 10, false, 20, 30, 0);
    const QRectF r = path.boundingRect();
    EXPECT_NEAR(r.left(), 10 + 30, 1e-4);
    EXPECT_NEAR(r.right(), 10 + 34, 1e-4);
    EXPECT_NEAR(r.bottom(), 20 + 17, 1e-4);
    EXPECT_NEAR(r.top(), 20 + 17 - 7, 1e-4); // the spline's top, halfway to its control point
}
