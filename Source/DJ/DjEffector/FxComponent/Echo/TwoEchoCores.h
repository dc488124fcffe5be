#pragma once

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace vqxfrm
{

// The pair of echo cores of a colour echo (core A on the left of the knob,
// core B on the right), each with its own copy of the input, run piece by
// piece within a block and switched together.
//
// Threads: as the effect that holds it; setBufferSize allocates (prepare
// step).
template <typename Core>
struct TwoEchoCores
{
    TwoEchoCores (int rate, int block) : a (rate, block), b (rate, block) { setScratch (block); }

    // Copies the block's input for both cores; answers the frames taken
    // (at most the block size).
    int takeInput (const float* left, const float* right, int n)
    {
        n = std::min (n, (int) aLeft.size());
        std::copy (left, left + n, aLeft.begin());
        std::copy (right, right + n, aRight.begin());
        std::copy (left, left + n, bLeft.begin());
        std::copy (right, right + n, bRight.begin());
        return n;
    }

    // Runs both cores over the frames [done, done + piece) of their copies.
    void process (int done, int piece)
    {
        a.offset = b.offset = done;
        a.process (aLeft.data() + done, aRight.data() + done, piece);
        b.process (bLeft.data() + done, bRight.data() + done, piece);
    }

    void setSamplingRate (int rate)
    {
        a.setSamplingRate (rate);
        b.setSamplingRate (rate);
    }

    void setBufferSize (int block)
    {
        a.setBufferSize (block);
        b.setBufferSize (block);
        setScratch (block);
    }

    void activate()
    {
        a.activate (true, 1.0f);
        b.activate (true, 1.0f);
    }

    void deactivate()
    {
        a.deactivate (1.0f);
        b.deactivate (1.0f);
    }

    void turnOn()
    {
        a.turnOn (0.0f);
        b.turnOn (0.0f);
    }

    void turnOff()
    {
        a.turnOff();
        b.turnOff();
    }

    Core a, b;
    std::vector<float> aLeft, aRight, bLeft, bRight;

private:
    void setScratch (int block)
    {
        for (auto* v : { &aLeft, &aRight, &bLeft, &bRight })
            v->assign ((size_t) block, 0.0f);
    }
};

} // namespace vqxfrm
