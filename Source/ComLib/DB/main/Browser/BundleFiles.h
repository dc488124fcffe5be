#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace db
{

// The files the application ships, by their index in its table of 24:
// 0 to 2 licence texts, 3 to 6 the four demo tracks (MP3), 7 to 14 their
// analysis files ("ANLZ0001.DAT", "ANLZ0001.EXT" ... "ANLZ0004.EXT"), 15
// "DemoTracks.plist" with their library fields, 16 to 23 sound clips. They
// lie at the top of the resources folder, a setting whose default is the
// source tree's "resources/bundle" folder.
//
// Threads: any thread except the audio thread.
struct BundleFiles
{
    static constexpr int kFileCount = 24;
    static constexpr int kFirstDemoTrack = 3;
    static constexpr int kDemoTrackCount = 4;
    static constexpr int kFirstDemoAnalysisFile = 7;
    static constexpr int kDemoTrackList = 15;

    // The file name of that entry; the empty text outside 0..23.
    static juce::String fileName (int index);
    // The resources folder joined with fileName (the folder itself outside
    // 0..23).
    static juce::File bundleFilePath (int index);
    // The whole file, or nothing when it cannot be read.
    static std::optional<juce::MemoryBlock> bundleFile (int index);

    static juce::File getResourcesFolder();
    // An empty file goes back to the default.
    static void setResourcesFolder (const juce::File& folder);
};

} // namespace db
