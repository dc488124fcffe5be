#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

#include <gtest/gtest.h>

namespace testkit
{

// Whether two pixels differ by more than a few levels in any channel: a
// blend rounded a level off (an image composited once and kept, an edge cut
// by the clip of a repainted area) is the same picture to the eye.
inline bool differsVisibly (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2
        || std::abs (a.getBlue() - b.getBlue()) > 2;
}

// How two images of the same size differ: pixels whose red, green, blue or
// alpha differ by more than `levels`, and the largest difference seen.
struct ImageDifference
{
    int width = 0, height = 0;
    std::int64_t pixelsOff = 0;
    int largest = 0;
    bool sizesDiffer = false;

    double fractionOff() const { return width * height == 0 ? 0.0 : (double) pixelsOff / ((double) width * height); }
};

ImageDifference compareImages (const juce::Image& a, const juce::Image& b, int levels = 32, bool compareAlpha = true);

// Compares `image` with the golden PNG tests/data/goldens/<name>.png: fails
// when the sizes differ or more than 0.1 % of the pixels are off by more than
// 32 levels. With UPDATE_GOLDENS=1 in the environment the golden is written
// instead. On failure the image is written next to the system's temporary
// folder as <name>-actual.png for a look.
::testing::AssertionResult matchesGolden (const juce::Image& image, const juce::String& name);

juce::File goldenFile (const juce::String& name);
bool writePng (const juce::Image& image, const juce::File& file);
juce::Image readPng (const juce::File& file);

} // namespace testkit
