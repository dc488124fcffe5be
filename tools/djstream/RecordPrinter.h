#pragma once

#include "Source/streaming/StreamingRecords.h"

#include <string>

namespace djstream
{

// The service-neutral records on standard output, one a line, fields
// separated by tabs.
class RecordPrinter
{
public:
    // The text with tabs and line breaks made blanks, which would break a record.
    static std::string field (const juce::String& text);

    // Location, title, artist, duration in ms.
    static void tracks (const streaming::TrackArray& tracks);
    // Id, name, track count, duration in ms.
    static void playlists (const juce::Array<streaming::Playlist>& playlists);
};

} // namespace djstream
