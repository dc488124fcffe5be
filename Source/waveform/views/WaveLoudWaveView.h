#pragma once

#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/View.h"

#include <array>

namespace waveform
{

// The whole-track overview strip: 1,200 points of the analysis's colour
// overview (largest and smallest sample, colour level, low, mid and high
// band levels, as the analysis file's bytes) drawn as vertical bars in
// groups of three points, 25 points tall, coloured by band content, in the
// blue palette or in the cover-art colour (the "Wave Color" setting).
//
// Threads: the main thread only.
class WaveLoudWaveView : public ui::View
{
public:
    static constexpr int kPoints = 1200;
    static constexpr int kStripHeight = 25;
    static constexpr int kGroup = 3;

    enum Channel { kMax = 0, kMin, kColour, kLow, kMid, kHigh, kNumChannels };

    // The "Wave Color" setting's values.
    enum Style { kBandColours = 0, kBluePalette = 1, kCoverArt = 2 };

    // The strip is drawn again when the "Wave Color" setting changes.
    explicit WaveLoudWaveView (ui::Rect frame = {});
    ~WaveLoudWaveView() override;

    // Copies entries start .. end - 1 of each array; a null array clears its
    // whole channel instead. Marks the strip from x = start to end for
    // redisplay.
    void onLoudWave (int start, int end, const int* max, const int* min, const int* colour, const int* low,
                     const int* mid, const int* high);
    void clearWaveData();

    int value (Channel channel, int point) const noexcept { return whole[(std::size_t) channel][(std::size_t) point]; }

    // One group's bar: the top of the high-band rectangle and of the
    // gradient bar (y grows downwards, -1 .. 24), and the gradient's colours
    // at the bottom and at the top.
    struct Bar
    {
        int yHigh = 24, yAll = 24;
        juce::Colour colour, half;
    };
    Bar barOfGroup (int group, Style style) const;

    // The style in force: the setting when useSettingColor, else band colours.
    Style currentStyle() const;

    // Renders the 1,200 x 25 strip at the main screen's scale; kept as the
    // whole image.
    juce::Image renderStrip();

    // Draws the kept strip scaled into the bounds; it is rendered again only
    // after the data changed or with another style, colour or screen scale.
    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "WaveLoudWaveView"; }

    ui::Drawn<bool> useSettingColor { this, true };
    ui::Drawn<juce::Colour> wholeHighColor { this, juce::Colours::white.withAlpha (0.7f) };
    ui::Drawn<juce::Colour> wholeWaveColor { this, juce::Colours::red };
    ui::Drawn<juce::Colour> wholeHalfColor { this, juce::Colours::green };
    ui::Drawn<juce::Colour> coverArtColor { this, juce::Colours::white };
    juce::Image wholeImage;

private:
    // The largest of 1 and every band level: the height of a full bar.
    double bandScale() const;
    Bar barOfGroup (int group, Style style, double scale) const;

    std::array<std::array<int, kPoints>, kNumChannels> whole {};

    // What the kept strip was rendered from; a data change clears `current`.
    struct Rendered
    {
        bool current = false;
        Style style = kBandColours;
        juce::Colour high, coverArt;
        double scale = 0.0;
    } rendered;
    ui::Image shownStrip;
};

} // namespace waveform
