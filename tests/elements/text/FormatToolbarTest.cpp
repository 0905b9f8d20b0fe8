/*
 * Exercises the rules and actions behind the text format controls without opening a window. The
 * rules are static functions run from tables of inputs and expected results. The actions run on a
 * fixture: they write the choice into the shared environment Env() (current style, line
 * alignments, change flags), and several then post a request to the fake main view. Deliver()
 * hands back the requests posted since its last call, so a test that calls it late sees the posts
 * of all the steps before it.
 */
#include "tests/elements/text/ArtfontTestUtil.h"
#include "tests/elements/text/FormatTestUtil.h"

#include "document/CFontstyle.h"
#include "elements/text/ArtShapeGallery.h"
#include "elements/text/FormatToolbar.h"

#include <gtest/gtest.h>

using formattest::FakeView;
using formattest::SetFlags;
using velmora::test::ArtfontTest;

namespace {

using List = std::vector<uint32_t>;

class FormatToolbarTest : public ArtfontTest {
protected:
    void SetUp() override
    {
        ArtfontTest::SetUp();
        Env().m_pMainViewServices = &view;
    }
    // Env() holds the address of this member, so it is valid only while the fixture object of the
    // running test lives.
    FakeView view;
    FormatToolbar toolbar;
};

} // namespace

TEST(FormatToolbarRules, LineAlignmentListTable)
{
    struct Case {
        List before;
        int k;
        int caretLine;
        List after;
    };
    const Case cases[] = {
        // No text being edited: the whole text, cross-axis parts dropped.
        {{4, 7}, 0, -1, {0}},
        {{}, 2, -1, {2}},
        // The caret's line keeps its cross-axis part.
        {{4, 7}, 2, 1, {4, 8}},
        {{5}, 1, 0, {4}},
        // Past the list: the last entry repeats up to the line.
        {{7}, 0, 2, {7, 7, 0}},
        {{}, 1, 0, {1, 1}},
        {{}, 2, 2, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        List list = c.before;
        FormatToolbar::SetLineAlignment(list, c.k, c.caretLine);
        EXPECT_EQ(list, c.after) << "k " << c.k << " line " << c.caretLine;
    }
}

TEST(FormatToolbarRules, ShownAlignmentAndStyleButtons)
{
    EXPECT_EQ(FormatToolbar::ShownAlignment({}, true, 0), 0);
    EXPECT_EQ(FormatToolbar::ShownAlignment({5, 1}, false, 1), 2);
    EXPECT_EQ(FormatToolbar::ShownAlignment({5, 1}, true, 1), 1);
    EXPECT_EQ(FormatToolbar::ShownAlignment({5, 1}, true, 4), 2); // a line without an entry
    // A bold-only face forces bold; bold and regular leave it free.
    const auto forced = FormatToolbar::StyleButtonFor(true, false);
    const auto free = FormatToolbar::StyleButtonFor(true, true);
    // With no bold face the button is disabled and unchecked, although the regular face exists.
    const auto none = FormatToolbar::StyleButtonFor(false, true);
    EXPECT_TRUE(!forced.enabled && forced.checked);
    EXPECT_TRUE(free.enabled && !free.checked);
    EXPECT_TRUE(!none.enabled && !none.checked);
}

TEST(FormatToolbarRules, EveryModeShowsItsOwnControls)
{
    const std::map<int, std::set<int>> shown = {
        {1, {186, 187, 169, 170, 310, 185}},
        {10, {149, 150, 155, 153, 169, 170, 171, 173, 165, 166, 167, 397, 33114, 33002}},
        {11, {169}},
        {13, {35020, 35021, 35022, 35023, 35024, 35025, 35026, 35027, 35028, 35029, 35030}},
    };
    // Whole sets are compared, so a control missing from its mode fails just as one leaking in
    // from another mode does.
    for (const auto& [mode, ids] : shown) {
        std::set<int> visible;
        for (const FormatToolbar::Control& c : FormatToolbar::Controls()) {
            if (FormatToolbar::VisibleIn(c.id, mode))
                visible.insert(c.id);
        }
        EXPECT_EQ(visible, ids) << "mode " << mode;
    }
    EXPECT_FALSE(FormatToolbar::FrameFor(10));
    EXPECT_EQ(FormatToolbar::FrameFor(11)->rect, QRect(245, 1, 135, 20));
}

// A typed size goes into the current style and raises its flag, but posts nothing; the next
// control that applies the style carries it along.
TEST_F(FormatToolbarTest, TypedSizeWaitsForTheNextApplication)
{
    EXPECT_TRUE(FormatToolbar::TypeSize(QStringLiteral("36")));
    EXPECT_EQ(Env().m_pCurrentStyle->m_font.lfHeight, 36);
    EXPECT_EQ(SetFlags(), std::vector<int>{ChangeFontSize});
    // Zero, negative and non-numeric input is refused before the style is touched, so the 36 from
    // above must survive.
    for (const char* refused : {"0", "-3", "abc", ""})
        EXPECT_FALSE(FormatToolbar::TypeSize(QString::fromLatin1(refused))) << refused;
    EXPECT_EQ(Env().m_pCurrentStyle->m_font.lfHeight, 36);
    EXPECT_TRUE(view.Deliver().empty());
}

TEST_F(FormatToolbarTest, FontControlsWriteTheStyleAndPostOnce)
{
    view.glyphEditing = true;
    // The first argument says whether to apply. With false the face name still becomes the
    // default, but weight, glyph editing and the main view are left alone.
    toolbar.ApplyFontControls(false, true, true, std::string("Arial"), 24);
    EXPECT_EQ(Env().m_defaultFaceName, "Arial");
    EXPECT_EQ(Env().m_pCurrentStyle->m_font.lfWeight, 400) << "read without applying";
    EXPECT_TRUE(view.glyphEditing);

    // No face and a size of -1 mean that nothing was chosen there, so the height keeps its 20; the
    // 24 passed to the call before was not stored either.
    toolbar.ApplyFontControls(true, true, false, std::nullopt, -1);
    const CFontstyle& s = *Env().m_pCurrentStyle;
    EXPECT_EQ(s.m_font.lfWeight, 700);
    EXPECT_EQ(s.m_font.lfItalic, 0);
    EXPECT_EQ(s.m_font.lfHeight, 20) << "no size chosen";
    EXPECT_EQ(Env().m_styleChanged, 1);
    EXPECT_FALSE(view.glyphEditing);
    // This is the first delivery of the test, so the single entry also proves that the call
    // without applying posted nothing.
    const auto applied = view.Deliver();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].shapeId, 0);
    EXPECT_FALSE(applied[0].sent);
}

TEST_F(FormatToolbarTest, AlignmentFollowsTheCaret)
{
    Env().m_lineAlignments = {3};
    view.caret.found = 1;
    view.caret.line = 2;
    toolbar.SetLineAlignment(0);
    EXPECT_EQ(Env().m_lineAlignments, (List{3, 3, 0}));
    EXPECT_EQ(SetFlags(), std::vector<int>{ChangeLineAlignment});
    // The caret line is still 2 here; it must be ignored once no caret is found.
    view.caret.found = 0;
    toolbar.SetLineAlignment(2);
    EXPECT_EQ(Env().m_lineAlignments, List{2});
    EXPECT_EQ(view.Deliver().size(), 2u);
}

TEST_F(FormatToolbarTest, SwitchesSetTheirFlags)
{
    struct Case {
        void (FormatToolbar::*action)();
        int flag;
    };
    Env().m_textDirection = 1;
    for (const Case& c : {Case{&FormatToolbar::ToggleDirection, ChangeTextDirection},
                          Case{&FormatToolbar::ToggleSameHeight, ChangeSameHeight},
                          Case{&FormatToolbar::ResetPhotoColour, ChangePhotoColorReset}}) {
        // Flags stay set until cleared, so each action starts from none and the check sees its
        // flag alone.
        Env().m_changeFlags.fill(0);
        (toolbar.*c.action)();
        EXPECT_EQ(SetFlags(), std::vector<int>{c.flag});
        EXPECT_EQ(view.Deliver().size(), 1u);
    }
    EXPECT_EQ(Env().m_textDirection, 2);
    // Direction 1 turns into 2, and both 2 and 0 turn into 1, so an unset direction also lands on
    // a valid one.
    for (int from : {2, 0}) {
        Env().m_textDirection = from;
        toolbar.ToggleDirection();
        EXPECT_EQ(Env().m_textDirection, 1) << from;
    }
    EXPECT_EQ(Env().m_pCurrentStyle->m_sameHeight, 1);
}

TEST_F(FormatToolbarTest, SpacingIsTakenOnlyWhenAccepted)
{
    toolbar.ApplySpacing(std::nullopt);
    EXPECT_TRUE(SetFlags().empty());
    EXPECT_EQ(view.Deliver().size(), 1u) << "posted after Cancel too";
    toolbar.ApplySpacing(FormatToolbar::Spacing{35, 12, 4, 6});
    EXPECT_EQ(Env().m_pCurrentStyle->m_charSpacing, 35);
    EXPECT_EQ(Env().m_lineSpacing, 12);
    EXPECT_EQ(Env().m_textMarginX, 4);
    EXPECT_EQ(Env().m_textMarginY, 6);
    // One flag stands for all four values, the line spacing and both margins included.
    EXPECT_EQ(SetFlags(), std::vector<int>{ChangeCharSpacing});
}

TEST_F(FormatToolbarTest, FormatDialogTakesTheSelectedCharactersStyle)
{
    EXPECT_FALSE(toolbar.PrepareFormatDialog()) << "nothing selected";
    auto text = velmora::test::MakeArtfont("AB", "Arial", 30, 200, 80);
    text->m_styles[1]->m_fillColor = MakeColorRef(1, 2, 3);
    // The range from 1 to 2 covers the second character, whose style is m_styles[1]; its colour
    // must reach the current style.
    text->m_selStartChar = 1;
    text->m_selEndChar = 2;
    view.selected = text.get();
    Env().m_formatCharacters = 0;
    ASSERT_TRUE(toolbar.PrepareFormatDialog());
    EXPECT_EQ(Env().m_pCurrentStyle->m_fillColor, MakeColorRef(1, 2, 3));
    EXPECT_EQ(Env().m_formatCharacters, 1);

    text->m_defaultStyle.m_fillColor = MakeColorRef(9, 9, 9);
    // The box dialog takes the default style of the text instead of a character's and clears
    // m_formatCharacters. EndBoxFormatDialog() has to follow to set it again.
    EXPECT_EQ(toolbar.PrepareBoxFormatDialog(), text.get());
    EXPECT_EQ(Env().m_pCurrentStyle->m_fillColor, MakeColorRef(9, 9, 9));
    EXPECT_EQ(Env().m_formatCharacters, 0);
    FormatToolbar::EndBoxFormatDialog();
    EXPECT_EQ(Env().m_formatCharacters, 1);
    // The text is destroyed at the end of this body, before the fixture's view, which must not
    // keep its address.
    view.selected = nullptr;
}

// Positions stay within 0 to 238; a line moves 10 and a page 100 before clamping, so 230 + 10
// stops at 238. moveBy is the shift of the contents, opposite in sign to the scroll: 230 to 238
// gives -8.
TEST(ArtShapeGalleryRules, ScrollTable)
{
    using G = ArtShapeGallery;
    struct Case {
        G::ScrollRequest request;
        int from;
        int thumb;
        int to;
    };
    const Case cases[] = {
        {G::LineDown, 230, 0, 238},
        {G::LineDown, 100, 0, 110},
        {G::LineUp, 5, 0, 0},
        {G::PageDown, 138, 0, 238},
        {G::PageDown, 139, 0, 238},
        {G::PageDown, 20, 0, 120},
        {G::PageUp, 150, 0, 50},
        {G::Top, 200, 0, 0},
        {G::Bottom, 30, 0, 238},
        {G::ThumbTrack, 0, 77, 77},
        {G::ThumbPosition, 9, 300, 238},
        {G::EndScroll, 42, 0, 42},
    };
    for (const Case& c : cases) {
        const G::Scrolled s = G::Scroll(c.request, c.from, c.thumb);
        EXPECT_EQ(s.position, c.to) << c.request << " from " << c.from;
        EXPECT_EQ(s.moveBy, c.from - c.to);
    }
    // Rows are 53 apart, starting at 5: 505 lies one step in, at 58, and 538 at 5 + 9 * 53 = 482.
    // An id past the last button gives a null rectangle.
    EXPECT_EQ(G::ButtonRect(505), QRect(58, 58, 48, 48));
    EXPECT_EQ(G::ButtonRect(538), QRect(136, 482, 76, 48));
    EXPECT_TRUE(G::ButtonRect(539).isNull());
}

TEST_F(FormatToolbarTest, GalleryChoicesReachTheMainView)
{
    Env().m_artShapeId = -1;
    EXPECT_EQ(FormatToolbar::GalleryShapeId(), 500);
    ArtShapeGallery::Choose(503);
    EXPECT_EQ(Env().m_artShapeId, 503);
    // 538 is posted as shape 0 with the follow-path mode and is not stored, unlike the shape ids.
    ArtShapeGallery::Choose(538);
    EXPECT_EQ(Env().m_artShapeId, 503) << "following a path keeps the shape";
    const auto applied = view.Deliver();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(std::make_pair(applied[0].shapeId, applied[0].mode), std::make_pair(503, 0));
    EXPECT_EQ(std::make_pair(applied[1].shapeId, applied[1].mode), std::make_pair(0, int(kApplyFollowPath)));
}
