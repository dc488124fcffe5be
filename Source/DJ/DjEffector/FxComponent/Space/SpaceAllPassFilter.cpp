/*
 * Runs a feedback delay stage in place, in pieces that the delay line and the scratch buffer can
 * both serve. Each piece reads the old line content, writes the feedback sum back, then forms the
 * output from the two. The rate and block-size hooks keep the line, the fade and the scratch
 * buffer matched to the base class.
 */
#include "SpaceAllPassFilter.h"
#include "SpaceLinePieces.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

SpaceAllPassFilter::SpaceAllPassFilter (int samplingRate, int blockSizeIn)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rateOrDefault (samplingRate),
                                                       1.0f / (float) rateOrDefault (samplingRate)),
      delay (rateOrDefault (samplingRate), std::max (blockSizeIn, 1), kMaxDelayMs)
{
    setNumChannels (3);
    setBufferSize (std::max (blockSizeIn, 1));
    setFadeLength();
}

void SpaceAllPassFilter::setFadeLength() noexcept
{
    // At 44.1 kHz 29.4 frames truncate to 29, and the ramp time is derived from that whole count.
    const int frames = std::max (1, (int) (sampleRate * kFadeSeconds));
    delay.getGate().getGain().setRampTime ((float) frames * 1000.0f / sampleRate);
}

bool SpaceAllPassFilter::onSampleRateChanged (int)
{
    delay.setSampleRate (sampleRate, invSampleRate);
    setFadeLength();
    return true;
}

bool SpaceAllPassFilter::onBufferSizeChanged()
{
    delay.setBufferSize (blockSize);
    if ((int) delayed.size() < blockSize)
        delayed.assign ((size_t) blockSize, 0.0f);
    return true;
}

void SpaceAllPassFilter::processFilter (float* x, int n) noexcept
{
    for (int done = 0; done < n;)
    {
        const int k = std::min (spacefx::pieceLength (delay, n - done), (int) delayed.size());
        if (k < 1)
        {
            VQX_CHECK_FAILED ("processFilter");
            std::fill (x + done, x + n, 0.0f);
            return;
        }
        float* p = x + done;
        delay.read (delayed.data(), k);
        // The line must store w, so the output is formed only after the write. With forward 1 and
        // backward -0.8, an impulse of 1 leaves as 1 and, one delay later, as -0.8 + 1 = 0.2.
        for (int i = 0; i < k; ++i)
            p[i] += backwardGain * delayed[(size_t) i];
        delay.write (p, k);
        for (int i = 0; i < k; ++i)
            p[i] = forwardGain * p[i] + delayed[(size_t) i];
        done += k;
    }
}

} // namespace vqxfrm
