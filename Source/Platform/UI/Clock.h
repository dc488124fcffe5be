#pragma once

#include <juce_events/juce_events.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace ui
{

// The one clock of the screens: timers, delayed blocks, animations and the
// display link all run on it, so that a test drives every one of them by
// moving it on.
//
// In a window it is real: a JUCE timer, set for the next frame or due call,
// moves it to the time that has passed, firing what fell due in time order;
// frames keep to a 1/60 s grid, so a late timer call delays one frame rather
// than every later one. In tests it is manual: nothing
// happens until advance() moves it on; frames then tick every 1/60 s of clock
// time in between, so animations see the same frames in every run.
//
// Threads: the main (message) thread only.
class Clock : private juce::Timer
{
public:
    static constexpr double frameInterval = 1.0 / 60.0;

    using Callback = std::function<void()>;

    static Clock& shared();

    // Seconds since the clock was made (or last reset in manual mode).
    double now() const { return current; }
    // The time at this instant. In real mode now() moves only when the
    // clock's timer runs, so a busy message thread leaves it behind; this is
    // the real time, which now() reaches at the next tick. In manual mode it
    // is now().
    double liveNow() const { return manual ? current : std::max (current, realNow()); }

    // Manual mode stops the real ticking and resets the time to 0 with
    // nothing scheduled; real mode starts the 60 Hz ticking from now.
    void setManual (bool manual);
    bool isManual() const { return manual; }

    // Manual mode: moves the clock on by `seconds`, firing every due call and
    // frame on the way.
    void advance (double seconds);

    // Runs `callback` once the clock reaches `time`. Calls due at the same time
    // run in the order they were scheduled. Returns an id for cancel().
    int callAt (double time, Callback callback);
    // Runs `callback` `seconds` after this instant (liveNow()): a delay asked
    // for by an event handled late still lasts its whole length.
    int callAfter (double seconds, Callback callback) { return callAt (liveNow() + seconds, std::move (callback)); }
    // As callAt, for a call that may wait for the frame after its time (a
    // repeating timer's firing): in real mode the clock does not wake for it
    // but runs it in its first wake at or after that time that ticks a
    // frame, so that such calls do not wake the main thread between the
    // frames. In manual mode it is callAt.
    int callByFrame (double time, Callback callback);
    void cancel (int id);

    // Display link: called on every frame tick with the frame's time. Returns
    // an id for removeFrameListener().
    int addFrameListener (std::function<void (double)> listener);
    void removeFrameListener (int id);
    // Called after every frame tick's listeners (a window shows the frame
    // they drew). Removed with removeFrameListener().
    int addFrameEndListener (std::function<void()> listener);

    // Frame ticks fired so far.
    std::int64_t frameCount() const { return frames; }

private:
    Clock();
    void timerCallback() override;
    void startRealTicking();
    // Real mode: sets the timer for the next frame or due call.
    void scheduleWake();
    double realNow() const;
    void advanceTo (double target);
    void tickFrame();

    bool manual = false;
    double current = 0.0, nextFrame = 0.0, realStart = 0.0;
    std::int64_t frames = 0;
    int nextId = 1;
    int schedule (double time, Callback callback, bool waitsForFrame);

    struct DueCall
    {
        Callback callback;
        bool waitsForFrame = false;
    };
    std::multimap<std::pair<double, int>, DueCall> due; // (time, id) keeps scheduling order
    // The first due call the clock wakes for, or due.end().
    std::multimap<std::pair<double, int>, DueCall>::iterator firstWakingCall();
    std::map<int, std::function<void (double)>> frameListeners;
    std::map<int, std::function<void()>> frameEndListeners;
};

} // namespace ui
