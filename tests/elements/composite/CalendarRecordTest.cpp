/*
 * Pins the byte layout of a stored calendar and what reading it restores, repairs or refuses. The
 * fixture's helpers assemble a record from parts: the base element record with a chosen version
 * tag, the calendar's own fields given as hex, then the area styles. Tests compare such bytes with
 * what WriteRecord gives, or feed them to ReadRecord and inspect the fields. The later tests cover
 * cloning, storage inside a group member, and the passing of settings between a calendar and the
 * shared environment, which the base fixture resets around each test.
 */
#include "ArchiveBytes.h"
#include "CalendarTestUtil.h"
#include "Hex.h"

#include "elements/shapes/CBlockRImage.h"
#include "platform/Archive.h"

#include <vector>

using platform::ArchiveReader;
using platform::ArchiveWriter;
using velmora::test::CalendarTest;
using velmora::test::FromHex;
using velmora::test::ToHex;

namespace {

class CalendarRecord : public CalendarTest {
protected:
    static QByteArray Record(const CCalendarImage& c)
    {
        return velmora::test::WrittenBytes([&](ArchiveWriter& ar) { c.WriteRecord(ar); });
    }
    // The schema argument is fixed, so the version under test comes from the tag inside bytes. The
    // tests expect left to be 0 when a record was used up exactly.
    static std::unique_ptr<CCalendarImage> Read(const QByteArray& bytes, qint64* left = nullptr)
    {
        auto c = std::make_unique<CCalendarImage>();
        const qint64 rest =
            velmora::test::ReadBytes(bytes, [&](ArchiveReader& ar) { c->ReadRecord(ar, CCalendarImage::kSchema); });
        if (left)
            *left = rest;
        return c;
    }
    // The element base record with its version tag set to version.
    static QByteArray BaseRecord(const CCalendarImage& c, int version)
    {
        // The qualified call turns off virtual dispatch, so only the base part is written although
        // c is a calendar. A plain c.WriteRecord would add the calendar's own fields.
        QByteArray base = velmora::test::WrittenBytes([&](ArchiveWriter& ar) { c.CRendImage::WriteRecord(ar); });
        const QByteArray tag("\x05ver22", 6);
        const int at = int(base.indexOf(tag));
        EXPECT_GE(at, 0);
        // The length byte stays 5, so version must have two digits: 17 gives "ver17", five
        // characters, while 100 would need a length of 6.
        base.replace(at, tag.size(), QByteArray("\x05ver") + QByteArray::number(version));
        return base;
    }
    // The styles close the record in every version tested here. They follow one another with no
    // count in front.
    static QByteArray AreaStyles(const CCalendarImage& c)
    {
        return velmora::test::WrittenBytes([&](ArchiveWriter& ar) {
            for (const CFontstyle& s : c.m_areaStyle)
                s.WriteRecord(ar);
        });
    }
    // A calendar without cells and with every stored field set apart from
    // its default.
    static std::unique_ptr<CCalendarImage> Sample()
    {
        // A field that the writer or reader skipped would go unnoticed if it held its default. For
        // example, m_horizontal is 0 here, while a record too old to store it reads back as 1.
        auto c = std::make_unique<CCalendarImage>();
        c->m_frameWidth = 280;
        c->m_frameHeight = 270;
        c->m_month = 3;
        c->m_year = 2013;
        c->m_titleRowHeight = 40;
        c->m_weekdayRowHeight = 30;
        c->m_dayRowHeight = 40;
        c->m_dayCellWidth = 40;
        c->m_sixthWeekMode = 2;
        c->m_gridStyle = 1;
        c->m_gridWidth = 3;
        c->m_gridColor = MakeColorRef(192, 192, 192);
        c->m_monthNameStyle = 4;
        c->m_weekdayNameStyle = 2;
        c->m_lunarOnNewLine = 0;
        c->m_horizontal = 0;
        c->m_monthPrefix = "#A";
        c->m_monthSuffix = "B";
        c->m_arrangeLeft = 1;
        c->m_bold = {1, 0, 0, 1};
        c->m_italic = {0, 1, 0, 0};
        c->m_areaStyle[1].m_fillMode = CFontstyle::kSolidFill;
        c->m_areaStyle[1].m_fillColor = MakeColorRef(1, 2, 3);
        return c;
    }
};

// Count, date, sizes, the eight ints, then by version the line/direction
// and affixes (19), the arrangement (20) and bold/italic (18).
const char kHead[] = "0000 03000000 dd070000 00002042 0000f041 00002042 00002042"
                     " 02000000 01000000 01000000 01000000 03000000 c0c0c000 04000000 02000000";
// Numbers are little-endian: in kHead, dd070000 is 0x7dd, the year 2013, and 00002042 is the float
// 0x42200000, which is 40. Here two zero ints come before the affixes, each a length byte and its
// text: 02 2341 is "#A" and 01 42 is "B".
const char kV19[] = "00000000 00000000 02 2341 01 42";
const char kV20[] = "01000000";
// Four bold ints, then four italic ints. This group stands last in the record although its version
// is the lowest, so the groups must not be put in order of version number.
const char kV18[] = "01000000 00000000 00000000 01000000 00000000 00000000 01000000 00000000";

} // namespace

TEST_F(CalendarRecord, WrittenFieldsInTheirOrder)
{
    auto c = Sample();
    const QByteArray own = FromHex(kHead) + FromHex(kV19) + FromHex(kV20) + FromHex(kV18);
    EXPECT_EQ(ToHex(Record(*c)), ToHex(BaseRecord(*c, 22) + own + AreaStyles(*c)));

    // Starting at -1 makes sure that a 0 comes from the read itself.
    qint64 left = -1;
    auto back = Read(Record(*c), &left);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(ToHex(Record(*back)), ToHex(Record(*c)));
    EXPECT_EQ(back->m_areaStyle[1].m_fillColor, MakeColorRef(1, 2, 3));
}

TEST_F(CalendarRecord, OlderVersionsKeepDefaults)
{
    auto c = Sample();
    // The three flags say which groups the record holds. The remaining fields are what reading
    // must give: Sample's value where the group is present, the default where it is not.
    struct Case {
        int version;
        bool v19, v20, v18;
        int lunarOnNewLine, horizontal;
        const char* prefix;
        int arrangeLeft, bold0, italic1;
    };
    // Version 18, for instance, stores bold and italic but no affixes or direction, so bold0 is 1
    // while the prefix is empty and horizontal falls back to 1.
    const std::vector<Case> cases = {
        {17, false, false, false, 1, 1, "", 0, 0, 0},
        {18, false, false, true, 1, 1, "", 0, 1, 1},
        {19, true, false, true, 0, 0, "#A", 0, 1, 1},
        {20, true, true, true, 0, 0, "#A", 1, 1, 1},
    };
    for (const Case& k : cases) {
        QByteArray bytes = BaseRecord(*c, k.version) + FromHex(kHead);
        if (k.v19)
            bytes += FromHex(kV19);
        if (k.v20)
            bytes += FromHex(kV20);
        if (k.v18)
            bytes += FromHex(kV18);
        bytes += AreaStyles(*c);
        qint64 left = -1;
        auto r = Read(bytes, &left);
        // A group read or skipped for the wrong version would shift everything after it. The
        // unread rest and the fill colour from the area styles, checked last, both show such a
        // shift.
        EXPECT_EQ(left, 0) << k.version;
        EXPECT_EQ(r->m_recordVersion, k.version);
        EXPECT_EQ(r->m_lunarOnNewLine, k.lunarOnNewLine) << k.version;
        EXPECT_EQ(r->m_horizontal, k.horizontal) << k.version;
        EXPECT_EQ(r->m_monthPrefix, k.prefix) << k.version;
        EXPECT_EQ(r->m_arrangeLeft, k.arrangeLeft) << k.version;
        EXPECT_EQ(r->m_bold[0], k.bold0) << k.version;
        EXPECT_EQ(r->m_italic[1], k.italic1) << k.version;
        EXPECT_EQ(r->m_gridWidth, 3) << k.version;
        EXPECT_EQ(r->m_areaStyle[1].m_fillColor, MakeColorRef(1, 2, 3)) << k.version;
    }
}

TEST_F(CalendarRecord, ReadingRepairsWhatTablesNeed)
{
    struct Case {
        const char* head; // replaces kHead
        int month, weeks;
        float dayRow;
        int february;
    };
    // February 2016; a month of 13 and weeks per row 7; a day row of 0.
    const std::vector<Case> cases = {
        {"0000 02000000 e0070000 00002042 0000f041 00002042 00002042"
         " 02000000 01000000 01000000 01000000 03000000 c0c0c000 04000000 02000000",
         2, 1, 40, 29},
        {"0000 0d000000 dd070000 00002042 0000f041 00002042 00002042"
         " 02000000 07000000 01000000 01000000 03000000 c0c0c000 04000000 02000000",
         1, 1, 40, 28},
        {"0000 03000000 dd070000 00002042 0000f041 00000000 00002042"
         " 02000000 01000000 01000000 01000000 03000000 c0c0c000 04000000 02000000",
         3, 1, 40, 28},
    };
    // Only the head differs between the cases. Month 0d000000 is 13 and becomes 1, not the nearest
    // valid 12; seven weeks per row also become 1; a zero day row becomes 40. In the first case
    // e0070000 is 2016, a leap year, so February gets 29 days.
    auto c = Sample();
    for (const Case& k : cases) {
        const QByteArray bytes =
            BaseRecord(*c, 22) + FromHex(k.head) + FromHex(kV19) + FromHex(kV20) + FromHex(kV18) + AreaStyles(*c);
        auto r = Read(bytes);
        EXPECT_EQ(r->m_month, k.month);
        EXPECT_EQ(r->m_weeksPerRow, k.weeks);
        EXPECT_FLOAT_EQ(r->m_dayRowHeight, k.dayRow);
        EXPECT_EQ(r->m_monthDays[1], k.february);
    }

    // More cells than any calendar has is a damaged record.
    const QByteArray tooMany = BaseRecord(*c, 22) + FromHex("5100") + QByteArray(400, '\0');
    // The count 5100 is 0x51, or 81 cells. The read has to throw instead of handing back a partly
    // filled calendar.
    EXPECT_THROW(Read(tooMany), platform::ArchiveError);
}

TEST_F(CalendarRecord, BuiltCalendarRoundTripsAndClones)
{
    auto c = Build(2016, 2, [](tagCALENDARPARAM& p) { p.weeksPerRow = 2; });
    c->m_monthDays[1] = 28; // as if stored when built earlier
    const QByteArray bytes = Record(*c);
    auto r = Read(bytes);
    // The loop below indexes both arrays with one counter, so a difference in size must stop the
    // test here.
    ASSERT_EQ(r->m_cells.size(), c->m_cells.size());
    // Reading works out the month lengths from the year, which turns the stale 28 into 29. The
    // bytes written again below still match, so this length is not part of the record.
    EXPECT_EQ(r->m_monthDays[1], 29);
    for (size_t i = 0; i < r->m_cells.size(); ++i) {
        // A cell's owner is a pointer that the bytes cannot carry, so reading must set it to the
        // new calendar.
        EXPECT_EQ(r->m_cells[i]->m_ownerCalendar, r.get());
        EXPECT_EQ(r->m_cells[i]->m_text, c->m_cells[i]->m_text);
    }
    EXPECT_EQ(ToHex(Record(*r)), ToHex(bytes));

    auto copy = c->Clone();
    // copy keeps the ownership; clone is only a typed view of the same object.
    auto* clone = dynamic_cast<CCalendarImage*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(ToHex(Record(*clone)), ToHex(bytes));
    for (size_t i = 0; i < clone->m_cells.size(); ++i) {
        // The clone needs cells of its own that point back to it. Shared cells would still name
        // the original as their owner.
        EXPECT_NE(clone->m_cells[i].get(), c->m_cells[i].get());
        EXPECT_EQ(clone->m_cells[i]->m_ownerCalendar, clone);
    }
    EXPECT_EQ(clone->m_firstWeekday, c->m_firstWeekday);
}

TEST_F(CalendarRecord, PictureGroupMemberReadsBack)
{
    auto c = Build(2013, 3);
    CBlockRImage member(*c);
    const QByteArray bytes = velmora::test::WrittenBytes([&](ArchiveWriter& ar) { member.WriteRecord(ar); });
    CBlockRImage back;
    const qint64 left = velmora::test::ReadBytes(bytes, [&](ArchiveReader& ar) { back.ReadRecord(ar, 6); });
    EXPECT_EQ(left, 0);
    auto* read = dynamic_cast<CCalendarImage*>(back.m_element.get());
    ASSERT_NE(read, nullptr);
    // March 2013 starts on a Friday: 1 title, 7 weekday names, 5 blanks before the first day and
    // 31 days make 44 cells.
    EXPECT_EQ(read->m_cells.size(), 44u);
    EXPECT_FALSE(velmora::test::LastReadFailed());
}

TEST_F(CalendarRecord, SettingsWrittenBackIntoTheBlock)
{
    const COLORREF blue = MakeColorRef(0, 0, 255), green = MakeColorRef(0, 128, 0);
    auto c = Build(2013, 3, [&](tagCALENDARPARAM& p) {
        p.sundayColor = blue;
        p.festivalColor = green;
        p.titleFont = "TitleFace";
        p.weekdaySize = 19;
        p.dayFont = "DayFace";
        p.daySize = 30;
        p.lunarFont = "LunarFace";
        p.lunarSize = 10;
        p.titleAlign = 7;
        p.dayNumberAlign = 2;
        p.lunarAlign = 0;
        p.dayVerticalAlign = 2;
        p.verticalMonthLetters = 1;
        p.gridStyle = 3;
        p.monthSuffix = "x";
        p.areaStyle[2]->m_fillMode = CFontstyle::kSolidFill;
        p.areaStyle[2]->m_fillColor = green;
    });
    // The block is reset and given another month after the build, so the values expected below can
    // only have come back from the calendar.
    tagCALENDARPARAM& p = Block();
    p.ResetToDefaults();
    p.month = 7;
    c->CopyStyleToCurrent();
    EXPECT_EQ(p.month, 3);
    EXPECT_EQ(p.year, 2013);
    EXPECT_EQ(p.sundayColor, blue);
    EXPECT_EQ(p.festivalColor, green);
    EXPECT_EQ(p.titleFont, "TitleFace");
    EXPECT_EQ(p.weekdaySize, 19);
    EXPECT_EQ(p.dayFont, "DayFace");
    EXPECT_EQ(p.daySize, 30);
    EXPECT_EQ(p.lunarFont, "LunarFace");
    EXPECT_EQ(p.lunarSize, 10);
    EXPECT_EQ(p.titleAlign, 7);
    EXPECT_EQ(p.dayNumberAlign, 2);
    EXPECT_EQ(p.lunarAlign, 0);
    EXPECT_EQ(p.dayVerticalAlign, 2);
    EXPECT_EQ(p.verticalMonthLetters, 1);
    EXPECT_EQ(p.gridStyle, 3);
    EXPECT_EQ(p.monthSuffix, "x");
    EXPECT_EQ(p.areaStyle[2]->m_fillColor, green);
    for (int32_t f : p.changed)
        EXPECT_EQ(f, 1); // flags untouched

    // A calendar of 36 cells is not written back.
    auto feb = Build(2015, 2);
    // Build has just put month 2 into the same block, so 7 marks it as not written since. February
    // 2015 starts on a Sunday and needs no blanks: 1 + 7 + 28 = 36 cells.
    p.month = 7;
    feb->CopyStyleToCurrent();
    EXPECT_EQ(p.month, 7);
}

TEST_F(CalendarRecord, StyleExchangeWithoutEditingUsesTheCalendar)
{
    auto c = Build(2013, 3);
    auto style = std::make_unique<CFontstyle>();
    style->m_fillColor = MakeColorRef(9, 9, 9);
    c->m_styles.push_back(std::move(style));
    c->m_selectedCell = 20;
    // No canvas is typing: the pick is dropped and the calendar's own
    // style is reported.
    c->CopyStyleToCurrent();
    EXPECT_EQ(c->m_selectedCell, -1);
    EXPECT_EQ(c->GetSelectedCell(), nullptr);
    EXPECT_EQ(Env().m_pCurrentStyle->m_fillColor, MakeColorRef(9, 9, 9));

    // Applying: with a picked cell the cell takes the style, else the
    // calendar's background; the flags are cleared either way.
    CEnvParam& env = Env();
    // The colour must differ from the 9, 9, 9 just reported, or the test could not tell which
    // target took it. The raised flag marks the fill as changed.
    env.m_pCurrentStyle->m_fillColor = MakeColorRef(1, 1, 1);
    env.m_changeFlags[ChangeFill] = 1;
    c->m_selectedCell = 20;
    c->ApplyCurrentStyle(0);
    EXPECT_EQ(c->m_cells[20]->GetCharStyle(0, 0).m_fillColor, MakeColorRef(1, 1, 1));
    EXPECT_EQ(c->m_styles[0]->m_fillColor, MakeColorRef(9, 9, 9));
    EXPECT_EQ(env.m_changeFlags[ChangeFill], 0);

    c->m_selectedCell = 99; // outside the array: the calendar itself
    // The first call cleared the flag, so it has to be raised again before the second. With 44
    // cells, index 99 picks none.
    env.m_changeFlags[ChangeFill] = 1;
    c->ApplyCurrentStyle(0);
    EXPECT_EQ(c->m_styles[0]->m_fillColor, MakeColorRef(1, 1, 1));
}
