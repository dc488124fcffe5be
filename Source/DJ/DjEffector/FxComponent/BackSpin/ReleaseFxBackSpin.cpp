/*
 * Wraps the spin engine as a release effect: it turns the two user times into the core's four
 * parameters and forwards turning on and off, activation and size changes to it. The parameters
 * are set again before each core call that processes audio, so changes reach a running spin. The
 * output is fully wet, so the core's silence after a spin also silences the dry signal.
 */
#include "ReleaseFxBackSpin.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

ReleaseFxBackSpin::ReleaseFxBackSpin (int rate, int frames, RingBuffer* inputRing)
    : EffectBase (rateOrDefault (rate), frames, cutTailJumpInput), core (rateOrDefault (rate), frames, inputRing)
{
    stop.initialiseReal (10.0f, 100000.0f, 1000.0f, 1000.0f);
    twoBeats.initialiseReal (10.0f, 4000.0f, 700.0f, 700.0f);
    addParameter (&stop);
    addParameter (&twoBeats);
    core.setInOutGainEnabled (false);
    core.setStartStopDelayEnabled (false);
    dryLevel = 0.0f;
    wetLevel = 1.0f;
}

void ReleaseFxBackSpin::updateDryWetLevels()
{
    dryLevel = 0.0f;
    wetLevel = 1.0f;
}

void ReleaseFxBackSpin::setCoreParameters() noexcept
{
    float s = 1000.0f, t = 700.0f;
    stop.getValue (&s);
    twoBeats.getValue (&t);
    // The defaults of 1000 and 700 ms give a rise of 112 ms and a fall of 888 ms. With a stop time
    // of 100 ms the fall would be -12 ms, so both become 50 ms.
    float up = 0.16f * t, down = s - up;
    if (down < up)
        up = down = s * 0.5f;
    core.setParameter (0, up);
    core.setParameter (1, down);
    core.setParameter (2, 8.0f);
    core.setParameter (3, t);
}

int ReleaseFxBackSpin::process (float* left, float* right, int n)
{
    // A buffer size below 1 must not reach the loop, which would then never advance.
    if (left == nullptr || right == nullptr || n < 1 || bufferSize < 1)
        return EffectBase::process (left, right, n);
    for (int done = 0; done < n;)
    {
        const int piece = std::min (bufferSize, n - done);
        // A block of 512 with a buffer size of 128 gives 384, 256, 128 and 0. Must be set before
        // the piece is processed, since a spin may start in it.
        core.setFramesAfterPiece (n - done - piece);
        if (const int result = EffectBase::process (left + done, right + done, piece); result != 0)
            return result;
        done += piece;
    }
    return 0;
}

int ReleaseFxBackSpin::processCore (float* left, float* right, int n)
{
    updateDryWetLevels();
    setCoreParameters();
    return core.process (left, right, n);
}

int ReleaseFxBackSpin::onActivate() { return core.activate (true, 1.0f); }
int ReleaseFxBackSpin::onDeactivate() { return core.deactivate (1.0f); }
int ReleaseFxBackSpin::onTurnOn (float offsetMs) { return core.turnOn (offsetMs); }

int ReleaseFxBackSpin::onTurnOff()
{
    updateDryWetLevels();
    setCoreParameters();
    return core.turnOff();
}

int ReleaseFxBackSpin::onSamplingRateChanged (int newRate, int) { return core.setSamplingRate (newRate); }
int ReleaseFxBackSpin::onBufferSizeChanged (int) { return core.setBufferSize (bufferSize); }

} // namespace vqxfrm
