#pragma once

#include <juce_graphics/juce_graphics.h>

namespace deck::samplerpopup
{

// The colours the sampler pop-ups share (the pack list, its save and
// rename pages, and the slot chooser).
inline const juce::Colour background (200, 200, 200);
inline const juce::Colour separator (185, 185, 185);
inline const juce::Colour cell (225, 225, 225);
inline const juce::Colour blue (0, 122, 255);

} // namespace deck::samplerpopup
