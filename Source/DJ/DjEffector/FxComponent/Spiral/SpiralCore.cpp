/*
 * Runs a stereo delay line whose delayed signal is added to the new input, clipped, filtered,
 * scaled and written back, while the output carries the delayed signal alone. Each block first
 * takes over changed parameters, then raises the clip level from the input peak, and only then
 * runs the loop. The loop works in chunks, so a later chunk can read what an earlier one wrote. A
 * running mean of the output level outlives a turn-off and seeds the input peak at the next
 * turn-on, unless an activation has asked for a reset.
 */
#include "SpiralCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

SpiralCore::SpiralCore (int samplingRateIn, int bufferSizeIn)
    : FxCore (rateOrDefault (samplingRateIn), bufferSizeIn > 0 ? bufferSizeIn : 512, keepTail),
      rate (rateOrDefault (samplingRateIn)), maxBlock (bufferSizeIn > 0 ? bufferSizeIn : 512)
{
    struct Knob
    {
        const char* name;
        const char* minLabel;
        const char* maxLabel;
        float value, minimum, maximum;
    };
    const Knob knobs[] = { { "DELAY TIME", "MIN", "MAX", 500.0f, 5.0f, 3990.0f },
                           { "Feedback Gain", "MIN", "MAX", 0.8f, 0.0f, 1.5f },
                           { "PreLPF Fc", "LO", "HI", 12000.0f, 10.0f, 20000.0f },
                           { "PostHPF Fc", "LO", "HI", 150.0f, 10.0f, 20000.0f },
                           { "PostLPF Fc", "LO", "HI", 12100.0f, 10.0f, 20000.0f },
                           { "PostLPF Fc", "LO", "HI", 10000.0f, 10.0f, 20000.0f },
                           { "OUTPUT GAIN", "-oodB", "0dB", 1.0f, 0.0f, 1.0f } };
    // The rows above must stay in the order of Index, because this counter hands out the parameter
    // indices 0 to 6 and PITCH follows as 7.
    int index = 0;
    for (const auto& s : knobs)
    {
        auto p = std::make_unique<LinearParameter> (s.name, s.minLabel, s.maxLabel, index++, Parameter::realKind);
        p->initialiseReal (s.minimum, s.maximum, s.value, s.value);
        addParameter (p.get());
        ownedParameters.push_back (std::move (p));
    }
    auto pitchParameter = std::make_unique<LinearParameter> ("PITCH", "LO", "HI", pitch, Parameter::integerKind);
    pitchParameter->initialiseInteger (-200, 200, 0, 0);
    addParameter (pitchParameter.get());
    ownedParameters.push_back (std::move (pitchParameter));

    // With a Q of at most 0.707 a second-order section has no peak at its corner, so the two loop
    // filters do not lift the loop gain above the feedback setting.
    preFilter.q = 0.707;
    loopHighPassFilter.q = 0.3;
    loopLowPassFilter.q = 0.7;
    outputFilter.q = 0.3;
    setInOutGainEnabled (false);
    rebuildBuffer();
    reset();
}

SpiralCore::~SpiralCore() = default;

void SpiralCore::rebuildBuffer()
{
    // Holds the longest delay plus one block: at 44100 Hz and 512 frames that is 176400 + 512 =
    // 176912 frames.
    const int capacity = (int) std::floor (rate * kMaxDelayMs * 0.001) + maxBlock;
    buffer = std::make_unique<SpiralBuffer> (capacity, (double) rate, 0);
    buffer->interpolation = HistoryBuffer::linear;
    buffer->fadeTimeMs = 3.3f;
    for (IirFilter* f : { (IirFilter*) &preFilter, (IirFilter*) &loopHighPassFilter, (IirFilter*) &loopLowPassFilter,
                          (IirFilter*) &outputFilter })
        f->setSampleRate (rate);
    outputRamp.setSampleRate ((double) rate);
    outputRamp.setRampTime (2000.0f);
    for (auto* v : { &loopLeft, &loopRight, &delayedLeft, &delayedRight })
        v->assign ((size_t) maxBlock, 0.0f);
}

float SpiralCore::value (int index) const noexcept
{
    float v = 0.0f;
    getParameter (index, &v);
    return v;
}

void SpiralCore::setCutoff (IirFilter& filter, float hz) noexcept
{
    // Keeps the corner between 5 Hz and half the rate: 20000 Hz asked for at a rate of 32000
    // becomes 16000 Hz.
    filter.cutoff = std::max (std::min ((float) rate * 0.5f, hz), 5.0f);
    filter.calculateCoefficients();
}

void SpiralCore::applyParameters (bool all) noexcept
{
    if (parameters[delayTime]->hasChanged() || all)
    {
        buffer->targetDelay = value (delayTime) * 0.001f * (float) rate;
        // With no delay running yet there is nothing to glide from, so the first target is taken
        // at once. Later changes move only the target.
        if (buffer->currentDelay <= 0.0f)
        {
            buffer->jumpToTarget();
            buffer->wobbleOffset = 0.0f;
        }
    }
    // The order must follow preLowPass to outputLowPass in Index, since the loop pairs filter i
    // with parameter preLowPass + i.
    IirFilter* filters[4] = { &preFilter, &loopHighPassFilter, &loopLowPassFilter, &outputFilter };
    for (int i = 0; i < 4; ++i)
        if (parameters[(size_t) (preLowPass + i)]->hasChanged() || all)
            setCutoff (*filters[i], value (preLowPass + i));
    if (parameters[outputGain]->hasChanged() || all)
        outputRamp.setTarget (value (outputGain));
    parameters[pitch]->hasChanged();
}

void SpiralCore::reset() noexcept
{
    for (auto* v : { &loopLeft, &loopRight, &delayedLeft, &delayedRight })
        std::fill (v->begin(), v->end(), 0.0f);
    for (IirFilter* f : { (IirFilter*) &preFilter, (IirFilter*) &loopHighPassFilter, (IirFilter*) &loopLowPassFilter,
                          (IirFilter*) &outputFilter })
        f->clearState();
    inputPeak = clipLevel = meanLevel = 0.0f;
    meanCount = 0;
    applyParameters (true);
    // Needed after applyParameters, which leaves a delay that is already running where it is and
    // would let it glide to the new target.
    buffer->targetDelay = buffer->currentDelay = value (delayTime) * 0.001f * (float) rate;
    buffer->wobbleOffset = 0.0f;
    buffer->wobbleRising = true;
    buffer->reset();
}

int SpiralCore::processCore (float* left, float* right, int n)
{
    applyParameters();
    // The scratch vectors hold maxBlock frames, which bounds every chunk below.
    n = std::min (n, maxBlock);
    // The peak is taken from the unfiltered mid signal over the whole block before any of it is
    // clipped. Left 0.8 and right 0.4 give 0.6, so the clip level becomes 0.36.
    for (int i = 0; i < n; ++i)
        inputPeak = std::max (inputPeak, std::abs ((left[i] + right[i]) * 0.5f));
    clipLevel = 0.6f * inputPeak;
    preFilter.processInPlace (left, right, n);

    const float feedback = value (feedbackGain);
    auto& history = buffer->history();
    for (int done = 0; done < n;)
    {
        int chunk = n - done;
        // Until the line holds a full delay's worth of frames, the rest of the block is treated as
        // having silence behind it.
        if ((float) history.getValidLength() < buffer->currentDelay)
        {
            std::fill (delayedLeft.begin(), delayedLeft.begin() + chunk, 0.0f);
            std::fill (delayedRight.begin(), delayedRight.begin() + chunk, 0.0f);
        }
        else
        {
            // At least one frame per pass keeps the loop advancing, and at most the rest of the
            // block keeps the scratch vectors in range.
            chunk = std::clamp (buffer->prepareRead (chunk), 1, chunk);
            buffer->read (delayedLeft.data(), delayedRight.data(), chunk);
        }
        float* inL = left + done;
        float* inR = right + done;
        for (int i = 0; i < chunk; ++i)
        {
            loopLeft[(size_t) i] = std::clamp (inL[i] + delayedLeft[(size_t) i], -clipLevel, clipLevel);
            loopRight[(size_t) i] = std::clamp (inR[i] + delayedRight[(size_t) i], -clipLevel, clipLevel);
        }
        loopHighPassFilter.processInPlace (loopLeft.data(), loopRight.data(), chunk);
        loopLowPassFilter.processInPlace (loopLeft.data(), loopRight.data(), chunk);
        // The input has already been mixed into the loop by now, so its buffer can take the
        // output.
        std::copy (delayedLeft.begin(), delayedLeft.begin() + chunk, inL);
        std::copy (delayedRight.begin(), delayedRight.begin() + chunk, inR);
        // The gain comes after the clip, so it scales the input's first repeat too. With clip
        // level 0.36 and gain 1.2, filters aside, at most 0.432 is stored, and the next pass clips
        // it to 0.36 again.
        for (int i = 0; i < chunk; ++i)
        {
            loopLeft[(size_t) i] *= feedback;
            loopRight[(size_t) i] *= feedback;
        }
        history.write (loopLeft.data(), loopRight.data(), chunk);
        done += chunk;
    }

    outputFilter.processInPlace (left, right, n);
    outputRamp.process (left, right, left, right, n);

    float t = 0.0f;
    for (int i = 0; i < n; ++i)
        t = std::max (t, std::abs ((left[i] + right[i]) * 0.5f));
    const float second = (float) rate;
    // During the first second this is a plain average of block peaks weighted by frames: equal
    // blocks peaking at 0.3 and 0.1 give 0.2. After that the weight stays at one second, so 441
    // frames at 44100 Hz count for 1 percent.
    if ((float) meanCount < second)
    {
        meanLevel = (meanLevel * (float) meanCount + t * (float) n) / (float) (meanCount + n);
        meanCount += n;
    }
    else
    {
        meanLevel = (meanLevel * (second - (float) n) + t * (float) n) / second;
        meanCount = rate;
    }
    return 0;
}

int SpiralCore::onActivate()
{
    // Only noted here and carried out in onTurnOn, so the reset sees the parameters set in
    // between.
    resetPending = true;
    return 0;
}

int SpiralCore::onTurnOn (float)
{
    if (resetPending)
    {
        reset();
        resetPending = false;
    }
    // Lets the clip level start from the recent output instead of an old peak: a mean of 0.2 gives
    // 0.6, and 0.4 is capped at 1. Right after a reset the mean is 0, so the new input alone sets
    // the peak.
    inputPeak = std::min (3.0f * meanLevel, 1.0f);
    return 0;
}

int SpiralCore::onSamplingRateChanged (int newRate, int)
{
    rate = rateOrDefault (newRate);
    // This replaces the delay line and allocates, and the reset must follow to give the new line
    // its delay and the filters their coefficients.
    rebuildBuffer();
    reset();
    return 0;
}

int SpiralCore::onBufferSizeChanged (int maxFrames)
{
    maxBlock = maxFrames > 0 ? maxFrames : 512;
    rebuildBuffer();
    reset();
    return 0;
}

} // namespace vqxfrm
