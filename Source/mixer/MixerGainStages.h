#pragma once

#include "AbstractMixerComponent.h"
#include "MixerCurves.h"

#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace vqxfrm
{

// Nearest whole step of a 0..1 control value (clamped first, ties to even).
float quantiseStep (float x, int steps) noexcept;

// Input trim: parameter 0 the step 0..255 (127 = -8.79 dB, 253..255 unity),
// parameter 1 a gain in dB multiplied onto the curve. 1 ms ramp.
class Trim : public AbstractMixerComponent
{
public:
    Trim();
    int process (const MixerBlock& block) override;
    // A steady ramp standing at the gain the block would aim it at.
    bool restsOnSilence() const noexcept override;
    int setParameter (int index, float value) override;
    int getNumParameters() override { return 2; }
    float getParameter (int index) override;
    float getParameterMax (int index) override { return index == 0 ? 255.0f : 0.0f; }
    float getParameterMin (int) override { return 0.0f; }
    int setSampleRate() override;

private:
    float aimedGain() const noexcept;

    SharedFloat position { 127.0f };
    SharedFloat gainDb { 0.0f };
    SharedFloat gainFactor { 1.0f };
    GainRamp ramp { 1.0f };
};

// Channel mute: parameter 0 mutes at 0.99999 or more. 1 ms ramp.
class MuteModule : public AbstractMixerComponent
{
public:
    MuteModule();
    int process (const MixerBlock& block) override;
    // A steady ramp standing at the gain the block would aim it at.
    bool restsOnSilence() const noexcept override;
    int setParameter (int index, float value) override;
    int getNumParameters() override { return 1; }
    float getParameter (int) override { return muted.load (std::memory_order_relaxed) ? 1.0f : 0.0f; }
    float getParameterMax (int index) override { return index == 0 ? 1.0f : 0.0f; }
    float getParameterMin (int) override { return 0.0f; }
    int setSampleRate() override;

private:
    std::atomic<bool> muted { false };
    GainRamp ramp { 1.0f };
};

// Channel fader: parameter 0 the step 0..1023, parameter 1 a curve chooser
// (below 0.333 curve 2, below 0.666 curve 1, else curve 0). The strips select
// curves by number with selectCurve. 2/3 ms ramp.
class ChannelFader : public AbstractMixerComponent
{
public:
    explicit ChannelFader (float rampMs = 0.6666667f);
    int process (const MixerBlock& block) override;
    // A steady ramp standing at the gain the block would aim it at.
    bool restsOnSilence() const noexcept override;
    int setParameter (int index, float value) override;
    int getNumParameters() override { return 2; }
    float getParameter (int index) override;
    float getParameterMax (int index) override { return index == 0 ? 1023.0f : (index == 1 ? 1.0f : 0.0f); }
    float getParameterMin (int) override { return 0.0f; }
    int setSampleRate() override;

    // Curves 0..2; another number keeps the table in force.
    void selectCurve (int curve) noexcept;
    int getCurve() const noexcept { return curveNumber.get(); }

private:
    float aimedGain() const noexcept;

    SharedFloat position { 1023.0f };
    SharedInt curveNumber { 0 };
    std::atomic<const std::array<float, mixercurves::kFaderSteps>*> curve;
    GainRamp ramp;
};

// Crossfader assignment: 2 input channels, 6 outputs (0/1 through, 2/3
// side A, 4/5 side B). A switch fades the old routing out over 3.3 ms and
// then the new one in over 3.3 ms; a request made during a switch waits.
class CrossFaderAssign : public AbstractMixerComponent
{
public:
    enum Assignment : int
    {
        sideA = 0,
        sideB = 1,
        through = 2
    };

    CrossFaderAssign();
    int process (const MixerBlock& block) override;
    // The three ramps steady and no other assignment asked for.
    bool restsOnSilence() const noexcept override;
    int setParameter (int index, float value) override;
    int getNumParameters() override { return 1; }
    float getParameter (int index) override;
    float getParameterMax (int index) override { return index == 0 ? 1.0f : 0.0f; }
    float getParameterMin (int) override { return 0.0f; }
    int setSampleRate() override;

    void requestAssignment (int a) noexcept { requested.set (a); }
    int getRequested() const noexcept { return requested.get(); }
    int getAssignmentInForce() const noexcept { return inForce.get(); }

private:
    GainRamp& rampFor (int assignment) noexcept;

    SharedInt inForce { through };
    SharedInt requested { through };
    GainRamp rampA { 3.3f }, rampB { 3.3f }, rampT { 3.3f };
};

// Crossfader gain: parameter 0 the step 0..1023, 1 the curve type chooser,
// 2 the curve number. Side A (channels 0/1) gets table[p], side B (2/3)
// table[1023 - p]; channels 4/5 (through) pass untouched. 2 ms ramps.
class CrossFaderVolumeControl : public AbstractMixerComponent
{
public:
    CrossFaderVolumeControl();
    int process (const MixerBlock& block) override;
    // A steady ramp standing at the gain the block would aim it at.
    bool restsOnSilence() const noexcept override;
    int setParameter (int index, float value) override;
    int getNumParameters() override { return 3; }
    float getParameter (int index) override;
    float getParameterMax (int index) override { return index == 0 ? 1023.0f : (index == 1 ? 1.0f : 0.0f); }
    float getParameterMin (int) override { return 0.0f; }
    int setSampleRate() override;

    // Type 0 has curves 0..2 (another number selects 2), type 1 curves 0..32;
    // another type keeps the table. Both numbers are recorded.
    void selectCurve (int type, int curve) noexcept;
    int getCurveType() const noexcept { return curveType.get(); }
    int getCurveNumber() const noexcept { return curveNumber.get(); }

private:
    SharedFloat position { 0.0f };
    SharedInt curveType { 0 };
    SharedInt curveNumber { 0 };
    std::atomic<const std::array<std::int16_t, mixercurves::kFaderSteps>*> table;
    GainRamp rampA { 2.0f }, rampB { 2.0f };
};

// Master volume: parameter 0 the step 0..1023 (512 = -11.49 dB, 818 about
// 0 dB, top +5 dB); while disabled the stage is fixed at unity and reports
// step 818. 2 ms ramp.
class MasterVolume : public AbstractMixerComponent
{
public:
    MasterVolume();
    int process (const MixerBlock& block) override;
    // A steady ramp standing at the gain the block would aim it at.
    bool restsOnSilence() const noexcept override;
    int setParameter (int index, float value) override;
    int getNumParameters() override { return 1; }
    float getParameter (int index) override;
    float getParameterMax (int index) override { return index == 0 ? 1023.0f : 0.0f; }
    float getParameterMin (int) override { return 0.0f; }
    int setSampleRate() override;

    void setEnabled (bool on) noexcept { enabled.store (on, std::memory_order_relaxed); }
    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }

private:
    float aimedGain() const noexcept;

    SharedFloat position { 512.0f };
    std::atomic<bool> enabled { true };
    GainRamp ramp { 2.0f };
};

// A gain rider on the master: a sample above 0 dBFS lowers the gain for the
// following samples with a 3 ms attack factor, a signal above -3 dB holds the
// gain for 50 ms, below that it recovers with a 600 ms release factor. It is
// not a brick wall: the sample that first exceeds the ceiling leaves at its
// own level.
class Limitter : public AbstractMixerComponent
{
public:
    Limitter();
    int process (const MixerBlock& block) override;
    // At rest the rider passes silence without moving (atRest).
    bool restsOnSilence() const noexcept override { return atRest(); }
    int setParameter (int, float) override { return kNotSupported; }
    int getNumParameters() override { return 0; }
    float getParameter (int) override { return -1.0f; }
    float getParameterMax (int) override { return -1.0f; }
    float getParameterMin (int) override { return -1.0f; }
    int setSampleRate() override;

    float getGain() const noexcept { return gain; }

    // At rest (unity gain, no hold running, a release that cannot lower the
    // gain) a block whose every sample stays at or below the hold threshold
    // leaves the samples and the rider as they were: the rider does not run
    // through it sample by sample. Off, it always does (the reference the
    // skip is held to).
    bool atRest() const noexcept;
    void setSkipsAtRest (bool on) noexcept { skipsAtRest = on; }

private:
    bool staysQuiet (const float* l, const float* r, int n) const noexcept;

    bool skipsAtRest = true;
    int holdLength = 0;
    float releaseFactor = 1.0f;
    float attackFactor = 1.0f;
    int holdCounter = 0;
    float gain = 1.0f;
    float ceiling = 1.0f;
    float holdThreshold = 0.70794576f;
    int releaseTimeMs = 600;
    int attackTimeMs = 3;
};

// Headphone bus gain: inputs 0/1 the master feed, 2 + 2d / 3 + 2d the cue
// feed of deck d; output 0/1 their sum. Parameter 0 the mix 0..255 (0 cue
// only, 255 master only), 1 the level 0..255.
class HeadPhoneVolume : public AbstractMixerComponent
{
public:
    explicit HeadPhoneVolume (int numDecks);
    int process (const MixerBlock& block) override;
    // The master and every deck ramp steady at the gains the block would
    // aim them at: each writes +0.0 and the sums of +0.0 stay +0.0.
    bool restsOnSilence() const noexcept override;
    int setParameter (int index, float value) override;
    int getNumParameters() override { return 2; }
    float getParameter (int index) override;
    float getParameterMax (int index) override { return index <= 1 ? 255.0f : -1.0f; }
    float getParameterMin (int index) override { return index <= 1 ? 0.0f : -1.0f; }
    int setSampleRate() override;

    int getNumDecks() const noexcept { return numDecks; }
    void setCue (int deck, bool on) noexcept;
    bool isCue (int deck) const noexcept;
    void setMasterCue (bool on) noexcept { masterCue.set (on ? 1.0f : 0.0f); }
    bool isMasterCue() const noexcept { return masterCue.get() != 0.0f; }

private:
    float aimedMasterGain() const noexcept;
    float aimedDeckGain (int deck) const noexcept;

    const int numDecks;
    SharedFloat mix { 0.0f };
    SharedFloat level { 127.0f };
    std::vector<SharedFloat> cue;
    SharedFloat masterCue { 0.0f };
    GainRamp masterRamp { 3.0f };
    std::vector<GainRamp> deckRamps;
};

// Block peak meter of channels 0 and 1: each block overwrites the largest
// magnitude of the block; the reader clears a value after reading it.
class LevelMeter : public AbstractMixerComponent
{
public:
    int process (const MixerBlock& block) override;
    // Silence overwrites both peaks with 0.
    bool restsOnSilence() const noexcept override { return true; }
    void takeSilence (int numSamples) noexcept override;
    int setParameter (int, float) override { return kNotSupported; }
    int getNumParameters() override { return 0; }
    float getParameter (int) override { return 0.0f; }
    float getParameterMax (int) override { return 0.0f; }
    float getParameterMin (int) override { return 0.0f; }

    bool onlyReadsInputsPastOutputs() const noexcept override { return true; }

    float getPeak (int channel) const noexcept;
    void resetPeak (int channel) noexcept;

private:
    std::array<SharedFloat, 2> peaks;
};

} // namespace vqxfrm
