#pragma once

#include <atomic>

namespace vqxfrm
{

// A linear gain ramp: the value moves from where it stands to a target over
// a fixed number of samples, optionally after a hold ("delayed start"), and a
// listener is told when a ramp ends. Every gain change of the mixer, the
// effects and the delay lines runs through one so that no change clicks.
//
// A ramp always takes its full length, from wherever the value stands.
// Sample k of a ramping stretch gets current + k x step (the first sample of
// a block uses `current` itself).
//
// Threads: owned by one unit and driven on that unit's audio thread. Owners
// may store a new target between blocks from another thread only where the
// owner says so (the input adjuster's calibration timer); advance() fences
// its stores for that reader.
class GainRamp
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rampFinished (GainRamp& ramp, float finalValue) = 0;
    };

    enum State : int
    {
        steady = 0,
        ramping = 1,
        delayedStart = 2
    };

    // `rampTimeMs` in milliseconds; a rate that is not positive is 44100 Hz.
    explicit GainRamp (float rampTimeMs = 3.3f, double sampleRate = 44100.0) noexcept;

    // Takes a new target when accepting and x differs from the target: a
    // full-length ramp from the present value starts.
    void setTarget (float x) noexcept;

    // Arms a ramp to x that starts after `delaySamples` samples at the
    // present value; the ramp accepts no new target until it ends.
    void setDelayedTarget (float x, int delaySamples) noexcept;

    // Jumps to x at once and stops any ramp.
    void setValue (float x) noexcept;

    // Recompute the length; a running ramp keeps its step and remaining count.
    void setRampTime (float ms) noexcept;
    void setSampleRate (double rate) noexcept;

    void setListener (Listener* l) noexcept { listener = l; }

    // Stereo, in place allowed.
    void process (const float* inL, const float* inR, float* outL, float* outR, int n) noexcept;
    // One channel, in place allowed.
    void processMono (const float* in, float* out, int n) noexcept;
    // out = a x g + b x (1 - g), g the ramped value.
    void crossFade (const float* aL, const float* aR, const float* bL, const float* bR, float* outL, float* outR,
                    int n) noexcept;
    // Writes the ramp's values themselves.
    void fillValues (float* out, int n) noexcept;
    // Moves on by n samples without output.
    void advance (int n) noexcept;

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    int getRemaining() const noexcept { return remaining; }
    int getLength() const noexcept { return length; }
    float getRampTimeMs() const noexcept { return rampTimeMs; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getState() const noexcept { return state; }
    bool isAccepting() const noexcept { return accepting; }
    bool isSteady() const noexcept { return state == steady; }
    // Samples until the value is at rest: the hold of a delayed start plus
    // the ramp.
    int samplesToRest() const noexcept { return state == delayedStart ? delay + remaining : remaining; }

private:
    void recomputeLength() noexcept;
    void finishRamp() noexcept;

    // Runs the state machine over n samples; `apply` (offset, count, gain,
    // step) handles one stretch of constant or linearly moving gain.
    template <typename Apply>
    void run (int n, Apply&& apply) noexcept;

    double sampleRate;
    float step = 0.0f;
    float target = 1.0f;
    float current = 1.0f;
    int remaining = 0;
    float rampTimeMs;
    float requestedRampTimeMs;
    int length = 0;
    float invLength = 0.0f;
    int delay = 0;
    // Read and written by the owning thread; advance() and the end of a ramp
    // publish it with a release store for a timer that sets targets between
    // blocks (the input adjuster's calibration).
    bool accepting = true;
    int state = steady;
    Listener* listener = nullptr;
};

} // namespace vqxfrm
