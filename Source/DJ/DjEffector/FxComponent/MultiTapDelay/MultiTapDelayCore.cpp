/*
 * Replaces a stereo block with the sum of eight evenly spaced taps read from one ring buffer per
 * channel. The input is copied first, because the taps overwrite the block; the copy is what the
 * lines record. Work then goes in sub-blocks: read and ramp the taps, append the copy, apply the
 * output ramp. refreshCore turns parameter values into ramp targets and flags a change of delay,
 * which the sub-block loop carries out once the output ramp is at zero. Activation and changes of
 * rate or block size end in resetCore, which brings lines, ramps and delays back in line with the
 * parameters.
 */
#include "MultiTapDelayCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
const char* const kTapNames[8] = { "1ST DELAY GAIN", "2ND DELAY GAIN", "3RD DELAY GAIN", "4TH DELAY GAIN",
                                   "5TH DELAY GAIN", "6TH DELAY GAIN", "7TH DELAY GAIN", "8TH DELAY GAIN" };
} // namespace

void MultiTapDelayCore::Line::resize (int frames)
{
    if ((int) samples.size() < frames)
        samples.assign ((size_t) frames, 0.0f);
    else
        std::fill (samples.begin(), samples.end(), 0.0f);
    samples.resize ((size_t) frames);
    empty();
}

// The old samples stay in memory but are not heard: until append wraps and sets full, readInto
// returns zeros for frames before index 0.
void MultiTapDelayCore::Line::empty() noexcept
{
    read = write = 0;
    full = false;
    recorded = 0;
}

// Copies n frames starting `delay` frames behind the write position. The caller keeps n no larger
// than delay, or the read would run past the newest recorded frame. With write 100, delay 150 and
// n 80, a line not yet full gives 50 zeros and then frames 0..29; a full line of 1000 frames
// starts at 950.
void MultiTapDelayCore::Line::readInto (float* dst, int delay, int n) const noexcept
{
    const int size = (int) samples.size();
    // A delay equal to the size is still valid and reaches the oldest frame; anything longer reads
    // as silence.
    if (size < 1 || delay > size)
    {
        std::fill (dst, dst + n, 0.0f);
        return;
    }
    int start = write - delay;
    if (! full && start < 0)
    {
        // Before the recording began the line holds silence: the frames of
        // this read that lie before it are zero and the tap enters the
        // recording at its first frame, not wherever the read ends.
        const int silent = std::min (n, -start);
        std::fill (dst, dst + silent, 0.0f);
        dst += silent;
        n -= silent;
        start = 0;
    }
    if (start < 0)
        start += size;
    for (int i = 0; i < n; ++i)
    {
        dst[i] = samples[(size_t) start];
        if (++start == size)
            start = 0;
    }
}

void MultiTapDelayCore::Line::append (const float* src, int n, int fadeInFrames) noexcept
{
    const int size = (int) samples.size();
    for (int i = 0; i < n && size > 0; ++i)
    {
        float x = src[i];
        // The divisor is one more than the fade length, so the fade neither starts at 0 nor
        // repeats full gain: a length of 3 gives 0.25, 0.5, 0.75 and then unscaled frames.
        if (recorded < fadeInFrames)
            x *= (float) ++recorded / (float) (fadeInFrames + 1);
        samples[(size_t) write] = x;
        if (++write == size)
        {
            write = 0;
            full = true;
        }
    }
}

MultiTapDelayCore::MultiTapDelayCore (int rate, int frames)
    : OffsetSettableEffectBase (rateOrDefault (rate), frames > 0 ? frames : 512, keepTail)
{
    struct Knob
    {
        const char* name;
        const char* minLabel;
        const char* maxLabel;
        bool integer;
        float value;
        float minimum, maximum;
    };
    // The position in this list becomes the parameter index, so the order must match the Index
    // enum: delay, two gains, eight taps from 3 to 10, then the swings at 11 and 12.
    std::vector<Knob> knobs = { { "BASE DELAY TIME(ms)", "1ms", "4000ms", true, 500.0f, 10.0f, 4000.0f },
                                { "INPUT GAIN", "0.0", "1.0", false, 1.0f, 0.0f, 1.0f },
                                { "OUTPUT GAIN", "0.0", "1.0", false, 1.0f, 0.0f, 1.0f } };
    for (int t = 0; t < kNumTaps; ++t)
        knobs.push_back ({ kTapNames[t], "0.0", "1.0", false, t == kNumTaps - 1 ? 1.0f : 0.0f, 0.0f, 1.0f });
    knobs.push_back ({ "LEFT SWING", "0.0", "1.0", false, 0.0f, 0.0f, 1.0f });
    knobs.push_back ({ "RIGHT SWING", "0.0", "1.0", false, 0.0f, 0.0f, 1.0f });
    for (int i = 0; i < (int) knobs.size(); ++i)
    {
        const auto& s = knobs[(size_t) i];
        auto p = std::make_unique<LinearParameter> (s.name, s.minLabel, s.maxLabel, i,
                                                    s.integer ? Parameter::integerKind : Parameter::realKind);
        if (s.integer)
            p->initialiseInteger ((int) s.minimum, (int) s.maximum, (int) s.value, (int) s.value);
        else
            p->initialiseReal (s.minimum, s.maximum, s.value, s.value);
        // The base is given a plain pointer while ownedParameters holds the object; moving the
        // unique_ptr does not move the parameter itself.
        addParameter (p.get());
        ownedParameters.push_back (std::move (p));
    }

    for (auto& ramp : tapRamps)
        ramp = GainRamp (kRampMs, samplingRate);
    inputRamp = GainRamp (kRampMs, samplingRate);
    outputRamp = GainRamp (kRampMs, samplingRate);
    inputRamp.setValue (1.0f);
    outputRamp.setValue (1.0f);
    for (int t = 0; t < kNumTaps; ++t)
        tapRamps[(size_t) t].setValue (t == 0 ? 1.0f : 0.0f);
    resizeLines();
    dryLevel = 0.0f;
    wetLevel = 1.0f;
}

MultiTapDelayCore::~MultiTapDelayCore() = default;

void MultiTapDelayCore::resizeLines()
{
    // Room for the longest delay of 4000 ms plus one block: 176912 frames at 44100 Hz with blocks
    // of 512.
    const int frames = 4 * samplingRate + bufferSize;
    lineLeft.resize (frames);
    lineRight.resize (frames);
    for (auto* v : { &scratchLeft, &scratchRight, &copyLeft, &copyRight })
        v->assign ((size_t) std::max (bufferSize, 1), 0.0f);
}

float MultiTapDelayCore::value (int index) const noexcept
{
    float v = 0.0f;
    getParameter (index, &v);
    return v;
}

// Swing only lengthens a channel's delay, by up to twice the base: 500 ms with swing 0.25 gives
// 750 ms. The result is held to the limits of the base parameter, so 2000 ms with swing 1 gives
// 4000, not 6000.
void MultiTapDelayCore::computeDelays (int& left, int& right) const noexcept
{
    int lower = 10, upper = 4000;
    parameters[baseDelayTime]->getLowerLimit (&lower);
    parameters[baseDelayTime]->getUpperLimit (&upper);
    int m = 500;
    parameters[baseDelayTime]->getValue (&m);
    left = std::clamp (m + (int) (2.0f * (float) m * value (leftSwing)), lower, upper);
    right = std::clamp (m + (int) (2.0f * (float) m * value (rightSwing)), lower, upper);
}

int MultiTapDelayCore::tapFrames (int tap, int delayMs) const noexcept
{
    // The tap time is cut to whole milliseconds before it becomes frames: tap 1 of 500 ms is 62
    // ms, or 2734 frames at 44100 Hz. At the 10 ms minimum tap 1 is still 1 ms.
    return (int) ((float) samplingRate * 0.001f * std::trunc ((float) tap * 0.125f * (float) delayMs));
}

void MultiTapDelayCore::resetCore() noexcept
{
    lineLeft.empty();
    lineRight.empty();
    changing = false;
    inputRamp.setValue (value (inputGain));
    outputRamp.setValue (value (outputGain));
    for (int t = 0; t < kNumTaps; ++t)
        tapRamps[(size_t) t].setValue (value (firstTapGain + t));
    computeDelays (delayLeftMs, delayRightMs);
}

void MultiTapDelayCore::refreshCore()
{
    if (std::abs (inputRamp.getTarget() - value (inputGain)) > 0.0f)
        inputRamp.setTarget (value (inputGain));
    // While a change is under way no further one is flagged. A knob moved during the fade-out is
    // still caught, since the delays are computed afresh at the bottom of the fade.
    if (! changing)
    {
        int left = 0, right = 0;
        computeDelays (left, right);
        if (left != delayLeftMs || right != delayRightMs)
        {
            changing = true;
            if (outputRamp.getTarget() != 0.0f)
                outputRamp.setTarget (0.0f);
        }
    }
    for (int t = 0; t < kNumTaps; ++t)
        if (tapRamps[(size_t) t].getTarget() != value (firstTapGain + t))
            tapRamps[(size_t) t].setTarget (value (firstTapGain + t));
    // OUTPUT GAIN is not followed during a change, so that it cannot lift the output before the
    // delays have switched.
    if (! changing && outputRamp.getTarget() != value (outputGain))
        outputRamp.setTarget (value (outputGain));
}

int MultiTapDelayCore::processCoreWithOffset (float* left, float* right, int count, int)
{
    // The copy and scratch buffers share this size, and the copies below would run past their ends
    // with a longer block.
    count = std::min (count, (int) copyLeft.size());
    std::copy (left, left + count, copyLeft.begin());
    std::copy (right, right + count, copyRight.begin());
    refreshCore();
    inputRamp.process (left, right, left, right, count);

    for (int o = 0; o < count;)
    {
        int len = count - o;
        // Taps are read before the sub-block is recorded, so it may not be longer than the
        // shortest tap. At 44100 Hz and a 10 ms delay that means pieces of 44 frames. It is worked
        // out anew on each pass, as the delays can switch within a block.
        const int shortest = tapFrames (1, std::min (delayLeftMs, delayRightMs));
        if (shortest >= 1)
            len = std::min (len, shortest);
        // Ending the sub-block where the ramp ends puts the switch of delays exactly at zero gain.
        if (changing && outputRamp.getRemaining() > 0)
            len = std::min (len, outputRamp.getRemaining());

        // Tap 0 writes straight into the block and wipes the input there; the later taps go
        // through the scratch buffers and are added. Tap 0 must therefore come first.
        for (int t = 0; t < kNumTaps; ++t)
        {
            float* dstL = t == 0 ? left + o : scratchLeft.data();
            float* dstR = t == 0 ? right + o : scratchRight.data();
            lineLeft.readInto (dstL, tapFrames (t + 1, delayLeftMs), len);
            lineRight.readInto (dstR, tapFrames (t + 1, delayRightMs), len);
            tapRamps[(size_t) t].process (dstL, dstR, dstL, dstR, len);
            if (t > 0)
                for (int i = 0; i < len; ++i)
                {
                    left[o + i] += scratchLeft[(size_t) i];
                    right[o + i] += scratchRight[(size_t) i];
                }
        }
        const int fadeIn = outputRamp.getLength();
        lineLeft.append (copyLeft.data() + o, len, fadeIn);
        lineRight.append (copyRight.data() + o, len, fadeIn);
        outputRamp.process (left + o, right + o, left + o, right + o, len);

        // One flag covers both fades, and the gain tells them apart. At 0 the delays switch and
        // the ramp is sent back towards v; above 0 the change is over once the gain has reached v.
        if (changing)
        {
            const float v = value (outputGain);
            const float g = outputRamp.getCurrent();
            if (g > 0.0f)
            {
                if (g >= v)
                    changing = false;
            }
            else
            {
                computeDelays (delayLeftMs, delayRightMs);
                // With OUTPUT GAIN at 0 there is nothing to fade back in: the
                // change ends here, so that the sub-blocks keep advancing.
                if (v > 0.0f)
                    outputRamp.setTarget (v);
                else
                    changing = false;
            }
        }
        o += len;
    }
    return 0;
}

void MultiTapDelayCore::updateDryWetLevels()
{
    dryLevel = 0.0f;
    wetLevel = 1.0f;
}

int MultiTapDelayCore::onActivate()
{
    resetCore();
    return 0;
}

int MultiTapDelayCore::onSamplingRateChanged (int newRate, int)
{
    const int r = rateOrDefault (newRate);
    // The scratch buffers depend only on the block size, so just the lines are resized here.
    lineLeft.resize (4 * r + bufferSize);
    lineRight.resize (4 * r + bufferSize);
    for (auto* ramp : { &inputRamp, &outputRamp })
        ramp->setSampleRate (r);
    for (auto& ramp : tapRamps)
        ramp.setSampleRate (r);
    resetCore();
    return 0;
}

int MultiTapDelayCore::onBufferSizeChanged (int)
{
    resizeLines();
    resetCore();
    return 0;
}

} // namespace vqxfrm
