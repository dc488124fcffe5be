#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vqxfrm
{

// One track of a recording's track list: the strings of one TRACK entry of
// the cue sheet written beside the recording; each may be empty.
struct TrackListEntry
{
    juce::String title;
    juce::String performer;
    juce::String index; // start in the recording, "hh:mm:ss"
};

// Reads the track list of a recording's cue sheet. The text is cut into the
// blocks that begin at each TRACK line; every block gives one entry from its
// own TITLE "…", PERFORMER "…" and INDEX 01 lines only, so a track without
// one of them has that value empty and never takes the next track's. The
// sheet's own lines before the first TRACK give no entry.
//
// Threads: any thread except the audio thread (readFile reads the file).
struct CueSheetTrackList
{
    static std::vector<TrackListEntry> parse (const juce::String& text);
    // The sheet's track list; empty when the file is missing or not UTF-8.
    static std::vector<TrackListEntry> readFile (const juce::File& cueSheet);
    // "h:m:s" (or "m:s", or "s") as whole seconds: 0:03:30 gives 210.
    static unsigned int startSeconds (const juce::String& index);
};

} // namespace vqxfrm
