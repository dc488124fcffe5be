/*
 * A stereo all-pass with one delay line per channel, processed in place. Delays are kept in
 * milliseconds and turned into samples for the current rate, and the read heads are set from the
 * write positions. A reset leaves the line memory in place: the following process calls output
 * silence and push zeros until the clearing time has passed, then let the signal in.
 */
#include "ReverbAllPassFilter.h"

#include <algorithm>

namespace vqxfrm
{

ReverbAllPassFilter::ReverbAllPassFilter (int samplingRate, int blockSizeIn)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) samplingRate, 1.0f / (float) std::max (samplingRate, 1))
{
    // Room for about 100 ms per channel, which bounds the usable delay.
    const int frames = (int) ((float) samplingRate * 0.1f);
    for (auto& l : line)
        l.resize (frames);
    clearLength = (int) (kClearTimeMs * 0.001f * (float) (int) sampleRate);
    setNumChannels (8);
    setBufferSize (std::max (blockSizeIn, 1));
}

// Needed after any change of delay or write index. In process both heads advance one frame per
// sample, so the distance then holds by itself.
void ReverbAllPassFilter::placeReadHeads() noexcept
{
    for (int c = 0; c < 2; ++c)
        readPosition[c] = line[c].positionBehind ((double) delaySamples[c]);
}

void ReverbAllPassFilter::setDelayAndGain (float msL, float msR, float gL, float gR) noexcept
{
    delayTimeMs[0] = msL;
    delayTimeMs[1] = msR;
    for (int c = 0; c < 2; ++c)
        delaySamples[c] = (float) ((double) delayTimeMs[c] * (double) sampleRate / 1000.0);
    placeReadHeads();
    // Opposite signs with equal size make the magnitude response flat; changing one gain alone
    // would colour the sound.
    feedForwardGain[0] = -gL;
    feedForwardGain[1] = -gR;
    feedbackGain[0] = gL;
    feedbackGain[1] = gR;
}

void ReverbAllPassFilter::reset() noexcept
{
    for (auto& l : line)
        l.writeIndex = 0;
    placeReadHeads();
    clearState = 1;
    clearCount = 0;
}

void ReverbAllPassFilter::process (float* left, float* right, int n) noexcept
{
    if (n < 1)
        return;
    // No chunk is longer than the shorter delay, so its reads reach back to frames from before the
    // chunk.
    const int longest = std::min ((int) delaySamples[0], (int) delaySamples[1]);
    if (longest < 1)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
        return;
    }
    float* io[2] = { left, right };
    for (int done = 0; done < n;)
    {
        const int chunk = std::min (longest, n - done);
        bool silent = false;
        const bool clearing = clearState == 1;
        if (clearing)
        {
            clearCount += chunk;
            // The chunk that reaches the limit already takes signal. With a limit of 100 and
            // chunks of 40, the first two are silent and the third is not.
            if (clearCount >= clearLength)
                clearState = 0;
            silent = clearState == 1;
        }
        for (int c = 0; c < 2; ++c)
        {
            float* x = io[c] + done;
            auto& l = line[c];
            double p = readPosition[c];
            const float g = feedbackGain[c], ff = feedForwardGain[c];
            for (int i = 0; i < chunk; ++i)
            {
                // Old line content is ignored while clearing. This loses nothing in the last
                // clearing chunk, as its own input cannot return within it.
                const float d = clearing ? 0.0f : l.readAt (p, interpolate);
                p = l.wrap (p + 1.0);
                const float y = ff * x[i] + d;
                // With g = 0.5, an input of 1 on an empty line gives y = -0.5 and stores 0.75,
                // which comes out one delay later.
                const float w = x[i] + g * y;
                if (silent)
                {
                    x[i] = 0.0f;
                    l.push (0.0f);
                }
                else
                {
                    x[i] = y;
                    l.push (w);
                }
            }
            readPosition[c] = p;
        }
        done += chunk;
    }
}

bool ReverbAllPassFilter::onSampleRateChanged (int)
{
    const int frames = (int) (sampleRate * 0.1f);
    for (auto& l : line)
        l.resize (frames);
    // Recomputed from the stored milliseconds, so the delay lasts equally long at the new rate;
    // the heads must be placed after this.
    for (int c = 0; c < 2; ++c)
        delaySamples[c] = (float) ((double) delayTimeMs[c] * (double) sampleRate / 1000.0);
    placeReadHeads();
    clearState = 1;
    clearCount = 0;
    clearLength = (int) (kClearTimeMs * 0.001f * sampleRate);
    return true;
}

bool ReverbAllPassFilter::onBufferSizeChanged()
{
    // Processing works in the caller's buffers, so nothing here depends on the block size.
    return true;
}

} // namespace vqxfrm
