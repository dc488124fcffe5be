#pragma once

#include "Source/DJ/DjEffector/AbstractFxUnit.h"
#include "Source/DJ/DjEffector/EffectBase.h"
#include "Source/DJ/DjEffector/EffectLayerBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace fxtest
{

// Where the test's current block starts on the clock's frame axis, so that
// a probe can tell the absolute frame of each call it receives.
struct BlockClock
{
    long long blockStart = 0;
    const float* blockLeft = nullptr;
};

// A pass-through effect of transition kind 0 (dry 0, wet = input x gain)
// that records what the layer and the quantise manager do to it.
class ProbeEffect : public vqxfrm::EffectBase
{
public:
    struct BeatTimeCall
    {
        long long frame;
        float timeMs, offsetMs;
        bool atTurnOn = false;
    };

    ProbeEffect (int rate, int frames, float wetGain, const BlockClock* clock)
        : EffectBase (rate, frames, cutTail), gainValue (wetGain), blockClock (clock)
    {
    }

    int process (float* left, float* right, int n) override
    {
        const long long frame = frameOf (left);
        calls.push_back ({ frame, n });
        const int result = EffectBase::process (left, right, n);
        cursor = frame + n;
        return result;
    }

    int setBeatTime (float timeMs, float offsetMs) override
    {
        beatTimes.push_back ({ cursor, timeMs, offsetMs });
        return 0;
    }
    int resetBeatTime (float) override { return 0; }
    int setRemainingBeatTime (float timeMs) override
    {
        remaining.push_back (timeMs);
        return 0;
    }

    const char* getName() const override { return "PROBE"; }

    struct Call
    {
        long long frame;
        int frames;
    };

    // Reserved up front: recording must not allocate on the audio thread.
    void reserve (size_t n)
    {
        calls.reserve (n);
        beatTimes.reserve (n);
        turnOns.reserve (64);
        remaining.reserve (64);
    }

    std::vector<Call> calls;
    std::vector<BeatTimeCall> beatTimes;
    std::vector<BeatTimeCall> turnOns;
    std::vector<float> remaining;

protected:
    int onSamplingRateChanged (int, int) override { return 0; }
    int onBufferSizeChanged (int) override { return 0; }
    int processCore (float*, float*, int) override { return 0; }
    void updateDryWetLevels() override
    {
        dryLevel = 0.0f;
        wetLevel = gainValue;
    }
    int onTurnOn (float offsetMs) override
    {
        // The quantise manager hands the beat time over right before.
        if (! beatTimes.empty())
            beatTimes.back().atTurnOn = true;
        turnOns.push_back ({ cursor, 0.0f, offsetMs, true });
        return 0;
    }

private:
    long long frameOf (const float* left) const noexcept
    {
        if (blockClock == nullptr || blockClock->blockLeft == nullptr)
            return cursor;
        return blockClock->blockStart + (left - blockClock->blockLeft);
    }

    float gainValue;
    const BlockClock* blockClock;
    long long cursor = 0;
};

// A layer whose effects come from a factory; lengths go to the quantise
// manager as they would from the real layers.
class TestLayer : public vqxfrm::EffectLayerBase
{
public:
    using Factory = std::function<vqxfrm::EffectBase* (int type, int rate, int frames)>;

    TestLayer (vqxfrm::AudioThreadCallbacker* callbacker, vqxfrm::BPMManager* manager, int ringMs, int numTypes,
               Factory factoryIn, bool quantised = true, int position = 1)
        : EffectLayerBase (callbacker, manager, ringMs, "TEST FX"), types (numTypes), factory (std::move (factoryIn)),
          quantisedLayer (quantised), slotPosition (position)
    {
    }

    int getNumEffects() const override { return types; }
    juce::String getEffectName() const override
    {
        auto* e = getRunningEffect();
        return e == nullptr ? juce::String() : juce::String (e->getName());
    }
    int getNumParameters() const override
    {
        auto* e = getRunningEffect();
        return e == nullptr ? 0 : e->getNumParameters();
    }
    int setParameterRatio (int index, float ratio) override
    {
        auto* e = getRunningEffect();
        return e == nullptr ? 3 : e->setParameter (index, ratio);
    }
    float getParameter (int index) const override
    {
        float v = 0.0f;
        if (auto* e = getRunningEffect())
            e->getParameter (index, &v);
        return v;
    }
    vqxfrm::ParameterRange getParameterRange (int index) const override
    {
        auto* e = getRunningEffect();
        return e == nullptr ? vqxfrm::ParameterRange {} : e->getParameterRange (index);
    }
    int getParameterNumValues (int index) const override { return getParameterRange (index).numValues; }
    float getParameterDefault (int index) const override { return getParameterRange (index).defaultValue; }
    juce::String getParameterName (int index) const override
    {
        auto* e = getRunningEffect();
        return e == nullptr ? juce::String() : juce::String (e->getParameterName (index));
    }
    juce::String getParameterText (int index) const override { return juce::String (getParameter (index)); }
    int setBeatTimeMs (int ms) override
    {
        getQuantizeManager().requestMs ((float) ms);
        return 0;
    }
    int setBeat (vqxfrm::BeatFraction beats) override
    {
        getQuantizeManager().requestFraction (beats);
        return 0;
    }
    vqxfrm::BeatFraction getBeat() const override { return getQuantizeManager().getRequestedFraction(); }
    void createEffect (int type, int slot, int frames, double rate) override
    {
        setEffect (slot, factory (type, (int) rate, frames));
        setSlotPosition (slot, slotPosition);
    }
    bool usesQuantizeManager() const override { return quantisedLayer; }

private:
    int types;
    Factory factory;
    bool quantisedLayer;
    int slotPosition;
};

// A unit of test layers, as the concrete units build theirs.
class TestUnit : public vqxfrm::AbstractFxUnit
{
public:
    TestUnit (vqxfrm::AudioThreadCallbacker* callbacker, int numLayers, int ringMs, int numTypes,
              TestLayer::Factory factory, bool quantised = true, int unitId = 0, int position = 1)
        : AbstractFxUnit (callbacker, nullptr, unitId)
    {
        for (int i = 0; i < numLayers; ++i)
            addLayer (std::make_unique<TestLayer> (callbacker, getBpmManager(), ringMs, numTypes, factory, quantised,
                                                   position));
    }
};

// The (always empty) MIDI buffer of the blocks runBlock renders. Built when
// the program starts: the first MidiBuffer a process constructs registers
// JUCE's leak counter for the class, which allocates, and that must not
// happen inside a guarded block.
inline juce::MidiBuffer blockMidi;
// For the same reason, one audio buffer is built when the program starts,
// before runBlock builds its channel-less tick on the audio thread.
inline const juce::AudioBuffer<float> audioBufferCounterWarmUp;

// Runs the unit's BPM manager and then the unit on one stereo block.
inline void runBlock (vqxfrm::AbstractFxUnit& unit, float* left, float* right, int n, int position = 1)
{
    // A tick without channels that refers to no data: nothing is allocated
    // on the audio thread.
    float* none[1] = { nullptr };
    juce::AudioBuffer<float> tick (none, 0, n);
    blockMidi.clear();
    unit.getBpmManager()->processBlock (tick, blockMidi);
    float* channels[2] = { left, right };
    vqxfrm::ChannelSet set { channels, 2, n };
    unit.process (position, set);
}

} // namespace fxtest

namespace fxtest
{

// One unit of probe layers driven block by block on the test thread, with
// the clock's frame count kept for the probes.
struct ProbeRig
{
    explicit ProbeRig (int layers = 1, bool quantised = true, int ringMs = 0)
        : callbacker (65536),
          unit (&callbacker, layers, ringMs, 2,
                [this] (int type, int rate, int frames) -> vqxfrm::EffectBase* {
                    auto* probe = new ProbeEffect (rate, frames, type == 0 ? 1.0f : 0.5f, &clock);
                    probe->reserve (1 << 16);
                    return probe;
                },
                quantised)
    {
        callbacker.stopTimer();
    }

    ProbeEffect* probe (int layer = 0) const
    {
        return dynamic_cast<ProbeEffect*> (unit.getLayer (layer)->getRunningEffect());
    }

    // Renders n frames of `input` (silence when empty) in blocks of `block`.
    std::vector<float> render (long long n, int block, const std::vector<float>& input = {})
    {
        std::vector<float> out ((size_t) n);
        std::vector<float> left ((size_t) block), right ((size_t) block);
        for (long long done = 0; done < n;)
        {
            const int count = (int) std::min<long long> (block, n - done);
            for (int i = 0; i < count; ++i)
            {
                const size_t at = (size_t) (done + i);
                left[(size_t) i] = right[(size_t) i] = at < input.size() ? input[at] : 0.0f;
            }
            clock.blockStart = frame;
            clock.blockLeft = left.data();
            runBlock (unit, left.data(), right.data(), count);
            std::copy (left.begin(), left.begin() + count, out.begin() + done);
            frame += count;
            done += count;
        }
        return out;
    }

    vqxfrm::AudioThreadCallbacker callbacker;
    BlockClock clock;
    TestUnit unit;
    long long frame = 0;
};

} // namespace fxtest
