#pragma once

#include "Source/Audio/AudioSource/IStereoAudioSource.h"
#include "Source/Audio/AudioSource/reader/AbstractReader.h"

#include <atomic>
#include <utility>
#include <vector>

namespace pagingtest
{

// Makes an object fail the liveness test as a destroyed one would, while its
// storage and type stay valid (the word is the only member of the base).
inline void killLivenessWord (vqxfrm::ExistenceConfirmable* object)
{
    *reinterpret_cast<volatile std::uint32_t*> (object) = 0;
}

// A source over frames held in memory whose frame i reads (i, -i): tests see
// at once which frame landed where. Everything is ready unless a test says
// otherwise.
class MemoryAudioSource : public vqxfrm::IStereoAudioSource
{
public:
    explicit MemoryAudioSource (int lengthIn, std::atomic<int>* destroyedIn = nullptr, bool noPrepare = true)
        : vqxfrm::IStereoAudioSource (noPrepare), length (lengthIn), destroyed (destroyedIn)
    {
    }

    ~MemoryAudioSource() override
    {
        if (destroyed != nullptr)
            ++*destroyed;
    }

    static vqxfrm::Float2 frameAt (int index) { return { float (index), -float (index) }; }

    int readSimply (vqxfrm::Float2* dest, int start, int count, bool backward) override
    {
        for (int i = 0; i < count; ++i)
            dest[i] = (start + i >= 0 && start + i < length) ? frameAt (start + i) + vqxfrm::Float2 (offset, 0.0f)
                                                             : vqxfrm::Float2();
        return backward ? start : start + count;
    }

    bool setSamplingRate (int rate) override
    {
        lastRateSet = rate;
        return true;
    }

    juce::Range<int> getBufferedRange() override { return { 0, length }; }
    void getBufferedRanges (juce::SparseSet<int>& ranges) override { ranges.addRange ({ 0, length }); }
    int getLength() override { return length; }
    int getSamplingRate() override { return 44100; }
    bool isReady (int position, bool) override { return ready && position >= notReadyBelow; }
    bool isReadyToRead (int, bool) override { return true; }
    void prepareSpecifiedPos (int position, bool, int, int) override { lastPrepared = position; ++prepareCount; }
    // Reports (once) the missed read a test set, as a paging source reports
    // a block whose pages were not there.
    bool didFailedToRead() override { return std::exchange (failedRead, false); }
    vqxfrm::AbstractReaderPtr getReader() override { return {}; }
    bool load (const juce::String&, vqxfrm::AudioReaderFactory*, vqxfrm::IAudioSourceListener*) override { return false; }

    int length;
    float offset = 0.0f; // added to the left lane, to tell sources apart
    int lastRateSet = 0;
    bool ready = true;
    int notReadyBelow = INT32_MIN;
    bool failedRead = false;
    int lastPrepared = -1;
    int prepareCount = 0;
    std::atomic<int>* destroyed;
};

} // namespace pagingtest
