#pragma once

#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/Common/Tools/Smoother/SignalGate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vqxfrm
{

// The short fade that hides a restart of a swept beat effect (flanger,
// phaser, filter): a change asked for is made at the bottom of a fade-out of
// the effect's signal, which then fades back in. A request made while a fade
// runs joins that fade.
//
// Threads: the owning effect's audio thread; the rate and block-size setters
// (the latter allocates) belong to its prepare step.
class RestartFade
{
public:
    RestartFade (int rate, int blockSize)
    {
        setSampleRate ((float) rate);
        setBufferSize (blockSize);
        open();
    }

    void setSampleRate (float rate) noexcept { gate.setSampleRate (rate, 1.0f / rate); }

    void setBufferSize (int frames)
    {
        const int n = frames > 0 ? frames : 128;
        gate.setBufferSize (n);
        scratch.assign ((size_t) n, 0.0f);
    }

    // Asks for a fade at the next block.
    void request() noexcept { requested = true; }

    // Starts the fade-out now, unless one runs.
    void start() noexcept
    {
        if (running)
            return;
        running = true;
        gate.getGain().setTarget (0.0f);
    }

    // Fully open, nothing asked for (turn-on).
    void open() noexcept
    {
        requested = false;
        running = false;
        gate.getGain().setTarget (1.0f);
        gate.getGain().setValue (1.0f);
    }

    bool isFading() const noexcept { return running; }
    bool isRequested() const noexcept { return requested; }
    int getRampLength() noexcept { return gate.getGain().getLength(); }

    // Runs `process (left, right, n)` over the block in place and fades its
    // output; at the bottom of a fade calls `atBottom()` before fading back in.
    template <typename Process, typename AtBottom>
    void run (float* left, float* right, int n, Process&& process, AtBottom&& atBottom) noexcept
    {
        if (running)
            requested = false;
        else if (requested)
        {
            requested = false;
            start();
        }
        while (running && n > 0)
        {
            auto& g = gate.getGain();
            const int chunk = std::min (n, std::max (1, g.isRamping() ? g.getRemaining() : n));
            process (left, right, chunk);
            fade (left, right, chunk);
            left += chunk;
            right += chunk;
            n -= chunk;
            if (! g.isRamping() && std::abs (g.getCurrent()) < kFloatEpsilon)
            {
                running = false;
                g.setTarget (1.0f);
                atBottom();
            }
        }
        if (n > 0)
        {
            process (left, right, n);
            fade (left, right, n);
        }
    }

private:
    void fade (float* left, float* right, int n) noexcept
    {
        if (gate.getState() == SignalGate::State::invalid)
        {
            std::fill (left, left + n, 0.0f);
            std::fill (right, right + n, 0.0f);
            return;
        }
        gate.getGain().applyGain<float> (left, right, scratch.data(), n);
    }

    SignalGate gate;
    std::vector<float> scratch;
    bool requested = false;
    bool running = false;
};

} // namespace vqxfrm
