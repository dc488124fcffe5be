#pragma once

#include "ListenerSlots.h"

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <atomic>

namespace vqxfrm
{

// The tap-tempo detector of a BPM manager: holds the tapped tempo (BPM) and
// tells its listeners when one was tapped. The tempo control that taps it
// belongs to the UI.
//
// Threads: setTappedTempo on any thread; listeners are called on that
// thread.
class TapBPMDetector : public virtual ExistenceConfirmable
{
public:
    class Listener : public virtual ExistenceConfirmable
    {
    public:
        virtual ~Listener() = default;
        virtual void onTapBpmDetected (TapBPMDetector* detector) = 0;
        virtual void onTapBpmReset (TapBPMDetector* /*detector*/) {}
    };

    static constexpr double kInitialBpm = 120.0;

    double getBpm() const noexcept { return bpm.load (std::memory_order_relaxed); }

    // Stores a tapped tempo and tells the listeners.
    void setTappedTempo (double tappedBpm) noexcept
    {
        bpm.store (tappedBpm, std::memory_order_relaxed);
        listeners.forEach ([this] (Listener* l) { l->onTapBpmDetected (this); });
    }

    bool addListener (Listener* l) noexcept { return listeners.add (l); }
    void removeListener (Listener* l) noexcept { listeners.remove (l); }

private:
    std::atomic<double> bpm { kInitialBpm };
    ListenerSlots<Listener, 4> listeners;
};

// An automatic tempo detector a BPM manager may follow. None is attached in
// this system; the manager keeps the hook.
class AutoBPMDetectorUnit : public virtual ExistenceConfirmable
{
public:
    class Listener : public virtual ExistenceConfirmable
    {
    public:
        virtual ~Listener() = default;
        virtual void onBpmDetected (AutoBPMDetectorUnit* detector) = 0;
    };

    virtual ~AutoBPMDetectorUnit() = default;
    virtual void prepareToPlay (double /*sampleRate*/, int /*blockSize*/) {}
    virtual double getCurrentBpm() const { return 120.0; }

    bool addListener (Listener* l) noexcept { return listeners.add (l); }
    void removeListener (Listener* l) noexcept { listeners.remove (l); }

protected:
    void tellDetected() noexcept
    {
        listeners.forEach ([this] (Listener* l) { l->onBpmDetected (this); });
    }

private:
    ListenerSlots<Listener, 4> listeners;
};

} // namespace vqxfrm
