#pragma once

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Common/Tools/Smoother/GainRamp.h"

#include <memory>

namespace vqxfrm
{

class BPMManager;

// A deck's node in the DJ system's graph: renders the deck and adds the
// node's input signal (the device input routed to it) behind it, each
// through a 3.3 ms gain ramp. Muted silences both; thru (not muted) fades
// the deck out and the input in; otherwise the deck plays and the input is
// silent.
//
// Threads: construction and the flags' writers on the message thread;
// prepareToPlay with rendering stopped; processBlock on the audio thread,
// where it never allocates: a block longer than the prepared size is
// rendered in prepared-size pieces.
class TessaloomDjPlayerUnit : public IAudioProcessUnit
{
public:
    static constexpr float kRampMs = 3.3f;

    // Owns `deck`; the BPM manager is the pre-render caller's.
    TessaloomDjPlayerUnit (std::unique_ptr<IAudioProcessUnit> deck, BPMManager* bpmManager);
    ~TessaloomDjPlayerUnit() override;

    const juce::String getName() const override { return "TessaloomDjPlayerUnit"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void setMuted (bool on) noexcept { muted.store (on, std::memory_order_relaxed); }
    bool isMuted() const noexcept { return muted.load (std::memory_order_relaxed); }
    void setThru (bool on) noexcept { thru.store (on, std::memory_order_relaxed); }
    bool isThru() const noexcept { return thru.load (std::memory_order_relaxed); }

    IAudioProcessUnit* getDeckProcessor() const noexcept { return deck.get(); }
    BPMManager* getBpmManager() const noexcept { return bpmManager; }
    int getRampLength() const noexcept { return outputRamp.getLength(); }

    // The deck's tempo-master face.
    operator ISyncMaster*() override { return deck != nullptr ? static_cast<ISyncMaster*> (*deck) : nullptr; }

private:
    void renderSlice (juce::AudioBuffer<float>& buffer, int start, int frames, juce::MidiBuffer& midi) noexcept;

    std::atomic<bool> muted { false };
    std::atomic<bool> thru { false };
    std::unique_ptr<IAudioProcessUnit> deck;
    juce::AudioBuffer<float> dry;
    GainRamp outputRamp { kRampMs };
    GainRamp thruRamp { kRampMs };
    BPMManager* bpmManager = nullptr;
};

} // namespace vqxfrm
