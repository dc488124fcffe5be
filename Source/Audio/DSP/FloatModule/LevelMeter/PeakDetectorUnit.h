#pragma once

#include "PeakData.h"

#include "Source/Audio/AudioGraph/GraphNodeRenderer.h"
#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"

#include <atomic>
#include <vector>

namespace vqxfrm
{

class IPeakDetector
{
public:
    virtual ~IPeakDetector() = default;
    virtual void addPeakData (PeakData* data, int channel) = 0;
    virtual void removePeakData (PeakData* data) = 0;
};

// A graph node that finds, block by block, the largest absolute sample of
// each channel and publishes it in the PeakData records attached to it.
//
// Records are added and removed through tasks that the audio thread takes at
// the start of a block, when it gets the task lock without waiting. Consumed
// task objects are never freed on the audio thread: they wait in a list that
// the next caller of addPeakData, removePeakData or releaseConsumedTasks
// frees (any thread but the audio thread), and the destructor frees the rest.
//
// Threads: processBlock on the audio thread; prepareToPlay on the control
// thread (the new rate reaches the records at the next block);
// addPeakData, removePeakData, removeAndDisposePeakData and
// releaseConsumedTasks on any other thread.
class PeakDetectorUnit : public IAudioProcessUnit, public IPeakDetector, public GraphNodeRenderer::ChannelProcessor
{
public:
    // Records per channel the audio thread can list without allocating; an
    // add beyond it is dropped (that record then reads no new peaks).
    static constexpr int kMaxRecordsPerChannel = 64;

    explicit PeakDetectorUnit (int numChannels = 2);
    ~PeakDetectorUnit() override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // A graph's render calls this directly; the channels are only read.
    void processChannels (float* const* channels, int numChannels, int numSamples) override
    {
        analyse (channels, numChannels, numSamples);
    }
    bool writesOutputChannelsOnly() const noexcept override { return true; }

    void addPeakData (PeakData* data, int channel) override;
    void removePeakData (PeakData* data) override;

    // Removes the record at the next block and deletes it once that block has
    // been processed (when the consumed task is freed), so a detector that
    // outlives the record's owner never reads freed memory.
    void removeAndDisposePeakData (PeakData* data);

    // Frees the tasks the audio thread has consumed.
    void releaseConsumedTasks();

    int getNumMeteredChannels() const noexcept { return numChannels; }
    int getSampleRate() const noexcept { return sampleRate.load (std::memory_order_relaxed); }

    // Runs the block analysis on raw channels (the graph node's processBlock
    // calls it); audio thread.
    void analyse (const float* const* channels, int channelCount, int numSamples) noexcept;
    // What analyse does with `channelCount` channels of `numSamples` zeros
    // (of either sign), without reading them; audio thread.
    void analyseSilence (int channelCount, int numSamples) noexcept;

private:
    struct PeakDataTask
    {
        enum Kind { add, remove };
        Kind kind;
        PeakData* data;
        int channel;
        bool disposeData;   // the task owns `data` and deletes it when freed
    };

    void queue (PeakDataTask* task);
    void processTasks() noexcept;
    // A block's largest magnitude `m` on `channel`, first found `position`
    // samples into its `n`, into the channel's records, which are published.
    void recordPeak (int channel, float m, int position, int n) noexcept;
    void applyRate (int rate) noexcept;
    static void freeTask (PeakDataTask* task);

    // Relaxed: a plain value; the audio thread picks a new one up through
    // `ratePending` (release/acquire pair).
    std::atomic<int> sampleRate { 48000 };
    std::atomic<bool> ratePending { false };
    const int numChannels;
    std::vector<std::vector<PeakData*>> lists;   // audio thread only
    std::vector<PeakDataTask*> pending;           // under taskLock
    std::vector<PeakDataTask*> consumed;          // under taskLock
    WordSpinLock taskLock;
};

} // namespace vqxfrm
