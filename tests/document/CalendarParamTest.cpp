/*
 * Checks the block of calendar settings that the environment object holds: its defaults, its exact
 * file layout, saving and loading, and copying to and from a second block. Several tests fill the
 * block with unusual values, run one operation of the environment and compare the result through
 * Stored, which turns the stored fields into bytes so that whole blocks compare in one step.
 * Month, year and change flags are not among those bytes and are checked separately. The
 * environment object and the settings file are shared by the tests.
 */
#include "document/CalendarParam.h"
#include "MessageRecorder.h"
#include "document/CEnvParam.h"
#include "document/CFontstyle.h"
#include "platform/Archive.h"
#include "platform/Gbk.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The stored fields of a block, as "calparam.env" holds them.
QByteArray Stored(const tagCALENDARPARAM& block)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::ArchiveWriter ar(buffer);
    block.WriteStored(ar);
    return bytes;
}

// The layout test inserts these bytes as they come, so it fixes where a style record stands in the
// file, not how the record looks inside.
QByteArray StyleRecord(const CFontstyle& style)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::ArchiveWriter ar(buffer);
    style.WriteRecord(ar);
    return bytes;
}

// A failed ASSERT leaves only this helper: the test is marked as failed, but the caller carries
// on.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that needs
// content must check the size.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every stored field away from its default.
void FillNonDefault(tagCALENDARPARAM& p)
{
    // The numbers must also lie in the ranges that a load accepts; one outside would come back as
    // its default and break the round trip. Month, year and change flags are left to the caller.
    p.titleRowHeight = 41.5f;
    p.weekdayRowHeight = 31.5f;
    p.dayRowHeight = 42.5f;
    p.dayCellWidth = 43.5f;
    p.showLunar = 0;
    p.weeksPerRow = 3;
    p.sixthWeekMode = 2;
    p.monthNameStyle = 5;
    p.weekdayNameStyle = 4;
    p.titleAlign = 8;
    p.dayNumberAlign = 2;
    p.lunarAlign = 0;
    p.dayVerticalAlign = 2;
    p.gridStyle = 3;
    p.gridWidth = 2;
    p.gridColor = MakeColorRef(1, 2, 3);
    for (int i = 0; i < 3; ++i) {
        // Written through the pointers, so the block must already have its three styles; for a
        // block of its own, a test calls ResetToDefaults first. The fill colours differ in red (0,
        // 10, 20), which makes swapped styles show.
        p.areaStyle[i]->m_fillMode = 1;
        p.areaStyle[i]->m_fillColor = MakeColorRef(10 * i, 20, 30);
    }
    p.sundayColor = MakeColorRef(4, 5, 6);
    p.saturdayColor = MakeColorRef(7, 8, 9);
    p.festivalColor = MakeColorRef(10, 11, 12);
    p.titleColor = MakeColorRef(13, 14, 15);
    p.weekdayColor = MakeColorRef(16, 17, 18);
    p.dayColor = MakeColorRef(19, 20, 21);
    p.titleFont = platform::Gbk("黑体");
    p.weekdayFont = "Times New Roman";
    p.dayFont = "Courier";
    p.titleSize = 30;
    p.weekdaySize = 18;
    p.daySize = 24;
    p.titleSecondFont = platform::Gbk("楷体");
    p.lunarFont = "Verdana";
    p.titleSecondSize = 21;
    p.lunarSize = 13;
    p.bold = {1, 0, 1, 1};
    p.italic = {0, 1, 1, 0};
    p.lunarOnNewLine = 0;
    p.horizontal = 0;
    p.monthPrefix = platform::Gbk("##二零");
    p.monthSuffix = "#x";
    p.arrangeLeft = 1;
    p.verticalMonthLetters = 1;
}

class CalendarParamTest : public testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }
    // Runs before and after each test, because a settings file left behind would be picked up by
    // the next load. When there is no file, remove merely returns false.
    void clean()
    {
        Env().ResetToConstructed();
        QFile::remove(CEnvParam::CalendarParamsFilePath());
    }
    // A block of defaults as ResetCalendarParams makes it.
    static QByteArray DefaultStored()
    {
        tagCALENDARPARAM defaults;
        defaults.ResetToDefaults();
        return Stored(defaults);
    }
};

TEST_F(CalendarParamTest, ResetGivesTheDefaultsAndKeepsTheDate)
{
    CEnvParam& env = Env();
    tagCALENDARPARAM& p = env.m_calendarParam;
    FillNonDefault(p);
    p.month = 7;
    p.year = 1999;
    // The flags are cleared so that the reset can be seen to raise them all to 1.
    p.changed.fill(0);
    env.ResetCalendarParams();

    EXPECT_EQ(p.month, 7);
    EXPECT_EQ(p.year, 1999);
    EXPECT_EQ(p.titleRowHeight, 40.0f);
    EXPECT_EQ(p.weekdayRowHeight, 30.0f);
    EXPECT_EQ(p.dayRowHeight, 40.0f);
    EXPECT_EQ(p.dayCellWidth, 40.0f);
    EXPECT_EQ(p.showLunar, 1);
    EXPECT_EQ(p.weeksPerRow, 1);
    EXPECT_EQ(p.sixthWeekMode, 0);
    EXPECT_EQ(p.titleAlign, 4);
    EXPECT_EQ(p.dayNumberAlign, 1);
    EXPECT_EQ(p.lunarAlign, 1);
    EXPECT_EQ(p.dayVerticalAlign, 1);
    EXPECT_EQ(p.gridWidth, 1);
    EXPECT_EQ(p.gridColor, 0xC0C0C0u);
    EXPECT_EQ(p.sundayColor, 0x0000FFu);
    EXPECT_EQ(p.saturdayColor, 0x0000FFu);
    // Red is the lowest byte, so this is red 255, green 201, blue 14; likewise 0x0000FF above is
    // pure red.
    EXPECT_EQ(p.festivalColor, 0x0EC9FFu);
    EXPECT_EQ(p.titleColor, 0u);
    EXPECT_EQ(p.titleFont, "Arial");
    EXPECT_EQ(p.dayFont, "Arial");
    EXPECT_EQ(platform::FromGbk(p.titleSecondFont), QStringLiteral("宋体"));
    EXPECT_EQ(platform::FromGbk(p.lunarFont), QStringLiteral("宋体"));
    EXPECT_EQ(p.titleSize, 26);
    EXPECT_EQ(p.weekdaySize, 17);
    EXPECT_EQ(p.daySize, 22);
    EXPECT_EQ(p.titleSecondSize, 20);
    EXPECT_EQ(p.lunarSize, 12);
    EXPECT_EQ(p.lunarOnNewLine, 1);
    EXPECT_EQ(p.horizontal, 1);
    EXPECT_TRUE(p.monthPrefix.empty());
    EXPECT_EQ(p.arrangeLeft, 0);
    for (int k = 0; k < tagCALENDARPARAM::kChangeFlagCount; ++k)
        EXPECT_EQ(p.changed[k], 1) << k;
    for (const auto& style : p.areaStyle) {
        ASSERT_TRUE(style);
        EXPECT_EQ(style->m_fillMode, -1);
        EXPECT_EQ(style->m_lineDash, 5);
    }
}

TEST_F(CalendarParamTest, NewEnvironmentShowsTheCurrentMonth)
{
    CEnvParam env;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(env.m_calendarParam.month, today.month());
    EXPECT_EQ(env.m_calendarParam.year, today.year());
    // Construction alone must give the defaults; ResetCalendarParams is not called here.
    EXPECT_EQ(Stored(env.m_calendarParam), DefaultStored());
}

TEST_F(CalendarParamTest, FileLayoutIsExact)
{
    CEnvParam& env = Env();
    tagCALENDARPARAM& p = env.m_calendarParam;
    FillNonDefault(p);
    ASSERT_EQ(env.SaveCalendarParams(), 1);
    const QByteArray file = ReadFile(CEnvParam::CalendarParamsFilePath());

    // The expected bytes are put together by hand. A change made alike to writing and reading
    // would pass the round trip test, but would make existing files unreadable; this test catches
    // it.
    QByteArray expected;
    auto i32 = [&](int32_t v) { expected.append(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [&](float v) { expected.append(reinterpret_cast<const char*>(&v), 4); };
    auto str = [&](const std::string& s) {
        expected.append(char(s.size()));
        expected.append(s.data(), qsizetype(s.size()));
    };
    f32(41.5f), f32(31.5f), f32(42.5f), f32(43.5f);
    i32(3), i32(0); // weeksPerRow before showLunar
    // Ten values, from sixthWeekMode to gridColor. The colour (1, 2, 3) is stored as 0x030201,
    // with red in the lowest byte.
    i32(2), i32(5), i32(4), i32(8), i32(2), i32(0), i32(2), i32(3), i32(2), i32(0x030201);
    // Three groups of the same shape follow: a style, a special day's colour (Sunday, Saturday,
    // festival), then the text colour, font and size of the title, weekday or day.
    expected += StyleRecord(*p.areaStyle[0]);
    i32(0x060504), i32(0x0F0E0D), str(p.titleFont), i32(30);
    expected += StyleRecord(*p.areaStyle[1]);
    i32(0x090807), i32(0x121110), str("Times New Roman"), i32(18);
    expected += StyleRecord(*p.areaStyle[2]);
    i32(0x0C0B0A), i32(0x151413), str("Courier"), i32(24);
    // Bold and italic alternate per text instead of forming two arrays: {1, 0, 1, 1} and {0, 1, 1,
    // 0} become the pairs 1 0, 0 1, 1 1, 1 0.
    i32(1), i32(0), i32(0), i32(1), i32(1), i32(1), i32(1), i32(0); // bold, italic pairs
    str(p.titleSecondFont), str("Verdana"), i32(21), i32(13), i32(0), i32(0);
    str(p.monthPrefix), str("#x"), i32(1), i32(1);
    EXPECT_EQ(file.toHex(), expected.toHex());
}

TEST_F(CalendarParamTest, RoundTripKeepsDateAndFlagsInMemory)
{
    CEnvParam& env = Env();
    FillNonDefault(env.m_calendarParam);
    ASSERT_EQ(env.SaveCalendarParams(), 1);
    const QByteArray saved = Stored(env.m_calendarParam);

    // Replaces the saved values in memory, so that whatever matches afterwards must have come from
    // the file.
    env.ResetCalendarParams();
    env.m_calendarParam.month = 2;
    env.m_calendarParam.year = 2031;
    env.m_calendarParam.changed.fill(0);
    // One flag set among cleared ones: a load that raised or cleared them all would be noticed.
    env.m_calendarParam.changed[5] = 1;
    // The addresses are kept to show that a load fills the existing style objects instead of
    // replacing them, so pointers to them held elsewhere stay valid.
    const CFontstyle* styles[3] = {env.m_calendarParam.areaStyle[0].get(), env.m_calendarParam.areaStyle[1].get(),
                                   env.m_calendarParam.areaStyle[2].get()};

    ASSERT_EQ(env.LoadCalendarParams(), 1);
    EXPECT_EQ(Stored(env.m_calendarParam), saved);
    EXPECT_EQ(env.m_calendarParam.month, 2);
    EXPECT_EQ(env.m_calendarParam.year, 2031);
    EXPECT_EQ(env.m_calendarParam.changed[4], 0);
    EXPECT_EQ(env.m_calendarParam.changed[5], 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(env.m_calendarParam.areaStyle[i].get(), styles[i]);
}

TEST_F(CalendarParamTest, FileCutShortAnywhereGivesExactlyTheDefaults)
{
    CEnvParam& env = Env();
    FillNonDefault(env.m_calendarParam);
    ASSERT_EQ(env.SaveCalendarParams(), 1);
    const QByteArray full = ReadFile(CEnvParam::CalendarParamsFilePath());
    // Guards the loop below, which would run no pass at all, and so prove nothing, on an empty
    // file.
    ASSERT_GT(full.size(), 100);
    const QByteArray defaults = DefaultStored();
    velmora::test::MessageRecorder messages;

    // Covers each length from 0 to one byte less than the full file; the complete file is left out
    // because it loads.
    for (qsizetype cut = 0; cut < full.size(); ++cut) {
        WriteFile(CEnvParam::CalendarParamsFilePath(), full.left(cut));
        // Filled again on each pass, since the failed load before it left the defaults, and a load
        // that did nothing would then go unnoticed.
        FillNonDefault(env.m_calendarParam);
        env.m_calendarParam.changed.fill(0);
        env.m_calendarParam.month = 11;
        EXPECT_EQ(env.LoadCalendarParams(), 0) << cut;
        EXPECT_EQ(Stored(env.m_calendarParam), defaults) << "cut at " << cut;
        EXPECT_EQ(env.m_calendarParam.changed[0], 1) << cut;
        EXPECT_EQ(env.m_calendarParam.month, 11) << cut;
    }
    // A damaged settings file is dealt with silently and fails no album load.
    EXPECT_TRUE(messages.Messages().isEmpty()) << messages.Messages().join('\n').toStdString();
}

TEST_F(CalendarParamTest, MissingFileGivesTheDefaults)
{
    CEnvParam& env = Env();
    FillNonDefault(env.m_calendarParam);
    // The result 0 says that no settings were read; the block does not keep its earlier values but
    // goes back to the defaults.
    EXPECT_EQ(env.LoadCalendarParams(), 0);
    EXPECT_EQ(Stored(env.m_calendarParam), DefaultStored());
}

TEST_F(CalendarParamTest, ProgramFolderFileIsReadWhenTheUserHasNone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    tagCALENDARPARAM stored;
    stored.ResetToDefaults();
    // Differs from the default of 22, so finding 33 after the load proves that this file was read.
    stored.daySize = 33;
    WriteFile(folder.path() + "/calparam.env", Stored(stored));
    CEnvParam& env = Env();
    env.m_programFolder = folder.path() + '/';
    EXPECT_EQ(env.LoadCalendarParams(), 1);
    EXPECT_EQ(env.m_calendarParam.daySize, 33);
}

TEST_F(CalendarParamTest, OutOfRangeValuesFallBackToTheirDefaults)
{
    tagCALENDARPARAM stored;
    stored.ResetToDefaults();
    // The fields not spoiled below hold valid values other than the defaults, which tells a repair
    // of single fields from a reset of the whole block.
    FillNonDefault(stored);
    stored.titleRowHeight = 0.0f;
    // Not a number needs a case of its own: every ordering comparison with it is false, so a test
    // such as "not above zero, then reject" written as value <= 0 would let it through.
    stored.dayCellWidth = std::nanf("");
    stored.dayRowHeight = -5.0f;
    stored.weeksPerRow = 7;
    // One past the 2 that FillNonDefault uses and a load keeps. In the same way titleAlign is 9
    // against 8, and dayNumberAlign 3 against 2.
    stored.sixthWeekMode = 3;
    stored.monthNameStyle = -1;
    stored.weekdayNameStyle = 5;
    stored.titleAlign = 9;
    stored.dayNumberAlign = 3;
    stored.lunarAlign = -1;
    stored.dayVerticalAlign = 100;
    stored.gridStyle = 5;
    stored.gridWidth = -1;
    stored.titleSize = 0;
    stored.lunarSize = -12;
    WriteFile(CEnvParam::CalendarParamsFilePath(), Stored(stored));

    CEnvParam& env = Env();
    // Values out of range do not make the load fail, unlike a file cut short: it returns 1 and
    // repairs them one by one.
    ASSERT_EQ(env.LoadCalendarParams(), 1);
    const tagCALENDARPARAM& p = env.m_calendarParam;
    EXPECT_EQ(p.titleRowHeight, 40.0f);
    EXPECT_EQ(p.dayCellWidth, 40.0f);
    EXPECT_EQ(p.dayRowHeight, 40.0f);
    EXPECT_EQ(p.weeksPerRow, 1);
    EXPECT_EQ(p.sixthWeekMode, 0);
    EXPECT_EQ(p.monthNameStyle, 0);
    EXPECT_EQ(p.weekdayNameStyle, 0);
    EXPECT_EQ(p.titleAlign, 4);
    EXPECT_EQ(p.dayNumberAlign, 1);
    EXPECT_EQ(p.lunarAlign, 1);
    EXPECT_EQ(p.dayVerticalAlign, 1);
    EXPECT_EQ(p.gridStyle, 0);
    EXPECT_EQ(p.gridWidth, 1);
    EXPECT_EQ(p.titleSize, 26);
    EXPECT_EQ(p.lunarSize, 12);
    // Fields in range keep what was stored.
    EXPECT_EQ(p.weekdayRowHeight, 31.5f);
    EXPECT_EQ(p.daySize, 24);
    EXPECT_EQ(p.dayFont, "Courier");
    EXPECT_EQ(p.areaStyle[1]->m_fillMode, 1);
}

TEST_F(CalendarParamTest, SaveReplacesTheWholeFile)
{
    // A long old file, so that a save which wrote over its start without cutting off the rest
    // would leave a visible tail.
    WriteFile(CEnvParam::CalendarParamsFilePath(), QByteArray(4000, 'x'));
    CEnvParam& env = Env();
    ASSERT_EQ(env.SaveCalendarParams(), 1);
    EXPECT_EQ(ReadFile(CEnvParam::CalendarParamsFilePath()), Stored(env.m_calendarParam));
    // Nothing is left beside it.
    const QStringList files = QDir(QFileInfo(CEnvParam::CalendarParamsFilePath()).path())
                                  .entryList({"calparam*"}, QDir::Files | QDir::Hidden);
    // The pattern also matches a temporary or backup file whose name begins the same way.
    EXPECT_EQ(files, QStringList{"calparam.env"});
}

TEST_F(CalendarParamTest, CopyToClonesAndCopyFromKeepsTheEnvironmentsStyles)
{
    CEnvParam& env = Env();
    FillNonDefault(env.m_calendarParam);
    env.m_calendarParam.month = 4;
    env.m_calendarParam.changed[3] = 0;

    tagCALENDARPARAM saved;
    saved.ResetToDefaults();
    env.CopyCalendarParamsTo(saved);
    EXPECT_EQ(Stored(saved), Stored(env.m_calendarParam));
    // Unlike the file, a copy between blocks carries the month and the change flags too.
    EXPECT_EQ(saved.month, 4);
    EXPECT_EQ(saved.changed[3], 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(saved.areaStyle[i]);
        // The copy needs style objects of its own; with shared ones, the live changes below would
        // alter the saved block as well.
        EXPECT_NE(saved.areaStyle[i].get(), env.m_calendarParam.areaStyle[i].get());
    }

    // The dialog changes the environment live, then Cancel restores it.
    const CFontstyle* styles[3] = {env.m_calendarParam.areaStyle[0].get(), env.m_calendarParam.areaStyle[1].get(),
                                   env.m_calendarParam.areaStyle[2].get()};
    env.m_calendarParam.areaStyle[2]->m_fillColor = MakeColorRef(99, 99, 99);
    env.m_calendarParam.areaStyle[0]->m_fillMode = -1;
    env.m_calendarParam.dayFont = "Live";
    env.m_calendarParam.month = 9;
    env.CopyCalendarParamsFrom(saved);
    EXPECT_EQ(Stored(env.m_calendarParam), Stored(saved));
    EXPECT_EQ(env.m_calendarParam.month, 4);
    EXPECT_EQ(env.m_calendarParam.changed[3], 0);
    for (int i = 0; i < 3; ++i) {
        // Restoring copies the contents into the environment's own styles, so their addresses stay
        // the same and nothing is shared with the saved block, which may then be destroyed.
        EXPECT_EQ(env.m_calendarParam.areaStyle[i].get(), styles[i]);
        EXPECT_NE(env.m_calendarParam.areaStyle[i].get(), saved.areaStyle[i].get());
    }
}

} // namespace
