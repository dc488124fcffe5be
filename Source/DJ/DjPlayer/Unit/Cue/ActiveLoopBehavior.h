#pragma once

#include "CuePoint.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/EngineObjectDeleter.h"
#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <atomic>

namespace vqxfrm
{

class CuePointInfoList;
class SlipBackGroundPlayer;

// Active loops: loops stored with a track that the deck enters by itself.
// Before every block, while enabled and given a non-empty list, it checks
// whether the play head has crossed the in point of one of them playing
// forward at normal speed since the last jump; the first one crossed
// becomes the running loop, started by the slip behaviour (with slip on the
// track runs on under it, and the play head is measured on the track's
// timeline while it does). Nothing is caught while the slicer runs. A jump
// or a warp of the play head never counts as a crossing, and a caught loop
// is not caught again until the play head has left it or jumped.
//
// A point whose id is 0 or more stands for that hot cue (its present points
// and loop length are used); other points are used as given.
//
// Threads: req... from any thread (the point list is built there, complete,
// before the audio thread sees it; the list it replaces is destroyed away
// from the audio thread); do... and the routine tasks on the audio thread.
class ActiveLoopBehavior : public DjPlayerCore::Behavior, public IControlClient
{
public:
    using Beats = Fraction<unsigned short>;

    // A point list as the audio thread holds it: counted, so that the last
    // count dropped there hands it to the engine's deleter.
    class PointList : public virtual ExistenceConfirmable, public RefCountedObjEx
    {
    public:
        explicit PointList (int size) : points (size) {}
        CuePointList points;
    };
    using PointListPtr = RefCountedObjExPtr<PointList, EngineObjectDeleter>;
    using InfoListPtr = RefCountedObjExPtr<CuePointInfoList, EngineObjectDeleter>;

    explicit ActiveLoopBehavior (DjPlayerCore& core);
    ~ActiveLoopBehavior() override;

    const char* getClientName() const override { return "ActiveLoopBehavior"; }

    // 1 on, 2 toggle, anything else off. False when the request was dropped.
    bool reqEnableActiveLoop (IControlClient* client, EnableOrNot enable);
    void doEnableActiveLoop (IControlClient* client, EnableOrNot enable);

    // Builds the point list from `records` (a record without both points is
    // left empty, with a check message) and queues it. 0 when the records
    // are more than `limit` (nothing stored or queued) or the request was
    // dropped, else 1.
    int reqSetPointsAsActiveLoop (IControlClient* client, const CuePointInfoList& records, int limit);
    // An empty list keeps the stored one and stops the catching.
    void doSetPointsAsActiveLoop (IControlClient* client, const PointListPtr& list);

    bool isEnabled() const noexcept { return enabled.load (std::memory_order_relaxed); }
    // A copy of the records last accepted (none: null).
    InfoListPtr getPublishedList() const noexcept;
    // The in and out point of the loop the play head is inside (-1: none).
    int getCaughtIn() const noexcept { return caughtLoop.getInPoint(); }
    int getCatchFromPosition() const noexcept { return catchFromPos; }

private:
    class ActiveLoopTaskOnPreRender;
    class ActiveLoopTaskOnJumped;

    void doActiveLoopIfNeeded();
    void onJumpedOrWarped();
    // The slip background while it runs (null otherwise).
    const SlipBackGroundPlayer* runningBackground() const;
    // Where the track stands: the slip background's position while it runs,
    // else the play head (0 without a track).
    int currentPosition() const;
    bool slicerActive() const;
    void trackDirection();

    ActiveLoopTaskOnPreRender* preRenderTask = nullptr; // owned by the core's renderer
    std::unique_ptr<ActiveLoopTaskOnJumped> jumpTask;
    CuePoint caughtLoop;
    PointListPtr activeLoops;
    InfoListPtr publishedList;
    std::atomic<bool> enabled { false };
    bool wasPlayingForward = false;
    int catchFromPos = -1;
    IControlClient* client = nullptr;
};

} // namespace vqxfrm
