/*
 * Answers track lookups from a replaceable source function first and from the installed library
 * second. The function is shared by all threads and guarded by sourceLock. The file also resets a
 * TrackInfo for reuse and measures a file's duration by opening it with a reader.
 */
#include "TrackInfo.h"

#include "Source/Audio/AudioSource/reader/ReaderOwner/ReaderOwnerTmpl.h"
#include "Source/Common/SIMD/Float2.h"

#include <mutex>

namespace db
{
namespace detail
{
std::unique_ptr<TrackInfo> readFromInstalledLibrary (const AudioID& track); // TrackInfoReader.cpp
}

namespace
{
std::mutex sourceLock;
// Returns a reference to the shared function, so callers must hold sourceLock for as long as they
// use it.
std::function<std::unique_ptr<TrackInfo> (const AudioID&)>& source()
{
    static std::function<std::unique_ptr<TrackInfo> (const AudioID&)> function;
    return function;
}
} // namespace

void TrackInfo::reset()
{
    // A fresh AudioID is assigned first so that no field of the old identity survives; the type
    // and kind set next are this class's own defaults.
    identity = AudioID();
    identity.audioType = 1;
    identity.kind = 1;
    title = artist = album = artwork = {};
    keyName.clear();
    duration = 0.0;
    genreCategory = 0;
    bpm = beatCount = overviewCount = 0;
    beatGrid.clear();
    // clear() alone keeps the capacity; this asks the vector to give the memory back.
    beatGrid.shrink_to_fit();
    overview.clear();
    overview.shrink_to_fit();
    songStructure.reset();
    gain = peak = 0.0f;
    analysed = songStructureAnalysed = failed = false;
    while (! cues.empty())
        cues.pop_back();
    cues.shrink_to_fit();
}

double getFileDurationSeconds (const juce::String& location)
{
    vqxfrm::ReaderOwnerTmpl<vqxfrm::Float2> owner;
    // The rate check also prevents a division by zero. A result of 0.0 can therefore mean an
    // unreadable file as well as an empty one; 441000 samples at 44100 give 10.0.
    if (! owner.openReader (location, vqxfrm::AudioReaderFactory::getInstance()) || owner.getOutputRate() <= 0)
        return 0.0;
    return (double) owner.getLength() / (double) owner.getOutputRate();
}

std::unique_ptr<TrackInfo> getTrackInfo (const AudioID& track)
{
    std::function<std::unique_ptr<TrackInfo> (const AudioID&)> answer;
    {
        const std::lock_guard<std::mutex> lock (sourceLock);
        // Copied under the lock but called after its release, so the function may itself call
        // setTrackInfoSource without deadlock. A lookup already under way can still use the
        // function that was just replaced.
        answer = source();
    }
    // With no function set, or when it returns null, the lookup falls through to the library.
    if (answer)
        if (auto info = answer (track))
            return info;
    return detail::readFromInstalledLibrary (track);
}

void setTrackInfoSource (std::function<std::unique_ptr<TrackInfo> (const AudioID&)> function)
{
    const std::lock_guard<std::mutex> lock (sourceLock);
    // Passing an empty function removes the source, leaving lookups to the library alone.
    source() = std::move (function);
}

} // namespace db
