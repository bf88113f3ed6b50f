#pragma once
// The month calendar of the date picker without its window: 42 cells in six
// rows of seven, Sunday first; day d of a month stands in cell offset + d - 1,
// where offset is the weekday of the month's first day (Sunday 0).
#include <QString>
#include <array>

inline constexpr int kDayGridCells = 42;
inline constexpr int kFirstYear = 1999;
inline constexpr int kLastYear = 2099;

// Day numbers of the cells; 0 for an empty cell.
std::array<int, kDayGridCells> dayGrid(int year, int month);

// The cell that shows the day in the month (-1 when the month lacks it).
int cellOfDay(int year, int month, int day);

// The day kept when the month or the year changes: the same day, or the
// new month's last day when the month is shorter.
int dayAfterMonthChange(int day, int year, int month);

// The year the picker starts with: the year itself within 1999-2099, else the
// nearer end.
int clampYear(int year);

// The cell reached from `cell` by `step` (-1, +1, -7, +7) when it shows a
// day; else `cell` itself.
int movedCell(const std::array<int, kDayGridCells>& grid, int cell, int step);

// "yyyy-mm-dd" and "hh:nn".
QString formatDate(int year, int month, int day);
QString formatTime(int hour, int minute);

// The number of a typed hour or minute held to 0..max ("30" hours give 24).
int clampTimePart(const QString& text, int max);
