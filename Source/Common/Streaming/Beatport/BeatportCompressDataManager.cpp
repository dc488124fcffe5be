/*
 * Hands out one process-wide store, built on first use with trackIdOf passed in to read numeric
 * ids from paths.
 */
#include "BeatportCompressDataManager.h"

namespace beatport
{

BeatportCompressDataManager::Store& BeatportCompressDataManager::getInstance()
{
    // Never destroyed: streams and download threads may still reach it while
    // the program's statics go.
    static auto& instance = Store::makeProcessWide (&BeatportCompressDataManager::trackIdOf);
    return instance;
}

juce::int64 BeatportCompressDataManager::trackIdOf (const juce::String& path)
{
    constexpr const char* marker = "/catalog/tracks/";
    if (! path.contains (marker))
        return 0;
    // "/catalog/tracks/123/stream" leaves "123"; with no later slash, the whole remainder is kept.
    const auto text = path.fromFirstOccurrenceOf (marker, false, false).upToFirstOccurrenceOf ("/", false, false);
    auto p = text.getCharPointer();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');
    // Parsing stops at the first non-digit: "12a" goes 1, then 1 * 10 + 2 = 12. No digits gives 0.
    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + (juce::int64) (*p++ - '0');
    return negative ? -value : value;
}

} // namespace beatport
