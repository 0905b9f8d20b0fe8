/*
 * Checks the album type table and the helpers that work on type names. The first two tests compare
 * the built-in entries and the custom entry field by field. The rest cover the folder name made
 * from a template set number and a type name, and the binding rules. Type names are held as GBK
 * bytes, so the tests convert literals with platform::Gbk on the way in and FromGbk on the way
 * out.
 */
#include "LibraryFixtures.h"

#include "library/AlbumTypes.h"

using namespace velmora::test;

TEST(AlbumTypes, BuiltInListInItsOrder)
{
    // The list starts with one blank entry. The expected names leave no room for it, so filling
    // has to replace the content, not append to it.
    AlbumTypeList list{tagALBUMTYPE{}};
    FillDefaultAlbumTypes(list);
    EXPECT_EQ(names(list), "12寸竖装相册;12寸横装相册;10寸方形相册;8寸竖装相册;8寸横装相册;8寸台历;6寸台历;A3海报;");
    struct Row {
        float w, h;
        int widening, spine, pages, price, spreadEdit, single, binding, changeable, butterfly;
    };
    // Rows stand in list order, and the index also serves as the expected displayOrder. A new
    // built-in type needs a row here, its name in the string above and a higher loop bound.
    const Row rows[] = {
        {210, 297, 16, 10, 20, 168, 0, 0, 1, 1, 1}, {290, 210, 16, 10, 20, 168, 1, 0, 2, 1, 0},
        {210, 210, 16, 10, 20, 168, 0, 0, 1, 1, 1}, {145, 210, 16, 10, 22, 98, 0, 0, 1, 1, 1},
        {210, 145, 16, 10, 22, 98, 0, 0, 1, 1, 1},  {210, 150, 0, 0, 7, 98, 0, 1, 1, 0, 1},
        {155, 110, 0, 0, 7, 98, 0, 1, 1, 0, 1},     {297, 420, 0, 0, 1, 98, 0, 1, 1, 0, 1},
    };
    for (size_t i = 0; i < 8; ++i) {
        const tagALBUMTYPE& t = list[i];
        const Row& r = rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(t.pageWidth, r.w);
        EXPECT_EQ(t.pageHeight, r.h);
        EXPECT_EQ(t.coverWidening, r.widening);
        EXPECT_EQ(t.spineThickness, r.spine);
        EXPECT_EQ(t.basePageCount, r.pages);
        EXPECT_EQ(t.basePrice, r.price);
        EXPECT_EQ(t.spreadEditAllowed, r.spreadEdit);
        EXPECT_EQ(t.singlePage, r.single);
        EXPECT_EQ(t.binding, r.binding);
        EXPECT_EQ(t.displayOrder, int(i));
        EXPECT_EQ(t.bindingChangeable, r.changeable);
        EXPECT_EQ(t.butterflyAllowed, r.butterfly);
        EXPECT_EQ(t.reservedWidth, 60);
        EXPECT_EQ(t.reservedHeight, 20);
        EXPECT_EQ(t.softCoverAllowance, 3);
        EXPECT_EQ(t.dpiX, 300.0f);
        EXPECT_EQ(t.dpiY, 300.0f);
        EXPECT_EQ(t.builtIn, 1);
        EXPECT_EQ(t.sizeEditable, 0);
        EXPECT_TRUE(t.iconFile.empty());
    }
    EXPECT_EQ(platform::FromGbk(list[7].description),
              QString::fromUtf8(
                  "用于制作海报、个人挂历等，版面大方，可采用多张照片布置\r\n可以定义任意的页数，一般海报为一张。"));
}

TEST(AlbumTypes, CustomEntryIsOfferedAfterTheTypesBeforeIt)
{
    // Eight types come before it (displayOrder 0 to 7), so the custom entry gets 8.
    const tagALBUMTYPE t = MakeCustomAlbumType(8);
    EXPECT_EQ(platform::FromGbk(t.name), QString::fromUtf8("自定义画册"));
    EXPECT_EQ(t.displayOrder, 8);
    EXPECT_EQ(t.spineThickness, 2);
    EXPECT_EQ(t.basePageCount, 1);
    EXPECT_EQ(t.singlePage, 1);
    EXPECT_EQ(t.sizeEditable, 1);
    EXPECT_EQ(t.builtIn, 0);
    EXPECT_EQ(t.bindingChangeable, 1);
    EXPECT_TRUE(platform::FromGbk(t.description).startsWith(QString::fromUtf8("用户可以自定义画册的款式和规格")));
}

TEST(AlbumTypes, TemplateSetNamesAreOneSafeFolderName)
{
    struct Case {
        int set;
        const char* type;
        const char* expected;
    };
    // Sets 2 to 11 give the numbered style names, one lower than the set: 2 gives 1 and 11 gives
    // 10. Outside that range the type name is used, with each slash or backslash turned into "_".
    // A name that is empty, "." or ".." becomes a single "_", while "..." stays.
    const Case cases[] = {
        {1, "8寸台历", "8寸台历"},
        {0, "8寸台历", "8寸台历"},
        {2, "8寸台历", "风格模板1"},
        {11, "8寸台历", "风格模板10"},
        {12, "8寸台历", "8寸台历"},
        {1, "..", "_"},
        {1, ".", "_"},
        {1, "", "_"},
        {1, "a/../b", "a_.._b"},
        {1, "..\\..\\etc", ".._.._etc"},
        {1, "...", "..."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FromGbk(GetTemplateSetName(c.set, platform::Gbk(c.type))), QString::fromUtf8(c.expected))
            << c.set << " " << c.type;

    // A double-byte character whose second byte is '\' stays whole.
    const std::string name = platform::Gbk("淺色");
    // Guards the premise of the sample: without a backslash as second byte, the next check would
    // prove nothing.
    ASSERT_EQ(name[1], '\\');
    EXPECT_EQ(SafeFolderName(name), name);
}

TEST(AlbumTypes, CalendarsAndPostersHaveNoBinding)
{
    EXPECT_TRUE(IsUnboundTypeName(platform::Gbk("8寸台历")));
    EXPECT_TRUE(IsUnboundTypeName(platform::Gbk("A3海报")));
    EXPECT_FALSE(IsUnboundTypeName(platform::Gbk("12寸竖装相册")));
    EXPECT_EQ(BindingName(BindingHardShell), QString::fromUtf8("硬壳精装"));
    EXPECT_EQ(BindingName(BindingOther), QString::fromUtf8("其它装订"));
    EXPECT_TRUE(BindingName(BindingNone).isEmpty());
}
