#pragma once

#include "SimpleClockGenerator.h"

#include "Source/Audio/Sync/SyncLists.h"
#include "Source/Common/Tools/SerialNumbered.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace vqxfrm
{

// The clock the rest of the engine uses (the sampler's, each effect unit's
// BPM manager's): an internal simple clock that either runs free at its own
// BPM or, with sync on and a running master, is steered every block to the
// master's tempo and beat phase.
//
// Follow states: stopped (position held); free (own BPM, or the master's
// last BPM once it had one); waiting (sync on and a running master again,
// but less than one beat has passed since the master was lost: still free);
// locked (the position moves only by the master's phase advance).
//
// Threads: as IClockGenerator. The listeners are called on the audio thread;
// addListener and removeListener from any thread (listeners remove
// themselves before they go).
class FlexibleClockGenerator : public IClockGenerator,
                               public SerialNumbered<fourCharCode ("flxc"), AtomicSerialCounter>
{
public:
    // Told on the audio thread that the sync flag was latched to a new value.
    class Listener : public virtual ExistenceConfirmable
    {
    public:
        virtual ~Listener() = default;
        virtual void onSyncModeChanged (const FlexibleClockGenerator& clock) = 0;
    };

    // A master position meaning "none".
    static constexpr double kNoMasterPpq = -99999.0;
    static constexpr int kListenerRoom = 4;

    // Starts its internal clock (which always runs; this clock decides
    // whether it advances).
    FlexibleClockGenerator();
    ~FlexibleClockGenerator() override;

    void start() override { requestedRunning.store (true, std::memory_order_relaxed); }
    void stop() override { requestedRunning.store (false, std::memory_order_relaxed); }
    bool isRunning() const override { return running.load (std::memory_order_relaxed); }
    bool isAdvancing() const override { return freeRunning.load (std::memory_order_relaxed); }

    // Refused (false) while sync is on and a master's record is held: the
    // master sets the tempo then.
    bool setBpm (double bpm) override;
    bool setBpmForced (double bpm) override { return internal.setBpm (bpm); }
    double getBpm() const override { return internal.getBpm(); }

    // Locked to a master, the beat count restarts but the phase stays;
    // otherwise the position goes back to 0.
    void resetPosition() override;

    // Applies the pending run and sync requests and runs the sync step.
    void refresh() override;

    void setLoopLength (double beats) override { internal.setLoopLength (beats); }
    double getLoopLength() const override { return internal.getLoopLength(); }
    void enableLoopAt (double) override {}
    void disableLoop() override { internal.disableLoop(); }
    bool isLoopEnabled() const override { return internal.isLoopEnabled(); }

    PlayHeadInfo* getPlayHeadRecord() override { return published; }
    PlayHeadInfo* updatePlayHead (int numSamples) override;

    // ISyncSlave side.
    bool isSyncEnabled() const override { return sync.load (std::memory_order_relaxed); }
    void enableSync (bool enable) override { requestedSync.store (enable, std::memory_order_relaxed); }

    // Takes the master's record for the block (never its own) and runs the
    // sync step at once, so that the clock is locked before it advances.
    void setMasterPlayHead (const PlayHeadInfo* record) override;

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    void runSyncStep();
    void jumpInternalClock (const PlayHeadInfo& master);
    void syncInternalClock (const PlayHeadInfo& master);
    double internalPosition() noexcept;

    SimpleClockGenerator internal;

    // Relaxed: flags latched on the audio thread, read anywhere; a reader
    // accepts the previous block's value.
    std::atomic<bool> freeRunning { false };
    std::atomic<const PlayHeadInfo*> masterRecord { nullptr };
    double lastMasterPpq = kNoMasterPpq; // audio thread
    std::atomic<bool> requestedSync { false };
    std::atomic<bool> sync { false };
    std::atomic<bool> requestedRunning { false };
    std::atomic<bool> running { false };

    juce::SpinLock listenerLock;
    synclists::List<Listener> listeners;

    PlayHeadInfo record;
    PlayHeadInfo* published = &record;
    int relockCountdown = 0; // samples, audio thread
};

} // namespace vqxfrm
