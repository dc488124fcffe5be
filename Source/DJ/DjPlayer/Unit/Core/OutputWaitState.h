#pragma once

#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerCore.h"

#include <array>
#include <atomic>

namespace vqxfrm
{

// The deck's single marker of a pending quantised start. A behaviour that
// schedules a start for a later point of the output records the kind of the
// wait here; every command that could conflict asks first whether it may
// proceed. The core runs it at every warp of the play head, which ends any
// wait (the scheduled jump took effect).
//
// Pending kinds: 1 a cue start, 2 a loop start, 3 a loop change, 4 and 5
// reserved, 6 a slip return after a held hot cue, 7 a slip loop exit, 8 a
// quantised change of direction.
//
// Threads: the pending kind is written on the audio thread; the admission
// queries are asked on the commanding thread too (a stale answer only lets
// a command through whose task then runs whatever the wait has become).
class OutputWaitState : public AudioPlayerCore::InternalAsyncTask
{
public:
    static constexpr int kKinds = 8;

    OutputWaitState() noexcept;
    ~OutputWaitState() override = default;

    // At a warp: a pending wait is over.
    void execute() override;

    bool acceptsPause (bool cancel);
    bool acceptsBackCue (bool cancel);
    bool acceptsCuePointChange (bool cancel);
    bool acceptsLoopOutChange (bool cancel);
    bool acceptsAutoBeatLoop (bool cancel);
    bool acceptsLoopResize (bool cancel);
    bool acceptsHotCueLaunch (bool cancel);
    bool acceptsHotCueEdit (bool cancel);
    bool acceptsScratch (bool cancel);

    // Runs the task registered for the pending kind (the deck registers
    // none, so this changes nothing); the kind itself stays.
    void cancelWaitingTask();

    int getPendingKind() const noexcept { return pendingKind.load (std::memory_order_relaxed); }
    void setPendingKind (int kind) noexcept { pendingKind.store (kind, std::memory_order_relaxed); }

private:
    enum class Answer
    {
        yes,
        cancelAndYes,
        no
    };
    bool admit (Answer answer, bool cancel);

    // Relaxed: a single word read on its own by the commanding thread.
    std::atomic<int> pendingKind { 0 };
    std::array<AudioPlayerCore::InternalAsyncTask*, kKinds> waitingTasks {};
};

} // namespace vqxfrm
