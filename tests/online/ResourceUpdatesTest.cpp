/*
 * Checks how resource versions are remembered and how the list of pending updates follows from
 * them. RecordResourceVersion writes lines to the resource ini, IsResourceCurrent compares a
 * record's date with them, and ListResourceUpdates leaves out of the service's table what the ini
 * shows as current. The first fixture needs only the ini file, while the second adds the test
 * database. Both remove the ini before and after each test, since a line left behind would make a
 * resource look current.
 */
#include "OnlineFixtures.h"

#include "online/ResourceIni.h"
#include "online/ResourceUpdates.h"
#include "platform/Gbk.h"

#include <QFile>

using namespace velmora::test;
using platform::Gbk;

namespace {

tagRESPARAM resource(const char* category, const char* folder, const char* date, const char* file = "f.pak",
                     const char* name = "名称")
{
    // Only the name goes through Gbk, so the other arguments have to be plain ASCII. The numbers
    // keep their defaults.
    tagRESPARAM record;
    record.strings[0] = category;
    record.strings[1] = Gbk(name);
    record.strings[2] = file;
    record.strings[3] = folder;
    record.strings[4] = date;
    return record;
}

QByteArray iniContent()
{
    // A missing file and an empty one both give an empty array; a test that must tell them apart
    // asks QFile::exists.
    QFile file(resource_ini::WritablePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeIni(const QByteArray& content)
{
    // Opened without the Text flag, so the CR LF pairs reach the file exactly as the test spells
    // them.
    QFile file(resource_ini::WritablePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

class ResourceList : public testing::Test {
protected:
    void SetUp() override { QFile::remove(resource_ini::WritablePath()); }
    void TearDown() override { QFile::remove(resource_ini::WritablePath()); }
    MessageRecorder messages;
};

TEST_F(ResourceList, RecordsOneLinePerResourceKeepingTheNewestDate)
{
    // Category and folder identify a line. The repeated call adds nothing, the 2011/02/01 record
    // replaces date and name where the line stands, ahead of the mask line, and the 2009/01/01
    // record changes nothing.
    RecordResourceVersion(resource("clipart", "clipart\\festival", "2010/05/03"));
    RecordResourceVersion(resource("clipart", "clipart\\festival", "2010/05/03"));
    EXPECT_EQ(iniContent(), QByteArray("menuclipart=") + Gbk("名称").c_str() + ",clipart\\festival,2010/05/03\r\n");
    RecordResourceVersion(resource("mask", "mask\\round", "2011/01/20"));
    RecordResourceVersion(resource("clipart", "clipart\\festival", "2011/02/01", "f.pak", "新名称"));
    RecordResourceVersion(resource("clipart", "clipart\\festival", "2009/01/01"));
    EXPECT_EQ(iniContent(), QByteArray("menuclipart=") + Gbk("新名称").c_str() +
                                ",clipart\\festival,2011/02/01\r\nmenumask=" + Gbk("名称").c_str() +
                                ",mask\\round,2011/01/20\r\n");
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(ResourceList, CurrentWhenRecordedNotOlder)
{
    EXPECT_EQ(IsResourceCurrent(resource("clipart", "clipart\\a", "2010/05/03")), 0);
    EXPECT_TRUE(QFile::exists(resource_ini::WritablePath())); // made empty by the first check
    writeIni("menuclipart=A,clipart\\a,2010/05/03\r\nmenuclipart=B,clipart\\b,20100503\r\n"
             "menumask=C,mask\\ab,2012/01/01\r\n");
    // The ini has 2010/05/03 for clipart\a, so the same day and the day before count as current,
    // while 2010/05/04 does not. The last two records lack a category or a file name and count as
    // current even with a date in 2099.
    const std::pair<tagRESPARAM, int> cases[] = {
        {resource("clipart", "clipart\\a", "2010/05/03"), 1},
        {resource("clipart", "clipart\\a", "2010/05/02"), 1},
        {resource("clipart", "clipart\\a", "2010/05/04"), 0},
        {resource("clipart", "clipart\\b", "2000/01/01"), 0}, // a date without "/" never counts
        {resource("mask", "mask\\a", "2011/01/01"), 1},       // folder found inside another's
        {resource("border", "border\\x", "2010/05/03"), 0},
        {resource("", "clipart\\z", "2099/01/01"), 1},        // nothing to fetch
        {resource("clipart", "clipart\\z", "2099/01/01", ""), 1},
    };
    for (const auto& [record, current] : cases)
        EXPECT_EQ(IsResourceCurrent(record), current) << record.strings[3] << " " << record.strings[4];
}

TEST_F(ResourceList, ALineOfALongerFolderIsUpdatedInItsPlace)
{
    writeIni("menumask=C,mask\\ab,2010/01/01\r\n");
    // The whole line is rewritten, with name, folder and date, and no second mask line is added.
    RecordResourceVersion(resource("mask", "mask\\a", "2011/01/01"));
    EXPECT_EQ(iniContent(), QByteArray("menumask=") + Gbk("名称").c_str() + ",mask\\a,2011/01/01\r\n");
}

TEST_F(ResourceList, ValuesLoseLineBreaks)
{
    // If the break were kept, "menumask=x" would start a line of its own and read as another
    // resource's entry. Without it the name becomes "Amenumask=x" and the ini still has one line.
    RecordResourceVersion(resource("clipart", "clipart\\a", "2010/05/03", "f.pak", "A\r\nmenumask=x"));
    EXPECT_EQ(iniContent(), QByteArray("menuclipart=Amenumask=x,clipart\\a,2010/05/03\r\n"));
}

class ResourceUpdates : public ServiceTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and taken down last, so the ini is handled while the
        // service's environment stands.
        ServiceTest::SetUp();
        QFile::remove(resource_ini::WritablePath());
    }
    void TearDown() override
    {
        QFile::remove(resource_ini::WritablePath());
        ServiceTest::TearDown();
    }
    static std::vector<std::string> folders(const std::vector<tagRESPARAM>& list)
    {
        std::vector<std::string> result;
        for (const tagRESPARAM& record : list)
            result.push_back(record.strings[3]);
        return result;
    }
};

TEST_F(ResourceUpdates, ListsWhatAppliesIsBelowLevelFiveAndIsNotCurrent)
{
    std::vector<tagRESPARAM> updates;
    // The result tells only whether there is anything to fetch: two updates give 1, and an empty
    // list gives 0.
    EXPECT_EQ(ListResourceUpdates(updates), 1);
    // border: level 5; backgrd: applies to "2" only.
    EXPECT_EQ(folders(updates), (std::vector<std::string>{"clipart\\festival", "mask\\round"}));
    const tagRESPARAM& clipart = updates[0];
    EXPECT_EQ(clipart.strings[0], "clipart");
    EXPECT_EQ(clipart.strings[1], Gbk("节日剪贴画"));
    EXPECT_EQ(clipart.strings[2], "festival.pak"); // CHAR(60), padding gone
    EXPECT_EQ(clipart.strings[6], "festival.pak");
    EXPECT_EQ(clipart.strings[4], "2010/05/03");
    EXPECT_EQ(clipart.strings[7], Gbk("需要更新"));
    EXPECT_EQ(clipart.strings[8], "resource/clipart");
    EXPECT_EQ(clipart.strings[9], Gbk("节日主题"));
    EXPECT_EQ(clipart.numbers[0], 204800);
    EXPECT_EQ(clipart.numbers[1], 0);
    EXPECT_EQ(clipart.numbers[2], 1);
    EXPECT_EQ(updates[1].numbers[1], 1);

    // Recording a listed resource is what takes it off the next list. The vector is cleared before
    // each call, so it holds only what that call found.
    RecordResourceVersion(clipart);
    updates.clear();
    EXPECT_EQ(ListResourceUpdates(updates), 1);
    EXPECT_EQ(folders(updates), std::vector<std::string>{"mask\\round"});
    RecordResourceVersion(updates[0]);
    updates.clear();
    EXPECT_EQ(ListResourceUpdates(updates), 0);
    EXPECT_TRUE(updates.empty());
}

TEST_F(ResourceUpdates, SilentWhenTheServiceIsAway)
{
    // Two failures are tried. First the service cannot be reached. Then the stored connection text
    // leads back to the database, where the table now lacks a column, so the connection works but
    // the query cannot. Both look like "no updates" and raise no message.
    UseUnreachableService();
    std::vector<tagRESPARAM> updates;
    EXPECT_EQ(ListResourceUpdates(updates), 0);
    ASSERT_TRUE(db.Execute(QStringLiteral(R"(ALTER TABLE "RESOURCEMAN" DROP COLUMN "资源级别")")));
    EXPECT_TRUE(DatabaseSettings::StoreConnectionText(db.Server().ConnectionText(db.Name())));
    EXPECT_EQ(ListResourceUpdates(updates), 0);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

TEST_F(ResourceUpdates, CompletesAResourceRecordFromTheTable)
{
    tagRESPARAM wanted;
    wanted.strings[0] = "mask";
    wanted.strings[3] = "mask\\round";
    wanted.strings[7] = "kept";
    // Starting from a copy of the request shows what must survive: category, folder and the "kept"
    // in strings[7]. The file name in strings[2] also stays empty, although the package name
    // arrives in strings[6].
    tagRESPARAM expected = wanted;
    expected.strings[1] = Gbk("圆形蒙版");
    expected.strings[4] = "2011/01/20";
    expected.strings[5] = "1";
    expected.strings[6] = "round.pak";
    expected.strings[8] = "resource/mask";
    expected.numbers = {1024, 1, 2, 0};
    EXPECT_EQ(ReadResourceInfo(wanted), expected);

    // A folder that the table does not have returns the request unchanged.
    tagRESPARAM unknown = wanted;
    unknown.strings[3] = "mask\\none";
    EXPECT_EQ(ReadResourceInfo(unknown), unknown);
    EXPECT_TRUE(messages.Messages().isEmpty());
}

} // namespace
