#pragma once

#include "DirectFxSupport.h"
#include "FxTestSupport.h"

#include "tests/support/Signals.h"

#include <cmath>
#include <functional>
#include <vector>

namespace fxtest
{

// One unit with one layer whose only effect type is built by `make` as the
// beat layers build theirs (output high-pass on at 30 Hz unless asked not
// to). Renders stereo blocks of any length and keeps the frame count, so a
// test can tell where the clock's beats fall (at 120 BPM beat k of the clock
// is frame 22050 k).
struct BeatFxRig
{
    using Make = std::function<vqxfrm::EffectBase* (int rate, int frames, vqxfrm::RingBuffer* ring)>;

    explicit BeatFxRig (Make makeIn, int ringMs = 0, bool highPass = true)
        : make (std::move (makeIn)), callbacker (65536),
          unit (&callbacker, 1, ringMs, 1, [this, highPass] (int, int rate, int frames) -> vqxfrm::EffectBase* {
              auto* e = make (rate, frames, unit.getLayer (0)->getRingBuffer());
              e->outputHighPassCutoffHz = 30.0f;
              e->outputHighPassEnabled = highPass;
              return e;
          })
    {
        callbacker.stopTimer();
    }

    struct Stereo
    {
        std::vector<float> left, right;
    };

    // Renders n frames of the input (silence past its end; `right` empty
    // means the same as the left) in blocks of `block`.
    Stereo render (long long n, const std::vector<float>& left = {}, const std::vector<float>& right = {},
                   int block = 512)
    {
        Stereo out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
        std::vector<float> l ((size_t) block), r ((size_t) block);
        const auto& rightIn = right.empty() ? left : right;
        for (long long done = 0; done < n;)
        {
            const int count = (int) std::min<long long> (block, n - done);
            for (int i = 0; i < count; ++i)
            {
                const size_t at = (size_t) (done + i);
                l[(size_t) i] = at < left.size() ? left[at] : 0.0f;
                r[(size_t) i] = at < rightIn.size() ? rightIn[at] : 0.0f;
            }
            runBlock (unit, l.data(), r.data(), count);
            std::copy (l.begin(), l.begin() + count, out.left.begin() + done);
            std::copy (r.begin(), r.begin() + count, out.right.begin() + done);
            done += count;
        }
        frame += n;
        return out;
    }

    // Selects the effect at a length and tempo (standing by after this).
    void select (vqxfrm::BeatFraction beats, double bpm = 120.0, int block = 512)
    {
        unit.getBpmManager()->setBpm (bpm);
        unit.setBeat (0, beats);
        unit.selectEffect (0, 0);
        render (block, {}, {}, block);
    }

    // Turns the effect on and renders (the input continuing from `input`
    // at the rig's frame count) until the layer reports it on. Returns the
    // rendered output.
    Stereo turnOn (int block = 512, const std::function<float (long long)>& input = {})
    {
        onBlockStart = -1;
        unit.turnOn (0);
        Stereo all;
        for (int i = 0; i < 4000 && ! unit.isOn (0); ++i)
        {
            std::vector<float> in ((size_t) block, 0.0f);
            if (input)
                for (int k = 0; k < block; ++k)
                    in[(size_t) k] = input (frame + k);
            const long long start = frame;
            auto out = render (block, in, {}, block);
            if (onBlockStart < 0 && effect() != nullptr && effect()->getState() == vqxfrm::EffectBase::on)
                onBlockStart = start;
            all.left.insert (all.left.end(), out.left.begin(), out.left.end());
            all.right.insert (all.right.end(), out.right.begin(), out.right.end());
        }
        return all;
    }

    vqxfrm::EffectBase* effect() const { return unit.getLayer (0)->getRunningEffect(); }
    vqxfrm::FxQuantizeManager& quantizer() { return unit.getLayer (0)->getQuantizeManager(); }

    Make make;
    vqxfrm::AudioThreadCallbacker callbacker;
    TestUnit unit;
    long long frame = 0;
    // The first frame of the block in which the effect was turned on.
    long long onBlockStart = -1;
};

// Deterministic white noise in -amplitude .. amplitude.
inline std::vector<float> noise (size_t n, float amplitude = 0.5f, unsigned seed = 12345u)
{
    std::vector<float> out (n);
    for (auto& x : out)
    {
        seed = seed * 1664525u + 1013904223u;
        x = amplitude * ((float) (seed >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

} // namespace fxtest
