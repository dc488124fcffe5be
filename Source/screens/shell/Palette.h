#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace shell
{

// The screens' shared colours, one object per colour and fixed for the
// life of the process, so that a view may compare a colour it holds with
// them by value (juce::Colour compares its components). Where several
// screens use one value they share the colour. Values are 8-bit RGB, opaque
// unless the name says otherwise.
namespace Palette
{
inline const juce::Colour black { 0, 0, 0 };
inline const juce::Colour white { 255, 255, 255 };
inline const juce::Colour whiteAlpha60 = juce::Colour (255, 255, 255).withAlpha (0.6f); // overview play marker
inline const juce::Colour clear = juce::Colours::transparentBlack;
inline const juce::Colour grey = juce::Colours::grey; // settings cell detail text

inline const juce::Colour accent { 103, 92, 255 };
inline const juce::Colour deck1 { 255, 57, 136 };
inline const juce::Colour deck2 { 27, 196, 252 };

// Hot cues A to H, then loops.
inline const juce::Colour hotCueA { 255, 11, 0 };
inline const juce::Colour hotCueB { 69, 172, 219 };
inline const juce::Colour hotCueC { 142, 220, 69 };
inline const juce::Colour hotCueD { 170, 114, 255 };
inline const juce::Colour hotCueE { 48, 210, 155 };
inline const juce::Colour hotCueF { 248, 110, 29 };
inline const juce::Colour hotCueG { 47, 96, 254 };
inline const juce::Colour hotCueH { 243, 230, 21 };
inline const juce::Colour loop { 250, 140, 0 };

// Browser lists.
inline const juce::Colour nowPlaying { 80, 248, 0 };
inline const juce::Colour alreadyPlayed { 75, 124, 54 };
inline const juce::Colour trackText { 128, 128, 128 }; // also the share button

// The deck screen's periodic state display.
inline const juce::Colour stateRed { 255, 0, 0 };
inline const juce::Colour stateYellow { 255, 224, 0 };
inline const juce::Colour stateYellowHalf = juce::Colour (255, 224, 0).withAlpha (0.5f);

// Pad effects, sampler, XY pad.
inline const juce::Colour padFxOrange { 198, 92, 50 };
inline const juce::Colour padFxBlue { 62, 147, 241 }; // also a slider position mark
inline const juce::Colour padFxDeepBlue { 11, 86, 169 };
inline const juce::Colour sampler { 170, 66, 244 };
inline const juce::Colour xyPadBackground { 4, 3, 23 };
inline const juce::Colour xyPadLine { 93, 93, 130 };

// Greys of the deck views, bars and panels.
inline const juce::Colour grey112 { 112, 112, 112 }; // buttons and marks, an empty hot-cue pad
inline const juce::Colour grey89 { 89, 89, 89 };     // waveform and jog views, browser tabs
inline const juce::Colour grey15 { 15, 15, 15 };     // deck screen background, pop-up hints
inline const juce::Colour bar { 28, 28, 32 };        // navigation and tab bars, headers
inline const juce::Colour panel { 46, 46, 50 };      // automix, share, log-in, crossfader panels
inline const juce::Colour cellText { 230, 230, 230 };
inline const juce::Colour grey225 { 225, 225, 225 };
inline const juce::Colour grey200 { 200, 200, 200 };
inline const juce::Colour grey185 { 185, 185, 185 };
inline const juce::Colour grey180 { 180, 180, 180 };
inline const juce::Colour grey140 { 140, 140, 140 };
inline const juce::Colour searchText { 120, 120, 120 };
inline const juce::Colour sectionText { 112, 111, 117 };
inline const juce::Colour grey100 { 100, 100, 100 };
inline const juce::Colour grey94 { 94, 94, 94 };
inline const juce::Colour grey85 { 85, 85, 85 };
inline const juce::Colour agreementText { 166, 166, 169 };
inline const juce::Colour link { 0, 122, 255 };
inline const juce::Colour soundCloud { 254, 74, 0 };
inline const juce::Colour highlightedCell { 65, 56, 176 };
inline const juce::Colour automixCell { 100, 101, 251 };
inline const juce::Colour automixButton { 34, 34, 38 };
inline const juce::Colour sectionHeader { 48, 48, 56 };
inline const juce::Colour tableBackground { 38, 38, 38 };
inline const juce::Colour suggestion { 18, 18, 22 };
inline const juce::Colour grey5 { 5, 5, 5 }; // share button, streaming log-in background

// Every named colour, for lists and checks.
std::vector<std::pair<const char*, juce::Colour>> all();
} // namespace Palette

} // namespace shell
