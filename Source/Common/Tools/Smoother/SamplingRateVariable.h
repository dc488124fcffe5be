#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace vqxfrm
{

// Holds a sample rate and its inverse for a DSP object; the object learns of
// a change through onSampleRateChanged (with the old rate, truncated).
//
// Threads: the owner's audio thread, or its prepare step.
template <typename T>
class SamplingRateVariable
{
public:
    SamplingRateVariable() = default;
    SamplingRateVariable (T rate, T invRate) noexcept : sampleRate (rate), invSampleRate (invRate) {}
    virtual ~SamplingRateVariable() = default;

    virtual bool onSampleRateChanged (int /*oldRate*/) { return true; }

    void setSampleRate (T rate, T invRate)
    {
        const int old = (int) sampleRate;
        sampleRate = rate;
        invSampleRate = invRate;
        onSampleRateChanged (old);
    }

    T getSampleRate() const noexcept { return sampleRate; }
    T getInvSampleRate() const noexcept { return invSampleRate; }

protected:
    T sampleRate { 44100 };
    T invSampleRate { T (1) / T (44100) };
};

// Adds a block size, a channel count and a scratch area of blockSize x
// numChannels elements of U (null while either is below 1). setBufferSize and
// setNumChannels allocate: the owner calls them from its prepare step, never
// while rendering.
template <typename T, typename U>
class SamplingRateAndBufferSizeVariable : public SamplingRateVariable<T>
{
public:
    using SamplingRateVariable<T>::SamplingRateVariable;

    virtual bool onBufferSizeChanged() { return true; }

    void setBufferSize (int n)
    {
        requestedBlockSize = n;
        if (n != blockSize)
        {
            blockSize = n;
            numChannels = std::max (0, numChannels);
            reallocate();
        }
        onBufferSizeChanged();
    }

    void setNumChannels (int c)
    {
        blockSize = std::max (0, requestedBlockSize);
        numChannels = c;
        scratch.reset();
        reallocate();
    }

    int getBlockSize() const noexcept { return blockSize; }
    int getNumChannels() const noexcept { return numChannels; }
    U* getScratch (int channel = 0) noexcept
    {
        return scratch == nullptr ? nullptr : scratch.get() + (std::size_t) channel * (std::size_t) blockSize;
    }

protected:
    void reallocate()
    {
        if (blockSize < 1 || numChannels < 1)
        {
            scratch.reset();
            return;
        }
        scratch.reset (new U[(std::size_t) blockSize * (std::size_t) numChannels]());
    }

    int blockSize = 0;
    int numChannels = 0;
    std::unique_ptr<U[]> scratch;
    int requestedBlockSize = 0;
};

} // namespace vqxfrm
