/*
 * Starts a stored loop by itself when the track plays over its in point. A request builds the list
 * of points, and the audio thread takes it over and switches the pre-render task on or off with
 * it. The enable flag is a second switch, tested inside that task. Each enabled pass either
 * watches the loop already caught or looks for an in point between catchFromPos and the play head,
 * and has the slip behaviour start the match. Commands, jumps and the direction tracking all move
 * catchFromPos, the mark beyond which an in point counts.
 */
#include "ActiveLoopBehavior.h"

#include "CueBehaveDispatcher.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/SlicerBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"

namespace vqxfrm
{

namespace
{
constexpr const char* kActiveLoopPath = "Source/DJ/DjPlayer/Unit/Cue/ActiveLoopBehavior";
} // namespace

//==============================================================================
class ActiveLoopBehavior::ActiveLoopTaskOnPreRender : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    // Disabled until doSetPointsAsActiveLoop receives a list with at least one point.
    explicit ActiveLoopTaskOnPreRender (ActiveLoopBehavior& b) noexcept : behavior (b) { enabled = false; }
    void execute (const Float2*, Float2*, int) override { behavior.doActiveLoopIfNeeded(); }

private:
    ActiveLoopBehavior& behavior;
};

class ActiveLoopBehavior::ActiveLoopTaskOnJumped : public AudioPlayerCore::InternalAsyncTask
{
public:
    ActiveLoopTaskOnJumped (DjPlayerCore& core, ActiveLoopBehavior& b) noexcept : InternalAsyncTask (&core, true), behavior (b) {}
    void execute() override { behavior.onJumpedOrWarped(); }

private:
    ActiveLoopBehavior& behavior;
};

//==============================================================================
ActiveLoopBehavior::ActiveLoopBehavior (DjPlayerCore& coreIn)
    : DjPlayerCore::Behavior (coreIn), jumpTask (std::make_unique<ActiveLoopTaskOnJumped> (coreIn, *this))
{
    preRenderTask = new ActiveLoopTaskOnPreRender (*this);
    core.addPreCommandRoutineTask (preRenderTask);
    // One task serves both events, since a jump and a warp move the mark in the same way.
    core.addRoutingTaskOnPlayPositionJumped (jumpTask.get());
    core.addRoutingTaskOnWarped (jumpTask.get());
}

ActiveLoopBehavior::~ActiveLoopBehavior() = default;

ActiveLoopBehavior::InfoListPtr ActiveLoopBehavior::getPublishedList() const noexcept
{
    InfoListPtr copy;
    copy.takeFrom (publishedList);
    return copy;
}

const SlipBackGroundPlayer* ActiveLoopBehavior::runningBackground() const
{
    // Null stands for a missing slip behaviour as well as for a background that is not running, so
    // callers have a single case to test.
    auto* slip = core.getSlipBehavior();
    if (! ExistenceConfirmable::confirm (slip) || ! slip->getBackGroundPlayer().isRunning())
        return nullptr;
    return &slip->getBackGroundPlayer();
}

int ActiveLoopBehavior::currentPosition() const
{
    // While slip runs the track on underneath, where the track stands is the
    // background's position.
    if (const auto* background = runningBackground())
        return static_cast<int> (background->getPosition());
    return playerState.hasAudioSource() ? playerState.playingPos.load (std::memory_order_relaxed) : 0;
}

//==============================================================================
bool ActiveLoopBehavior::reqEnableActiveLoop (IControlClient* clientIn, EnableOrNot enable)
{
    class doEnableActiveLoopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doEnableActiveLoopTask (ActiveLoopBehavior& b, IControlClient* c, EnableOrNot e) noexcept
            : behavior (b), client (c), enable (e)
        {
        }
        void execute (const Float2*, Float2*, int) override { behavior.doEnableActiveLoop (client, enable); }

    private:
        ActiveLoopBehavior& behavior;
        IControlClient* client;
        EnableOrNot enable;
    };

    return core.queueRequest<doEnableActiveLoopTask> ([&] { doEnableActiveLoop (clientIn, enable); }, *this, clientIn,
                                                      enable);
}

void ActiveLoopBehavior::doEnableActiveLoop (IControlClient*, EnableOrNot enable)
{
    const bool on = enabled.load (std::memory_order_relaxed);
    // 1 switches on, 2 toggles, and any other value switches off.
    if (enable != 1 && enable != 2)
    {
        enabled.store (false, std::memory_order_relaxed);
        return;
    }
    if (enable == 2 && on)
    {
        enabled.store (false, std::memory_order_relaxed);
        return;
    }
    // Enabling twice keeps the mark, so a repeated command does not discard an in point that was
    // just crossed.
    if (on)
        return;
    // Caught loops are started through the slip behaviour, so without it the flag stays off.
    if (! ExistenceConfirmable::confirm (core.getSlipBehavior()))
    {
        CheckMessage::report (kActiveLoopPath, "doEnableActiveLoop");
        return;
    }
    // Only crossings from here on count.
    catchFromPos = currentPosition();
    enabled.store (true, std::memory_order_relaxed);
}

int ActiveLoopBehavior::reqSetPointsAsActiveLoop (IControlClient* clientIn, const CuePointInfoList& records, int limit)
{
    class doSetPointsAsActiveLoopTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doSetPointsAsActiveLoopTask (ActiveLoopBehavior& b, IControlClient* c, const PointListPtr& l) noexcept
            : behavior (b), client (c), list (l)
        {
        }
        void execute (const Float2*, Float2*, int) override { behavior.doSetPointsAsActiveLoop (client, list); }

    private:
        ActiveLoopBehavior& behavior;
        IControlClient* client;
        PointListPtr list; // the task's count: the behaviour holds another
    };

    // The list is built here, whole, so the audio thread copies and frees
    // nothing.
    const int count = records.size();
    PointListPtr list (new PointList (count));
    for (int i = 0; i < count; ++i)
    {
        const auto* record = records.getRecord (i);
        // A record that fails the test is reported and its slot is left unset. The others keep
        // their index, so the list has the same size and order as the records.
        if (record != nullptr && ExistenceConfirmable::confirm (record) && record->getInPointMs() >= 0
            && record->getOutPointMs() >= 0)
            list->points.setCueInfo (i, record, false, nullptr);
        else
            CheckMessage::report (kActiveLoopPath, "reqSetPointsAsActiveLoop");
    }
    // A list over the limit is refused whole: nothing is queued, and both the published list and
    // the loops in use stay as they were.
    if (count > limit)
    {
        CheckMessage::report (kActiveLoopPath, "reqSetPointsAsActiveLoop");
        return 0;
    }

    publishedList = InfoListPtr (new CuePointInfoList (records));

    return core.queueRequest<doSetPointsAsActiveLoopTask> ([&] { doSetPointsAsActiveLoop (clientIn, list); }, *this,
                                                           clientIn, list)
               ? 1
               : 0;
}

void ActiveLoopBehavior::doSetPointsAsActiveLoop (IControlClient* clientIn, const PointListPtr& list)
{
    if (! ExistenceConfirmable::confirm (list.get()))
    {
        CheckMessage::report (kActiveLoopPath, "doSetPointsAsActiveLoop");
        return;
    }
    const int size = list->points.size();
    // An empty list leaves the previous activeLoops in place. It takes effect through the task
    // being disabled below, which ends the search.
    if (size > 0)
    {
        // Kept because the pre-render task has no caller of its own and needs a client to pass on
        // when it triggers a loop.
        client = clientIn;
        // The list replaced goes to the engine's deleter when this was its
        // last count.
        activeLoops = list;
        if (! ExistenceConfirmable::confirm (core.getSlipBehavior()))
        {
            CheckMessage::report (kActiveLoopPath, "doSetPointsAsActiveLoop");
            return;
        }
        // Points of the new list that already lie behind the current position are not caught.
        catchFromPos = currentPosition();
    }
    if (! ExistenceConfirmable::confirm (preRenderTask))
    {
        CheckMessage::report (kActiveLoopPath, "doSetPointsAsActiveLoop");
        return;
    }
    preRenderTask->enabled = size > 0;
    core.notifyDeck<&IDjPlayerCoreListener::onActiveLoopChanged> (clientIn);
}

//==============================================================================
void ActiveLoopBehavior::doActiveLoopIfNeeded()
{
    // This also skips trackDirection, so the mark goes stale while the flag is off. That is why
    // doEnableActiveLoop sets it afresh.
    if (! enabled.load (std::memory_order_relaxed))
        return;

    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        CheckMessage::report (kActiveLoopPath, "doActiveLoopIfNeeded");
        return;
    }
    auto& cs = dispatcher->getCueState();
    const int position = playerState.playingPos.load (std::memory_order_relaxed);

    if (caughtLoop.isValidLoop())
    {
        // The caught loop is let go once the play head is outside it, both ends included, or the
        // deck's current loop has ended. With a loop from 5000 to 9000, position 9000 keeps it and
        // 9100 releases it. Until then no other point is looked for.
        if (! (caughtLoop.getInPoint() <= position && position <= caughtLoop.getOutPoint()
               && cs.currentLoop.isValidLoop()))
        {
            caughtLoop.clear();
            catchFromPos = currentPosition();
        }
    }
    else if (! ExistenceConfirmable::confirm (&playerState))
    {
        CheckMessage::report ("Source/DJ/DjPlayer/Unit/Core/DjPlayerState", "doActiveLoopIfNeeded");
    }
    else if (playerState.isPlayingNormaly() && ! playerState.isOnJogSampler() && ! playerState.isOnCueSampler()
             && ! slicerActive() && cs.hotCueSamplerNo < 0 && ! cs.currentLoop.isValidLoop())
    {
        // Reached only in normal play with no sampler, slicer or other loop engaged, so an active
        // loop does not cut into any of them.
        auto* list = activeLoops.get();
        auto* slip = core.getSlipBehavior();
        if (! ExistenceConfirmable::confirm (list) || ! ExistenceConfirmable::confirm (slip))
        {
            CheckMessage::report (kActiveLoopPath, "doActiveLoopIfNeeded");
        }
        else
        {
            // The first match in list order wins, even when a later entry has an in point nearer
            // to the play head.
            for (int i = 0; i < list->points.size(); ++i)
            {
                const auto& stored = list->points.getCuePoint (i);
                const int id = stored.getId();
                const bool hot = id >= 0 && id < cs.hotCues.size();
                // An id within the hot cue range is read from the live hot cues, so a hot cue
                // edited after the list was set is caught at its present points. Other ids use the
                // copy in the list.
                const auto& point = hot ? cs.hotCues.getCuePoint (id) : stored;
                // Example: with the mark at 1000 and a loop from 5000 to 9000, a block starting at
                // 5120 catches it, since 1000 < 5000 <= 5120 <= 9000. The <= allows for a play
                // head that steps over the in point between two blocks. A negative in point, or an
                // out point not after it, is skipped.
                const int in = point.getInPoint();
                const int out = point.getOutPoint();
                if (in < 0 || in >= out || ! (catchFromPos < in && in <= position && position <= out))
                    continue;
                // The beats come from the same place as the point, so that length and points
                // belong together.
                const Beats beats = hot ? cs.hotCues.getLoopBeat (id) : list->points.getLoopBeat (i);
                // The slip behaviour starts it, so that with slip on the
                // track runs on underneath as under any loop.
                slip->triggerActiveLoop (client, point, hot ? id : -1, beats);
                // These bounds are what the next pass compares the play head with to tell whether
                // the loop still holds.
                caughtLoop.moveInPointBuffer (in);
                caughtLoop.moveOutPointBuffer (out);
                // Puts the mark just past the in point: 5001 for a loop at 5000. The test
                // catchFromPos < in then fails for this point until the mark moves back.
                catchFromPos = in + 1;
                break;
            }
        }
    }

    // Runs after the search, because it can move the mark up to the present position, which would
    // hide an in point crossed since the last pass.
    trackDirection();
}

bool ActiveLoopBehavior::slicerActive() const
{
    auto* slicer = core.getSlicerBehavior();
    return ExistenceConfirmable::confirm (slicer) && slicer->isActive();
}

void ActiveLoopBehavior::trackDirection()
{
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    const auto* background = runningBackground();
    // Outside normal play the mark follows the track, so points passed meanwhile do not count.
    // With no slip background, moving by hand from 4000 to 6000 over an in point at 5000 leaves
    // the mark at 6000, and resuming does not catch it.
    if (! playerState.isPlayingNormaly())
    {
        catchFromPos = background != nullptr ? static_cast<int> (background->getPosition()) : position;
        wasPlayingForward = false;
        return;
    }
    // Written as not below 0, so that a speed of 0, which is also the value without an engine,
    // counts as forward.
    const bool forward = ! (playerState.getRealXSpeed() < 0.0f);
    // With a slip background or in backward play the mark follows on each pass. In plain forward
    // play it stays behind the play head, so that crossings between blocks are seen, and is only
    // pulled back when it lies ahead: 5001 stays at position 8000 but becomes 3000 at position
    // 3000. The first forward pass after a pause or backward play skips even that.
    if (background != nullptr)
        catchFromPos = static_cast<int> (background->getPosition());
    else if (! forward)
        catchFromPos = position;
    else if (wasPlayingForward && catchFromPos > position)
        catchFromPos = position;
    wasPlayingForward = forward;
}

void ActiveLoopBehavior::onJumpedOrWarped()
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (core.getSlipBehavior()) || ! ExistenceConfirmable::confirm (&playerState)
        || ! ExistenceConfirmable::confirm (dispatcher))
    {
        CheckMessage::report (kActiveLoopPath, "execute");
        return;
    }
    // A jump never counts as a crossing.
    catchFromPos = currentPosition();
    // While the current loop is valid the caught loop survives the jump. If the jump landed
    // outside its bounds, the next enabled pass of doActiveLoopIfNeeded releases it.
    if (! dispatcher->getCueState().currentLoop.isValidLoop())
        caughtLoop.clear();
}

} // namespace vqxfrm
