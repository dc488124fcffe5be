#pragma once

#include "Source/streaming/SoundCloud/SoundCloudDownloadThread.h"
#include "Source/streaming/SoundCloud/SoundCloudFrameMap.h"

namespace beatport
{

// The fetch of one Beatport track, run on its download thread: a download
// connection streams the file from the partner client, the bytes collect in
// the track's block, the MP4 frame map is built from the first bytes that
// hold the sample table, and from then on the track is in the byte store,
// its playable time published every five seconds of media, progress
// reported and the requesters answered (ready). The track completes when
// every byte is in and the map exists, wherever the sample table lies.
//
// Threads: the download thread (the connection runs on it too).
class BeatportTrackTransfer
{
public:
    // Media time, in the track's time units, between two publications: five
    // seconds at the track's time scale (220,500 at 44,100 per second).
    static constexpr int kPublishSeconds = 5;

    // Runs the fetch of `thread`'s track (its key is the track path).
    static void run (soundcloud::SoundCloudDownloadThread& thread);

    // The media time up to which `received` bytes hold whole samples: the
    // time of the last map entry whose bytes start within them (the first
    // entry's time when none does; 0 for an empty map).
    static juce::uint64 playableTime (const soundcloud::FrameMap& map, juce::int64 received);
};

} // namespace beatport
