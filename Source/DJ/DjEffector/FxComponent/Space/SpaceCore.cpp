/*
 * Builds a stereo reverb from a mono feed. The channels are scaled, summed and filtered, then sent
 * through a chain of all-pass stages; right is tapped after the third, left after the fourth, and
 * each ends in its own comb. Settings arrive through the parameter objects, which processEffect
 * and restart pull into the smoothers, filters and lines by way of updateFromParameters. The
 * scratch buffers set the longest run, and longer calls are split.
 */
#include "SpaceCore.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{

struct KnobLaw
{
    const char* name;
    float value, minimum, maximum;
};

// The row order is the index order used by value(), so a moved row changes what its index
// controls. Left and right pairs and stages 1 to 4 must stay consecutive, since
// updateFromParameters adds an offset to the first index of each group.
const KnobLaw kKnobLaws[SpaceCore::numParameters] = {
    { "Input Gain", 0.0f, 0.0f, 1.0f },
    { "Monoral Gain", 0.0f, 0.0f, 1.0f },
    { "Input LPF Cutoff", 50.0f, 50.0f, 10000.0f },
    { "Input HPF Cutoff", 50.0f, 50.0f, 10000.0f },
    { "Delay Time of All Pass Filter No.1", 10.0f, 10.0f, 100.0f },
    { "Delay Time of All Pass Filter No.2", 10.0f, 10.0f, 100.0f },
    { "Delay Time of All Pass Filter No.3", 10.0f, 10.0f, 100.0f },
    { "Delay Time of All Pass Filter No.4", 10.0f, 10.0f, 100.0f },
    { "Forward Gain of All Pass Filter No.1", -1.5f, -1.5f, 1.5f },
    { "Forward Gain of All Pass Filter No.2", -1.5f, -1.5f, 1.5f },
    { "Forward Gain of All Pass Filter No.3", -1.5f, -1.5f, 1.5f },
    { "Forward Gain of All Pass Filter No.4", -1.5f, -1.5f, 1.5f },
    { "Backward Gain of All Pass Filter No.1", -1.5f, -1.5f, 1.5f },
    { "Backward Gain of All Pass Filter No.2", -1.5f, -1.5f, 1.5f },
    { "Backward Gain of All Pass Filter No.3", -1.5f, -1.5f, 1.5f },
    { "Backward Gain of All Pass Filter No.4", -1.5f, -1.5f, 1.5f },
    { "Delay Time of Comb Filter Lch", 10.0f, 10.0f, 1000.0f },
    { "Delay Time of Comb Filter Rch", 10.0f, 10.0f, 1000.0f },
    { "Feedback Gain of Comb Filter Lch", -1.5f, -1.5f, 1.5f },
    { "Feedback Gain of Comb Filter Rch", -1.5f, -1.5f, 1.5f },
    { "Cutoff Frequency of IIR LPF in Comb Filter Lch", 20.0f, 20.0f, 40000.0f },
    { "Cutoff Frequency of IIR LPF in Comb Filter Rch", 20.0f, 20.0f, 40000.0f },
};

// The cutoff is held between 5 Hz and half the rate before the coefficients are derived; 10000 Hz
// at a rate of 16000 becomes 8000.
void setCutoff (IirFilter& f, float hz, float rate) noexcept
{
    f.cutoff = std::max (std::min (hz, rate * 0.5f), 5.0f);
    f.calculateCoefficients();
}
} // namespace

SpaceCore::SpaceCore (int samplingRate, int blockSizeIn)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rateOrDefault (samplingRate),
                                                       1.0f / (float) rateOrDefault (samplingRate)),
      inputLowPass (rateOrDefault (samplingRate), 1000.0f), inputHighPass (rateOrDefault (samplingRate), 200.0f)
{
    const int rate = rateOrDefault (samplingRate);
    const int block = std::max (blockSizeIn, 1);
    for (int i = 0; i < numParameters; ++i)
    {
        auto p = std::make_unique<LinearParameter> (kKnobLaws[i].name, "", "", i, Parameter::realKind);
        p->initialiseReal (kKnobLaws[i].minimum, kKnobLaws[i].maximum, kKnobLaws[i].value, kKnobLaws[i].value);
        // The list keeps a plain pointer while owned keeps the object; get() has to come before
        // the move, which empties p.
        parameterList.push_back (p.get());
        owned.push_back (std::move (p));
    }
    for (auto& s : stages)
        s = std::make_unique<SpaceAllPassFilter> (rate, block);
    for (auto& c : combs)
        c = std::make_unique<SpaceCombFilter> (rate, block);
    inputLowPass.q = inputHighPass.q = 0.70710678;
    setCutoff (inputLowPass, std::min ((float) rate * 0.5f, 1000.0f), (float) rate);
    setCutoff (inputHighPass, std::min ((float) rate * 0.5f, 200.0f), (float) rate);
    inputGain.setSampleRate ((float) rate, 1.0f / (float) rate);
    inputGain.setValue (0.0f);
    setNumChannels (3);
    // The block-size hook dereferences the stages and combs, so both must already exist.
    setBufferSize (block);
}

SpaceCore::~SpaceCore() = default;

float SpaceCore::value (int index) const noexcept
{
    float v = 0.0f;
    owned[(size_t) index]->getValue (&v);
    return v;
}

bool SpaceCore::onBufferSizeChanged()
{
    const int n = std::max (blockSize, 1);
    for (auto& s : stages)
        s->setBufferSize (n);
    for (auto& c : combs)
        c->setBufferSize (n);
    // The size of negated is the run limit in processEffect; at least one frame keeps the split
    // loop there advancing.
    negated.assign ((size_t) n, 0.0f);
    gains.assign ((size_t) n, 0.0f);
    return true;
}

bool SpaceCore::onSampleRateChanged (int)
{
    for (auto& s : stages)
        s->setSampleRate (sampleRate, invSampleRate);
    for (auto& c : combs)
        c->setSampleRate (sampleRate, invSampleRate);
    inputLowPass.setSampleRate ((int) sampleRate);
    inputHighPass.setSampleRate ((int) sampleRate);
    inputGain.setSampleRate (sampleRate, invSampleRate);
    return true;
}

void SpaceCore::setInterpolate (bool on) noexcept
{
    for (auto& s : stages)
        s->setInterpolate (on);
    for (auto& c : combs)
        c->setInterpolate (on);
}

void SpaceCore::updateFromParameters() noexcept
{
    // Either factor at 0 closes the input. Only the target moves here, so the gain glides.
    inputGain.setTarget (value (inputGainIndex) * value (monoralGain));
    const float lp = std::max (std::min (value (inputLowPassCutoff), sampleRate * 0.5f), 5.0f);
    // The same clamp as in setCutoff makes the exact comparison work: an unchanged setting costs
    // no new coefficients.
    if (lp != inputLowPass.cutoff)
        setCutoff (inputLowPass, lp, sampleRate);
    const float hp = std::max (std::min (value (inputHighPassCutoff), sampleRate * 0.5f), 5.0f);
    if (hp != inputHighPass.cutoff)
        setCutoff (inputHighPass, hp, sampleRate);
    for (int i = 0; i < 4; ++i)
    {
        // A delay equal to the current or pending one changes nothing.
        stages[i]->getDelay().setDelayTime (value (allPassDelay1 + i));
        stages[i]->forwardGain = value (allPassForward1 + i);
        stages[i]->backwardGain = value (allPassBackward1 + i);
    }
    for (int c = 0; c < 2; ++c)
    {
        combs[c]->getDelay().setDelayTime (value (combDelayLeft + c));
        combs[c]->feedback = value (combFeedbackLeft + c);
        const float hz = value (combCutoffLeft + c);
        const float applied = std::max (std::min (hz, sampleRate * 0.5f), 5.0f);
        if (std::abs (applied - combs[c]->getLPFCutoffFrequency()) >= kFloatEpsilon)
            combs[c]->setLPFCutoffFrequency (hz);
    }
}

void SpaceCore::restart() noexcept
{
    // Settings come before the clears: clearing a comb snaps its running feedback to the value
    // just set, and the input gain below jumps to its new target.
    updateFromParameters();
    for (auto& s : stages)
        s->clear();
    for (auto& c : combs)
        c->clear();
    inputLowPass.clearState();
    inputHighPass.clearState();
    inputGain.setValue (inputGain.getTarget());
}

void SpaceCore::processEffect (float* left, float* right, int n) noexcept
{
    if (left == nullptr || right == nullptr || n < 0)
    {
        VQX_CHECK_FAILED ("processEffect");
        return;
    }
    const int capacity = (int) negated.size();
    // With a capacity of 128, 300 frames run as 128, 128 and 44.
    while (n > capacity)
    {
        processEffect (left, right, capacity);
        left += capacity;
        right += capacity;
        n -= capacity;
    }
    if (n == 0)
        return;

    updateFromParameters();
    inputGain.applyGain (left, right, gains.data(), n);
    // The sum is not halved here: with a combined gain of 0.5 the feed is the average of both
    // channels.
    for (int i = 0; i < n; ++i)
        left[i] += right[i];
    inputLowPass.process (left, nullptr, left, nullptr, n);
    inputHighPass.process (left, nullptr, left, nullptr, n);
    // The stages overwrite left, so the negated feed is kept to take the direct sound out again.
    // With forward gains of 1, an impulse passes three stages undelayed as 1, and 1 - 1 leaves 0,
    // so only delayed sound remains.
    for (int i = 0; i < n; ++i)
        negated[(size_t) i] = -left[i];
    for (int s = 0; s < 3; ++s)
        stages[s]->processFilter (left, n);
    // Right must be taken now, because the fourth stage overwrites left.
    for (int i = 0; i < n; ++i)
        right[i] = left[i] + negated[(size_t) i];
    stages[3]->processFilter (left, n);
    for (int i = 0; i < n; ++i)
        left[i] += negated[(size_t) i];
    combs[0]->processFilter (left, n);
    combs[1]->processFilter (right, n);
}

} // namespace vqxfrm
