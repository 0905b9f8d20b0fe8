/*
 * Checks the frame's command handling at two levels. The rules for zoom steps, colours, alignment,
 * export names and 3-D presets are called directly with tables of cases; the commands go through
 * FrameCommands::Run, with a canvas fixture behind them and a host that logs what it is asked. A
 * test runs a command, compares the log taken from the host and then looks at the canvas, the
 * selected element or the shared Env() values. The last group adds a document and compares an
 * element's stored bytes before a command and after its undo.
 */
#include "tests/app/RecordingHosts.h"
#include "tests/canvas/CanvasFixtures.h"
#include "tests/support/ArchiveBytes.h"

#include "app/FrameCommands.h"
#include "document/CEnvParam.h"
#include "document/CFolvexDoc.h"
#include "document/CFontstyle.h"
#include "document/CommandIds.h"
#include "document/MainViewServices.h"
#include "elements/composite/CCalendarImage.h"
#include "elements/composite/CCartoonImage.h"
#include "elements/composite/CartoonCommands.h"
#include "geometry/CFontElement.h"
#include "geometry/GeometryHelpers.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace canvastest;

namespace {

// The windows around the frame's handlers, recording what they are asked.
class RecordingFrameHost : public FrameCommandHost, public shelltest::CallRecorder {
public:
    CanvasController* canvas = nullptr;
    std::map<int, int> comboSelection;
    std::map<int, int> comboCount;
    QString comboText;
    QString savePath;
    std::optional<COLORREF> colour;
    // The angles the 3-D dialog's OK leaves (none: Cancel).
    std::optional<std::array<double, 4>> solidAngles;
    int listKind = 1;

    CanvasController* Canvas() override { return canvas; }
    void CanvasCommand(int id) override { log("canvas " + std::to_string(id)); }
    // The index is passed on to the canvas as well as logged, because the next zoom command steps
    // from the canvas's own index. With the log alone, a second step from 5 would again report a
    // change to 6.
    void SetCanvasZoom(int k) override
    {
        log("zoom " + std::to_string(k));
        if (canvas)
            canvas->SetZoomIndex(k);
    }
    void ShowZoomLevel(int k) override { log("label " + std::to_string(k)); }
    void RefreshCanvas() override { log("refresh"); }
    void PostApplyFormat(int shape, int mode) override
    {
        log("1129 " + std::to_string(shape) + "," + std::to_string(mode));
    }
    void RedrawPageBackground() override { log("1266"); }
    void RunFillEffects() override { log("1133"); }
    void Relayout() override { log("relayout"); }
    void RebuildColorGallery(int more, int fill, int gallery) override
    {
        log("gallery " + std::to_string(gallery) + " " + std::to_string(more) + " " + std::to_string(fill));
    }
    void ClearGallerySelection(int gallery) override { log("clear " + std::to_string(gallery)); }
    void SelectGalleryItem(int gallery, int item) override
    {
        log("select " + std::to_string(gallery) + " " + std::to_string(item));
    }
    // A combo the test has not set answers -1, no selection, while ComboCount answers 0 for it.
    // The face and page count commands do nothing on -1, so a test must set a selection before it
    // can expect an effect.
    int ComboSelection(int id) override { return comboSelection.count(id) ? comboSelection[id] : -1; }
    int ComboCount(int id) override { return comboCount[id]; }
    QString ComboItemText(int, int item) override { return QStringLiteral("face%1").arg(item); }
    QString ComboText(int) override { return comboText; }
    void ApplyPageCount(int index) override { log("pages " + std::to_string(index)); }
    int ListKind() override { return listKind; }
    void ListPageTemplatesAgain() override { log("templates"); }
    QString AskSavePath(const QString&, const QString&) override { return savePath; }
    QString AskOpenPath(const QString&, const QString&) override { return {}; }
    std::optional<COLORREF> AskColour() override { return colour; }
    bool RunSpacingDialog() override { return false; }
    // The angles go straight into the element that was passed in, and a cancelled dialog returns
    // before the first write. The undo table at the end relies on this: its cancelled case expects
    // the element's stored bytes to be the same afterwards.
    bool RunSolidEffectDialog(CRendImage& e) override
    {
        log("3d dialog");
        if (!solidAngles)
            return false;
        e.m_angleX = (*solidAngles)[0];
        e.m_angleY = (*solidAngles)[1];
        e.m_angleZ = (*solidAngles)[2];
        e.m_angle4 = (*solidAngles)[3];
        return true;
    }
    bool InstallTemplatePack(const QString&) override { return false; }
    void RunCalendarSetup() override { log("calendar setup"); }
    bool ShowHtmlPage(const QString&) override { return false; }
    void ShowWebTemplatePage() override { log("web template page"); }
    void Report(const QString& message) override { log("report " + message.toStdString()); }
};

class FrameCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { host.canvas = f.controller.get(); }
    // A selected element of the kind.
    CRendImage& Select(int kind)
    {
        return *f.controller->Elements()[std::size_t(f.AddSelected(Element(kind, 10, 10, 100, 50)))];
    }
    // The order of these members matters: commands is built from host, and host borrows the
    // controller owned by f. Members are destroyed in reverse order, so the borrowed objects
    // outlive their users.
    CanvasFixture f;
    RecordingFrameHost host;
    FrameCommands commands{host};
};

TEST(FrameCommandsRules, ZoomStepsTable)
{
    struct Case {
        int index;
        bool in;
        float custom;
        int expected;
    };
    // Slot 6 holds the adjustable factor. Stepping in adds one and stops at 6, and stepping out
    // stops at 1. Out of slot 6 the result depends on the factor stored there: 2.0 leads to index
    // 2, but 5.0 leads to index 5. Index 0 stays 0 when stepping in.
    for (const Case& c : {Case{1, true, 5.0f, 2}, Case{4, true, 5.0f, 5}, Case{5, true, 2.0f, 6},
                          Case{6, true, 5.0f, 6}, Case{1, false, 5.0f, 1}, Case{3, false, 5.0f, 2},
                          Case{6, false, 2.0f, 2}, Case{6, false, 5.0f, 5}, Case{0, true, 5.0f, 0}}) {
        // The reset comes before the factor is written, since the environment is shared and a
        // later reset could undo the value the case needs.
        Env().ResetToConstructed();
        Env().m_zoomFactors[6] = c.custom;
        EXPECT_EQ(FrameCommands::ZoomStep(c.index, c.in), c.expected) << c.index << " in " << c.in;
    }
    // From the largest fixed zoom the step always reaches 500 per cent.
    EXPECT_EQ(Env().m_zoomFactors[6], 5.0f);
}

TEST(FrameCommandsRules, RecentColoursKeepTheOrderOfChoosingAndDropTheOldest)
{
    Env().ResetToConstructed();
    EXPECT_TRUE(FrameCommands::PushRecentColour(7, true));
    EXPECT_FALSE(FrameCommands::PushRecentColour(7, true)) << "a gallery colour is added once";
    EXPECT_TRUE(FrameCommands::PushRecentColour(7, false)) << "a dialog colour is added always";
    EXPECT_EQ(Env().m_recentColorCount, 2);
    // The list holds 7, 7 at this point. Nine more colours would make eleven, one over the limit
    // of ten, so the older 7 falls out at the front and the list ends as 7, 100 to 108. The count
    // stays at 10.
    for (COLORREF c = 100; c < 109; ++c)
        FrameCommands::PushRecentColour(c, true);
    EXPECT_EQ(Env().m_recentColorCount, 10);
    const std::array<COLORREF, 10> expected = {7, 100, 101, 102, 103, 104, 105, 106, 107, 108};
    EXPECT_EQ(Env().m_recentColors, expected);
}

TEST(FrameCommandsRules, PaletteIndexesChooseThemeStandardAndRecentColours)
{
    Env().ResetToConstructed();
    FrameCommands::PushRecentColour(0x123456, false);
    const CEnvParam& env = Env();
    // Index -1 returns the second argument, the colour to fall back on. Indexes 0 to 59 read the
    // theme colours, 65 reads standard entry 65 - 60 = 5, and 70 reads recent entry 70 - 70 = 0,
    // which is the colour pushed above.
    EXPECT_EQ(FrameCommands::PaletteColour(-1, 99), 99u);
    EXPECT_EQ(FrameCommands::PaletteColour(0, 99), env.m_themeColors[0]);
    EXPECT_EQ(FrameCommands::PaletteColour(59, 99), env.m_themeColors[59]);
    EXPECT_EQ(FrameCommands::PaletteColour(65, 99), env.m_standardColors[5]);
    EXPECT_EQ(FrameCommands::PaletteColour(70, 99), 0x123456u);
}

TEST(FrameCommandsRules, LineAlignmentFollowsTheFormula)
{
    struct Case {
        std::vector<uint32_t> list;
        int h, line;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {{}, 1, -1, {1}},
        {{4, 5}, 0, -1, {3}},      // no caret: one entry, the vertical part kept
        {{1}, 2, 3, {1, 1, 1, 2}}, // lines 1 and 2 copy entry 0
        {{7}, 2, -1, {8}},         // bottom stays bottom, right
        {{0, 1, 2}, 0, 1, {0, 0, 2}},
        {{}, 2, 2, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> list = c.list;
        FrameCommands::SetLineAlignment(list, c.h, c.line);
        EXPECT_EQ(list, c.expected) << "h " << c.h << " line " << c.line;
    }
    std::vector<uint32_t> list;
    // An empty list gains one entry with horizontal part 0, so vertical 2 gives 3 * 2 + 0 = 6.
    FrameCommands::SetVerticalAlignment(list, 2);
    EXPECT_EQ(list, std::vector<uint32_t>{6});
    // The horizontal part of 7 is 7 % 3 = 1 and is kept, so vertical 1 gives 3 * 1 + 1 = 4. The
    // second entry is not touched: the vertical part is written to the first entry alone.
    list = {7, 1};
    FrameCommands::SetVerticalAlignment(list, 1);
    EXPECT_EQ(list, (std::vector<uint32_t>{4, 1}));
}

TEST(FrameCommandsRules, ExportTakesTheFormatOfItsExtensionOrBecomesPng)
{
    struct Case {
        const char* chosen;
        const char* path;
        const char* format;
    };
    // The extension is matched without regard to case, yet a recognised path keeps its spelling:
    // p.JPEG stays p.JPEG with format jpg. An unknown extension is replaced, so p.pcx becomes
    // p.png, and a name without one gets .png appended.
    for (const Case& c : {Case{"/a/p.jpg", "/a/p.jpg", "jpg"}, Case{"/a/p.JPEG", "/a/p.JPEG", "jpg"},
                          Case{"/a/p.bmp", "/a/p.bmp", "bmp"}, Case{"/a/p.pcx", "/a/p.png", "png"},
                          Case{"/a/p", "/a/p.png", "png"}, Case{"/a/p.PNG", "/a/p.PNG", "png"}}) {
        const ExportTarget t = FrameCommands::ExportTargetFor(QString::fromUtf8(c.chosen));
        EXPECT_EQ(t.path, QString::fromUtf8(c.path));
        EXPECT_EQ(t.format, QByteArray(c.format));
    }
}

TEST(FrameCommandsRules, ThreeDPresets)
{
    EXPECT_EQ(ThreeDPreset(0), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(ThreeDPreset(3), (std::array<double, 3>{324.6, 314.7, 60.2}));
    EXPECT_EQ(ThreeDPreset(10), (std::array<double, 3>{301.3, 53.5, 302.4}));
    // Index 11 repeats the angles of preset 1, and -1, the index a command carries when no gallery
    // item was chosen, has angles of its own instead of the zero turn of preset 0.
    EXPECT_EQ(ThreeDPreset(11), ThreeDPreset(1));
    EXPECT_EQ(ThreeDPreset(-1), (std::array<double, 3>{35.0, 45.0, 0}));
}

TEST_F(FrameCommandsTest, ZoomCommandsStepAndShowTheLevel)
{
    // IDC_ZOOMOUT raises the zoom index, here from 5 to 6, and IDC_ZOOMIN steps the other way, so
    // the command names run against the stepping direction in the table above. At either end the
    // label is still shown, but the canvas zoom is not set again.
    f.controller->SetZoomIndex(5);
    commands.Run(IDC_ZOOMOUT, -1);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"zoom 6", "label 6"}));
    commands.Run(IDC_ZOOMOUT, -1);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"label 6"})) << "500 per cent is the end";
    f.controller->SetZoomIndex(1);
    commands.Run(IDC_ZOOMIN, -1);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"label 1"}));
}

TEST_F(FrameCommandsTest, UndoAndRedoKeepTheZoomAndEndTheTool)
{
    CRendImage& e = Select(kElementPhoto);
    // The snapshot must be pushed before the edit: undo then returns to the 10 that Select gave
    // the frame, and redo brings back the 77 written afterwards.
    f.controller->PushUndo(true);
    e.m_frameX = 77;
    f.controller->SetToolMode(21);
    commands.Run(ID_EDIT_UNDO, -1);
    // The element is fetched from the controller again, so the check does not depend on undo
    // keeping the object behind e.
    EXPECT_EQ(f.controller->Elements()[0]->m_frameX, 10);
    EXPECT_EQ(f.controller->ToolMode(), 0);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"label 1"})) << "the same zoom: no new placement";
    commands.Run(ID_EDIT_REDO, -1);
    EXPECT_EQ(f.controller->Elements()[0]->m_frameX, 77);
}

TEST_F(FrameCommandsTest, BoldItalicAndSizeWriteTheCurrentStyle)
{
    CFontstyle& style = *Env().m_pCurrentStyle;
    f.controller->SetGlyphEditing(1);
    // The bold command writes 700 for a weight below 600 and 400 otherwise. The limit itself is
    // tested first, then the same command takes 400 to 700.
    style.m_font.lfWeight = 600;
    commands.Run(IDC_FONTBOLD, -1);
    EXPECT_EQ(style.m_font.lfWeight, 400) << "600 is not below 600";
    commands.Run(IDC_FONTBOLD, -1);
    EXPECT_EQ(style.m_font.lfWeight, 700);
    commands.Run(IDC_FONTITALIC, -1);
    EXPECT_EQ(style.m_font.lfItalic, 1);
    // The size is read from the leading digits, so "36pt" gives 36. Text without a number gives
    // height 0; the previous 36 is not kept.
    host.comboText = QStringLiteral("36pt");
    commands.Run(IDC_FONTSIZECOMBO, -1);
    EXPECT_EQ(style.m_font.lfHeight, 36);
    host.comboText = QStringLiteral("abc");
    commands.Run(IDC_FONTSIZECOMBO, -1);
    EXPECT_EQ(style.m_font.lfHeight, 0);
    EXPECT_EQ(f.controller->GlyphEditing(), 0);
    const auto& flags = Env().m_changeFlags;
    EXPECT_TRUE(flags[ChangeBold] && flags[ChangeItalic] && flags[ChangeFontSize]);
    EXPECT_FALSE(flags[ChangeFontFace]);
    EXPECT_EQ(Env().m_styleChanged, 1);
    // Five messages match the five commands so far: two bold, one italic and two sizes. The
    // unreadable size is posted like the good one.
    EXPECT_EQ(host.Take(), std::vector<std::string>(5, "1129 0,0"));

    // A face typed without choosing an item changes nothing.
    commands.Run(IDC_FONTNAMECOMBO, -1);
    EXPECT_TRUE(host.Take().empty());
    host.comboSelection[IDC_FONTNAMECOMBO] = 3;
    commands.Run(IDC_FONTNAMECOMBO, -1);
    EXPECT_EQ(style.FaceName(), "face3");
    EXPECT_EQ(Env().m_changeFlags[ChangeFontFace], 1);
}

TEST_F(FrameCommandsTest, TextShapeGalleryItems)
{
    struct Case {
        int index;
        std::vector<std::string> calls;
    };
    // From item 3 on, the listed shapes are 498 plus the index: 3 gives 501 and 38 gives 536.
    // Items 0, 1 and 2 fall outside that rule, and item 2 passes a mode where the others pass a
    // shape. Index -1 posts nothing, but the gallery selection is still put back to item 0.
    const std::string reset = "select 33947 0";
    for (const Case& c : {Case{0, {"1129 500,0", reset}}, Case{1, {"1129 537,0", reset}}, Case{2, {"1129 0,14", reset}},
                          Case{3, {"1129 501,0", reset}}, Case{38, {"1129 536,0", reset}}, Case{-1, {reset}}}) {
        commands.Run(IDC_FONTSHAPE, c.index);
        EXPECT_EQ(host.Take(), c.calls) << c.index;
    }
}

TEST_F(FrameCommandsTest, TextSwitchesToggleTheirValues)
{
    CEnvParam& env = Env();
    // The direction is set to 1 by hand because the command switches between 1 and 2, not between
    // 0 and 1 like the three switches that follow.
    env.m_textDirection = 1;
    commands.Run(IDC_FONTFORMAT, -1);
    EXPECT_EQ(env.m_textDirection, 2);
    commands.Run(IDC_FONTFORMAT, -1);
    EXPECT_EQ(env.m_textDirection, 1);
    commands.Run(IDC_FONT_AUTORETURN, -1);
    commands.Run(IDC_FONT_VERT_DIRECTSHOW, -1);
    commands.Run(IDC_FONT_SAMEHEIGHT, -1);
    EXPECT_EQ(env.m_wrap, 1);
    EXPECT_EQ(env.m_rotateAll, 1);
    EXPECT_EQ(env.m_pCurrentStyle->m_sameHeight, 1);
    EXPECT_EQ(env.m_changeFlags[ChangeSameHeight], 1);
    host.Take();
    // The value is read first because this test does not set it; the command turns a non-zero
    // value into 0 and 0 into 1. It also selects shape 500 and posts it, which the earlier
    // switches' messages would hide had they not been taken from the log.
    const int fit = env.m_fixedDesignSize;
    commands.Run(IDC_REFITFONT, -1);
    EXPECT_EQ(env.m_fixedDesignSize, fit ? 0 : 1);
    EXPECT_EQ(env.m_artShapeId, 500);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"1129 500,0"});
}

TEST_F(FrameCommandsTest, CropGallery)
{
    CRendImage& e = Select(kElementPhoto);
    // Mode 4 is set so that the rectangle, item 4, has an inverted clip to end. The command does
    // not change the mode itself but sends kApplyEndsInvertedClip along with shape 700. The curve
    // points put in here are dropped at once.
    e.m_clipCombineMode = 4;
    Env().m_curvePoints = {QPointF(1, 1)};
    commands.Run(IDC_PHOTOCLIP, 4);
    EXPECT_EQ(e.m_clipCombineMode, 4) << "the rectangle ends an inverted clip only in its undo step";
    EXPECT_TRUE(Env().m_curvePoints.empty());
    EXPECT_EQ(host.Take(),
              (std::vector<std::string>{"1129 700," + std::to_string(kApplyEndsInvertedClip), "clear 35167"}));
    // The element is still in mode 4, since the host merely logs the message, yet item 5 posts
    // mode 0. The flag therefore belongs to the rectangle, not to the element's state alone.
    commands.Run(IDC_PHOTOCLIP, 5);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"1129 701,0", "clear 35167"}));
    commands.Run(IDC_PHOTOCLIP, 2);
    EXPECT_EQ(f.controller->ToolMode(), TM_CLIP_SHAPE3);
    host.Take();

    // An outline and mode 4 are put in by hand, because the posted shapes were not applied. Index
    // -1 removes the crop directly: the outline is emptied, the mode returns to 0 and the element
    // is marked for rendering again, with no message posted.
    e.m_outline.push_back(CFontElement::CreateByTypeCode(1));
    e.m_clipCombineMode = 4;
    commands.Run(IDC_PHOTOCLIP, -1);
    EXPECT_TRUE(e.m_outline.empty());
    EXPECT_EQ(e.m_clipCombineMode, 0);
    EXPECT_EQ(e.m_reRender, 1);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"clear 35167"});
}

TEST_F(FrameCommandsTest, ThreeDGallerySetsTheSelectedElement)
{
    CRendImage& e = Select(kElementShape);
    // A non-zero fourth angle makes it visible that choosing a preset, which has three angles,
    // also sets the fourth back to 0.
    e.m_angle4 = 9;
    commands.Run(IDC_SET3DIMENSION, 7);
    EXPECT_EQ(e.m_angleX, 301.3);
    EXPECT_EQ(e.m_angleY, 306.5);
    EXPECT_EQ(e.m_angleZ, 57.6);
    EXPECT_EQ(e.m_angle4, 0);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"clear 33988"});
}

TEST_F(FrameCommandsTest, BackgroundColourGallery)
{
    CEnvParam& env = Env();
    commands.Run(IDC_BKCOLORGALLERY, 65);
    EXPECT_EQ(env.m_pageBackground, env.m_standardColors[5]);
    // One choice writes two places: the page background and the current style's fill, whose mode
    // becomes solid. The palette index 65 stands for standard colour 5 in both.
    EXPECT_EQ(env.m_pCurrentStyle->m_fillColor, env.m_standardColors[5]);
    EXPECT_EQ(env.m_pCurrentStyle->m_fillMode, CFontstyle::kSolidFill);
    EXPECT_EQ(env.m_pageBackgroundChanged, 1);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"1266", "gallery 34000 34001 34002", "clear 34000"}));
    commands.Run(IDC_BKCOLORGALLERY, 65);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{"1266", "clear 34000"})) << "known colour: no new gallery";
    EXPECT_EQ(env.m_recentColorCount, 1);

    host.colour.reset();
    commands.Run(ID_BKCOLOR_MORE, -1);
    EXPECT_TRUE(host.Take().empty()) << "a cancelled colour dialog changes nothing";
    host.colour = 0x00ABCDEF;
    // The dialog colour is chosen twice and added twice, taking the count from 1 to 3. The gallery
    // colour above was chosen twice as well but counted once, so the two sources must not share
    // the same duplicate rule.
    commands.Run(ID_BKCOLOR_MORE, -1);
    commands.Run(ID_BKCOLOR_MORE, -1);
    EXPECT_EQ(env.m_recentColorCount, 3);
    EXPECT_EQ(env.m_pageBackground, 0x00ABCDEFu);
}

TEST_F(FrameCommandsTest, LayoutSwitchesAndPageCount)
{
    CEnvParam& env = Env();
    env.m_thumbListAtTop = 1;
    commands.Run(IDC_SHOWTOPIMAGELIST, -1);
    EXPECT_EQ(env.m_thumbListAtTop, 0);
    // The starting values are read, not assumed, so the checks hold whichever way these two
    // switches stand beforehand.
    const int shown = env.m_thumbPaneShown, buttons = env.m_showPageButtons;
    commands.Run(IDC_CLOSEIMAGELIST, -1);
    commands.Run(IDC_SHOWPAGEBUTTON, -1);
    EXPECT_NE(env.m_thumbPaneShown, shown);
    EXPECT_NE(env.m_showPageButtons, buttons);
    EXPECT_EQ(host.Take(), std::vector<std::string>(3, "relayout"));

    // The combo lists the counts in reverse order.
    host.comboCount[IDC_SETPAGENUM] = 5;
    // With five entries, selection 1 becomes 5 - 1 - 1 = 3. Without the test for -1, the second
    // run would turn into 5 - 1 + 1 = 5, an index past the end; the log shows that it asks for
    // nothing.
    host.comboSelection[IDC_SETPAGENUM] = 1;
    commands.Run(IDC_SETPAGENUM, -1);
    host.comboSelection[IDC_SETPAGENUM] = -1;
    commands.Run(IDC_SETPAGENUM, -1);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"pages 3"});
}

TEST_F(FrameCommandsTest, CalendarYearAndMonthFromTheCombo)
{
    // The combos pass zero-based positions: 1900 + 119 is the year 2019, and 11 + 1 is month 12.
    host.comboSelection[IDC_CALENDARYEAR] = 119;
    host.comboSelection[IDC_CALENDARMONTH] = 11;
    commands.Run(IDC_CALENDARYEAR, -1);
    commands.Run(IDC_CALENDARMONTH, -1);
    EXPECT_EQ(Env().m_calendarParam.year, 2019);
    EXPECT_EQ(Env().m_calendarParam.month, 12);
}

TEST_F(FrameCommandsTest, BackgroundsBecomeTheLowestElementsInOneStep)
{
    CanvasController& c = *f.controller;
    Select(kElementPhoto);
    c.SetBackground(0, Element(kElementPhoto, 0, 0, 400, 400));
    c.SetBackground(1, Element(kElementPhoto, 400, 0, 400, 400));
    // The raw pointers are kept to show that the same objects move from the background slots into
    // the element list. The right one ends lowest, the left one above it, and the photo that was
    // there first lies on top of both. A single undo must return both slots together.
    CRendImage* left = c.Backgrounds()[0].get();
    CRendImage* right = c.Backgrounds()[1].get();
    commands.Run(IDR_TOPHOTO, -1);
    ASSERT_EQ(c.Elements().size(), 3u);
    EXPECT_FALSE(c.Backgrounds()[0] || c.Backgrounds()[1]);
    EXPECT_EQ(c.Elements()[c.ZOrder()[0]].get(), right);
    EXPECT_EQ(c.Elements()[c.ZOrder()[1]].get(), left);
    c.Undo();
    EXPECT_TRUE(c.Backgrounds()[0] && c.Backgrounds()[1]);
    EXPECT_EQ(c.Elements().size(), 1u);
}

TEST_F(FrameCommandsTest, ExportWritesThePageInTheNamedFormat)
{
    QTemporaryDir dir;
    host.savePath = dir.filePath(QStringLiteral("page.pcx"));
    commands.Run(ID_EXPORT_PAGE_PICTURE, -1);
    QImage written(dir.filePath(QStringLiteral("page.png")), "png");
    // 400 / 25.4 * 100 is 1574.8 and 200 / 25.4 * 100 is 787.4; rounding in place of truncation
    // would give a width of 1575. The file is found under page.png because pcx is not a known
    // format.
    EXPECT_EQ(written.size(), QSize(1574, 787)) << "400 x 200 mm at 100 dpi, truncated";
    EXPECT_TRUE(host.Take().empty());

    // A JPEG holds the bytes Qt's own writer makes of the page at print
    // quality 95: its first luminance quantiser is 2, not the 8 of quality 75.
    host.savePath = dir.filePath(QStringLiteral("page.jpg"));
    commands.Run(ID_EXPORT_PAGE_PICTURE, -1);
    EXPECT_TRUE(host.Take().empty());
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    // The expected bytes come from a fresh rendering of the same page, so the comparison also
    // needs two renderings to give identical pixels.
    ASSERT_TRUE(f.controller->RenderPageBitmap(0, 0, 0, 1, 0).save(&buffer, "JPG", 95));
    QFile jpeg(host.savePath);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    const QByteArray bytes = jpeg.readAll();
    EXPECT_EQ(bytes, expected);
    // FF DB opens a JPEG quantiser table. Two marker bytes, two length bytes and one byte for
    // precision and table number precede the values, which puts the first value at offset 5. The
    // standard value 16 scaled for quality 95 gives (16 * 10 + 50) / 100 = 2.
    const qsizetype dqt = bytes.indexOf(QByteArray("\xFF\xDB", 2));
    ASSERT_GE(dqt, 0);
    EXPECT_EQ(uint8_t(bytes[dqt + 5]), 2) << "table 0, entry 0";

    // The folder "missing" does not exist, so the file cannot be opened for writing. Just the
    // start of the report is compared, which leaves its wording free to change.
    host.savePath = dir.filePath(QStringLiteral("missing/page.jpg"));
    commands.Run(ID_EXPORT_PAGE_PICTURE, -1);
    const auto calls = host.Take();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("report ", 0), 0u) << "a failed export is reported";
}

TEST_F(FrameCommandsTest, LeadLinesOfTheSelectedBalloon)
{
    auto made = cartoon::NewCartoonElement(850, 100, 100, 120);
    ASSERT_TRUE(made);
    ASSERT_TRUE(cartoon::ExtendCartoon(*made, 970));
    CCartoonImage& comic = *made;
    CCartoonElement& second = *comic.m_balloons[1];
    // Moving made passes on ownership without moving the object, so comic and second stay usable
    // after the canvas has taken the element.
    const int i = f.Add(std::move(made));
    f.controller->SetSelected(i);
    // The same index listed twice counts as two selected elements, which is enough to make the
    // lead line command refuse.
    f.controller->SetMultiSelection({uint32_t(i), uint32_t(i)});
    const size_t tips = second.m_tips.size();
    commands.Run(IDC_ADDLEADLINE, -1);
    EXPECT_EQ(second.m_tips.size(), tips) << "two selected: nothing";
    f.controller->SetMultiSelection({uint32_t(i)});

    // The balloon typed into wins over the selected one.
    comic.m_activeOutline = 0;
    comic.m_editState = CCartoonImage::kEditText;
    comic.m_editedBalloon = 1;
    // Centre and tip are copied before the command runs. The new tip is the old last tip turned
    // about the old centre, and the refit may move both afterwards.
    const QPointF c = second.FrameCentre(), last = second.m_tips.back();
    commands.Run(IDC_ADDLEADLINE, -1);
    ASSERT_EQ(second.m_tips.size(), tips + 1);
    EXPECT_EQ(comic.m_activeOutline, 1);
    // 36 degrees about the frame's centre, truncated to whole units; the
    // geometry refit afterwards may move every point of the balloon alike.
    const QPointF expected =
        RotatePointAboutTruncated(float(c.x()), float(c.y()), float(last.x()), float(last.y()), 0.6283185307);
    // If the refit moved the centre by (2, 0), the tip is expected 2 further right too; adding the
    // shift keeps the check on the turn alone.
    const QPointF shift = second.FrameCentre() - c;
    EXPECT_NEAR(second.m_tips.back().x(), expected.x() + shift.x(), 1e-3);
    EXPECT_NEAR(second.m_tips.back().y(), expected.y() + shift.y(), 1e-3);

    // The repeated deletes run on past the point where one tip is left, since a balloon must keep
    // at least one.
    for (int k = 0; k < 4; ++k)
        commands.Run(IDC_DELETELEADLINE, -1);
    EXPECT_EQ(second.m_tips.size(), 1u) << "the last tip stays";
    for (const auto& [id, kind] : {std::pair{IDC_ARCLEADSHAPE, int(CCartoonElement::kLeadArc)},
                                   std::pair{IDC_BOBLELEADSHAPE, int(CCartoonElement::kLeadBeads)},
                                   std::pair{IDC_LINELEADSHAPE, int(CCartoonElement::kLeadStraight)}}) {
        commands.Run(id, -1);
        EXPECT_EQ(second.m_leadKind, kind) << id;
    }
    ASSERT_TRUE(second.m_outline);
    const int handles = second.m_outline->m_handleEnabled;
    commands.Run(IDC_EDITCARTOONFEATHER, -1);
    EXPECT_NE(second.m_outline->m_handleEnabled, handles);
    EXPECT_EQ(comic.m_balloons[0]->m_leadKind, cartoon::LeadKindForShape(850)) << "the first balloon untouched";
}

} // namespace

namespace {

TEST_F(FrameCommandsTest, CalendarSettingsRebuildTheSelectedCalendar)
{
    tagCALENDARPARAM& p = Env().m_calendarParam;
    // A starting style of 2 would hide the command's effect, because 2 is the value it writes, so
    // such a start is changed to 0.
    const int style = p.monthNameStyle == 2 ? 0 : p.monthNameStyle;
    p.monthNameStyle = style;
    commands.Run(ID_MONTHNAME_CHINESE, -1);
    EXPECT_EQ(p.monthNameStyle, style) << "no calendar selected: nothing";

    auto calendar = std::make_unique<CCalendarImage>();
    // The frame size, month and year are in place before the cells are built, so the later
    // commands meet a calendar that has already been laid out.
    calendar->m_frameWidth = 300;
    calendar->m_frameHeight = 200;
    p.month = 2;
    p.year = 2026;
    calendar->BuildCells(1);
    f.AddSelected(std::move(calendar));

    commands.Run(ID_MONTHNAME_CHINESE, -1);
    EXPECT_EQ(p.monthNameStyle, 2);
    EXPECT_EQ(p.changed[21] + p.changed[22], 0) << "the rebuild took the flagged parameters";
    commands.Run(IDC_WEEK_TWO, -1);
    EXPECT_EQ(p.weeksPerRow, 2);
    // One weekend command sets Sunday and Saturday alike, both from palette index 65, standard
    // colour 5.
    commands.Run(IDC_WEEKEND_COLOR, 65);
    EXPECT_EQ(p.sundayColor, Env().m_standardColors[5]);
    EXPECT_EQ(p.saturdayColor, Env().m_standardColors[5]);
    commands.Run(IDC_HOLIDAY_COLOR, -1);
    EXPECT_EQ(p.festivalColor, MakeColorRef(255, 201, 14)) << "the gallery's own button: its default colour";
}

} // namespace

TEST_F(FrameCommandsTest, TheWebTemplatePageGoesToTheHtmlPane)
{
    EXPECT_TRUE(commands.Run(IDC_BROWSE_WEB_TEMPLATE, -1));
    EXPECT_EQ(host.Take(), std::vector<std::string>{"web template page"});
}

namespace {

// The element as the album file stores it.
QByteArray storedForm(const CRendImage& e)
{
    // Comparing stored bytes covers whatever the element writes without naming its fields. State
    // that the element does not write goes unnoticed.
    return velmora::test::WrittenBytes([&](platform::ArchiveWriter& ar) { ar.WriteObject(&e); });
}

// Fitted as a balloon on the page is after its first edit.
std::unique_ptr<CRendImage> comicWithOneTip()
{
    auto comic = cartoon::NewCartoonElement(850, 100, 100, 120);
    if (comic)
        UpdateBalloonGeometry(*comic, 0);
    return comic;
}

std::unique_ptr<CRendImage> comicWithTwoTips()
{
    // A new comic has a single tip, which cannot be deleted. Adding a lead line first gives the
    // delete case something to remove. A failed creation is passed on as null and stops the test
    // at its ASSERT.
    auto comic = cartoon::NewCartoonElement(850, 100, 100, 120);
    if (comic)
        cartoon::RunBalloonCommand(*comic, IDC_ADDLEADLINE);
    return comic;
}

std::unique_ptr<CRendImage> croppedPhoto()
{
    auto photo = Element(kElementPhoto, 10, 10, 100, 50);
    photo->m_outline.push_back(CFontElement::CreateByTypeCode(1));
    photo->m_clipCombineMode = 4;
    return photo;
}

TEST(FrameCommandsUndo, ElementEditsAreOneUndoStepAndChangeTheAlbum)
{
    struct Case {
        int id;
        int paletteIndex;
        std::unique_ptr<CRendImage> (*make)();
        // false: the command is refused or its dialog cancelled, which
        // leaves neither a step nor a changed album.
        bool changes = true;
    };
    // The lambda captures nothing, so it converts to the plain function pointer that Case::make
    // holds; a capture would break the table.
    const auto shape = [] { return Element(kElementShape, 10, 10, 100, 50); };
    const Case cases[] = {
        {IDC_SET3DIMENSION, 7, shape},
        {ID_3D_CUSTOM, -1, shape},
        {ID_3D_CUSTOM, -1, shape, false},
        {IDC_PHOTOCLIP, -1, croppedPhoto},
        {IDC_ADDLEADLINE, -1, comicWithTwoTips},
        {IDC_DELETELEADLINE, -1, comicWithTwoTips},
        {IDC_DELETELEADLINE, -1, comicWithOneTip, false},
        {IDC_LINELEADSHAPE, -1, comicWithTwoTips},
        {IDC_BOBLELEADSHAPE, -1, comicWithTwoTips},
        {IDC_EDITCARTOONFEATHER, -1, comicWithTwoTips},
    };
    for (const Case& c : cases) {
        // Canvas, document and commands are made anew for each case, so the undo position starts
        // at 0 and the modified flag reflects this one command.
        CanvasFixture f;
        CFolvexDoc doc;
        Env().m_pDocument = &doc;
        RecordingFrameHost host;
        host.canvas = f.controller.get();
        // Without angles the host's 3-D dialog answers as cancelled, which is how the same
        // ID_3D_CUSTOM command can serve both as a changing and as a refused case.
        if (c.changes)
            host.solidAngles = std::array<double, 4>{10, 20, 30, 0};
        FrameCommands commands{host};
        auto made = c.make();
        ASSERT_TRUE(made) << c.id;
        const int i = f.Add(std::move(made));
        f.controller->SetSelected(i);
        f.controller->SetMultiSelection({uint32_t(i)});
        // Drawn once, as every element on a shown page is.
        f.controller->RenderPage(1, 1, 1, 1);
        // The bytes are taken after the drawing, so anything the first drawing writes into the
        // element is already included and cannot be mistaken for the command's change.
        const QByteArray before = storedForm(*f.controller->Elements()[size_t(i)]);

        commands.Run(c.id, c.paletteIndex);
        EXPECT_EQ(doc.IsModified(), c.changes) << c.id;
        EXPECT_EQ(f.controller->UndoPosition(), c.changes ? 1 : 0) << c.id;
        if (c.changes) {
            // Without this check a command that did nothing would pass the comparison after undo.
            // For refused commands that comparison runs with no undo and shows that the element
            // was left alone.
            EXPECT_NE(storedForm(*f.controller->Elements()[size_t(i)]), before) << c.id << ": nothing changed";
            f.controller->Undo();
        }
        EXPECT_EQ(storedForm(*f.controller->Elements()[size_t(i)]).toHex().toStdString(), before.toHex().toStdString())
            << c.id;
        // The environment's pointer is cleared while doc still exists, since doc is destroyed at
        // the end of this turn of the loop.
        Env().m_pDocument = nullptr;
    }
}

} // namespace
