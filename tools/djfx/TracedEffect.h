#pragma once

#include "Source/DJ/DjEffector/EffectBase.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm::djfx
{

// What djfx reports: where the effect was turned on or off and where the
// quantise manager handed it a beat time, in frames of the rendered file.
struct FxEvent
{
    enum Kind
    {
        turnOn,
        turnOff,
        quantisePoint
    };
    Kind kind;
    long long frame;
    float timeMs;   // the beat time handed over (quantise points and turn-on)
    float offsetMs; // how far before the block the turn-on was anchored
};

// Which frame of the file the block being rendered starts at; set by the
// tool before each block, read by the traced effect.
struct RenderPosition
{
    std::atomic<long long> blockStart { 0 };
};

// Wraps the effect a layer built, passing every call through to it, and
// notes the frames at which the layer and the quantise manager switch it
// and hand it beat times. The frame of a call is the start of the block
// plus what the effect has processed of it so far. Events go into the
// caller's list up to its reserved capacity (nothing grows while
// rendering).
//
// Threads: as EffectBase; djfx builds, renders and reads on one thread.
class TracedEffect : public EffectBase
{
public:
    TracedEffect (EffectBase* inner, RenderPosition& position, std::vector<FxEvent>& events);

    EffectBase& getInner() noexcept { return *inner; }

    bool isSupportedSamplingRate (int rate) const override { return inner->isSupportedSamplingRate (rate); }
    int setSamplingRate (int rate) override { return inner->setSamplingRate (rate); }
    int setBufferSize (int maxFrames) override { return inner->setBufferSize (maxFrames); }
    int activate (bool delayedStart, float dry) override;
    int deactivate (float dry) override { return inner->deactivate (dry); }
    int turnOn (float offsetMs) override;
    int turnOff() override;
    int getState() const override { return inner->getState(); }
    int resetBeatTime (float timeMs) override { return inner->resetBeatTime (timeMs); }
    int setBeatTime (float timeMs, float offsetMs) override;
    int setRemainingBeatTime (float timeMs) override { return inner->setRemainingBeatTime (timeMs); }
    int getNumParameters() const override { return inner->getNumParameters(); }
    int setParameter (int index, float value) override { return inner->setParameter (index, value); }
    int getParameter (int index, float* value) const override { return inner->getParameter (index, value); }
    ParameterRange getParameterRange (int index) const override { return inner->getParameterRange (index); }
    const char* getParameterName (int index) const override { return inner->getParameterName (index); }
    int process (float* left, float* right, int numFrames) override;
    const char* getName() const override { return inner->getName(); }
    Levels getDryWetLevels() override { return inner->getDryWetLevels(); }
    int setInOutGainEnabled (bool enabled) override { return inner->setInOutGainEnabled (enabled); }
    int setStartStopDelayEnabled (bool enabled) override { return inner->setStartStopDelayEnabled (enabled); }

protected:
    int onSamplingRateChanged (int, int) override { return 0; }
    int onBufferSizeChanged (int) override { return 0; }
    int processCore (float*, float*, int) override { return 0; }
    void updateDryWetLevels() override {}

private:
    long long now() const noexcept;
    void note (FxEvent::Kind kind, float timeMs, float offsetMs);
    // The fields the layer and the quantise manager write on the effect.
    void passFieldsOn() noexcept;

    std::unique_ptr<EffectBase> inner;
    RenderPosition& position;
    std::vector<FxEvent>& events;
    long long block = -1;
    long long processed = 0;
    float lastTimeMs = 0.0f;
};

} // namespace vqxfrm::djfx
