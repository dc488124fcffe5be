/*
 * Governs how fast, in which direction and through which engine a deck's source plays: tempo and
 * bend, scratching, play and pause with vinyl-like speed ramps, reverse and key shift. Apart from
 * reqSetMasterTempoType, the req methods hand core.queueRequest the same work twice, as a lambda
 * and as a task class with its arguments, and the do methods carry it out. Speeds go out through
 * setSourceSpeed, engine choices through selectStretchMode. While the adjustor ramps it owns the
 * speed; bend and scratch code test its mode and its pending completion task before acting, so a
 * completion task left behind by mistake would block them.
 */
#include "StretchBehavior.h"

#include "Source/DJ/DjPlayer/Unit/Core/ScanBehavior.h"

#include "Source/Audio/AudioSource/Stretchable/StretchableAudioSource.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerQuantizePolicy.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace vqxfrm
{

namespace
{
// Milliseconds per sample at 44.1 kHz, whatever the output rate: the bend
// slope is integrated on the internal clock.
constexpr float kMsPerSample = 0.022675738f;
// Samples a stop takes when the stop rate per sample is too small to count.
constexpr int kSamplesToStopAtNoRate = 530000;
// Scratch speeds of at least this magnitude cancel a running ramp in doScratch; slower ones are
// only remembered until the ramp is over.
constexpr float kScratchAbortsRamp = 0.05f;
} // namespace

//==============================================================================
class StretchBehavior::BendTaskOnPreRender : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    // Starts disabled; doSetBendSlope enables it for a non-zero rate only.
    explicit BendTaskOnPreRender (StretchBehavior& b) noexcept : behavior (b) { enabled = false; }

    void execute (const Float2*, Float2*, int numSamples) override
    {
        // Integrates the slope over the block. With a rate of 0.001 and 512 samples, 512 *
        // 0.022675738 is about 11.6 ms, so the bend grows by about 0.0116.
        float bend = behavior.getBendRatioDiff() + rate * kMsPerSample * static_cast<float> (numSamples);
        bend = std::clamp (bend, -behavior.bendLimit, behavior.bendLimit);
        // Goes through the normal setter, which narrows the value further to suit the base tempo
        // and holds it at 0 while a ramp is running.
        behavior.doSetBendRatioDiff (client, bend);
    }

    StretchBehavior& behavior;
    IControlClient* client = nullptr;
    float rate = 0.0f; // ratio per millisecond
};

// Carries a reverse over several blocks: wait for the target, fade out for one block, then change
// direction in silence and fade in. doChangePlayDirection arms it by filling the fields and
// setting step before enabled, and cancels it by putting step back to 0.
class StretchBehavior::ReverseQuantizeTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    explicit ReverseQuantizeTask (StretchBehavior& b) noexcept : behavior (b) { enabled = false; }

    void execute (const Float2*, Float2*, int n) override
    {
        auto& core = behavior.core;
        auto& state = behavior.playerState;
        if (step == 1)
        {
            // With no audio going out there is nothing to keep in time, so the wait ends at once.
            if (! state.isOutputingAudio())
            {
                step = 2;
            }
            else
            {
                const int position = state.playingPos.load (std::memory_order_relaxed);
                const bool reversing = state.reverse.load (std::memory_order_relaxed);
                // Takes the mean of the block length and its source sample count as the distance
                // covered. With n = 512 and a source count of 544 the advance is 528, so a forward
                // deck at 10000 is projected to 10528 and a target of 10500 counts as passed.
                const int advance = (n + core.toSourceSampleCount (n)) / 2;
                const int projected = reversing ? position - advance : position + advance;
                const bool passed = reversing ? projected < target : target < projected;
                // A projected position behind the last one seen means that the deck jumped against
                // its play direction, for example at a loop's end. The target might then never be
                // reached, so the wait is given up.
                const bool wrapped = reversing ? lastPosition < projected : projected < lastPosition;
                if (passed || wrapped)
                    step = 2;
                else
                    lastPosition = position;
            }
        }

        if (step == 2)
        {
            // The fade needs this whole block, so the direction change is left to the next one. A
            // wait that ended just above falls through to here in the same block, which keeps the
            // reverse from being a block late.
            core.startFadeOutEndingAt (n);
            step = 3;
            return;
        }

        if (step == 3)
        {
            // wasReversing doubles as the new direction: a deck that ran in reverse now goes
            // forward, and the other way round. doChangePlayDirection reaches its immediate switch
            // only with the fader at 0 or no audio going out, hence the block of fade-out before
            // this call.
            behavior.doChangePlayDirection (client, wasReversing, true);
            core.startFadeIn();
            step = 0;
            enabled = false;
        }
    }

    StretchBehavior& behavior;
    IControlClient* client = nullptr;
    // Source sample at which to turn round; -1 means none, and is only combined with step 2, where
    // it is not read.
    int target = -1;
    // Position at the latest block that was still waiting, seeded with the position at arming so
    // that the first comparison is valid.
    int lastPosition = -1;
    // Direction at the time of arming, not the present one.
    bool wasReversing = false;
    int step = 0; // 0 idle, 1 waiting for the target, 2 fade out now, 3 change direction now
};

// Feeds the block's length to the adjustor ahead of rendering, which is what moves a ramp forward.
class StretchBehavior::SpeedAdjustTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    explicit SpeedAdjustTask (VinylSpeedAdjustor& a) noexcept : adjustor (a) {}
    void execute (const Float2*, Float2*, int numSamples) override { adjustor.execute (numSamples); }

private:
    VinylSpeedAdjustor& adjustor;
};

// A brake scratch's stop ramp ended: the deck falls silent at the block's
// end and the scratch takes over.
class StretchBehavior::ScratchFadeOutTask : public VinylSpeedAdjustor::TaskOnCompleted
{
public:
    explicit ScratchFadeOutTask (StretchBehavior& b) noexcept : behavior (b) {}

    void onCompleted (int n) override
    {
        // Does what doScratch does itself when no ramp can run, except that the fade stretches
        // over the block in which the ramp ended.
        behavior.core.startFadeOutEndingAt (n);
        behavior.scratching.store (true, std::memory_order_relaxed);
        behavior.scratchOwner = client;
        behavior.setSourceSpeed (0.0f, false);
        // doScratch has set scratchEngaged before the ramp, so unless a scan is moving this
        // selects mode 0.
        behavior.updateTimeStretchMode();
    }

    StretchBehavior& behavior;
    // Set by doScratch before it attaches the task; becomes the scratch owner on completion.
    IControlClient* client = nullptr;
};

// A pause's stop ramp ended: the sound fades out to the block's last sample.
class StretchBehavior::PauseFadeOutTask : public VinylSpeedAdjustor::TaskOnCompleted
{
public:
    explicit PauseFadeOutTask (DjPlayerCore& c) noexcept : core (c) {}
    void onCompleted (int n) override { core.startFadeOutEndingAt (n); }

private:
    DjPlayerCore& core;
};

//==============================================================================
StretchBehavior::StretchBehavior (DjPlayerCore& coreIn)
    : DjPlayerCore::Behavior (coreIn),
      adjustor (this),
      scratchFadeOutTask (std::make_unique<ScratchFadeOutTask> (*this)),
      pauseFadeOutTask (std::make_unique<PauseFadeOutTask> (coreIn))
{
    // Tempo-ratio differences that round to each semitone.
    for (int i = semitoneMin; i <= semitoneMax; ++i)
    {
        // The band of semitone i runs from half a semitone below it to half a semitone above. For
        // i = 0 that is about -0.0285 to 0.0293, for i = 1 about 0.0293 to 0.0905: neighbours
        // share an edge, so there are no gaps.
        const float low = static_cast<float> (std::pow (2.0, (i - 0.5) / 12.0) - 1.0);
        const float high = std::max (low, static_cast<float> (std::pow (2.0, (i + 0.5) / 12.0) - 1.0));
        // Equal bands are stored once. convertSemitoneDiff derives the semitone from the index, so
        // it checks the count before relying on this table.
        const bool present = std::any_of (bands.begin(), bands.end(),
                                          [&] (const SemitoneBand& b) { return b.low == low && b.high == high; });
        if (! present)
            bands.push_back ({ low, high });
    }

    // The bend and reverse tasks are kept as members because doSetBendSlope and
    // doChangePlayDirection arm them later; the speed task needs no further handling.
    bendTask = new BendTaskOnPreRender (*this);
    core.addPreCommandRoutineTask (bendTask);
    core.addPreRenderRoutineTask (new SpeedAdjustTask (adjustor));
    reverseQuantizeTask = new ReverseQuantizeTask (*this);
    core.addPreCommandRoutineTask (reverseQuantizeTask);
}

// Defaulted here, where the nested task classes are complete types, as the unique_ptr members need
// for deletion.
StretchBehavior::~StretchBehavior() = default;

//==============================================================================
int StretchBehavior::convertSemitoneDiff (float x) const
{
    // Index and semitone correspond only if no band was left out while building the table.
    if (static_cast<int> (bands.size()) != semitoneMax - semitoneMin + 1)
    {
        VQX_CHECK_FAILED ("convertSemitoneDiff");
        return 0;
    }
    // Ratios outside the table give one semitone beyond the range on that side, so the caller can
    // tell them from the outermost valid semitone.
    if (x < bands.front().low)
        return semitoneMin - 1;
    if (x >= bands.back().high)
        return semitoneMax + 1;
    // Bands are half-open, so a shared edge belongs to the upper one. A ratio of 0.06 lies between
    // 0.0293 and 0.0905 and gives semitone 1.
    for (std::size_t i = 0; i < bands.size(); ++i)
        if (bands[i].low <= x && x < bands[i].high)
            return semitoneMin + static_cast<int> (i);
    // Since the bands leave no gaps, only a NaN, which fails each comparison above, ends up here.
    return 0;
}

// Signed speed for ordinary play. The bend pushes towards positive speed in both directions: with
// a base of 0.04 and a bend of 0.02 it is 1.06 forward and -1.02 in reverse, so a positive bend
// slows a reversed deck.
float StretchBehavior::normalPlaySpeed() const
{
    return playerState.reverse.load (std::memory_order_relaxed) ? -(1.0f + getBaseTempoRatioDiff() - getBendRatioDiff())
                                                                 : 1.0f + getBaseTempoRatioDiff() + getBendRatioDiff();
}

// Tells whether speed lies between standstill and v on v's side, v itself included. For v = 1.0,
// 0.5 qualifies and -0.5 does not. Zero counts as slower for a forward deck but not for a reversed
// one.
bool StretchBehavior::isSlowerInPlayDirection (float speed, float v) const
{
    return v >= 0.0f ? (speed >= 0.0f && speed <= v) : (speed < 0.0f && speed >= v);
}

// The one place that writes the engine speed. Values are limited to eight times normal in either
// direction, so 12 becomes 8; without a live source or engine set the call only reports.
void StretchBehavior::setSourceSpeed (float speed, bool immediate)
{
    auto& source = core.getStretchableSource();
    if (! ExistenceConfirmable::confirm (&source) || source.getEngineSet() == nullptr)
    {
        VQX_CHECK_FAILED ("setXSpeed");
        return;
    }
    source.getEngineSet()->setXSpeed (std::clamp (speed, -8.0f, 8.0f), immediate);
}

// Compares with the mode last requested, so callers may repeat the same choice without a new
// request going to the core. Mode 0 is the scratch engine, 1 the stretcher, and 2 is used while a
// scan moves.
void StretchBehavior::selectStretchMode (int mode)
{
    auto* engines = core.getStretchableSource().getEngineSet();
    if (engines == nullptr || engines->getRequestedMode() == mode)
        return;
    core.doSetStretchMode (mode);
}

//==============================================================================
bool StretchBehavior::reqSetBaseTempoRatio (float ratioDifference, bool flag)
{
    class doSetBaseTempoRatioTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doSetBaseTempoRatioTask (StretchBehavior& b, float r, bool f) noexcept : behavior (b), ratio (r), flag (f) {}
        void execute (const Float2*, Float2*, int) override { behavior.doSetBaseTempoRatio (ratio, flag); }

    private:
        StretchBehavior& behavior;
        float ratio;
        bool flag;
    };

    // Limited before queueing, because doSetBaseTempoRatio stores what it is given. The lambda may
    // pass false for the flag since that method ignores it.
    const float clamped = std::clamp (ratioDifference, baseRatioMin, baseRatioMax);
    return core.queueRequest<doSetBaseTempoRatioTask> ([&] { doSetBaseTempoRatio (clamped, false); }, *this, clamped, flag);
}

void StretchBehavior::doSetBaseTempoRatio (float x, bool)
{
    const int semitone = convertSemitoneDiff (x);
    // Listeners hear only of a changed semitone: going from 0.01 to 0.02 stays within semitone 0
    // and is silent, going on to 0.03 notifies with 1. semitoneDiff is updated before the
    // notification, the ratio after it.
    if (semitone != semitoneDiff)
    {
        semitoneDiff = semitone;
        core.notifyDeck<&IDjPlayerCoreListener::onDiffSemitoneOnTempoRatioChanged> (nullptr);
    }
    baseRatio.store (x, std::memory_order_relaxed);
}

bool StretchBehavior::reqSetBendRatioDiff (IControlClient* client, float bend)
{
    class doSetBendRatioDiffTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doSetBendRatioDiffTask (StretchBehavior& b, IControlClient* c, float v) noexcept : behavior (b), client (c), value (v) {}
        void execute (const Float2*, Float2*, int) override { behavior.doSetBendRatioDiff (client, value); }

    private:
        StretchBehavior& behavior;
        IControlClient* client;
        float value;
    };
    return core.queueRequest<doSetBendRatioDiffTask> ([&] { doSetBendRatioDiff (client, bend); }, *this, client, bend);
}

// A ramp aims at the base tempo alone, so the bend is forced to 0 while one runs or its completion
// is pending.
void StretchBehavior::doSetBendRatioDiff (IControlClient*, float x)
{
    if (adjustor.getMode() != VinylSpeedAdjustor::kIdle || adjustor.hasCompletionTask())
        x = 0.0f;
    const float base = getBaseTempoRatioDiff();
    // Keeps base plus bend between -1 and 1, so a forward deck plays at 0 to 2. With a base of
    // 0.06, a bend of 1 becomes 0.94 and one of -1.5 becomes -1.06.
    bendRatio.store (x < -1.0f - base ? -1.0f - base : std::min (x, 1.0f - base), std::memory_order_relaxed);
}

bool StretchBehavior::reqSetBendSlope (IControlClient* client, float slope, bool resetBend)
{
    class doSetBendSlopeTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doSetBendSlopeTask (StretchBehavior& b, IControlClient* c, float s, bool r) noexcept
            : behavior (b), client (c), slope (s), resetBend (r)
        {
        }
        void execute (const Float2*, Float2*, int) override { behavior.doSetBendSlope (client, slope, resetBend); }

    private:
        StretchBehavior& behavior;
        IControlClient* client;
        float slope;
        bool resetBend;
    };
    return core.queueRequest<doSetBendSlopeTask> ([&] { doSetBendSlope (client, slope, resetBend); }, *this, client, slope,
                                           resetBend);
}

void StretchBehavior::doSetBendSlope (IControlClient* client, float slope, bool resetBend)
{
    // The reset comes before the ramp test, so it takes effect even when the slope itself is
    // dropped.
    if (resetBend)
        doSetBendRatioDiff (client, 0.0f);
    if (adjustor.getMode() != VinylSpeedAdjustor::kIdle || adjustor.hasCompletionTask())
        return;
    if (! ExistenceConfirmable::confirm (bendTask))
    {
        VQX_CHECK_FAILED ("doSetBendSlope");
        return;
    }
    // The slope comes in hundredths of a ratio per millisecond: 0.5 gives a rate of 0.005, which
    // adds 0.05 to the bend in 10 ms.
    float rate = slope * 0.01f;
    if (std::abs (rate) < FLT_EPSILON)
        rate = 0.0f;
    bendTask->client = client;
    bendTask->rate = rate;
    // A zero rate stops the task but leaves the bend at the value it has reached; clearing that
    // takes resetBend.
    bendTask->enabled = rate != 0.0f;
}

//==============================================================================
bool StretchBehavior::reqScratch (IControlClient* client, bool touching, float speed, bool exitBackCue)
{
    class doScratchTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doScratchTask (StretchBehavior& b, IControlClient* c, bool t, float s, bool e) noexcept
            : behavior (b), client (c), touching (t), speed (s), exitBackCue (e)
        {
        }
        void execute (const Float2*, Float2*, int) override { behavior.doScratch (client, touching, speed, exitBackCue); }

    private:
        StretchBehavior& behavior;
        IControlClient* client;
        bool touching;
        float speed;
        bool exitBackCue;
    };
    return core.queueRequest<doScratchTask> ([&] { doScratch (client, touching, speed, exitBackCue); }, *this, client,
                                      touching, speed, exitBackCue);
}

// Applies one platter message. It passes a chain of gates: owner, slow touch, brake or ramp
// takeover, unchanged speed, ramp still pending. Only a message that gets through all of them
// marks the deck as scratching and moves it. scratchSpeed and scratchMoving are updated before the
// last gate, so a speed held back by a ramp is still remembered.
void StretchBehavior::doScratch (IControlClient* client, bool touching, float speed, bool exitBackCue)
{
    // The first client to scratch keeps the deck until doStopScratch clears the owner; messages
    // from others are ignored.
    if (scratchOwner != nullptr && scratchOwner != client)
        return;

    auto* waitState = playerState.getOutputWaitState();
    if (waitState == nullptr)
    {
        VQX_CHECK_FAILED ("doScratch");
        return;
    }
    waitState->setPendingKind (0);

    const float v = normalPlaySpeed();
    // A touch slower than play in the play direction leaves the deck
    // playing; so does a deferred touch for as long as it stays that slow.
    // Once the held platter turns faster or against the play direction the
    // deck follows it again, as a held record does.
    if (touching && ! isScratching() && isSlowerInPlayDirection (speed, v))
        return;

    // The brake value is a marker compared exactly, not a speed, which is why it is never stored
    // in scratchSpeed.
    const bool brake = speed == kBrakeScratchSpeed;
    if (brake)
    {
        // Set before the ramp begins: it keeps updatePlayingSpeed off the speed and lets
        // doStopScratch tell this ramp from a pause's.
        scratchEngaged = true;
        scratchFadeOutTask->client = client;
        if (canAdjustVinylSpeed())
        {
            adjustor.startRamp (VinylSpeedAdjustor::kStopping);
            adjustor.setCompletionTask (scratchFadeOutTask.get());
        }
        else
        {
            adjustor.dropCompletionTask();
        }

        // True when no ramp was allowed or none got going. No completion will arrive then, so the
        // scratch takes over here, with the fade ending at offset 0 instead of after a ramp.
        if (adjustor.getMode() != VinylSpeedAdjustor::kStopping)
        {
            core.startFadeOutEndingAt (0);
            scratching.store (true, std::memory_order_relaxed);
            scratchOwner = client;
            setSourceSpeed (0.0f, false);
            updateTimeStretchMode();
        }
    }
    else if (std::abs (speed) >= kScratchAbortsRamp)
    {
        // The moving scratch takes over from the ramp at once. The ramp's
        // completion never runs once it is aborted, and left pending it would
        // keep every later speed of the touch waiting: a touch whose first
        // move came before the brake's ramp had run a block never moved the
        // deck.
        adjustor.abort();
        adjustor.dropCompletionTask();
    }

    // A held platter that stands still is touching but not moving. The change is tracked apart
    // from the speed, so touching or letting go at an unchanged speed is still acted on.
    const bool moving = touching && speed != 0.0f;
    const bool movingChanged = moving != scratchMoving;
    scratchMoving = moving;
    // A repeat of the same speed leaves a running scratch alone, so the fade-in and the speed
    // change are not started again for each message.
    if (brake || speed == scratchSpeed)
    {
        if (isScratching() && ! movingChanged)
            return;
    }
    else
    {
        scratchSpeed = speed;
    }

    // A brake whose ramp has just begun leaves here, and so does a speed below the abort threshold
    // during a ramp. ScratchFadeOutTask finishes the takeover of a brake.
    if (adjustor.getMode() != VinylSpeedAdjustor::kIdle || adjustor.hasCompletionTask())
        return;

    if (exitBackCue)
        if (auto* dispatcher = core.getCueBehaveDispatcher(); ExistenceConfirmable::confirm (dispatcher))
            dispatcher->reqExitBackCueState (client, true, false);

    scratching.store (true, std::memory_order_relaxed);
    scratchEngaged = true;
    scratchOwner = client;
    scratchTouching.store (touching, std::memory_order_relaxed);
    // Inertia means that the hand is off the platter while it still turns.
    scratchInertia.store (! touching && scratchSpeed != 0.0f, std::memory_order_relaxed);

    if (playerState.playing.load (std::memory_order_relaxed) && moving && isSlowerInPlayDirection (scratchSpeed, v))
    {
        // Slower than play in the play direction: the deck plays on at its
        // own speed.
        if (auto* slip = core.getSlipBehavior(); ExistenceConfirmable::confirm (slip))
            slip->triggerStopScratch (nullptr, false);
        return;
    }

    setSourceSpeed (scratchSpeed, false);
    // Brings the sound back after a brake has faded it out.
    core.startFadeIn();
    updateTimeStretchMode();
}

bool StretchBehavior::reqStopScratch (IControlClient* client, bool flag)
{
    class doStopScratchTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doStopScratchTask (StretchBehavior& b, IControlClient* c, bool f) noexcept : behavior (b), client (c), flag (f) {}
        void execute (const Float2*, Float2*, int) override { behavior.doStopScratch (client, flag); }

    private:
        StretchBehavior& behavior;
        IControlClient* client;
        bool flag;
    };
    return core.queueRequest<doStopScratchTask> ([&] { doStopScratch (client, flag); }, *this, client, flag);
}

// Ends the scratch whichever client asks. A playing deck ramps up again from its present speed; a
// stopped one loses its bend.
void StretchBehavior::doStopScratch (IControlClient* client, bool)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        VQX_CHECK_FAILED ("doStopScratch");
        return;
    }
    // Copied before the request below, which may change the cue state, because the choice of fade
    // further down depends on how things stood at release.
    const bool backCue = dispatcher->getCueState().backCueState;
    if (backCue)
        dispatcher->reqBackToCurrentCue (client, false, true);

    // The platter was let go during the brake ramp. Left attached, ScratchFadeOutTask would start
    // a scratch after the release. scratchEngaged limits this to the brake, so the completion of a
    // pause's ramp is kept.
    if (adjustor.getMode() == VinylSpeedAdjustor::kStopping && scratchEngaged)
        adjustor.dropCompletionTask();

    const bool wasScratching = isScratching();
    // Must be cleared before the ramp below, since canAdjustVinylSpeed refuses while the deck
    // counts as scratching.
    scratching.store (false, std::memory_order_relaxed);
    scratchEngaged = false;
    scratchMoving = false;
    scratchTouching.store (false, std::memory_order_relaxed);
    scratchInertia.store (false, std::memory_order_relaxed);

    const bool playing = playerState.playing.load (std::memory_order_relaxed);
    if (wasScratching)
    {
        scratchSpeed = normalPlaySpeed();
        if (! backCue)
        {
            if (! playing)
                resetBendRatioDiff();
            else
                core.startFadeIn();
        }
    }
    scratchOwner = nullptr;

    if (playing)
    {
        if (canAdjustVinylSpeed())
            adjustor.startRamp (VinylSpeedAdjustor::kStarting);
        // A starting ramp has no follow-up work, and a task left pending would keep bends at 0 and
        // hold slow scratches back.
        adjustor.dropCompletionTask();
    }
}

//==============================================================================
bool StretchBehavior::reqPlay (IControlClient* client, int startPosition, int unused)
{
    class doPlayTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doPlayTask (StretchBehavior& b, IControlClient* c, int p) noexcept : behavior (b), client (c), position (p) {}
        void execute (const Float2*, Float2*, int) override { behavior.doPlay (client, position); }

    private:
        StretchBehavior& behavior;
        IControlClient* client;
        int position;
    };
    (void) unused;
    return core.queueRequest<doPlayTask> ([&] { doPlay (client, startPosition); }, *this, client, startPosition);
}

// Starts the deck, moving it first if a position is given. Decks in back cue or on a hot cue
// sampler are handed to the core, and an already playing deck is left alone except for a pause it
// can still overtake.
void StretchBehavior::doPlay (IControlClient* client, int startPosition)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher) || ! ExistenceConfirmable::confirm (&adjustor))
    {
        VQX_CHECK_FAILED ("doPlay");
        return;
    }

    const auto& cs = dispatcher->getCueState();
    if (cs.backCueState || cs.hotCueSamplerNo >= 0)
    {
        core.doPlayAndExitCueSampler (client);
        return;
    }

    if (playerState.playing.load (std::memory_order_relaxed))
    {
        // A pausing fade-out still running is turned round from its present
        // level: the play is not lost to the pause it overtakes.
        if (core.isPauseOnFadeoutArmed())
        {
            core.disarmPauseOnFadeout();
            core.startFadeIn();
        }
        return;
    }

    core.startFadeIn();
    if (startPosition != kKeepPosition)
    {
        // A stop ramp may still be sounding, so the jump is made through a fade-out; otherwise the
        // deck moves directly.
        if (adjustor.getMode() == VinylSpeedAdjustor::kStopping)
            core.doFadeOutAndMovePlayingPos (client, startPosition, true);
        else
            core.doMovePlayingPos (client, startPosition, true);
    }

    dispatcher->reqExitBackCueState (client, false, true);
    core.doSetPlayStatus (client, true);

    if (canAdjustVinylSpeed())
        adjustor.startRamp (VinylSpeedAdjustor::kStarting);
    // Replaces what an overtaken pause left behind: its PauseFadeOutTask would otherwise be able
    // to silence the deck that has just started.
    adjustor.dropCompletionTask();
}

bool StretchBehavior::reqPause (IControlClient* client)
{
    class doPauseTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doPauseTask (StretchBehavior& b, IControlClient* c) noexcept : behavior (b), client (c) {}
        void execute (const Float2*, Float2*, int) override { behavior.doPause (client); }

    private:
        StretchBehavior& behavior;
        IControlClient* client;
    };
    return core.queueRequest<doPauseTask> ([&] { doPause (client); }, *this, client);
}

// Chooses between a short fade, for stops that would be over within two blocks, and a speed ramp.
// With the fade the deck stays in play status until silence is reached; with the ramp the status
// changes at once while the sound runs down.
void StretchBehavior::doPause (IControlClient* client)
{
    if (! playerState.playing.load (std::memory_order_relaxed))
        return;
    if (! ExistenceConfirmable::confirm (&adjustor))
    {
        VQX_CHECK_FAILED ("doPause");
        return;
    }

    if (playerState.getTotalLengthInSample() > 0)
    {
        // Without vinyl mode, 1000 / 44100 is about 0.0227 lost per sample, so speed 1 stops in 44
        // samples and takes the short fade with 512-sample blocks. In vinyl mode a stop rate of
        // 0.001 gives about 44100 samples and takes the ramp.
        const float perMs = adjustor.isVinylMode() ? adjustor.getStopRate() * 1000.0f : 1000.0f;
        const float rate = perMs / getSampleRate(); // speed lost per sample
        const int samplesToStop = std::abs (rate) >= FLT_EPSILON ? static_cast<int> (getCurrentXSpeed() / rate)
                                                                 : kSamplesToStopAtNoRate;
        // The magnitude is compared because a reversed deck has a negative speed and so a negative
        // count.
        if (std::abs (samplesToStop) < 2 * core.getOutputBlockSize())
        {
            // A fade-out from silence has nothing to do, so the status changes directly.
            if (core.getFaderLevel() == 0)
            {
                core.doSetPlayStatus (client, false);
            }
            else
            {
                core.startFadeOutNow();
                core.armPauseOnFadeoutCompleted (client);
            }
            // Ends a start ramp that is still climbing, so it does not go on driving the speed
            // under the fade.
            if (adjustor.getMode() == VinylSpeedAdjustor::kStarting)
            {
                adjustor.finishAtZero();
                adjustor.dropCompletionTask();
            }
            return;
        }
    }

    core.doSetPlayStatus (client, false);
    if (canAdjustVinylSpeed())
    {
        adjustor.startRamp (VinylSpeedAdjustor::kStopping);
        adjustor.setCompletionTask (pauseFadeOutTask.get());
    }
    else
    {
        adjustor.dropCompletionTask();
    }
}

//==============================================================================
bool StretchBehavior::reqChangePlayDirection (IControlClient* client, bool forward)
{
    class doChangePlayDirectionTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doChangePlayDirectionTask (StretchBehavior& b, IControlClient* c, bool f) noexcept : behavior (b), client (c), forward (f) {}
        void execute (const Float2*, Float2*, int) override { behavior.doChangePlayDirection (client, forward, false); }

    private:
        StretchBehavior& behavior;
        IControlClient* client;
        bool forward;
    };
    return core.queueRequest<doChangePlayDirectionTask> ([&] { doChangePlayDirection (client, forward, false); }, *this,
                                                  client, forward);
}

// Has three outcomes: cancel a pending reverse if the direction is already right, arm
// reverseQuantizeTask while sound is heard, or switch at once when the deck is silent. The task
// calls back in here with immediate set, once its fade-out is done.
void StretchBehavior::doChangePlayDirection (IControlClient* client, bool forward, bool immediate)
{
    // The holder has to stay in scope for as long as the raw grid pointer taken from it is used.
    const FormattedBeatGridPtr gridHolder = playerState.getFormattedBeatGrid();
    const auto* grid = gridHolder.get();
    // Without beats, immediate is forced to true. The quantised branch further down relies on this
    // when it uses grid with no null test of its own.
    const bool hasGrid = grid != nullptr && grid->hasBeats();
    if (! hasGrid || externalSpeedControl)
        immediate = true;

    auto* waitState = playerState.getOutputWaitState();
    auto* policy = core.getQuantizePolicy();
    auto* slip = core.getSlipBehavior();
    if (! ExistenceConfirmable::confirm (slip))
        slip = nullptr;
    const bool reversing = playerState.reverse.load (std::memory_order_relaxed);
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    // Slot 3 of the policy's enables and units is the one consulted for reversing; without a
    // policy the unit falls back to 1/1.
    const bool quantizeReverse = ExistenceConfirmable::confirm (policy) && policy->quantizeOn && policy->targetEnables[3];
    const auto unit =
        ExistenceConfirmable::confirm (policy) ? policy->targetUnits[3].load() : Fraction<unsigned short> (1, 1);

    if (forward != reversing)
    {
        // The direction asked for is the present one: a pending quantised
        // reverse is cancelled.
        if (reverseQuantizeTask->step == 3)
            core.startFadeIn();
        // In step 3 the fade-out has been started but no switch will follow, so the sound is
        // brought back before the step is lost.
        reverseQuantizeTask->step = 0;
        reverseQuantizeTask->enabled = false;
        if (forward && slip != nullptr)
            slip->setSlipMode (false, SlipBehavior::Reverse);
        // Kind 8 is the one set here while a quantised reverse waits; other kinds belong to other
        // operations and are left in place.
        if (forward && waitState != nullptr && waitState->getPendingKind() == 8)
            waitState->setPendingKind (0);
        return;
    }

    if (playerState.isOutputingAudio() && core.getFaderLevel() != 0)
    {
        if (! immediate && quantizeReverse && grid->getBeatAtSample (position, forward ? 1.0 : 0.0) != nullptr)
        {
            auto* cueDispatcher = core.getCueBehaveDispatcher();
            const auto& loop = cueDispatcher->getCueState().currentLoop;
            // A loop shorter than one block could come round between two checks of the target, so
            // waiting for a beat in it is pointless. The second call skips this branch and arms
            // the plain fade and switch.
            if (loop.isValidLoop() && loop.getOutPoint() - loop.getInPoint() < core.getOutputBlockSize())
            {
                doChangePlayDirection (client, forward, true);
                return;
            }
            const double ratio = forward ? unit.toDouble() : 0.0;
            const int target = grid->goodPlaceSample (position, unit, true, ratio, 0.0);
            reverseQuantizeTask->client = client;
            reverseQuantizeTask->target = target;
            reverseQuantizeTask->lastPosition = position;
            reverseQuantizeTask->wasReversing = reversing;
            // A negative target means that no place was found, so the fade starts with the task's
            // next run instead of waiting.
            reverseQuantizeTask->step = target >= 0 ? 1 : 2;
            reverseQuantizeTask->enabled = true;
            if (waitState != nullptr)
                waitState->setPendingKind (8);
            return;
        }
        {
            // No quantising, but the deck is audible: step 2 fades out first, so the direction
            // does not flip in the middle of the sound.
            reverseQuantizeTask->client = client;
            reverseQuantizeTask->target = -1;
            reverseQuantizeTask->lastPosition = position;
            reverseQuantizeTask->wasReversing = reversing;
            reverseQuantizeTask->step = 2;
            reverseQuantizeTask->enabled = true;
            return;
        }
    }

    // Switch at once.
    int p = -1;
    if (playerState.isOutputingAudio() && hasGrid && quantizeReverse && ! externalSpeedControl)
    {
        // Half the quantise unit: 1/2 gives 0.25 and 1/1 gives 0.5. A zero denominator is replaced
        // by 1.0 to avoid the division.
        const double half = unit.denominator == 0 ? 1.0 : unit.numerator / (2.0 * unit.denominator);
        p = grid->reflectSample (position, unit, half, 0.0);
        const auto& loop = core.getCueBehaveDispatcher()->getCueState().currentLoop;
        // Keeps the reflected position within a valid loop, so the jump does not carry the deck
        // out of it.
        if (p >= 0 && loop.isValidLoop())
            p = grid->adjustToBeContainedInLoopRange (p, unit, loop.getInPoint(), loop.getOutPoint());
    }

    // A slip reverse that ended returns the deck to the background position:
    // the reflected jump must not move it away again.
    const bool wasRunning = slip != nullptr && slip->getBackGroundPlayer().isRunning();
    // With a slip behaviour present the change goes through it, as it may also end a slip reverse;
    // otherwise the core changes the direction itself.
    if (slip != nullptr)
        slip->triggerReverse (client, forward);
    else
        core.doSetPlayDirection (client, forward);
    // wasRunning is true only with a slip behaviour, so the pointer can be used here without
    // another test.
    const bool landed = wasRunning && ! slip->getBackGroundPlayer().isRunning();
    core.startFadeIn();
    if (p >= 0 && p != position && ! landed)
        core.doMovePlayingPos (client, p, playerState.playing.load (std::memory_order_relaxed));

    if (waitState != nullptr && waitState->getPendingKind() == 8)
        waitState->setPendingKind (0);
}

//==============================================================================
bool StretchBehavior::reqAbortVinylSpeedAdjusting (IControlClient* client)
{
    class doAbortVinylSpeedAdjustingTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        explicit doAbortVinylSpeedAdjustingTask (VinylSpeedAdjustor& a) noexcept : adjustor (a) {}
        void execute (const Float2*, Float2*, int) override { adjustor.abort(); }

    private:
        VinylSpeedAdjustor& adjustor;
    };
    (void) client;
    return core.queueRequest<doAbortVinylSpeedAdjustingTask> ([&] { adjustor.abort(); }, adjustor);
}

// Refuses out-of-range shifts before queueing, so the caller learns of them from the return value.
bool StretchBehavior::reqShiftPlayKeySemitone (IControlClient* client, int semitones, bool autoMasterTempo)
{
    class doShiftPlayKeySemitoneTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doShiftPlayKeySemitoneTask (StretchBehavior& b, IControlClient* c, int s, bool a) noexcept
            : behavior (b), client (c), semitones (s), autoMasterTempo (a)
        {
        }
        void execute (const Float2*, Float2*, int) override
        {
            behavior.doShiftPlayKeySemitone (client, semitones, autoMasterTempo);
        }

    private:
        StretchBehavior& behavior;
        IControlClient* client;
        int semitones;
        bool autoMasterTempo;
    };

    // A deck without the pitch-shifting stretcher cannot be heard shifted,
    // so it refuses instead of announcing a shift.
    if (! config.pitchShiftStretcher || semitones < config.keyShiftMinimum || semitones > config.keyShiftMaximum)
        return false;
    return core.queueRequest<doShiftPlayKeySemitoneTask> ([&] { doShiftPlayKeySemitone (client, semitones, autoMasterTempo); },
                                                   *this, client, semitones, autoMasterTempo);
}

void StretchBehavior::doShiftPlayKeySemitone (IControlClient* client, int semitones, bool autoMasterTempo)
{
    // Repeats the request's test, so the limits also hold for calls that do not come through the
    // request.
    if (! config.pitchShiftStretcher || semitones < config.keyShiftMinimum || semitones > config.keyShiftMaximum)
        return;
    // Master tempo is switched on ahead of the shift, so the shift is applied with it already in
    // force.
    if (autoMasterTempo)
        core.execSetMasterTempoType (1, true);
    core.execShiftPlayKeySemitone (client, semitones);
}

bool StretchBehavior::reqResetPlayKey (IControlClient* client)
{
    class doResetPlayKeyTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doResetPlayKeyTask (StretchBehavior& b, IControlClient* c) noexcept : behavior (b), client (c) {}
        void execute (const Float2*, Float2*, int) override { behavior.doResetPlayKey (client); }

    private:
        StretchBehavior& behavior;
        IControlClient* client;
    };
    return core.queueRequest<doResetPlayKeyTask> ([&] { doResetPlayKey (client); }, *this, client);
}

void StretchBehavior::doResetPlayKey (IControlClient* client)
{
    core.execShiftPlayKeySemitone (client, 0);
    // Master tempo is turned off again only if the state says that a key shift forced it on; one
    // chosen separately stays.
    auto& state = core.getStretchableState();
    if (state.masterTempoType.load (std::memory_order_relaxed) >= 1
        && state.masterTempoForcedByKeyShift.load (std::memory_order_relaxed))
        core.execSetMasterTempoType (0, false);
}

bool StretchBehavior::reqSetMasterTempoType (IControlClient*, int type)
{
    // The player core's request does not tell whether its task was dropped.
    core.reqSetMasterTempoType (type);
    return true;
}

//==============================================================================
bool StretchBehavior::hasAudioSource()
{
    return playerState.getTotalLengthInSample() > 0;
}

bool StretchBehavior::isReverse()
{
    return playerState.reverse.load (std::memory_order_relaxed);
}

// Tells whether a speed ramp may run: a source is loaded and neither a scratch, a back cue nor
// external control has hold of the speed. Callers that get false drop the pending completion task
// instead, as no ramp will come to run it.
bool StretchBehavior::canAdjustVinylSpeed()
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    const bool backCue = dispatcher != nullptr && dispatcher->getCueState().backCueState;
    return hasAudioSource() && ! isScratching() && ! backCue && ! externalSpeedControl;
}

// The end point of a ramp. The bend is left out, in line with doSetBendRatioDiff holding it at 0
// during ramps.
float StretchBehavior::getTargetXSpeed()
{
    return isReverse() ? -(1.0f + getBaseTempoRatioDiff()) : 1.0f + getBaseTempoRatioDiff();
}

float StretchBehavior::getCurrentXSpeed()
{
    auto& source = core.getStretchableSource();
    if (! ExistenceConfirmable::confirm (&source))
    {
        VQX_CHECK_FAILED ("getCurrentXSpeed");
        return getTargetXSpeed();
    }
    // A missing engine set gives 0, which doPause turns into zero samples to stop and so into the
    // short fade.
    if (source.getEngineSet() == nullptr)
    {
        VQX_CHECK_FAILED ("getXSpeed");
        return 0.0f;
    }
    return source.getEngineSet()->getXSpeed();
}

float StretchBehavior::getSampleRate()
{
    return static_cast<float> (core.getOutputSampleRate());
}

// Receives the ramp's speeds. The no-ramp marker returns the deck to its ordinary speed and
// engine, without a glide if the fader is at 0, where a jump cannot be heard.
void StretchBehavior::setVinylSpeed (float speed)
{
    if (speed == VinylSpeedAdjustor::kNoRampSpeed)
    {
        updatePlayingSpeed (core.getFaderLevel() == 0);
        updateTimeStretchMode();
        return;
    }
    setSourceSpeed (speed, false);
    // Below normal speed, reversed speeds included, a ramp plays in mode 0, so the pitch drops
    // with the speed: 0.6 takes it directly, while 1.02 leaves the choice to the usual rules.
    if (speed >= 1.0f)
        updateTimeStretchMode();
    else
        selectStretchMode (0);
}

void StretchBehavior::updatePlayingSpeed (bool immediate)
{
    if (! ExistenceConfirmable::confirm (&playerState))
    {
        VQX_CHECK_FAILED ("updatePlayingSpeed");
        return;
    }
    // A scan owns the speed: a moving one plays at 1 (or stands at an end),
    // the zero-speed one holds the deck.
    if (auto* scan = core.getScanBehavior(); ExistenceConfirmable::confirm (scan) && scan->isScanning())
        return;
    // An engaged scratch keeps its own speed, except on cue standby, where the ordinary speed is
    // still applied.
    if (scratchEngaged && ! playerState.isOnCueStandby())
        return;

    const float target = playerState.playing.load (std::memory_order_relaxed) ? normalPlaySpeed() : 0.0f;
    const bool reverse = isReverse();
    // On a change of direction the new speed is set immediately. lastReverse is updated only past
    // the early returns above, so a change made during a scan or scratch is still noticed by the
    // first call after it.
    if (reverse != lastReverse)
    {
        lastReverse = reverse;
        immediate = true;
    }
    setSourceSpeed (target, immediate);
}

// Picks the engine from the present state: 2 for a moving scan, 1 for ordinary play with master
// tempo, 0 for anything else. It has to be called again after a change to any of these.
void StretchBehavior::updateTimeStretchMode()
{
    if (auto* scan = core.getScanBehavior(); ExistenceConfirmable::confirm (scan) && scan->isMoving())
    {
        selectStretchMode (2);
        return;
    }
    int mode = 0;
    if (hasAudioSource() && playerState.playing.load (std::memory_order_relaxed))
    {
        const float bend = isReverse() ? -getBendRatioDiff() : getBendRatioDiff();
        // The stretcher needs a speed above zero. A bend at its lower limit brings a forward deck
        // to exactly 0, for instance a base of 0.04 with a bend of -1.04, and that leaves mode 0.
        if (! scratchEngaged && 1.0f + getBaseTempoRatioDiff() + bend >= FLT_EPSILON)
            mode = 1;
    }
    // The stretcher engine plays only with master tempo on; without it the
    // pitch follows the speed through the scratch engine.
    if (mode == 1 && core.getStretchableState().masterTempoType.load (std::memory_order_relaxed) <= 0)
        mode = 0;
    selectStretchMode (mode);
}

// Adds up the speeds of n samples, while the speed steps from *startSpeed towards target, to get
// the source samples the block uses up. The speed reached is written back, so the next block
// continues from there.
float StretchBehavior::calculateBlockInputSamples (float* startSpeed, int n, float target)
{
    auto& source = core.getStretchableSource();
    if (startSpeed == nullptr || ! ExistenceConfirmable::confirm (&source) || source.getEngineSet() == nullptr)
    {
        VQX_CHECK_FAILED ("calculateBlockInputSamples");
        return 0.0f;
    }

    // The brake marker is no speed to start from, so the deck's real speed takes its place.
    const double s = *startSpeed == kBrakeScratchSpeed ? static_cast<double> (playerState.getRealXSpeed()) : static_cast<double> (*startSpeed);
    const double t = target;
    // Each sample covers 1/512 of the gap measured at the start of the block. As the gap shrinks
    // from block to block the steps would shrink with it, so a minimum step makes sure the target
    // is reached: a gap of 0.01 closes in 328 samples.
    double step = (t - s) * 0.001953125;
    constexpr double kMinimumStep = 3.0518509e-05;
    if (std::abs (step) < kMinimumStep)
        step = t >= s ? kMinimumStep : -kMinimumStep;

    const double end = s + n * step;
    double input;
    double endSpeed;
    if ((step > 0.0 && end > t) || (step < 0.0 && end < t))
    {
        // k samples reach the target and the rest run at it. From 0 to 1 with n = 1024, k is 512
        // and the input 256.5 + 512 = 768.5. When start and target are equal k is 0 and the input
        // is n times the target.
        const double k = std::ceil ((t - s) / step);
        input = k * (s + (k + 1.0) * step / 2.0) + (n - k) * t;
        endSpeed = t;
    }
    else
    {
        // The target is not passed within the block, so this is a plain arithmetic series: from 0
        // to 1 with n = 512 it gives 512 * 513 / 1024 = 256.5.
        input = n * (s + (n + 1.0) * step / 2.0);
        endSpeed = end;
    }
    *startSpeed = static_cast<float> (endSpeed);
    return static_cast<float> (input);
}

int StretchBehavior::getLastScratchInputSamples()
{
    auto* engines = core.getStretchableSource().getEngineSet();
    // The count belongs to the scratch engine, so without one the failure is reported and 0
    // returned.
    if (engines == nullptr || engines->getScratchEngine() == nullptr)
    {
        CheckMessage::report ("Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior", "getLastScratchInputSamples");
        return 0;
    }
    return engines->getScratchInputFrames();
}

} // namespace vqxfrm
