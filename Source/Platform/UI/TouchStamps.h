#pragma once

namespace ui
{

// Puts input events' own stamps on the UI clock. A busy message thread
// handles events late, and the touch views work out speeds and tap tempos
// from the stamps, so they keep the events' own spacing rather than the
// times of handling. The window system stamps events on a clock of its own
// whose origin against the UI clock is unknown: it is taken from the event
// handled soonest after it happened (the smallest delay yet seen between a
// stamp and its handling counts as none).
//
// A better origin found later would shift every stamp after it, so it is
// taken up only where no spacing is being measured: when a touch begins
// after a quiet moment. The touches of a quick series (taps on a tempo, a
// double tap) and the events within one touch all count from one origin.
// A delay 10 s away from the origin (a window-system clock that wrapped or
// jumped) takes a new origin at once.
//
// Threads: the one that handles input.
class TouchStamps
{
public:
    // Longer than the longest pause between the taps of one series.
    static constexpr double kQuietSeconds = 3.0;
    static constexpr double kLongestDelay = 10.0;

    // The UI-clock time of an event stamped `eventSeconds` on the window
    // system's clock and handled at `handledSeconds` on the UI clock.
    double stamp (double eventSeconds, double handledSeconds, bool touchBegins);

private:
    // The smallest delay yet seen, and the one the stamps count from now.
    double smallestLag = 0.0, currentLag = 0.0;
    double lastHandled = 0.0;
    bool known = false;
};

} // namespace ui
