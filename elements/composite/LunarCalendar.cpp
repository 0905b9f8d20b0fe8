/*
 * Converts Gregorian dates to lunar ones from a packed year table and makes the texts shown for a
 * day. SolarToLunar ties the parts together: GregorianToLunar counts days from the lunar new year,
 * then the festival, term and month lookups supply the pieces that are joined into a label. The
 * texts come from one shared Names object, built when first needed. The weekday functions use no
 * year table and work by arithmetic alone.
 */
#include "elements/composite/LunarCalendar.h"

#include "elements/composite/LunarYearTable.h"
#include "elements/composite/SolarTermTable.h"
#include "platform/Gbk.h"

#include <array>
#include <cstdint>

namespace {

// Days before month m (1-based) in a common year.
constexpr int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLength[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The name tables, converted to GBK once.
struct Names {
    std::array<std::string, 24> terms;
    std::array<std::string, 13> months; // 1..12
    std::array<std::string, 31> days;   // 1..30
    std::array<std::string, 10> stems;
    std::array<std::string, 12> branches;
    std::array<std::string, 12> animals;
    std::string leap, month, year, slash;

    struct Festival {
        int code;
        std::string name;
    };
    std::array<Festival, 5> lunarFestivals;
    std::array<Festival, 11> solarFestivals;

    Names()
    {
        static const char* const termText[24] = {
            "小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明节", "谷雨", "立夏", "小满", "芒种", "夏至",
            "小暑", "大暑", "立秋", "处暑", "白露", "秋分", "寒露",   "霜降", "立冬", "小雪", "大雪", "冬至",
        };
        static const char* const monthText[12] = {
            "正", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "腊",
        };
        static const char* const tens[4] = {"初", "十", "廿", "三"};
        static const char* const digits[10] = {"十", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
        // Stems and branches start with their last member, so that a remainder of 0 picks it
        // directly; LunarYearName chooses its base years to match.
        static const char* const stemText[10] = {"癸", "甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬"};
        static const char* const branchText[12] = {
            "亥", "子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌",
        };
        static const char* const animalText[12] = {
            "猪", "鼠", "牛", "虎", "兔", "龙", "蛇", "马", "羊", "猴", "鸡", "狗",
        };
        for (int i = 0; i < 24; ++i)
            terms[i] = platform::Gbk(termText[i]);
        for (int i = 0; i < 12; ++i)
            months[i + 1] = platform::Gbk(monthText[i]);
        // 初一..初十, 十一..十九, 二十, 廿一..廿九, 三十
        for (int d = 1; d <= 30; ++d) {
            // Day 21 is tens[2] and digits[1], 廿一. The same rule would turn 10 into 十十 and 20 into
            // 廿十, so the round days are written out.
            if (d == 10)
                days[d] = platform::Gbk("初十");
            else if (d == 20)
                days[d] = platform::Gbk("二十");
            else if (d == 30)
                days[d] = platform::Gbk("三十");
            else
                days[d] = platform::Gbk(tens[d / 10]) + platform::Gbk(digits[d % 10]);
        }
        for (int i = 0; i < 10; ++i)
            stems[i] = platform::Gbk(stemText[i]);
        for (int i = 0; i < 12; ++i) {
            branches[i] = platform::Gbk(branchText[i]);
            animals[i] = platform::Gbk(animalText[i]);
        }
        leap = platform::Gbk("闰");
        month = platform::Gbk("月");
        year = platform::Gbk("年");
        slash = "/";
        lunarFestivals = {{{101, platform::Gbk("春节")},
                           {115, platform::Gbk("元宵节")},
                           {505, platform::Gbk("端午节")},
                           {815, platform::Gbk("中秋节")},
                           {909, platform::Gbk("重阳节")}}};
        solarFestivals = {{{101, platform::Gbk("元旦")},
                           {214, platform::Gbk("情人节")},
                           {308, platform::Gbk("妇女节")},
                           {401, platform::Gbk("愚人节")},
                           {501, platform::Gbk("劳动节")},
                           {504, platform::Gbk("青年节")},
                           {601, platform::Gbk("儿童节")},
                           {701, platform::Gbk("建党节")},
                           {801, platform::Gbk("建军节")},
                           {1001, platform::Gbk("国庆节")},
                           {1225, platform::Gbk("圣诞节")}}};
    }
};

const Names& names()
{
    // Built on the first call, so the GBK conversion runs once and not during program start.
    static const Names n;
    return n;
}

// The index of the seventh term, the only one that marks a festival.
constexpr int kQingmingTerm = 6;

int RegularMonthLength(uint32_t entry, int month)
{
    // Month 1 sits in bit 27 and month 12 in bit 16; month must be 1 to 12.
    return (entry >> (28 - month)) & 1 ? 30 : 29;
}

int LeapMonthOf(uint32_t entry)
{
    return (entry >> 8) & 0xF;
}

int LeapMonthLength(uint32_t entry)
{
    // Meaningful only when LeapMonthOf is not 0, as a year without a leap month also yields 29
    // here.
    return ((entry >> 12) & 0xF) == 1 ? 30 : 29;
}

std::string Join(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    return a + names().slash + b;
}

// Floor division and a non-negative remainder, so that years before 1 and
// any stored int count like the others.
long long FloorDiv(long long a, long long b)
{
    // C++ division truncates towards zero: -1 / 4 is 0, and the correction for a remainder with
    // differing signs makes it -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

int Mod(long long a, int b)
{
    const long long r = a % b;
    return static_cast<int>(r < 0 ? r + b : r);
}

} // namespace

bool IsGregorianLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int GregorianMonthLength(int year, int month)
{
    // The 0 for an impossible month lets GregorianToLunar reject every day of it with its ordinary
    // day check, before the month indexes kDaysBefore.
    if (month < 1 || month > 12)
        return 0;
    return kMonthLength[month] + (month == 2 && IsGregorianLeapYear(year) ? 1 : 0);
}

bool GregorianToLunar(int year, int month, int day, LunarDay* out)
{
    const int lastYear = LunarYearFirst + LunarYearCount - 1;
    if (year < LunarYearFirst || year > lastYear || day < 1 || day > GregorianMonthLength(year, month))
        return false;

    const int dayOfYear = kDaysBefore[month] + day + (IsGregorianLeapYear(year) && month > 2 ? 1 : 0);
    const uint32_t entry = LunarYearTable[year - LunarYearFirst];
    const int newYear = entry & 0xFF;
    // k is the day counted from the lunar new year, which is day 1. With a new year byte of 210
    // (10 February, day 41), 15 February is day 46 and gives k = 6. The byte cannot hold a date
    // after February, so its side needs no leap day.
    int k = dayOfYear - (kDaysBefore[newYear / 100] + newYear % 100) + 1;

    if (k >= 1) {
        const int leapMonth = LeapMonthOf(entry);
        for (int m = 1; m <= 12; ++m) {
            for (int pass = 0; pass < (m == leapMonth ? 2 : 1); ++pass) {
                const bool leap = pass == 1;
                const int length = leap ? LeapMonthLength(entry) : RegularMonthLength(entry, m);
                k -= length;
                // Once k drops to 0 or below, the date lies in this month. With k = 45 and months
                // of 30 and 29 days, k goes to 15, then -14, which is day 15 of month 2.
                if (k <= 0) {
                    *out = {year, m, length + k, leap};
                    return true;
                }
            }
        }
        return false; // beyond the months of the year: cannot happen with a sound table
    }

    // Before the new year the date belongs to the previous lunar year, so the first weeks of 1899
    // have no entry to count in.
    if (year - 1 < LunarYearFirst)
        return false;
    const uint32_t previous = LunarYearTable[year - 1 - LunarYearFirst];
    const int leapMonth = LeapMonthOf(previous);
    for (int m = 12; m >= 1; --m) {
        // Backwards the leap month comes before the month it repeats.
        for (int pass = 0; pass < (m == leapMonth ? 2 : 1); ++pass) {
            const bool leap = m == leapMonth && pass == 0;
            // Here k is 0 or negative, 0 being the last day of the previous year. Adding month
            // lengths from month 12 backwards makes k the day number as soon as it is positive: k
            // = 0 and a month of 30 days give day 30.
            k += leap ? LeapMonthLength(previous) : RegularMonthLength(previous, m);
            if (k >= 1) {
                *out = {year - 1, m, k, leap};
                return true;
            }
        }
    }
    return false;
}

std::string SolarToLunar(tagLUNARDATE& date)
{
    LunarDay lunar;
    if (!GregorianToLunar(date.year, date.month, date.day, &lunar))
        return {};

    const Names& n = names();
    int festival = 0;
    const std::string gregorian = GetSolarFestival(date.month * 100 + date.day);
    if (!gregorian.empty())
        festival = 1;
    // A leap month repeats the number of a regular one, so without this test its festivals would
    // appear twice in the year.
    const std::string lunarFestival = lunar.leap ? std::string() : GetLunarFestival(lunar.month * 100 + lunar.day);
    if (!lunarFestival.empty())
        festival = 1;
    const std::string term = GetSolarTerm(date.month, date.year, date.day);
    // Other solar terms appear in the label but do not set the festival mark.
    if (!term.empty() && term == n.terms[kQingmingTerm])
        festival = 1;

    std::string x = Join(lunarFestival, term);
    // The month name shows on the first lunar day only when no lunar festival or term takes its
    // place; a Gregorian festival does not displace it, and the two are joined.
    if (x.empty() && lunar.day == 1)
        x = LunarMonthLabel(lunar.month, lunar.leap);
    std::string label = Join(gregorian, x);
    if (label.empty())
        label = n.days[lunar.day];

    // The record is overwritten last because the lookups above still need the Gregorian date in
    // it.
    date.year = lunar.year;
    date.month = lunar.month;
    date.day = lunar.day;
    date.isFestival = festival;
    return label;
}

std::string GetLunarFestival(int code)
{
    for (const auto& f : names().lunarFestivals) {
        if (f.code == code)
            return f.name;
    }
    return {};
}

std::string GetSolarFestival(int code)
{
    for (const auto& f : names().solarFestivals) {
        if (f.code == code)
            return f.name;
    }
    return {};
}

std::string GetSolarTerm(int month, int year, int day)
{
    if (year < SolarTermFirstYear || year >= SolarTermFirstYear + SolarTermYears || month < 1 || month > 12)
        return {};
    // One number packs the days of the month's two terms: 520 means the 5th and the 20th. April
    // uses terms 6 and 7, which is why index 6 is 清明节.
    const int entry = SolarTermTable[year - SolarTermFirstYear][month - 1];
    if (day == entry / 100)
        return names().terms[2 * (month - 1)];
    if (day == entry % 100)
        return names().terms[2 * (month - 1) + 1];
    return {};
}

std::string LunarMonthLabel(int month, bool leap)
{
    if (month < 1 || month > 12)
        return {};
    const Names& n = names();
    return (leap ? n.leap : std::string()) + n.months[month] + n.month;
}

std::string LunarDayName(int day)
{
    if (day < 1 || day > 30)
        return {};
    return names().days[day];
}

int WeekdayOfJanuaryFirst(int year)
{
    // The Gregorian rule has no 4000-year exception, so none is applied.
    const long long y = static_cast<long long>(year) - 1;
    // Each year moves the weekday on by one and each leap year by one more. For 2024, y is 2023
    // and the sum 2023 + 1 + 505 - 20 + 5 = 2514 leaves 1, a Monday.
    return Mod(y + 1 + FloorDiv(y, 4) - FloorDiv(y, 100) + FloorDiv(y, 400), 7);
}

int WeekdayOfMonthFirst(int year, int month)
{
    // For March 2024 this is 1 + 31 + 29 = 61, which leaves 5, a Friday.
    int days = WeekdayOfJanuaryFirst(year);
    for (int m = 1; m < month && m <= 12; ++m)
        days += GregorianMonthLength(year, m);
    return days % 7;
}

std::string LunarYearName(int year)
{
    // By 20 May the lunar year that starts in this Gregorian year has begun, so the conversion
    // keeps the year number. Outside the table the record stays unchanged, and the name still
    // comes out.
    tagLUNARDATE date{year, 5, 20, 0};
    SolarToLunar(date);
    const long long l = date.year;
    const Names& n = names();
    // 2013 gives 120 mod 10 = 0 for 癸 and 114 mod 12 = 6 for 巳 and 蛇. Mod keeps the index
    // non-negative for years before the bases.
    return n.stems[Mod(l - 1893, 10)] + n.branches[Mod(l - 1899, 12)] + n.animals[Mod(l - 1899, 12)] + n.year;
}
