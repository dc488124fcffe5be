#pragma once

#include "FxTestSupport.h"

#include "Source/Audio/Messaging/AudioThreadCallbacker.h"

#include <memory>
#include <vector>

namespace fxtest
{

// Both channels of what a rig rendered.
struct RenderedStereo
{
    std::vector<float> left, right;
};

// One of the system's effect units (pad, transition, multi, colour) driven
// block by block on the test thread, its BPM manager run before each block.
// Blocks go in at the master insert position by default, where every effect
// runs whatever its own position.
template <typename Unit>
struct FxUnitRig
{
    template <typename... Extra>
    explicit FxUnitRig (Extra... extra) : callbacker (65536)
    {
        callbacker.stopTimer();
        unit = std::make_unique<Unit> (&callbacker, nullptr, extra...);
    }

    using Stereo = RenderedStereo;

    // Renders n frames of the input (silence past its end; the right channel
    // as the left) in blocks of `block` at insert position `position`.
    Stereo render (long long n, const std::vector<float>& input = {}, int block = 512,
                   int position = vqxfrm::kMasterInsertPosition)
    {
        Stereo out { std::vector<float> ((size_t) n), std::vector<float> ((size_t) n) };
        std::vector<float> l ((size_t) block), r ((size_t) block);
        for (long long done = 0; done < n;)
        {
            const int count = (int) std::min<long long> (block, n - done);
            for (int i = 0; i < count; ++i)
            {
                const size_t at = (size_t) (done + i);
                l[(size_t) i] = r[(size_t) i] = at < input.size() ? input[at] : 0.0f;
            }
            runBlock (*unit, l.data(), r.data(), count, position);
            std::copy (l.begin(), l.begin() + count, out.left.begin() + done);
            std::copy (r.begin(), r.begin() + count, out.right.begin() + done);
            done += count;
        }
        return out;
    }

    // Sets the clock's tempo and renders a block so the clock runs at it.
    void setTempo (double bpm)
    {
        unit->getBpmManager()->setBpm (bpm);
        render (512);
    }

    // Selects a type on a layer and renders two blocks so it is switched in
    // (after the old effect's fade).
    vqxfrm::EffectBase* select (int layer, int type)
    {
        unit->selectEffect (type, layer);
        render (1024);
        return unit->getLayer (layer)->getRunningEffect();
    }

    template <typename Layer>
    Layer& layer (int index)
    {
        return *static_cast<Layer*> (unit->getLayer (index));
    }

    float parameter (int layer, int index)
    {
        float value = -1.0f;
        if (auto* effect = unit->getLayer (layer)->getRunningEffect())
            effect->getParameter (index, &value);
        return value;
    }

    vqxfrm::AudioThreadCallbacker callbacker;
    std::unique_ptr<Unit> unit;
};

} // namespace fxtest
