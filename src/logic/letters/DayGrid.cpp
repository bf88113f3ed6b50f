/*
 * Does the date picker's arithmetic: it lays a month out in cells, moves between them, and limits
 * and formats dates and times. dayGrid is the base that cellOfDay searches and movedCell steps
 * through, with 0 marking a cell without a day.
 */
#include "letters/DayGrid.h"

#include "frame/TextBasics.h"

#include <QDate>
#include <algorithm>

std::array<int, kDayGridCells> dayGrid(int year, int month)
{
    std::array<int, kDayGridCells> cells{};
    const QDate first(year, month, 1);
    if (!first.isValid())
        return cells;
    // QDate counts Monday 1 .. Sunday 7; the grid starts on Sunday.
    const int offset = first.dayOfWeek() % 7;
    // May 2024 starts on a Wednesday, so offset is 3 and day 31 lands in cell 33. The largest
    // index is 6 + 31 - 1 = 36, inside the 42 cells.
    for (int d = 1; d <= first.daysInMonth(); ++d)
        cells[offset + d - 1] = d;
    return cells;
}

int cellOfDay(int year, int month, int day)
{
    const auto cells = dayGrid(year, month);
    for (int i = 0; i < kDayGridCells; ++i) {
        // Empty cells hold 0, so without the test of day, a search for day 0 would find one.
        if (cells[i] == day && day > 0)
            return i;
    }
    return -1;
}

int dayAfterMonthChange(int day, int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid() || day < 1)
        return day;
    return std::min(day, first.daysInMonth());
}

int clampYear(int year)
{
    return std::clamp(year, kFirstYear, kLastYear);
}

int movedCell(const std::array<int, kDayGridCells>& grid, int cell, int step)
{
    const int target = cell + step;
    // The range tests come before grid[target] is read.
    if (cell < 0 || target < 0 || target >= kDayGridCells || grid[target] == 0)
        return cell;
    return target;
}

QString formatDate(int year, int month, int day)
{
    return QStringLiteral("%1-%2-%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString formatTime(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

int clampTimePart(const QString& text, int max)
{
    // The limits are applied in 64 bits, so the cast to int cannot cut off digits.
    return static_cast<int>(std::clamp<qint64>(leadingInt64(text), 0, max));
}
