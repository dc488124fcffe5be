#include "FxStripRunner.h"

#include "Source/Common/Tools/LogSink.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/DJ/DjEffector/DjMobilePadFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileTransitionFxUnit.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/Signals.h"
#include "tests/support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

using namespace vqxfrm;

namespace
{
constexpr int kSoakBlock = 512;
constexpr double kSoakRate = 44100.0;

// Seconds of audio the soak renders: 25 by default; DJ_FX_SOAK_SECONDS=600
// runs the ten minutes.
double fxSoakSeconds()
{
    if (const char* text = std::getenv ("DJ_FX_SOAK_SECONDS"))
        return std::max (1.0, std::atof (text));
    return 25.0;
}

// Eight seconds of a chord pad with clicks, looped by the deck.
std::vector<float> deckSignal (int keyRoot, double bpm)
{
    auto pad = testkit::chordPad (keyRoot, keyRoot % 2 == 0, kSoakRate, 8.0);
    const auto clicks = testkit::clickTrack (bpm, kSoakRate, pad.size(), 0, 0.5);
    for (size_t i = 0; i < pad.size(); ++i)
        pad[i] = 0.6f * pad[i] + 0.3f * clicks[i];
    return pad;
}

// The points of the signal path the soak keeps (left channel): each deck
// strip's output, the pad unit's output and the transition unit's (the
// master out).
enum Tap
{
    deckAOut,
    deckBOut,
    padOut,
    masterOut,
    numTaps
};

// One stage of the path: the units of a strip or one master unit.
enum Stage
{
    deckAStrip,
    deckBStrip,
    padStage,
    transitionStage
};

// One layer the soak keeps on, the stage it sits in, and whether the audio
// thread saw it switch.
struct SoakLayer
{
    AbstractFxUnit* unit;
    int layer;
    Stage stage;
    int lastSlot = EffectLayerBase::kNoSlot;
};

// The largest step from one sample to the next in [from, to), and the
// sample it steps to.
struct Jump
{
    float size = 0.0f;
    long long at = 0;
};

template <typename SampleAt>
Jump largestJumpIn (SampleAt&& x, long long from, long long to, long long size)
{
    from = std::max (1LL, from);
    to = std::min (size, to);
    Jump jump;
    for (long long i = from; i < to; ++i)
        if (const float step = std::abs (x (i) - x (i - 1)); step > jump.size)
            jump = { step, i };
    return jump;
}
} // namespace

// Two decks, each with a colour and a multi unit on its strip, and a pad unit
// (four pads on) and a transition unit (all three layers on) on the master,
// while a control thread switches types, knobs and lengths: the audio thread
// allocates, frees and locks nothing, nothing turns into NaN, and no switch
// clicks.
TEST (EffectorSoak, TwoDecksPadsAndTransitionSwitchingTypesStayCleanAndClickFree)
{
    AudioThreadCallbacker callbacker (1 << 16);
    callbacker.stopTimer();
    DjMobileColorFxUnit colourA (&callbacker, nullptr, 0), colourB (&callbacker, nullptr, 1);
    DjMobileMultiFxUnit multiA (&callbacker, nullptr, 0), multiB (&callbacker, nullptr, 1);
    DjMobilePadFxUnit pad (&callbacker, nullptr, 0);
    DjMobileTransitionFxUnit transition (&callbacker, nullptr, 0);
    const std::vector<AbstractFxUnit*> deckA { &colourA, &multiA }, deckB { &colourB, &multiB },
        padOnly { &pad }, transitionOnly { &transition },
        all { &colourA, &multiA, &colourB, &multiB, &pad, &transition };
    std::vector<SoakLayer> layers { { &colourA, 0, deckAStrip },    { &multiA, 0, deckAStrip },
                                    { &colourB, 0, deckBStrip },    { &multiB, 0, deckBStrip },
                                    { &pad, 0, padStage },          { &pad, 1, padStage },
                                    { &pad, 2, padStage },          { &pad, 3, padStage },
                                    { &transition, 0, transitionStage }, { &transition, 1, transitionStage },
                                    { &transition, 2, transitionStage } };
    for (AbstractFxUnit* unit : { (AbstractFxUnit*) &multiA, (AbstractFxUnit*) &pad, (AbstractFxUnit*) &transition })
        unit->getBpmManager()->setBpm (126.0);
    multiB.getBpmManager()->setBpm (120.0);
    colourB.getBpmManager()->setBpm (120.0);

    // Unbuilt types are selected too (an empty slot); their log lines stay out
    // of the test's output.
    LogSink::setEnabled (false);
    std::mt19937 seed (2611);
    for (auto& l : layers)
    {
        l.unit->selectEffect ((int) (seed() % (unsigned) l.unit->getNumEffects (l.layer)), l.layer);
        l.unit->setParameterRatio (l.layer, 0, 0.6f);
    }

    const auto signalA = deckSignal (9, 126.0), signalB = deckSignal (4, 120.0);
    const long long totalFrames = (long long) (fxSoakSeconds() * kSoakRate) / kSoakBlock * kSoakBlock;
    // The control thread may miss blocks while the machine is busy, or the
    // render may outrun it: the soak renders on (up to four times as long)
    // until it has sent at least one command per two blocks.
    const long long totalBlocks = totalFrames / kSoakBlock, maxFrames = 4 * totalFrames;
    std::array<std::vector<float>, numTaps> taps;
    for (auto& tap : taps)
        tap.resize ((size_t) maxFrames);
    constexpr int kMaxSwitches = 1 << 16;
    std::array<long long, kMaxSwitches> switches {};
    // Which layer switched, and to which type (-1: none).
    std::array<std::pair<int, int>, kMaxSwitches> switchedTo {};
    int switchCount = 0;
    bool sawNaN = false;
    long long renderedFrames = 0;

    std::atomic<bool> stop { false };
    std::atomic<int> selections { 0 };
    std::atomic<int> commandsSent { 0 };
    std::atomic<int> blocksDone { 0 };
    // The knob turns and length changes the control thread sent: the block
    // rendered last when it sent one, and the layer's index.
    std::vector<std::pair<long long, size_t>> knobTurns;
    std::thread control ([&] {
        std::mt19937 random (26);
        const BeatFraction lengths[] = { { 1, 4 }, { 1, 2 }, { 3, 4 }, { 1, 1 }, { 2, 1 } };
        int lastBlock = -1;
        while (! stop.load())
        {
            // About one command per rendered block. The thread sleeps until
            // the next block: spinning would take the cores the audio thread
            // needs on a small machine.
            blocksDone.wait (lastBlock);
            if (stop.load())
                break;
            lastBlock = blocksDone.load();
            const size_t which = random() % layers.size();
            auto& l = layers[which];
            const auto kind = random() % 4;
            if (kind == 1 || kind == 2)
                knobTurns.emplace_back (lastBlock, which);
            switch (kind)
            {
                case 0:
                    l.unit->selectEffect ((int) (random() % (unsigned) l.unit->getNumEffects (l.layer)), l.layer);
                    ++selections;
                    break;
                case 1: l.unit->setParameterRatio (l.layer, (int) (random() % 2), (float) (random() % 256) / 255.0f); break;
                case 2: l.unit->setBeat (l.layer, lengths[random() % std::size (lengths)]); break;
                default: break;
            }
            // A new effect starts off: every layer is asked on again.
            for (auto& each : layers)
                each.unit->turnOn (each.layer);
            commandsSent.fetch_add (1);
        }
    });

    // The clocks' first tick makes JUCE's leak counter of the buffer type it
    // uses (a function-local static registered at exit): off the audio thread.
    fxtest::tickUnitClocks (all, kSoakBlock);
    testkit::RealtimeGuard::resetViolations();
    {
        testkit::SimulatedAudioThread audio;
        std::vector<float> aL (kSoakBlock), aR (kSoakBlock), bL (kSoakBlock), bR (kSoakBlock);
        const auto enoughCommands = [&] { return commandsSent.load() > totalBlocks / 2; };
        for (long long frame = 0; frame < totalFrames || (! enoughCommands() && frame < maxFrames);
             frame += kSoakBlock)
        {
            audio.renderBlock ([&] (int) {
                for (int i = 0; i < kSoakBlock; ++i)
                {
                    aL[(size_t) i] = aR[(size_t) i] = signalA[(size_t) ((frame + i) % (long long) signalA.size())];
                    bL[(size_t) i] = bR[(size_t) i] = signalB[(size_t) ((frame + i) % (long long) signalB.size())];
                }
                fxtest::tickUnitClocks (all, kSoakBlock);
                fxtest::runUnitStrip (deckA, fxtest::kDeckStripPositions, aL.data(), aR.data(), kSoakBlock);
                fxtest::runUnitStrip (deckB, fxtest::kDeckStripPositions, bL.data(), bR.data(), kSoakBlock);
                const auto keep = [&] (Tap tap, const std::vector<float>& block) {
                    std::copy (block.begin(), block.end(), taps[tap].begin() + frame);
                };
                keep (deckAOut, aL);
                keep (deckBOut, bL);
                for (int i = 0; i < kSoakBlock; ++i)
                {
                    aL[(size_t) i] = 0.5f * (aL[(size_t) i] + bL[(size_t) i]);
                    aR[(size_t) i] = 0.5f * (aR[(size_t) i] + bR[(size_t) i]);
                }
                const int masterPosition[] = { kMasterInsertPosition };
                fxtest::runUnitStrip (padOnly, masterPosition, aL.data(), aR.data(), kSoakBlock);
                keep (padOut, aL);
                fxtest::runUnitStrip (transitionOnly, masterPosition, aL.data(), aR.data(), kSoakBlock);
                keep (masterOut, aL);
                for (int i = 0; i < kSoakBlock; ++i)
                    if (! std::isfinite (aL[(size_t) i]) || ! std::isfinite (aR[(size_t) i]))
                        sawNaN = true;
                for (size_t k = 0; k < layers.size(); ++k)
                {
                    auto& l = layers[k];
                    auto* layer = l.unit->getLayer (l.layer);
                    const int slot = layer->getRunningSlot();
                    if (slot != l.lastSlot && switchCount < kMaxSwitches)
                    {
                        switchedTo[(size_t) switchCount] = { (int) k, layer->getRunningType() };
                        switches[(size_t) switchCount++] = frame + kSoakBlock;
                    }
                    l.lastSlot = slot;
                }
            });
            if ((frame / kSoakBlock) % 4 == 0)
                callbacker.timerCallback();
            renderedFrames = frame + kSoakBlock;
            blocksDone.fetch_add (1);
            blocksDone.notify_all();
        }
    }
    stop = true;
    blocksDone.fetch_add (1);
    blocksDone.notify_all();
    control.join();
    callbacker.timerCallback();
    SystemThreadIdentifier::clearAudioThreadId();
    LogSink::setEnabled (true);

    EXPECT_FALSE (sawNaN);
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    ASSERT_GT (selections.load(), 20);
    ASSERT_GT (switchCount, 20);

    // A switch fades the old effect out and the new one in: around it the
    // output of the stage that switched steps no more than four times as far
    // as that stage's output does in the second before and after it, or as
    // what entered the stage around the switch (a second holds a click of
    // both decks' click tracks). A missing fade steps by the music's level,
    // ten times its largest step; effects crossing over, such as a crusher
    // whose stairs a filter stops smoothing, step up to three times as far.
    // Only the switching stage is judged, and only where none of its knobs or
    // lengths moved at the same time: a crusher turned up or a roll given a
    // new length is meant to be heard.
    const auto inputOf = [&] (Stage stage) -> std::function<float (long long)> {
        switch (stage)
        {
            case deckAStrip: return [&] (long long i) { return signalA[(size_t) (i % (long long) signalA.size())]; };
            case deckBStrip: return [&] (long long i) { return signalB[(size_t) (i % (long long) signalB.size())]; };
            case padStage:
                return [&] (long long i) { return 0.5f * (taps[deckAOut][(size_t) i] + taps[deckBOut][(size_t) i]); };
            default: return [&] (long long i) { return taps[padOut][(size_t) i]; };
        }
    };
    const auto outputOf = [&] (Stage stage) -> std::function<float (long long)> {
        const Tap tap = stage == deckAStrip   ? deckAOut
                        : stage == deckBStrip ? deckBOut
                        : stage == padStage   ? padOut
                                              : masterOut;
        return [&taps, tap] (long long i) { return taps[tap][(size_t) i]; };
    };
    constexpr long long kReferenceFrames = 44100;
    int clicks = 0, judged = 0;
    for (int s = 0; s < switchCount; ++s)
    {
        const long long at = switches[(size_t) s];
        if (at < kReferenceFrames + 2 * kSoakBlock || at + kReferenceFrames + kSoakBlock > renderedFrames)
            continue;
        const auto [which, type] = switchedTo[(size_t) s];
        const Stage stage = layers[(size_t) which].stage;
        const long long block = at / kSoakBlock;
        if (std::any_of (knobTurns.begin(), knobTurns.end(), [&] (const auto& turn) {
                return layers[turn.second].stage == stage && turn.first >= block - 4 && turn.first <= block;
            }))
            continue;
        ++judged;
        const auto output = outputOf (stage), input = inputOf (stage);
        const Jump around = largestJumpIn (output, at - 2 * kSoakBlock, at + kSoakBlock, renderedFrames);
        // A click stands alone: the steps next to it (but for the sample on
        // either side) are the effect's own texture, a crusher's stairs or a
        // spin-back's rush, and set the bar too.
        constexpr long long kTexture = 256;
        const float reference = std::max (
            { largestJumpIn (output, at - 2 * kSoakBlock - kReferenceFrames, at - 2 * kSoakBlock, renderedFrames).size,
              largestJumpIn (output, at + kSoakBlock, at + kSoakBlock + kReferenceFrames, renderedFrames).size,
              largestJumpIn (input, at - 2 * kSoakBlock, at + kSoakBlock, renderedFrames).size,
              largestJumpIn (output, around.at - kTexture, around.at - 1, renderedFrames).size,
              largestJumpIn (output, around.at + 2, around.at + kTexture, renderedFrames).size });
        if (around.size > 4.0f * reference + 1.0e-3f)
        {
            ++clicks;
            ADD_FAILURE() << "a jump of " << around.size << " at frame " << around.at << ", by the switch near frame "
                          << at << " (music around it: "
                          << reference << "), soak layer " << which << " to type " << type << ", one of "
                          << switchCount << " switches";
            if (clicks > 5)
                break;
        }
    }
    EXPECT_GT (judged, switchCount / 4);
    RecordProperty ("switches", switchCount);
    RecordProperty ("judged", judged);
}
