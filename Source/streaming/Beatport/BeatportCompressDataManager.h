#pragma once

#include "Source/streaming/SoundCloud/SoundCloudCompressDataManager.h"

#include <atomic>

namespace beatport
{

// The byte store of Beatport tracks: the same in-memory store the SoundCloud
// tracks use, one entry per track path ("/v4/catalog/tracks/" + id + "/"),
// whose expiry timers are named by the track id. The entry's published
// samples are the playable media time, in the time units of the track's
// sample table. Made, it registers as the Beatport service's byte store,
// which serves while isSignedIn.
//
// Threads: as the store's.
class BeatportCompressDataManager
{
public:
    using Store = soundcloud::SoundCloudCompressDataManager;

    // The process-wide store, made on first use.
    static Store& getInstance();

    // The decimal number after the first "/catalog/tracks/" up to the next
    // "/" (leading blanks and a sign allowed); 0 when there is none.
    // Any thread, also the audio thread: it neither locks nor allocates.
    static juce::int64 trackIdOf (const juce::String& path) noexcept;

    // Whether the download manager has a signed-in user: readers give
    // silence while it has none, whatever bytes the store holds. Set by the
    // download manager on its log-in events; read on any thread without a
    // lock.
    static void setSignedIn (bool signedIn) noexcept { signedInFlag.store (signedIn, std::memory_order_relaxed); }
    static bool isSignedIn() noexcept { return signedInFlag.load (std::memory_order_relaxed); }

private:
    // Relaxed: a flag read on its own.
    static std::atomic<bool> signedInFlag;
};

} // namespace beatport
