#pragma once

#include "Source/ComLib/DB/main/AudioID.h"

#include <juce_core/juce_core.h>

namespace djplay
{

// Writes a deck's hot-cue change into the track's analysis files, so that
// the next load of the track (on either deck) has it: pads 0 to 2 are hot
// cues 1 to 3 of the .DAT, pads 3 to 7 the .EXT's hot cues 4 to 8 (the
// decks' 5 to 9). A cue point is stored with no out time, a loop with its
// out time made inclusive (the reader adds the millisecond back); a pad
// without a cue removes the stored one. Tracks without analysis files are
// left alone.
//
// Threads: the message thread (file I/O under the process-wide analysis
// lock).
struct HotCueStore
{
    // 0 when stored (or nothing to store), a negative store code otherwise.
    static int store (const AudioID& track, const juce::String& location, int pad, int inMs, int outMs);
};

} // namespace djplay
