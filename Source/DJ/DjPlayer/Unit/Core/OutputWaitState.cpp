/*
 * Decides, from the one pending kind, whether a new command may go ahead while a quantised start
 * is still waiting. The queries read the kind once and turn it into yes or no. Some pass through
 * admit, which can also run the task registered for the wait, but that step leaves the kind as it
 * is. Here only execute resets it to 0.
 */
#include "OutputWaitState.h"

#include "Source/Common/Tools/CheckMessage.h"

namespace vqxfrm
{

OutputWaitState::OutputWaitState() noexcept : InternalAsyncTask (nullptr, true) {}

void OutputWaitState::execute()
{
    if (getPendingKind() != 0)
        setPendingKind (0);
}

bool OutputWaitState::admit (Answer answer, bool cancel)
{
    switch (answer)
    {
        case Answer::yes:
            return true;
        // The answer is true with or without cancel, so a caller can ask first and leave the wait
        // alone.
        case Answer::cancelAndYes:
            if (cancel)
                cancelWaitingTask();
            return true;
        case Answer::no:
            break;
    }
    return false;
}

bool OutputWaitState::acceptsPause (bool cancel)
{
    // Kinds 5 and 8 give way to a pause and the rest block it: 8 pending gives true, 2 pending
    // gives false.
    const int k = getPendingKind();
    return admit (k == 0 ? Answer::yes : (k == 5 || k == 8) ? Answer::cancelAndYes : Answer::no, cancel);
}

bool OutputWaitState::acceptsBackCue (bool cancel) { return acceptsPause (cancel); }
bool OutputWaitState::acceptsLoopOutChange (bool cancel) { return acceptsPause (cancel); }

bool OutputWaitState::acceptsCuePointChange (bool)
{
    const int k = getPendingKind();
    return k == 0 || k == 5 || k == 8;
}

bool OutputWaitState::acceptsAutoBeatLoop (bool)
{
    const int k = getPendingKind();
    return k == 0 || k == 2 || k == 3 || k == 7;
}

bool OutputWaitState::acceptsLoopResize (bool cancel)
{
    const int k = getPendingKind();
    if (k == 0 || k == 2 || k == 3 || k == 4)
        return true;
    return admit (k == 5 ? Answer::cancelAndYes : Answer::no, cancel);
}

bool OutputWaitState::acceptsHotCueLaunch (bool cancel)
{
    const int k = getPendingKind();
    return admit (k == 0 ? Answer::yes : Answer::cancelAndYes, cancel);
}

bool OutputWaitState::acceptsHotCueEdit (bool)
{
    const int k = getPendingKind();
    return k == 0 || k == 5;
}

bool OutputWaitState::acceptsScratch (bool cancel)
{
    const int k = getPendingKind();
    return admit (k == 0 ? Answer::yes : k == 5 ? Answer::cancelAndYes : Answer::no, cancel);
}

void OutputWaitState::cancelWaitingTask()
{
    const int k = getPendingKind();
    if (k < 1 || k > kKinds)
    {
        VQX_CHECK_FAILED ("cancelWaitingTask");
        return;
    }
    // Kinds count from 1 and slots from 0, so kind 8 reads slot 7. The range check above keeps
    // kind 0 from indexing slot -1.
    auto* task = waitingTasks[static_cast<std::size_t> (k - 1)];
    if (task == nullptr)
        return;
    if (! ExistenceConfirmable::confirm (task))
    {
        VQX_CHECK_FAILED ("cancelWaitingTask");
        return;
    }
    task->execute();
}

} // namespace vqxfrm
