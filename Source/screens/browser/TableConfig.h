#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace browser
{

// The look of a browser list by its table type (0 tag-list tracks and
// suggestions, 1 tracks, 2 playlists, 3 artists, 4 albums, 5 recordings,
// 6 history, 7 genres, 8 charts, 9 and 10 tracks of a streamed playlist).
// Every type looks alike; any other type leaves everything unset.
//
// Threads: the main thread.
class TableConfig
{
public:
    explicit TableConfig (int tableType = 1);

    void setUpTableType (int tableType);
    void setUpTableDefault();

    std::optional<juce::Colour> backgroundColor, sectionIndexColor, sectionIndexBackgroundColor,
        sectionIndexTrackingBackgroundColor, separatorColor;
    std::optional<double> rowHeight, sectionHeaderHeight; // points
};

} // namespace browser
