/*
 * Turns per-point analysis channels into a strip of coloured bars and keeps the result as an
 * image. New data or a colour change only marks the view for redrawing; draw then compares the
 * current style, colours and screen scale with those of the last rendering and calls renderStrip
 * if something differs. Because that comparison does not look at the channel data, whatever
 * changes the data must also clear rendered.current. Each bar stands for one group of points and
 * takes its colour and heights from the loudest point in it.
 */
#include "WaveLoudWaveView.h"

#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/settings/PreferenceManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace waveform
{

namespace
{

// The blue palette, from the most to the least coloured.
const juce::Colour kBlueColours[8] = {
    juce::Colour::fromFloatRGBA (0.06f, 0.37f, 0.59f, 1.0f), juce::Colour::fromFloatRGBA (0.06f, 0.50f, 0.78f, 1.0f),
    juce::Colour::fromFloatRGBA (0.03f, 0.56f, 0.97f, 1.0f), juce::Colour::fromFloatRGBA (0.06f, 0.67f, 0.90f, 1.0f),
    juce::Colour::fromFloatRGBA (0.47f, 0.75f, 0.87f, 1.0f), juce::Colour::fromFloatRGBA (0.56f, 0.75f, 0.97f, 1.0f),
    juce::Colour::fromFloatRGBA (0.56f, 0.75f, 0.97f, 1.0f), juce::Colour::fromFloatRGBA (0.81f, 0.90f, 0.97f, 1.0f),
};

// Level 0 gives 24, half the scale gives floor(11.5) = 11 and a full level gives -1; levels
// outside the scale are clamped. The scale must be above 0.
int barTop (double level, double scale)
{
    return (int) std::floor (24.0 - 25.0 * std::clamp (level / scale, 0.0, 1.0));
}

} // namespace

WaveLoudWaveView::WaveLoudWaveView (ui::Rect frame) : ui::View (frame)
{
    // Only a repaint is requested here: draw notices by itself that the style has changed.
    platform::NotificationCenter::defaultCenter().addObserver (
        this, "PreferenceNotificationWaveColorChanged", nullptr, [this] (const platform::Notification&) { setNeedsDisplay(); });
}

// The observer's callback captures a bare pointer to this view, so it has to be removed before the
// view is gone.
WaveLoudWaveView::~WaveLoudWaveView() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

void WaveLoudWaveView::onLoudWave (int start, int end, const int* max, const int* min, const int* colour,
                                   const int* low, const int* mid, const int* high)
{
    const int* given[kNumChannels] = { max, min, colour, low, mid, high };
    // The range is cut to the strip, and an end before the start gives an empty one. Indices are
    // absolute: a source array is read from its own entry `from`, not from 0, and points outside
    // the range keep their earlier values.
    const int from = std::clamp (start, 0, kPoints), to = std::clamp (end, from, kPoints);
    for (int ch = 0; ch < kNumChannels; ++ch)
    {
        auto& channel = whole[(std::size_t) ch];
        // A channel without an array is cleared over its full length, not just over the range.
        if (given[ch] == nullptr)
            channel.fill (0);
        else
            std::copy (given[ch] + from, given[ch] + to, channel.begin() + from);
    }
    rendered.current = false;
    setNeedsDisplay();
}

void WaveLoudWaveView::clearWaveData()
{
    for (auto& channel : whole)
        channel.fill (0);
    rendered.current = false;
    setNeedsDisplay();
}

WaveLoudWaveView::Style WaveLoudWaveView::currentStyle() const
{
    if (! useSettingColor)
        return kBandColours;
    // Any setting other than 0 and 2 falls to the blue palette.
    const int setting = PreferenceManager::sharedManager().waveColor();
    return setting == 0 ? kBandColours : setting == 2 ? kCoverArt : kBluePalette;
}

double WaveLoudWaveView::bandScale() const
{
    // Starting at 1 keeps barTop from dividing by zero on an empty track. Otherwise the largest
    // band value in the whole track sets the full height.
    double scale = 1.0;
    for (int ch : { kLow, kMid, kHigh })
        for (int v : whole[(std::size_t) ch])
            scale = std::max (scale, (double) v);
    return scale;
}

WaveLoudWaveView::Bar WaveLoudWaveView::barOfGroup (int group, Style style) const
{
    // This form scans the three band channels on every call; renderStrip works the scale out once
    // and passes it in.
    return barOfGroup (group, style, bandScale());
}

WaveLoudWaveView::Bar WaveLoudWaveView::barOfGroup (int group, Style style, double scale) const
{
    const auto& mx = whole[kMax];
    const auto& mn = whole[kMin];

    const int first = group * kGroup;
    int r = first;
    // `r` follows the loudest point and `o` its magnitude. Later points must be strictly louder to
    // replace it, so the earliest wins a tie.
    int o = mx[(std::size_t) first] != 0 ? std::abs (mx[(std::size_t) first]) : std::abs (mn[(std::size_t) first]);
    for (int i = first + 1; i < first + kGroup; ++i)
    {
        if (std::abs (mx[(std::size_t) i]) > o)
        {
            r = i;
            o = std::abs (mx[(std::size_t) i]);
        }
        else if (std::abs (mn[(std::size_t) i]) > o)
        {
            r = i;
            o = std::abs (mn[(std::size_t) i]);
        }
    }
    const auto at = (std::size_t) r;
    const int low = whole[kLow][at], mid = whole[kMid][at], high = whole[kHigh][at];
    // Holding low at 0 or above means the peak is never negative, so zero is the only value the
    // division below has to avoid.
    const int a = std::max ({ std::max (low, 0), mid, high });

    Bar bar;
    if (style == kBandColours)
    {
        if (a == 0)
            bar.colour = juce::Colours::white;
        else
        {
            // Low 50, mid 100 and high 25 have a peak of 100 and give red 0.5, green 1 and blue
            // 0.25. Negative bands count as 0.
            const auto part = [a] (int v) { return (float) (std::clamp (v * 255.0 / a, 0.0, 255.0) / 255.0); };
            bar.colour = juce::Colour::fromFloatRGBA (part (low), part (mid), part (high), 1.0f);
        }
    }
    else if (style == kCoverArt)
        bar.colour = coverArtColor->withAlpha (1.0f);
    else
    {
        const int colour = whole[kColour][at];
        // A magnitude of 80 with a colour value of 20 gives 60 * 8 / 80 = 6. A colour value of 0
        // would give 8, hence the clamp to 7; testing for a magnitude below 1 first avoids
        // dividing by zero.
        const int k = o < 1 || colour < 0 ? 7 : std::clamp ((int) std::floor ((o - colour) * 8.0 / o), 0, 7);
        bar.colour = kBlueColours[k];
    }
    bar.half = bar.colour.withAlpha (0.5f);
    bar.yHigh = barTop (high, scale);
    bar.yAll = barTop (a, scale);
    return bar;
}

juce::Image WaveLoudWaveView::renderStrip()
{
    const double s = ui::Screen::scale();
    juce::Image image (juce::Image::ARGB, (int) std::lround (kPoints * s), (int) std::lround (kStripHeight * s), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    // Drawing below is in points; this transform maps them to the image's pixels.
    g.addTransform (juce::AffineTransform::scale ((float) s));
    const Style style = currentStyle();
    const double scale = bandScale();
    for (int group = 0; group < kPoints / kGroup; ++group)
    {
        const Bar bar = barOfGroup (group, style, scale);
        for (int x = group * kGroup; x < (group + 1) * kGroup; ++x)
        {
            // The high band goes down first and the full bar over it. The gradient is opaque at
            // the bottom and loses opacity towards the top, so the high band's colour shows
            // through more the higher it reaches.
            g.setColour (wholeHighColor);
            g.fillRect (juce::Rectangle<float> ((float) x, (float) bar.yHigh, 1.0f, (float) (kStripHeight - bar.yHigh)));
            g.setGradientFill (juce::ColourGradient (bar.colour, 0.0f, (float) kStripHeight, bar.half, 0.0f, 0.0f, false));
            g.fillRect (juce::Rectangle<float> ((float) x, (float) bar.yAll, 1.0f, (float) (kStripHeight - bar.yAll)));
        }
        wholeWaveColor = bar.colour;
        wholeHalfColor = bar.half;
    }
    // A juce::Image is a reference to shared pixels, so the member and the returned image are the
    // same strip.
    wholeImage = image;
    return image;
}

void WaveLoudWaveView::draw (juce::Graphics& g)
{
    const Rendered now { true, currentStyle(), wholeHighColor, coverArtColor, ui::Screen::scale() };
    // The cover art colour counts only while that style is in use, so a change of it does not
    // cause a new rendering under the others.
    const bool same = rendered.current && now.style == rendered.style && now.high == rendered.high
                      && (now.style != kCoverArt || now.coverArt == rendered.coverArt) && now.scale == rendered.scale;
    if (! same || shownStrip.isNull())
    {
        shownStrip = ui::Image (renderStrip(), now.scale);
        // This also sets the current flag, so later paints reuse the strip until data or
        // appearance changes.
        rendered = now;
    }
    // On whole device pixels the strip's drawing is copied, and kept to where
    // its bars reach: above the lower bars most of it is transparent.
    const auto bounds = getBounds();
    const bool copied = landsOnDevicePixels (bounds, ui::Image::pixelSize (bounds, g.getInternalContext().getPhysicalPixelScaleFactor()));
    shownStrip.drawIn (g, bounds, 1.0f, copied ? ui::Image::Placement::onDevicePixels : ui::Image::Placement::resampled);
}

} // namespace waveform
