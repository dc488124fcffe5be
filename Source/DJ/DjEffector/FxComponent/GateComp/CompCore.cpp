#include "CompCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{

struct KnobRange
{
    float minimum, maximum, value;
};
constexpr KnobRange kKnobRanges[5] = { { 0.0f, 1.0f, 0.24f },
                                       { 0.0f, 1.0f, 1.0f },
                                       { 0.0f, 1.0f, 0.99919206f },
                                       { 0.0f, 3.6f, 1.0f },
                                       { 0.15f, 1.0f, 0.99981916f } };
constexpr const char* kCompNames[5] = { "THRESH", "ATTACK", "RELEASE", "COMP_TRIM", "COMP_RATIO" };
constexpr const char* kCompMaxLabels[5] = { "1.0", "1.0", "1.0", "3.6", "1.0" };
} // namespace

CompCore::CompCore (const EnvelopeGenerator* given) : SideChainCore (given, 0.0f, 0.6666667f, kCompNames, kCompMaxLabels)
{
    for (int i = 0; i < 5; ++i)
    {
        knobs[i].initialiseReal (kKnobRanges[i].minimum, kKnobRanges[i].maximum, kKnobRanges[i].value, kKnobRanges[i].value);
        addParameter (&knobs[i]);
    }
}

int CompCore::processCore (float* left, float* right, int n)
{
    int available = 0;
    const float* env = prepareEnvelope (left, right, n, available);
    const float threshold = readParameter (0);
    const float attack = readParameter (1);
    const float release = readParameter (2);
    const float trim = readParameter (3);
    const float ratio = readParameter (4);
    if (envelope != nullptr && envelope->getLevel() != thresholdScale.getTarget())
        thresholdScale.setTarget (envelope->getLevel());

    for (int i = 0; i < n; ++i)
    {
        thresholdScale.advance (1);
        const float thr = std::max (threshold * thresholdScale.getCurrent(), kFloatEpsilon);
        const float e = i < available ? env[i] : 0.0f;
        if (follower >= e)
            follower *= release;
        else
            follower += (e - follower) * attack;
        if (follower > thr)
            gainValue = trim / std::max (1.0f - ratio + follower * ratio / thr, kFloatEpsilon);
        else
            gainValue = trim;
        left[i] *= gainValue;
        right[i] *= gainValue;
    }
    if (follower < kFloatEpsilon)
        follower = 0.0f;
    if (gainValue < kFloatEpsilon)
        gainValue = 0.0f;
    return 0;
}

} // namespace vqxfrm
