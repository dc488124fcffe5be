#include "BeatportCompressDataManager.h"

#include "Source/streaming/StreamingManager.h"

#include <cstring>

namespace beatport
{

std::atomic<bool> BeatportCompressDataManager::signedInFlag { false };

BeatportCompressDataManager::Store& BeatportCompressDataManager::getInstance()
{
    // Never destroyed: streams and download threads may still reach it while
    // the program's statics go.
    static auto& instance = []() -> Store& {
        auto& made = Store::makeProcessWide (&BeatportCompressDataManager::trackIdOf, &BeatportCompressDataManager::isSignedIn);
        streaming::StreamingManager::setByteSource (streaming::StreamingManager::beatportService, made);
        return made;
    }();
    return instance;
}

juce::int64 BeatportCompressDataManager::trackIdOf (const juce::String& path) noexcept
{
    // Reads the text in place: the audio thread's play reports use it.
    constexpr const char* marker = "/catalog/tracks/";
    const int at = path.indexOf (marker);
    if (at < 0)
        return 0;
    auto p = path.getCharPointer() + (at + (int) std::strlen (marker));
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (p.getAndAdvance() == '-');
    // Unsigned, so that an over-long number wraps instead of overflowing.
    juce::uint64 value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + (juce::uint64) (p.getAndAdvance() - '0');
    return negative ? (juce::int64) (0 - value) : (juce::int64) value;
}

} // namespace beatport
