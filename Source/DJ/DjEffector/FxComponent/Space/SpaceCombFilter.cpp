/*
 * Runs a comb whose low-pass sits inside the feedback loop, so each pass round the line loses more
 * treble. The buffer is worked in pieces: read the line, add it through the gliding feedback,
 * damp, then write back. The damped result is both the output and what the line stores. The
 * block-size hook grows the scratch buffers, whose size limits a piece.
 */
#include "SpaceCombFilter.h"
#include "SpaceLinePieces.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NumericDefaults.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

SpaceCombFilter::SpaceCombFilter (int samplingRate, int blockSizeIn)
    : SamplingRateAndBufferSizeVariable<float, float> ((float) rateOrDefault (samplingRate),
                                                       1.0f / (float) rateOrDefault (samplingRate)),
      delay (rateOrDefault (samplingRate), std::max (blockSizeIn, 1), kMaxDelayMs),
      damping (rateOrDefault (samplingRate)),
      appliedFeedback (10.0f / 3.0f, (float) rateOrDefault (samplingRate))
{
    setNumChannels (3);
    setBufferSize (std::max (blockSizeIn, 1));
}

bool SpaceCombFilter::onSampleRateChanged (int)
{
    delay.setSampleRate (sampleRate, invSampleRate);
    damping.setSampleRate ((int) sampleRate);
    appliedFeedback.setSampleRate (sampleRate, invSampleRate);
    return true;
}

bool SpaceCombFilter::onBufferSizeChanged()
{
    delay.setBufferSize (blockSize);
    if ((int) delayed.size() < blockSize)
        delayed.assign ((size_t) blockSize, 0.0f);
    // This grows together with delayed, so a piece limited by delayed.size() fits both buffers.
    if ((int) feedbacks.size() < blockSize)
        feedbacks.assign ((size_t) blockSize, 0.0f);
    return true;
}

void SpaceCombFilter::setLPFCutoffFrequency (float hz) noexcept
{
    const float nyquist = (float) (int) sampleRate * 0.5f;
    // Written as a negated test so that NaN is refused too.
    if (! (hz > 0.0f && (hz < nyquist || std::abs (hz - nyquist) < 1.1920929e-7f)))
    {
        VQX_CHECK_FAILED ("setLPFCutoffFrequency");
        return;
    }
    // An accepted 3 Hz is raised to 5 Hz here.
    damping.cutoff = std::max (std::min (hz, sampleRate * 0.5f), 5.0f);
    damping.calculateCoefficients();
}

void SpaceCombFilter::processFilter (float* x, int n) noexcept
{
    // Only the target is set here; the ramp itself carries on across pieces and calls.
    appliedFeedback.setTarget (feedback);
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
        appliedFeedback.process (feedbacks.data(), k);
        for (int i = 0; i < k; ++i)
            p[i] += feedbacks[(size_t) i] * delayed[(size_t) i];
        damping.process (p, nullptr, p, nullptr, k);
        delay.write (p, k);
        done += k;
    }
}

} // namespace vqxfrm
