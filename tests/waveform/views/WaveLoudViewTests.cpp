/*
 * Checks the whole-track overview and the touch seeking laid over it. Six channels of values go
 * into WaveLoudWaveView through onLoudWave; every three points form one bar, which the tests read
 * both as numbers from barOfGroup and as pixels from renderStrip or a headless screen. One test
 * sends a synthetic signal through the analyser and an analysis file before drawing it, and
 * compares the bars with a separate copy of the formula. The touch tests put a recording target in
 * place of the player and check the calls it receives, while the last ones cover the markers and
 * hot-cue letters.
 */
#include "Source/waveform/views/WaveLoudView.h"

#include "Source/Platform/UI/Touch.h"
#include "Source/analysis/Files/ColourOverviewFile.h"
#include "Source/analysis/Kernels/WholeWaveAnalyzer.h"
#include "Source/settings/PreferenceManager.h"

#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using waveform::WaveLoudView;
using waveform::WaveLoudWaveView;

namespace
{

constexpr int kPoints = WaveLoudWaveView::kPoints;

// Holds the six channels in the argument order of onLoudWave: maximum, minimum, colour maximum,
// low, mid, high. They start at zero, so a test sets only the points it needs.
struct Overview
{
    std::array<std::vector<int>, 6> values;
    Overview() { for (auto& v : values) v.assign (kPoints, 0); }
    void feed (WaveLoudWaveView& view, int start = 0, int end = kPoints) const
    {
        view.onLoudWave (start, end, values[0].data(), values[1].data(), values[2].data(), values[3].data(),
                         values[4].data(), values[5].data());
    }
};

// Sets the shared colour preference for one scope. The destructor writes 0, not the former value,
// so nesting works only inside a scope that itself uses 0.
struct WaveColourSetting
{
    explicit WaveColourSetting (int value) { PreferenceManager::sharedManager().setValue ("Wave Color", value); }
    ~WaveColourSetting() { PreferenceManager::sharedManager().setValue ("Wave Color", 0); }
};

// The topmost drawn row of strip column x (-1 when none: a full bar from 0).
int topDrawnRow (const juce::Image& strip, int x)
{
    // A column with nothing drawn gives the strip's height, which keeps it apart from a one-point
    // bar on the last row.
    for (int y = 0; y < strip.getHeight(); ++y)
        if (strip.getPixelAt (x, y).getAlpha() > 0)
            return y;
    return strip.getHeight();
}

// The bar heights the overview's formula gives for a group.
std::pair<int, int> expectedHeights (const Overview& o, int group)
{
    // The scale is the largest band value of the whole track, not of the group. Starting at 1
    // keeps an all-zero overview from dividing by zero.
    double f = 1.0;
    for (int ch = 3; ch < 6; ++ch)
        for (int v : o.values[(std::size_t) ch])
            f = std::max (f, (double) v);
    const auto& mx = o.values[0];
    const auto& mn = o.values[1];
    int r = 3 * group;
    // One of the three points speaks for the group: the one with the largest amplitude, the first
    // one winning ties. The minimum counts for the first point only if its maximum is 0, and for
    // later points only if their maximum is not larger than the amplitude so far.
    int amp = mx[(std::size_t) r] != 0 ? std::abs (mx[(std::size_t) r]) : std::abs (mn[(std::size_t) r]);
    for (int i = r + 1; i < 3 * group + 3; ++i)
    {
        if (std::abs (mx[(std::size_t) i]) > amp)
            amp = std::abs (mx[(std::size_t) (r = i)]);
        else if (std::abs (mn[(std::size_t) i]) > amp)
            amp = std::abs (mn[(std::size_t) (r = i)]);
    }
    const int low = o.values[3][(std::size_t) r], mid = o.values[4][(std::size_t) r], high = o.values[5][(std::size_t) r];
    const double a = std::max ({ std::max (low, 0), mid, high });
    // A value of 0 gives row 24, one point high, and the full scale gives -1, just above the
    // strip. Half the scale gives 24 - 12.5 = 11.5, floored to 11.
    const auto top = [f] (double v) { return (int) std::floor (24.0 - 25.0 * std::clamp (v / f, 0.0, 1.0)); };
    return { top (high), top (a) };
}

} // namespace

TEST (WaveLoudWaveView, DataEntryCopiesItsRangeAndANullArrayClearsItsChannel)
{
    WaveLoudWaveView view ({ 0, 0, 300, 25 });
    Overview first;
    for (int i = 0; i < kPoints; ++i)
        for (auto& v : first.values)
            v[(std::size_t) i] = 5;
    first.feed (view);

    Overview second;
    for (auto& v : second.values)
        std::fill (v.begin(), v.end(), 9);
    // The end of the range is exclusive: point 599 takes the new 9 and point 600 keeps its 5. The
    // null second array clears the minimum over all points, beyond the range given here as well.
    view.onLoudWave (0, 600, second.values[0].data(), nullptr, second.values[2].data(), second.values[3].data(),
                     second.values[4].data(), second.values[5].data());
    EXPECT_EQ (view.value (WaveLoudWaveView::kMax, 599), 9);
    EXPECT_EQ (view.value (WaveLoudWaveView::kMax, 600), 5);
    EXPECT_EQ (view.value (WaveLoudWaveView::kHigh, 1199), 5);
    EXPECT_EQ (view.value (WaveLoudWaveView::kMin, 0), 0);
    EXPECT_EQ (view.value (WaveLoudWaveView::kMin, 1199), 0);
    view.clearWaveData();
    EXPECT_EQ (view.value (WaveLoudWaveView::kMax, 0), 0);
}

TEST (WaveLoudWaveView, ZerosDrawOnePointBarsAtTheBottom)
{
    struct Case
    {
        int setting;
        juce::Colour colour;
    };
    const Case cases[] = { { 0, juce::Colours::white },
                           { 1, juce::Colour::fromFloatRGBA (0.81f, 0.90f, 0.97f, 1.0f) },
                           { 2, juce::Colours::white } };
    for (const auto& k : cases)
    {
        const WaveColourSetting setting (k.setting);
        WaveLoudWaveView view ({ 0, 0, 1200, 25 });
        const auto style = view.currentStyle();
        for (int g = 0; g < kPoints / 3; ++g)
        {
            const auto bar = view.barOfGroup (g, style);
            ASSERT_EQ (bar.yAll, 24);
            ASSERT_EQ (bar.yHigh, 24);
            ASSERT_EQ (bar.colour, k.colour) << "setting " << k.setting;
        }
        const auto strip = view.renderStrip();
        // Steps of 7 are not a multiple of the group width 3, so the samples fall on each of the
        // three columns of a bar.
        for (int x = 0; x < kPoints; x += 7)
            ASSERT_EQ (topDrawnRow (strip, x), 24) << x;
    }
}

TEST (WaveLoudWaveView, TheLoudestBandFillsTheStrip)
{
    WaveLoudWaveView view ({ 0, 0, 1200, 25 });
    Overview o;
    // Point 30 opens group 10, and its maximum of 100 makes it the one that speaks for the group.
    // The scale comes from the bands alone, so it is 80, not 100.
    o.values[0][30] = 100;
    o.values[3][30] = 80;
    o.values[5][30] = 40;
    o.feed (view);
    const auto bar = view.barOfGroup (10, WaveLoudWaveView::kBandColours);
    EXPECT_EQ (bar.yAll, -1);
    EXPECT_EQ (bar.yHigh, (int) std::floor (24.0 - 25.0 * 0.5));
    // Low, mid and high become red, green and blue: 80 / 80, 0 and 40 / 80.
    EXPECT_EQ (bar.colour, juce::Colour::fromFloatRGBA (1.0f, 0.0f, 0.5f, 1.0f));
    // The bar starts at row -1, which is clipped to row 0 in the drawn strip.
    EXPECT_EQ (topDrawnRow (view.renderStrip(), 31), 0);
}

TEST (WaveLoudWaveView, TheShownStripFollowsItsDataAndTheColourSetting)
{
    const WaveColourSetting band (0);
    testkit::HeadlessScreen screen (1200, 25);
    screen.rootView().setBackgroundColour (juce::Colours::black);
    auto view = std::make_shared<WaveLoudWaveView> (ui::Rect (0, 0, 1200, 25));
    screen.rootView().addSubview (view);
    // The top row and the colour at the bottom of window column 31.
    const auto column = [&screen] {
        const auto image = screen.render();
        int top = 0;
        while (top < 25 && image.getPixelAt (31, top) == juce::Colours::black)
            ++top;
        return std::make_pair (top, image.getPixelAt (31, 24));
    };

    const auto empty = column();
    EXPECT_EQ (empty.first, 24);
    Overview o;
    o.values[0][30] = 100;
    o.values[2][30] = 10;
    o.values[3][30] = 80;
    o.feed (*view);
    const auto loud = column();
    EXPECT_EQ (loud.first, 0);
    {
        // Only the preference changes here; no call is made on the view, yet the next render has
        // to pick up the new colour. Leaving the scope sets 0 again, and the former picture has to
        // return.
        const WaveColourSetting blue (1);
        EXPECT_NE (column().second, loud.second);
    }
    EXPECT_EQ (column(), loud);
    view->clearWaveData();
    EXPECT_EQ (column(), empty);
}

TEST (WaveLoudWaveView, StripOfAnAnalysedTrackFollowsTheBarFormula)
{
    // 40 s at 44.1 kHz: a bass tone, clicks, noise and silent gaps.
    constexpr int rate = 44100;
    const auto clicks = testkit::clickTrack (128.0, rate, (std::size_t) rate * 40);
    // A fixed seed gives the same noise on each run, which the comparison with the stored picture
    // at the end relies on.
    std::mt19937 random (7);
    std::uniform_real_distribution<double> noise (-0.3, 0.3);
    std::vector<double> mono ((std::size_t) rate * 40);
    for (std::size_t i = 0; i < mono.size(); ++i)
    {
        const double t = (double) i / rate;
        // Each section lasts 5 s, so the four kinds of signal come round twice in 40 s. The fourth
        // has no branch and stays silent.
        const int section = (int) (t / 5.0);
        double v = 0.0;
        if (section % 4 == 0)
            v = 0.6 * std::sin (2.0 * M_PI * 60.0 * t);
        else if (section % 4 == 1)
            v = clicks[i];
        else if (section % 4 == 2)
            v = noise (random) * (1.0 + std::sin (t));
        mono[i] = v;
    }
    analyzer::WholeWaveAnalyzer analysis;
    analysis.setup (rate, (std::int64_t) mono.size());
    analysis.append (mono.data(), (std::int64_t) mono.size());
    std::array<db::sWholeWaveInfo, kPoints> bytes {};
    analysis.toBytes (bytes.data());

    // The values go through a file and back, so the drawing is tested with what the reader
    // delivers and not with the analyser's own output.
    testkit::TemporaryFolder folder;
    const auto ext = folder.file ("ANLZ0000.EXT");
    auto record = analyzer_::AnalysisExtRecord::makeNew ("/Documents/overview.wav");
    record.qwv4 = analyzer_::makeColourOverview (bytes.data());
    std::vector<std::uint8_t> image;
    ASSERT_EQ (analyzer_::writeExtImage (record, image), 0);
    ASSERT_TRUE (ext.replaceWithData (image.data(), image.size()));

    std::array<db::sWholeWaveInfo, kPoints> read {};
    int count = 0;
    ASSERT_EQ (db::readAnalyzeFileHeader (ext.getFullPathName(), read.data(), count), 0);
    ASSERT_EQ (count, kPoints);
    Overview o;
    for (int i = 0; i < kPoints; ++i)
    {
        const auto& c = read[(std::size_t) i];
        // The order has to match the arguments of onLoudWave, as the index here becomes the
        // channel in Overview.
        const int v[6] = { c.maximum, c.minimum, c.colourMaximum, c.low, c.mid, c.high };
        for (int ch = 0; ch < 6; ++ch)
            o.values[(std::size_t) ch][(std::size_t) i] = v[ch];
    }

    const WaveColourSetting setting (0);
    WaveLoudWaveView view ({ 0, 0, 1200, 25 });
    o.feed (view);
    const auto strip = view.renderStrip();
    int tallBars = 0;
    for (int g = 0; g < kPoints / 3; ++g)
    {
        const auto [yHigh, yAll] = expectedHeights (o, g);
        const auto bar = view.barOfGroup (g, WaveLoudWaveView::kBandColours);
        ASSERT_EQ (bar.yHigh, yHigh) << "group " << g;
        ASSERT_EQ (bar.yAll, yAll) << "group " << g;
        // The higher of the two bars decides the topmost row, and -1 is clipped to 0. All three
        // columns of the group have to look the same.
        for (int x = 3 * g; x < 3 * g + 3; ++x)
            ASSERT_EQ (topDrawnRow (strip, x), std::max (std::min (yHigh, yAll), 0)) << "column " << x;
        tallBars += yAll < 12 ? 1 : 0;
    }
    // Guards against an overview that came out almost empty, which would still agree with the
    // formula: more than 50 of the 400 bars have to reach above the middle.
    EXPECT_GT (tallBars, 50);
    EXPECT_TRUE (testkit::matchesGolden (strip, "overview-strip"));
}

namespace
{

// Keeps the calls in the order they come, so a test can check how often and with which deck number
// the view called.
struct RecordingTarget : WaveLoudView::NeedleTarget
{
    bool loaded = true;
    std::vector<std::pair<int, bool>> searching;
    std::vector<std::pair<int, double>> seeks;
    bool isTrackLoaded (int) override { return loaded; }
    void setNeedleSearching (int deck, bool s) override { searching.emplace_back (deck, s); }
    void needleSearchPlay (int deck, double fraction) override { seeks.emplace_back (deck, fraction); }
};

// Makes one touch per position, given in window coordinates. The views tested here start at 0 and
// have no parent, so x is also the place inside the view.
ui::TouchSet touchesAt (std::initializer_list<double> xs)
{
    ui::TouchSet set;
    for (double x : xs)
    {
        auto t = std::make_shared<ui::Touch>();
        t->locationInWindow = { x, 10.0 };
        set.push_back (t);
    }
    return set;
}

} // namespace

TEST (WaveLoudView, TouchesSeekByTheTouchedFraction)
{
    struct Case
    {
        double x, fraction;
    };
    // The fraction is x / 400 held between 0 and 1: 100 gives 0.25, while -20 and 900 land on the
    // two ends.
    const Case cases[] = { { -20.0, 0.0 }, { 0.0, 0.0 }, { 100.0, 0.25 }, { 400.0, 1.0 }, { 900.0, 1.0 } };
    for (const auto& k : cases)
    {
        WaveLoudView view ({ 0, 0, 400, 25 });
        view.tag = 2;
        RecordingTarget target;
        view.setNeedleTarget (&target);
        view.touchesBegan (touchesAt ({ k.x }));
        ASSERT_EQ (target.seeks.size(), 1u) << k.x;
        // The two calls number the deck differently: the seek gets tag - 1, here 1, while the
        // searching flag gets the tag itself, 2.
        EXPECT_EQ (target.seeks[0].first, 1);
        EXPECT_DOUBLE_EQ (target.seeks[0].second, k.fraction) << k.x;
        EXPECT_EQ (target.searching, (std::vector<std::pair<int, bool>> { { 2, true } }));
        EXPECT_EQ (view.posView->m_pos[14], (int) (k.fraction * 400));
        EXPECT_EQ (view.posView->m_pos[15], -1);
        view.touchesEnded (touchesAt ({ k.x }));
        EXPECT_EQ (target.searching.back(), (std::pair<int, bool> { 2, false }));
        // Lifting the finger ends the search but does not seek again.
        EXPECT_EQ (target.seeks.size(), 1u);
    }
}

TEST (WaveLoudView, TwoFingersOrNoTrackDoNothing)
{
    WaveLoudView view ({ 0, 0, 400, 25 });
    view.tag = 1;
    RecordingTarget target;
    view.setNeedleTarget (&target);
    view.touchesBegan (touchesAt ({ 10.0, 200.0 }));
    target.loaded = false;
    view.touchesBegan (touchesAt ({ 10.0 }));
    view.tag = 3;
    // The track counts as loaded again, so the tag 3 alone has to stop the last touch.
    target.loaded = true;
    view.touchesBegan (touchesAt ({ 10.0 }));
    EXPECT_TRUE (target.seeks.empty());
    EXPECT_TRUE (target.searching.empty());
}

TEST (WaveLoudView, MarkerLayerIsBuiltHiddenAndResetHidesItAgain)
{
    WaveLoudView view ({ 0, 0, 400, 30 });
    view.createposUIView();
    // The needle is 2 wide from -1 and the cue marker 12 wide from -6, so both are centred on
    // position 0.
    EXPECT_EQ (view.PlayNeedleBackView_->getFrame(), (ui::Rect { -1, 0, 2, 30 }));
    EXPECT_EQ (view.WaveLoudCueMarker_->getFrame(), (ui::Rect { -6, 22, 12, 9 }));
    EXPECT_TRUE (view.LoopView_->isHidden());
    EXPECT_TRUE (view.HotCueStringViews_[7]->isHidden());
    EXPECT_EQ (view.HotCueStringViews_[0]->string, "A"); // the English text of "BasicHotCueA"

    // A marker, a loop letter and the cue are changed by hand first; otherwise the reset would
    // have nothing to undo and the checks below would pass without it.
    view.LoopView_->setHidden (false);
    view.HotCueLoopStringViews_[3]->setHidden (false);
    view.posView->cue = 1000;
    view.variableValueInit();
    EXPECT_TRUE (view.LoopView_->isHidden());
    EXPECT_TRUE (view.HotCueLoopStringViews_[3]->isHidden());
    EXPECT_EQ (view.posView->cue, -1);
    EXPECT_EQ (view.LoudEndView_->getFrame(), (ui::Rect { 0, 0, 0, 30 }));
}

namespace
{
// Pixels of an 8 × 10-point hot-cue letter at scale 2 over white: those of
// the fill colour (within a few levels) and those darker than any mix of the
// fill and the white could be (the black outline: the fill's brightest
// channel lower than the fill's own).
struct LetterPixels
{
    int fill = 0, outline = 0, other = 0;
};

LetterPixels letterPixels (const std::shared_ptr<waveform::HotCueSringView>& letter, juce::Colour colour)
{
    testkit::HeadlessScreen screen (8, 10, 2.0);
    screen.rootView().setBackgroundColour (juce::Colours::white);
    screen.rootView().addSubview (letter);
    const auto image = screen.render();
    // Taking the letter off again lets the same view be rendered on another screen by the next
    // call.
    letter->removeFromSuperview();
    LetterPixels counts;
    const int brightest = std::max ({ (int) colour.getRed(), (int) colour.getGreen(), (int) colour.getBlue() });
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            // White is 255 in each channel, so mixing it with the fill never goes below the fill's
            // brightest channel. A pixel more than 16 darker there must have black in it. For the
            // blue (47, 96, 254) the blue channel is the one compared.
            const int channel = brightest == colour.getRed() ? p.getRed() : brightest == colour.getGreen() ? p.getGreen() : p.getBlue();
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) + std::abs (p.getBlue() - colour.getBlue()) < 12)
                ++counts.fill;
            else if (channel < brightest - 16)
                ++counts.outline;
            else if (p != juce::Colours::white)
                ++counts.other;
        }
    return counts;
}
} // namespace

TEST (HotCueSringView, AViewNeverGivenATextDrawsNothingAndARecolouredLetterKeepsItsOutline)
{
    const auto none = letterPixels (std::make_shared<waveform::HotCueSringView> (ui::Rect { 0, 0, 8, 10 }), juce::Colours::red);
    EXPECT_EQ (none.fill + none.outline + none.other, 0);

    auto letter = std::make_shared<waveform::HotCueSringView> (ui::Rect { 0, 0, 8, 10 });
    const juce::Colour red (255, 11, 0), blue (47, 96, 254);
    letter->createHotCue ("A", red);
    EXPECT_EQ (letter->getBackgroundColour(), juce::Colours::transparentBlack);
    const auto first = letterPixels (letter, red);
    EXPECT_GT (first.fill, 10);
    EXPECT_GT (first.outline, 10);

    letter->createHotCue ("A", blue);
    const auto second = letterPixels (letter, blue);
    // Only the fill count means something here: measured against red, the blue letter's own pixels
    // are dark in the red channel and count as outline.
    EXPECT_EQ (letterPixels (letter, red).fill, 0); // no red left
    EXPECT_GT (second.fill, 10);
    EXPECT_GT (second.outline, 10);
    // The same glyph, so the same outline give or take the colours' mixing.
    EXPECT_NEAR (second.outline, first.outline, first.outline / 4 + 2);
}
