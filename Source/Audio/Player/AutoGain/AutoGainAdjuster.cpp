/*
 * Turns the gain settings of a deck into one target gain and glides the audio towards it. The
 * setters change a setting under the control lock and then call recompute, which publishes the
 * target atomically. process takes no lock: it reads the target and the enabled flag and lets the
 * ramp carry the current gain across blocks. The ramp belongs to the audio thread, so prepare may
 * change its speed only while process is not running.
 */
#include "AutoGainAdjuster.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vqxfrm
{

namespace
{
// The second float below 1.0: a limited peak stays just under full scale.
constexpr float kJustBelowFullScale = 0.9999999f;
static_assert (kJustBelowFullScale == 1.0f - FLT_EPSILON);

// The float just below 1000: step = 999.99994 / (ramp ms x rate).
constexpr float kStepNumerator = 999.99994f;

bool isNonNegative (float value) noexcept
{
    return value >= 0.0f; // false for NaN
}
} // namespace

// Current and target gain both start at 1.0, so there is nothing to glide until a setter moves the
// target.
AutoGainAdjuster::AutoGainAdjuster() : gainInfo (new SimpleGainInfo())
{
    ramp.target = 1.0f;
    ramp.current = 1.0f;
    ramp.rampTimeMs = kRampTimeMs;
    setRampRate (kDefaultSampleRate);
}

AutoGainAdjuster::~AutoGainAdjuster() = default;

void AutoGainAdjuster::enable()
{
    const std::lock_guard<std::mutex> lock (controlLock);
    if (enabled.load (std::memory_order_relaxed))
        return;
    enabled.store (true, std::memory_order_relaxed);
    recompute();
}

void AutoGainAdjuster::disable()
{
    const std::lock_guard<std::mutex> lock (controlLock);
    if (! enabled.load (std::memory_order_relaxed))
        return;
    // With the flag off, recompute yields 1.0; process keeps ramping until the current gain has
    // arrived there.
    enabled.store (false, std::memory_order_relaxed);
    recompute();
}

void AutoGainAdjuster::setGainInfo (const GainInfoHolder& holder)
{
    IAudioSourceGainInfo* const info = holder.get();
    if (! ExistenceConfirmable::confirm (info))
    {
        VQX_CHECK_FAILED ("setGainInfo");
        return;
    }

    const std::lock_guard<std::mutex> lock (controlLock);

    // Checked under the lock because the selector belongs to the parameters, which another setter
    // could be replacing.
    if (! isNonNegative (info->getGain (parameters.selector)) || ! isNonNegative (info->getPeak (parameters.selector)))
        return;

    // The holder's count keeps `info` alive; ours is taken only from a live
    // count with an intact tag, else we hold nothing.
    if (info != gainInfo.get())
    {
        if (info->hasValidTag())
            gainInfo.getReference().takeFrom (holder.getReference());
        else
            gainInfo.getReference().reset();
    }

    manual.store (false, std::memory_order_relaxed);
    recompute();
}

void AutoGainAdjuster::setParameters (const Parameters& newParameters)
{
    if (! isNonNegative (newParameters.scale))
        return;

    const std::lock_guard<std::mutex> lock (controlLock);
    parameters = newParameters;
    recompute();
}

// The value is kept outside manual mode too, and survives setGainInfo, so a later useManualGain
// picks it up.
void AutoGainAdjuster::setManualGain (float gain)
{
    if (! isNonNegative (gain))
        return;

    const std::lock_guard<std::mutex> lock (controlLock);
    manualGain.store (gain, std::memory_order_relaxed);
    recompute();
}

void AutoGainAdjuster::useManualGain()
{
    const std::lock_guard<std::mutex> lock (controlLock);
    if (manual.load (std::memory_order_relaxed))
        return;
    manual.store (true, std::memory_order_relaxed);
    recompute();
}

void AutoGainAdjuster::prepare (double newSampleRate, int newBlockSize)
{
    // A rate of zero, below zero or NaN falls back to the default.
    const double rate = newSampleRate > 0.0 ? newSampleRate : double (kDefaultSampleRate);
    sampleRate.store (int (rate), std::memory_order_relaxed);
    blockSize.store (newBlockSize >= 1 ? newBlockSize : kDefaultBlockSize, std::memory_order_relaxed);

    // A rate such as 0.5 truncates to 0 and would make the ramp divide by zero, so the previous
    // step is kept.
    if (sampleRate.load (std::memory_order_relaxed) >= 1)
        setRampRate (sampleRate.load (std::memory_order_relaxed));
}

void AutoGainAdjuster::process (Float2* frames, int numFrames)
{
    if (numFrames < 0 || frames == nullptr)
        return;

    ramp.target = targetGain.load (std::memory_order_relaxed);

    // Leaves the samples untouched once the glide back has ended. While enabled, the ramp runs
    // even at a gain of 1.0.
    if (! enabled.load (std::memory_order_relaxed) && std::fabs (ramp.current - ramp.target) < FLT_EPSILON)
        return;

    const f2dsp::ChannelPointers block { frames, nullptr, nullptr };
    // Source and destination are the same block, so the gain is applied in place.
    f2dsp::applyGainRamp (ramp, block, block, numFrames, f2dsp::kGainRampReplace);
}

AutoGainAdjuster::GainInfoHolder AutoGainAdjuster::getGainInfo() const
{
    GainInfoHolder copy;
    copy.getReference().takeFrom (gainInfo.getReference());
    // The tag is checked on the copy, so the object tested is the one returned even if a setter
    // swaps the member meanwhile.
    if (copy.get() != nullptr && ! copy.get()->hasValidTag())
        copy.getReference().reset();
    return copy;
}

void AutoGainAdjuster::recompute()
{
    float gain = 1.0f;

    if (enabled.load (std::memory_order_relaxed))
    {
        IAudioSourceGainInfo* const info = gainInfo.get();
        const bool hasInfo = ExistenceConfirmable::confirm (info);

        // Without usable gain information the base is 1.0 and the peak limit below is skipped.
        const float base = manual.load (std::memory_order_relaxed)
                               ? manualGain.load (std::memory_order_relaxed)
                               : (hasInfo ? info->getGain (parameters.selector) : 1.0f);
        gain = base * parameters.scale;

        if (parameters.limitPeak && hasInfo)
        {
            const float peak = info->getPeak (parameters.selector);
            // The limit covers manual gain as well. With peak 0.8 and gain 1.5 the product is 1.2,
            // so the gain drops to about 1.25. A peak of 0 does not reach the division.
            if (std::fabs (peak * gain) >= 1.0f)
                gain = kJustBelowFullScale / peak;
        }
    }

    const float previous = targetGain.load (std::memory_order_relaxed);
    // A NaN gain fails this comparison, so the old target stays. Load and store need not be one
    // atomic step, because the setters hold the lock.
    if (std::fabs (gain - previous) >= FLT_EPSILON)
        targetGain.store (gain < 0.0f ? 0.0f : std::min (gain, kMaximumGain), std::memory_order_relaxed);
}

void AutoGainAdjuster::setRampRate (int rate) noexcept
{
    // Milliseconds times rate, so 1000 times the frames per 1.0 of gain. At 44100 Hz this is about
    // 146998.5, which gives a step of about 0.0068 and about 147 samples per unit. The rate must
    // be at least 1.
    const float framesPerRamp = ramp.rampTimeMs * float (rate);
    ramp.stepPerSample = kStepNumerator / framesPerRamp;
    ramp.samplesPerUnit = framesPerRamp * 0.001f;
}

} // namespace vqxfrm
