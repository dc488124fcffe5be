/*
 * Sets up the delay, feedback and pitch parameters of a pitch echo core, starting at the shortest
 * delay with no feedback and no shift, and reads them by index.
 */
#include "AbstractPitchEchoCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

namespace vqxfrm
{

AbstractPitchEchoCore::AbstractPitchEchoCore (int rate, int block)
    : SamplingRateAndBufferSizeVariable<float, float> (rateOrDefault (rate), 1.0f / rateOrDefault (rate)),
      delay ("dt", "", "", 0, Parameter::realKind),
      feedback ("fb", "", "", 1, Parameter::realKind),
      pitch ("pi", "", "", 2, Parameter::realKind)
{
    delay.initialiseReal (kMinimumDelayMs, kMaximumDelayMs, kMinimumDelayMs, kMinimumDelayMs);
    feedback.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    pitch.initialiseReal (-100.0f, 100.0f, 0.0f, 0.0f);
    // Keep this order in step with the Index enum, which callers of value use to pick a parameter.
    parameterList = { &delay, &feedback, &pitch };
    requestedBlockSize = block;
}

float AbstractPitchEchoCore::value (int index) const noexcept
{
    float v = 0.0f;
    if (auto* parameter = getParameter (index))
        parameter->getValue (&v);
    return v;
}

} // namespace vqxfrm
