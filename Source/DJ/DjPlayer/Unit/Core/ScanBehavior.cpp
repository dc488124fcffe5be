/*
 * Scans by alternating short stretches of play at speed 1 with jumps of the play head. A request
 * reaches its do method on the audio thread, which stores the scan state, converts the parameter's
 * seconds to samples and makes the first jump. After that the pre-render task compares the play
 * head with nextTrigger, and moveScanPosition jumps and sets the next trigger. A nextTrigger of -1
 * means that no jump is due, because the deck is held, parked at an end of the track or not
 * scanning.
 */
#include "ScanBehavior.h"

#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

namespace vqxfrm
{

namespace
{
constexpr const char* kScanPath = "Source/DJ/DjPlayer/Unit/Core/ScanBehavior";
} // namespace

const ScanParam kScanParamZero { 0.0f, 0.0f, 0.0f };
// The speed is the track covered per interval played. Forward, 0.133 s played plus 0.533 s jumped
// is 0.666 s in 0.133 s, about 5 times. Backward, 0.133 - 0.8 = -0.667 s gives about the same
// speed in reverse. The backward jump is longer because it must also undo the interval just
// played.
const ScanParam kScanParamX5 { 0.133f, 0.533f, -0.8f };
const ScanParam kScanParamX10 { 0.133f, 1.2f, -1.467f };
const ScanParam kScanParamX20 { 0.133f, 2.533f, -2.8f };
const ScanParam kScanParamX40 { 0.2f, 7.8f, -8.2f };
const ScanParam kScanParamX60 { 0.2f, 11.8f, -12.2f };
const ScanParam kScanParamX80 { 0.2f, 15.8f, -16.2f };
const ScanParam kScanParamX120 { 0.2f, 23.8f, -24.2f };
const ScanParam kScanParamX160 { 0.2f, 31.8f, -32.2f };

const ScanParam* scanParamForSpeed (double timesNormal) noexcept
{
    const struct
    {
        double speed;
        const ScanParam* param;
    } speeds[] = { { 0, &kScanParamZero }, { 5, &kScanParamX5 }, { 10, &kScanParamX10 },
                   { 20, &kScanParamX20 }, { 40, &kScanParamX40 }, { 60, &kScanParamX60 },
                   { 80, &kScanParamX80 }, { 120, &kScanParamX120 }, { 160, &kScanParamX160 } };
    // The match is exact, so 5 finds its entry and 5.5 finds none. Whole numbers are exact in a
    // double, which makes the == reliable here.
    for (const auto& entry : speeds)
        if (entry.speed == timesNormal)
            return entry.param;
    return nullptr;
}

//==============================================================================
class ScanBehavior::ScanTaskOnPreRender : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    explicit ScanTaskOnPreRender (ScanBehavior& b) noexcept : behavior (b) { enabled = false; }

    void execute (const Float2*, Float2*, int) override
    {
        // The task stays enabled after a scan has parked at an end, so the -1 must be tested.
        // Without it, -1 <= position would hold in every block and the deck would keep jumping.
        if (! behavior.isScanning() || behavior.nextTrigger == -1)
            return;
        const int position = behavior.playerState.playingPos.load (std::memory_order_relaxed);
        // The play head advances a block at a time and may step over the exact sample, hence <=
        // and not ==. One test serves both directions, as a backward scan also plays forward
        // between its jumps.
        if (behavior.nextTrigger <= position)
            behavior.moveScanPosition (position);
    }

private:
    ScanBehavior& behavior;
};

//==============================================================================
ScanBehavior::ScanBehavior (DjPlayerCore& coreIn) : DjPlayerCore::Behavior (coreIn)
{
    triggerTask = new ScanTaskOnPreRender (*this);
    core.addPreCommandRoutineTask (triggerTask);
}

ScanBehavior::~ScanBehavior() = default;

int ScanBehavior::getScanMode() const noexcept
{
    if (! isScanning())
        return 0;
    // Tested before the direction, so a held deck reports 1 whichever way it was asked to scan.
    if (getParam() == &kScanParamZero)
        return 1;
    return isForward() ? 2 : 3;
}

float ScanBehavior::sampleRate() const noexcept
{
    const int rate = core.getOutputSampleRate();
    // Falls back to 44100 when the core gives no positive rate, so that jumps and intervals do not
    // come out as 0.
    return static_cast<float> (rate > 0 ? rate : 44100);
}

bool ScanBehavior::canScan()
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        CheckMessage::report ("Source/DJ/DjPlayer/Unit/Core/DjPlayerState", "isOnCueSampler");
        return true;
    }
    const auto& cues = dispatcher->getCueState();
    // A back cue counts only while the deck plays, so a standing deck with backCueState set may
    // still scan. A hotCueSamplerNo of 0 or more refuses the scan in either case.
    const bool onCueSampler = cues.backCueState && playerState.playing.load (std::memory_order_relaxed);
    return ! onCueSampler && cues.hotCueSamplerNo < 0;
}

//==============================================================================
bool ScanBehavior::reqStartScan (IControlClient* client, bool forwardIn, const ScanParam* paramIn)
{
    class doStartScanTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doStartScanTask (ScanBehavior& b, IControlClient* c, bool f, const ScanParam* p) noexcept
            : behavior (b), client (c), forward (f), param (p)
        {
        }
        void execute (const Float2*, Float2*, int) override { behavior.doStartScan (client, forward, param); }

    private:
        ScanBehavior& behavior;
        IControlClient* client;
        bool forward;
        // Only the address travels, and the behaviour keeps it for the whole scan, so the
        // parameter must outlive both. The kScanParam constants do.
        const ScanParam* param;
    };
    return core.queueRequest<doStartScanTask> ([&] { doStartScan (client, forwardIn, paramIn); }, *this, client,
                                               forwardIn, paramIn);
}

bool ScanBehavior::reqStopScan (IControlClient* client)
{
    class doStopScanTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doStopScanTask (ScanBehavior& b, IControlClient* c) noexcept : behavior (b), client (c) {}
        void execute (const Float2*, Float2*, int) override { behavior.doStopScan (client); }

    private:
        ScanBehavior& behavior;
        IControlClient* client;
    };
    return core.queueRequest<doStopScanTask> ([&] { doStopScan (client); }, *this, client);
}

bool ScanBehavior::reqMsSearch (IControlClient* client, bool forwardIn)
{
    class doMsSearchTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doMsSearchTask (ScanBehavior& b, IControlClient* c, bool f) noexcept : behavior (b), client (c), forward (f) {}
        void execute (const Float2*, Float2*, int) override { behavior.doMsSearch (client, forward); }

    private:
        ScanBehavior& behavior;
        IControlClient* client;
        bool forward;
    };
    return core.queueRequest<doMsSearchTask> ([&] { doMsSearch (client, forwardIn); }, *this, client, forwardIn);
}

//==============================================================================
void ScanBehavior::setSpeed (float speed)
{
    // Without an engine set the call changes nothing.
    if (auto* engines = core.getStretchableSource().getEngineSet())
        engines->setXSpeed (speed, true);
}

void ScanBehavior::doStartScan (IControlClient* client, bool forwardIn, const ScanParam* paramIn)
{
    if (! ExistenceConfirmable::confirm (paramIn))
    {
        CheckMessage::report (kScanPath, "doStartScan");
        return;
    }
    if (! canScan())
        return;
    // Asking again for the scan already running changes nothing. This also holds for a scan parked
    // at an end: the same direction and parameter leave it parked, while another direction or
    // parameter starts it moving.
    if (isScanning() && isForward() == forwardIn && getParam() == paramIn)
        return;

    scanning.store (true, std::memory_order_relaxed);
    forward.store (forwardIn, std::memory_order_relaxed);
    param.store (paramIn, std::memory_order_relaxed);

    // A moving scan plays at speed 1, since its pace comes from the jumps. This also frees a deck
    // that was held or parked at speed 0.
    setSpeed (paramIn == &kScanParamZero ? 0.0f : 1.0f);
    if (paramIn == &kScanParamZero)
    {
        // With no trigger the pre-render task leaves the play head alone, and a moving scan
        // started later makes its first jump at once.
        nextTrigger = -1;
        return;
    }

    const float rate = sampleRate();
    // At 44100 Hz the X5 parameter gives a jump of 23505 samples forward or -35280 backward, and
    // an interval of 5865.
    jump = static_cast<int> (forwardIn ? paramIn->forwardJump * rate : paramIn->backwardJump * rate);
    interval = static_cast<int> (paramIn->playInterval * rate);

    // A scan already moving keeps its pending trigger, so a change of speed or direction takes
    // effect at the next jump and repeated changes do not each cause one.
    if (nextTrigger == -1)
        moveScanPosition (playerState.playingPos.load (std::memory_order_relaxed));

    // The scanning flag and the parameter are stored by now, so isMoving is already true during
    // this call.
    if (auto* stretch = core.getStretchBehavior(); ExistenceConfirmable::confirm (stretch))
        stretch->updateTimeStretchMode();

    triggerTask->enabled = true;
    core.notifyDeck<&IDjPlayerCoreListener::onScanModeChanged> (client);
}

void ScanBehavior::moveScanPosition (int position)
{
    const int length = playerState.getTotalLengthInSample();
    const bool play = playerState.playing.load (std::memory_order_relaxed);
    // Widened before adding, so that a position near the int limit cannot overflow.
    const auto target = static_cast<long long> (position) + jump;

    if (target < 0)
    {
        // Example: position 20000 with a jump of -35280 gives -15280, so the deck is parked at
        // sample 0 and no further jump is due.
        core.doMovePlayingPos (nullptr, 0, play);
        setSpeed (0.0f);
        nextTrigger = -1;
    }
    else if (target < length)
    {
        const int t = static_cast<int> (target);
        core.doMovePlayingPos (nullptr, t, play);
        const auto next = static_cast<long long> (t) + interval;
        // Example: from 100000 an X5 forward jump lands on 123505 and the next trigger is 123505 +
        // 5865 = 129370. A trigger past the end is pulled back to the last sample, so it stays
        // inside the track.
        nextTrigger = next < length ? static_cast<int> (next) : length - 1;
    }
    else
    {
        core.doMovePlayingPos (nullptr, length - 1, play);
        setSpeed (0.0f);
        nextTrigger = -1;
    }
}

void ScanBehavior::doStopScan (IControlClient* client)
{
    scanning.store (false, std::memory_order_relaxed);
    // Cleared so that the next moving scan jumps at once and does not wait for a trigger left over
    // from this one.
    nextTrigger = -1;
    triggerTask->enabled = false;
    core.notifyDeck<&IDjPlayerCoreListener::onScanModeChanged> (client);
}

void ScanBehavior::doMsSearch (IControlClient* client, bool forwardIn)
{
    if (! ExistenceConfirmable::confirm (&playerState))
    {
        CheckMessage::report (kScanPath, "doMsSearch");
        return;
    }
    // A search during a scan is dropped, so that it does not shift the play head between the
    // scan's jumps.
    if (isScanning())
        return;
    const double rate = sampleRate();
    // At 44100 Hz this is 294 samples forward or -294 backward.
    const int step = static_cast<int> (forwardIn ? rate / 150.0 : rate / -150.0);
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    core.doMovePlayingPosAndExitCueStandby (client, position + step, playerState.playing.load (std::memory_order_relaxed),
                                            false, false, false);
}

} // namespace vqxfrm
