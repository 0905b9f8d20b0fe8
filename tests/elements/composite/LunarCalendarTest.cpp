/*
 * Checks the conversion of Gregorian dates to lunar ones and the labels a calendar prints below
 * its day numbers. A table of dates runs through SolarToLunar, which rewrites its record in place
 * and returns the label, and through GregorianToLunar, which also reports leap months. The
 * remaining tests take the parts on their own: solar terms, festivals, names of months and days,
 * weekdays and year names. The functions return GBK text, so expectations are compared after
 * conversion to QString.
 */
#include "elements/composite/LunarCalendar.h"
#include "elements/composite/SolarTermTable.h"

#include "platform/Gbk.h"

#include <gtest/gtest.h>

using platform::FromGbk;

namespace {

// One date with its expected label and lunar date. With an empty label the later fields are not
// compared, because the record must then stay as it was.
struct LabelCase {
    int y, m, d;
    const char* label; // UTF-8; empty when the date cannot be converted
    int lunarYear, lunarMonth, lunarDay;
    bool leap;
    int festival;
};

// A festival, a solar term or the month name on a first day takes the place of the day name. Two
// labels can be joined by a slash, as on 2020-10-01, but the first day of the first month shows
// only its festival.
const LabelCase kLabelCases[] = {
    // First day of the table, and the day before it.
    {1899, 2, 10, "春节", 1899, 1, 1, false, 1},
    {1899, 2, 9, "", 0, 0, 0, false, 0},
    {1899, 1, 1, "", 0, 0, 0, false, 0},
    // Backward walk into the first year of the table.
    {1900, 1, 30, "三十", 1899, 12, 30, false, 0},
    {1900, 1, 31, "春节", 1900, 1, 1, false, 1},
    // First day of a leap month, and the regular month it repeats.
    {1900, 8, 25, "八月", 1900, 8, 1, false, 0},
    {1900, 9, 24, "闰八月", 1900, 8, 1, true, 0},
    // Backward walk through a leap month across the year boundary.
    {2034, 1, 2, "十二", 2033, 11, 12, true, 0},
    {2034, 1, 1, "元旦", 2033, 11, 11, true, 1},
    {2013, 2, 9, "廿九", 2012, 12, 29, false, 0},
    // A leap month shows no lunar festival.
    {2009, 6, 27, "初五", 2009, 5, 5, true, 0},
    {2009, 5, 28, "端午节", 2009, 5, 5, false, 1},
    // Each kind of festival.
    {2013, 2, 10, "春节", 2013, 1, 1, false, 1},
    {2013, 2, 24, "元宵节", 2013, 1, 15, false, 1},
    {2013, 9, 19, "中秋节", 2013, 8, 15, false, 1},
    {2013, 10, 13, "重阳节", 2013, 9, 9, false, 1},
    {2013, 2, 14, "情人节", 2013, 1, 5, false, 1},
    {2013, 12, 25, "圣诞节", 2013, 11, 23, false, 1},
    // Month label on the first day of a month.
    {2013, 3, 12, "二月", 2013, 2, 1, false, 0},
    // Solar terms: only the seventh marks a festival.
    {2020, 4, 4, "清明节", 2020, 3, 12, false, 1},
    {2020, 12, 21, "冬至", 2020, 11, 7, false, 0},
    // Combined labels.
    {2020, 10, 1, "国庆节/中秋节", 2020, 8, 15, false, 1},
    {2014, 1, 1, "元旦/腊月", 2013, 12, 1, false, 1},
    {2013, 1, 5, "小寒", 2012, 11, 24, false, 0},
    // Last day of the table.
    {2100, 12, 31, "腊月", 2100, 12, 1, false, 0},
    // Impossible dates.
    {2013, 2, 29, "", 0, 0, 0, false, 0},
    {2013, 4, 31, "", 0, 0, 0, false, 0},
    {2013, 13, 1, "", 0, 0, 0, false, 0},
    {2013, 0, 1, "", 0, 0, 0, false, 0},
    {2013, 1, 0, "", 0, 0, 0, false, 0},
    {2101, 1, 1, "", 0, 0, 0, false, 0},
    {2012, 2, 29, "初八", 2012, 2, 8, false, 0},
};

class LunarLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(LunarLabel, ConvertsAndLabels)
{
    const LabelCase& c = GetParam();
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    // The 7 is neither of the flag values 0 and 1, so the test can see whether the field was
    // written: a successful call must replace it, a failed one must leave it.
    tagLUNARDATE date{c.y, c.m, c.d, 7};
    const std::string label = SolarToLunar(date);
    EXPECT_EQ(FromGbk(label), QString::fromUtf8(c.label));
    if (*c.label == '\0') {
        // The record is left exactly as it was.
        EXPECT_EQ(date.year, c.y);
        EXPECT_EQ(date.month, c.m);
        EXPECT_EQ(date.day, c.d);
        EXPECT_EQ(date.isFestival, 7);
        LunarDay lunar;
        EXPECT_FALSE(GregorianToLunar(c.y, c.m, c.d, &lunar));
        return;
    }
    EXPECT_EQ(date.year, c.lunarYear);
    EXPECT_EQ(date.month, c.lunarMonth);
    EXPECT_EQ(date.day, c.lunarDay);
    EXPECT_EQ(date.isFestival, c.festival);
    LunarDay lunar;
    // The leap mark is checked through this second call because the record above has no field for
    // it. The assertion stops the test before an unfilled result is read.
    ASSERT_TRUE(GregorianToLunar(c.y, c.m, c.d, &lunar));
    EXPECT_EQ(lunar.leap, c.leap);
}

INSTANTIATE_TEST_SUITE_P(Dates, LunarLabel, testing::ValuesIn(kLabelCases));

TEST(LunarCalendar, SolarTerms)
{
    // The arguments are month, year, day. The table entry for January 1981 is 520, which stands
    // for the 5th and the 20th, so these two days have names and the 6th has none.
    EXPECT_EQ(FromGbk(GetSolarTerm(1, 1981, 5)), QStringLiteral("小寒"));
    EXPECT_EQ(FromGbk(GetSolarTerm(1, 1981, 20)), QStringLiteral("大寒"));
    EXPECT_EQ(FromGbk(GetSolarTerm(12, 2100, 22)), QStringLiteral("冬至"));
    EXPECT_EQ(FromGbk(GetSolarTerm(4, 2013, 4)), QStringLiteral("清明节"));
    EXPECT_TRUE(GetSolarTerm(1, 1981, 6).empty());
    // Years before and after the table, then months outside 1 to 12, give an empty name.
    EXPECT_TRUE(GetSolarTerm(1, 1980, 6).empty());
    EXPECT_TRUE(GetSolarTerm(1, 2101, 5).empty());
    EXPECT_TRUE(GetSolarTerm(0, 2000, 6).empty());
    EXPECT_TRUE(GetSolarTerm(13, 2000, 6).empty());
}

TEST(LunarCalendar, SolarTermTableHoldsTheKnownRows)
{
    // Each entry packs a month's two term days as first * 100 + second: April 2020 is 419, the 4th
    // and the 19th.
    struct Row {
        int year;
        int days[12];
    };
    const Row rows[] = {
        {1981, {520, 419, 621, 520, 521, 621, 723, 723, 823, 823, 722, 722}},
        {2000, {621, 419, 520, 420, 521, 521, 722, 723, 723, 823, 722, 721}},
        {2013, {520, 418, 520, 420, 521, 521, 722, 723, 723, 823, 722, 722}},
        {2020, {620, 419, 520, 419, 520, 521, 622, 722, 722, 823, 722, 721}},
        {2100, {520, 418, 520, 520, 521, 521, 723, 723, 723, 823, 722, 722}},
    };
    for (const Row& row : rows) {
        for (int m = 0; m < 12; ++m)
            EXPECT_EQ(SolarTermTable[row.year - SolarTermFirstYear][m], row.days[m]) << row.year << "-" << m + 1;
    }
}

TEST(LunarCalendar, FestivalLookups)
{
    // The key is month * 100 + day, so 1001 is 1 October. The two lookups are separate: 1225 is
    // empty here, although 25 December has a Gregorian festival.
    EXPECT_EQ(FromGbk(GetSolarFestival(1001)), QStringLiteral("国庆节"));
    EXPECT_EQ(FromGbk(GetSolarFestival(504)), QStringLiteral("青年节"));
    EXPECT_TRUE(GetSolarFestival(1002).empty());
    EXPECT_EQ(FromGbk(GetLunarFestival(909)), QStringLiteral("重阳节"));
    EXPECT_TRUE(GetLunarFestival(1225).empty());
}

TEST(LunarCalendar, NamesOfMonthsAndDays)
{
    EXPECT_EQ(FromGbk(LunarMonthLabel(1, false)), QStringLiteral("正月"));
    EXPECT_EQ(FromGbk(LunarMonthLabel(4, true)), QStringLiteral("闰四月"));
    EXPECT_EQ(FromGbk(LunarMonthLabel(11, false)), QStringLiteral("十一月"));
    EXPECT_EQ(FromGbk(LunarMonthLabel(12, false)), QStringLiteral("腊月"));
    // The samples sit where the naming pattern changes: after 10, at 20, from 21 and at 30.
    const char* const days[] = {"初一", "初九", "初十", "十一", "十九", "二十", "廿一", "廿九", "三十"};
    const int numbers[] = {1, 9, 10, 11, 19, 20, 21, 29, 30};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(FromGbk(LunarDayName(numbers[i])), QString::fromUtf8(days[i])) << numbers[i];
    EXPECT_TRUE(LunarDayName(0).empty());
    EXPECT_TRUE(LunarDayName(31).empty());
}

TEST(LunarCalendar, WeekdayOfFirstDays)
{
    // Sunday counts as 0, so the 2 for 2013 is a Tuesday.
    EXPECT_EQ(WeekdayOfJanuaryFirst(2013), 2);
    EXPECT_EQ(WeekdayOfJanuaryFirst(2000), 6);
    EXPECT_EQ(WeekdayOfJanuaryFirst(1899), 0);
    EXPECT_EQ(WeekdayOfJanuaryFirst(2100), 5);
    EXPECT_EQ(WeekdayOfJanuaryFirst(2001), 1);
    // The Gregorian cycle repeats every 400 years, also past 4000.
    EXPECT_EQ(WeekdayOfJanuaryFirst(4001), WeekdayOfJanuaryFirst(2001));
    // 400 years are 146097 days, exactly 20871 weeks. Year 0 lies five cycles before 2000 and year
    // 4001 five cycles after 2001.
    EXPECT_EQ(WeekdayOfJanuaryFirst(0), WeekdayOfJanuaryFirst(2000));
    // At the ends of the int range only a result from 0 to 6 is asked for. The minimum is written
    // as a subtraction because 2147483648 does not fit an int.
    for (int y : {-2147483647 - 1, 2147483647}) {
        const int w = WeekdayOfJanuaryFirst(y);
        EXPECT_TRUE(w >= 0 && w < 7) << y;
    }
    // January 2013 starts on 2; with the 31 + 28 days before March that is 61, and 61 % 7 = 5.
    EXPECT_EQ(WeekdayOfMonthFirst(2013, 3), 5);
    EXPECT_EQ(WeekdayOfMonthFirst(2000, 3), 3);
    EXPECT_EQ(WeekdayOfMonthFirst(2026, 12), 2);
}

TEST(LunarCalendar, YearNames)
{
    EXPECT_EQ(FromGbk(LunarYearName(2013)), QStringLiteral("癸巳蛇年"));
    EXPECT_EQ(FromGbk(LunarYearName(2020)), QStringLiteral("庚子鼠年"));
    EXPECT_EQ(FromGbk(LunarYearName(1899)), QStringLiteral("己亥猪年"));
    EXPECT_EQ(FromGbk(LunarYearName(2100)), QStringLiteral("庚申猴年"));
    // Outside the table the Gregorian year is named.
    EXPECT_EQ(FromGbk(LunarYearName(1800)), QStringLiteral("庚申猴年"));
    EXPECT_EQ(FromGbk(LunarYearName(2101)), QStringLiteral("辛酉鸡年"));
}

} // namespace
