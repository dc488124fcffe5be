// The reported play position against what is heard, with master tempo on:
// a click track plays through the stretchable core, and every click heard is
// compared with the play position the core reported for that output frame.

#include "Audio/DSP/TimeStretch/SignalSource.h"

#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "Source/Audio/Player/StretchablePlayer/Unit/StretchablePlayerCore.h"

#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace vqxfrm;
using stretchtest::SignalSource;

namespace
{
constexpr int kTempoBlock = 512;
constexpr double kTempoRate = 44100.0;
constexpr int kFirstClick = 2000;

// Milliseconds between each click heard and the position reported for its
// output frame, from `fromFrame` of the output on.
struct PositionErrors
{
    double median = 0.0, worst = 0.0;
    std::size_t clicks = 0;
};

struct ClickDeck
{
    explicit ClickDeck (bool keyShiftStretcher = false)
        : core (nullptr, nullptr, 4096, 80, keyShiftStretcher),
          source (SignalSource::fromMono (testkit::clickTrack (600.0, kTempoRate, 60 * 44100, kFirstClick, 0.9, 64))),
          holder (source)
    {
        core.setOutputSampleRateAndBlockSize ((int) kTempoRate, kTempoBlock);
        fgpr()->setWorkerPacing (false);
    }

    dsp::TimeStretchFGPR* fgpr()
    {
        return dynamic_cast<dsp::TimeStretchFGPR*> (core.getStretchableSource().getEngineSet()->getTimeStretchEngine());
    }
    auto& set() { return *core.getStretchableSource().getEngineSet(); }

    void start (int position, float speed)
    {
        audio.renderBlock ([&] (int) {
            core.reservePlayingPos (position);
            core.doSetAudioSource (nullptr, source, BeatGridHolderPtr(), IKeyInfo::KeyCode(), nullptr);
            set().setXSpeed (speed, true);
            core.doSetMasterTempoType (1);
            core.doPlay (nullptr);
        });
        positions.push_back (core.getState().playingPos.load());
    }

    // Renders `blocks` blocks; `beforeBlock` runs on the audio thread before
    // each, with the block's index in the whole output.
    void render (int blocks, const std::function<void (int)>& beforeBlock = {})
    {
        std::vector<Float2> frames ((std::size_t) kTempoBlock);
        for (int b = 0; b < blocks; ++b)
        {
            const int index = (int) positions.size() - 1;
            audio.renderBlock ([&] (int) {
                if (beforeBlock)
                    beforeBlock (index);
                std::fill (frames.begin(), frames.end(), Float2());
                core.render (nullptr, frames.data(), kTempoBlock);
            });
            fgpr()->waitUntilWorkerIdle (5000);
            for (auto& f : frames)
                out.push_back (f.left);
            positions.push_back (core.getState().playingPos.load());
        }
    }

    // The position reported for output frame `frame`: between the positions
    // reported before and after its block.
    double reportedAt (std::size_t frame) const
    {
        const std::size_t block = frame / kTempoBlock;
        const double t = double (frame % kTempoBlock) / kTempoBlock;
        return positions[block] + t * (positions[block + 1] - positions[block]);
    }

    // Where each click of the track is first heard: its first frame above the
    // detection level, or its last one when the track plays backwards.
    std::vector<double> clickPositions (bool backwards) const
    {
        std::vector<float> mono;
        for (const auto& f : source->frames)
            mono.push_back (f.left);
        if (backwards)
            std::reverse (mono.begin(), mono.end());
        std::vector<double> clicks;
        for (const auto onset : testkit::onsets (mono, kDetectionLevel, kDetectionGap))
            clicks.push_back (backwards ? double (mono.size() - 1 - onset) : double (onset));
        std::sort (clicks.begin(), clicks.end());
        return clicks;
    }

    PositionErrors errorsFrom (std::size_t fromFrame, bool backwards = false) const
    {
        const auto clicks = clickPositions (backwards);
        std::vector<double> errors;
        for (const auto onset : testkit::onsets (out, kDetectionLevel, kDetectionGap))
        {
            if (onset < fromFrame)
                continue;
            // Reading backwards from a cursor gives the frame before it first.
            const double heard = reportedAt (onset) - (backwards ? 1.0 : 0.0);
            const auto next = std::lower_bound (clicks.begin(), clicks.end(), heard);
            double nearest = 1.0e9;
            if (next != clicks.end())
                nearest = *next - heard;
            if (next != clicks.begin())
                nearest = std::min (nearest, heard - *(next - 1));
            errors.push_back (nearest * 1000.0 / kTempoRate);
        }
        PositionErrors e;
        e.clicks = errors.size();
        if (errors.empty())
            return e;
        std::sort (errors.begin(), errors.end());
        e.median = errors[errors.size() / 2];
        e.worst = errors.back();
        return e;
    }

    static constexpr float kDetectionLevel = 0.2f;
    static constexpr std::size_t kDetectionGap = 1500;

    StretchablePlayerCore core;
    SignalSource* source;
    StereoAudioSourcePtr<SignalSource> holder;
    testkit::SimulatedAudioThread audio;
    std::vector<float> out;
    std::vector<int> positions;
};

constexpr std::size_t framesOf (double ms) { return std::size_t (ms * 44.1); }

// How far from the reported position each stretcher lets a click be heard.
// The aim is 1 ms median and 3 ms worst; the splicers' own rules set what is
// reached, and these bounds sit just above it, far below the tens of
// milliseconds a wrong position would give. The reported position advances
// at the nominal rate. The plain stretcher's splicer lets the high band
// (where these clicks are) drift from it until a cross-fade's worth (160
// frames, 3.6 ms) has gathered, then corrects it with a splice of up to 360
// frames, and holds back splices that would cross an attack; measured over
// these tests: median 2.4 to 3.0 ms, worst 3.7 to 4.1 ms. The key-shift
// stretcher's splicer corrects the drift just before a transient hold begins,
// about two fades and the drift ahead of the attack; what gathers after that
// is heard: median and worst 2.3 ms at 1.25, 1.8 ms at 0.8, 0.3 to 0.7 ms at
// 1.04 and with a key shift.
struct Tolerance
{
    double medianMs, worstMs;
};
constexpr Tolerance kPlainStretcher { 3.5, 5.0 };
constexpr Tolerance kKeyShiftStretcher { 2.8, 3.0 };

void expectHeardWhereReported (const PositionErrors& e, std::size_t minimumClicks, Tolerance tolerance)
{
    EXPECT_GE (e.clicks, minimumClicks);
    EXPECT_LE (e.median, tolerance.medianMs);
    EXPECT_LE (e.worst, tolerance.worstMs);
}
} // namespace

TEST (MasterTempoPosition, TempoStepDuringPlayIsHeardWhereReported)
{
    for (const bool keyShiftStretcher : { false, true })
    {
        for (const float to : { 0.8f, 1.25f, 1.04f })
        {
            SCOPED_TRACE (to);
            SCOPED_TRACE (keyShiftStretcher ? "key-shift stretcher" : "plain stretcher");
            ClickDeck deck (keyShiftStretcher);
            deck.start (40000, 1.0f);
            deck.render (172); // two seconds at 1.0
            const std::size_t change = deck.out.size();
            deck.render (260, [&] (int index) {
                if (index == 172)
                    deck.set().setXSpeed (to, true);
            });
            const auto e = deck.errorsFrom (change + framesOf (200));
            std::printf ("%s stretcher, step to %.2f: %zu clicks, median %.3f ms, worst %.3f ms\n",
                         keyShiftStretcher ? "key-shift" : "plain", to, e.clicks, e.median, e.worst);
            expectHeardWhereReported (e, 20, keyShiftStretcher ? kKeyShiftStretcher : kPlainStretcher);
        }
    }
}

TEST (MasterTempoPosition, SlowFaderRampIsHeardWhereReported)
{
    ClickDeck deck;
    deck.start (40000, 1.0f);
    deck.render (86);
    const std::size_t change = deck.out.size();
    // 1.0 to 0.92 over about three seconds, a step every block.
    const int rampBlocks = 258;
    deck.render (rampBlocks + 172, [&] (int index) {
        const int step = index - 86;
        if (step >= 0 && step <= rampBlocks)
            deck.set().setXSpeed (1.0f - 0.08f * float (step) / float (rampBlocks), true);
    });
    const auto e = deck.errorsFrom (change + framesOf (200));
    std::printf ("ramp: %zu clicks, median %.3f ms, worst %.3f ms\n", e.clicks, e.median, e.worst);
    expectHeardWhereReported (e, 40, kPlainStretcher);
}

TEST (MasterTempoPosition, KeyShiftDuringPlayKeepsThePosition)
{
    ClickDeck deck (true);
    deck.start (40000, 1.1f);
    deck.render (86);
    const std::size_t change = deck.out.size();
    deck.render (172, [&] (int index) {
        if (index == 86)
            deck.core.execShiftPlayKeySemitone (nullptr, 3);
    });
    const auto e = deck.errorsFrom (change + framesOf (200));
    std::printf ("key shift: %zu clicks, median %.3f ms, worst %.3f ms\n", e.clicks, e.median, e.worst);
    expectHeardWhereReported (e, 15, kKeyShiftStretcher);
}

TEST (MasterTempoPosition, ReversePlayIsHeardWhereReported)
{
    ClickDeck deck;
    deck.start (400000, -1.0f);
    deck.render (86);
    const std::size_t change = deck.out.size();
    deck.render (172, [&] (int index) {
        if (index == 86)
            deck.set().setXSpeed (-0.85f, true);
    });
    const auto e = deck.errorsFrom (change + framesOf (200), true);
    std::printf ("reverse: %zu clicks, median %.3f ms, worst %.3f ms\n", e.clicks, e.median, e.worst);
    expectHeardWhereReported (e, 15, kPlainStretcher);
}
