/*
 * Runs one echo through a fixed chain of input filter, input gain, tape, output filter and output
 * gain. For each block refreshCore passes on volume, delay and feedback, but filter types and
 * cutoffs are taken up only by applyFilterSettings, on activation or once outputGain has faded to
 * silence. inputType and outputType record the filters in use, so a difference from the parameters
 * means that a change is pending.
 */
#include "DubEchoCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

DubEchoCore::DubEchoCore (int samplingRate, int bufferSizeIn)
    : OffsetSettableEffectBase (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn), keepTail),
      tape (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn))
{
    inputVolumeParameter.initialiseReal (0.0f, 1.0f, 0.0f, 0.0f);
    delayTimeParameter.initialiseReal (1.0f, 500.0f, 55.0f, 55.0f);
    feedBackParameter.initialiseReal (0.0f, 0.993f, 0.87f, 0.87f);
    preTypeParameter.initialiseInteger (0, 3, 0, 0);
    postTypeParameter.initialiseInteger (0, 3, 2, 2);
    preCutoffParameter.initialiseReal (100.0f, 5000.0f, 1375.0f, 1375.0f);
    postCutoffParameter.initialiseReal (100.0f, 20000.0f, 12000.0f, 12000.0f);
    echoTypeParameter.initialiseInteger (0, 2, 1, 1);
    // Added in the order of Index, because value and intValue look parameters up by that number.
    for (auto* p : { &inputVolumeParameter, &delayTimeParameter, &feedBackParameter, &preTypeParameter,
                     &postTypeParameter, &preCutoffParameter, &postCutoffParameter, &echoTypeParameter })
        addParameter (p);

    tape.setInOutGainEnabled (false);
    tape.setStartStopDelayEnabled (false);

    const int r = std::max (rateOrDefault (samplingRate), 10);
    for (IirFilter* f : { (IirFilter*) &inBandPass, (IirFilter*) &outBandPass, (IirFilter*) &inLowPass,
                          (IirFilter*) &outLowPass, (IirFilter*) &inHighPass, (IirFilter*) &outHighPass })
    {
        f->q = 0.7071067811865476;
        // Halfway between 5 Hz and half the rate: 11025 + 2.5 = 11027.5 at 44100. With r at least
        // 10 the result is never below 5.
        f->cutoff = (float) (r / 2) * 0.5f + 2.5f;
        f->setSampleRate (r);
    }
    for (auto* ramp : { &inputGain, &outputGain })
        ramp->setSampleRate ((double) rateOrDefault (samplingRate));
    inputGain.setValue (0.0f);
    outputGain.setValue (0.7f);
}

DubEchoCore::~DubEchoCore() = default;

float DubEchoCore::value (int index) const noexcept
{
    float v = 0.0f;
    getParameter (index, &v);
    return v;
}

int DubEchoCore::intValue (int index) const noexcept
{
    int v = 0;
    parameters[(size_t) index]->getValue (&v);
    return v;
}

// Follows inputType, not the parameter, so the old filter stays in use until the swap. Type 3
// answers nullptr, and callers then leave the signal unfiltered.
IirFilter* DubEchoCore::inputFilter() noexcept
{
    switch (inputType)
    {
        case 0: return &inBandPass;
        case 1: return &inLowPass;
        case 2: return &inHighPass;
        default: return nullptr;
    }
}

IirFilter* DubEchoCore::outputFilter() noexcept
{
    switch (outputType)
    {
        case 0: return &outBandPass;
        case 1: return &outLowPass;
        case 2: return &outHighPass;
        default: return nullptr;
    }
}

// Clears the filters' state, so it belongs where the output is silent or not yet running. Cutoffs
// are read nowhere else: a new cutoff alone waits for the next type change or activation.
void DubEchoCore::applyFilterSettings() noexcept
{
    inputType = std::clamp (intValue (preFilterType), 0, 3);
    outputType = std::clamp (intValue (postFilterType), 0, 3);
    auto set = [] (IirFilter* f, float hz)
    {
        if (f == nullptr)
            return;
        // Holds the cutoff between 5 Hz and the filter's own nyquist, as the post filter parameter
        // reaches 20000 Hz and a low sampling rate may not allow that.
        f->cutoff = std::max (std::min (f->nyquist, hz), 5.0f);
        if (f->cutoff <= 5.0f)
            f->cutoff = 5.0f;
        f->calculateCoefficients();
        f->clearState();
    };
    set (inputFilter(), value (preFilterCutoff));
    set (outputFilter(), value (postFilterCutoff));
}

void DubEchoCore::refreshCore()
{
    inputGain.setTarget (value (inputVolume));
    tape.setParameter (TapeEchoCore::delayTime, value (delayTime));
    tape.setParameter (TapeEchoCore::feedbackGain, value (feedBack));
    const bool typeChanged = intValue (preFilterType) != inputType || intValue (postFilterType) != outputType;
    // Starts the fade-out only from a settled, audible gain. A type changed during a ramp is
    // noticed in a later block, or picked up by the swap if the ramp was already going down.
    if (outputGain.isSteady() && typeChanged && outputGain.getTarget() != 0.0f)
        outputGain.setTarget (0.0f);
}

int DubEchoCore::processCoreWithOffset (float* left, float* right, int n, int at)
{
    refreshCore();
    if (auto* f = inputFilter())
        f->processInPlace (left, right, n);
    // Sits ahead of the tape, so closing the volume stops new input while repeats already on the
    // tape go on.
    inputGain.process (left, right, left, right, n);
    // Has to be set before process, which takes no offset argument.
    tape.offset = at;
    tape.process (left, right, n);
    if (auto* f = outputFilter())
        f->processInPlace (left, right, n);
    outputGain.process (left, right, left, right, n);
    // The block in which the fade reaches zero also does the swap, after its last frame is
    // written; the next block fades in with the new filters.
    if (outputGain.isSteady() && outputGain.getCurrent() <= 0.0f)
    {
        applyFilterSettings();
        outputGain.setTarget (1.0f);
    }
    return 0;
}

int DubEchoCore::onSamplingRateChanged (int newRate, int)
{
    tape.setSamplingRate (newRate);
    const int r = rateOrDefault (newRate);
    inputGain.setSampleRate ((double) r);
    outputGain.setSampleRate ((double) r);
    for (IirFilter* f : { (IirFilter*) &inBandPass, (IirFilter*) &outBandPass, (IirFilter*) &inLowPass,
                          (IirFilter*) &outLowPass, (IirFilter*) &inHighPass, (IirFilter*) &outHighPass })
        f->setSampleRate (r);
    return 0;
}

int DubEchoCore::onBufferSizeChanged (int)
{
    tape.setBufferSize (bufferSize);
    return 0;
}

int DubEchoCore::onActivate()
{
    tape.setParameter (TapeEchoCore::delayTime, value (delayTime));
    tape.setParameter (TapeEchoCore::feedbackGain, value (feedBack));
    // The echo type is read only here, so a change made while running waits for the next
    // activation.
    tape.setParameter (TapeEchoCore::delayType, (float) intValue (echoType));
    // Comes before refreshCore so that the types already match and no fade-out is started on
    // activation.
    applyFilterSettings();
    refreshCore();
    tape.activate (true, 1.0f);
    return 0;
}

int DubEchoCore::onDeactivate()
{
    tape.deactivate (1.0f);
    return 0;
}

int DubEchoCore::onTurnOn (float)
{
    tape.turnOn (0.0f);
    return 0;
}

int DubEchoCore::onTurnOff()
{
    tape.turnOff();
    return 0;
}

} // namespace vqxfrm
