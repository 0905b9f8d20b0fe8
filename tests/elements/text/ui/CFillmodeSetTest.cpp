/*
 * Checks the fill effects dialog with its gradient, texture and pattern pages. The dialog copies
 * the current style into a working style when it is built, the pages edit that copy, and OK writes
 * it back and raises the change marks. The colour menus on the pages are the exception: they write
 * the current style as well, so Cancel has to restore it. A style must therefore be prepared
 * before its dialog is constructed. Several checks read pixels from grabbed widgets to see that
 * tiles and preview follow the data.
 */
#include "tests/elements/text/FormatTestUtil.h"

#include "document/CFontstyle.h"
#include "elements/text/ColorMenuModel.h"
#include "elements/text/FillEffects.h"
#include "elements/text/ui/CColorButton.h"
#include "elements/text/ui/CColorMenu.h"
#include "elements/text/ui/CComboButton.h"
#include "elements/text/ui/CFillmodeSet.h"
#include "elements/text/ui/CGradientSet.h"
#include "elements/text/ui/CHatchDlg.h"
#include "elements/text/ui/CTextureDlg.h"
#include "elements/text/ui/FillPageColours.h"

#include <QAbstractButton>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace fe = fill_effects;

namespace {

// There is no dialog member because the constructor reads the current style; each test sets the
// style first and then builds its own dialog.
class FillEffectsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Env().m_pMainViewServices = &view;
    }
    void TearDown() override { Env().ResetToConstructed(); }
    CFontstyle& current() { return *Env().m_pCurrentStyle; }
    formattest::FakeView view;
};

} // namespace

TEST_F(FillEffectsDialog, OpensOnTheFillsTabAndOkGivesTheStyleAGradient)
{
    struct Case {
        int fill;
        int tab;
    };
    for (const Case& c : {Case{CFontstyle::kTextureFill, 1}, Case{CFontstyle::kHatchFill, 2}}) {
        current().m_fillMode = c.fill;
        // A new dialog for each fill, since the opening tab is chosen during construction.
        CFillmodeSet dialog;
        EXPECT_EQ(dialog.Tabs()->currentIndex(), c.tab) << c.fill;
    }
    current().m_fillMode = CFontstyle::kSolidFill;
    CFillmodeSet dialog;
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 0);
    // A solid fill has no tab of its own. The dialog opens on the first one, and the working copy
    // becomes a gradient before anything is clicked.
    EXPECT_EQ(dialog.Working().m_fillMode, CFontstyle::kGradientFill);
    EXPECT_EQ(current().m_fillMode, CFontstyle::kSolidFill) << "only the working copy until OK";
    dialog.OkButton()->click();
    EXPECT_EQ(current().m_fillMode, CFontstyle::kGradientFill);
    EXPECT_EQ(Env().m_changeFlags[ChangeFill], 1);
    EXPECT_EQ(Env().m_styleChanged, 1);
}

TEST_F(FillEffectsDialog, GradientModesSlidersAndVariants)
{
    current().m_fillMode = CFontstyle::kGradientFill;
    current().m_transparency = 10;
    CFillmodeSet dialog;
    // isVisible is false for a child of a hidden window, so the checks on shown and hidden
    // controls need the dialog on screen.
    dialog.show();
    CGradientSet& page = *dialog.GradientPage();
    page.Button(1146)->click();
    EXPECT_EQ(dialog.Working().m_gradientColorKind, CFontstyle::kTwoColors);
    EXPECT_TRUE(page.Colours()->Button(1)->isVisible());
    EXPECT_FALSE(page.Slider(1177)->isVisible()) << "the shade is for one colour";
    // Leaves the gradient page for the pattern page. click() still works on a button that is not
    // visible, so the gradient page can be used from here.
    dialog.Tabs()->setCurrentIndex(2);
    page.Button(1145)->click();
    EXPECT_EQ(dialog.Working().m_fillMode, CFontstyle::kGradientFill) << "one colour makes it a gradient again";
    // The stored style equals the button's distance from 1182: 1187 - 1182 = 5. The buttons
    // exclude each other, so 1182 is no longer checked.
    page.Button(1187)->click();
    EXPECT_EQ(dialog.Working().m_shadingStyle, 5);
    EXPECT_FALSE(page.Button(1182)->isChecked());

    // One line of the "from" slider: 2 more, and its edit follows.
    page.Slider(1178)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(dialog.Working().m_transparency, 12);
    EXPECT_EQ(page.Edit(990)->value(), 12);
    EXPECT_EQ(page.Slider(1178)->sliderPosition(), 9);
    page.Edit(991)->setValue(64);
    EXPECT_EQ(dialog.Working().m_endTransparency, 64);
    EXPECT_EQ(page.Slider(1179)->value(), 51);

    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(230, 300));
    EXPECT_EQ(dialog.Working().m_variant, 4);
    // A click that hits no tile keeps the last variant instead of clearing the choice.
    QTest::mouseClick(&page, Qt::LeftButton, {}, QPoint(205, 300));
    EXPECT_EQ(dialog.Working().m_variant, 4) << "between the tiles";
}

// The order of the tiles is not the order of the style numbers: tile 43 sets style 4. The name
// shown belongs to the style, so it changes from that of style 6 to that of style 4.
TEST_F(FillEffectsDialog, AHatchTileSetsThePatternAndItsName)
{
    current().m_fillMode = CFontstyle::kHatchFill;
    current().m_hatchStyle = 6;
    CFillmodeSet dialog;
    CHatchDlg& page = *dialog.PatternPage();
    EXPECT_EQ(page.ShownName(), QStringLiteral("%5"));
    QTest::mouseClick(&page, Qt::LeftButton, {}, fe::HatchTile(43).center());
    EXPECT_EQ(dialog.Working().m_hatchStyle, 4);
    EXPECT_EQ(page.ShownName(), QStringLiteral("大网格"));
    // The tile is drawn in the working colours.
    const QImage shot = page.grab().toImage();
    bool foreground = false;
    // A pattern mixes two colours, so one fixed pixel could be background. The loops search a 30
    // by 20 area and stop at the first foreground pixel.
    for (int y = 31; y < 51 && !foreground; ++y)
        for (int x = 6; x < 36 && !foreground; ++x)
            foreground = QColor(shot.pixel(x, y)).rgb() == QColor(0xBB, 0xE0, 0xE3).rgb();
    EXPECT_TRUE(foreground) << "hatch foreground of the working style";
}

TEST_F(FillEffectsDialog, AUserPictureBecomesEntry24AndIsShown)
{
    current().m_fillMode = CFontstyle::kTextureFill;
    CFillmodeSet dialog;
    CTextureDlg& page = *dialog.TexturePage();
    // One step scrolls by a whole row of four tiles, so the first entry shown goes from 0 to 4.
    page.ScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(page.Scroll().first, 4);
    EXPECT_EQ(page.ScrollBar()->sliderPosition(), 50);
    page.ScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(page.Scroll().first, 4) << "the ends are not taken";

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("布纹.png"));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(file));
    // The hook stands in for the file dialog, which would otherwise wait for a user. An empty name
    // means that the user cancelled.
    page.m_askPicture = [] { return QString(); };
    page.OtherButton()->click();
    EXPECT_EQ(page.EntryCount(), 24) << "a cancelled file dialog changes nothing";
    page.m_askPicture = [&file] { return file; };
    page.OtherButton()->click();
    EXPECT_EQ(page.EntryCount(), 25);
    // 25 entries in rows of four need seven rows. With four rows visible the last view starts at
    // row 3, entry 3 * 4 = 12, and entry 24 lies in its fourth row, first column.
    EXPECT_EQ(page.Scroll().first, 12);
    EXPECT_EQ(page.ScrollBar()->maximum(), 120);
    EXPECT_EQ(dialog.Working().m_texture.m_number, 24);
    EXPECT_EQ(page.ShownName(), QStringLiteral("布纹.png"));
    // Entry 24 is the first tile of the last row shown; the rest are blank.
    const QImage shot = page.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(fe::TextureTile(3, 0).center())), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(fe::TextureTile(3, 1).center())), QColor(Qt::white));
    // The preview shows the picture.
    const QImage preview = dialog.grab().toImage();
    EXPECT_EQ(QColor(preview.pixel(CFillmodeSet::kPreview.center())), QColor(Qt::red));
}

// A colour picked in a page's menu goes into the working copy, the button's sample and the current
// style. Cancel must undo the last of these and leave m_styleChanged at 0.
TEST_F(FillEffectsDialog, CancelPutsTheStyleBackWithColoursFromThePagesMenus)
{
    current().m_fillMode = CFontstyle::kGradientFill;
    // Taken before the dialog is built, so it would also reveal a change made by opening alone.
    const QByteArray before = formattest::StyleBytes(current());
    CFillmodeSet dialog;
    FillPageColours& colours = *dialog.GradientPage()->Colours();
    QTest::mouseClick(colours.Button(0), Qt::LeftButton);
    ASSERT_NE(colours.Menu(0), nullptr);
    QTest::mouseClick(colours.Menu(0)->Button(ColorMenuModel::IdStandardFirst + 6), Qt::LeftButton);
    EXPECT_EQ(dialog.Working().m_fillColor, Env().m_standardColors[6]);
    EXPECT_EQ(colours.Button(0)->SampleStyle().m_fillColor, Env().m_standardColors[6]);
    EXPECT_NE(formattest::StyleBytes(current()), before) << "the menu wrote the current style";
    dialog.CancelButton()->click();
    EXPECT_EQ(formattest::StyleBytes(current()), before);
    EXPECT_EQ(Env().m_styleChanged, 0);
}
