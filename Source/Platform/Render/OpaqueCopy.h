#pragma once

#include <juce_graphics/juce_graphics.h>

namespace render
{

// Composes an ARGB software image whose every pixel is opaque into the
// ARGB image a software renderer draws into, word by word: each pixel's
// colour with its alpha set to 255, which is what the renderer writes when
// it draws the image's pixels seen as RGB (OpaquePixels) 1:1 through a clip
// of whole rectangles, one pixel at a time through its RGB-to-ARGB row
// copy. The renderer's state (target, clip, transform, opacity) is read
// where it keeps it; nothing of it changes.
//
// Threads: whoever draws into `g`.
class OpaqueCopy
{
public:
    // Draws `opaque` with `transform` into `g` when the copy gives the
    // renderer's pixels: a software renderer drawing into an ARGB image, at
    // full opacity, with a clip of rectangles, the image landing unscaled
    // on whole pixels. False, drawing nothing, otherwise.
    static bool into (juce::Graphics& g, const juce::Image& opaque, const juce::AffineTransform& transform);
};

} // namespace render
