#pragma once

#include <string>

// The Chinese lunar calendar from the built-in tables: conversion of a
// Gregorian date, the label a calendar day cell shows, and the calendar
// arithmetic of the cell builder. Every label is document text (GBK bytes).

// In: Gregorian year, month, day. Out: lunar year, month (a leap month
// carries the number of the month it repeats), day and the festival mark.
struct tagLUNARDATE {
    int year = 0;
    int month = 0;
    int day = 0;
    int isFestival = 0;
};

// A lunar date with its leap flag, which tagLUNARDATE does not carry.
struct LunarDay {
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;
};

// The lunar date of a Gregorian date; false (out left alone) when the date
// is impossible or outside the year table.
[[nodiscard]] bool GregorianToLunar(int year, int month, int day, LunarDay* out);

// Converts the record in place and returns the day's label; an empty label
// and an unchanged record when the date cannot be converted.
std::string SolarToLunar(tagLUNARDATE& date);

std::string GetLunarFestival(int code); // lunar month * 100 + lunar day
std::string GetSolarFestival(int code); // Gregorian month * 100 + day
std::string GetSolarTerm(int month, int year, int day);
// "正月", "闰四月", "腊月", ...
std::string LunarMonthLabel(int month, bool leap);
// "初一" ... "三十"
std::string LunarDayName(int day);

[[nodiscard]] bool IsGregorianLeapYear(int year);
int GregorianMonthLength(int year, int month);
// 0 = Sunday ... 6 = Saturday.
int WeekdayOfJanuaryFirst(int year);
int WeekdayOfMonthFirst(int year, int month);
// Sexagenary name with the zodiac animal, e.g. "癸巳蛇年" for 2013.
std::string LunarYearName(int year);
