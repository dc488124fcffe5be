#pragma once

#include "SoundCloudAuth.h"
#include "SoundCloudHttp.h"
#include "SoundCloudRecords.h"

#include <juce_events/juce_events.h>

#include <map>
#include <mutex>

namespace soundcloud
{

// Reports the playback of SoundCloud tracks through the beacon links of each
// track's playback information: a play beacon when a deck starts the track,
// a pause beacon when it pauses, and a checkpoint beacon every 30 s from the
// first start for as long as the track's information is held (through pauses
// and after the track is unloaded, until removeMediaInfo). Each beacon is
// sent by a job on one worker thread, in the order queued, with "ts" = the
// time it is sent (ms since the epoch).
//
// Every track has a checkpoint timer of its own, found by its location (a
// timer id is handed out per location), so tracks with ids past 2^31 are
// timed like any other.
//
// Threads: playbackEvent and the media-information calls on any thread but
// the audio thread; timerCallback on the message thread; beacons go out on
// the worker thread. The map and the timer ids are guarded by one lock.
class SoundCloudPlay : private juce::MultiTimer
{
public:
    static constexpr int kCheckpointIntervalMs = 30000;

    enum EventKind
    {
        playStarted = 1,
        paused = 2,
        unloaded = 4
    };

    // `transport` (may be null: nothing is sent) must outlive the object.
    explicit SoundCloudPlay (SoundCloudHttp* transport, SoundCloudAuth::Clock clock = SoundCloudAuth::wallClockMs);
    ~SoundCloudPlay() override;

    void setMediaInfo (const juce::String& trackKey, const MediaInfo& info);
    MediaInfo getMediaInfo (const juce::String& trackKey) const;
    void removeMediaInfo (const juce::String& trackKey);

    void playbackEvent (const juce::String& trackKey, int kind);

    // The timers, for a test that drives them on a simulated clock. A
    // location's timer id is known once it has started playing.
    juce::MultiTimer& getTimers() noexcept { return *this; }
    int timerIdOf (const juce::String& trackKey) const;

    // Waits until every queued beacon has been sent (tests, shut-down).
    void waitForBeacons() const;

private:
    void timerCallback (int timerId) override;
    void queueBeacon (const char* name, const juce::String& link);

    SoundCloudHttp* const transport;
    const SoundCloudAuth::Clock clock;

    mutable std::recursive_mutex lock;
    std::map<juce::String, MediaInfo> mediaMap;
    std::map<juce::String, int> timerIds;
    int nextTimerId = 1;

    // Destroyed first: no job runs once the fields above go.
    mutable juce::ThreadPool pool { 1 };
};

} // namespace soundcloud
