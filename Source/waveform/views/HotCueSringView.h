#pragma once

#include "Source/Platform/UI/View.h"

namespace waveform
{

// The letter that names a hot cue on a deck's overview: the text in the hot
// cue's colour with a black outline, so it reads over any part of the
// waveform. Its owner gives it its frame (it does not size itself to its
// text); the background is transparent. A view that was never given a text
// draws nothing.
//
// Threads: the main thread only.
class HotCueSringView : public ui::View
{
public:
    using ui::View::View;

    // Sets the text and its fill colour and redraws; may be called again.
    void createHotCue (const juce::String& text, juce::Colour colour);

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "HotCueSringView"; }

    juce::String string;
    juce::Colour attrColor;

private:
    juce::Path glyphs, outline;
};

} // namespace waveform
