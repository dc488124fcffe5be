#pragma once

#include "TrackCell.h"

namespace browser
{

// A suggestion's row: the track row with its rank in the list (row + 1) in
// front, and its columns moved right to make room.
//
// Threads: the main thread.
class SuggestionTrackCell : public TrackCell
{
public:
    explicit SuggestionTrackCell (const juce::String& reuseIdentifier);

    std::shared_ptr<CellLabel> trackNum;

    void layoutSubviews() override;
    juce::String typeName() const override { return "SuggestionTrackCell"; }
};

} // namespace browser
