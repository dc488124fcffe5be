#pragma once

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/DJ/DjEffector/EffectBase.h"

#include <functional>
#include <memory>
#include <vector>

namespace fxtest
{

// A release effect driven as the release layer drives it: a 9000 ms input
// ring written with each block before the effect runs on it, the effect
// activated at once and turned on or off before a block.
struct ReleaseFxRig
{
    static constexpr int kRingFrames = 9 * 44100;

    using Make = std::function<vqxfrm::EffectBase* (vqxfrm::RingBuffer* inputRing)>;

    explicit ReleaseFxRig (const Make& make) : ring (2 * kRingFrames, 512), effect (make (&ring))
    {
        effect->activate (false, 1.0f);
    }

    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Renders frames [frame, frame + n) of the input (left and right by
    // frame number) in blocks of `block`; `eachBlock` runs after each block.
    Stereo render (long long n, int block, const std::function<float (long long)>& left,
                   const std::function<float (long long)>& right,
                   const std::function<void (long long start, int frames)>& eachBlock = {})
    {
        Stereo out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
        std::vector<float> l ((size_t) block), r ((size_t) block);
        for (long long done = 0; done < n;)
        {
            const int count = (int) std::min<long long> (block, n - done);
            for (int i = 0; i < count; ++i)
            {
                l[(size_t) i] = left (frame + i);
                r[(size_t) i] = right (frame + i);
            }
            ring.write (l.data(), r.data(), count);
            effect->process (l.data(), r.data(), count);
            std::copy (l.begin(), l.begin() + count, out.left.begin() + done);
            std::copy (r.begin(), r.begin() + count, out.right.begin() + done);
            if (eachBlock)
                eachBlock (frame, count);
            frame += count;
            done += count;
        }
        return out;
    }

    vqxfrm::RingBuffer ring;
    std::unique_ptr<vqxfrm::EffectBase> effect;
    long long frame = 0;
};

} // namespace fxtest
