#include "Source/DJSystemFunction/UI/djplay_WaveZoom.h"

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
