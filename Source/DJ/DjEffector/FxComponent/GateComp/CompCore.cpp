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
    const float trim = readParameter (3);
    const float ratio = readParameter (4);
    follow (left, right, n, &EnvelopeGenerator::getLevel, kFloatEpsilon, [&] (bool above, float thr, float) {
        return above ? trim / std::max (1.0f - ratio + follower * ratio / thr, kFloatEpsilon) : trim;
    });
    return 0;
}

} // namespace vqxfrm
