/*
 * Fades a gate gain between 0 and 1 and derives the gate's state from that smoother alone, so no
 * separate state can disagree with it.
 */
#include "SignalGate.h"

#include "Source/Common/Tools/CheckMessage.h"

#include <cmath>

namespace vqxfrm
{

SignalGate::SignalGate() : SamplingRateAndBufferSizeVariable<float, float> (44100.0f, 1.0f / 44100.0f), gain (10.0f / 3.0f, 44100.0f)
{
    requestedBlockSize = 128;
    setNumChannels (1);
    gain.setValue (0.0f);
}

SignalGate::State SignalGate::getState() const noexcept
{
    constexpr float eps = 1.1920929e-7f;
    if (gain.isRamping())
    {
        if (std::abs (gain.getTarget() - closedValue) < eps)
            return State::closing;
        if (std::abs (gain.getTarget() - openValue) < eps)
            return State::opening;
    }
    else
    {
        // Exact comparison works at rest because process copies the target into the current value
        // when a ramp ends.
        if (gain.getCurrent() == closedValue)
            return State::closed;
        if (gain.getCurrent() == openValue)
            return State::open;
    }
    VQX_CHECK_FAILED ("getState");
    return State::invalid;
}

bool SignalGate::onSampleRateChanged (int)
{
    int rate = (int) sampleRate;
    if (rate < 0)
        return true;
    // A rate that truncates to 0 falls back to 44100, which keeps the division below finite.
    if (rate == 0)
        rate = 44100;
    gain.setSampleRate ((float) rate, 1.0f / (float) rate);
    return true;
}

} // namespace vqxfrm
