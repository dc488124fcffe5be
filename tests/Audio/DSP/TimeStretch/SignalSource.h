/*
 * Serves test audio from memory through the stereo source interface, so a stretch engine can run
 * on a known signal. A mono signal goes in with both channels equal, the engine pulls frames by
 * position, and the left channel of its output is taken back out for measuring.
 */
#pragma once

#include "Source/Audio/AudioSource/IStereoAudioSource.h"
#include "Source/Audio/AudioSource/reader/AbstractReader.h"

#include <vector>

namespace stretchtest
{

// A source over stereo frames held in memory; everything is ready unless a
// test says otherwise. Holders keep it through counted references, so it is
// created with new and ends through deleteAsync.
class SignalSource : public vqxfrm::IStereoAudioSource
{
public:
    explicit SignalSource (std::vector<vqxfrm::Float2> framesIn)
        : vqxfrm::IStereoAudioSource (true), frames (std::move (framesIn))
    {
    }

    static SignalSource* fromMono (const std::vector<float>& mono)
    {
        std::vector<vqxfrm::Float2> frames;
        frames.reserve (mono.size());
        for (auto s : mono)
            frames.emplace_back (s, s);
        return new SignalSource (std::move (frames));
    }

    int readSimply (vqxfrm::Float2* dest, int start, int count, bool backward) override
    {
        const int length = (int) frames.size();
        // Positions outside the vector yield a default Float2: with 4 frames, start 3 and count 3
        // give frame 3, then two defaults.
        for (int i = 0; i < count; ++i)
            dest[i] = (start + i >= 0 && start + i < length) ? frames[(std::size_t) (start + i)] : vqxfrm::Float2();
        // Frames are written in ascending order either way; backward changes only the returned
        // position, which isn't clamped to the length.
        return backward ? start : start + count;
    }

    juce::Range<int> getBufferedRange() override { return { 0, (int) frames.size() }; }
    void getBufferedRanges (juce::SparseSet<int>& ranges) override { ranges.addRange ({ 0, (int) frames.size() }); }
    int getLength() override { return (int) frames.size(); }
    int getSamplingRate() override { return 44100; }
    bool isReady (int, bool) override { return ready; }
    bool isReadyToRead (int, bool) override { return ready; }
    vqxfrm::RefCountedObjExPtr<vqxfrm::AbstractReader> getReader() override { return {}; }
    bool load (const juce::String&, vqxfrm::AudioReaderFactory*, vqxfrm::IAudioSourceListener*) override { return false; }

    std::vector<vqxfrm::Float2> frames;
    // Clearing this turns both ready queries false, but readSimply doesn't consult it.
    bool ready = true;
};

inline std::vector<float> leftOf (const std::vector<vqxfrm::Float2>& frames, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    std::vector<float> out;
    // Capping at the size lets the default reach the end; a start beyond it gives an empty vector.
    for (std::size_t i = from; i < std::min (to, frames.size()); ++i)
        out.push_back (frames[i].left);
    return out;
}

} // namespace stretchtest
