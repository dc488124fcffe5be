#pragma once

#include <juce_events/juce_events.h>

namespace djplay
{

class UiManager;

// The automix driver: for an automatic transition it starts the incoming
// deck when it does not play yet and then moves the crossfader from where it
// is to the incoming deck's side (-1 for deck 0, +1 for deck 1) in steps of
// at most 30 ms, over the given number of the outgoing deck's beats,
// reporting each position to the screens (slider 2) and the end with
// notifyEndAutoCrossFaderControl. Every step adds to the crossfader's
// current value, so a screen movement meanwhile is carried along. A deck
// that never starts ends the transition after its length plus 5 s.
//
// Each step is a one-shot timer (id kStepTimer) on the message thread, so
// the crossfader, the UI player and the screens are only touched where the
// screens touch them, and stopping is immediate: destroying the driver or
// stop() cancels the pending step without any report.
//
// Threads: message thread throughout.
class UiAutoMixingManager : public juce::MultiTimer
{
public:
    static constexpr int kStepTimer = 1;
    static constexpr int kStepMs = 30;
    static constexpr int kPollMs = 50;
    static constexpr int kStartGraceMs = 5000;

    explicit UiAutoMixingManager (UiManager& owner);
    ~UiAutoMixingManager() override;

    // Starts one transition to `direction` (0 or 1) over `beats` beats of the
    // other deck. Refused while one runs or when the incoming deck has no
    // track. Returns whether it started.
    bool start (int direction, int beats);
    // Ends a running transition without reports.
    void stop();
    bool isRunning() const noexcept { return state < kDone; }

    int getRemainingMs() const noexcept { return remaining; }
    double getStep() const noexcept { return step; }

    void timerCallback (int timerId) override;

private:
    enum State { kStartDeck = 0, kWaitForPlay, kFirstStep, kStepping, kFinish, kDone };

    // Runs states until one asks to wait; then arms the step timer.
    void advance();
    void finish();
    double target() const noexcept { return direction == 0 ? -1.0 : 1.0; }
    double currentPosition() const;
    void moveTo (double position);
    void report (double position);
    bool incomingPlays() const;

    UiManager& owner;
    int direction = 1, otherDeck = 0;
    double position = 0.0, step = 0.0;
    int remaining = 0, limit = 0, wait = 0, waited = 0;
    int state = kDone;
};

} // namespace djplay
