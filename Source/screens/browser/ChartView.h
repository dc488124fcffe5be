#pragma once

#include "GenreView.h"

namespace browser
{

// CHARTS: SoundCloud's genres in the sections "MUSIC" and "AUDIO", headers
// shown; otherwise the genres page.
//
// Threads: the main thread.
class ChartView : public GenreView
{
public:
    ChartView() { tableType = 8; }
    int serviceID() const override { return 0; }
    bool showsHeaders() const override { return true; }
    juce::String typeName() const override { return "ChartView"; }
};

} // namespace browser
