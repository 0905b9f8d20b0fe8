/*
 * Checks the colour menu model without a window: where its entries lie, what a chosen entry stands
 * for, and what applying it does to the current style. Choose turns an entry id into a Pick, an
 * outcome with a colour, and Apply carries that Pick out for the menu's target. Both work on the
 * global environment, which holds the palettes, the recent colours, the current style and the
 * change flags. The tests therefore set up state through Env() and read results back from it,
 * while a recorder logs the messages that reach the main view.
 */
#include "ArtfontTestUtil.h"
#include "MainViewRecorder.h"

#include "document/CFontstyle.h"
#include "elements/text/ColorMenuModel.h"

#include <gtest/gtest.h>

using velmora::test::ArtfontTest;
using velmora::test::MainViewRecorder;

namespace {

class ColorMenu : public ArtfontTest {
protected:
    // The flags in show switch parts of the menu on, the first standing for entry 500 and the last
    // for 662; target picks the attribute that Apply writes.
    static ColorMenuModel menu(std::array<int, 6> show, int target, COLORREF automatic = 0)
    {
        ColorMenuModel m;
        m.show = show;
        m.texts = {QStringLiteral("无填充颜色"), QStringLiteral("其它颜色..."), QStringLiteral("填充效果..."),
                   QStringLiteral("背景")};
        m.automaticColor = automatic;
        m.target = target;
        return m;
    }
    static const ColorMenuModel::Entry* entry(const std::vector<ColorMenuModel::Entry>& entries, int id)
    {
        // Gives null for an id that is not laid out, which the tests use to show that an entry is
        // absent.
        for (const auto& e : entries)
            if (e.id == id)
                return &e;
        return nullptr;
    }
    CFontstyle& style() { return *Env().m_pCurrentStyle; }
    static int flagsSet()
    {
        // Packs the change flags into one number, flag n as bit n, so a single comparison also
        // catches a flag that should have stayed clear. Flags 8 and 9 together give 256 + 512 =
        // 768.
        int bits = 0;
        for (int i = 0; i < kChangeFlagCount; ++i)
            if (Env().m_changeFlags[std::size_t(i)])
                bits |= 1 << i;
        return bits;
    }
};

constexpr COLORREF kRed = MakeColorRef(255, 0, 0);

TEST_F(ColorMenu, LayoutPlacesEveryEntryAndLeavesOutAnEmptyRecentRow)
{
    const ColorMenuModel full = menu({1, 1, 1, 1, 1, 0}, 1, 0xFFFFFF);
    auto entries = full.Entries(Env());
    // In order: no colour, automatic colour, 10 standard colours, 60 theme colours, more colours
    // and fill effects. The recent colours add nothing while their count is 0.
    ASSERT_EQ(entries.size(), 1u + 1 + 10 + 60 + 1 + 1);
    EXPECT_EQ(entry(entries, 500)->rect, QRect(3, 5, 180, 20));
    EXPECT_EQ(entry(entries, 501)->rect, QRect(3, 28, 180, 20));
    EXPECT_EQ(entry(entries, 501)->kind, ColorMenuModel::Entry::ColourAndText);
    EXPECT_EQ(entry(entries, 501)->colour, 0xFFFFFFu);
    EXPECT_EQ(entry(entries, 502)->rect, QRect(3, 51, 18, 18));
    // Ten cells of 18 pixels make a row, so the last standard colour starts at 3 + 9 * 18 = 165.
    EXPECT_EQ(entry(entries, 511)->rect, QRect(165, 51, 18, 18));
    EXPECT_EQ(entry(entries, 511)->colour, Env().m_standardColors[9]);
    EXPECT_EQ(entry(entries, 512)->rect, QRect(3, 79, 18, 18));
    // Theme colour 59 is row 5, column 9 of the grid: 79 + 5 * 18 = 169 down and 165 across.
    EXPECT_EQ(entry(entries, 571)->rect, QRect(165, 169, 18, 18));
    EXPECT_EQ(entry(entries, 571)->colour, Env().m_themeColors[59]);
    EXPECT_EQ(entry(entries, 660)->rect, QRect(3, 197, 180, 20));
    EXPECT_EQ(entry(entries, 661)->rect, QRect(3, 217, 180, 20));
    EXPECT_EQ(entry(entries, 650), nullptr);
    EXPECT_EQ(full.Height(Env()), 244);
    EXPECT_EQ(full.Separators(Env()), (std::vector<int>{74, 192}));

    // Ids from 650 stand for the recent colours. With three of them 652 is the last, at 3 + 2 * 18
    // = 39, and the new row pushes everything below it down by 28.
    Env().m_recentColorCount = 3;
    Env().m_recentColors[2] = kRed;
    entries = full.Entries(Env());
    EXPECT_EQ(entry(entries, 652)->rect, QRect(39, 197, 18, 18));
    EXPECT_EQ(entry(entries, 652)->colour, kRed);
    EXPECT_EQ(entry(entries, 653), nullptr);
    EXPECT_EQ(entry(entries, 660)->rect.top(), 197 + 28);
    EXPECT_EQ(full.Height(Env()), 272);
    EXPECT_EQ(full.Separators(Env()), (std::vector<int>{74, 192, 220}));

    // The text-colour popup of the calendar dialog: no no-colour or fill entry.
    EXPECT_EQ(menu({0, 1, 1, 1, 0, 0}, 1).Height(Env()), 229);
    // Dropping the recent row takes its 28 pixels away again, 229 to 201. Without entry 500 both
    // separators sit 23 higher than in the full menu: 74 becomes 51 and 192 becomes 169.
    Env().m_recentColorCount = 0;
    EXPECT_EQ(menu({0, 1, 1, 1, 0, 0}, 1).Height(Env()), 201);
    EXPECT_EQ(menu({0, 1, 1, 1, 0, 0}, 1).Separators(Env()), (std::vector<int>{51, 169}));
}

// Each target writes its attribute of the current style and sets its flags.
TEST_F(ColorMenu, PickTablePerTarget)
{
    // Theme colours start at id 512 and standard colours at 502, so entry 519 is theme colour 7
    // and entry 505 is standard colour 3. Both are read before the loop resets the environment, so
    // the table relies on a reset bringing back the same palettes.
    const COLORREF grid7 = Env().m_themeColors[7];
    const COLORREF standard3 = Env().m_standardColors[3];
    struct Case {
        int target;
        int id;
        std::function<void(CFontstyle&)> before;
        std::function<void(const CFontstyle&)> check;
        int flags;
        std::vector<std::string> messages;
    };
    // Each row gives the target, the chosen entry, the style's state beforehand, a check of the
    // result, the exact set of change flags and the exact messages. An empty flag set or message
    // list is an expectation too.
    const std::vector<Case> cases = {
        {0, 519, {}, [&](const CFontstyle& s) { EXPECT_EQ(s.m_fillColor, grid7); }, 1 << 7, {"1129 0 0"}},
        {0, 500, {}, [](const CFontstyle& s) { EXPECT_EQ(s.m_fillColor, CFontstyle().m_fillColor); }, 0, {}},
        {1,
         505,
         [](CFontstyle& s) { s.m_fillMode = CFontstyle::kGradientFill; },
         [&](const CFontstyle& s) {
             // Picking a plain colour replaces a gradient, so the mode has to change along with
             // the colour.
             EXPECT_EQ(s.m_fillMode, CFontstyle::kSolidFill);
             EXPECT_EQ(s.m_fillColor, standard3);
         },
         1 << 7,
         {}},
        {1, 500, {}, [](const CFontstyle& s) { EXPECT_EQ(s.m_fillMode, CFontstyle::kNoFill); }, 1 << 7, {}},
        {2,
         505,
         [](CFontstyle& s) { s.m_lineDash = CFontstyle::kNoLine; },
         [&](const CFontstyle& s) {
             // A line that was off becomes solid, otherwise its new colour would not show. Flag 9
             // goes with the change of dash: the next row starts from a dashed line, keeps it and
             // sets flag 8 alone.
             EXPECT_EQ(s.m_lineDash, CFontstyle::kSolidLine);
             EXPECT_EQ(s.m_lineColor, standard3);
         },
         1 << 8 | 1 << 9,
         {}},
        {2,
         505,
         [](CFontstyle& s) { s.m_lineDash = CFontstyle::kDashLine; },
         [](const CFontstyle& s) { EXPECT_EQ(s.m_lineDash, CFontstyle::kDashLine); },
         1 << 8,
         {}},
        {2, 500, {}, [](const CFontstyle& s) { EXPECT_EQ(s.m_lineDash, CFontstyle::kNoLine); }, 1 << 8 | 1 << 9, {}},
        {3,
         519,
         [](CFontstyle& s) { s.m_fillMode = CFontstyle::kNoFill; },
         [&](const CFontstyle& s) {
             // The background target writes the page colour and copies it into the style as a
             // solid fill. It sets no change flag and reports through message 1266 instead.
             EXPECT_EQ(Env().m_pageBackground, grid7);
             EXPECT_EQ(Env().m_pageBackgroundChanged, 1);
             EXPECT_EQ(s.m_fillColor, grid7);
             EXPECT_EQ(s.m_fillMode, CFontstyle::kSolidFill);
         },
         0,
         {"1266"}},
        {3, 500, {}, [](const CFontstyle&) { EXPECT_EQ(Env().m_pageBackgroundChanged, 0); }, 0, {}},
        {4,
         519,
         [](CFontstyle& s) { s.m_shadowOn = 0; },
         [&](const CFontstyle& s) {
             // Choosing a shadow colour also switches the shadow on. Flag 13 marks that switch, so
             // the next row, where the shadow is already on, expects flag 12 only.
             EXPECT_EQ(s.m_shadowOn, 1);
             EXPECT_EQ(s.m_shadowColor, grid7);
         },
         1 << 12 | 1 << 13,
         {}},
        {4, 519, [](CFontstyle& s) { s.m_shadowOn = 1; }, [](const CFontstyle&) {}, 1 << 12, {}},
        {4,
         500,
         [](CFontstyle& s) { s.m_shadowOn = 1; },
         [](const CFontstyle& s) { EXPECT_EQ(s.m_shadowOn, 0); },
         1 << 13,
         {}},
        {5, 519, {}, [&](const CFontstyle& s) { EXPECT_EQ(s.m_fillColor, grid7); }, 0, {}},
        {6, 519, {}, [&](const CFontstyle& s) { EXPECT_EQ(s.m_fillColor2, grid7); }, 0, {}},
        {7, 519, {}, [&](const CFontstyle& s) { EXPECT_EQ(s.m_hatchColor, grid7); }, 0, {}},
        {8, 519, {}, [&](const CFontstyle& s) { EXPECT_EQ(s.m_hatchBackColor, grid7); }, 0, {}},
        {8, 500, {}, [&](const CFontstyle& s) { EXPECT_EQ(s.m_hatchBackColor, CFontstyle().m_hatchBackColor); }, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " entry " << c.id);
        // Flags, marker and style from the previous row would otherwise leak into this one.
        Env().ResetToConstructed();
        MainViewRecorder view;
        if (c.before)
            c.before(style());
        const ColorMenuModel m = menu({1, 1, 1, 1, 1, 0}, c.target);
        // The empty last argument is the colour dialog callback, which matters only for entry 660.
        m.Apply(m.Choose(c.id, Env(), {}), Env());
        c.check(style());
        EXPECT_EQ(flagsSet(), c.flags);
        EXPECT_EQ(view.log, c.messages);
        // The marker is set even where the style keeps its values, as for target 0 with entry 500.
        EXPECT_EQ(Env().m_styleChanged, 1);
    }
}

TEST_F(ColorMenu, EntriesStandForTheirColours)
{
    Env().m_recentColorCount = 2;
    Env().m_recentColors[1] = kRed;
    const ColorMenuModel m = menu({1, 1, 1, 1, 1, 1}, 5, 0x123456);
    using O = ColorMenuModel::Outcome;
    // Entry 501 yields the automatic colour handed to the menu. With two recent colours 651 is the
    // last valid id, so 652 gives Nothing, just like an unknown id such as 999.
    const struct {
        int id;
        O outcome;
        COLORREF colour;
    } cases[] = {
        {500, O::NoColour, 0},
        {501, O::Colour, 0x123456},
        {502, O::Colour, Env().m_standardColors[0]},
        {571, O::Colour, Env().m_themeColors[59]},
        {651, O::Colour, kRed},
        {652, O::Nothing, 0}, // past the recent colours
        {662, O::Nothing, 0},
        {999, O::Nothing, 0},
    };
    for (const auto& c : cases) {
        const ColorMenuModel::Pick p = m.Choose(c.id, Env(), {});
        EXPECT_EQ(p.outcome, c.outcome) << c.id;
        EXPECT_EQ(p.colour, c.colour) << c.id;
    }
    // Cleared first, so that a mark set by Apply would show.
    Env().m_styleChanged = 0;
    m.Apply(m.Choose(662, Env(), {}), Env());
    EXPECT_EQ(Env().m_styleChanged, 0) << "the fourth entry closes without effect";
}

TEST_F(ColorMenu, MoreColoursKeepsTheTenLatestRecentColours)
{
    const ColorMenuModel m = menu({1, 1, 1, 1, 1, 0}, 1);
    // Fills all ten places with the distinct values 1 to 10, so that a shift can be seen.
    for (int i = 0; i < 10; ++i)
        Env().m_recentColors[std::size_t(i)] = COLORREF(i + 1);
    Env().m_recentColorCount = 10;
    // An empty optional means the dialog was cancelled, and the recent colours must stay as they
    // were.
    const ColorMenuModel::Pick cancelled = m.Choose(660, Env(), [] { return std::nullopt; });
    EXPECT_EQ(cancelled.outcome, ColorMenuModel::Nothing);
    EXPECT_EQ(Env().m_recentColors[9], 10u);

    const ColorMenuModel::Pick p = m.Choose(660, Env(), [] { return std::optional<COLORREF>(kRed); });
    m.Apply(p, Env());
    EXPECT_EQ(style().m_fillColor, kRed);
    EXPECT_EQ(Env().m_recentColorCount, 10);
    // The full list moves down one place: 1 falls out, 2 to 10 take places 0 to 8, and the new
    // colour goes last.
    EXPECT_EQ(Env().m_recentColors[0], 2u) << "the oldest dropped";
    EXPECT_EQ(Env().m_recentColors[8], 10u);
    EXPECT_EQ(Env().m_recentColors[9], kRed);

    Env().m_recentColorCount = 1;
    // Apply is not called here: Choose itself records the colour. Below ten entries it is appended
    // and the count grows, from 1 to 2.
    m.Choose(660, Env(), [] { return std::optional<COLORREF>(0x777777); });
    EXPECT_EQ(Env().m_recentColorCount, 2);
    EXPECT_EQ(Env().m_recentColors[1], 0x777777u);
}

TEST_F(ColorMenu, ShadowMenuTogglesTheHalfTransparentShadowAndSwitchesItOn)
{
    const ColorMenuModel m = menu({1, 1, 1, 1, 1, 0}, 4);
    style().m_shadowOn = 0;
    style().m_shadowTransparency = 128;
    // For the shadow target, entry 661 is a switch instead of the way to the fill effects; it
    // shows as on at transparency 128 and off at 0.
    EXPECT_TRUE(entry(m.Entries(Env()), 661)->toggled);
    m.Apply(m.Choose(661, Env(), {}), Env());
    EXPECT_EQ(style().m_shadowTransparency, 0);
    EXPECT_EQ(style().m_shadowOn, 1);
    // Flag 16 goes with the transparency; 12 and 13 are set because the shadow was off and gets
    // switched on as well.
    EXPECT_EQ(flagsSet(), 1 << 16 | 1 << 12 | 1 << 13);
    EXPECT_FALSE(entry(m.Entries(Env()), 661)->toggled);
    m.Apply(m.Choose(661, Env(), {}), Env());
    EXPECT_EQ(style().m_shadowTransparency, 128);
    EXPECT_TRUE(entry(m.Entries(Env()), 661)->toggle);
    EXPECT_FALSE(entry(menu({1, 1, 1, 1, 1, 0}, 1).Entries(Env()), 661)->toggle);
}

TEST_F(ColorMenu, FillEffectsEntryTakesWhatTheDialogApplied)
{
    MainViewRecorder view;
    const ColorMenuModel m = menu({1, 1, 1, 1, 1, 0}, 3);
    // Cancelled: the dialog clears the marker; nothing happens.
    Env().m_styleChanged = 1;
    // The marker was 1 beforehand, so the Nothing outcome shows that an old mark does not count as
    // an accepted dialog. Message 1133 is logged either way, as it is what opens the dialog.
    ColorMenuModel::Pick p = m.Choose(661, Env(), {});
    EXPECT_EQ(p.outcome, ColorMenuModel::Nothing);
    m.Apply(p, Env());
    EXPECT_EQ(view.log, (std::vector<std::string>{"1133"}));
    EXPECT_EQ(Env().m_pageBackgroundChanged, 0);

    view.log.clear();
    // Plays a dialog that was accepted: it edits the current style directly and sets the marker,
    // by which Choose tells acceptance from cancelling.
    view.fillEffects = [this] {
        style().m_fillMode = CFontstyle::kGradientFill;
        style().m_fillColor = kRed;
        Env().m_styleChanged = 1;
    };
    p = m.Choose(661, Env(), {});
    EXPECT_EQ(p.outcome, ColorMenuModel::FillEffects);
    m.Apply(p, Env());
    EXPECT_EQ(Env().m_pageBackground, kRed);
    EXPECT_EQ(Env().m_pageBackgroundChanged, 1);
    // A grid colour would have forced a solid fill here; this outcome takes only the colour for
    // the page and leaves the mode alone.
    EXPECT_EQ(style().m_fillMode, CFontstyle::kGradientFill) << "the dialog's fill stays";
    EXPECT_EQ(view.log, (std::vector<std::string>{"1133", "1266"}));
}

} // namespace
