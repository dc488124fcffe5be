/*
 * Runs a DJ effect's life cycle and block processing around DSP that subclasses supply. The state
 * calls build a table of gain targets and hand one row to the shared gain stage. process then cuts
 * the block into pieces; a piece starts a waiting transition, sends a gained copy through the core
 * and the output high-pass, and mixes it back over the dry signal. A silent path moves the same
 * gains and filter on zeros, so its steps must stay matched to processPiece. ColorFx adds two
 * knobs and scratch planes that follow the buffer size.
 */
#include "EffectBase.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vqxfrm
{

namespace
{

// Gives 147 frames at 44100 Hz, 160 at 48000 Hz and 320 at 96000 Hz. The float constant lies
// slightly above 1/300, so floor does not lose a frame at these rates.
int windowFrames (int rate) noexcept
{
    return (int) std::floor ((double) rate * (double) EffectBase::kWindowSeconds);
}
} // namespace

// samplingRate and bufferSize keep the values passed, even zero or negative ones, while the filter
// and gates fall back to 44100 Hz and 128 frames. process refuses blocks until the buffer size is
// at least 1.
EffectBase::EffectBase (int rate, int frames, int kind)
    : samplingRate (rate), bufferSize (frames), transitionKind (kind), gain (rate, frames),
      wetLeft ((size_t) std::max (frames, 0), 0.0f), wetRight ((size_t) std::max (frames, 0), 0.0f),
      gateScratch ((size_t) std::max (frames, 0), 0.0f), highPass (rate > 0 ? rate : 44100)
{
    gain.keepTail = kind == keepTail;
    const int gateRate = rate > 0 ? rate : 44100;
    for (auto* gate : { &preGate, &postGate })
    {
        gate->setSampleRate ((float) gateRate, 1.0f / (float) gateRate);
        gate->setBufferSize (frames > 0 ? frames : 128);
        gate->getGain().setValue (0.0f);
    }
}

EffectBase::~EffectBase() = default;

bool EffectBase::isSupportedSamplingRate (int rate) const
{
    return rate == 44100 || rate == 48000 || rate == 96000;
}

// An unchanged rate returns before the support check and runs no hook.
int EffectBase::setSamplingRate (int rate)
{
    if (rate == samplingRate)
        return 0;
    if (! isSupportedSamplingRate (rate))
        return fxresult::kBadArgument;

    const int old = samplingRate;
    samplingRate = rate;
    gain.setSamplingRate (rate);
    // Keeps a partly used window the same length in time: 80 frames left at 48000 Hz become 160 at
    // 96000 Hz. An old rate of zero or below gives no usable ratio.
    if (old > 0)
    {
        if (startPending)
            startRemaining = (int) std::floor ((double) startRemaining * rate / old);
        if (stopPending)
            stopRemaining = (int) std::floor ((double) stopRemaining * rate / old);
    }
    const int result = onSamplingRateChanged (rate, old);

    highPass.setSampleRate (rate);
    for (auto* gate : { &preGate, &postGate })
        gate->setSampleRate ((float) rate, 1.0f / (float) rate);

    if (result == 0 && getState() != inactive)
    {
        // The effect rebuilds its derived values at the new rate.
        const int was = getState();
        // The values are written back through the virtual setParameter, so a subclass override
        // runs on them. The fixed array limits this to the first 32 parameters.
        float values[32];
        const int count = std::min ((int) parameters.size(), 32);
        for (int i = 0; i < count; ++i)
            getParameter (i, &values[i]);
        deactivate (1.0f);
        for (int i = 0; i < count; ++i)
            setParameter (i, values[i]);
        // With the delays enabled, this cancels the stop window deactivate just opened and opens a
        // start window. The effect returns in standby and is turned on only if it was on before.
        activate (true, 1.0f);
        if (was == on)
            turnOn (0.0f);
    }
    return result;
}

int EffectBase::setBufferSize (int maxFrames)
{
    if (maxFrames < 1)
        return fxresult::kBadArgument;
    if (maxFrames == bufferSize)
        return 0;
    // The size and the base's buffers change before the hook runs, so a subclass that allocates
    // there can use the new bufferSize.
    bufferSize = maxFrames;
    wetLeft.assign ((size_t) maxFrames, 0.0f);
    wetRight.assign ((size_t) maxFrames, 0.0f);
    gateScratch.assign ((size_t) maxFrames, 0.0f);
    gain.setBufferSize (maxFrames);
    preGate.setBufferSize (maxFrames);
    postGate.setBufferSize (maxFrames);
    return onBufferSizeChanged (maxFrames);
}

// Rows are transitions; columns are the input, dry and wet gains. With a kept tail, turning off
// takes the input to 0 and leaves the wet at its level, so the core's tail rings out; otherwise
// the input stays at 1 and the wet goes to 0. Levels are copied in, so the table is rebuilt before
// a request uses it.
void EffectBase::updateTransitionTable()
{
    using E = EffectInOutGain::Entry;
    const bool keep = transitionKind == keepTail;
    const float d = dryLevel, w = wetLevel;

    // activate sets this row on the gains directly, as the starting point for the activate row.
    transitions[startGroup][0] = E { 0, keep ? 0.0f : 1.0f };
    transitions[startGroup][1] = E { 0, 1.0f };
    transitions[startGroup][2] = E { 0, 0.0f };

    if (keep)
    {
        transitions[activateGroup][0] = E { 0, 0.0f };
        transitions[activateGroup][1] = E { 0, 1.0f };
        transitions[activateGroup][2] = E { 1, w };
        transitions[deactivateGroup][0] = E { 1, 0.0f };
        transitions[deactivateGroup][1] = E { 1, 1.0f };
        transitions[deactivateGroup][2] = E { 1, 0.0f };
        transitions[turnOnGroup][0] = E { 1, 1.0f };
        transitions[turnOnGroup][1] = E { 1, d };
        transitions[turnOnGroup][2] = E { 1, w };
        transitions[turnOffGroup][0] = E { 1, 0.0f };
        transitions[turnOffGroup][1] = E { 1, 1.0f };
        transitions[turnOffGroup][2] = E { 0, w };
    }
    else
    {
        transitions[activateGroup][0] = E { transitionKind == cutTailJumpInput ? 0 : 1, 1.0f };
        transitions[activateGroup][1] = E { 0, 1.0f };
        transitions[activateGroup][2] = E { 0, 0.0f };
        transitions[deactivateGroup][0] = E { 0, 1.0f };
        transitions[deactivateGroup][1] = E { 1, 1.0f };
        transitions[deactivateGroup][2] = E { 1, 0.0f };
        transitions[turnOnGroup][0] = E { 0, 1.0f };
        transitions[turnOnGroup][1] = E { 1, d };
        transitions[turnOnGroup][2] = E { 1, w };
        transitions[turnOffGroup][0] = E { 0, 1.0f };
        transitions[turnOffGroup][1] = E { 1, 1.0f };
        transitions[turnOffGroup][2] = E { 1, 0.0f };
    }
}

// The inner max keeps the upper bound from dropping below 5, since std::clamp is undefined when
// its bounds cross. A new outputHighPassCutoffHz waits here for the next activation or switch-on.
void EffectBase::applyCutoff() noexcept
{
    highPass.cutoff = std::clamp (outputHighPassCutoffHz, 5.0f, std::max (5.0f, highPass.nyquist));
    highPass.calculateCoefficients();
}

int EffectBase::activate (bool delayedStart, float dry)
{
    if (delayedStart && startStopDelayEnabled)
    {
        startPending = true;
        startRemaining = windowFrames (samplingRate);
        stopPending = false;
        stopRemaining = 0;
    }
    highPassLatched = outputHighPassEnabled.load (std::memory_order_relaxed);
    highPass.clearState();
    applyCutoff();
    for (auto* gate : { &preGate, &postGate })
    {
        // Target and value are set together so that the gates start at their end position instead
        // of fading.
        const float level = highPassLatched ? 1.0f : 0.0f;
        gate->getGain().setTarget (level);
        gate->getGain().setValue (level);
    }

    // The hook runs first so that levels can depend on what it sets up; the table is then built
    // from those levels.
    onActivate();
    updateDryWetLevels();
    updateTransitionTable();
    // Replaces the 1.0 that updateTransitionTable has just put in the dry column, so it must come
    // after that call.
    transitions[activateGroup][1].value = dry;

    // Drops a transition still running, so that activating again starts from inactive too.
    gain.state = inactive;
    gain.transitionRunning = false;
    gain.targetState = inactive;
    if (gain.enabled)
    {
        SmoothFloat<float>* gains[3] = { &gain.input, &gain.dry, &gain.wet };
        for (int i = 0; i < 3; ++i)
        {
            gains[i]->setTarget (transitions[startGroup][i].value);
            gains[i]->setValue (transitions[startGroup][i].value);
        }
        gain.request (standby, transitions[activateGroup]);
    }
    else
    {
        // With the gain stage off no ramp carries the state forward, so standby is reached at
        // once.
        gain.state = standby;
        gain.targetState = standby;
    }
    return 0;
}

// The transition is requested before the hook runs, so a failing onDeactivate changes the return
// value but does not stop the fade.
int EffectBase::deactivate (float dry)
{
    if (startStopDelayEnabled)
    {
        stopPending = true;
        stopRemaining = windowFrames (samplingRate);
        startPending = false;
        startRemaining = 0;
    }
    updateTransitionTable();
    transitions[deactivateGroup][1].value = dry;
    gain.request (inactive, transitions[deactivateGroup]);
    return onDeactivate();
}

// The hook runs before the table is rebuilt, so levels it changes become the targets of this
// transition.
int EffectBase::turnOn (float offsetMs)
{
    onTurnOn (offsetMs);
    updateTransitionTable();
    gain.request (on, transitions[turnOnGroup]);
    return 0;
}

int EffectBase::turnOff()
{
    updateTransitionTable();
    gain.request (standby, transitions[turnOffGroup]);
    return onTurnOff();
}

// During a transition, leaving inactive already reports the target, while heading for inactive
// reports the state being left: on to inactive reads as on until it has finished.
int EffectBase::getState() const
{
    const int s = gain.state, t = gain.targetState;
    if (s == t)
        return s;
    if (s == inactive)
        return t;
    if (t == inactive)
        return s;
    return on; // Standby -> On and On -> Standby are heard as On
}

int EffectBase::resetBeatTime (float) { return fxresult::kNotSupported; }
int EffectBase::setBeatTime (float, float) { return fxresult::kNotSupported; }
int EffectBase::setRemainingBeatTime (float) { return fxresult::kNotSupported; }

int EffectBase::getNumParameters() const { return (int) parameters.size(); }

int EffectBase::setParameter (int index, float value)
{
    if (index < 0 || index >= (int) parameters.size())
        return fxresult::kBadArgument;
    return parameters[(size_t) index]->setValue (value);
}

int EffectBase::getParameter (int index, float* value) const
{
    if (index < 0 || index >= (int) parameters.size() || value == nullptr)
        return fxresult::kBadArgument;
    return parameters[(size_t) index]->getValue (value);
}

// The third field counts steps: an integer parameter from 0 to 7 gives 8, a continuous one
// INT_MAX, a two-state one 2. A bad index or an unreadable limit gives 0.
ParameterRange EffectBase::getParameterRange (int index) const
{
    if (index < 0 || index >= (int) parameters.size())
        return { 0.0f, 0.0f, 0, 0.0f, ParameterRange::continuousKind };
    const auto* parameter = parameters[(size_t) index];
    float upper = 0.0f, lower = 0.0f;
    if (parameter->getUpperLimit (&upper) != 0 || parameter->getLowerLimit (&lower) != 0)
        return { 0.0f, 0.0f, 0, 0.0f, ParameterRange::continuousKind };
    const float centre = parameter->getCentre();
    switch (parameter->getKind())
    {
        case Parameter::integerKind:
            return { upper, lower, (std::int32_t) (upper + 1.0f - lower), centre, ParameterRange::integerKind };
        case Parameter::realKind:
            return { upper, lower, INT_MAX, centre, ParameterRange::continuousKind };
        default:
            return { 1.0f, 0.0f, 2, centre, ParameterRange::twoStateKind };
    }
}

const char* EffectBase::getParameterName (int index) const
{
    if (index < 0 || index >= (int) parameters.size())
        return "";
    return parameters[(size_t) index]->getName().c_str();
}

// Not a plain read: it recomputes the levels that followLevels uses in the next piece.
EffectBase::Levels EffectBase::getDryWetLevels()
{
    updateDryWetLevels();
    return { dryLevel, wetLevel };
}

// With the stage off, processPiece runs the core directly on the caller's block, without the dry
// mix, the high-pass or the inactive check; the start and stop windows still apply.
int EffectBase::setInOutGainEnabled (bool enabled)
{
    gain.enabled = enabled;
    return 0;
}

int EffectBase::setStartStopDelayEnabled (bool enabled)
{
    startStopDelayEnabled = enabled;
    return 0;
}

// With a buffer size of 128, a block of 300 frames runs as 128, 128 and 44. If a piece fails, the
// earlier ones have already been written to the caller's block.
int EffectBase::process (float* left, float* right, int numFrames)
{
    if (left == nullptr || right == nullptr || numFrames < 1)
        return fxresult::kBadArgument;
    if (bufferSize < 1)
        return fxresult::kBadArgument;
    for (int done = 0; done < numFrames;)
    {
        const int piece = std::min (bufferSize, numFrames - done);
        const int result = processPiece (left + done, right + done, piece);
        if (result != 0)
            return result;
        done += piece;
    }
    return 0;
}

bool EffectBase::restsOnSilence() const noexcept
{
    if (bufferSize < 1)
        return true;   // process refuses the block and leaves it as it is
    // processPiece returns before the core in this state, but it starts a waiting transition
    // first, hence the test on pending.
    if (gain.enabled && ! gain.pending && gain.state == inactive && gain.targetState == inactive)
        return true;
    // takeSilence does not count these windows down, so blocks must go through process while one
    // runs.
    if (startStopDelayEnabled && (startPending || stopPending))
        return false;
    if (gain.enabled && ! gainStageKeepsSilence())
        return false;
    return coreRestsOnSilence();
}

bool EffectBase::gainStageKeepsSilence() const noexcept
{
    // The input gain hands the core +0.0 and the dry gain keeps the block
    // +0.0 (a ramp, a transition waiting and a level followed all stay
    // within such values); the wet signal, +0.0 or -0.0 after the
    // high-pass, then adds to it as +0.0.
    const auto notNegative = [] (float x) { return std::isfinite (x) && ! std::signbit (x); };
    // A NaN or infinite gain times zero gives NaN, and a negative one turns +0.0 into -0.0.
    for (const auto* g : { &gain.input, &gain.dry, &gain.wet })
        if (! notNegative (g->getCurrent()) || ! notNegative (g->getTarget()))
            return false;
    if (gain.pending)
        for (const auto& entry : gain.pendingEntries)
            if (! notNegative (entry.value))
                return false;
    // The dry level scales the block itself, so its sign matters. The wet level need only be
    // finite, because adding -0.0 to +0.0 gives +0.0.
    if (! notNegative (dryLevel) || ! std::isfinite (wetLevel))
        return false;
    // The high-pass runs on the wet signal when it is latched or fading: it
    // must hold nothing, so that zeros give zeros.
    const bool wanted = outputHighPassEnabled.load (std::memory_order_relaxed);
    const bool closed = preGate.getState() == SignalGate::State::closed && postGate.getState() == SignalGate::State::closed;
    return (! highPassLatched && ! wanted && closed) || highPass.isSettled();
}

void EffectBase::takeSilence (int numFrames) noexcept
{
    if (bufferSize < 1)
        return;
    // In the pieces process would hand the core.
    for (int done = 0; done < numFrames;)
    {
        // Transitions start and finish at piece boundaries, so another split would move them to
        // different frames.
        const int piece = std::min (bufferSize, numFrames - done);
        if (gain.enabled)
            takeSilentPiece (piece);
        else
            coreTakeSilence (piece);
        done += piece;
    }
}

// Valid only when restsOnSilence holds. It keeps the step order of processPiece but leaves out the
// delay windows, which cannot be running then.
void EffectBase::takeSilentPiece (int n) noexcept
{
    gain.startPendingTransition();
    if (gain.state == inactive && gain.targetState == inactive)
        return;
    // The gains' ramps move frame by frame whatever they multiply; a gain
    // that stands changes nothing.
    float* left = wetLeft.data();
    float* right = wetRight.data();
    if (gain.input.isRamping())
        gain.apply (gain.input, left, right, n);
    coreTakeSilence (n);
    // The planes may hold old audio or whatever the core wrote through silenceScratch, so they are
    // zeroed before the filter sees them.
    std::fill (left, left + n, 0.0f);
    std::fill (right, right + n, 0.0f);
    applyHighPassStage (n);
    gain.followLevels (dryLevel, wetLevel);
    if (gain.dry.isRamping())
        gain.apply (gain.dry, left, right, n);
    if (gain.wet.isRamping())
        gain.apply (gain.wet, left, right, n);
    gain.finishTransitionIfSettled();
}

// n must not exceed bufferSize, the length of the planes used here. An invalid gate mutes the wet
// signal instead of passing it unscaled.
void EffectBase::applyGate (SignalGate& gate, int n) noexcept
{
    if (gate.getState() == SignalGate::State::invalid)
    {
        std::fill (wetLeft.begin(), wetLeft.begin() + n, 0.0f);
        std::fill (wetRight.begin(), wetRight.begin() + n, 0.0f);
        return;
    }
    gate.getGain().applyGain<float> (wetLeft.data(), wetRight.data(), gateScratch.data(), n);
}

// The switch is read once per piece, so a change from another thread takes effect at a piece
// boundary and both gates get the same target.
void EffectBase::applyHighPassStage (int n) noexcept
{
    const bool wanted = outputHighPassEnabled.load (std::memory_order_relaxed);
    if (highPassLatched != wanted)
    {
        highPassLatched = wanted;
        if (wanted)
            applyCutoff();
        for (auto* gate : { &preGate, &postGate })
            gate->getGain().setTarget (wanted ? 1.0f : 0.0f);
    }
    const auto audible = [] (SignalGate& gate) {
        return gate.getGain().isRamping() || std::abs (gate.getGain().getCurrent()) >= kFloatEpsilon;
    };
    // The latch being off is not enough to skip the filter: it keeps running until both gates have
    // finished fading.
    if (! highPassLatched && ! audible (preGate) && ! audible (postGate))
        return;
    applyGate (preGate, n);
    highPass.processInPlace (wetLeft.data(), wetRight.data(), n);
    applyGate (postGate, n);
}

int EffectBase::processPiece (float* left, float* right, int n)
{
    gain.startPendingTransition();

    // Tested after the waiting transition has started, so that a fresh activation is not mistaken
    // for rest.
    if (gain.enabled && gain.state == inactive && gain.targetState == inactive)
        return 0;

    if (startStopDelayEnabled)
    {
        if (startPending)
        {
            if (n < startRemaining)
            {
                startRemaining -= n;
                return 0;
            }
            // With 160 frames to wait and blocks of 128, the first block passes untouched and
            // leaves 32; the second skips 32 frames and processes 96.
            left += startRemaining;
            right += startRemaining;
            n -= startRemaining;
            startPending = false;
            startRemaining = 0;
        }
        // With 160 frames left and blocks of 128, the second block processes only its first 32
        // frames and leaves the other 96 as they came. Opening either window clears the other, so
        // both never run together.
        if (stopPending)
        {
            if (stopRemaining <= n)
            {
                n = stopRemaining;
                stopPending = false;
                stopRemaining = 0;
            }
            else
            {
                stopRemaining -= n;
            }
        }
        if (n < 1)
            return 0;
    }

    if (! gain.enabled)
        return processCore (left, right, n);

    // The caller's block stays as the dry signal while the core works on this copy.
    std::copy (left, left + n, wetLeft.begin());
    std::copy (right, right + n, wetRight.begin());
    gain.apply (gain.input, wetLeft.data(), wetRight.data(), n);
    const int result = processCore (wetLeft.data(), wetRight.data(), n);
    // The dry gain has not run yet, so on failure the caller's frames of this piece are unchanged.
    if (result != 0)
        return result;

    applyHighPassStage (n);

    // Called after the core, so level changes made there already steer the gains in this piece.
    gain.followLevels (dryLevel, wetLevel);
    gain.apply (gain.dry, left, right, n);
    gain.apply (gain.wet, wetLeft.data(), wetRight.data(), n);
    for (int i = 0; i < n; ++i)
    {
        left[i] += wetLeft[(size_t) i];
        right[i] += wetRight[(size_t) i];
    }

    // Comes last because the state may reach its target only once the gains have run over the
    // piece.
    gain.finishTransitionIfSettled();
    return 0;
}

// The base gets a positive rate even when the one passed is not. Level changes ramp over about 32
// frames at 48000 Hz.
ColorFx::ColorFx (int rate, int frames, const char* name0, const char* name1)
    : EffectBase (rate > 0 ? rate : 44100, frames, cutTail),
      knob0 (name0, "Min", "Max", 0, Parameter::realKind),
      knob1 (name1, "Min", "Max", 1, Parameter::realKind)
{
    knob0.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    knob1.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    // The list holds plain pointers to these members, and the order of the calls makes them
    // parameters 0 and 1.
    addParameter (&knob0);
    addParameter (&knob1);
    gain.levelRampMs = kLevelRampMs;
    gain.dry.setRampTime (kLevelRampMs);
    gain.wet.setRampTime (kLevelRampMs);
}

// The base calls onBufferSizeChanged before the scratch planes are resized here, so that hook must
// not count on their new length.
int ColorFx::setBufferSize (int maxFrames)
{
    const int old = bufferSize;
    const int result = EffectBase::setBufferSize (maxFrames);
    if (result == 0 && old != bufferSize)
        for (auto& channel : scratch)
            channel.assign ((size_t) bufferSize, 0.0f);
    return result;
}

// Replaces the planes with zeroed ones; a count of zero or below leaves none, and getScratch then
// returns null for channel 0 upwards.
void ColorFx::setScratchChannels (int channels)
{
    scratch.assign ((size_t) std::max (channels, 0), std::vector<float> ((size_t) std::max (bufferSize, 0), 0.0f));
}

} // namespace vqxfrm
