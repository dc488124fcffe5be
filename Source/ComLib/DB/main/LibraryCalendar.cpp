/*
 * Supplies the library's current day and converts days to and from text and numbers; the
 * current-day helpers go through today(), so a day fixed with setToday() reaches each of them.
 */
#include "LibraryCalendar.h"

#include <mutex>

namespace db
{
namespace
{
std::mutex fixedLock;
std::optional<LibraryDate> fixedDay;
} // namespace

LibraryDate LibraryCalendar::today()
{
    {
        const std::lock_guard<std::mutex> hold (fixedLock);
        if (fixedDay)
            return *fixedDay;
    }
    const auto now = juce::Time::getCurrentTime();
    // JUCE counts months from 0, LibraryDate from 1.
    return { now.getYear(), now.getMonth() + 1, now.getDayOfMonth() };
}

void LibraryCalendar::setToday (std::optional<LibraryDate> day)
{
    const std::lock_guard<std::mutex> hold (fixedLock);
    fixedDay = day;
}

juce::String LibraryCalendar::formatYMD (const LibraryDate& date)
{
    return juce::String::formatted ("%ld-%02ld-%02ld", (long) date.year, (long) date.month, (long) date.day);
}

std::int64_t LibraryCalendar::integerOf (const LibraryDate& date)
{
    // 2024-03-07 gives 7 + 300 + 20240000 = 20240307.
    return date.day + date.month * 100 + (std::int64_t) date.year * 10000;
}

std::optional<LibraryDate> LibraryCalendar::parseYMD (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text, "-", "");
    // The widths are exact, so 2024-3-7 is refused.
    if (parts.size() != 3 || parts[0].length() != 4 || parts[1].length() != 2 || parts[2].length() != 2)
        return std::nullopt;
    for (const auto& part : parts)
        if (! part.containsOnly ("0123456789"))
            return std::nullopt;
    const LibraryDate date { parts[0].getIntValue(), parts[1].getIntValue(), parts[2].getIntValue() };
    if (date.month < 1 || date.month > 12 || date.day < 1)
        return std::nullopt;
    // A day the calendar has: the local time of that day keeps its numbers.
    const juce::Time check (date.year, date.month - 1, date.day, 12, 0);
    // 2024-02-30 rolls over to 1 March, so its day comes back as 1 and the text is refused. Noon
    // keeps a clock change around midnight from shifting the day.
    if (check.getDayOfMonth() != date.day || check.getMonth() != date.month - 1)
        return std::nullopt;
    return date;
}

// Each of these asks today() afresh, so parts that must belong to the same day have to come from a
// single today() value.
juce::String LibraryCalendar::currentYMD() { return formatYMD (today()); }
std::int64_t LibraryCalendar::integerYMD() { return integerOf (today()); }
std::int64_t LibraryCalendar::year() { return today().year; }
std::int64_t LibraryCalendar::month() { return today().month; }
std::int64_t LibraryCalendar::day() { return today().day; }

} // namespace db
