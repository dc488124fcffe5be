#include "Timer.h"

#include "Clock.h"

#include <algorithm>
#include <utility>

namespace ui
{

Timer::Timer (double intervalSeconds, bool shouldRepeat, Action actionToRun)
    : interval (std::max (intervalSeconds, 0.001)), repeats (shouldRepeat), action (std::move (actionToRun))
{
}

std::shared_ptr<Timer> Timer::scheduled (double interval, bool repeats, Action action)
{
    auto timer = std::make_shared<Timer> (interval, repeats, std::move (action));
    timer->schedule (Clock::shared().now() + timer->interval);
    return timer;
}

std::shared_ptr<Timer> Timer::eachFrame (Action action)
{
    auto timer = std::make_shared<Timer> (Clock::frameInterval, true, std::move (action));
    timer->frameListenerId = Clock::shared().addFrameListener ([self = timer] (double) {
        if (self->valid)
            self->action (*self);
    });
    return timer;
}

void Timer::schedule (double fireTime)
{
    // Repeating timers keep their phase: each firing is scheduled from the
    // previous firing time, not from when the action finished. In a window
    // the firings of one a frame or longer apart wait for the frame after
    // them (less than a frame), so that they wake the main thread in the
    // frames' own wakes.
    auto fire = [self = shared_from_this(), fireTime]
    {
        self->pendingId = 0;
        if (! self->valid)
            return;
        if (self->repeats)
            self->schedule (fireTime + self->interval);
        else
            self->valid = false;
        self->action (*self);
    };
    auto& clock = Clock::shared();
    pendingId = repeats && interval >= Clock::frameInterval ? clock.callByFrame (fireTime, std::move (fire))
                                                            : clock.callAt (fireTime, std::move (fire));
}

void Timer::invalidate()
{
    valid = false;
    if (pendingId != 0)
        Clock::shared().cancel (std::exchange (pendingId, 0));
    // The clock keeps an eachFrame() timer through its listener.
    if (frameListenerId != 0)
        Clock::shared().removeFrameListener (std::exchange (frameListenerId, 0));
}

} // namespace ui
