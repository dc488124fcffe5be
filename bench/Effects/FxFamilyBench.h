#pragma once

// The harness of the effect family benchmarks: each effect of a family on in
// a one-layer unit at one insert position (its block costs under
// "<name> on"), and at the end of 120 s of silence after 30 s of music (the
// ratio of the last 400 silent blocks' cost to the last 400 playing ones);
// the SoX, LADSPA and LV2 peers are registered by the family's program. The
// table it prints gives every cost, the ours/peer ratios that both sides ran
// and the silence-tail ratios.

#include "DJ/DjEffector/FxTestSupport.h"
#include "EffectBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fxbench
{

// One effect of the family as its layer builds it. Knob 0 is set to 0.8
// after `make`; filters measured without the layers' 30 Hz output high-pass
// leave `outputHighPass` off.
struct FamilyEffect
{
    const char* name;
    std::function<vqxfrm::EffectBase*()> make;
    bool outputHighPass = true;
};

class FxFamilyBench
{
public:
    FxFamilyBench (std::vector<FamilyEffect> effectsIn, int positionIn)
        : effects (std::move (effectsIn)), position (positionIn)
    {
    }

    std::map<std::string, Cost> costs;

    // Registers "Ours/<name>" (three iterations of 2000 blocks) and
    // "Ours/<name>/silenceTail" for every effect.
    void registerOurs()
    {
        for (size_t i = 0; i < effects.size(); ++i)
        {
            const std::string name = effects[i].name;
            benchmark::RegisterBenchmark (("Ours/" + name).c_str(), [this, i] (benchmark::State& state) { timeOn (state, i); })
                ->UseManualTime()
                ->Iterations (3);
            benchmark::RegisterBenchmark (("Ours/" + name + "/silenceTail").c_str(),
                                          [this, i] (benchmark::State& state) { timeSilenceTail (state, i); })
                ->UseManualTime()
                ->Iterations (1);
        }
    }

    // Registers a peer that records its block costs in `costs` under `name`.
    template <typename Run>
    void registerPeer (const std::string& name, Run&& run)
    {
        benchmark::RegisterBenchmark (("Peer/" + name).c_str(),
                                      [this, name, run] (benchmark::State& state) { run (state, costs, name); })
            ->UseManualTime()
            ->Iterations (3);
    }

    // Prints every cost (with whether its mean is within `budgetPercent` of
    // real time, or the budget `otherBudgets` gives that name), the
    // ours/peer ratios of `pairs` (ours first, both as named in `costs`),
    // the silence-tail ratios and the targets line.
    void printTable (const std::vector<std::pair<std::string, std::string>>& pairs, double budgetPercent,
                     const char* targets, const std::map<std::string, double>& otherBudgets = {}) const
    {
        const auto budgetOf = [&] (const std::string& name) {
            const auto found = otherBudgets.find (name);
            return found != otherBudgets.end() ? found->second : budgetPercent;
        };
        std::printf ("\nCost per %d-frame block at 44100 Hz, %% of real time (%.2f ms):\n", kBlock, kBlockSeconds * 1e3);
        std::printf ("%-38s %10s %10s %10s %12s\n", "", "mean", "p99.9", "worst", "within budget");
        for (const auto& [name, c] : costs)
            std::printf ("%-38s %10.4f %10.4f %10.4f %12s\n", name.c_str(), c.mean, c.p999, c.worst,
                         c.mean < budgetOf (name) ? "yes" : "NO");
        const auto get = [this] (const std::string& k) {
            const auto found = costs.find (k);
            return found != costs.end() ? found->second.mean : 0.0;
        };
        std::printf ("\nours/peer (mean, below 1: ours is faster):\n");
        for (const auto& [mine, peer] : pairs)
        {
            const std::string label = mine + " / " + peer;
            if (get (peer) > 0.0 && get (mine) > 0.0)
                std::printf ("%-52s %10.3f\n", label.c_str(), get (mine) / get (peer));
            else
                std::printf ("%-52s %10s\n", label.c_str(), "not run");
        }
        std::printf ("\nafter 120 s of silence / playing (mean):\n");
        for (const auto& [name, r] : tailRatios)
            std::printf ("%-38s %10.3f\n", name.c_str(), r);
        std::printf ("NaN or infinity in any output: %s\n", sawNaN ? "YES" : "no");
        std::printf ("Targets: %s\n", targets);
    }

private:
    std::vector<FamilyEffect> effects;
    int position;
    std::map<std::string, double> tailRatios;
    bool sawNaN = false;

    std::unique_ptr<fxtest::TestUnit> unitOf (const FamilyEffect& effect) const
    {
        return std::make_unique<fxtest::TestUnit> (nullptr, 1, 0, 1, [&effect] (int, int, int) -> vqxfrm::EffectBase* {
            auto* e = effect.make();
            if (effect.outputHighPass)
            {
                e->outputHighPassEnabled = true;
                e->outputHighPassCutoffHz = 30.0f;
            }
            e->setParameter (0, 0.8f);
            return e;
        }, true, 0, position);
    }

    // The block input and run of a unit: `input` (silence when empty) from
    // `cursor` on, outputs checked for NaN and infinity.
    auto blockSteps (vqxfrm::AbstractFxUnit& unit, const std::vector<float>& input, size_t& cursor,
                     std::vector<float>& left, std::vector<float>& right)
    {
        auto fill = [&] {
            for (int i = 0; i < kBlock; ++i)
                left[(size_t) i] = right[(size_t) i] = input.empty() ? 0.0f : input[(cursor + (size_t) i) % input.size()];
            cursor += kBlock;
        };
        auto run = [&] {
            fxtest::runBlock (unit, left.data(), right.data(), kBlock, position);
            for (int i = 0; i < kBlock; ++i)
                if (! std::isfinite (left[(size_t) i]) || ! std::isfinite (right[(size_t) i]))
                    sawNaN = true;
        };
        return std::make_pair (fill, run);
    }

    // Runs `blocks` blocks and answers each block's seconds.
    std::vector<double> runUnit (vqxfrm::AbstractFxUnit& unit, const std::vector<float>& input, int blocks, size_t& cursor)
    {
        std::vector<float> left (kBlock), right (kBlock);
        auto [fill, run] = blockSteps (unit, input, cursor, left, right);
        return timeBlocks (blocks, fill, run);
    }

    // The unit at 126 BPM, one beat, the effect selected and turned on, past
    // its turn-on window.
    void startUnit (vqxfrm::AbstractFxUnit& unit, const std::vector<float>& input, size_t& cursor)
    {
        unit.getBpmManager()->setBpm (126.0);
        unit.setBeat (0, { 1, 1 });
        unit.selectEffect (0, 0);
        runUnit (unit, input, 4, cursor);
        unit.turnOn (0);
        runUnit (unit, input, 200, cursor);
    }

    void timeOn (benchmark::State& state, size_t index)
    {
        const auto& effect = effects[index];
        auto unit = unitOf (effect);
        const auto input = music (20.0);
        size_t cursor = 0;
        startUnit (*unit, input, cursor);
        std::vector<float> left (kBlock), right (kBlock);
        auto [fill, run] = blockSteps (*unit, input, cursor, left, right);
        timeIterations (state, costs, std::string (effect.name) + " on", fill, run);
    }

    void timeSilenceTail (benchmark::State& state, size_t index)
    {
        const auto& effect = effects[index];
        for (auto _ : state)
        {
            const double t0 = now();
            auto unit = unitOf (effect);
            const auto input = music (30.0);
            size_t cursor = 0;
            startUnit (*unit, input, cursor);
            const auto playing = runUnit (*unit, input, (int) (30.0 / kBlockSeconds), cursor);
            runUnit (*unit, {}, (int) (120.0 / kBlockSeconds) - 400, cursor);
            const auto tail = runUnit (*unit, {}, 400, cursor);
            const std::vector<double> lastPlaying (playing.end() - 400, playing.end());
            tailRatios[effect.name] = summarise (tail).mean / summarise (lastPlaying).mean;
            state.SetIterationTime (now() - t0);
        }
    }
};

} // namespace fxbench
