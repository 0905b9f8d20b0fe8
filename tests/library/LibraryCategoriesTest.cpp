/*
 * Covers how library categories are built and which folder each one leads to. Lines of
 * Resource.ini and the remembered user folders go into LibraryCategories, which keeps one list per
 * kind. PlaceOf then takes a kind, a category index and the page context and gives the folder with
 * its picture mode and flags. The tests follow that path from single lines, through whole lists
 * and the file on disk, to the resulting places.
 */
#include "LibraryFixtures.h"

#include "document/CEnvParam.h"
#include "library/LibraryCategories.h"
#include "library/LibraryFolders.h"
#include "platform/AppPaths.h"
#include "platform/Gbk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::Gbk;

// Prints each entry as name=folder; in UTF-8, so one string comparison checks content, order and
// count. An entry with neither name nor folder shows up as "=;".
std::string shown(const std::vector<LibraryCategory>& list)
{
    std::string out;
    for (const LibraryCategory& c : list)
        out += platform::FromGbk(c.name).toStdString() + "=" + platform::FromGbk(c.folder).toStdString() + ";";
    return out;
}

TEST(LibraryCategories, ResourceLinesTable)
{
    struct Case {
        const char* line;
        const char* expected; // the categories after the line, "" when it adds none
    };
    // The first field is the name and the second the folder. With no second field the folder is
    // "standard", but a present, empty one stays empty: "a," gives "a=". A line whose name is
    // "standard" adds nothing.
    const Case cases[] = {
        {"menuillus=花边,flowers,2024/01/02", "花边=flowers;"},
        {"menuillus=花边", "花边=standard;"},
        {"menuillus=standard,ignored,2024/01/02", ""},
        {"menuillus=a,b", "a=b;"},
        {"menuillus=a,", "a=;"},
        // Only a line that starts with the key and "=".
        {"xmenuillus=a,b,c", ""},
        {"menuillusion=a,b,c", ""},
        {"menumask=menuillus,b,c", ""},
        {"menuillus", ""},
    };
    for (const Case& c : cases) {
        std::vector<LibraryCategory> list;
        LibraryCategories::AddResourceCategory(Gbk(c.line), "menuillus", list);
        EXPECT_EQ(shown(list), c.expected) << c.line;
    }
}

TEST(LibraryCategories, ListsHoldBuiltInDownloadedAndUserEntriesInFileOrder)
{
    std::array<std::string, 7> remembered;
    // A different value in each slot shows which slot a list reads: kind 2 takes /r1, kind 4 takes
    // /r6.
    for (size_t i = 0; i < remembered.size(); ++i)
        remembered[i] = "/r" + std::to_string(i);
    LibraryCategories c;
    // The menumask line stands between two menuillus lines to show that lines are sorted by key
    // while file order is kept within a kind.
    c.Load({Gbk("menuillus=第一,one,2024/01/01"), Gbk("menumask=蒙板,m,2024/01/01"),
            Gbk("menuillus=第二,two,2024/01/01")},
           remembered);
    EXPECT_EQ(shown(c.Of(2)), "基本插图=standard;第一=one;第二=two;用户插图...=/r1;");
    EXPECT_EQ(shown(c.Of(3)), "基本蒙板=standard;蒙板=m;用户蒙板...=/r2;");
    EXPECT_EQ(shown(c.Of(4)), "基本背景=standard;用户背景=/r6;");
    EXPECT_EQ(shown(c.Of(8)), "基本镶边=standard;用户镶边...=/r3;");
    EXPECT_EQ(shown(c.Of(9)), "基本模板=standard;用户模板=/r5;");
    // "其它位置..." keeps the picked folder over a rebuild; index 5 has no name.
    EXPECT_EQ(shown(c.Of(6)), "本地样册=;基本模板=standard;用户模板=用户模板;网站样册=;其它位置...=/r4;=;");
    EXPECT_TRUE(c.Of(1).empty());
    EXPECT_EQ(c.Current(6), LibraryCategories::kAllLayouts);
    // The selection is kept as an index, not as an entry. Entry 1 was a downloaded category; after
    // a reload without resource lines that category is gone, yet Current still gives 1.
    c.SetCurrent(2, 1);
    c.Load({}, remembered);
    EXPECT_EQ(c.Current(2), 1);
}

TEST(LibraryCategories, ResourceIniOfTheUserIsRead)
{
    QDir().mkpath(platform::paths::UserDataDir());
    const QString ini = platform::paths::UserDataDir() + QStringLiteral("/Resource.ini");
    // Written as GBK with CR LF line ends, like a real ini file. The bare name "x" checked below
    // shows that the line end does not become part of the last field.
    velmora::test::writeFile(ini, platform::Gbk("menuboundary=金边,gold,2024/05/06\r\nmenuillus=x\r\n").c_str());
    LibraryCategories c;
    c.LoadFromFiles();
    // Removed before the checks, so a failing one can't leave the file behind for other tests that
    // use the same user data folder.
    QFile::remove(ini);
    EXPECT_EQ(c.Of(8)[1].name, Gbk("金边"));
    EXPECT_EQ(c.Of(8)[1].folder, "gold");
    EXPECT_EQ(c.Of(2)[1].name, "x");
}

TEST(LibraryFolders, OrientationAtTheRatioBoundaries)
{
    struct Case {
        float width, height;
        const char* folder;
    };
    // The ratio of height to width decides, and both limits count as square: 270/300 = 0.9 and
    // 330/300 = 1.1 are square, 269 is landscape and 331 is portrait. A width of 0 gives the
    // square folder.
    const Case cases[] = {
        {300, 269, "横型模板"}, {300, 270, "方型模板"}, {300, 300, "方型模板"},
        {300, 330, "方型模板"}, {300, 331, "竖型模板"}, {0, 100, "方型模板"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(library_folders::OrientationFolder(c.width, c.height), QString::fromUtf8(c.folder))
            << c.width << "x" << c.height;
}

class LibraryPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Env().m_programFolder;
        Env().m_programFolder = program.path() + QLatin1Char('/');
        std::array<std::string, 7> remembered;
        remembered[RememberedClipArt] = platform::LocalPathToStored(user.path());
        // With the built-in entry at 0 and the user's at the end, the kind 2 indexes are: 1 the
        // download, 2 the one with "../" in its folder, 3 the user's folder set above.
        categories.Load({Gbk("menuillus=下载,dl,2024/01/01"), Gbk("menuillus=坏,../../etc,2024/01/01"),
                         Gbk("menuphototemplate=新,fresh,2024/01/01")},
                        remembered);
        context.photoFolder = QStringLiteral("/photos");
        context.templateSetName = Gbk("对开册");
        context.pageWidth = 300;
        context.pageHeight = 300;
    }
    void TearDown() override
    {
        Env().m_programFolder = saved;
        // The test creates folders here. A leftover illus/dl would change the expected folder for
        // kind 2, category 1 on the next run.
        QDir(platform::paths::UserDataDir()).removeRecursively();
    }

    QTemporaryDir program, user;
    QString saved;
    LibraryCategories categories;
    library_folders::Context context;
};

TEST_F(LibraryPlaces, FoldersAndPictureModesOfEveryKind)
{
    const QString p = program.path();
    const QString data = platform::paths::UserDataDir();
    struct Case {
        int kind, category;
        QString folder;
        int pictureMode;
        bool deletable, create;
    };
    // In these rows create is set exactly where the folder lies under the user's data, since it
    // may not exist yet. Kind 2, category 1 gives the installation's folder only because the user
    // has no copy at this point, so the table has to run before one is made below. Categories 10
    // and 13 of kind 6 use the page shape: 300 x 300 leads to the square templates.
    const Case cases[] = {
        {1, 0, "/photos", 0, false, false},
        {2, 0, p + "/illus/standard", 1, false, false},
        {2, 1, p + "/illus/dl", 2, false, false},
        {2, 2, QString(), 2, false, false}, // leads out of the library: nothing listed
        {2, 3, user.path(), 2, false, false},
        {3, 0, p + "/mask/standard", 1, false, false},
        {8, 0, p + "/boundary/standard", 2, false, false},
        {9, 1, data + "/phototemplate/fresh", 2, false, true},
        {4, 0, p + "/background/standard", 0, false, false},
        {6, 0, p + "/template/对开册", 2, true, false},
        {6, 1, data + "/template/对开册/standard", 2, false, true},
        {6, 2, data + "/template/对开册/用户模板", 2, true, true},
        {6, 10, p + "/template/方型模板", 2, false, false},
        {6, 13, p + "/template/方型模板", 2, false, false},
    };
    for (const Case& c : cases) {
        const library_folders::Place place = library_folders::PlaceOf(c.kind, c.category, categories, context);
        EXPECT_EQ(place.folder, c.folder) << c.kind << "/" << c.category;
        EXPECT_EQ(place.pictureMode, c.pictureMode) << c.kind << "/" << c.category;
        EXPECT_EQ(place.deletable, c.deletable) << c.kind << "/" << c.category;
        EXPECT_EQ(place.create, c.create) << c.kind << "/" << c.category;
        EXPECT_EQ(place.paneCategory, c.category);
    }
    // A downloaded copy in the user's folder is listed instead of the installation's.
    QDir().mkpath(data + "/illus/dl");
    EXPECT_EQ(library_folders::PlaceOf(2, 1, categories, context).folder, data + "/illus/dl");
}

} // namespace
