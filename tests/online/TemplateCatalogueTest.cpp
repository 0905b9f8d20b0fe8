/*
 * Builds small template folders, database rows and album files, and checks how TemplateCatalogue
 * joins them into one list and finds an icon for an entry. The fixture fills a user folder, an
 * installed folder and the TEMPLATE table; its catalogue() scans the folders first and then merges
 * the rows, since a row for a template found locally must not add a second entry. The byte helpers
 * spell out the file formats by hand, so that writer and reader are not just checked against each
 * other. The icon tests need no database.
 */
#include "FileBytes.h"
#include "OnlineFixtures.h"

#include "document/CFolvexDoc.h"
#include "library/AlbumTypes.h"
#include "library/TemplateCatalogue.h"
#include "library/TemplateInfoFile.h"
#include "online/TemplateQueries.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora::test;
using platform::Gbk;

namespace {

// One length byte, then the text without a closing zero. The length counts GBK bytes, not
// characters: "春天" is 04 and four bytes. It has to fit in that one byte, as the short texts here
// do.
QByteArray archiveString(const std::string& gbk)
{
    return char(gbk.size()) + QByteArray::fromStdString(gbk);
}

// Lowest byte first: 3 becomes 03 00 00 00. The cast to unsigned keeps the shift free of sign bits
// for a negative value.
QByteArray i32(int32_t v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
}

// The whole of a templateinfo.inf: three strings in this order, then the set as four bytes.
QByteArray infoBytes(const char* album, const char* description, const char* name, int32_t set)
{
    return archiveString(Gbk(album)) + archiveString(Gbk(description)) + archiveString(Gbk(name)) + i32(set);
}

// JPEG is lossy, so the colour survives only roughly; the icon test asks for a blue above 200, not
// for 255.
QByteArray jpeg(QColor color, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return buffer.data();
}

// The head of an album file: format id, version, seven properties, then
// the thumbnail blob (a 4-byte length and the bytes).
QByteArray albumHead(const std::string& formatId, const QByteArray& thumbnail)
{
    QByteArray bytes = archiveString(formatId) + i32(3);
    for (int i = 0; i < 7; ++i)
        bytes += archiveString("");
    return bytes + i32(int32_t(thumbnail.size())) + thumbnail + QByteArray("rest of the album");
}

// Creates the missing folders on the way. The default content is for files whose mere presence
// counts. ASSERT_TRUE needs a function that returns void, and it leaves this helper, not the
// calling test.
void make(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(WriteBytes(path, bytes)) << path.toStdString();
}

// Marks network entries with "@net", so that one comparison checks the names, their order and
// where each came from.
std::vector<std::string> names(const TemplateCatalogue& catalogue)
{
    std::vector<std::string> out;
    for (const TemplateEntry& e : catalogue.Entries())
        out.push_back(platform::FromGbk(e.name).toStdString() + (e.network ? "@net" : ""));
    return out;
}

class TemplateCatalogueTest : public ServiceTest {
protected:
    void SetUp() override
    {
        // Comes first because db is ready for use after it. The rows already in TEMPLATE are then
        // removed, so that a list holds just the rows inserted below.
        ServiceTest::SetUp();
        ASSERT_TRUE(db.Execute(QStringLiteral(R"(DELETE FROM "TEMPLATE")")));
        const QString user = this->user.path() + QString::fromUtf8("/template/经典相册/");
        const QString installed = this->installed.path() + QString::fromUtf8("/template/经典相册/");
        make(user + QString::fromUtf8("春天/sample.vlm"), "user's spring");
        make(user + QString::fromUtf8("春天/templateinfo.inf"), infoBytes("经典相册", "用户的春天", "春天", 1));
        make(user + QString::fromUtf8("夏天/sample.txt"), "list");
        // "standard" has a sample and "空" has none; neither may show up in a list.
        make(user + QStringLiteral("standard/sample.vlm"));
        make(user + QString::fromUtf8("空/readme.txt"));
        make(installed + QString::fromUtf8("春天/sample.vlm"), "installed spring");
        make(installed + QString::fromUtf8("冬天/sample.vlm"));
        // Holds one string of length 5 and then ends, so the other fields are missing. The
        // template is still listed, with the default description.
        make(installed + QString::fromUtf8("冬天/templateinfo.inf"), "\x05short");
        make(installed + QString::fromUtf8("秋天/sample.vlm"));
        make(installed + QString::fromUtf8("秋天/sample.txt"));
        make(installed + QString::fromUtf8("秋天/flashimages/1.jpg"));
        // GetTemplateSetName leads to this folder for set 3, although the album type asked for is
        // "经典相册".
        make(this->installed.path() + QString::fromUtf8("/template/风格模板2/风格一/sample.vlm"));
        // The columns are the album type, name, sample, icon, preview folder, note and set. "春天"
        // and "冬天" also exist locally and must not be listed twice. The last two rows must be left
        // out: the name becomes a folder in the cache, where "../up" would lead out of the album's
        // folder and an empty name would be that folder itself.
        const char* rows[][7] = {
            {"经典相册", "春天", "t/spring.vlm", "icons/spring.jpg", "flash/spring", "网上的春天", "1"},
            {"经典相册", "冬天", "t/winter.vlm", "icons/winter.jpg", "flash/winter", "", "1"},
            {"经典相册", "海滨", "t/sea.vlm", "icons/sea.jpg", "flash/sea", "", "1"},
            {"经典相册", "山水", "t/hills.vlm", "icons/hills.jpg", "flash/hills", "山水画", "2"},
            {"儿童相册", "童年", "t/child.vlm", "icons/child.jpg", "flash/child", "", "1"},
            {"精装画册", "婚礼", "t/wedding.vlm", "icons/wedding.jpg", "flash/wedding", "", "3"},
            {"经典相册", "../up", "t/x.vlm", "icons/x.jpg", "flash/x", "", "1"},
            {"经典相册", "", "t/x.vlm", "icons/x.jpg", "flash/x", "", "1"},
        };
        for (const auto& row : rows)
            ASSERT_TRUE(db.Execute(QStringLiteral(R"(INSERT INTO "TEMPLATE" VALUES (?, ?, ?, ?, ?, ?, 1, ?))"),
                                   {QString::fromUtf8(row[0]), QString::fromUtf8(row[1]), row[2], row[3], row[4],
                                    QString::fromUtf8(row[5]), QString(row[6]).toInt()}));
    }
    // Does what a gallery needs, in the required order. The user's folder is scanned before the
    // installed one, because the first template found under a name is kept. The rows are merged
    // last, against the finished local list.
    TemplateCatalogue catalogue(int set, const char* typeName)
    {
        const std::string folder = GetTemplateSetName(set, Gbk(typeName));
        TemplateCatalogue c(folder, set, Gbk("默认说明"), cache.path());
        const QString relative = QStringLiteral("/template/") + platform::FromGbk(folder);
        c.ScanLocal({user.path() + relative, installed.path() + relative});
        std::vector<tagTEMPLATEINFO> rows;
        ReadTemplateList(rows, set);
        c.MergeNetwork(rows);
        return c;
    }

    QTemporaryDir user, installed, cache;
};

TEST_F(TemplateCatalogueTest, ListsLocalTemplatesByNameAndTheSetsNetworkRows)
{
    struct Case {
        int set;
        const char* typeName;
        std::vector<std::string> listed;
    };
    // Set 0 takes the rows of sets 1 and 2, so "山水" appears there and not under set 1. "童年" has
    // another album type and is left out of both. For set 3 the type does not matter: "婚礼" is
    // listed though its row says "精装画册". Network entries follow the local ones.
    const Case cases[] = {
        // GBK order: 春 B4BA, 冬 B6AC, 秋 C7EF, 夏 CFC4.
        {0, "经典相册", {"春天", "冬天", "秋天", "夏天", "海滨@net", "山水@net"}},
        {1, "经典相册", {"春天", "冬天", "秋天", "夏天", "海滨@net"}},
        {3, "经典相册", {"风格一", "婚礼@net"}},
    };
    for (const Case& c : cases) {
        const TemplateCatalogue listed = catalogue(c.set, c.typeName);
        EXPECT_EQ(names(listed), c.listed) << c.set;
    }

    const TemplateCatalogue all = catalogue(0, "经典相册");
    const auto& e = all.Entries();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(ReadBytes(e[0].sampleFile), "user's spring"); // the user's folder wins
    EXPECT_EQ(e[0].description, Gbk("网上的春天"));       // a note replaces the description
    EXPECT_EQ(e[1].description, Gbk("默认说明"));          // damaged info, empty note
    EXPECT_TRUE(e[2].sampleFile.endsWith("/sample.vlm")); // both samples: the album
    EXPECT_TRUE(e[2].previewFolder.endsWith(QString::fromUtf8("秋天/flashimages")));
    EXPECT_TRUE(e[3].sampleFile.endsWith("/sample.txt"));
    EXPECT_TRUE(e[3].previewFolder.isEmpty());
    EXPECT_EQ(e[4].description, Gbk("默认说明"));
    EXPECT_EQ(e[4].sampleAddress, "t/sea.vlm");
    EXPECT_EQ(e[4].remotePreviewFolder, "flash/sea");
    EXPECT_EQ(e[4].downloadMode, 1);
    EXPECT_EQ(e[5].description, Gbk("山水画"));
    // The cache path is made of the album's folder and the entry's name, and the icon has a folder
    // of its own below it.
    EXPECT_EQ(all.CacheFolder(4), cache.path() + QString::fromUtf8("/经典相册/海滨"));
    EXPECT_EQ(all.IconFile(4), cache.path() + QString::fromUtf8("/经典相册/海滨/iconfile/iconfile.jpg"));
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST(TemplateInfoFileTest, BytesAndADamagedFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("templateinfo.inf");
    const TemplateInfo info{Gbk("经典相册"), Gbk("说明"), Gbk("春天"), 3};
    ASSERT_TRUE(WriteTemplateInfo(path, info));
    // Compared with bytes put together by hand; a mistake made alike in writing and reading would
    // pass the next check.
    EXPECT_EQ(ReadBytes(path), infoBytes("经典相册", "说明", "春天", 3));
    EXPECT_EQ(ReadTemplateInfo(path), info);
    const QByteArray whole = ReadBytes(path);
    // Leaves 2 of the 4 bytes of the set. All three strings can still be read, yet the result is
    // no value at all, the same as for a file that does not exist.
    ASSERT_TRUE(WriteBytes(path, whole.left(whole.size() - 2)));
    EXPECT_FALSE(ReadTemplateInfo(path).has_value());
    EXPECT_FALSE(ReadTemplateInfo(dir.filePath("none.inf")).has_value());
}

TEST(TemplateCatalogueIcons, AValidAlbumHeadGivesItsThumbnailAnotherIdABlankIcon)
{
    QTemporaryDir templates, cache;
    const QByteArray thumbnail = jpeg(Qt::blue, 200, 100);
    make(templates.filePath("set/good/sample.vlm"), albumHead(CFolvexDoc::kFormatId, thumbnail));
    make(templates.filePath("set/other/sample.vlm"), albumHead(CFolvexDoc::kOtherFormatId, thumbnail));
    // Ends after the version, before the properties and the thumbnail.
    make(templates.filePath("set/short/sample.vlm"), archiveString(CFolvexDoc::kFormatId) + i32(3));
    TemplateCatalogue c("set", 1, "", cache.path());
    c.ScanLocal({templates.filePath("set")});
    // The scan lists all three without judging their content, and sorted by name they get the
    // indexes 0, 1 and 2 used below.
    ASSERT_EQ(names(c), (std::vector<std::string>{"good", "other", "short"}));

    const QString icon = c.FindIcon(0, nullptr);
    EXPECT_EQ(icon, cache.path() + "/set/good/~tempthumbfile.jpg");
    EXPECT_EQ(ReadBytes(icon), thumbnail);
    // The 200 x 100 thumbnail is scaled by 0.75 and leaves about 37 white rows above and below.
    // Row 75 is thus inside the picture and row 10 in the margin.
    const QImage shown = c.IconImage(icon);
    EXPECT_EQ(shown.size(), QSize(150, 150));
    EXPECT_EQ(QColor(shown.pixel(75, 75)).blue() > 200, true); // fitted: 150 x 75 in the middle
    EXPECT_EQ(shown.pixel(75, 10), qRgb(255, 255, 255));
    // The other format id and the cut-off head give no icon path, and an empty path gives a white
    // image instead of an error.
    for (size_t i : {1u, 2u}) {
        EXPECT_TRUE(c.FindIcon(i, nullptr).isEmpty()) << i;
        EXPECT_EQ(c.IconImage({}).pixel(75, 75), qRgb(255, 255, 255));
    }
}

TEST(TemplateCatalogueIcons, AHostileRowDeletesNothingAndAskedForOnce)
{
    QTemporaryDir outside, cache;
    const QString precious = outside.filePath("precious.jpg");
    make(precious, "not a picture");
    tagTEMPLATEINFO row;
    // The fourth and fifth texts name an existing file outside the cache, where a network row
    // would have addresses on the server.
    row.strings = {"set", "net", "t/net.vlm", platform::LocalPathToStored(precious), precious.toStdString(), ""};
    row.templateSet = 1;
    TemplateCatalogue c("set", 1, "", cache.path());
    c.MergeNetwork({row});
    ASSERT_EQ(c.Entries().size(), 1u);
    bool download = false;
    EXPECT_TRUE(c.FindIcon(0, &download).isEmpty());
    EXPECT_TRUE(download);
    EXPECT_TRUE(c.FindIcon(0, &download).isEmpty());
    // The flag was still true from the first call, so FindIcon itself has set it to false.
    EXPECT_FALSE(download); // one request per gallery
    // The content cannot be read as a picture, but the file lies outside the cache and has to stay
    // as it is.
    c.IconImage(precious);
    EXPECT_EQ(ReadBytes(precious), "not a picture");

    // A damaged download in the cache goes, so that it is fetched again.
    make(c.IconFile(0), "damaged");
    // FindIcon goes by the file being there and does not look inside, so it returns the damaged
    // one. IconImage finds the damage when it loads the file and removes it, which it may do
    // because this one lies in the cache.
    EXPECT_EQ(c.FindIcon(0, nullptr), c.IconFile(0));
    c.IconImage(c.IconFile(0));
    EXPECT_FALSE(QFile::exists(c.IconFile(0)));
}

} // namespace
