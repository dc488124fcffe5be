// Cost per 512-frame block of the pitch, robot and release effects, as a
// share of the block's real time (11.6 ms at 44,100 Hz): colour PITCH an
// octave up, CFX AUTO TUNE in C, ROBOT at LEVEL 0.8, the multi PITCH an
// octave up (each in a one-layer unit at insert position 6), and BACKSPIN
// and VINYLBRAKE driven as the release layer drives them (its input ring
// written before each block), restarted before each spin or brake ends;
// beside Rubber Band (real-time, an octave up), SoX's pitch effect and the
// TAP Pitch Shifter LADSPA plug-in in the same run.
#include "DJ/DjEffector/FxTestSupport.h"
#include "EffectBenchSupport.h"

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/DJ/DjEffector/FxComponent/BackSpin/ReleaseFxBackSpin.h"
#include "Source/DJ/DjEffector/FxComponent/Pitch/ColorFxAutoTune.h"
#include "Source/DJ/DjEffector/FxComponent/Pitch/ColorFxPitch.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxPitch.h"
#include "Source/DJ/DjEffector/FxComponent/Robot/MultiFxRobot.h"
#include "Source/DJ/DjEffector/FxComponent/VinylBrake/VinylBrakeCore.h"

#include <rubberband/RubberBandStretcher.h>

#include <cstdio>
#include <functional>
#include <memory>

using namespace fxbench;

namespace
{
// The unit is built at this position and runBlock() is given the same one, so the two must change
// together.
constexpr int kPitchBenchPosition = 6;

// Filled by the benchmarks and read by printTable(), which finds its ratio rows by exact label. A
// label changed in one place only turns those rows into "not run".
std::map<std::string, Cost> costs;
// Set but never cleared, so a single bad sample in any checked block, warm-up included, shows in
// the final report.
bool sawNaN = false;

// Called at the end of the run steps of BM_Knobbed and BM_Release, after the effect has processed
// the block.
void checkFinite (const float* left, const float* right)
{
    for (int i = 0; i < kBlock; ++i)
        if (! std::isfinite (left[i]) || ! std::isfinite (right[i]))
            sawNaN = true;
}

// One of our effects, with its settings applied inside `make`, so each call yields a new object
// that is already configured. `name` also forms the benchmark's name and, with " on" added, its
// key in `costs`.
struct Knobbed
{
    const char* name;
    std::function<vqxfrm::EffectBase*()> make;
};

// Built on the first call and kept for the whole run. main() registers each entry by index and
// BM_Knobbed looks it up by that index, so both rely on the same order.
const std::vector<Knobbed>& knobbed()
{
    using namespace vqxfrm;
    static const std::vector<Knobbed> all {
        { "PITCH (colour)", [] { auto* e = new ColorFxPitch ((int) kRate, kBlock); e->setParameter (1, 0.5f); e->setParameter (0, 1.0f); return (EffectBase*) e; } },
        { "CFX AUTO TUNE", [] { auto* e = new ColorFxAutoTune ((int) kRate, kBlock); e->setParameter (0, 0.55f); return (EffectBase*) e; } },
        { "ROBOT", [] { auto* e = new MultiFxRobot ((int) kRate, kBlock); e->setParameter (0, 0.8f); e->setParameter (1, -40.0f); return (EffectBase*) e; } },
        { "PITCH (multi)", [] { auto* e = new MultiFxPitch ((int) kRate, kBlock); e->setParameter (0, 0.5f); e->setParameter (1, 100.0f); return (EffectBase*) e; } },
    };
    return all;
}

void BM_Knobbed (benchmark::State& state, size_t index)
{
    const auto& effect = knobbed()[index];
    // The unit creates its effect through this callback. The three arguments are ignored, so
    // whatever it asks for, it gets the effect under test, with the output high-pass switched on
    // at 30 Hz.
    fxtest::TestUnit unit (nullptr, 1, 0, 1, [&effect] (int, int, int) -> vqxfrm::EffectBase* {
        auto* e = effect.make();
        e->outputHighPassEnabled = true;
        e->outputHighPassCutoffHz = 30.0f;
        return e;
    }, false, 0, kPitchBenchPosition);
    const auto input = music (20.0);
    std::vector<float> left (kBlock), right (kBlock);
    size_t cursor = 0;
    // Writes the same mono music to both channels. The buffers are refilled for each block because
    // the run step hands these same buffers to the unit.
    const auto fill = [&] {
        for (int i = 0; i < kBlock; ++i)
            left[(size_t) i] = right[(size_t) i] = input[(cursor + (size_t) i) % input.size()];
        cursor += kBlock;
    };
    const auto run = [&] {
        fxtest::runBlock (unit, left.data(), right.data(), kBlock, kPitchBenchPosition);
        checkFinite (left.data(), right.data());
    };
    unit.getBpmManager()->setBpm (126.0);
    unit.selectEffect (0, 0);
    // The effect is selected but still off for these 4 blocks. Another 200 follow once it is on,
    // about 2.3 s of audio, so the recorded figures leave out the start of the effect.
    timeBlocks (4, fill, run);
    unit.turnOn (0);
    timeBlocks (200, fill, run);
    timeIterations (state, costs, std::string (effect.name) + " on", fill, run);
}

// A release effect as the release layer runs it, turned on again every
// `restartBlocks` blocks so that it is always braking or spinning.
void BM_Release (benchmark::State& state, std::string name, int restartBlocks)
{
    // Declared before `effect` so that it is destroyed after it: the back spin is given a pointer
    // to this ring.
    vqxfrm::RingBuffer ring (2 * 9 * 44100, kBlock);
    std::unique_ptr<vqxfrm::EffectBase> effect;
    // Any name other than BACKSPIN builds the vinyl brake, and the name also becomes the key in
    // `costs`.
    if (name == "BACKSPIN")
    {
        effect = std::make_unique<vqxfrm::ReleaseFxBackSpin> ((int) kRate, kBlock, &ring);
        effect->setParameter (vqxfrm::ReleaseFxBackSpin::stopTime, 500.0f);
        effect->setParameter (vqxfrm::ReleaseFxBackSpin::twoBeatsTime, 1000.0f);
    }
    else
    {
        effect = std::make_unique<vqxfrm::VinylBrakeCore> ((int) kRate, kBlock);
        effect->setParameter (0, 500.0f);
    }
    effect->activate (false, 1.0f);
    const auto input = music (20.0);
    std::vector<float> left (kBlock), right (kBlock);
    size_t cursor = 0;
    int block = 0;
    const auto fill = [&] {
        for (int i = 0; i < kBlock; ++i)
            left[(size_t) i] = right[(size_t) i] = input[(cursor + (size_t) i) % input.size()];
        cursor += kBlock;
        // Counts calls from 0, so with 60 the effect is turned on at calls 0, 60, 120 and so on.
        // This belongs to the fill step, ahead of the run step for the same block.
        if (block++ % restartBlocks == 0)
            effect->turnOn (0.0f);
    };
    const auto run = [&] {
        // Must come before process(), which is handed the same two buffers, so that the ring gets
        // the input itself. The brake is built without the ring, yet its run step includes this
        // write too.
        ring.write (left.data(), right.data(), kBlock);
        effect->process (left.data(), right.data(), kBlock);
        checkFinite (left.data(), right.data());
    };
    // 800 blocks are 409,600 frames, so about 9.3 s of music has gone into the ring before the
    // recorded part begins.
    timeBlocks (800, fill, run);
    timeIterations (state, costs, name + " on", fill, run);
}

// Rubber Band in real-time mode, stereo, an octave up: each block is
// handed in and what it has ready is taken out.
void BM_RubberBand (benchmark::State& state)
{
    using RubberBand::RubberBandStretcher;
    // The last two arguments are the time ratio, 1.0 for unchanged length, and the pitch scale,
    // where 2.0 doubles the frequency.
    RubberBandStretcher stretcher ((size_t) kRate, 2, RubberBandStretcher::OptionProcessRealTime, 1.0, 2.0);
    stretcher.setMaxProcessSize (kBlock);
    const auto input = music (20.0);
    std::vector<float> left (kBlock), right (kBlock), outLeft (8 * kBlock), outRight (8 * kBlock);
    // These pointers are taken once and stay valid because none of the vectors is resized
    // afterwards.
    const float* in[2] = { left.data(), right.data() };
    float* out[2] = { outLeft.data(), outRight.data() };
    size_t cursor = 0;
    const auto fill = [&] {
        for (int i = 0; i < kBlock; ++i)
            left[(size_t) i] = right[(size_t) i] = input[(cursor + (size_t) i) % input.size()];
        cursor += kBlock;
    };
    const auto run = [&] {
        stretcher.process (in, kBlock, false);
        // The stretcher may have nothing ready, or more than one block. The cap of 8 blocks, 4096
        // frames, keeps retrieve() inside the output vectors, and what is left over waits for a
        // later call.
        const int ready = std::min (stretcher.available(), 8 * kBlock);
        if (ready > 0)
            stretcher.retrieve (out, (size_t) ready);
    };
    timeBlocks (200, fill, run);
    timeIterations (state, costs, "Rubber Band (real-time, +12)", fill, run);
}

// Runs after the benchmarks, since it reads what they left in `costs` and `sawNaN`. Rows come out
// in the map's alphabetical order, not in the order they ran.
void printTable()
{
    std::printf ("\nCost per %d-frame block at 44100 Hz, %% of real time (%.2f ms):\n", kBlock, kBlockSeconds * 1e3);
    std::printf ("%-38s %10s %10s %10s\n", "", "mean", "p99.9", "worst");
    for (const auto& [name, c] : costs)
        std::printf ("%-38s %10.4f %10.4f %10.4f\n", name.c_str(), c.mean, c.p999, c.worst);
    // Tests with count() first because operator[] alone would insert an empty entry for a missing
    // label. A missing one reads as 0.
    const auto get = [] (const std::string& k) { return costs.count (k) ? costs[k].mean : 0.0; };
    std::printf ("\nours/peer (mean, below 1: ours is faster):\n");
    const char* peers[] = { "Rubber Band (real-time, +12)", "sox pitch 1200", "TAP Pitch Shifter (x2, mono, +12)" };
    const char* mine[] = { "PITCH (colour) on", "CFX AUTO TUNE on", "ROBOT on", "PITCH (multi) on", "BACKSPIN on",
                           "VINYLBRAKE on" };
    for (const char* m : mine)
        for (const char* p : peers)
        {
            const std::string label = std::string (m) + " / " + p;
            // Both means must be above zero, which also rules out dividing by zero. With ours at
            // 0.5 and the peer at 2.0 this prints 0.250.
            if (get (p) > 0.0 && get (m) > 0.0)
                std::printf ("%-62s %10.3f\n", label.c_str(), get (m) / get (p));
            else
                std::printf ("%-62s %10s\n", label.c_str(), "not run");
        }
    std::printf ("NaN or infinity in any output: %s\n", sawNaN ? "YES" : "no");
    // The targets are printed for the reader only; main() returns 0 whatever the figures are.
    std::printf ("Targets: pitch shifters (colour PITCH, AUTO TUNE, ROBOT, multi PITCH) 2 %% of real time,"
                 " BACKSPIN and VINYLBRAKE 1 %%, no NaN.\n");
}
} // namespace

int main (int argc, char** argv)
{
    // Created first, so JUCE stays initialised until main() returns, after the benchmarks and the
    // report.
    const juce::ScopedJuceInitialiser_GUI framework;
    // With manual time, Google Benchmark reports the time each benchmark sets itself, not the wall
    // time of its loop.
    for (size_t i = 0; i < knobbed().size(); ++i)
        benchmark::RegisterBenchmark ((std::string ("Ours/") + knobbed()[i].name).c_str(), BM_Knobbed, i)
            ->UseManualTime()
            ->Iterations (3);
    // Restarting every 60 blocks is about 0.70 s of audio; the brake's 90 blocks are about 1.04 s.
    benchmark::RegisterBenchmark ("Ours/BACKSPIN", BM_Release, std::string ("BACKSPIN"), 60)->UseManualTime()->Iterations (3);
    benchmark::RegisterBenchmark ("Ours/VINYLBRAKE", BM_Release, std::string ("VINYLBRAKE"), 90)
        ->UseManualTime()
        ->Iterations (3);
    benchmark::RegisterBenchmark ("Peer/Rubber Band", BM_RubberBand)->UseManualTime()->Iterations (3);
    // SoX takes the shift in cents, so 1200 is the same octave as the 12 semitones given to the
    // TAP plug-in.
    benchmark::RegisterBenchmark ("Peer/sox pitch 1200", [] (benchmark::State& state) {
        runSox (state, costs, "pitch", { "1200" }, "sox pitch 1200", 2);
    })->UseManualTime()->Iterations (3);
    benchmark::RegisterBenchmark ("Peer/TAP Pitch Shifter", [] (benchmark::State& state) {
        runLadspa (state, costs, "tap_pitch.so", "tap_pitch", "TAP Pitch Shifter (x2, mono, +12)", { { "Semitone Shift", 12.0f } });
    })->UseManualTime()->Iterations (3);
    benchmark::Initialize (&argc, argv);
    // A benchmark left out by a command-line filter adds nothing to `costs`, and its ratios then
    // print as "not run".
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    fxbench::soxFinish();
    return 0;
}
