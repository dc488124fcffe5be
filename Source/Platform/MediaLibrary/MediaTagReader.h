#pragma once

#include "MediaLibrary.h"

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
};

} // namespace platform
