#include "SmoothingDelayModule.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NumericDefaults.h"

#include <cmath>

namespace vqxfrm
{

SmoothingDelayModule::SmoothingDelayModule (int sampleRateIn, int blockSizeIn)
    : SamplingRateAndBufferSizeVariable<float, float> (rateOrDefault (sampleRateIn), 1.0f / rateOrDefault (sampleRateIn)),
      ring ((int) (rateOrDefault (sampleRateIn) * 0.1f) * 2 + 5000, blockSizeIn),
      gain (10.0f / 3.0f, rateOrDefault (sampleRateIn))
{
    requestedBlockSize = blockSizeIn;
    blockSize = blockSizeIn;
    gain.setTarget (1.0f);
    gain.setValue (1.0f);
}

void SmoothingDelayModule::readCore (float* out, const float* delayMs) noexcept
{
    if (delayMs == nullptr || out == nullptr)
    {
        VQX_CHECK_FAILED ("readCore");
        return;
    }
    // A delay meant as a whole number of samples (1000 / rate ms is one
    // sample) can come out a hair above it through the float milliseconds
    // and would read one frame too early: such a delay is taken as the whole
    // number (the error is far below what interpolation could hear).
    double d = (double) *delayMs * (double) (int) sampleRate / 1000.0;
    const double whole = std::round (d);
    if (std::abs (d - whole) < 1.0e-4)
        d = whole;
    double position = (double) ring.getWriteHead (0) - d;
    if (position < ring.getFirst())
        position += ring.getFrames();
    float value = 0.0f;
    if (interpolate)
    {
        ring.setReadPosition (0, position);
        const float increment = 0.0f;
        ring.readVariableSpeed (&value, 1, &increment, 0.0f);
    }
    else
    {
        int frame = (int) std::floor (position);
        if (frame > ring.getLast())
            frame = ring.getFirst();
        ring.setReadPosition (0, position);
        value = ring.getData()[2 * frame];
    }

    if (gain.isRamping())
    {
        float g = 0.0f;
        const float now = gain.getCurrent();
        gain.process (&g, 1);
        value *= now;
    }
    else
    {
        const float g = gain.getCurrent();
        if (std::abs (g) < kFloatEpsilon)
            value = 0.0f;
        else if (std::abs (g - 1.0f) >= kFloatEpsilon)
            value *= g;
    }
    *out = value;
}

bool SmoothingDelayModule::onSampleRateChanged (int oldRate)
{
    if (ring.ownsData())
        ring.resize ((int) (sampleRate * 0.001f * maxDelayMs) * 2 + 5000);
    ring.reset();
    const float rate = sampleRate > 0.0f ? sampleRate : 44100.0f;
    gain.setSampleRate (rate, 1.0f / rate);
    if (oldRate > 0)
        fillCounter = (int) ((float) fillCounter * sampleRate / (float) oldRate);
    return true;
}

bool SmoothingDelayModule::onBufferSizeChanged()
{
    if (blockSize >= 0)
        ring.setBlockSize (blockSize);
    return true;
}

} // namespace vqxfrm
