#pragma once

#include <juce_events/juce_events.h>

#include <cstdint>
#include <map>
#include <mutex>

namespace djplay
{

// Told to switch a blinking key on (state 1) or off (state 2).
class BlinkCallback
{
public:
    virtual void onBlink (const void* key, int state) = 0;
    virtual ~BlinkCallback() = default;
};

// Controller LEDs blink in software: one 10 ms timer switches every blinking
// key (a mapped element or a component) on and off through its callback, and
// reports only changes. Endless blinks follow the manager's common tick
// counter, so blinks of one period flash together; a finite blink counts its
// own ticks and reports its end state once when it has run.
//
// The timer runs only while a blink still has something to report (an
// endless one, or a finite one before its end state): with no controller or
// nothing blinking it would wake the message thread a hundred times a second
// to find nothing to do. setBlink starts it again; the common counter stands
// still in between, which no blink sees, as none runs then.
//
// The key is not owned: whoever destroys a key object removes its entry
// first.
//
// Threads: timerCallback on the message thread; setBlink, removeBlink and
// removeCallback from any thread but the audio thread. The recursive mutex
// serialises them with the tick; callbacks run under it and must not add or
// remove entries.
class BlinkManager : private juce::Timer, public juce::DeletedAtShutdown
{
public:
    static constexpr int kTickMs = 10;

    // The process-wide manager, ticked by its own timer; made on first use
    // and deleted at shut-down.
    static BlinkManager& getInstance();

    enum class Ticks
    {
        byOwner, // the owner calls tick() itself (tests, tools)
        byTimer  // the manager's timer calls it while a blink needs it
    };

    explicit BlinkManager (Ticks ticks = Ticks::byOwner) : ticksByTimer (ticks == Ticks::byTimer) {}
    ~BlinkManager() override;

    // repeatCount -1 blinks endlessly. startState 1: the first half of every
    // period is on. endState: reported once when a finite blink ends.
    void setBlink (const void* key, int periodMs, BlinkCallback* callback, int repeatCount, int startState,
                   int endState);
    void removeBlink (const void* key);
    void removeCallback (BlinkCallback* callback);
    bool isBlinking (const void* key) const;

    // True while a blink has a state left to report, so ticks change
    // something; a manager ticked by its timer runs the timer exactly then
    // (isTicking).
    bool needsTicks() const;
    bool isTicking() const { return isTimerRunning(); }

    // One tick of 10 ms.
    void tick();

private:
    struct Entry
    {
        int periodTicks = 0, totalTicks = 0, elapsedTicks = 0;
        bool startState = true, endState = false, currentState = false;
        std::uint64_t localTicks = 0;
        BlinkCallback* callback = nullptr;
    };

    void timerCallback() override { tick(); }
    // Starts or stops the timer to match needsTicks (under the mutex).
    void followNeeds();

    const bool ticksByTimer = false;
    mutable std::recursive_mutex mutex;
    std::map<const void*, Entry> entries;
    std::uint64_t tickCount = 0;
};

} // namespace djplay
