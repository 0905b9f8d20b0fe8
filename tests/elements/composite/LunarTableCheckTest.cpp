// The lunar year table against two independent references: ICU's Chinese
// calendar, day by day, and the calendar computed from new moons and solar
// terms by tools/lunarmonths, year by year.
#include "elements/composite/LunarCalendar.h"
#include "elements/composite/LunarYearTable.h"

#include "lunarmonths/LunarMonths.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/simpletz.h>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace {

struct Date {
    int y, m, d;
    bool operator<=(const Date& o) const { return y != o.y ? y < o.y : m != o.m ? m < o.m : d <= o.d; }
};

// Where ICU's calendar disagrees with the table, the deciding new moon or
// principal term lies within minutes of midnight, China time; the table
// follows the computation of tools/lunarmonths there (the years below are
// checked against it in the next test).
struct IcuDisagreement {
    Date from, to;
    const char* reason;
};

const IcuDisagreement kIcuDisagreements[] = {
    {{1916, 2, 3}, {1916, 3, 3}, "new moon 1916-02-04 00:05"},
    {{1917, 3, 23}, {1917, 5, 20}, "principal terms 1917-04-21 00:17 and 1917-05-21 23:58 (leap month)"},
    {{1920, 11, 10}, {1920, 12, 9}, "new moon 1920-11-11 00:04"},
    {{1922, 6, 25}, {1922, 8, 22}, "principal term 1922-07-24 00:19 (leap month)"},
    {{1954, 2, 3}, {1954, 3, 4}, "new moon 1954-02-03 23:55"},
    {{1955, 2, 22}, {1955, 3, 23}, "new moon 1955-02-22 23:54"},
    {{1987, 7, 26}, {1987, 9, 22}, "principal term 1987-08-24 00:09 (leap month)"},
    {{1999, 1, 17}, {1999, 2, 15}, "new moon 1999-01-17 23:46"},
    {{2012, 8, 17}, {2012, 9, 15}, "new moon 2012-08-17 23:54"},
    {{2018, 11, 7}, {2018, 12, 6}, "new moon 2018-11-08 00:02"},
    {{2027, 2, 6}, {2027, 3, 7}, "new moon 2027-02-06 23:56"},
    {{2030, 2, 2}, {2030, 3, 3}, "new moon 2030-02-03 00:07"},
    {{2057, 9, 28}, {2057, 10, 27}, "new moon 2057-09-28 23:59"},
    {{2070, 3, 12}, {2070, 4, 10}, "new moon 2070-03-12 23:51"},
};

const IcuDisagreement* FindDisagreement(const Date& date)
{
    for (const IcuDisagreement& x : kIcuDisagreements) {
        if (x.from <= date && date <= x.to)
            return &x;
    }
    return nullptr;
}

std::string Describe(const LunarDay& d)
{
    std::ostringstream s;
    s << d.year << "/" << (d.leap ? "L" : "") << d.month << "/" << d.day;
    return s.str();
}

TEST(LunarTableCheck, EveryDayOfTheTableMatchesIcu)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleTimeZone china(8 * 3600 * 1000, icu::UnicodeString(u"China"));
    std::unique_ptr<icu::Calendar> chinese(
        icu::Calendar::createInstance(china, icu::Locale("zh_CN@calendar=chinese"), status));
    icu::GregorianCalendar gregorian(china, status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    gregorian.setGregorianChange(-1e300, status); // Gregorian rules throughout
    gregorian.clear();
    gregorian.set(1899, UCAL_FEBRUARY, 10, 12, 0, 0);
    UDate t = gregorian.getTime(status);

    Date date{1899, 2, 10};
    int days = 0;
    std::ostringstream failures;
    int failureCount = 0;
    while (date.y <= 2100) {
        chinese->setTime(t, status);
        LunarDay icu;
        icu.year = chinese->get(UCAL_EXTENDED_YEAR, status) - 2637;
        icu.month = chinese->get(UCAL_MONTH, status) + 1;
        icu.leap = chinese->get(UCAL_IS_LEAP_MONTH, status) != 0;
        icu.day = chinese->get(UCAL_DATE, status);
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);

        LunarDay table;
        ASSERT_TRUE(GregorianToLunar(date.y, date.m, date.d, &table)) << date.y << "-" << date.m << "-" << date.d;
        const bool same =
            table.year == icu.year && table.month == icu.month && table.leap == icu.leap && table.day == icu.day;
        const IcuDisagreement* known = FindDisagreement(date);
        // A listed day that agrees means the list no longer fits the table.
        if (known == nullptr ? !same : same) {
            if (++failureCount <= 40) {
                failures << date.y << "-" << date.m << "-" << date.d << ": table " << Describe(table) << ", ICU "
                         << Describe(icu) << (known ? " (listed as a disagreement)" : "") << "\n";
            }
        }

        ++days;
        t += 86400000.0;
        if (++date.d > GregorianMonthLength(date.y, date.m)) {
            date.d = 1;
            if (++date.m > 12) {
                date.m = 1;
                ++date.y;
            }
        }
    }
    EXPECT_EQ(days, 73739); // 10 Feb 1899 to 31 Dec 2100
    EXPECT_EQ(failureCount, 0) << failures.str();
}

TEST(LunarTableCheck, EveryYearMatchesTheComputedCalendar)
{
    const std::vector<uint32_t> computed = lunarmonths::ComputeYearEntries(LunarYearFirst, LunarYearCount);
    ASSERT_EQ(computed.size(), static_cast<size_t>(LunarYearCount));
    for (int i = 0; i < LunarYearCount; ++i) {
        const int year = LunarYearFirst + i;
        const uint32_t table = LunarYearTable[i];
        // Bits 12-15 other than 1 all mean a 29-day leap month.
        const uint32_t normal = (table & ~0xF000u) | (((table >> 12) & 0xF) == 1 ? 0x1000u : 0u);
        if (year == 1914) {
            // The new moon of the tenth month falls at 00:01 on 18 November
            // (UTC+8), 23:47 on the 17th in the Beijing local time of the day;
            // the table and ICU start the month on the 17th.
            EXPECT_EQ(normal, 0x0D25157Eu);
            EXPECT_EQ(computed[i], 0x0D29157Eu);
            continue;
        }
        EXPECT_EQ(normal, computed[i]) << year << std::hex << ": table " << table << ", computed " << computed[i];
    }
}

// Entries mended after the checks above: dates that the original entries put
// in the wrong lunar month or day.
TEST(LunarTableCheck, MendedEntries)
{
    struct Case {
        int y, m, d;
        LunarDay lunar;
    };
    const Case cases[] = {
        {1955, 5, 21, {1955, 3, 30, true}},    {1955, 5, 22, {1955, 4, 1, false}},
        {1989, 8, 1, {1989, 6, 30, false}},    {1989, 8, 2, {1989, 7, 1, false}},
        {2025, 4, 27, {2025, 3, 30, false}},   {2025, 4, 28, {2025, 4, 1, false}},
        {2033, 11, 21, {2033, 10, 30, false}}, {2033, 12, 22, {2033, 11, 1, true}},
        {2066, 1, 1, {2065, 12, 6, false}},    {2066, 1, 25, {2065, 12, 30, false}},
        {2069, 1, 22, {2068, 12, 30, false}},  {2079, 1, 1, {2078, 11, 29, false}},
        {2079, 2, 1, {2078, 12, 30, false}},
    };
    for (const Case& c : cases) {
        LunarDay lunar;
        ASSERT_TRUE(GregorianToLunar(c.y, c.m, c.d, &lunar));
        EXPECT_EQ(Describe(lunar), Describe(c.lunar)) << c.y << "-" << c.m << "-" << c.d;
    }
}

} // namespace
