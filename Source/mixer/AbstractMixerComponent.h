#pragma once

#include <atomic>

namespace vqxfrm
{

// One block as a mixer component sees it: the node's own channels, processed
// in place.
struct MixerBlock
{
    float* const* channels = nullptr;
    int numChannels = 0;
    int numSamples = 0;
};

// Strip identities carried by components, insert points and attached effect
// units.
enum StripIdentity : int
{
    kSamplerStrip = -3,
    kMasterStrip = -4,
    kUnassignedStrip = -5
};

// Base of every gain stage, tone control and envelope component of the mixer
// strips. A component is driven by its graph node: the node stores the rate
// (or block size) in the fields below and then calls setSampleRate (or
// setBlockSize), and hands each block to process.
//
// Results: 0 done, 2 not supported, 3 bad argument.
//
// Threads: process on the audio thread. setParameter and the mixer's direct
// writes come from the control thread (the message thread) as single-word
// relaxed stores that the next block picks up; every audible change is
// smoothed by the component's gain ramps. setSampleRate and setBlockSize run
// from the node's prepare step, with rendering stopped.
class AbstractMixerComponent
{
public:
    static constexpr int kDone = 0;
    static constexpr int kNotSupported = 2;
    static constexpr int kBadArgument = 3;

    virtual ~AbstractMixerComponent() = default;

    virtual int process (const MixerBlock& block) = 0;
    virtual int processStereo (float* /*left*/, float* /*right*/, int /*numSamples*/) { return kNotSupported; }
    virtual int setParameter (int index, float value) = 0;
    virtual int getNumParameters() = 0;
    virtual float getParameter (int index) = 0;
    virtual float getParameterMax (int index) = 0;
    virtual float getParameterMin (int index) = 0;
    virtual int setSampleRate() { return kDone; }
    virtual int setBlockSize() { return kDone; }
    // True when process writes only the component's output channels and
    // leaves the input channels past them as they were (a meter writes
    // nothing): its node's graph may then hand it other nodes' memory.
    virtual bool onlyReadsInputsPastOutputs() const noexcept { return false; }
    // True when process on a block whose channels are all +0.0 would leave
    // every channel +0.0 and change nothing but what takeSilence does for
    // its numSamples frames: the strip may then skip the block. Off unless
    // the component proves it (audio thread).
    virtual bool restsOnSilence() const noexcept { return false; }
    virtual void takeSilence (int /*numSamples*/) noexcept {}

    double sampleRate = 44100.0;
    int blockSize = 512;
    int identity = kUnassignedStrip;
};

// A float written by the control thread and read by the audio thread; a
// relaxed single-word store is all the mixer needs (the value is smoothed).
struct SharedFloat
{
    explicit SharedFloat (float v = 0.0f) noexcept : value (v) {}
    float get() const noexcept { return value.load (std::memory_order_relaxed); }
    void set (float v) noexcept { value.store (v, std::memory_order_relaxed); }
    std::atomic<float> value;
};

struct SharedInt
{
    explicit SharedInt (int v = 0) noexcept : value (v) {}
    int get() const noexcept { return value.load (std::memory_order_relaxed); }
    void set (int v) noexcept { value.store (v, std::memory_order_relaxed); }
    std::atomic<int> value;
};

} // namespace vqxfrm
