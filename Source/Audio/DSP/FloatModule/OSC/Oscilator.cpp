#include "Oscilator.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

void Oscilator::prepareToPlay (int size, double rate)
{
    if (rate <= 0.0)
    {
        VQX_CHECK_FAILED ("prepareToPlay");
        rate = 44100.0;
    }
    if (size < 1)
    {
        VQX_CHECK_FAILED ("prepareToPlay");
        size = 512;
    }
    blockSize = size;
    sampleRate = rate;
    ramp.setSampleRate (rate);
    for (auto& s : scratch)
        if ((int) s.size() != size)
            s.assign ((size_t) size, 0.0f);
    onPrepared();
}

void Oscilator::processSoundWithRampedGain (float* left, float* right, int n, float gain) noexcept
{
    ramp.setTarget (gain);
    if (n > blockSize)
    {
        VQX_CHECK_FAILED ("processSoundWithRampedGain");
        return;
    }
    process (left, right, n);
    ramp.process (left, right, left, right, n);
}

void WhiteNoiseOSC::process (float* left, float* right, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        a ^= b;
        const std::uint32_t c = a + b;
        left[i] = (float) (scale * (double) (std::int32_t) b);
        right[i] = (float) (scale * (double) (std::int32_t) c);
        a = c ^ a;
        b = a + c;
    }
}

} // namespace vqxfrm
