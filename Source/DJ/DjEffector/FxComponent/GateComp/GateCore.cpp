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
    const float gateAttack = readParameter (3);
    const float gateRelease = readParameter (4);
    follow (left, right, n, &EnvelopeGenerator::getHeldLevel, kSilence, [&] (bool above, float, float gain) {
        return above ? gain + (1.0f - gain) * gateAttack : gain * gateRelease;
    });
    return 0;
}

} // namespace vqxfrm
