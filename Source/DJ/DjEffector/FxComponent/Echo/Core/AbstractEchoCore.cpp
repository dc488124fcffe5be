/*
 * Gives the echo cores their four parameters and a way to read them by index. A new core starts at
 * the shortest delay with no feedback, until its owner sets other values.
 */
#include "AbstractEchoCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

namespace vqxfrm
{

AbstractEchoCore::AbstractEchoCore (int rate, int block, float minimumMs)
    : SamplingRateAndBufferSizeVariable<float, float> (rateOrDefault (rate), 1.0f / rateOrDefault (rate)),
      minimumDelayMs (minimumMs),
      delayLeft ("DelayTimeLch", "", "", 0, Parameter::realKind),
      delayRight ("DelayTimeRch", "", "", 1, Parameter::realKind),
      feedbackLeft ("FeedbackGainLch", "", "", 2, Parameter::realKind),
      feedbackRight ("FeedbackGainRch", "", "", 3, Parameter::realKind)
{
    delayLeft.initialiseReal (minimumMs, kMaximumDelayMs, minimumMs, minimumMs);
    delayRight.initialiseReal (minimumMs, kMaximumDelayMs, minimumMs, minimumMs);
    feedbackLeft.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    feedbackRight.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    // The order has to match the Index enum and the numbers given to the parameters above, since
    // value looks them up by that index.
    parameterList = { &delayLeft, &delayRight, &feedbackLeft, &feedbackRight };
    requestedBlockSize = block;
}

float AbstractEchoCore::value (int index) const noexcept
{
    float v = 0.0f;
    // An index without a parameter reads as 0.
    if (auto* parameter = getParameter (index))
        parameter->getValue (&v);
    return v;
}

} // namespace vqxfrm
