#pragma once

#include "Source/ComLib/DB/main/TrackInfo.h"

#include <juce_core/juce_core.h>

#include <map>
#include <mutex>
#include <optional>

namespace djplay
{

// The tracks the screens have loaded, until the library holds them: each
// identity with its location, the analysis file (.DAT) that holds its grid
// and hot cues (with the .EXT beside it), and a grid that replaces the
// file's. While it lives it answers the library's track-information requests
// for the tracks that carry a grid, an analysis file or hot cues kept in their
// own analysis files; the library answers for the others (its analysis of
// them, once run).
//
// Threads: any thread but the audio thread; the table is locked.
class TrackTable
{
public:
    TrackTable();
    ~TrackTable();

    struct Entry
    {
        juce::String location;
        juce::File analysisFile; // may not exist
        std::optional<std::vector<db::sBeatInfo>> grid;
    };

    void registerTrack (const AudioID& id, const Entry& entry);
    std::unique_ptr<db::TrackInfo> getTrackInfo (const AudioID& id) const;
    // A grid edited on a deck becomes the grid the table answers for the
    // track (nothing for a track it does not hold).
    void updateGrid (const AudioID& id, const std::vector<db::sBeatInfo>& grid);
    // True for a track loaded by path (registered here).
    bool holds (const AudioID& id) const;

    // The identity of an imported file at `location` (audio type 7).
    static AudioID identityOf (const juce::String& location);
    // A steady grid: `count` beats of `bpm` from `firstBeatMs`, the first a
    // downbeat.
    static std::vector<db::sBeatInfo> steadyGrid (double bpm, double firstBeatMs, int count);

private:
    mutable std::mutex lock;
    std::map<std::pair<std::int32_t, std::int64_t>, Entry> entries;
};

} // namespace djplay
