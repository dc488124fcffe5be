#pragma once

#include "Source/Platform/UI/View.h"

namespace deck
{

// The header of a deck's performance panels: which panel is chosen and
// whether the panel pull-down is open. The panels and their pads come with
// their own screen; the guides read these two values to place what they
// find in a deck's panel.
//
// Threads: the main thread only.
class PerformanceHeaderView : public ui::View
{
public:
    using ui::View::View;

    // 0 EQ, 1 hot cue, 2 auto loop, 3 manual loop, 4 combo FX, 5 pad FX,
    // 6 sampler.
    int SelectPerformance_ = 0;
    bool PullDwonListOpen_ = false;

    juce::String typeName() const override { return "PerformanceHeaderView"; }
};

} // namespace deck
