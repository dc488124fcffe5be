#include "Source/DJSystemFunction/UI/djplay_WaveZoom.h"

#include "GeneratedZoomSource.h"
#include "Source/DJSystemFunction/UI/DJSystemFunctionCallBack.h"
#include "support/RealtimeGuard.h"

#include "waveform/data/ColumnTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

using djplay::WaveZoom;
using namespace wavetest;

namespace
{

juce::String toneTrack (const juce::String& name, int rate, int seconds)
{
    return GeneratedTracks::add (name, { rate, (std::uint32_t) (rate * seconds), sineFrames (440.0, rate, 0.5) });
}

// Reads as the frame producer does, once a frame, until the columns are
// there (bounded so that a fault fails instead of hanging).
int readWhenComputed (WaveZoom& zoom, int first, Columns& out, int count)
{
    for (int frame = 0; frame < 20000; ++frame)
    {
        const int n = zoom.readColumns (first, out.outputs(), count, true);
        if (n >= 0)
            return n;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    return -1;
}

} // namespace

TEST (WaveZoom, ZoomIsClampedToItsRange)
{
    struct Case
    {
        int span, zoom;
    };
    const Case cases[] = { { 10, 50 }, { 100000, 36000 }, { 700, 700 }, { 50, 50 }, { 36001, 36000 } };
    WaveZoom zoom (0);
    EXPECT_EQ (zoom.getZoom(), 625);
    for (const auto& k : cases)
    {
        zoom.setZoom (k.span);
        EXPECT_EQ (zoom.getZoom(), k.zoom) << k.span;
    }
}

TEST (WaveZoom, ALoadedTrackReadsItsColumnsOnceComputed)
{
    WaveZoom zoom (0);
    const auto track = toneTrack ("zoomload", 44100, 10);
    zoom.setTrack (track);
    Columns out (600);
    ASSERT_EQ (readWhenComputed (zoom, 700, out, 600), 600);
    EXPECT_EQ (zoom.getTotalColumns(), 10000);
    EXPECT_EQ (zoom.getTrackSampleRate(), 44100);
    EXPECT_EQ (zoom.getTrackLength(), 441000);
    GeneratedConverter onePass (44100, 441000, sineFrames (440.0, 44100, 0.5));
    const auto expected = onePass.columns (0, 1300);
    for (int ch = 0; ch < waveform::kNumWaveChannels; ++ch)
        for (int i = 0; i < 600; ++i)
            ASSERT_EQ (out.at (ch, i), expected.at (ch, 700 + i));

    // The same path keeps the worker and its columns.
    zoom.setTrack (track);
    EXPECT_EQ (zoom.readColumns (700, out.outputs(), 600, true), 600);

    zoom.setTrack ({});
    EXPECT_EQ (zoom.getTotalColumns(), 0);
    EXPECT_EQ (zoom.readColumns (700, out.outputs(), 600, true), -1);
    EXPECT_EQ (zoom.getFrameRecord().producedRight, 0);
    EXPECT_EQ (zoom.getFrameRecord().snapshot[0], -1);
}

TEST (WaveZoom, OnlyARealColourModeChangeDropsTheColumns)
{
    WaveZoom zoom (1);
    zoom.setTrack (toneTrack ("zoomcolour", 48000, 5));
    Columns out (100);
    ASSERT_EQ (readWhenComputed (zoom, 0, out, 100), 100);

    for (int unchanged : { 2, -1, 1 })
    {
        EXPECT_EQ (zoom.setColorMode (unchanged), 0);
        EXPECT_EQ (zoom.getColorMode(), 1);
        EXPECT_EQ (zoom.readColumns (0, out.outputs(), 100, true), 100) << unchanged;
    }
    EXPECT_EQ (zoom.setColorMode (0), 0);
    EXPECT_EQ (zoom.getColorMode(), 0);
    EXPECT_EQ (zoom.readColumns (0, out.outputs(), 100, true), -1);
    ASSERT_EQ (readWhenComputed (zoom, 0, out, 100), 100);
    GeneratedConverter modeZero (48000, 240000, sineFrames (440.0, 48000, 0.5), 0);
    const auto expected = modeZero.columns (0, 100);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (out.at (waveform::kChannelMid, i), expected.at (waveform::kChannelMid, i));
}

TEST (WaveZoom, AnUnreadableTrackShowsNothing)
{
    WaveZoom zoom (0);
    zoom.setTrack ("/no/such/track.wav");
    Columns out (10);
    for (int frame = 0; frame < 50; ++frame)
    {
        EXPECT_EQ (zoom.readColumns (0, out.outputs(), 10, true), -1);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    EXPECT_EQ (zoom.getTotalColumns(), 0);
}

// Loads, unloads, colour-mode and zoom changes on two decks while frames
// read both decks 60 times a second, as the draw callback does. The length
// is WAVEZOOM_SOAK_SECONDS (2 s by default).
TEST (WaveZoomConcurrency, ChangesDuringFrameReadsStayConsistent)
{
    const char* env = std::getenv ("WAVEZOOM_SOAK_SECONDS");
    const double seconds = env != nullptr ? std::atof (env) : 2.0;
    const juce::String tracks[] = { toneTrack ("soak1", 44100, 240), toneTrack ("soak2", 48000, 90),
                                    toneTrack ("soak3", 96000, 30) };
    WaveZoom decks[] = { WaveZoom (0), WaveZoom (1) };
    std::mt19937 random (62);
    Columns out (1224);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double> (seconds);
    int position[2] = { 0, 0 };
    long delivered = 0, frames = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        for (int d = 0; d < 2; ++d)
        {
            auto& deck = decks[d];
            {
                // The producer holds the deck's lock for the whole frame.
                const std::lock_guard<std::recursive_mutex> held (deck.getLock());
                const int n = deck.readColumns (position[d] - 12, out.outputs(), 1224, true);
                if (n > 0)
                    ++delivered;
                position[d] += 16;
            }
            switch (random() % 40)
            {
                case 0: deck.setTrack (tracks[random() % 3]); position[d] = (int) (random() % 60000); break;
                case 1: deck.setTrack ({}); break;
                case 2: deck.setColorMode ((int) (random() % 3)); break;
                case 3: deck.setZoom ((int) (random() % 40000)); break;
                case 4: position[d] = (int) (random() % 200000) - 100; break;
                default: break;
            }
        }
        ++frames;
        std::this_thread::sleep_for (std::chrono::microseconds (16667));
    }
    decks[0].setTrack (tracks[0]);
    Columns last (100);
    EXPECT_EQ (readWhenComputed (decks[0], 1000, last, 100), 100);
    std::printf ("%ld frames, %ld deck reads delivered\n", frames, delivered);
}

// ---- The frame: N display columns over Z ms, scrolled and marked --------

namespace
{

using bridgetest::GeneratedZoomSource;

// A holder of 400 columns at zoom 1,000 reading a generated source, with a
// callback so that its frames may be sent.
struct FrameRig
{
    explicit FrameRig (GeneratedZoomSource::Pattern pattern = GeneratedZoomSource::Pattern::ramp, int zoomMs = 1000)
        : source (600000, pattern)
    {
        zoom.setViewSize (400);
        zoom.setZoom (zoomMs);
        zoom.setColumnSource (&source);
        zoom.setCallBack (&callback);
    }
    int prepare (int centreMs, int playMs)
    {
        sources.fill (WaveZoom::kNoMarker);
        sources[0] = playMs;
        sources[4] = 0;
        sources[15] = -1;
        return zoom.prepareFrame (sources, centreMs, playMs);
    }
    std::vector<int> column (int array) const
    {
        const auto* data = zoom.getFrameArrays()[array];
        return std::vector<int> (data, data + 400);
    }

    GeneratedZoomSource source;
    djplay::DJSystemFunctionCallBack callback;
    WaveZoom zoom { 0 };
    WaveZoom::Markers sources;
};

std::vector<db::sBeatInfo> steadyGrid (int firstMs, int intervalMs, int count, int firstNumber = 1)
{
    std::vector<db::sBeatInfo> grid;
    for (int i = 0; i < count; ++i)
        grid.push_back ({ (std::uint16_t) ((firstNumber - 1 + i) % 4 + 1), 12000, (std::uint32_t) (firstMs + i * intervalMs) });
    return grid;
}

} // namespace

// At zoom 1,000 over 400 columns one column is 2.5 ms; each display column
// reduces the source columns that fall in it (low over 12 either side, mid
// over one), and the markers give the window and the zoom.
TEST (WaveZoomFrame, ColumnsReduceTheirSourceColumnsAndMarkersGiveTheWindow)
{
    FrameRig rig;
    ASSERT_EQ (rig.prepare (10000, 10000), 0);
    EXPECT_EQ (WaveZoom::msOfColumn (2, 400, 1000) - WaveZoom::msOfColumn (0, 400, 1000), 5);
    const auto& markers = rig.zoom.getMarkers();
    EXPECT_EQ (markers[0], 10000);
    EXPECT_EQ (markers[1], 9500);  // column 3,800
    EXPECT_EQ (markers[2], 10499); // the last ms before column 4,200
    EXPECT_EQ (markers[3], 1000);
    EXPECT_EQ (markers[14], 200);  // the play position's column in the window
    EXPECT_EQ (markers[15], WaveZoom::kNoMarker);
    EXPECT_EQ (rig.zoom.getShift(), 0);
    EXPECT_EQ (rig.zoom.getLastFilledColumns(), 400);

    // Ramps: the largest of a column is its last source column b - 1.
    for (int c = 0; c < 400; ++c)
    {
        const int a = (int) WaveZoom::msOfColumn (3800 + c, 400, 1000);
        const int b = (int) WaveZoom::msOfColumn (3801 + c, 400, 1000);
        ASSERT_EQ (b - a, c % 2 == 0 ? 2 : 3) << c;
        ASSERT_EQ (rig.column (WaveZoom::kMaximum)[(size_t) c], b - 1) << c;
        ASSERT_EQ (rig.column (WaveZoom::kMinimum)[(size_t) c], -(b - 1)) << c;
        ASSERT_EQ (rig.column (WaveZoom::kOneColour)[(size_t) c], b - 1) << c;
        ASSERT_EQ (rig.column (WaveZoom::kHigh)[(size_t) c], b - 1) << c;
        ASSERT_EQ (rig.column (WaveZoom::kLow)[(size_t) c], b - 1 + 12) << c;
        ASSERT_EQ (rig.column (WaveZoom::kMid)[(size_t) c], b) << c;
    }
}

// A playing deck at 60 frames a second scrolls the held columns and fills
// only the 6 or 7 new ones (16.7 ms x 400 / 1,000), allocating nothing; the
// scrolled frame equals one computed whole, at several zooms.
TEST (WaveZoomFrame, APlayingDeckScrollsAndFillsOnlyTheNewColumns)
{
    for (const int zoomMs : { 1000, 3000, 36000 })
    {
        FrameRig rig (GeneratedZoomSource::Pattern::scrambled, zoomMs);
        ASSERT_EQ (rig.prepare (20000, 20000), 0);
        std::uint64_t violations = 0;
        const int expected = (int) (1000.0 / 60.0 * 400.0 / zoomMs);
        for (int frame = 1; frame <= 120; ++frame)
        {
            const int ms = 20000 + frame * 1000 / 60;
            int result = 0, filled = 0, shift = 0;
            testkit::RealtimeGuard::resetViolations();
            {
                testkit::RealtimeGuard guard;
                result = rig.prepare (ms, ms);
                filled = rig.zoom.getLastFilledColumns();
                shift = rig.zoom.getShift();
            }
            violations += testkit::RealtimeGuard::violationCount (testkit::RealtimeGuard::Kind::allocate)
                        + testkit::RealtimeGuard::violationCount (testkit::RealtimeGuard::Kind::free);
            ASSERT_EQ (result, 0);
            ASSERT_GE (filled, expected) << zoomMs << " frame " << frame;
            ASSERT_LE (filled, expected + 1) << zoomMs << " frame " << frame;
            if (filled > 0)
            {
                ASSERT_EQ (shift, -filled);
            }
            if (frame % 20 == 0)
            {
                FrameRig whole (GeneratedZoomSource::Pattern::scrambled, zoomMs);
                ASSERT_EQ (whole.prepare (ms, ms), 0);
                for (int array = WaveZoom::kMaximum; array <= WaveZoom::kHigh; ++array)
                    ASSERT_EQ (rig.column (array), whole.column (array)) << zoomMs << " frame " << frame << " array " << array;
            }
        }
        if (testkit::RealtimeGuard::isAvailable())
        {
            EXPECT_EQ (violations, 0u) << testkit::RealtimeGuard::describeViolations();
        }
        // An unchanged window changes the markers only.
        rig.prepare (22000, 22001);
        const int shift = rig.zoom.getShift();
        rig.prepare (22000, 22002);
        EXPECT_EQ (rig.zoom.getLastFilledColumns(), 0);
        EXPECT_EQ (rig.zoom.getShift(), shift);
        EXPECT_EQ (rig.zoom.getMarkers()[0], 22002);
    }
}

// Beat numbers 1..4 stand at the grid's columns (a 120 BPM beat is 200
// columns at zoom 1,000); a downbeat column keeps 1; before the grid the
// beats go on backwards through the bar.
TEST (WaveZoomFrame, BeatNumbersStandAtTheGridsColumns)
{
    struct Case
    {
        const char* name;
        std::vector<db::sBeatInfo> grid;
        int centreMs;
        std::vector<std::pair<int, int>> marks; // column, number
    };
    auto crowded = steadyGrid (500, 500, 40); // a downbeat at 2,500 ms
    crowded.insert (crowded.begin() + 5, db::sBeatInfo { 2, 12000, 2501 }); // in the same column
    const Case cases[] = {
        { "steady", steadyGrid (0, 500, 40), 10000, { { 0, 4 }, { 200, 1 } } },
        { "downbeat kept", crowded, 2500, { { 0, 4 }, { 200, 1 } } },
        { "before the grid", steadyGrid (2000, 500, 40), 0, { { 0, 4 }, { 200, 1 } } },
    };
    for (const auto& k : cases)
    {
        FrameRig rig;
        rig.zoom.setBeatGrid ((int) k.grid.size(), k.grid.data());
        ASSERT_EQ (rig.prepare (k.centreMs, k.centreMs), 0) << k.name;
        std::vector<std::pair<int, int>> marks;
        const auto beats = rig.column (WaveZoom::kBeat);
        for (int c = 0; c < 400; ++c)
            if (beats[(size_t) c] != 0)
                marks.emplace_back (c, beats[(size_t) c]);
        EXPECT_EQ (marks, k.marks) << k.name;
    }
}

// Nothing to send: no view size or no data gives -1; without a callback
// the frame is made but not to be sent; columns not computed yet are
// cleared and filled whole at the next frame.
TEST (WaveZoomFrame, AFrameIsSentOnlyWithCallbackAndData)
{
    FrameRig rig;
    rig.zoom.setCallBack (nullptr);
    EXPECT_EQ (rig.prepare (5000, 5000), -1);
    EXPECT_EQ (rig.zoom.getMarkers()[3], 1000);
    rig.zoom.setCallBack (&rig.callback);

    rig.source.ready = false;
    EXPECT_EQ (rig.prepare (6000, 6000), 0);
    EXPECT_EQ (rig.column (WaveZoom::kMaximum), std::vector<int> (400, 0));
    EXPECT_EQ (rig.column (WaveZoom::kOneColour), std::vector<int> (400, -1));
    rig.source.ready = true;
    EXPECT_EQ (rig.prepare (6017, 6017), 0);
    EXPECT_EQ (rig.zoom.getLastFilledColumns(), 400);

    rig.zoom.setViewSize (0);
    EXPECT_EQ (rig.prepare (6034, 6034), -1);
    WaveZoom empty (1);
    empty.setViewSize (400);
    empty.setCallBack (&rig.callback);
    WaveZoom::Markers sources {};
    EXPECT_EQ (empty.prepareFrame (sources, 0, 0), -1);
}
