#include "GateCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

namespace
{
constexpr float kSilence = 1.0e-10f;

constexpr float kGateDefaults[5] = { 0.24f, 1.0f, 0.99963522f, 0.0026571453f, 0.99981916f };
constexpr const char* kGateNames[5] = { "THRESH", "ATTACK", "RELEASE", "GATE_ATTACK", "GATE_RELEASE" };
constexpr const char* kGateMaxLabels[5] = { "1.0", "1.0", "1.0", "1.0", "1.0" };
} // namespace

GateCore::GateCore (const EnvelopeGenerator* given) : SideChainCore (given, 0.05f, 3.3f, kGateNames, kGateMaxLabels)
{
    for (int i = 0; i < 5; ++i)
    {
        knobs[i].initialiseReal (0.0f, 1.0f, kGateDefaults[i], kGateDefaults[i]);
        addParameter (&knobs[i]);
    }
}

int GateCore::processCore (float* left, float* right, int n)
{
    int available = 0;
    const float* env = prepareEnvelope (left, right, n, available);
    const float threshold = readParameter (0);
    const float attack = readParameter (1);
    const float release = readParameter (2);
    const float gateAttack = readParameter (3);
    const float gateRelease = readParameter (4);
    if (envelope != nullptr && envelope->getHeldLevel() != thresholdScale.getTarget())
        thresholdScale.setTarget (envelope->getHeldLevel());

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
            gainValue += (1.0f - gainValue) * gateAttack;
        else
            gainValue *= gateRelease;
        left[i] *= gainValue;
        right[i] *= gainValue;
    }
    if (follower < kSilence)
        follower = 0.0f;
    if (gainValue < kSilence)
        gainValue = 0.0f;
    return 0;
}

} // namespace vqxfrm
