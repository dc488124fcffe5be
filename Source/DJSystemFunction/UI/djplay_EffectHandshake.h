#pragma once

namespace djplay
{

// One effect layer's selection against the engine's asynchronous
// preparation: a new effect is sent only when no earlier one is being
// prepared; a request made meanwhile waits, and when the layer reports the
// prepared effect the latest request is sent (skipping those in between) or,
// when it is the one prepared, committed.
//
// Threads: the owner's, under the owner's lock.
struct EffectHandshake
{
    enum class Report { notInProgress, resend, commit };

    int requested = -1;
    int preparing = -1;
    int committed = -1;
    bool inProgress = false;

    // true: send `effect` to the unit now.
    bool request (int effect) noexcept
    {
        requested = effect;
        if (inProgress)
            return false;
        inProgress = true;
        preparing = effect;
        return true;
    }

    // The layer reported its prepared effect: resend (send `preparing`),
    // commit (`committed` holds the effect) or a report nobody waited for.
    Report onReady() noexcept
    {
        if (! inProgress)
            return Report::notInProgress;
        if (requested != preparing)
        {
            preparing = requested;
            return Report::resend;
        }
        committed = requested;
        inProgress = false;
        return Report::commit;
    }
};

} // namespace djplay
