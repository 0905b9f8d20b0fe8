/*
 * Checks the font enumerator and the two combo boxes filled from it against a made-up font list,
 * so that the results do not depend on the fonts of the machine. Each test builds the list, runs
 * the enumerator's Initialize, then reads its records or hands them to a combo box. The combo
 * boxes take the current face or size from the global Env().m_pCurrentStyle, which outlives a
 * test, so it is set before each Initialize that reads it.
 */
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "platform/Gbk.h"
#include "app/ui/CWizFontNamesComboBox.h"
#include "app/ui/CWizFontSizesComboBox.h"
#include "app/CWizFontsEnumerator.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// A font list given by the test: faces under scripts, and styles per face.
class FakeFonts : public FontSystem {
public:
    std::vector<Face> faces;
    std::map<QString, std::vector<Style>> styles;
    int dpi = 96;
    std::vector<Face> Faces() const override { return faces; }
    std::vector<Style> Styles(const QString& face) const override
    {
        const auto it = styles.find(face);
        // A face without an entry simply has no styles: 宋体 and Zeta are listed in Sample but would
        // take this path.
        return it == styles.end() ? std::vector<Style>{} : it->second;
    }
    int ScreenDpiY() const override { return dpi; }
};

// Seven entries make five records, since 宋体 and Arial come twice. Records keep the order of first
// appearance, so the indices used below are 0 宋体, 1 Arial, 2 @宋体, 3 Fixedsys and 4 Zeta; moving an
// entry shifts them.
FakeFonts Sample()
{
    constexpr int TrueType = FontSystem::TrueType, Raster = FontSystem::Raster;
    FakeFonts f;
    f.faces = {{"宋体", "Simplified Chinese", TrueType}, {"Arial", "Latin", TrueType},
               {"宋体", "Latin", TrueType},              {"@宋体", "Simplified Chinese", TrueType},
               {"Fixedsys", "Latin", Raster},           {"Arial", "Cyrillic", TrueType},
               {"Zeta", "", TrueType}};
    // 13 and 16 pixels with 3 pixels of internal leading, and a bold style.
    f.styles["Fixedsys"] = {{Raster, false, 400, 13, 3}, {Raster, false, 400, 16, 3}, {Raster, true, 700, 16, 3}};
    // Arial gets an italic and a bold style but no upright one of normal weight, so its regular
    // flag has to stay 0 after enumeration.
    f.styles["Arial"] = {{TrueType, true, 400}, {TrueType, false, 700}};
    return f;
}

TEST(FontPickers, EnumeratorListsEachFaceOnceWithItsScripts)
{
    const FakeFonts fonts = Sample();
    CWizFontsEnumerator e(fonts);
    e.Initialize();
    ASSERT_EQ(e.m_fonts.size(), 5u);
    EXPECT_EQ(e.m_fonts[0].m_name, QStringLiteral("宋体"));
    EXPECT_EQ(e.m_fonts[0].m_scripts, (QStringList{"Simplified Chinese", "Latin"}));
    EXPECT_EQ(e.m_fonts[1].m_scripts, (QStringList{"Latin", "Cyrillic"}));
    EXPECT_TRUE(e.m_fonts[4].m_scripts.isEmpty()) << "empty script names are not stored";
}

TEST(FontPickers, RasterSizesAtTheScreenResolutionAndStandardSizesOtherwise)
{
    FakeFonts fonts = Sample();
    CWizFontsEnumerator e(fonts);
    e.Initialize();
    std::vector<uint16_t> sizes;
    e.m_fonts[1].GetFontSizes(sizes, fonts); // Arial
    EXPECT_EQ(sizes, CWizFontsEnumerator::StandardSizes());
    EXPECT_EQ(sizes.size(), 16u);
    EXPECT_EQ(e.m_fonts[1].m_enumerated, 0) << "a TrueType face needs no enumeration for its sizes";

    CWizFontsEnumerator::Font& raster = e.m_fonts[3];
    raster.GetFontSizes(sizes, fonts);
    // The leading comes off the height before the conversion: (16-3)*72/96 = 9.75 rounds to 10.
    // Both 16 pixel styles give 10, and the list keeps the duplicate.
    EXPECT_EQ(sizes, (std::vector<uint16_t>{8, 10, 10})) << "(13-3)*72/96 = 7.5 rounds to 8";
    EXPECT_EQ(raster.m_enumerated, 1);
    EXPECT_TRUE(raster.m_hasRegular && raster.m_hasBold && raster.m_hasItalic);

    e.m_fonts[1].EnumSizesAndStyles(fonts);
    EXPECT_EQ(e.m_fonts[1].m_hasRegular, 0);
    EXPECT_EQ(e.m_fonts[1].m_hasItalic, 1);
    EXPECT_EQ(e.m_fonts[1].m_hasBold, 1);
}

TEST(FontPickers, NamesInByteOrderWithoutVerticalFacesAndTheCurrentFaceSelected)
{
    const FakeFonts fonts = Sample();
    CWizFontsEnumerator e(fonts);
    e.Initialize();
    Env().m_pCurrentStyle->SetFaceName(platform::Gbk("宋体"));
    CWizFontNamesComboBox names;
    names.Initialize(e);
    QStringList listed;
    for (int i = 0; i < names.count(); ++i)
        listed << names.itemText(i);
    // GBK bytes: Latin letters before the double-byte Chinese names.
    EXPECT_EQ(listed, (QStringList{"Arial", "Fixedsys", "Zeta", "宋体"}));
    // Five names for four items: @宋体 is kept here but not listed, so an item's row is no index
    // into the records.
    EXPECT_EQ(names.m_faceNames.size(), 5u) << "every record keeps its name";
    EXPECT_EQ(names.currentText(), QStringLiteral("宋体"));
    ASSERT_NE(names.GetSelectedFont(e), nullptr);
    EXPECT_EQ(names.GetSelectedFont(e)->m_name, QStringLiteral("宋体"));

    // A face that is not installed: no item, the edit field still names it.
    Env().m_pCurrentStyle->SetFaceName(platform::Gbk("楷体"));
    names.Initialize(e);
    EXPECT_EQ(names.currentIndex(), -1);
    EXPECT_EQ(names.currentText(), QStringLiteral("楷体"));
    EXPECT_EQ(names.GetSelectedFont(e), nullptr);
}

TEST(FontPickers, SizeListSelectsTheCurrentSize)
{
    FakeFonts fonts = Sample();
    CWizFontsEnumerator e(fonts);
    e.Initialize();
    CWizFontSizesComboBox sizes;
    struct Case {
        int size;
        int index;
        const char* text;
    };
    // "1" matches "10" first after the first item; 8 and 0 find "8" on the wrap.
    for (const Case& c : {Case{0, 0, "8"}, Case{8, 0, "8"}, Case{20, 8, "20"}, Case{1, 2, "1"}, Case{50, -1, "50"}}) {
        Env().m_pCurrentStyle->m_font.lfHeight = c.size;
        // The same combo box is filled for each case, so the count of 16 also shows that
        // Initialize replaces the old items.
        sizes.Initialize(e.m_fonts[1], fonts);
        EXPECT_EQ(sizes.count(), 16);
        EXPECT_EQ(sizes.currentIndex(), c.index) << c.size;
        EXPECT_EQ(sizes.currentText(), QString::fromLatin1(c.text)) << c.size;
    }
    EXPECT_EQ(sizes.itemData(15).toInt(), 72);
}

} // namespace
