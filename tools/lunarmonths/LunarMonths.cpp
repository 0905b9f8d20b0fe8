/*
 * Builds a run of about two centuries of lunar months, numbers them by the winter solstices and
 * packs single lunar years into 32-bit entries. The Calendar constructor first turns new moons and
 * principal terms into local days, then numberMonths labels the months in place, so both queries
 * read finished data. Months and terms are compared by whole local days, so the clock offset can
 * decide which month an event belongs to.
 */
#include "LunarMonths.h"

#include "../solarterms/SunLongitude.h"
#include "NewMoon.h"

#include <cmath>
#include <cstdio>

namespace lunarmonths {

using namespace solarterms;

namespace {

struct Event {
    long day;      // Julian day number of the local date
    double minute; // local minute of the day
};

struct Month {
    Event start;
    int number = 0;
    bool leap = false;
};

class Calendar {
public:
    explicit Calendar(const Options& options) : m_options(options)
    {
        // k counts lunations from January 2000, about 12.3685 a year, so it runs from -1264 to
        // 1263. The start in late 1897 precedes that year's solstice, from which the months of
        // 1898 are numbered.
        for (int k = static_cast<int>((1897.8 - 2000) * 12.3685); k < static_cast<int>((2102.2 - 2000) * 12.3685);
             ++k) {
            const double jde = NewMoon(k);
            m_months.push_back({localise(jde)});
        }
        for (int y = 1897; y <= 2102; ++y) {
            for (int m = 1; m <= 12; ++m) {
                // The second term of each month is the principal one; December's is the solstice.
                const double longitude = std::fmod(300.0 + 30.0 * (m - 1), 360.0);
                // January gives 300 degrees, March wraps to 0 and December gives 270.
                const Event e = localise(SunLongitudeInstant(longitude, JulianDay(y, m, 21.0)));
                m_principal.push_back(e);
                if (m == 12)
                    m_solstices.push_back(e);
            }
        }
        numberMonths();
    }

    uint32_t Entry(int year) const
    {
        size_t i = 0;
        while (i < m_months.size()) {
            int y, m, d;
            CalendarDate(m_months[i].start.day, &y, &m, &d);
            if (y == year && m_months[i].number == 1 && !m_months[i].leap)
                break;
            ++i;
        }
        // Without a matching first month i ends at the size, giving 0. The margin covers up to
        // thirteen months and the look-ahead past them.
        if (i + 15 >= m_months.size())
            return 0;
        int y, m, d;
        CalendarDate(m_months[i].start.day, &y, &m, &d);
        // 5 February gives 205; the value stays below 256, leaving bits 8 to 11 free for the leap
        // month.
        uint32_t entry = static_cast<uint32_t>(m * 100 + d);
        for (int n = 1; n <= 12; ++n) {
            // A set bit means 30 days, from bit 27 for the first month down to bit 16 for the
            // twelfth.
            if (length(i) == 30)
                entry |= 1u << (28 - n);
            ++i;
            if (m_months[i].leap) {
                entry |= static_cast<uint32_t>(n) << 8;
                if (length(i) == 30)
                    entry |= 1u << 12;
                ++i;
            }
        }
        return entry;
    }

    std::vector<std::string> NearMidnight(double minutes) const
    {
        std::vector<std::string> out;
        auto add = [&](const char* what, const Event& e) {
            // With minutes at 5, events at 00:03 and 23:57 are listed and noon is not.
            if (e.minute >= minutes && e.minute <= 1440 - minutes)
                return;
            int y, m, d;
            CalendarDate(e.day, &y, &m, &d);
            char line[80];
            std::snprintf(line, sizeof line, "%s %d-%02d-%02d %02d:%02d", what, y, m, d,
                          static_cast<int>(e.minute / 60), static_cast<int>(std::fmod(e.minute, 60.0)));
            out.push_back(line);
        };
        for (const Month& month : m_months)
            add("new moon", month.start);
        for (const Event& e : m_principal)
            add("principal term", e);
        return out;
    }

private:
    Event localise(double jde) const
    {
        int y, m, d;
        CalendarDate(jde, &y, &m, &d);
        const double jdUt = jde - DeltaT(y + (m - 0.5) / 12.0) / 86400.0;
        double offset = 8.0 / 24.0;
        if (m_options.beijingMeanBefore1929 && jdUt < JulianDay(1929, 1, 1.0))
            offset = (7.0 + 45.0 / 60 + 40.0 / 3600) / 24.0;
        // The half day moves the Julian day's start from noon to midnight: 2451550.25 at UTC+8
        // becomes 2451551.083, which is day 2451551, minute 120.
        const double local = jdUt + offset + 0.5;
        return {static_cast<long>(std::floor(local)), (local - std::floor(local)) * 1440.0};
    }

    int length(size_t i) const { return static_cast<int>(m_months[i + 1].start.day - m_months[i].start.day); }

    // Returns -1 for a day outside the run; the last month has no known end, so it never matches.
    int monthHolding(long day) const
    {
        for (size_t i = 0; i + 1 < m_months.size(); ++i) {
            if (m_months[i].start.day <= day && day < m_months[i + 1].start.day)
                return static_cast<int>(i);
        }
        return -1;
    }

    // A term earlier on the new moon's own day still counts for the month starting that day.
    bool hasPrincipal(size_t i) const
    {
        for (const Event& e : m_principal) {
            if (m_months[i].start.day <= e.day && e.day < m_months[i + 1].start.day)
                return true;
        }
        return false;
    }

    void numberMonths()
    {
        for (size_t s = 0; s + 1 < m_solstices.size(); ++s) {
            const int a = monthHolding(m_solstices[s].day);
            const int b = monthHolding(m_solstices[s + 1].day);
            if (a < 0 || b < 0)
                continue;
            // With a = 5 and b = 18, the twelve months 6 to 17 share eleven numbers, 12 and 1 to
            // 10, so one repeats its predecessor's. In a shorter span a month lacking a principal
            // term is numbered as usual.
            const bool leapYear = b - a == 13;
            bool leapTaken = false;
            int number = 11;
            m_months[a].number = 11;
            for (int i = a + 1; i < b; ++i) {
                if (leapYear && !leapTaken && !hasPrincipal(i)) {
                    m_months[i].number = number;
                    m_months[i].leap = true;
                    leapTaken = true;
                    continue;
                }
                number = number % 12 + 1;
                m_months[i].number = number;
            }
        }
    }

    Options m_options;
    // In time order without gaps, since each month ends where the next one starts.
    std::vector<Month> m_months;
    std::vector<Event> m_principal;
    std::vector<Event> m_solstices;
};

} // namespace

std::vector<uint32_t> ComputeYearEntries(int firstYear, int count, const Options& options)
{
    const Calendar calendar(options);
    std::vector<uint32_t> entries;
    for (int year = firstYear; year < firstYear + count; ++year)
        entries.push_back(calendar.Entry(year));
    return entries;
}

std::vector<std::string> NearMidnightEvents(double minutes, const Options& options)
{
    return Calendar(options).NearMidnight(minutes);
}

} // namespace lunarmonths
