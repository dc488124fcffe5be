#pragma once

#include "DjPlayerCore.h"

namespace vqxfrm
{

// Moves a deck's play head by a number of beats at the tempo of the beat it
// stands on (0 beats: a 5 ms nudge). A running loop travels with the head,
// keeping its length, and a running beat loop is applied again at its beat
// count before the head jumps.
//
// Threads: reqBeatSearch from any thread; doBeatSearch on the audio thread.
class BeatSearchBehavior : public DjPlayerCore::Behavior
{
public:
    using Beats = Fraction<unsigned short>;

    explicit BeatSearchBehavior (DjPlayerCore& core) : DjPlayerCore::Behavior (core) {}
    ~BeatSearchBehavior() override = default;

    void reqBeatSearch (IControlClient* client, bool forward, Beats beats, bool play);
    void doBeatSearch (IControlClient* client, bool forward, Beats beats, bool play);
};

} // namespace vqxfrm
