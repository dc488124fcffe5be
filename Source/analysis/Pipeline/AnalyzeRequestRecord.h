#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"

#include <juce_core/juce_core.h>

namespace analyzer
{

// What an analysis worker passes with every report: the track's identity,
// its location and the path of its .DAT analysis file (filled in by the
// first report that creates the analysis files).
struct AnalyzeRequestRecord
{
    AudioID audioId;
    juce::String location;
    juce::String datPath;
};

} // namespace analyzer
