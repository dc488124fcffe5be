/*
 * Runs a stereo feedback echo on one delay buffer whose delay time can change while it plays. Each
 * call to processCoreWithOffset first takes the parameters over through refreshCore, then
 * alternates between reading delayed frames into the caller's buffers and writing input plus
 * feedback into the history. The input is kept in the work buffers, because the output overwrites
 * the buffers it came in. A change of rate or block size builds a new line, which drops the
 * running echoes and needs refreshCore again before use.
 */
#include "TapeEchoCore.h"

#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>

namespace vqxfrm
{

TapeEchoCore::TapeEchoCore (int samplingRate, int bufferSizeIn)
    : OffsetSettableEffectBase (rateOrDefault (samplingRate), blockSizeOrDefault (bufferSizeIn), keepTail),
      rate (rateOrDefault (samplingRate)),
      maxBlock (blockSizeOrDefault (bufferSizeIn)), delaySamples (500.0f * (float) rate * 0.001f)
{
    delayTimeParameter.initialiseReal (0.16666667f, kMaxDelayMs, 500.0f, 500.0f);
    smoothingParameter.initialiseReal (0.1f, 3000.0f, 3.3f, 3.3f);
    // The range ends below 1, so within it every repeat is quieter than the one before and the
    // echo dies away.
    feedbackParameter.initialiseReal (0.0f, 0.993f, 0.7f, 0.7f);
    typeParameter.initialiseInteger (0, 3, 1, 1);
    addParameter (&delayTimeParameter);
    addParameter (&smoothingParameter);
    addParameter (&feedbackParameter);
    addParameter (&typeParameter);
    rebuildLine();
}

TapeEchoCore::~TapeEchoCore() = default;

float TapeEchoCore::value (int index) const noexcept
{
    float v = 0.0f;
    getParameter (index, &v);
    return v;
}

void TapeEchoCore::rebuildLine()
{
    // Four seconds plus one block: a read never overtakes the write position.
    const int capacity = maxBlock + (int) ((float) rate * kMaxDelayMs * 0.001f);
    line = std::make_unique<MultiModeDelayBuffer> (capacity, (double) rate, 1);
    line->fadeTimeMs = 3.3f;
    line->applyFadeTime (true);
    workLeft.assign ((size_t) maxBlock, 0.0f);
    workRight.assign ((size_t) maxBlock, 0.0f);
}

// Copies the parameters into the line. A delay of 100 ms at 48000 Hz becomes 4800 samples, and a
// fractional result such as 551.25 for 12.5 ms at 44100 Hz is kept.
void TapeEchoCore::refreshCore()
{
    const float ms = value (delayTime);
    const float smoothing = value (smoothingTime);
    int type = 1;
    typeParameter.getValue (&type);

    // In double: a whole-frame time gives back exactly its frames.
    delaySamples = (float) ((double) ms * (double) rate * 0.001);
    line->fadeTimeMs = smoothing;
    line->applyFadeTime (false);
    line->targetDelay = delaySamples;
    // A line that has no delay yet takes the new one at once; otherwise currentDelay stays as it
    // is and only the target changes here.
    const bool jump = line->currentDelay <= 0.0f;
    if (jump)
        line->currentDelay = delaySamples;
    line->applyDelay (jump);
    line->requestedMode = std::clamp (type, 0, 3);
}

int TapeEchoCore::processCoreWithOffset (float* left, float* right, int count, int at)
{
    refreshCore();
    // The work buffer holds the owner's block; an offset that would run past
    // it (a longer block than prepared) starts at the beginning instead.
    count = std::min (count, maxBlock);
    if (at < 0 || at + count > maxBlock)
        at = 0;
    std::copy (left, left + count, workLeft.begin() + at);
    std::copy (right, right + count, workRight.begin() + at);

    // The gain is read once, so it is constant for the whole call.
    const float g = value (feedbackGain);
    auto& history = line->history();
    float* wl = workLeft.data() + at;
    float* wr = workRight.data() + at;
    for (int done = 0; done < count;)
    {
        int chunk = count - done;
        // As long as the delay reaches back further than the recorded history, the output is
        // silence. The input is still written below, which is how the history fills up.
        if (line->currentDelay <= (float) history.getValidLength())
        {
            // At least one frame: the delay never falls below 7 samples, and
            // a zero-length chunk would never end the loop.
            chunk = std::clamp (line->prepareRead (chunk), 1, chunk);
            line->read (left, right, chunk);
        }
        else
        {
            std::fill (left, left + chunk, 0.0f);
            std::fill (right, right + chunk, 0.0f);
        }
        for (int i = 0; i < chunk; ++i)
        {
            // The first repeat comes back at full level and each later one is scaled by g again:
            // with 0.7 the repeats are 1, 0.7 and 0.49 of the input.
            wl[i] += g * left[i];
            wr[i] += g * right[i];
        }
        history.write (wl, wr, chunk);
        left += chunk;
        right += chunk;
        wl += chunk;
        wr += chunk;
        done += chunk;
    }
    return 0;
}

int TapeEchoCore::onSamplingRateChanged (int newRate, int)
{
    rate = rateOrDefault (newRate);
    rebuildLine();
    // The new line knows nothing of the parameters, so refreshCore has to come after it is built
    // and reset.
    line->reset();
    refreshCore();
    return 0;
}

int TapeEchoCore::onBufferSizeChanged (int maxFrames)
{
    maxBlock = blockSizeOrDefault (maxFrames);
    rebuildLine();
    line->reset();
    refreshCore();
    return 0;
}

int TapeEchoCore::onActivate()
{
    refreshCore();
    // Setting the current delay to the target keeps a restart from gliding in from the delay of
    // the last use.
    line->currentDelay = line->targetDelay;
    line->reset();
    std::fill (workLeft.begin(), workLeft.end(), 0.0f);
    std::fill (workRight.begin(), workRight.end(), 0.0f);
    // The requested mode becomes active at once, so the first block does not begin with a change
    // of mode.
    line->requestedMode = line->activeMode = line->requestedMode;
    refreshCore();
    return 0;
}

} // namespace vqxfrm
