#include "document/CEnvParam.h"
#include "document/CFontstyle.h"

#include "platform/AppPaths.h"
#include "platform/Gbk.h"

#include <gtest/gtest.h>

namespace {

class EnvTest : public testing::Test {
protected:
    void SetUp() override { Env().ResetToConstructed(); }
    void TearDown() override { Env().ResetToConstructed(); }
};

TEST_F(EnvTest, FreshObjectHoldsTheDefaultsOthersRelyOn)
{
    CEnvParam& env = Env();
    EXPECT_EQ(env.m_undoDepth, 5);
    EXPECT_EQ(env.m_undoCount, 5);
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
    EXPECT_TRUE(env.m_startFolder.endsWith('/'));
    EXPECT_TRUE(env.m_programFolder.endsWith('/'));
    EXPECT_EQ(env.m_tempFolder, platform::paths::PrivateTempDir() + '/');
    EXPECT_FALSE(env.m_loadFailed);
    EXPECT_EQ(&env.m_loadFailed, &env.m_progress.failed);
    EXPECT_EQ(env.m_pDocument, nullptr);
    EXPECT_EQ(env.m_pMainView, nullptr);
    ASSERT_NE(env.m_pCurrentStyle, nullptr);
    EXPECT_EQ(env.m_pCurrentStyle->FaceName(), platform::Gbk("宋体"));
}

TEST_F(EnvTest, ADynamicallyCreatedObjectHasItsOwnStyle)
{
    std::unique_ptr<platform::Serializable> made(CEnvParam::kClassInfo.create());
    auto* env = dynamic_cast<CEnvParam*>(made.get());
    ASSERT_NE(env, nullptr);
    ASSERT_NE(env->m_pCurrentStyle, nullptr);
    EXPECT_NE(env->m_pCurrentStyle, Env().m_pCurrentStyle);
}

TEST_F(EnvTest, ResetToConstructedUndoesChanges)
{
    CEnvParam& env = Env();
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
    EXPECT_EQ(env.m_themeColors[59], 0x064898u);     // RGB 984806
    EXPECT_EQ(env.m_standardColors[5], 0x50B000u);   // RGB 00B050, default line colour
    EXPECT_EQ(env.m_standardColors[7], 0xC07000u);   // RGB 0070C0, default fill colour
    EXPECT_EQ(env.m_lookBackground, 0xD8C7BCu);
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
        ASSERT_EQ(p.colors.size(), stopCounts[i]);
        ASSERT_EQ(p.positions.size(), p.colors.size());
        EXPECT_EQ(p.positions.front(), 0.0f);
        EXPECT_EQ(p.positions.back(), 1.0f);
        for (uint32_t c : p.colors)
            EXPECT_EQ(c >> 24, 0xFFu);
    }
    EXPECT_EQ(env.m_gradientPresets[0].colors[1], 0xFF69008Eu);
    EXPECT_EQ(env.m_gradientPresets[0].positions[1], 0.31f);
    EXPECT_EQ(env.m_gradientPresets[11].colors[7], 0xFF096CD1u);
    EXPECT_EQ(env.m_gradientPresets[11].positions[7], 0.9f);
    EXPECT_EQ(env.m_gradientPresets[23].colors[7], 0xFF0046FEu);
}

TEST_F(EnvTest, RenameMapRecordsReplacesAndFinds)
{
    CEnvParam& env = Env();
    EXPECT_EQ(env.FindImageRename("A"), "");
    env.AddImageRename("B", "A");
    EXPECT_EQ(env.FindImageRename("A"), "B");
    env.AddImageRename("B", "C");
    EXPECT_EQ(env.FindImageRename("A"), "");
    EXPECT_EQ(env.FindImageRename("C"), "B");
    env.AddImageRename("D", "E");
    EXPECT_EQ(env.FindImageRename("E"), "D");
    EXPECT_EQ(env.FindImageRename("e"), "");
}

TEST_F(EnvTest, RenameMapStaysParallelAfterPlacedStreamNames)
{
    CEnvParam& env = Env();
    EXPECT_EQ(env.CheckAndAddStreamName("~midshadowimage.~png"), 0);
    env.AddImageRename("s1.jpg", "old.jpg");
    EXPECT_EQ(env.FindImageRename("old.jpg"), "s1.jpg");
    EXPECT_EQ(env.FindImageRename(""), "");
}

TEST_F(EnvTest, CheckAndAddStreamName)
{
    CEnvParam& env = Env();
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
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 2, 16, 16), 0);
    EXPECT_TRUE(images.isEmpty());
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 0, 16, 16), 1);
    EXPECT_EQ(images.size(), 60);
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 1, 16, 16), 1);
    ASSERT_EQ(images.size(), 10);
    // Inside the swatch: standard colour 0 (C00000) in the first, 7030A0 in the last.
    EXPECT_EQ(images[0].pixel(6, 6), 0xFFC00000u);
    EXPECT_EQ(images[9].pixel(6, 6), 0xFF7030A0u);
    // Outside it the bitmap stays transparent white.
    EXPECT_EQ(images[9].pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 3, 16, 16), 0);
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 0, 0, 16), 0);
    env.m_recentColors[0] = ColorRefFromRgb(0x123456);
    env.m_recentColorCount = 1;
    EXPECT_EQ(env.MakeColorSwatchImages(&images, 2, 16, 16), 1);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].pixel(6, 6), 0xFF123456u);
}

} // namespace
