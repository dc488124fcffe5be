#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace db
{

// A calendar day.
struct LibraryDate
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0;   // 1..31

    bool operator== (const LibraryDate&) const = default;
};

// Today's date for the library: the date texts of main rows and the day of
// history rows. "Today" is the local date, unless a fixed day has been set
// (the command-line tool's --today, tests).
//
// Threads: any thread; the fixed day is read and set under a lock.
class LibraryCalendar
{
public:
    static LibraryDate today();

    // Fixes "today" to `day`; nothing goes back to the local clock.
    static void setToday (std::optional<LibraryDate> day);

    // "%ld-%02ld-%02ld" of today.
    static juce::String currentYMD();
    // day + month * 100 + year * 10000 of today.
    static std::int64_t integerYMD();
    static std::int64_t year();
    static std::int64_t month();
    static std::int64_t day();

    static juce::String formatYMD (const LibraryDate& date);
    static std::int64_t integerOf (const LibraryDate& date);
    // A date written "YYYY-MM-DD" (a real day of the calendar), or nothing.
    static std::optional<LibraryDate> parseYMD (const juce::String& text);
};

} // namespace db
