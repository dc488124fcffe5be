#pragma once

#include <functional>
#include <memory>

namespace ui
{

// A timer on the screens' clock: fires once or at a fixed interval until
// invalidated. The clock keeps a scheduled timer alive; invalidate() (or a
// one-shot firing) lets it go.
//
// Threads: the main thread only.
class Timer : public std::enable_shared_from_this<Timer>
{
public:
    using Action = std::function<void (Timer&)>;

    // Schedules a timer; `interval` in seconds (at least a millisecond).
    static std::shared_ptr<Timer> scheduled (double interval, bool repeats, Action action);
    // A timer that fires in each of the clock's frames (as a frame listener,
    // before the window paints that frame's changes) until invalidated. A
    // timer of about a frame's interval on its own phase falls between the
    // frames most of the time, and the main thread wakes twice a frame.
    static std::shared_ptr<Timer> eachFrame (Action action);

    void invalidate();
    bool isValid() const { return valid; }
    double getInterval() const { return interval; }

    Timer (double interval, bool repeats, Action action);

private:
    void schedule (double fireTime);

    double interval;
    bool repeats;
    Action action;
    bool valid = true;
    int pendingId = 0;
    // The clock's frame listener of an eachFrame() timer, else 0.
    int frameListenerId = 0;
};

} // namespace ui
