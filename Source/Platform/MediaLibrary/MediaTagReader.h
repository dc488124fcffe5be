#pragma once

#include "MediaLibrary.h"

#include <cstdint>
#include <vector>

namespace platform
{

// Reads the tags of one audio file (title, artist, album, genre, composer,
// year, track number and duration) with FFmpeg's libavformat into a media
// item. Tags the file lacks leave the item's fields as they are.
//
// Threads: any thread except the audio thread (file I/O).
struct MediaTagReader
{
    // False when libavformat cannot open the file.
    static bool read (const juce::File& file, MediaItem& item);
    // The encoded pictures embedded in the file (its attached pictures, in
    // stream order); none when the file cannot be opened or has none.
    static std::vector<juce::MemoryBlock> readArtwork (const juce::File& file);
    // How many artwork reads the message thread has made so far: each one
    // holds up the frames drawn after it. Any thread.
    static std::int64_t messageThreadArtworkReads() noexcept;
};

} // namespace platform
