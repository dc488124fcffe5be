#pragma once

#include "Source/Platform/UI/View.h"

namespace waveform
{

// The overview's cue marker: an orange triangle pointing up, outlined in
// black. Threads: the main thread only.
class WaveLoudCueMarker : public ui::View
{
public:
    using ui::View::View;
    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "WaveLoudCueMarker"; }
};

// The overview's phrase marker: a diamond in the phrase's colour, outlined
// in black. Threads: the main thread only.
class WaveLoudPhraseMarker : public ui::View
{
public:
    using ui::View::View;
    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "WaveLoudPhraseMarker"; }

    juce::Colour phraseColor = juce::Colours::white;
};

} // namespace waveform
