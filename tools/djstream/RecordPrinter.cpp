#include "RecordPrinter.h"

#include <iostream>

namespace djstream
{

std::string RecordPrinter::field (const juce::String& text)
{
    return text.replaceCharacters ("\t\r\n", "   ").toStdString();
}

void RecordPrinter::tracks (const streaming::TrackArray& tracks)
{
    for (const auto& track : tracks)
        std::cout << field (track.url) << '\t' << field (track.title) << '\t' << field (track.artist) << '\t'
                  << track.durationMs << '\n';
}

void RecordPrinter::playlists (const juce::Array<streaming::Playlist>& playlists)
{
    for (const auto& playlist : playlists)
        std::cout << playlist.id << '\t' << field (playlist.name) << '\t' << playlist.trackCount << '\t' << playlist.durationMs
                  << '\n';
}

} // namespace djstream
