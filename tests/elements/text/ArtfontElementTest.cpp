/*
 * Checks a CArtfont as a whole: its defaults, cloning, the selection query, format exchange,
 * margins and rendering. Formats travel through the shared environment: CopyStyleToCurrent merges
 * the element's styles into it, and ApplyCurrentStyle writes flagged values back and clears the
 * flags. Render keeps its picture between calls, so a test that changes the element sets
 * m_reRender before it renders again. Rebuilt pictures are recognised by a changed QImage cache
 * key.
 */
#include "ArtfontTestUtil.h"
#include "MessageRecorder.h"

#include "document/OutputRenderingScope.h"
#include "document/ShadowUnit.h"
#include "geometry/CBSpline.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using velmora::test::MakeArtfont;

namespace {

class ArtfontElement : public velmora::test::ArtfontTest {};

int countPixels(const QImage& image, const std::function<bool(QRgb)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool isGrey(QRgb p)
{
    // Accepts 185 to 199 in each channel, so slight differences from smoothing do not matter.
    // Faint edge pixels fail the alpha test.
    return qAlpha(p) > 200 && std::abs(qRed(p) - 192) < 8 && std::abs(qGreen(p) - 192) < 8 &&
           std::abs(qBlue(p) - 192) < 8;
}

bool isDark(QRgb p)
{
    return qAlpha(p) > 200 && qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
}

} // namespace

TEST_F(ArtfontElement, NewElementDefaults)
{
    CArtfont a;
    EXPECT_EQ(a.m_kind, kElementArtFont);
    EXPECT_EQ(a.m_shapeId, 500);
    EXPECT_EQ(a.m_defaultStyle.m_fillMode, CFontstyle::kNoFill);
    EXPECT_EQ(a.m_defaultStyle.m_lineDash, CFontstyle::kNoLine);
    // Line width and shadow offset hold values although the frame starts without a line; they take
    // effect once a line or shadow is switched on.
    EXPECT_EQ(a.m_defaultStyle.m_lineWidth, 5.0f);
    EXPECT_EQ(a.m_defaultStyle.m_shadowOffsetX, 20.0f);
    EXPECT_EQ(a.m_fixedDesignSize, 1);
    EXPECT_EQ(a.m_wrap, 1);
    EXPECT_EQ(a.m_direction, 1);
    EXPECT_EQ(a.m_lineSpacing, 20);
    EXPECT_EQ(a.m_marginX, 100);
    EXPECT_EQ(a.m_marginY, 100);
    EXPECT_TRUE(a.m_alignments.empty());
    EXPECT_EQ(a.GetClassInfo().schema, 8);
    EXPECT_TRUE(a.GetClassInfo().versionable);
}

TEST_F(ArtfontElement, CloneKeepsEditingStateButNotRenderState)
{
    // Three Chinese characters, six bytes, hence the six styles expected in the copy.
    auto a = MakeArtfont("编辑中", "宋体", 20, 200, 50);
    a->m_selStartChar = 2;
    a->m_selEndChar = 4;
    a->m_boxFollowsText = 1;
    // A one-time request that the next layout uses up. The copy must not repeat it, whereas
    // m_boxFollowsText is a lasting setting and is copied.
    a->m_fitBoxToText = 1;
    CRendImage calendar;
    // The owner is a plain pointer to an object the element does not own. The copy belongs to no
    // calendar yet, so it has to start with nullptr.
    a->m_ownerCalendar = &calendar;
    a->m_renderScale = 3;
    a->m_laidOutExtent = QRectF(1, 2, 3, 4);
    a->m_alignments = {1, 2};
    a->m_outlineMode = 3;
    a->m_cellKind = 20;
    a->m_defaultStyle.m_fillColor = 0x42;
    auto copy = a->Clone();
    auto* c = dynamic_cast<CArtfont*>(copy.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->m_text, a->m_text);
    EXPECT_EQ(c->m_selStartChar, 2);
    EXPECT_EQ(c->m_selEndChar, 4);
    EXPECT_EQ(c->m_boxFollowsText, 1);
    EXPECT_EQ(c->m_fitBoxToText, 0);
    EXPECT_EQ(c->m_ownerCalendar, nullptr);
    EXPECT_EQ(c->m_renderScale, 1.0f);
    EXPECT_EQ(c->m_laidOutExtent, QRectF());
    EXPECT_EQ(c->m_alignments, a->m_alignments);
    EXPECT_EQ(c->m_outlineMode, 3);
    EXPECT_EQ(c->m_cellKind, 20);
    EXPECT_EQ(c->m_defaultStyle.m_fillColor, 0x42u);
    ASSERT_EQ(c->m_styles.size(), 6u);
    // The styles are cloned, not shared; otherwise formatting the copy would change the original
    // as well.
    EXPECT_NE(c->m_styles[0].get(), a->m_styles[0].get());
}

TEST_F(ArtfontElement, SelectionTest)
{
    auto a = MakeArtfont("abc\r\ndef\r\nghi", "Arial", 20, 200, 50);
    EXPECT_EQ(a->IsInSelection(0, 0), 0);
    EXPECT_EQ(a->IsInSelection(-1, 0), 0);
    a->m_selStartLine = 0;
    a->m_selStartChar = 1;
    a->m_selEndLine = 2;
    a->m_selEndChar = 1;
    const struct {
        int line, index, want;
    } cases[] = {{0, 0, -1}, {0, 1, 1}, {0, 2, 1}, {1, 0, 1}, {1, 2, 1}, {2, 0, 1}, {2, 1, -1}, {-1, -1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(a->IsInSelection(c.line, c.index), c.want) << c.line << "," << c.index;
}

TEST_F(ArtfontElement, CurrentFormatExchange)
{
    CEnvParam& env = Env();
    auto a = MakeArtfont("ab", "Arial", 20, 200, 50);
    a->m_styles[1]->m_font.lfHeight = 30;
    a->m_styles[1]->m_fillColor = 0x0000FF;
    a->m_alignments = {4};
    a->m_direction = 1;
    a->m_lineSpacing = 60;
    // 1 makes the characters the target of the exchange, 0 the box.
    env.m_formatCharacters = 1;
    // Nothing is selected, so both characters are merged. Their heights are 20 and 30, which
    // clears m_sameSize, while the common face is kept.
    a->CopyStyleToCurrent();
    // Heights differ: the merged style shows none; the face is shared.
    EXPECT_EQ(env.m_sameSize, 0);
    EXPECT_EQ(env.m_sameFace, 1);
    EXPECT_EQ(env.m_pCurrentStyle->FaceName(), "Arial");
    EXPECT_EQ(env.m_lineAlignments, (std::vector<uint32_t>{4}));
    EXPECT_EQ(env.m_lineSpacing, 60);
    EXPECT_EQ(env.m_textDirection, 1);

    // Select the second character and make it bold, italic and 40 high with a
    // red shadow; then turn the text vertical.
    a->m_selStartChar = 1;
    a->m_selEndChar = 2;
    env.m_pCurrentStyle->m_font.lfWeight = 700;
    env.m_pCurrentStyle->m_font.lfItalic = 1;
    env.m_pCurrentStyle->m_font.lfHeight = 40;
    env.m_pCurrentStyle->m_shadowColor = 0x0000FF;
    env.m_pCurrentStyle->m_lineColor = 0x00FF00;
    // The flags tell ApplyCurrentStyle which values of the current style to take over. The text
    // direction needs none: it is compared with the element's own, and 2 against 1 turns the box
    // by 90 degrees.
    env.m_changeFlags[ChangeBold] = 1;
    env.m_changeFlags[ChangeItalic] = 1;
    env.m_changeFlags[ChangeFontSize] = 1;
    env.m_changeFlags[ChangeShadowColor] = 1;
    env.m_changeFlags[ChangeLineColor] = 1;
    env.m_textDirection = 2;
    const double rotation = a->m_rotation;
    a->ApplyCurrentStyle(0);
    EXPECT_EQ(a->m_styles[0]->m_font.lfWeight, 400);
    EXPECT_EQ(a->m_styles[1]->m_font.lfWeight, 700);
    EXPECT_EQ(a->m_styles[1]->m_font.lfItalic, 1);
    EXPECT_EQ(a->m_styles[1]->m_font.lfHeight, 40);
    // Only the shadow colour was flagged, yet the shadow is switched on too, since a colour alone
    // would not show. The line colour below does the same for the line.
    EXPECT_EQ(a->m_styles[1]->m_shadowOn, 1);
    EXPECT_EQ(a->m_styles[1]->m_shadowColor, 0x0000FFu);
    EXPECT_EQ(a->m_styles[1]->m_lineDash, CFontstyle::kSolidLine); // no line became a solid one
    EXPECT_EQ(a->m_styles[1]->m_lineColor, 0x00FF00u);
    EXPECT_EQ(a->m_defaultStyle.m_shadowOn, 0);
    EXPECT_EQ(a->m_direction, 2);
    EXPECT_EQ(a->m_rotation, rotation + 90);
    // Cleared flags keep the next call from applying the same changes again; the box part below
    // therefore sets ChangeFill anew.
    for (int32_t flag : env.m_changeFlags)
        EXPECT_EQ(flag, 0);

    // Box attributes go to the frame style when the target is the box.
    env.m_formatCharacters = 0;
    env.m_pCurrentStyle->m_fillMode = 1;
    env.m_pCurrentStyle->m_fillColor = 0x00FFFF;
    env.m_changeFlags[ChangeFill] = 1;
    a->ApplyCurrentStyle(0);
    EXPECT_EQ(a->m_defaultStyle.m_fillColor, 0x00FFFFu);
    EXPECT_EQ(a->m_styles[0]->m_fillColor, 0u);
    EXPECT_EQ(a->m_rotation, rotation + 90); // direction unchanged now

    // Back to horizontal turns the box back.
    env.m_textDirection = 1;
    // No flag is set at this point. The differing direction alone makes the call take the 90
    // degrees off again.
    a->ApplyCurrentStyle(0);
    EXPECT_EQ(a->m_direction, 1);
    EXPECT_EQ(a->m_rotation, rotation);
}

TEST_F(ArtfontElement, UserFontKeepsSpacesAndMissingFacesRescaleTheirOutline)
{
    CEnvParam& env = Env();
    auto a = MakeArtfont("a b", "NoSuchFaceAnywhere", 20, 200, 50);
    CFontstyle& edited = *a->m_styles[0];
    // The face does not exist on the system, so the glyph cannot be fetched again at the new size.
    // A stored outline marks the character as edited, and its metrics have to be scaled instead:
    // 10 * 40 / 20 = 20.
    edited.m_glyphOutline.assign(24, 0);
    edited.m_glyphMetrics.gmCellIncX = 10;
    env.m_pCurrentStyle->SetFaceName(CArtfont::UserFontFace());
    env.m_pCurrentStyle->m_font.lfHeight = 40;
    env.m_changeFlags[ChangeFontFace] = 1;
    env.m_changeFlags[ChangeFontSize] = 1;
    // Matches the element's direction, so that the call does not also turn the box.
    env.m_textDirection = 1;
    a->ApplyCurrentStyle(0);
    EXPECT_EQ(a->m_styles[0]->FaceName(), CArtfont::UserFontFace());
    EXPECT_EQ(a->m_styles[1]->FaceName(), "NoSuchFaceAnywhere"); // the space
    EXPECT_EQ(edited.m_glyphMetrics.gmCellIncX, 20);             // scaled by 40 / 20
    EXPECT_EQ(edited.m_font.lfHeight, 40);
}

TEST_F(ArtfontElement, ShadowUnitIsTheHeightOfAInTheDefaultStyle)
{
    CArtfont probe;
    const float h = float(probe.WrapLine(0, nullptr, "A", 0, nullptr, 0, 0).height());
    // The shadow margins divide by this height, so it must be clearly above zero.
    EXPECT_GT(h, 5);
    EXPECT_EQ(ShadowUnitHeight(), h);
}

TEST_F(ArtfontElement, BoundsGrowByShadowsAndLines)
{
    auto a = MakeArtfont("ab\r\ncd", "Arial", 20, 200, 100);
    EXPECT_EQ(a->GetBounds({}).left, 0.0f);
    EXPECT_EQ(a->GetBounds({}).right, 0.0f);
    const float unit = ShadowUnitHeight();
    // A shadow on the last character of the first line reaching right and
    // down; a line on the first character of the second line.
    CFontstyle& b = *a->m_styles[1];
    b.m_shadowOn = 1;
    b.m_shadowOffsetX = 30;
    b.m_shadowOffsetY = 30;
    // The break carries no style, so index 2 is already "c", the first character of the second
    // line.
    CFontstyle& c = *a->m_styles[2];
    c.m_lineDash = 0;
    c.m_lineWidth = 2;
    // Shadow offsets are tenths of the height of "A", scaled by the box height over that unit. The
    // 100 is the box's height, not its width of 200, and it serves both axes.
    const float d = 30 * 100 / unit / 10;
    ElementMargins m = a->GetBounds({});
    // Left margins are negative because they reach out of the box: 5 * 2 = 10 units to the left.
    EXPECT_FLOAT_EQ(m.left, -10);  // 5 x line width, first byte of the second line
    EXPECT_FLOAT_EQ(m.top, 0);     // the shadow reaches down, not up
    EXPECT_FLOAT_EQ(m.bottom, 10); // the line on the last line
    const float W0 = float(a->WrapLine(0, nullptr, "ab", 0, nullptr, 0, 0).width());
    // The shadow starts at the end of "ab", the wider line, so its width cancels out and the full
    // offset sticks out to the right.
    EXPECT_FLOAT_EQ(m.right, d + W0 - W0);
    // The frame's shadow adds its offsets once.
    a->m_defaultStyle.m_shadowOn = 1;
    a->m_defaultStyle.m_shadowOffsetX = -10;
    a->m_defaultStyle.m_shadowOffsetY = 10;
    const ElementMargins f = a->GetBounds({});
    EXPECT_FLOAT_EQ(f.left, m.left - 10 * 100 / unit / 10);
    EXPECT_FLOAT_EQ(f.bottom, m.bottom + 10 * 100 / unit / 10);
}

TEST_F(ArtfontElement, RenderDrawsTheTextAndKeepsItsPicture)
{
    auto a = MakeArtfont("字A", "黑体", 40, 200, 80);
    a->m_alignments = {0};
    const QImage* first = a->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(first);
    EXPECT_GE(first->width(), 200);
    EXPECT_GT(countPixels(*first, isDark), 100);
    // Key and width are stored as values, because a later Render may replace the picture behind
    // the pointer.
    const qint64 key = first->cacheKey();
    const int width = first->width();
    // A zoom change of 0.01 or less keeps the picture; more rebuilds it.
    EXPECT_EQ(a->Render(0, 0, 0, 0, 1.005f, nullptr, 0)->cacheKey(), key);
    EXPECT_EQ(a->Render(0, 0, 0, 0, 1.0f, nullptr, 0)->cacheKey(), key);
    // The order matters, since a step starts from the zoom left by the earlier ones. 1.0 to 1.009
    // is within 0.01 and keeps the picture; 1.0 to 1.02 rebuilds it, as does the drop to 0.97.
    // 0.975 is only 0.005 away and keeps it, and going back to 1.0 rebuilds once more.
    const struct {
        float zoom;
        bool rebuilt;
    } steps[] = {{1.009f, false}, {1.0f, false}, {1.02f, true}, {0.97f, true}, {0.975f, false}, {1.0f, true}};
    for (const auto& step : steps) {
        const qint64 before = a->CachedPicture().cacheKey();
        const qint64 after = a->Render(0, 0, 0, 0, step.zoom, nullptr, 0)->cacheKey();
        EXPECT_EQ(after != before, step.rebuilt) << "to zoom " << step.zoom;
    }
    const qint64 bigger = a->Render(0, 0, 0, 0, 2.0f, nullptr, 0)->cacheKey();
    EXPECT_NE(bigger, key);
    EXPECT_NEAR(a->CachedPicture().width(), 2 * width, 2);
    a->m_reRender = 1;
    // The zoom is unchanged, so the flag alone forces the new picture. Render clears it
    // afterwards; left set, it would rebuild at every call.
    EXPECT_NE(a->Render(0, 0, 0, 0, 2.0f, nullptr, 0)->cacheKey(), bigger);
    EXPECT_EQ(a->m_reRender, 0);
    EXPECT_EQ(a->m_busy, 0);
    // The element transparency fades a new picture once, not at every render.
    a->m_transparency = 50;
    a->m_reRender = 1;
    const QImage* faded = a->Render(0, 0, 0, 0, 2.0f, nullptr, 0);
    // The strongest alpha in the picture shows the fading: a second pass over the kept picture
    // would lower it further.
    auto maxAlpha = [](const QImage& image) {
        int m = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                m = std::max(m, qAlpha(image.pixel(x, y)));
        return m;
    };
    const int alpha = maxAlpha(*faded);
    EXPECT_LT(alpha, 200);
    EXPECT_EQ(maxAlpha(*a->Render(0, 0, 0, 0, 2.0f, nullptr, 0)), alpha);
}

TEST_F(ArtfontElement, EmptyTitleBoxShowsThePlaceholderOnScreenOnly)
{
    auto a = MakeArtfont("", "黑体", 40, 300, 60);
    a->m_cellKind = CArtfont::kTitleBoxCell;
    a->m_fixedDesignSize = 0;
    // An empty text gets no style from MakeArtfont, so this is the only one. Its red fill shows
    // later whether drawing the placeholder replaced it.
    auto own = std::make_unique<CFontstyle>();
    own->m_fillColor = 0x0000FF;
    a->m_styles.push_back(std::move(own));
    a->m_alignments = {1};
    const QImage* screen = a->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
    ASSERT_TRUE(screen);
    EXPECT_GT(countPixels(*screen, isGrey), 20);
    // The placeholder is there for the drawing only. Text, styles and alignments must read as
    // before, or it would become part of the title.
    EXPECT_TRUE(a->m_text.empty());
    ASSERT_EQ(a->m_styles.size(), 1u); // the title's own style stays
    EXPECT_EQ(a->m_styles[0]->m_fillColor, 0x0000FFu);
    EXPECT_EQ(a->m_alignments, (std::vector<uint32_t>{1}));

    // Without this the kept picture, placeholder included, would be returned again. The last
    // argument of Render is 1 while the text is being edited.
    a->m_reRender = 1;
    const QImage* editing = a->Render(0, 0, 0, 0, 1.0f, nullptr, 1);
    // With nothing to draw, a null picture is accepted as well as one without grey.
    EXPECT_TRUE(!editing || countPixels(*editing, isGrey) == 0);
    {
        // Rendering counts as output while this object lives; the braces end that before the final
        // check.
        OutputRenderingScope output;
        a->m_reRender = 1;
        const QImage* printed = a->Render(0, 0, 0, 0, 1.0f, nullptr, 0);
        EXPECT_TRUE(!printed || countPixels(*printed, isGrey) == 0);
    }
    EXPECT_TRUE(a->m_text.empty());
}
