#pragma once

#include "EffectInOutGain.h"
#include "EffectTypes.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/Parameter.h"
#include "Source/Common/Tools/Smoother/SignalGate.h"

#include <atomic>
#include <vector>

namespace vqxfrm
{

// One DJ effect: processes a stereo block in place through an input / dry /
// wet gain stage and the state machine Inactive 0, On 1, Standby 2; holds
// its parameters by index; an optional 30 Hz-style high-pass on the wet
// signal. A concrete effect supplies its DSP (processCore), its levels
// (updateDryWetLevels), its name and its rate and block-size hooks.
//
// Results: 0 success, 2 not supported by this effect, 3 bad argument.
//
// Threads: process, the state operations, the beat-time operations,
// setSamplingRate and setBufferSize on the audio thread (or the prepare
// step). Construction, destruction and parameter writes and reads on the
// message thread: each parameter value is one relaxed atomic word that the
// audio thread reads at its next block. outputHighPassEnabled may be
// switched from either thread.
class EffectBase
{
public:
    enum TransitionKind : int
    {
        cutTail = 0,
        keepTail = 1,
        cutTailJumpInput = 2
    };

    enum State : int
    {
        inactive = EffectInOutGain::inactive,
        on = EffectInOutGain::on,
        standby = EffectInOutGain::standby
    };

    static constexpr float kWindowSeconds = 0.0033333334f;

    EffectBase (int samplingRate, int bufferSize, int transitionKind);
    virtual ~EffectBase();

    EffectBase (const EffectBase&) = delete;
    EffectBase& operator= (const EffectBase&) = delete;

    virtual bool isSupportedSamplingRate (int rate) const;
    virtual int setSamplingRate (int rate);
    // Allocates: prepare step (or message thread before the effect is
    // published) only.
    virtual int setBufferSize (int maxFrames);

    virtual int activate (bool delayedStart, float dryLevel);
    virtual int deactivate (float dryLevel);
    virtual int turnOn (float offsetMs);
    virtual int turnOff();
    virtual int getState() const;

    virtual int resetBeatTime (float timeMs);
    virtual int setBeatTime (float timeMs, float offsetMs);
    virtual int setRemainingBeatTime (float timeMs);

    virtual int getNumParameters() const;
    virtual int setParameter (int index, float value);
    virtual int getParameter (int index, float* value) const;
    virtual ParameterRange getParameterRange (int index) const;
    // Empty for an index outside the list.
    virtual const char* getParameterName (int index) const;

    // A block longer than the prepared buffer size is processed in pieces of
    // that size; nothing grows on the audio thread.
    virtual int process (float* left, float* right, int numFrames);

    // True when EffectBase::process on a block of +0.0 would leave it +0.0
    // and change nothing but what takeSilence does: the gain stage inactive
    // with nothing waiting; or no start or stop delay running, a core that
    // says it rests (coreRestsOnSilence) and, with the gain stage on, its
    // gains and levels never below +0.0 and the output high-pass holding
    // nothing. An effect whose core does not say so never rests, nor one
    // whose own process replaces the base's. takeSilence (n) then does that
    // change for n frames of +0.0 (audio thread): the core's through
    // coreTakeSilence, and the gain stage's and the high-pass's by running
    // them on zeros of their own, so that a transition, a ramp or a level
    // change over silence moves as it would in process.
    bool restsOnSilence() const noexcept;
    void takeSilence (int numFrames) noexcept;

    virtual const char* getName() const { return "EFFECT BASE"; }
    struct Levels
    {
        float dry, wet;
    };
    virtual Levels getDryWetLevels();
    virtual int setInOutGainEnabled (bool enabled);
    virtual int setStartStopDelayEnabled (bool enabled);

    int getSamplingRate() const noexcept { return samplingRate; }
    int getBufferSize() const noexcept { return bufferSize; }

    // Tempo in BPM, kept current by the quantise manager (audio thread).
    double bpm = 120.0;

    // The output high-pass: the layers switch it on (30 Hz) for most
    // effects; taken over at activation and at the next block after a change.
    std::atomic<bool> outputHighPassEnabled { false };
    float outputHighPassCutoffHz = 30.0f;

protected:
    virtual int onSamplingRateChanged (int newRate, int oldRate) = 0;
    virtual int onBufferSizeChanged (int maxFrames) = 0;
    virtual int processCore (float* left, float* right, int numFrames) = 0;
    virtual void updateDryWetLevels() = 0;
    virtual int onActivate() { return 0; }
    virtual int onDeactivate() { return 0; }
    virtual int onTurnOn (float /*offsetMs*/) { return 0; }
    virtual int onTurnOff() { return 0; }
    virtual void updateTransitionTable();
    // The core's side of restsOnSilence: processCore on a piece of +0.0
    // would give +0.0 and change only what coreTakeSilence does for the
    // piece's frames. Off unless the effect proves it.
    virtual bool coreRestsOnSilence() const noexcept { return false; }
    virtual void coreTakeSilence (int /*numFrames*/) noexcept {}
    // Two planes of the buffer size that coreTakeSilence may use as its own
    // (channel 0 or 1).
    float* silenceScratch (int channel) noexcept { return channel == 0 ? wetLeft.data() : wetRight.data(); }

    void addParameter (Parameter* parameter) { parameters.push_back (parameter); }

    std::vector<Parameter*> parameters;
    float dryLevel = 1.0f;
    float wetLevel = 0.0f;
    int samplingRate;
    int bufferSize;
    const int transitionKind;
    EffectInOutGain gain;

    // Transition table: Start, Activate, Deactivate, TurnOn, TurnOff.
    enum Group : int
    {
        startGroup = 0,
        activateGroup,
        deactivateGroup,
        turnOnGroup,
        turnOffGroup
    };
    EffectInOutGain::Entry transitions[5][3];

private:
    int processPiece (float* left, float* right, int numFrames);
    // processPiece's steps on a piece of +0.0 for an effect that rests with
    // its gain stage on.
    void takeSilentPiece (int numFrames) noexcept;
    bool gainStageKeepsSilence() const noexcept;
    void applyHighPassStage (int n) noexcept;
    void applyGate (SignalGate& gate, int n) noexcept;
    void applyCutoff() noexcept;

    std::vector<float> wetLeft, wetRight, gateScratch;
    bool startStopDelayEnabled = true;
    bool startPending = false;
    int startRemaining = 0;
    bool stopPending = false;
    int stopRemaining = 0;
    bool highPassLatched = false;
    IirHpf1stOrder highPass;
    SignalGate preGate, postGate;
};

// An effect used as the inner core of another: its output is the processed
// signal only.
class FxCore : public EffectBase
{
public:
    using EffectBase::EffectBase;

protected:
    void updateDryWetLevels() override
    {
        dryLevel = 0.0f;
        wetLevel = 1.0f;
    }
};

// A core that is processed with a sample offset its owner writes first.
class OffsetSettableEffectBase : public EffectBase
{
public:
    using EffectBase::EffectBase;

    int resetBeatTime (float) override { return 2; }
    int setBeatTime (float, float) override { return 2; }
    int setRemainingBeatTime (float) override { return 2; }

    int offset = 0;

protected:
    int processCore (float* left, float* right, int numFrames) override
    {
        return processCoreWithOffset (left, right, numFrames, offset);
    }
    virtual int processCoreWithOffset (float* left, float* right, int numFrames, int offset) = 0;
    virtual void refreshCore() = 0;
};

// Base of the two-knob colour effects: parameters 0 and 1 (continuous,
// 0..1, default 0) under the names given, dry and wet gains that follow
// knob-driven level changes over 0.6666667 ms (transitions keep 3.3333 ms),
// and a second stereo scratch buffer whose channel count the subclass sets
// and which follows the buffer size.
class ColorFx : public EffectBase
{
public:
    static constexpr float kLevelRampMs = 0.6666667f;

    ColorFx (int samplingRate, int bufferSize, const char* name0, const char* name1);

    int setBufferSize (int maxFrames) override;

protected:
    // Sets the scratch buffer's channel count (allocates: construction or
    // prepare step only).
    void setScratchChannels (int channels);
    float* getScratch (int channel) noexcept
    {
        return channel < (int) scratch.size() ? scratch[(size_t) channel].data() : nullptr;
    }

    LinearParameter knob0;
    LinearParameter knob1;

private:
    std::vector<std::vector<float>> scratch;
};

} // namespace vqxfrm
