// Effect cost per 512-frame block, as a share of the block's real time
// (11.6 ms at 44,100 Hz): MULTI ECHO on, standing by, and at the end of a
// 120 s silence after 30 s of music; an idle nine-layer unit; the whole set
// of units a two-deck mix runs at once; beside SoX's echo, the LADSPA delay
// line (swh) and TAP Stereo Echo in the same run.
// Processing runs with denormals flushed, as the mixer's audio callback does.
#include "EffectBenchSupport.h"

#include "DJ/DjEffector/FxStripRunner.h"
#include "DJ/DjEffector/FxTestSupport.h"

#include "Source/DJ/DjEffector/DjMobileColorFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileMultiFxUnit.h"
#include "Source/DJ/DjEffector/DjMobilePadFxUnit.h"
#include "Source/DJ/DjEffector/DjMobileTransitionFxUnit.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/BeatFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxDownEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxReverseDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxUpEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/ReleaseEcho.h"
#include "Source/DJ/DjEffector/FxComponent/MultiTapDelay/GroupMultiTapDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxReverseRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxSlipRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Spiral/BeatFxSpiral.h"
#include "Source/DJ/DjEffector/FxComponent/Trans/MultiBeatFxPan.h"
#include "Source/DJ/DjEffector/FxComponent/Trans/MultiBeatFxTrans.h"
#include "support/Signals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace
{
using fxbench::Cost;
using fxbench::kBlock;
using fxbench::kBlockSeconds;
using fxbench::kRate;
using fxbench::music;
using fxbench::now;
using fxbench::summarise;

// Filled by the benchmarks as they run and read by printTable at the end. The key is both the
// label printed and the name looked up for the ratios, so renaming one here means renaming it in
// printTable too. A benchmark that is filtered out leaves no entry.
std::map<std::string, Cost> costs;
// Mean cost at the end of a long silence divided by the mean cost while playing, by label. A value
// near 1 means silence costs no more than music.
std::map<std::string, double> ratios;
// Set by checkFinite and never cleared, so one bad sample in any unit's checked output shows in
// the final report, whichever benchmark it came from.
bool sawNaN = false;

// std::isfinite rejects infinities as well as NaN, so a filter that has blown up is caught before
// its state decays into NaN.
void checkFinite (const float* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite (x[i]))
            sawNaN = true;
}

// A unit of `layers` layers whose type 0 is MULTI ECHO as the beat layers
// build it.
std::unique_ptr<fxtest::TestUnit> echoUnit (int layers)
{
    // The last argument, 3, is the same insert position that runUnit passes to runBlock; change
    // the two together.
    return std::make_unique<fxtest::TestUnit> (nullptr, layers, 9000, 1, [] (int, int rate, int frames) -> vqxfrm::EffectBase* {
        auto* echo = new vqxfrm::MultiBeatFxEcho (rate, frames);
        // The output high-pass is part of what is timed, as in BM_BeatEffect, so the two sets of
        // figures can be compared.
        echo->outputHighPassEnabled = true;
        echo->outputHighPassCutoffHz = 30.0f;
        echo->setParameter (0, 0.5f);
        // 500 is one beat in milliseconds at the 120 BPM the MULTI ECHO benchmarks set: 60,000 /
        // 120 = 500.
        echo->setBeatTime (500.0f, 0.0f);
        return echo;
    }, true, 0, 3);
}

// The timing loop: feeds `blocks` blocks of `input` (looped; silence when
// empty) to `processBlock` (left, right, in place) and answers each block's
// time.
std::vector<double> timeBlocks (const std::function<void (float*, float*)>& processBlock,
                                const std::vector<float>& input, int blocks)
{
    // One pair of buffers serves the whole run: fill writes the input into them and processBlock
    // overwrites it with the output. That is why the output has to be checked before the next
    // fill.
    std::vector<float> left (kBlock), right (kBlock);
    // Static, so it carries on across calls and benchmarks: a timed run picks up the music where
    // its warm-up stopped instead of jumping back to the start. Silent blocks advance it too, and
    // the music a benchmark starts on depends on what ran before it.
    static size_t cursor = 0;
    bool processed = false;
    // Each output is checked, untimed, before the next input overwrites it.
    const auto fill = [&] {
        // Skipped on the first fill, when the buffers hold no output yet.
        if (processed)
            checkFinite (left.data(), kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            // The test for an empty input also keeps the modulo from dividing by zero. The wrap
            // can fall inside a block: with 1000 input samples and the cursor at 512, the first
            // 488 samples come from 512 to 999 and the other 24 from 0 to 23.
            const float x = input.empty() ? 0.0f : input[(cursor + (size_t) i) % input.size()];
            left[(size_t) i] = x;
            right[(size_t) i] = x;
        }
        cursor += kBlock;
        processed = true;
    };
    // The fill and the processing are handed over as separate steps so that only the second is on
    // the clock. Anything placed inside processBlock counts as effect cost.
    auto times = fxbench::timeBlocks (blocks, fill, [&] { processBlock (left.data(), right.data()); });
    // The last block has no later fill to check it, so it is checked here. With zero blocks there
    // is nothing to check.
    if (processed)
        checkFinite (left.data(), kBlock);
    return times;
}

// The same for one unit at insert position 3.
std::vector<double> runUnit (vqxfrm::AbstractFxUnit& unit, const std::vector<float>& input, int blocks)
{
    // The times are in seconds, which lets the callers add them up and pass the sum straight to
    // SetIterationTime.
    return timeBlocks ([&unit] (float* left, float* right) { fxtest::runBlock (unit, left, right, kBlock, 3); },
                       input, blocks);
}

// Both variants share the same setup, input and timing and differ only in the turnOn call, so the
// gap between their two costs is the price of the layer being on. Tempo, beat and effect are set
// before the first block is processed.
void BM_MultiEcho (benchmark::State& state, bool on)
{
    auto unit = echoUnit (1);
    unit->getBpmManager()->setBpm (120.0);
    unit->setBeat (0, { 1, 2 });
    unit->selectEffect (0, 0);
    const auto input = music (20.0);
    // Four blocks, about 46 ms, pass with the effect selected but off, so turnOn reaches a unit
    // that is already running.
    runUnit (*unit, input, 4);
    if (on)
        unit->turnOn (0);
    // Another 200 blocks, about 2.3 s of audio, go by with their times dropped, which keeps the
    // switch-on out of the figures.
    runUnit (*unit, input, 200);
    std::vector<double> all;
    for (auto _ : state)
    {
        auto t = runUnit (*unit, input, 2000);
        double sum = 0.0;
        for (double s : t)
            sum += s;
        // The benchmark is registered with UseManualTime, so the library reports this sum and
        // leaves out the untimed fills and checks.
        state.SetIterationTime (sum);
        all.insert (all.end(), t.begin(), t.end());
    }
    // The blocks of all iterations are pooled before summarising. Three iterations of 2000 give
    // 6000 blocks, so the 99.9th percentile rests on roughly the six slowest.
    costs[on ? "MULTI ECHO on" : "MULTI ECHO standing by"] = summarise (all);
}

// The time reported to the library is the wall time of the whole scenario, including building the
// unit and generating the music. The figures that matter are the ones put in `costs` and `ratios`,
// which come from the block times alone.
void BM_MultiEchoSilenceTail (benchmark::State& state)
{
    for (auto _ : state)
    {
        const double t0 = now();
        auto unit = echoUnit (1);
        unit->getBpmManager()->setBpm (120.0);
        unit->setBeat (0, { 1, 2 });
        unit->selectEffect (0, 0);
        const auto input = music (30.0);
        runUnit (*unit, input, 4);
        unit->turnOn (0);
        // The cast rounds down: 30 s is 2583.98 blocks, so 2583 are run.
        const auto playing = runUnit (*unit, input, (int) (30.0 / kBlockSeconds));
        // The empty vector makes timeBlocks feed zeros. The effect stays on, so its feedback
        // decays towards very small values. 120 s is 10,335 whole blocks; 9935 run here and the
        // 400 measured ones follow.
        runUnit (*unit, {}, (int) (120.0 / kBlockSeconds) - 400);
        const auto tail = runUnit (*unit, {}, 400);
        // Takes the same number of blocks as the tail, about 4.6 s, so the two means compare like
        // with like. The playing run must hold at least 400 blocks for this range to be valid, and
        // its 2583 do.
        const std::vector<double> lastPlaying (playing.end() - 400, playing.end());
        costs["MULTI ECHO after 120 s silence"] = summarise (tail);
        costs["MULTI ECHO playing (tail reference)"] = summarise (lastPlaying);
        ratios["silence tail / playing"] = summarise (tail).mean / summarise (lastPlaying).mean;
        state.SetIterationTime (now() - t0);
    }
}

// Neither selectEffect nor turnOn is called, so this is the standing cost of a unit whose nine
// layers have been given nothing to do.
void BM_IdleNineLayerUnit (benchmark::State& state)
{
    auto unit = echoUnit (9);
    std::vector<double> all;
    const auto input = music (5.0);
    for (auto _ : state)
    {
        auto t = runUnit (*unit, input, 2000);
        double sum = 0.0;
        for (double s : t)
            sum += s;
        state.SetIterationTime (sum);
        all.insert (all.end(), t.begin(), t.end());
    }
    costs["idle nine-layer unit"] = summarise (all);
}

// ------------------------------------------------ the whole set at once

// Two decks, each with a colour and a multi unit on its strip (run at its
// five insert positions), and on the master a pad unit with four pads on
// and a transition unit with its three layers on: the heavier types of each
// table (reverbs, echoes, spirals, the space and dub echo colour effects).
void BM_WholeEffectSet (benchmark::State& state)
{
    using namespace vqxfrm;
    // These pointers own the units. The lists below, the selections and the block lambda hold raw
    // pointers or references to them, so the units must stay alive until the last block has run.
    auto colourA = std::make_unique<DjMobileColorFxUnit> (nullptr, nullptr, 0);
    auto colourB = std::make_unique<DjMobileColorFxUnit> (nullptr, nullptr, 1);
    auto multiA = std::make_unique<DjMobileMultiFxUnit> (nullptr, nullptr, 0);
    auto multiB = std::make_unique<DjMobileMultiFxUnit> (nullptr, nullptr, 1);
    auto pad = std::make_unique<DjMobilePadFxUnit> (nullptr, nullptr, 0);
    auto transition = std::make_unique<DjMobileTransitionFxUnit> (nullptr, nullptr, 0);
    // `all` names each unit once, because its clocks are ticked through this list; a unit added to
    // a strip has to be added here as well.
    const std::vector<AbstractFxUnit*> deckA { colourA.get(), multiA.get() }, deckB { colourB.get(), multiB.get() },
        master { pad.get(), transition.get() },
        all { colourA.get(), multiA.get(), colourB.get(), multiB.get(), pad.get(), transition.get() };
    struct On
    {
        AbstractFxUnit* unit;
        int layer, type;
    };
    // Type numbers index each unit's own table and mean nothing across units: 3 is SPIRAL on the
    // multi unit but REVERB on the pad unit.
    const On selections[] = {
        { colourA.get(), 0, 5 },   // SPACE
        { colourB.get(), 0, 6 },   // DUB ECHO
        { multiA.get(), 0, 4 },    // REVERB
        { multiB.get(), 0, 3 },    // SPIRAL
        { pad.get(), 0, 3 },       // REVERB
        { pad.get(), 1, 12 },      // MULTI TAP DELAY
        { pad.get(), 2, 6 },       // FLANGER
        { pad.get(), 3, 18 },      // SPACE
        { transition.get(), 0, 9 },   // CFX Echo
        { transition.get(), 1, 1 },   // MULTI ECHO
        { transition.get(), 2, 1 },   // RELEASEECHO
    };
    for (auto* unit : all)
        unit->getBpmManager()->setBpm (126.0);
    for (const auto& on : selections)
    {
        on.unit->setBeat (on.layer, { 1, 2 });
        // selectEffect takes the type first and the layer second, while the calls around it take
        // the layer first. Both are plain ints, so the compiler will not notice a swap.
        on.unit->selectEffect (on.type, on.layer);
        on.unit->setParameterRatio (on.layer, 0, 0.7f);
    }
    // Deck A arrives in the buffers timeBlocks supplies; deck B needs its own buffers and its own
    // cursor, since it loops over a different piece of input.
    std::vector<float> deckLeft (kBlock), deckRight (kBlock);
    const auto deckInput = music (10.0);
    size_t deckCursor = 0;
    // On entry left and right hold deck A's music, and on return they hold the finished master
    // output. Deck B's input copy and the mix run inside the timed step, so their small cost is
    // included in the result.
    const auto wholeBlock = [&] (float* left, float* right) {
        for (int i = 0; i < kBlock; ++i)
            deckLeft[(size_t) i] = deckRight[(size_t) i] = deckInput[(deckCursor + (size_t) i) % deckInput.size()];
        deckCursor += kBlock;
        // The clocks advance once per block, for all six units together and ahead of the strips,
        // so both decks and the master work on the block from the same time.
        fxtest::tickUnitClocks (all, kBlock);
        fxtest::runUnitStrip (deckA, fxtest::kDeckStripPositions, left, right, kBlock);
        fxtest::runUnitStrip (deckB, fxtest::kDeckStripPositions, deckLeft.data(), deckRight.data(), kBlock);
        for (int i = 0; i < kBlock; ++i)
        {
            // Halving the sum keeps the mix of two full-scale decks within full scale: 0.5 * (1.0
            // + 1.0) = 1.0.
            left[i] = 0.5f * (left[i] + deckLeft[(size_t) i]);
            right[i] = 0.5f * (right[i] + deckRight[(size_t) i]);
        }
        const int masterPosition[] = { kMasterInsertPosition };
        fxtest::runUnitStrip (master, masterPosition, left, right, kBlock);
    };
    const auto input = music (30.0);
    // As in BM_MultiEcho, the units first run with their effects selected but off, then are turned
    // on, and 400 more blocks are discarded before timing starts.
    timeBlocks (wholeBlock, input, 8);
    for (const auto& on : selections)
        on.unit->turnOn (on.layer);
    timeBlocks (wholeBlock, input, 400);
    std::vector<double> times;
    for (auto _ : state)
    {
        auto t = timeBlocks (wholeBlock, input, 2000);
        double sum = 0.0;
        for (double x : t)
            sum += x;
        state.SetIterationTime (sum);
        times.insert (times.end(), t.begin(), t.end());
    }
    // Counted after the timing and written into the label, so the table shows whether the whole
    // load really ran. With all eleven selections active it reads "whole set (11 effects, 11 on)".
    int running = 0, onCount = 0;
    for (const auto& on : selections)
    {
        running += on.unit->getLayer (on.layer)->getRunningEffect() != nullptr ? 1 : 0;
        onCount += on.unit->isOn (on.layer) ? 1 : 0;
    }
    costs["whole set (" + std::to_string (running) + " effects, " + std::to_string (onCount) + " on)"]
        = summarise (times);
}

// ------------------------------------------------ the other beat effects

using MakeBeatEffect = std::function<vqxfrm::EffectBase* (int rate, int frames, vqxfrm::RingBuffer* ring)>;

void BM_BeatEffect (benchmark::State& state, std::string name, MakeBeatEffect make)
{
    // The factory needs the ring buffer of the unit it is passed to, which does not exist yet when
    // the lambda is made. It therefore captures the address of this holder and looks the unit up
    // when called. The holder is still empty while the unit is being constructed, so the factory
    // must not be called before the assignment is done.
    std::unique_ptr<fxtest::TestUnit>* holder = new std::unique_ptr<fxtest::TestUnit>();
    *holder = std::make_unique<fxtest::TestUnit> (nullptr, 1, 9000, 1, [make, holder] (int, int rate, int frames) {
        auto* e = make (rate, frames, (*holder)->getLayer (0)->getRingBuffer());
        e->outputHighPassEnabled = true;
        e->outputHighPassCutoffHz = 30.0f;
        return e;
    }, true, 0, 3);
    auto& unit = **holder;
    unit.getBpmManager()->setBpm (120.0);
    unit.setBeat (0, { 1, 2 });
    unit.selectEffect (0, 0);
    const auto input = music (30.0);
    runUnit (unit, input, 4);
    unit.turnOn (0);
    std::vector<double> all;
    std::vector<double> playing;
    for (auto _ : state)
    {
        auto t = runUnit (unit, input, 2000);
        double sum = 0.0;
        for (double x : t)
            sum += x;
        state.SetIterationTime (sum);
        all.insert (all.end(), t.begin(), t.end());
        // Replaced on each iteration, so after the loop it holds the last 400 blocks of music,
        // those nearest the silence that follows.
        playing.assign (t.end() - 400, t.end());
    }
    // Stored before the silent blocks run, so they do not enter the playing cost. The silence
    // comes after the state loop and is not part of the library's reported time either.
    costs[name + " on"] = summarise (all);
    // Two minutes of silence after the music: the cost must not grow
    // (denormals, runaway feedback).
    runUnit (unit, {}, (int) (120.0 / kBlockSeconds) - 400);
    const auto tail = runUnit (unit, {}, 400);
    ratios[name + " silence tail / playing"] = summarise (tail).mean / summarise (playing).mean;
    // The unit is destroyed first, while the holder that its factory points to still exists.
    holder->reset();
    delete holder;
}

// For effects constructed from rate and block size alone; the ring argument is accepted to fit
// MakeBeatEffect and ignored. Each call makes a new effect, and BM_BeatEffect then adds the output
// high-pass.
template <typename Fx>
MakeBeatEffect plainEffect()
{
    return [] (int rate, int frames, vqxfrm::RingBuffer*) -> vqxfrm::EffectBase* {
        auto* e = new Fx (rate, frames);
        e->setParameter (0, 0.75f);
        return e;
    };
}

// Like plainEffect, for types whose constructor also takes the ring buffer. The buffer belongs to
// the layer, so the effect must not be used after the unit is gone.
template <typename Fx>
MakeBeatEffect rollEffect()
{
    return [] (int rate, int frames, vqxfrm::RingBuffer* ring) -> vqxfrm::EffectBase* {
        auto* e = new Fx (rate, frames, ring);
        e->setParameter (0, 0.75f);
        return e;
    };
}

// Sets named parameters instead of knob 0. The delay of 250 matches the 250 ms SoX echo that
// printTable sets beside SPIRAL.
MakeBeatEffect spiralEffect()
{
    return [] (int rate, int frames, vqxfrm::RingBuffer*) -> vqxfrm::EffectBase* {
        auto* e = new vqxfrm::BeatFxSpiral (rate, frames);
        e->setParameter (vqxfrm::BeatFxSpiral::levelDepth, 1.0f);
        e->setParameter (vqxfrm::BeatFxSpiral::delayTime, 250.0f);
        return e;
    };
}

// The echo time is the same 500 that echoUnit uses, one beat at 120 BPM.
MakeBeatEffect releaseEchoEffect()
{
    return [] (int rate, int frames, vqxfrm::RingBuffer*) -> vqxfrm::EffectBase* {
        auto* e = new vqxfrm::ReleaseEcho (rate, frames);
        e->setParameter (vqxfrm::ReleaseEcho::echoTime, 500.0f);
        return e;
    };
}

// ----------------------------------------------------------------- peers

// A SoX effect by name and arguments on the interleaved stereo stream.
void BM_Sox (benchmark::State& state, std::string effect, std::vector<std::string> arguments, std::string name)
{
    // The final 2 is the channel count, matching the interleaved stereo stream.
    fxbench::runSox (state, costs, effect, std::move (arguments), name, 2);
}

// A LADSPA plug-in by file and label (mono ones twice, once per channel);
// controls by a part of their port name, the rest at their default hints.
struct LadspaPeer
{
    // The struct is copied into the registered benchmark but the text is not, so both pointers
    // must refer to strings that outlive the run, as the literals in main do.
    const char* file;
    const char* label;
    std::map<std::string, float> controls;
};

void BM_Ladspa (benchmark::State& state, LadspaPeer peer, std::string name)
{
    fxbench::runLadspa (state, costs, peer.file, peer.label, name, peer.controls);
}

void printTable()
{
    std::printf ("\nCost per %d-frame block at 44100 Hz, %% of real time (%.2f ms):\n", kBlock, kBlockSeconds * 1e3);
    std::printf ("%-38s %10s %10s %10s\n", "", "mean", "p99.9", "worst");
    // Figures are percentages of a block's duration: 1 % of 11.6 ms is about 0.116 ms per block.
    for (const auto& [name, c] : costs)
        std::printf ("%-38s %10.4f %10.4f %10.4f\n", name.c_str(), c.mean, c.p999, c.worst);
    // Checking count first keeps operator[] from adding empty entries for names that were not
    // measured. The 0.0 it answers instead is what the code below takes as "not run" before
    // dividing.
    const auto get = [] (const char* k) { return costs.count (k) ? costs[k].mean : 0.0; };
    const double ours = get ("MULTI ECHO on");
    std::printf ("\nours/peer (mean, below 1: ours is faster):\n");
    for (const char* peer : { "sox echo (250 ms, 0.7)", "swh delay line (x2, mono)", "TAP Stereo Echo" })
        if (get (peer) > 0.0)
            std::printf ("%-38s %10.3f\n", (std::string ("MULTI ECHO on / ") + peer).c_str(), ours / get (peer));
        else
            std::printf ("%-38s %10s\n", peer, "not run");
    for (const auto& [name, r] : ratios)
        std::printf ("%-38s %10.3f\n", name.c_str(), r);
    std::printf ("\nbeat effects on / peer (mean):\n");
    // Each name must match a key of `costs` exactly: ours is the beat effect's name plus " on",
    // the peer's is the last argument of its registration. A misspelt name is no error; its row
    // just prints "not run".
    const std::pair<const char*, const char*> pairs[] = {
        { "UP ECHO on", "sox pitch (+257 cents)" },     { "UP ECHO on", "TAP Pitch Shifter (x2, mono)" },
        { "DOWN ECHO on", "sox pitch (+257 cents)" },   { "DELAY on", "swh delay line (x2, mono)" },
        { "DELAY on", "sox echos (250 ms)" },           { "REV DELAY on", "TAP Reflector (x2, mono)" },
        { "MULTI TAP DELAY on", "sox echos (250 ms)" }, { "SPIRAL on", "sox echo (250 ms, 0.7)" },
        { "ROLL on", "TAP Reflector (x2, mono)" },      { "TRANS on", "sox tremolo" },
        { "PAN on", "TAP AutoPanner" },                 { "RELEASEECHO on", "sox echo (250 ms, 0.7)" }
    };
    for (const auto& [ours2, peer] : pairs)
        if (get (ours2) > 0.0 && get (peer) > 0.0)
            std::printf ("%-38s %10.3f\n", (std::string (ours2) + " / " + peer).c_str(), get (ours2) / get (peer));
        else
            std::printf ("%-38s %10s\n", (std::string (ours2) + " / " + peer).c_str(), "not run");
    // Covers the units' outputs that went through timeBlocks; the SoX and LADSPA runs do not set
    // this flag.
    std::printf ("NaN or infinity in any output: %s\n", sawNaN ? "YES" : "no");
    // The targets are printed for the reader to compare with the table. Nothing tests them, and
    // the exit code is 0 whether or not they are met.
    std::printf ("Targets for the beat effects: 1 %% (pitch echoes and SPIRAL 2 %%), silence tail 1.2x.\n");
    std::printf ("Targets: 1 %% per effect, idle nine-layer unit 0.2 %%, silence tail 1.2x, no NaN;\n"
                 "the whole set (two decks with a colour and a multi effect, four pads, the transition\n"
                 "unit's three layers) under 15 %% of one core.\n");
}
} // namespace

int main (int argc, char** argv)
{
    // Keeps JUCE initialised until main returns, so it has to be declared before anything that
    // builds a unit.
    const juce::ScopedJuceInitialiser_GUI framework;
    // The fixed iteration count stops the library from choosing its own and rerunning the function
    // to find it, which would repeat the warm-up and overwrite the stored costs.
    benchmark::RegisterBenchmark ("MultiEcho/on", BM_MultiEcho, true)->UseManualTime()->Iterations (3);
    benchmark::RegisterBenchmark ("MultiEcho/standby", BM_MultiEcho, false)->UseManualTime()->Iterations (3);
    // One iteration is enough here, as it already processes 150 s of audio, about 12,900 blocks.
    benchmark::RegisterBenchmark ("MultiEcho/silenceTail", BM_MultiEchoSilenceTail)->UseManualTime()->Iterations (1);
    benchmark::RegisterBenchmark ("Unit/idleNineLayers", BM_IdleNineLayerUnit)->UseManualTime()->Iterations (3);
    benchmark::RegisterBenchmark ("Units/wholeEffectSet", BM_WholeEffectSet)->UseManualTime()->Iterations (3);
    benchmark::RegisterBenchmark ("Peer/soxEcho", BM_Sox, std::string ("echo"),
                                  std::vector<std::string> { "1", "1", "250", "0.7" }, std::string ("sox echo (250 ms, 0.7)"))
        ->UseManualTime()
        ->Iterations (3);
    // This plug-in takes its delay in seconds, so 0.25 is the same 250 ms that the SoX and TAP
    // echoes are given in milliseconds.
    benchmark::RegisterBenchmark ("Peer/swhDelay", BM_Ladspa,
                                  LadspaPeer { "delay_1898.so", "delay_l", { { "Delay Time", 0.25f }, { "Max Delay", 4.0f } } },
                                  std::string ("swh delay line (x2, mono)"))
        ->UseManualTime()
        ->Iterations (3);
    // Both sides get 250 ms, and 70 % feedback corresponds to the 0.7 decay of the SoX echo.
    benchmark::RegisterBenchmark ("Peer/tapStereoEcho", BM_Ladspa,
                                  LadspaPeer { "tap_echo.so", "tap_stereo_echo",
                                               { { "L Delay", 250.0f }, { "R/Haas Delay", 250.0f },
                                                 { "Feedback", 70.0f } } },
                                  std::string ("TAP Stereo Echo"))
        ->UseManualTime()
        ->Iterations (3);
    // The names serve twice, as "Beat/<name>" for the library's filter and as "<name> on" in
    // `costs`. SLIP ROLL and REV ROLL have no peer in printTable, so they appear in the cost and
    // silence-tail rows only.
    const std::pair<std::string, MakeBeatEffect> beatEffects[] = {
        { "DELAY", plainEffect<vqxfrm::MultiBeatFxDelay>() },
        { "REV DELAY", plainEffect<vqxfrm::MultiBeatFxReverseDelay>() },
        { "UP ECHO", plainEffect<vqxfrm::MultiBeatFxUpEcho>() },
        { "DOWN ECHO", plainEffect<vqxfrm::MultiBeatFxDownEcho>() },
        { "SPIRAL", spiralEffect() },
        { "MULTI TAP DELAY", plainEffect<vqxfrm::GroupMultiTapDelay>() },
        { "ROLL", rollEffect<vqxfrm::MultiBeatFxRoll>() },
        { "SLIP ROLL", rollEffect<vqxfrm::MultiBeatFxSlipRoll>() },
        { "REV ROLL", rollEffect<vqxfrm::MultiBeatFxReverseRoll>() },
        { "TRANS", plainEffect<vqxfrm::MultiBeatFxTrans>() },
        { "PAN", plainEffect<vqxfrm::MultiBeatFxPan>() },
        { "RELEASEECHO", releaseEchoEffect() },
    };
    for (const auto& [name, make] : beatEffects)
        benchmark::RegisterBenchmark (("Beat/" + name).c_str(), BM_BeatEffect, name, make)->UseManualTime()->Iterations (3);
    // After the two gains come delay and decay pairs, here echoes at 125 ms and 250 ms.
    benchmark::RegisterBenchmark ("Peer/soxEchos", BM_Sox, std::string ("echos"),
                                  std::vector<std::string> { "0.8", "0.7", "125", "0.5", "250", "0.5" },
                                  std::string ("sox echos (250 ms)"))
        ->UseManualTime()
        ->Iterations (3);
    // 257 cents is a pitch ratio of about 1.16. The TAP pitch shifter below is set to 3 semitones,
    // or 300 cents, so the two peers do similar but not identical shifts.
    benchmark::RegisterBenchmark ("Peer/soxPitch", BM_Sox, std::string ("pitch"), std::vector<std::string> { "257" },
                                  std::string ("sox pitch (+257 cents)"))
        ->UseManualTime()
        ->Iterations (3);
    // 2 Hz is one cycle every 500 ms, a beat at the 120 BPM of the TRANS unit it is compared with;
    // the auto-panner below uses the same rate for PAN.
    benchmark::RegisterBenchmark ("Peer/soxTremolo", BM_Sox, std::string ("tremolo"),
                                  std::vector<std::string> { "2", "100" }, std::string ("sox tremolo"))
        ->UseManualTime()
        ->Iterations (3);
    benchmark::RegisterBenchmark ("Peer/tapReflector", BM_Ladspa,
                                  LadspaPeer { "tap_reflector.so", "tap_reflector", { { "Fragment Length", 250.0f } } },
                                  std::string ("TAP Reflector (x2, mono)"))
        ->UseManualTime()
        ->Iterations (3);
    benchmark::RegisterBenchmark ("Peer/tapAutoPanner", BM_Ladspa,
                                  LadspaPeer { "tap_autopan.so", "tap_autopan",
                                               { { "Frequency", 2.0f }, { "Depth", 100.0f } } },
                                  std::string ("TAP AutoPanner"))
        ->UseManualTime()
        ->Iterations (3);
    benchmark::RegisterBenchmark ("Peer/tapPitch", BM_Ladspa,
                                  LadspaPeer { "tap_pitch.so", "tap_pitch", { { "Semitone Shift", 3.0f } } },
                                  std::string ("TAP Pitch Shifter (x2, mono)"))
        ->UseManualTime()
        ->Iterations (3);
    // Reads the library's own flags, such as --benchmark_filter, so it must come before the run.
    // The table is printed after it, once `costs` and `ratios` are complete.
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    fxbench::soxFinish();
    return 0;
}
