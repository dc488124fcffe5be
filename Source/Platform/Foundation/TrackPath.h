#pragma once

#include <juce_core/juce_core.h>

namespace platform
{

// Turns a track location into the full path that file objects of the system
// carry. juce::File would make every text absolute; a streamed SoundCloud
// track has no file and its pseudo-path must survive unchanged, so locations
// go through here instead of juce::File's own parsing.
//
// Threads: any; pure apart from reading the working and home directories.
struct TrackPath
{
    // Locations of streamed SoundCloud tracks begin with this (case-sensitive).
    static constexpr const char* soundCloudTrackPrefix = "soundcloud:tracks:";

    // Empty text stays empty; a SoundCloud location is returned unchanged;
    // every other text is made absolute as juce::File does on Unix (home
    // expansion of "~" and "~user", joining of relative paths with the working
    // directory, removal of trailing separators).
    static juce::String parseAbsolutePath (const juce::String& location);
};

} // namespace platform
