/*
 * Pins down the observable behaviour of the shared environment object that Env() returns: its
 * defaults, its palettes and gradient presets, and the small operations that change it. The tests
 * all work on that one object, so the fixture puts it back to its constructed state before and
 * after each of them, and none may rely on what another left behind. The tables are checked twice,
 * once by a few spot values and once in full against colours written as RRGGBB text or numbers.
 * One test also runs a second thread, to check that the default face name can be replaced while
 * styles are being made from it.
 */
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"

#include "platform/AppPaths.h"
#include "platform/Gbk.h"

#include <QDate>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

// Holds no data of its own. The state under test lives in the object behind Env(), which outlasts
// a single test, so resetting it is all the isolation there is.
class EnvTest : public testing::Test {
protected:
    // The reset comes first as well as last because code run earlier in the same process may
    // already have changed the shared object.
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }
};

TEST_F(EnvTest, FreshObjectHoldsTheDefaultsOthersRelyOn)
{
    CEnvParam& env = Env();
    EXPECT_EQ(env.m_undoDepth, 5);
    EXPECT_EQ(env.m_undoCount, 5);
    // The zoom factors are compared exactly, without a tolerance. That works because halves and
    // whole numbers have exact float representations.
    const std::array<float, 7> zoom{1.0f, 1.0f, 1.5f, 2.5f, 3.5f, 4.5f, 5.0f};
    EXPECT_EQ(env.m_zoomFactors, zoom);
    EXPECT_EQ(env.m_screenDpiX, 96.0f);
    EXPECT_EQ(env.m_screenDpiY, 96.0f);
    EXPECT_EQ(env.m_templateSet, 1);
    EXPECT_EQ(env.m_defaultFaceName, platform::Gbk("宋体"));
    EXPECT_EQ(env.m_artShapeId, -1);
    for (int flag : env.m_changeFlags)
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(env.m_recentColorCount, 0);
    EXPECT_EQ(env.m_interfaceStyle, 1);
    EXPECT_EQ(env.m_thumbSizeRate, 2.0f);
    EXPECT_EQ(env.m_programVersion, "1.6.0");
    EXPECT_EQ(env.m_albumDataVersion, "1.5.7");
    EXPECT_EQ(env.m_updateDate, "2012/06/08");
    EXPECT_EQ(env.m_updatePackVersion, 6);
    EXPECT_EQ(env.m_accountType, "0");
    EXPECT_EQ(env.m_folders[6], "c:\\");
    // Folders end in a slash so that a file name can be appended directly. The default in
    // m_folders[6] ends in a backslash instead, so code that tests for a trailing '/' would miss
    // it.
    EXPECT_TRUE(env.m_startFolder.endsWith('/'));
    EXPECT_TRUE(env.m_programFolder.endsWith('/'));
    // The expected value adds the slash itself, so the stored folder is the private temporary
    // directory plus exactly one separator.
    EXPECT_EQ(env.m_tempFolder, platform::paths::PrivateTempDir() + '/');
    EXPECT_FALSE(env.m_loadFailed);
    EXPECT_EQ(env.m_pDocument, nullptr);
    EXPECT_EQ(env.m_pMainView, nullptr);
    // ASSERT rather than EXPECT: the next line dereferences the pointer, so the test has to stop
    // here if it is null.
    ASSERT_NE(env.m_pCurrentStyle, nullptr);
    EXPECT_EQ(env.m_pCurrentStyle->FaceName(), platform::Gbk("宋体"));
}

TEST_F(EnvTest, FreshObjectHoldsEveryOtherDefault)
{
    const CEnvParam& env = Env();
    // One row per integer field. The name is there only for the failure message, since a bare
    // value such as 0 would not tell which field was wrong.
    struct Int {
        const char* name;
        int32_t value, want;
    };
    const Int ints[] = {
        {"settings marker", env.m_settingsMarker, 1},     {"render quality", env.m_renderQuality, 1},
        {"grid step", env.m_gridStep, 100},               {"nudge step", env.m_nudgeStep, 1},
        {"current page slot", env.m_currentPageSlot, 0},  {"page-turn speed", env.m_pageTurnSpeed, 15},
        {"changed since autosave", env.m_changedSinceAutosave, 0},
        {"curve state", env.m_curveState, 0},             {"use ruler", env.m_useRuler, 0},
        {"use grid", env.m_useGrid, 0},                   {"auto-use account", env.m_autoUseAccount, 1},
        {"full-screen preview", env.m_fullScreenPreview, 0},
        {"undo available", env.m_undoAvailable, 0},       {"redo available", env.m_redoAvailable, 0},
        {"show page buttons", env.m_showPageButtons, 1},  {"reserved setting", env.m_reservedSetting, 1},
        {"output rendering", env.m_outputRendering, 0},
        {"choose album type", env.m_chooseAlbumTypeAtStart, 1},
        {"order by mail", env.m_sendOrderByMail, 0},      {"fly-page editing", env.m_allowFlyPageEdit, 0},
        {"thumbnail list at top", env.m_thumbListAtTop, 0},
        {"single-page arrangement", env.m_singlePageArrangement, 0},
        {"thumbnail pane shown", env.m_thumbPaneShown, 1}, {"add to selection", env.m_addToSelection, 0},
        {"settings read", env.m_settingsRead, 0},         {"library picture mode", env.m_libraryPictureMode, 1},
        {"style changed", env.m_styleChanged, 0},         {"format dialog live", env.m_formatDialogLive, 0},
        {"page background changed", env.m_pageBackgroundChanged, 0},
        {"line spacing", env.m_lineSpacing, 0},           {"text direction", env.m_textDirection, 0},
        {"rotate all", env.m_rotateAll, 0},               {"margin x", env.m_textMarginX, 0},
        {"margin y", env.m_textMarginY, 0},               {"fixed design size", env.m_fixedDesignSize, 0},
        {"wrap", env.m_wrap, 0},                          {"format characters", env.m_formatCharacters, 1},
        {"style memo", env.m_styleMemo, 0},               {"same face", env.m_sameFace, 0},
        {"same size", env.m_sameSize, 0},                 {"system info found", env.m_systemInfo.found, 0},
    };
    // EXPECT lets the loop run on, so one run reports every field whose default differs, not just
    // the first.
    for (const Int& i : ints)
        EXPECT_EQ(i.value, i.want) << i.name;

    EXPECT_EQ(env.m_progress.position, 0);
    EXPECT_FALSE(env.m_progress.running);
    EXPECT_FALSE(env.m_progress.keepGoing);
    EXPECT_EQ(env.m_progress.Status(), QString());
    EXPECT_EQ(env.m_curveCursor, QPointF(0, 0));
    EXPECT_TRUE(env.m_curvePoints.empty());
    EXPECT_TRUE(env.m_lineAlignments.empty());
    EXPECT_TRUE(env.m_missingResources.empty());
    EXPECT_EQ(env.m_canvasArea, IntRect{});
    EXPECT_EQ(env.m_thumbPaneArea, IntRect{});
    EXPECT_EQ(env.m_dataVersionRead, "");
    for (const std::string& folder : env.m_folders)
        EXPECT_EQ(folder, "c:\\");
    // Depends on the working directory of the process, so the expected value is computed here
    // instead of being written down.
    EXPECT_EQ(env.m_startFolder, QDir::currentPath() + '/');
    // The calendar starts at the current month and year, so the expected values come from the
    // clock too.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(env.m_calendarParam.month, today.month());
    EXPECT_EQ(env.m_calendarParam.year, today.year());
}

TEST_F(EnvTest, ADynamicallyCreatedObjectHasItsOwnStyle)
{
    // The factory hands back an owning pointer of the base type. The unique_ptr frees the object
    // at the end of the test, and the cast below only borrows it.
    std::unique_ptr<platform::Serializable> made(CEnvParam::kClassInfo.create());
    auto* env = dynamic_cast<CEnvParam*>(made.get());
    ASSERT_NE(env, nullptr);
    ASSERT_NE(env->m_pCurrentStyle, nullptr);
    // Two environment objects must not share one style, or a format change made through one would
    // show up in the other.
    EXPECT_NE(env->m_pCurrentStyle, Env().m_pCurrentStyle);
}

// The format toolbar changes the default face while a worker makes styles
// for the pages it lays out: each style gets one whole face name (the
// thread checker sees any unguarded access).
TEST_F(EnvTest, TheDefaultFaceChangesWhileAWorkerMakesStyles)
{
    // The second name has 28 characters, too long for the inline storage of common std::string
    // implementations. Switching between the two therefore replaces heap memory as well as
    // characters, which makes a half-written or freed name more likely to show.
    const std::string faces[] = {platform::Gbk("宋体"), "A Face Past The Short Buffer"};
    std::vector<std::string> seen;
    // Only the worker touches the vector while it runs, so it needs no lock. The one thing both
    // threads use is the default face name.
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i)
            seen.push_back(CFontstyle().FaceName());
    });
    // Even passes set the first name and odd passes the second, so the run ends on the long one at
    // i = 1999. TearDown then restores the default.
    for (int i = 0; i < 2000; ++i)
        Env().SetDefaultFaceName(faces[i % 2]);
    // The join must come before the loop below: it ends the worker's writes to the vector and
    // makes them visible to this thread.
    worker.join();
    // Styles made before the first change also pass, because the default face after the reset
    // equals faces[0].
    for (const std::string& face : seen)
        ASSERT_TRUE(face == faces[0] || face == faces[1]) << face;
}

TEST_F(EnvTest, ResetToConstructedUndoesChanges)
{
    CEnvParam& env = Env();
    // The changes cover different kinds of state: a plain number, array elements, a flag, a
    // palette entry and a vector inside a preset. A reset that skipped one kind would fail below.
    env.m_gridStep = 7;
    env.m_zoomFactors[6] = 9.0f;
    env.m_changeFlags[ChangeFill] = 1;
    env.m_loadFailed = true;
    env.m_themeColors[0] = 0;
    env.m_gradientPresets[3].colors.clear();
    env.ResetToConstructed();
    EXPECT_EQ(env.m_gridStep, 100);
    EXPECT_EQ(env.m_zoomFactors[6], 5.0f);
    EXPECT_EQ(env.m_changeFlags[ChangeFill], 0);
    EXPECT_FALSE(env.m_loadFailed);
    EXPECT_EQ(env.m_themeColors[0], 0xFFFFFFu);
    EXPECT_EQ(env.m_gradientPresets[3].colors.size(), 2u);
}

TEST_F(EnvTest, PalettesAreColourReferences)
{
    const CEnvParam& env = Env();
    // Red in the low byte.
    EXPECT_EQ(env.m_themeColors[3], 0x7D491Fu);      // RGB 1F497D
    // Index 59 is the last of the 60 theme colours: row 5, column 9, with ten colours to a row.
    EXPECT_EQ(env.m_themeColors[59], 0x064898u);     // RGB 984806
    EXPECT_EQ(env.m_standardColors[5], 0x50B000u);   // RGB 00B050, default line colour
    EXPECT_EQ(env.m_standardColors[7], 0xC07000u);   // RGB 0070C0, default fill colour
    EXPECT_EQ(env.m_lookBackground, 0xD8C7BCu);
    // Unused recent slots are white, so the colour alone cannot tell whether a slot is filled.
    // m_recentColorCount has to be consulted.
    for (COLORREF c : env.m_recentColors)
        EXPECT_EQ(c, 0xFFFFFFu);
}

TEST_F(EnvTest, GradientPresetsHaveTheirStops)
{
    const CEnvParam& env = Env();
    const size_t stopCounts[24] = {5, 4, 3, 2, 7, 6, 4, 6, 4, 4, 3, 9, 6, 3, 4, 6, 5, 5, 5, 8, 9, 6, 5, 8};
    for (int i = 0; i < 24; ++i) {
        const GradientPreset& p = env.m_gradientPresets[i];
        SCOPED_TRACE(i);
        // Stops the test on a wrong count, because front() and back() on an empty vector would be
        // undefined behaviour.
        ASSERT_EQ(p.colors.size(), stopCounts[i]);
        ASSERT_EQ(p.positions.size(), p.colors.size());
        EXPECT_EQ(p.positions.front(), 0.0f);
        EXPECT_EQ(p.positions.back(), 1.0f);
        // Preset colours carry an opaque alpha in the top byte and red below it (0xAARRGGBB),
        // unlike the palettes, which keep red in the low byte. The two kinds must not be mixed
        // without converting.
        for (uint32_t c : p.colors)
            EXPECT_EQ(c >> 24, 0xFFu);
    }
    EXPECT_EQ(env.m_gradientPresets[0].colors[1], 0xFF69008Eu);
    EXPECT_EQ(env.m_gradientPresets[0].positions[1], 0.31f);
    EXPECT_EQ(env.m_gradientPresets[11].colors[7], 0xFF096CD1u);
    EXPECT_EQ(env.m_gradientPresets[11].positions[7], 0.9f);
    EXPECT_EQ(env.m_gradientPresets[23].colors[7], 0xFF0046FEu);
}

// "RRGGBB position; ..." per preset, as the presets are published.
TEST_F(EnvTest, EveryGradientPresetHasItsExactStops)
{
    // The size comes from the constant. If it grew without a new string here, the extra entry
    // would be null, parse to a single empty part and fail the size check below.
    const char* const presets[CEnvParam::kGradientPresetCount] = {
        "020082 0; 69008E 0.31; C0005D 0.67; FB0005 0.89; FF7B00 1",
        "000000 0; 040040 0.21; 96083C 0.75; FEBB00 1",
        "000000 0; 1117AA 0.55; 8B3A94 1",
        "5E9EFF 0; FEEBFA 1",
        "D9E9F3 0; 7690B9 0.14; FFFFFF 0.52; 843734 0.58; BF524E 0.71; EBD8D2 0.94; 63362D 1",
        "FC9FCA 0; F8B049 0.17; FEE1EE 0.63; C80D4F 0.69; B43C83 0.81; F6AD4B 1",
        "03D4A8 0; 0CA5E4 0.56; 007EDE 0.81; 005DC0 1",
        "CBCCFF 0; 9DCCFF 0.17; 9A67FF 0.37; C996FF 0.59; 9ACCFF 0.82; CBCCFF 1",
        "FFF100 0; FF7000 0.47; FF1700 0.65; 500808 1",
        "8488C4 0; D3DDFE 0.53; D2DCFC 0.85; 97AC96 1",
        "DDEBCF 0; 94B369 0.54; 176C14 1",
        "3399FF 0; 00CCCC 0.17; 48B4E4 0.31; 9899FE 0.47; 2F6794 0.61; 3334CB 0.71; 1070FD 0.82; 096CD1 0.9; 00669C 1",
        "FBEAC7 0; FEE6EF 0.18; FAC77D 0.37; FBAA7D 0.6; FBD39B 0.82; FEE7F0 1",
        "FFEFD1 0; EEE8D0 0.68; D1C39F 1",
        "D6B19C 0; D49F6F 0.29; A8582B 0.68; 673012 1",
        "A503AB 0; 081AFA 0.2; 1C8D48 0.36; FFFD00 0.52; ED3A22 0.75; A804A9 1",
        "FF3498 0; FF6732 0.25; FFFF00 0.5; 35B972 0.7; 3267FD 1",
        "E6DCAC 0; C7AC4C 0.3; E5D689 0.45; C7AD4D 0.77; E5DBAA 1",
        "FBE4AD 0; BE932C 0.13; FBE4AE 0.63; 845F18 0.69; F8E1B5 1",
        "845700 0; FDA600 0.14; 845700 0.29; F9A500 0.44; 845700 0.58; FEA700 0.71; 845700 0.87; F9A500 1",
        "FCFCFC 0; 222222 0.16; FCFCFC 0.18; 646464 0.41; CCCCCC 0.53; CCCCCC 0.67; 292929 0.75; F9F9F9 0.79; 818181 1",
        "CACACA 0; 606060 0.12; 606060 0.2; FFFFFF 0.63; 2C2C2C 0.7; E8E8E8 1",
        "FFFFFF 0; 7D8496 0.32; E5E5E5 0.47; 7E8596 0.85; E3E3E4 1",
        "000083 0; 0046FE 0.13; 000083 0.28; 0046FE 0.44; 000083 0.58; 0046FE 0.72; 000083 0.87; 0046FE 1",
    };
    const CEnvParam& env = Env();
    for (int i = 0; i < CEnvParam::kGradientPresetCount; ++i) {
        SCOPED_TRACE(i);
        std::vector<uint32_t> colors;
        std::vector<float> positions;
        for (const QString& stop : QString::fromLatin1(presets[i]).split(';')) {
            // Splitting at ';' leaves a leading blank, as in " 69008E 0.31". Without trimmed() the
            // split at ' ' would give three parts instead of two.
            const QStringList parts = stop.trimmed().split(' ');
            ASSERT_EQ(parts.size(), 2);
            // Parsed as hexadecimal, then made opaque: "69008E" becomes 0xFF69008E, the form the
            // presets store.
            colors.push_back(0xFF000000u | parts[0].toUInt(nullptr, 16));
            positions.push_back(parts[1].toFloat());
        }
        EXPECT_EQ(env.m_gradientPresets[i].colors, colors);
        EXPECT_EQ(env.m_gradientPresets[i].positions, positions);
    }
}

TEST_F(EnvTest, EveryPaletteColourIsExact)
{
    const char* const themeRows[6] = {
        "FFFFFF 000000 EEECE1 1F497D 4F81BD C0504D 9BBB59 8064A2 4BACC6 F79646",
        "F2F2F2 7F7F7F DDD9C3 C6D9F0 DBE5F1 F2DCDB EBF1DD E5E0EC DBEEF3 FDEADA",
        "D8D8D8 595959 C4BD97 8DB3E2 B8CCE4 E5B9B7 D7E3BC CCC1D9 B7DDE8 FBD5B5",
        "BFBFBF 3F3F3F 938953 548DD4 95B3D7 D99694 C2D69B B2A2C7 92CDDC FAC08F",
        "A5A5A5 262626 494429 17365D 366092 953734 76923C 5F497A 31859B E36C09",
        "7F7F7F 0C0C0C 1D1B10 0F243E 244061 632423 4F6128 3F3151 205867 984806",
    };
    const CEnvParam& env = Env();
    for (int row = 0; row < 6; ++row) {
        const QStringList colours = QString::fromLatin1(themeRows[row]).split(' ');
        ASSERT_EQ(colours.size(), 10);
        for (int column = 0; column < 10; ++column) {
            SCOPED_TRACE(testing::Message() << row << ',' << column);
            // The palette is stored row after row. Row 1, column 3 is index 13; its text C6D9F0
            // becomes 0xF0D9C6, because the conversion swaps red and blue.
            EXPECT_EQ(env.m_themeColors[row * 10 + column], ColorRefFromRgb(colours[column].toUInt(nullptr, 16)));
        }
    }
    const uint32_t standard[10] = {0xC00000, 0xFF0000, 0xFFC000, 0xFFFF00, 0x92D050,
                                   0x00B050, 0x00B0F0, 0x0070C0, 0x002060, 0x7030A0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(env.m_standardColors[i], ColorRefFromRgb(standard[i])) << i;
    EXPECT_EQ(env.m_pageBackground, ColorRefFromRgb(0xFFFFFF));
}

TEST_F(EnvTest, RenameMapRecordsReplacesAndFinds)
{
    CEnvParam& env = Env();
    EXPECT_EQ(env.FindImageRename("A"), "");
    // The new name comes first and the old one second; lookups go from old to new.
    env.AddImageRename("B", "A");
    EXPECT_EQ(env.FindImageRename("A"), "B");
    // A new name has only one old name at a time. Recording B again for C replaces the pair, so A
    // is no longer found.
    env.AddImageRename("B", "C");
    EXPECT_EQ(env.FindImageRename("A"), "");
    EXPECT_EQ(env.FindImageRename("C"), "B");
    env.AddImageRename("D", "E");
    EXPECT_EQ(env.FindImageRename("E"), "D");
    // Lookup is case-sensitive: E is known, e is not.
    EXPECT_EQ(env.FindImageRename("e"), "");
}

TEST_F(EnvTest, RenameMapStaysParallelAfterPlacedStreamNames)
{
    CEnvParam& env = Env();
    // This records a stream name that has no old name. The pair added next must still match up,
    // and looking up an empty old name must not return the placed name.
    EXPECT_EQ(env.CheckAndAddStreamName("~midshadowimage.~png"), 0);
    env.AddImageRename("s1.jpg", "old.jpg");
    EXPECT_EQ(env.FindImageRename("old.jpg"), "s1.jpg");
    EXPECT_EQ(env.FindImageRename(""), "");
}

TEST_F(EnvTest, CheckAndAddStreamName)
{
    CEnvParam& env = Env();
    // An empty name is not recorded, yet gives 0 just like a new name. The result 1 means the name
    // was already there, and it is not stored twice.
    EXPECT_EQ(env.CheckAndAddStreamName(""), 0);
    EXPECT_TRUE(env.m_streamNames.empty());
    EXPECT_EQ(env.CheckAndAddStreamName("~midshadowimage.~png"), 0);
    EXPECT_EQ(env.CheckAndAddStreamName("~midshadowimage.~png"), 1);
    EXPECT_EQ(env.m_streamNames.size(), 1u);
}

TEST_F(EnvTest, ColorSwatches)
{
    CEnvParam& env = Env();
    QList<QImage> images;
    // Set 2 draws the recent colours. With none recorded the call returns 0 and the list stays
    // empty.
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 2, 16, 16), 0);
    EXPECT_TRUE(images.isEmpty());
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 0, 16, 16), 1);
    EXPECT_EQ(images.size(), 60);
    // The list is replaced, not appended to: 10 images remain, not 70.
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 1, 16, 16), 1);
    ASSERT_EQ(images.size(), 10);
    // Inside the swatch: standard colour 0 (C00000) in the first, 7030A0 in the last.
    EXPECT_EQ(images[0].pixel(6, 6), 0xFFC00000u);
    // pixel() returns 0xAARRGGBB, so reading 7030A0 in that order also shows that the stored
    // red-low colour was converted before drawing.
    EXPECT_EQ(images[9].pixel(6, 6), 0xFF7030A0u);
    // Outside it the bitmap stays transparent white.
    EXPECT_EQ(images[9].pixel(0, 0), 0x00FFFFFFu);
    // The grey outline of the rectangle 2, 2, width - 6, height - 6 lies on
    // both its edges; the colour fills what is inside.
    for (const QPoint& edge : {QPoint(2, 2), QPoint(12, 2), QPoint(2, 12), QPoint(12, 12), QPoint(7, 12)})
        EXPECT_EQ(images[0].pixel(edge), 0xFFC5C5C5u) << edge.x() << ',' << edge.y();
    // With 16 by 16 pixels the outline runs from 2 to 12, since 16 - 6 = 10. The fill therefore
    // covers 3 to 11, and 13 lies outside.
    EXPECT_EQ(images[0].pixel(3, 3), 0xFFC00000u);
    EXPECT_EQ(images[0].pixel(11, 11), 0xFFC00000u);
    EXPECT_EQ(images[0].pixel(13, 13), 0x00FFFFFFu);
    // An unknown set number and a zero width are both refused with 0.
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 3, 16, 16), 0);
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 0, 0, 16), 0);
    env.m_recentColors[0] = ColorRefFromRgb(0x123456);
    // The count decides how many recent colours are drawn, so setting the colour alone would still
    // give no image.
    env.m_recentColorCount = 1;
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 2, 16, 16), 1);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].pixel(6, 6), 0xFF123456u);
}

TEST_F(EnvTest, AChosenPageBackgroundIsTakenOnce)
{
    CEnvParam& env = Env();
    EXPECT_FALSE(env.TakePageBackgroundChoice());
    env.ChoosePageBackground(ColorRefFromRgb(0x336699));
    EXPECT_EQ(env.m_pageBackground, ColorRefFromRgb(0x336699));
    // Taking the choice clears it, so the second call returns false. The colour itself is kept.
    EXPECT_TRUE(env.TakePageBackgroundChoice());
    EXPECT_FALSE(env.TakePageBackgroundChoice());
    // The page shown only tells its colour: nothing to take.
    env.ShowPageBackground(ColorRefFromRgb(0x112233));
    EXPECT_EQ(env.m_pageBackground, ColorRefFromRgb(0x112233));
    EXPECT_FALSE(env.TakePageBackgroundChoice());
}

TEST_F(EnvTest, TogglesFlipTheirSwitchesBothWays)
{
    CEnvParam& env = Env();
    env.m_rotateAll = 0;
    env.m_calendarParam.verticalMonthLetters = 0;
    // With true, the month letters take the new value of the switch instead of flipping on their
    // own. The steps give rotate 1, 0, 1 and letters 0, 0, 1; an independent flip would already
    // have given 1 at the second step.
    env.ToggleRotateAll(false);
    EXPECT_EQ(env.m_rotateAll, 1);
    EXPECT_EQ(env.m_calendarParam.verticalMonthLetters, 0);
    env.ToggleRotateAll(true);
    EXPECT_EQ(env.m_rotateAll, 0);
    EXPECT_EQ(env.m_calendarParam.verticalMonthLetters, 0);
    env.ToggleRotateAll(true);
    EXPECT_EQ(env.m_calendarParam.verticalMonthLetters, 1);
    // Unset direction becomes horizontal, then vertical and back.
    env.m_textDirection = 0;
    for (int expected : {1, 2, 1}) {
        env.ToggleTextDirection();
        EXPECT_EQ(env.m_textDirection, expected);
    }
    env.m_useGrid = 1;
    env.ToggleGrid();
    EXPECT_EQ(env.m_useGrid, 0);
    env.ToggleGrid();
    EXPECT_EQ(env.m_useGrid, 1);
    env.m_fullScreenPreview = 0;
    // The return value is the state after the flip, not the one before it.
    EXPECT_TRUE(env.ToggleFullScreenPreview());
    EXPECT_FALSE(env.ToggleFullScreenPreview());
}

TEST_F(EnvTest, MarkChangeSetsOneFlagAndCalendarMarksOnlyTheFirstCount)
{
    CEnvParam& env = Env();
    env.ClearChangeFlags();
    env.MarkChange(ChangeBold);
    for (int i = 0; i < kChangeFlagCount; ++i)
        EXPECT_EQ(env.m_changeFlags[size_t(i)], i == ChangeBold ? 1 : 0) << i;
    env.ClearChangeFlags();
    EXPECT_EQ(std::count(env.m_changeFlags.begin(), env.m_changeFlags.end(), 0), kChangeFlagCount);
    env.m_calendarParam.changed.fill(0);
    // Marks indices 0 to 19; anything from 20 on must keep its 0.
    env.MarkCalendarParamsChanged(20);
    for (size_t i = 0; i < env.m_calendarParam.changed.size(); ++i)
        EXPECT_EQ(env.m_calendarParam.changed[i], i < 20 ? 1 : 0) << i;
}

TEST_F(EnvTest, AServiceIsForgottenOnlyByWhoeverIsStillInstalled)
{
    CEnvParam& env = Env();
    // These addresses are made up and point to no object. The setters and forget calls may
    // therefore only store and compare them; following one would crash the test.
    auto* older = reinterpret_cast<CFolvexDoc*>(0x1000);
    auto* newer = reinterpret_cast<CFolvexDoc*>(0x2000);
    env.SetDocument(newer);
    env.ForgetDocument(older); // a late destructor of the replaced document
    EXPECT_EQ(env.m_pDocument, newer);
    env.ForgetDocument(newer);
    EXPECT_EQ(env.m_pDocument, nullptr);
    auto* view = reinterpret_cast<CFolvexView*>(0x3000);
    env.SetMainView(view);
    // Forgetting a view that is not the installed one changes nothing, the same rule as for the
    // document.
    env.ForgetMainView(reinterpret_cast<CFolvexView*>(0x4000));
    EXPECT_EQ(env.m_pMainView, view);
    env.ForgetMainView(view);
    EXPECT_EQ(env.m_pMainView, nullptr);
}

} // namespace
