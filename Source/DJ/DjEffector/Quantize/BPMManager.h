#pragma once

#include "ListenerSlots.h"
#include "TapBPMDetector.h"

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/Audio/Sync/ClockGen/FlexibleClockGenerator.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace vqxfrm
{

class ISyncMaster;

// The beat clock and tempo of one effect unit: an engine client (run once
// per block before the units that read it) owning a flexible clock that
// follows a master (a deck's sync object) or runs free at a tempo from a tap
// detector or an automatic detector. The unit's quantise managers read the
// clock and are told of tapped tempos at once on the audio thread; other
// listeners hear of tempo changes on the message thread.
//
// Threads: processBlock, the quantise listeners' calls, getBeatPosition on
// the audio thread. setBpm, setSource, setMaster, listener registration and
// destruction on the message thread (the owner's); getClockBpm and the
// getters from any thread. Listener notifications posted from the audio
// thread run on the message thread and skip a manager or listener that has
// gone (or was removed) since.
class BPMManager : public IAudioProcessUnit,
                   public FlexibleClockGenerator::Listener,
                   public AutoBPMDetectorUnit::Listener,
                   public TapBPMDetector::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onTapBpmApplied (BPMManager* manager) = 0;
        virtual void onBPMChanged (BPMManager* manager) = 0;
    };

    enum Source : int
    {
        clockSource = 0,
        tapSource = 1,
        detectorSource = 2
    };

    // A time signature: numerator in the low 16 bits, denominator in the high.
    struct TimeSignature
    {
        std::uint16_t numerator = 4, denominator = 4;
    };

    static constexpr double kMinimumBpm = 20.0;
    static constexpr double kMaximumBpm = 1000.0;
    static constexpr double kMinimumMasterBpm = 40.0;
    static constexpr int kOwnCallbackerBytes = 1024;
    static constexpr int kOwnCallbackerMessageBytes = 64;
    static constexpr int kMaxListeners = 8;
    static constexpr int kMaxQuantizeListeners = 16;

    // Without a callbacker the manager makes its own (message thread).
    explicit BPMManager (AudioThreadCallbacker* callbacker);
    ~BPMManager() override;

    void prepareToPlay (double sampleRate, int blockSize) override;
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void updateBpmFromTap();
    void updateBpmFromDetector();
    static double limitBPM (double bpm) noexcept;
    static TimeSignature limitTimeSigniture (TimeSignature signature) noexcept;

    // The tempo asked for (limited to 20..1000 BPM) and its source; applied
    // at the next block.
    void setBpm (double bpm) noexcept;
    double getBpm() const noexcept { return bpm.load (std::memory_order_relaxed); }
    void setSource (int source) noexcept;
    int getSource() const noexcept { return source.load (std::memory_order_relaxed); }

    // The master whose clock is followed from the next block (null: none).
    void setMaster (ISyncMaster* master) noexcept;

    // The processor's own listener registration stays reachable beside this one.
    using juce::AudioProcessor::addListener;
    using juce::AudioProcessor::removeListener;
    bool addListener (Listener* listener) noexcept { return listeners.add (listener); }
    void removeListener (Listener* listener) noexcept { listeners.remove (listener); }
    bool addQuantizeListener (Listener* listener) noexcept;
    // Waits (yielding) until the audio thread cannot be calling it.
    void removeQuantizeListener (Listener* listener) noexcept;
    void setQuantizeListenerActive (Listener* listener, bool active) noexcept;
    bool isQuantizeListenerActive (const Listener* listener) const noexcept;

    // The clock's beat position after the last block (audio thread).
    double getBeatPosition() noexcept;
    // The clock's tempo (any thread).
    double getClockBpm() const noexcept { return clock.getBpm(); }

    FlexibleClockGenerator& getClock() noexcept { return clock; }
    TapBPMDetector& getTapDetector() noexcept { return tapDetector; }
    AudioThreadCallbacker* getCallbacker() const noexcept { return callbacker; }

    // FlexibleClockGenerator::Listener
    void onSyncModeChanged (const FlexibleClockGenerator&) override {}
    // AutoBPMDetectorUnit::Listener
    void onBpmDetected (AutoBPMDetectorUnit*) override { updateBpmFromDetector(); }
    // TapBPMDetector::Listener
    void onTapBpmDetected (TapBPMDetector*) override { updateBpmFromTap(); }
    void onTapBpmReset (TapBPMDetector*) override {}

    // Message thread, from the notification tasks: whether the listener is
    // still registered.
    bool hasListener (const Listener* listener) const noexcept { return listeners.contains (listener); }

private:
    void deliverTapApplied() noexcept;
    void deliverBpmChanged() noexcept;

    std::atomic<int> source { clockSource };
    std::unique_ptr<AutoBPMDetectorUnit> autoDetector;
    TapBPMDetector tapDetector;
    FlexibleClockGenerator clock;
    ListenerSlots<Listener, kMaxListeners> listeners;
    ListenerSlots<Listener, kMaxQuantizeListeners> quantizeListeners;
    std::atomic<bool> quantizeActive[kMaxQuantizeListeners] {};
    std::unique_ptr<AudioThreadCallbacker> ownCallbacker;
    AudioThreadCallbacker* callbacker = nullptr;

    // Relaxed: plain words written by the owner, read once per block.
    std::atomic<double> bpm { 120.0 };
    double appliedBpm = 120.0; // audio thread
    ISyncMaster* master = nullptr; // audio thread
    std::atomic<ISyncMaster*> pendingMaster { nullptr };
    // Release/acquire: the master pointer written before the flag.
    std::atomic<bool> masterPending { false };

    // Cleared by the destructor; tasks still queued see it and do nothing.
    std::shared_ptr<std::atomic<bool>> alive;
};

} // namespace vqxfrm
