// The deck's command interface: guards, argument conversion and the hand-over
// of each request to the behaviour that owns it.
#include "DjPlayerUnit.h"

#include "Core/DjPlayerCore.h"
#include "Core/DjPlayerQuantizePolicy.h"
#include "Core/OutputWaitState.h"
#include "Core/BeatSearchBehavior.h"
#include "Core/ScanBehavior.h"
#include "Censor/ActiveCensorBehavior.h"
#include "Controller/ControllerPerformanceBehavior.h"
#include "Cue/ActiveLoopBehavior.h"
#include "Cue/AutoCueBehavior.h"
#include "Cue/CueBehaveDispatcher.h"
#include "DVS/DVSBehavior.h"
#include "DjPlayerUnitSourceLoader.h"
#include "KeySync/Master/DjKeySyncMasterBehavior.h"
#include "KeySync/Slave/DjKeySyncSlaveBehaveDispatcher.h"
#include "Slicer/SlicerBehavior.h"
#include "Slip/SlipBehavior.h"
#include "State/DjPlayerUnitStatBroadcaster.h"
#include "State/DjPlayerUnitState.h"
#include "Stretch/StretchBehavior.h"
#include "Sync/Master/DjSyncMasterBehavior.h"
#include "Sync/Slave/DjSyncSlaveBehaveDispatcher.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/DJ/DjPlayer/LoadParam.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <cmath>
#include <array>

namespace vqxfrm
{

namespace
{
// A deck without a slicer counts as not slicing, so the guards that call this let the command
// through.
bool slicing (const std::unique_ptr<SlicerBehavior>& slicer) noexcept
{
    return slicer != nullptr && slicer->isActive();
}

constexpr const char* kUnitPath = "Source/DJ/DjPlayer/Unit/DjPlayerUnit";

// A failed liveness test: reported, and the command refuses.
int refuse (const char* command) noexcept
{
    // The report carries the command's name, so each caller passes its own, and helpers that serve
    // several commands take it as a parameter where the report should tell them apart.
    CheckMessage::report (kUnitPath, command);
    // 0 tells the caller that the command was not carried out. Many guards below return 1 instead
    // when there is simply nothing to do, such as no track, so 1 does not prove that a request was
    // queued.
    return 0;
}

// The rates are speed per ms, the inverse of a ramp's duration. This floor keeps a rate above 0
// and stands for a ramp of 1,000,000 ms.
constexpr float kLowestVinylRate = 0.000001f;
// The ceiling stands for a ramp of 0.001 ms, far shorter than one sample, which amounts to an
// instant change.
constexpr float kHighestVinylRate = 1000.0f;

// Durations in ms of the default vinyl ramps; entry i's rate is 1 / d(i).
constexpr std::array<short, 256> kVinylTableMs { {
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 20,
    20, 20, 20, 20, 30, 30, 30, 30, 30, 30, 30, 30, 40, 40, 40, 40,
    40, 40, 40, 50, 50, 50, 50, 50, 50, 50, 60, 60, 60, 60, 60, 60,
    60, 70, 70, 70, 80, 80, 80, 80, 90, 90, 90, 90, 100, 100, 100, 110,
    110, 110, 110, 120, 120, 120, 120, 130, 130, 130, 140, 140, 140, 140, 150, 150,
    150, 160, 170, 170, 180, 180, 190, 190, 200, 200, 210, 210, 220, 230, 230, 240,
    240, 250, 250, 260, 260, 270, 270, 280, 280, 290, 300, 300, 310, 310, 320, 320,
    330, 340, 360, 370, 380, 390, 400, 410, 420, 430, 440, 450, 460, 480, 490, 500,
    510, 520, 530, 540, 550, 560, 570, 580, 590, 610, 620, 630, 640, 650, 660, 670,
    690, 710, 740, 760, 780, 800, 820, 850, 870, 890, 910, 930, 950, 980, 1000, 1020,
    1040, 1060, 1080, 1110, 1130, 1150, 1170, 1190, 1210, 1240, 1260, 1280, 1300, 1320, 1350, 1370,
    1410, 1450, 1500, 1540, 1580, 1630, 1670, 1720, 1760, 1800, 1850, 1890, 1930, 1980, 2020, 2060,
    2110, 2150, 2190, 2240, 2280, 2320, 2370, 2410, 2450, 2500, 2540, 2590, 2630, 2670, 2720, 2760,
    2850, 2930, 3020, 3110, 3190, 3280, 3370, 3460, 3540, 3630, 3720, 3800, 3890, 3980, 4060, 4150,
    4240, 4330, 4410, 4500, 4590, 4670, 4760, 4850, 4930, 5020, 5110, 5200, 5280, 5370, 5460, 5540,
} };

// Brings a caller's rate into the range the two constants set: 0 or -5 gives 0.000001, 5000 gives
// 1000, and 0.1 stays as it is.
float clampVinylRate (float rate) noexcept
{
    // Written so that NaN gives the lowest rate.
    return rate >= kLowestVinylRate ? std::min (rate, kHighestVinylRate) : kLowestVinylRate;
}
} // namespace

float DjPlayerUnit::getDefaultVinylRate (int index) noexcept
{
    // The index is clamped before the cast, since a negative one would turn into a huge unsigned
    // number. The smallest table entry is 1, so the division never meets 0. Index 12 holds 10 ms
    // and gives 0.1; index 300 is read as 255, holds 5540 ms and gives about 0.00018.
    return 1.0f / static_cast<float> (kVinylTableMs[static_cast<std::size_t> (std::clamp (index, 0, 255))]);
}

// A play state that fails its liveness test counts as no track. Commands that ask this first
// therefore leave quietly in that case, without a report.
bool DjPlayerUnit::hasTrack()
{
    return ExistenceConfirmable::confirm (playState) && playState->hasAudioSource();
}

//==============================================================================
int DjPlayerUnit::load (IControlClient* client, DjPlayerAudioSourceInfo* track, const LoadOption* options)
{
    // Everything the load needs is tested before the first request goes out, so a refused load
    // leaves the old track's key and cues alone. A null track passes the test on purpose, because
    // load (client) hands one in.
    auto* stretch = stretchBehavior.get();
    if (! ExistenceConfirmable::confirm (core.get()) || ! ExistenceConfirmable::confirm (publishedState.get())
        || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get())
        || (track != nullptr && ! ExistenceConfirmable::confirm (track)) || ! ExistenceConfirmable::confirm (stretch))
        return refuse ("load");

    // A running vinyl ramp ends, the key returns to 0 and the old track's
    // cues go.
    stretch->reqAbortVinylSpeedAdjusting (client);
    // This goes to the stretch behaviour directly and not through resetPlayKey, which declines on
    // decks configured without the pitch-shifting stretcher.
    stretch->reqResetPlayKey (client);
    cueBehaveDispatcher->reqResetCueInfo (client, nullptr, true, true);

    LoadParam request;
    request.client = client;
    request.mode = 0;
    // Options may be null; the request then keeps the defaults of LoadParam for everything but the
    // client and the mode.
    if (options != nullptr)
    {
        request.playAfterLoad = options->playAfterLoad;
        request.ensureCueBuffers = options->ensureCueBuffers;
        request.keySync = options->keySync;
        // A cue that is null or fails its liveness test is left out, and the load goes on without
        // it.
        if (const auto* cue = options->cueInfo; cue != nullptr && ExistenceConfirmable::confirm (cue))
        {
            // A cue at 0 ms counts as no cue.
            const int inMs = cue->getInPointMs();
            // The two points follow different rules: an in point below 1 ms becomes -1, while an
            // out point becomes -1 just when it is negative. A cue with in 0 and out 4000
            // therefore gives { -1, 4000 ms in samples }.
            const int outMs = cue->getOutPointMs();
            const int in = inMs < 1 ? -1 : UnitOfTime::msToSamples (inMs);
            const int out = outMs < 0 ? -1 : UnitOfTime::msToSamples (outMs);
            request.cuePoint = { in, out };
            // Cue and loop start from the same pair of points, and the same beat length goes to
            // both below.
            request.loopPoint = { in, out };
            request.loopBeatsOfCue = cue->getExtendedFractionInfo (0, Beats (0, 1));
            request.loopBeats = request.loopBeatsOfCue;
        }
    }

    // The old track's ramp, key and cues have been reset by requests above, so a load that fails
    // here does not bring them back.
    const int result = publishedState->getSourceLoader().setSourceInfo (track, core.get(), &request);
    // Bit 0 is the success mark. The other bits go back to the caller untouched, so a caller has
    // to test that bit and not compare the result with 1.
    if ((result & 1) == 0)
        CheckMessage::report (kUnitPath, "load");
    return result;
}

// Runs the full load with a null track and no options, so the vinyl ramp, the play key and the cue
// information are reset here as well.
int DjPlayerUnit::load (IControlClient* client)
{
    return load (client, nullptr, nullptr);
}

int DjPlayerUnit::setAutoCueLevel (int levelDb)
{
    auto* autoCue = autoCueBehavior.get();
    if (! ExistenceConfirmable::confirm (autoCue))
        return refuse ("setAutoCueLevel");
    autoCue->setLevel (levelDb);
    return 1;
}

int DjPlayerUnit::enableAutoCue (IControlClient* client, EnableOrNot enable)
{
    auto* autoCue = autoCueBehavior.get();
    if (! ExistenceConfirmable::confirm (autoCue))
        return refuse ("enableAutoCue");
    // The enable value is passed on unconverted; the behaviour itself settles what it means
    // against its current state.
    autoCue->doEnableAutoCue (client, enable);
    return 1;
}

//==============================================================================
int DjPlayerUnit::enableQuantize (EnableOrNot enable)
{
    auto* policy = quantizePolicy.get();
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (policy) || ! ExistenceConfirmable::confirm (dispatcher))
        return refuse ("enableQuantize");
    const bool on = convertEnableOrNot (enable, policy->quantizeOn);
    // An unchanged setting returns before the swap and the notification. loopMove relies on this:
    // its two calls cost nothing when quantise need not change.
    if (on == policy->quantizeOn)
        return 1;
    policy->quantizeOn = on;
    // The cue behaviour follows the setting from the next block on.
    dispatcher->reqSetBehavior (on ? quantizedCueBehavior.get() : cueBehavior.get());
    core->notifyDeck<&IDjPlayerCoreListener::onQuantizeSettingChanged> (nullptr);
    return 1;
}

int DjPlayerUnit::enableSlip (EnableOrNot enable)
{
    auto* slip = slipBehavior.get();
    if (! ExistenceConfirmable::confirm (slip))
        return refuse ("enableSlip");
    // The timecode owns the position in absolute mode.
    if (dvsHolds (2))
        return 1;
    // A toggle is resolved against the manual slip alone. The Reverse and Loop modes are set by
    // changePlayDirection and instantSlipLoop and do not count as the user's own switch.
    return slip->setSlipMode (convertEnableOrNot (enable, slip->isManualSlip()), SlipBehavior::Manual) ? 1 : 0;
}

// The common end of the quantise setters, which have stored their value before they call it. With
// apply set, quantise as a whole is switched on too, so that the new value takes effect.
int DjPlayerUnit::afterQuantizeSetting (bool apply)
{
    if (apply && enableQuantize (1) == 0)
        return 0;
    // Needed even after enableQuantize: when quantise was on already, that call returned early and
    // told nobody, yet the mode, a target or a unit has changed. When quantise was off, listeners
    // hear the event twice.
    core->notifyDeck<&IDjPlayerCoreListener::onQuantizeSettingChanged> (nullptr);
    return 1;
}

int DjPlayerUnit::setQuantizeMode (std::uint8_t waitMode, bool apply)
{
    auto* policy = quantizePolicy.get();
    if (! ExistenceConfirmable::confirm (policy) || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()))
        return refuse ("setQuantizeMode");
    // Any value but 0 switches the wait mode on; the number itself is not kept.
    policy->waitMode = waitMode != 0;
    return afterQuantizeSetting (apply);
}

int DjPlayerUnit::setQuantizeEnabled (int target, bool enabled, bool apply)
{
    auto* policy = quantizePolicy.get();
    if (! ExistenceConfirmable::confirm (policy) || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()))
        return refuse ("setQuantizeEnabled");
    // Only the four targets exist: anything else is refused untouched.
    if (target < 0 || target > 3)
        return refuse ("setQuantizeEnabled");
    // The new state is stored even when quantise as a whole is off. Without apply it stays stored,
    // and the cue behaviour is not swapped.
    policy->targetEnables[static_cast<std::size_t> (target)] = enabled;
    return afterQuantizeSetting (apply);
}

int DjPlayerUnit::setQuantizeUnit (int target, Beats unit, bool apply)
{
    auto* policy = quantizePolicy.get();
    if (! ExistenceConfirmable::confirm (policy) || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()))
        return refuse ("setQuantizeUnit");
    if (target < 0 || target > 3)
        return refuse ("setQuantizeUnit");
    // Changes the unit and leaves the target's enable flag as it was, so a disabled target stays
    // disabled with its new unit.
    policy->targetUnits[static_cast<std::size_t> (target)] = unit;
    return afterQuantizeSetting (apply);
}

// The overload without a target gives one unit to all four targets, enables each of them and turns
// the wait mode on. Units and enables set per target before are overwritten.
int DjPlayerUnit::setQuantizeUnit (Beats unit, bool apply)
{
    auto* policy = quantizePolicy.get();
    if (! ExistenceConfirmable::confirm (policy) || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()))
        return refuse ("setQuantizeUnit");
    policy->waitMode = true;
    // The bound matches the 0 to 3 range that the setters with a target check; a fifth target
    // would need all of these places changed.
    for (std::size_t i = 0; i < 4; ++i)
    {
        policy->targetEnables[i] = true;
        policy->targetUnits[i] = unit;
    }
    return afterQuantizeSetting (apply);
}

int DjPlayerUnit::enableMasterTempo (EnableOrNot enable)
{
    if (! ExistenceConfirmable::confirm (core.get()) || ! ExistenceConfirmable::confirm (playState))
        return refuse ("enableMasterTempo");
    // Any type above 0 counts as on, although this command itself requests just 0 or 1.
    const bool current = core->getStretchableState().masterTempoType.load (std::memory_order_relaxed) > 0;
    // 2 toggles, 1 switches on, and any other value switches off. With type 1 running, 2 gives off
    // and so requests type 0.
    const bool on = enable == 2 ? ! current : enable == 1;
    core->reqSetMasterTempoType (on ? 1 : 0);
    return 1;
}

int DjPlayerUnit::enableVinyl (EnableOrNot enable)
{
    auto* stretch = stretchBehavior.get();
    if (! ExistenceConfirmable::confirm (stretch))
        return refuse ("enableVinyl");
    auto& adjustor = stretch->getVinylSpeedAdjustor();
    // The old mode is read before it is set, both to resolve a toggle and to tell the listeners
    // about real changes only.
    const bool was = adjustor.isVinylMode();
    const bool on = convertEnableOrNot (enable, was);
    adjustor.setVinylMode (on);
    if (on != was)
        core->notifyDeck<&IDjPlayerCoreListener::onVinylModeChanged> (nullptr);
    return 1;
}

int DjPlayerUnit::enableHotCueSampler (EnableOrNot enable)
{
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher))
        return refuse ("enableHotCueSampler");
    auto& cueState = dispatcher->getCueState();
    // The flag is written straight into the cue state, with no request and no event to the
    // listeners.
    cueState.hotCueSamplerEnabled = convertEnableOrNot (enable, cueState.hotCueSamplerEnabled);
    return 1;
}

int DjPlayerUnit::enableAutoBeatLoopStartMode (EnableOrNot enable)
{
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher))
        return refuse ("enableAutoBeatLoopStartMode");
    auto& cueState = dispatcher->getCueState();
    // Stored in the same way as the hot-cue sampler flag above.
    cueState.autoBeatLoopStartMode = convertEnableOrNot (enable, cueState.autoBeatLoopStartMode);
    return 1;
}

int DjPlayerUnit::adjustVinylSpeed (float stopRate, float startRate)
{
    auto* stretch = stretchBehavior.get();
    if (! ExistenceConfirmable::confirm (stretch))
        return refuse ("adjustVinylSpeed");
    const float stop = clampVinylRate (stopRate);
    // A negative start rate means \"same as the stop rate\", and NaN fails the comparison and does
    // the same. With stop 0.01 and start -1 both ramps run at 0.01 per ms.
    const float start = clampVinylRate (startRate >= 0.0f ? startRate : stopRate);
    // The two -1 stand where adjustVinylSpeedByDefaultTable passes its table indices: these rates
    // come from no table entry.
    stretch->getVinylSpeedAdjustor().setRates (stop, start, -1, -1);
    return 1;
}

int DjPlayerUnit::adjustVinylSpeedByDefaultTable (int stopIndex, int startIndex)
{
    auto* stretch = stretchBehavior.get();
    if (! ExistenceConfirmable::confirm (stretch))
        return refuse ("adjustVinylSpeedByDefaultTable");
    const int s = std::clamp (stopIndex, 0, 255);
    // The sign of startIndex is tested before the clamp; afterwards a -1 would have become entry 0
    // instead of following the stop index. Stop 12 and start -1 give entry 12, or 0.1 per ms, for
    // both.
    const int t = std::clamp (startIndex >= 0 ? startIndex : stopIndex, 0, 255);
    // The clamped indices go along with the rates, so what is stored names the entries that were
    // really read.
    stretch->getVinylSpeedAdjustor().setRates (getDefaultVinylRate (s), getDefaultVinylRate (t), s, t);
    return 1;
}

//==============================================================================
int DjPlayerUnit::play (IControlClient* client)
{
    // No track is nothing to do rather than an error, hence 1. This test comes before the liveness
    // checks, so an empty deck reports nothing.
    if (! hasTrack())
        return 1;
    // Play starts through the sync-slave dispatcher (it may wait for the
    // master's beat).
    if (! ExistenceConfirmable::confirm (slipBehavior.get()) || ! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
        return refuse ("play");
    // The call made here is to the slip behaviour; the sync-slave dispatcher is just tested for
    // life beforehand.
    return slipBehavior->triggerPlay (client, DjPlayerCore::kNoPlayPosition) ? 1 : 0;
}

int DjPlayerUnit::pause (IControlClient* client)
{
    if (! ExistenceConfirmable::confirm (core.get()) || ! ExistenceConfirmable::confirm (outputWaitState)
        || ! ExistenceConfirmable::confirm (slipBehavior.get()))
        return refuse ("pause");
    // Unlike in play, the liveness checks come first, so a damaged part is reported even when no
    // track is loaded.
    if (! hasTrack())
        return 1;
    // The wait state is asked after the track guard, so a pause with nothing to pause leaves it
    // unasked.
    if (! outputWaitState->acceptsPause (true))
        return 1;
    return slipBehavior->triggerPause (client) ? 1 : 0;
}

int DjPlayerUnit::scratch (IControlClient* client, bool touching, float speed, bool exitBackCue)
{
    if (! ExistenceConfirmable::confirm (stretchBehavior.get()) || ! ExistenceConfirmable::confirm (outputWaitState)
        || ! ExistenceConfirmable::confirm (slipBehavior.get()))
        return refuse ("scratch");
    if (! hasTrack())
        return 1;
    // A declined scratch returns 1 like a missing track, so the caller cannot tell the two apart
    // by the result.
    if (! outputWaitState->acceptsScratch (true))
        return 1;
    return slipBehavior->triggerScratch (client, touching, speed, exitBackCue) ? 1 : 0;
}

// There is no track guard and no question to the wait state, unlike in scratch, so the end of a
// touch is passed on even if the track has gone in the meantime.
int DjPlayerUnit::stopScratch (IControlClient* client, bool flag)
{
    if (! ExistenceConfirmable::confirm (stretchBehavior.get()) || ! ExistenceConfirmable::confirm (slipBehavior.get()))
        return refuse ("stopScratch");
    return slipBehavior->triggerStopScratch (client, flag) ? 1 : 0;
}

int DjPlayerUnit::setBendDiff (IControlClient* client, float bendRatioDiff)
{
    if (! hasTrack())
        return 1;
    auto* stretch = stretchBehavior.get();
    if (! ExistenceConfirmable::confirm (stretch))
        return refuse ("setBendDiff");
    const float range = stretch->getBendRange();
    // The bend is limited to the same range both ways. With a range of 0.08, a request of 0.2
    // becomes 0.08 and one of -0.2 becomes -0.08.
    return stretch->reqSetBendRatioDiff (client, std::clamp (bendRatioDiff, -range, range)) ? 1 : 0;
}

int DjPlayerUnit::setBendSlope (IControlClient* client, float slope, bool resetBend)
{
    if (! hasTrack())
        return 1;
    auto* stretch = stretchBehavior.get();
    if (! ExistenceConfirmable::confirm (stretch))
        return refuse ("setBendSlope");
    // The slope goes on as given; the limiting by the bend range in setBendDiff is not repeated
    // here.
    return stretch->reqSetBendSlope (client, slope, resetBend) ? 1 : 0;
}

// No track is needed, so the tempo can be set on an empty deck.
int DjPlayerUnit::setBaseTempoRatio (IControlClient* client, float tempoRatio)
{
    if (! ExistenceConfirmable::confirm (stretchBehavior.get())
        || ! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
        return refuse ("setBaseTempoRatio");
    // A synced deck ignores the user's tempo (its behaviour decides).
    return syncSlaveDispatcher->reqSetBaseTempoRatio (client, tempoRatio) ? 1 : 0;
}

// Requests from the timecode behaviour itself pass the timecode guard, since it is recognised as
// the client. For other clients absolute mode declines both directions, and relative mode lets
// just one case through: forward false with slip true. A forward request, or a reverse without
// slip, then returns 1 and changes nothing.
int DjPlayerUnit::changePlayDirection (IControlClient* client, bool forward, bool slip)
{
    auto* stretch = stretchBehavior.get();
    if (! ExistenceConfirmable::confirm (stretch) || ! ExistenceConfirmable::confirm (slipBehavior.get())
        || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()))
        return refuse ("changePlayDirection");
    // The record sets the direction under timecode control; in relative
    // mode a slip reverse (which hands the deck back for a while) passes.
    if (dvsBehavior != nullptr && client != static_cast<IControlClient*> (dvsBehavior.get())
        && (dvsHolds (2) || (dvsHolds (1) && ! (! forward && slip))))
        return 1;
    // A reverse switches slip reverse on or off with the slip flag, before
    // the direction changes (both queued in order).
    // The slicer plays forward only.
    if (! forward && ! config.slicerBypassForDirection && slicing (slicerBehavior))
        return 1;
    // A plain reverse passes false here and so ends a slip reverse that was on. A forward request
    // leaves the slip mode alone.
    if (! forward)
        slipBehavior->setSlipMode (slip, SlipBehavior::Reverse);
    return stretch->reqChangePlayDirection (client, forward) ? 1 : 0;
}

// The shared end of the two position commands. Both have confirmed the play state and the core by
// the time they call it, and the target is in samples.
int DjPlayerUnit::moveTo (IControlClient* client, int target, bool play)
{
    // Pages round the target must be buffered first; the caller asks again.
    auto held = StereoAudioSourcePtr<>();
    // The source is held in a local pointer while it is questioned, instead of being read through
    // the play state each time.
    held.takeFrom (playState->source);
    // A jump dropped here still returns 1. The test comes before the nomination is withdrawn, so a
    // jump that does not happen does not cost the deck its lead. Without a source the test is
    // skipped.
    if (held.get() != nullptr && ! held->isReadyToRead (target, false))
        return 1;
    // A deck that jumps gives up leading until it is elected again.
    withdrawNomination (ISyncMaster::kNominationRestricted);
    return core->reqMovePlayingPosAndExitCueStandby (client, target, play) ? 1 : 0;
}

// Tells whether a position jump has to be ignored. It uses the dispatcher and the play state
// unchecked, so callers confirm both first.
bool DjPlayerUnit::moveIgnored()
{
    const auto& cueState = cueBehaveDispatcher->getCueState();
    // A stopped deck may be moved at any time. While it plays, a held back cue or a running
    // hot-cue sampler (a number of 0 or more) owns the position, and a jump would pull it away.
    return playState->playing.load (std::memory_order_relaxed)
        && (cueState.backCueState || cueState.hotCueSamplerNo >= 0);
}

int DjPlayerUnit::movePlayPositionMs (IControlClient* client, int positionMs, bool play)
{
    if (! hasTrack())
        return 1;
    if (! ExistenceConfirmable::confirm (core.get()) || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()))
        return refuse ("movePlayPositionMs");
    // Stands after the checks above because moveIgnored reads through the pointers they confirm.
    if (moveIgnored())
        return 1;
    return moveTo (client, UnitOfTime::msToSamples (positionMs), play);
}

int DjPlayerUnit::movePlayPositionRatio (IControlClient* client, float ratio, bool play)
{
    if (! hasTrack())
        return 1;
    if (! ExistenceConfirmable::confirm (core.get()) || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()))
        return refuse ("movePlayPositionRatio");
    if (moveIgnored())
        return 1;
    const int length = playState->getTotalLengthInSample();
    // Without this, a length of 0 would make the last sample -1 and the target negative.
    if (length < 1)
        return 1;
    // The ratio runs over sample positions, so 1 lands on the last sample and not behind it. With
    // 1001 samples, 0.5 gives 500 and 1 gives 1000. The cast cuts off the fraction.
    const auto target = static_cast<int> (static_cast<float> (length - 1) * ratio);
    return moveTo (client, target, play);
}

int DjPlayerUnit::shiftPlayKeySemitone (IControlClient* client, int semitones)
{
    auto* stretch = stretchBehavior.get();
    if (! ExistenceConfirmable::confirm (stretch))
        return refuse ("shiftPlayKeySemitone");
    // A shift outside the configured limits is declined, not clamped, so the key stays where it
    // was. These declines return 0 without a report.
    if (! hasTrack() || ! config.pitchShiftStretcher || semitones < config.keyShiftMinimum
        || semitones > config.keyShiftMaximum)
        return 0;
    return stretch->reqShiftPlayKeySemitone (client, semitones, true) ? 1 : 0;
}

int DjPlayerUnit::resetPlayKey (IControlClient* client)
{
    auto* stretch = stretchBehavior.get();
    if (! ExistenceConfirmable::confirm (stretch))
        return refuse ("resetPlayKey");
    // No track is asked for, so the key can be reset on an empty deck.
    if (! config.pitchShiftStretcher)
        return 0;
    return stretch->reqResetPlayKey (client) ? 1 : 0;
}

int DjPlayerUnit::setOrientedKeyCode (IControlClient* client, IKeyInfo::KeyCode key)
{
    if (! ExistenceConfirmable::confirm (core.get()))
        return refuse ("setOrientedKeyCode");
    if (! hasTrack())
        return 0;
    // The key goes to the core directly and not through the stretch behaviour, and neither the
    // stretcher setting nor the shift limits are checked here.
    core->reqSetOrientedKeyCode (client, key);
    return 1;
}

DjPlayerUnit::operator IKeySyncMaster*()
{
    // Two cases fail this test: a behaviour that was never built, which gives null quietly, and
    // one that exists but is no longer intact, which is reported first.
    if (! ExistenceConfirmable::confirm (keySyncMaster.get()))
    {
        if (keySyncMaster != nullptr)
        {
            // Damaged: forgotten, never deleted through a dead pointer.
            VQX_CHECK_FAILED ("operator vqxfrm::IKeySyncMaster *");
            // release empties the owner without running the destructor. Later calls find null and
            // take the quiet path, and the deck's own destruction does not touch the object
            // either.
            [[maybe_unused]] auto* forgotten = keySyncMaster.release();
        }
        return nullptr;
    }
    return keySyncMaster.get();
}

DjPlayerUnit::operator IKeySyncSlave*()
{
    if (! ExistenceConfirmable::confirm (keySyncSlave.get()))
    {
        if (keySyncSlave != nullptr)
        {
            VQX_CHECK_FAILED ("operator vqxfrm::IKeySyncSlave *");
            // Let go in the same way as the key sync master above.
            [[maybe_unused]] auto* forgotten = keySyncSlave.release();
        }
        return nullptr;
    }
    return keySyncSlave.get();
}

// The common part of both back-to-cue commands. A decline gives 0 here, not the 1 that pause and
// scratch return, so callers can see that the deck did not go back.
int DjPlayerUnit::backToCue (IControlClient* client, bool keepPlaying)
{
    if (! ExistenceConfirmable::confirm (slipBehavior.get()) || ! ExistenceConfirmable::confirm (outputWaitState)
        || ! ExistenceConfirmable::confirm (playState))
        return refuse ("backToCurrentCue");
    // hasTrack is tested first, so the wait state is not asked on an empty deck.
    if (! hasTrack() || ! outputWaitState->acceptsBackCue (true) || dvsHolds (2))
        return 0;
    return slipBehavior->triggerBackToCurrentCue (client, keepPlaying) ? 1 : 0;
}

int DjPlayerUnit::backToCurrentCue (IControlClient* client)
{
    // backToCue tests the slip behaviour as well, but isLoopSlip is called on it before that.
    if (! ExistenceConfirmable::confirm (slipBehavior.get()))
        return refuse ("backToCurrentCue");
    // Not during an instant slip loop.
    if (slipBehavior->isLoopSlip())
        return 0;
    return backToCue (client, false);
}

// The instant slip loop does not hold this variant back: the test for it is in backToCurrentCue
// alone.
int DjPlayerUnit::backToCurrentCueAndKeepPlaying (IControlClient* client)
{
    return backToCue (client, true);
}

int DjPlayerUnit::beatSearch (IControlClient* client, bool forward, Beats beats, bool play, bool withdraw)
{
    if (! ExistenceConfirmable::confirm (beatSearchBehavior.get()))
        return refuse ("beatSearch");
    // No timecode control exists.
    if (slicing (slicerBehavior))
        return 1;
    // The caller decides whether the deck gives up leading, whereas moveTo withdraws without
    // asking. A search declined by the slicer leaves the nomination as it is.
    if (withdraw)
        withdrawNomination (ISyncMaster::kNominationRestricted);
    // The behaviour's answer is not passed on: 1 means that the search was handed over.
    beatSearchBehavior->reqBeatSearch (client, forward, beats, play);
    return 1;
}

//==============================================================================
// Loops.
int DjPlayerUnit::setPointsAsCurrentLoop (IControlClient* client, int inMs, int outMs, bool moveToCue, Beats beats)
{
    if (! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()) || ! ExistenceConfirmable::confirm (playState)
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("setPointsAsCurrentLoop");
    // The in point is required, while a negative out point means that there is none. In 1000 with
    // out -1 passes; 1000 with 1000 or 500 is refused, because a loop needs in below out.
    if (inMs < 0 || (outMs >= 0 && inMs >= outMs))
        return refuse ("setPointsAsCurrentLoop");
    if (! playState->hasAudioSource())
        return 1;
    // The request carries both points, so both changes must be accepted. The second question is
    // asked only when the first is answered with yes.
    if (! outputWaitState->acceptsCuePointChange (true) || ! outputWaitState->acceptsLoopOutChange (true))
        return 1;
    const int in = UnitOfTime::msToSamples (inMs);
    const int out = outMs < 0 ? -1 : UnitOfTime::msToSamples (outMs);
    // The last argument pairs a flag with the loop's length in beats. It is true here because the
    // caller named a length; setCurrentCue and setLoopOutPoint pass false with Beats (0, 1).
    cueBehaveDispatcher->reqSetCurrentCue (client, in, out, moveToCue, true, { true, beats });
    if (moveToCue)
    {
        // The loop has been requested by now, so a 0 from this check does not take it back.
        if (! ExistenceConfirmable::confirm (stretchBehavior.get()))
            return refuse ("setPointsAsCurrentLoop");
        // A hand still on the platter would hold the deck away from the cue it is being moved to,
        // so the scratch is ended after the cue request.
        stretchBehavior->reqStopScratch (client, true);
    }
    return 1;
}

// Mode 1 starts the loop again, 0 leaves it, and 2 toggles. It compares the wanted state with the
// published one and sends a request only where they differ.
int DjPlayerUnit::enableCurrentLoop (IControlClient* client, int mode, bool flag)
{
    if (! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()) || ! ExistenceConfirmable::confirm (playState)
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("enableCurrentLoop");
    if (! playState->hasAudioSource())
        return 0;
    // Just a start is held back by the slicer; a request to leave the loop still passes.
    if (! config.slicerBypassForLoops && slicing (slicerBehavior) && mode == 1)
        return 0;
    // The cue state belongs to the audio thread: the command reads its copy.
    PublishedCueState::Snapshot cues;
    cueBehaveDispatcher->readPublishedCues (cues);
    const auto& loop = cues.runningLoop;
    // A loop runs when it has an in point and an out point behind it. In 1000 with out -1 is a
    // loop that has been begun but not closed.
    const bool running = loop.in >= 0 && loop.in < loop.out;
    if (loop.in >= 0)
    {
        // With in 1000 and out 5000 the loop runs: mode 1 returns here, and modes 0 and 2 go on to
        // the exit. With out -1 it does not run: modes 0 and 2 return here, and mode 1 goes on to
        // the reloop.
        if ((mode == 1) == running)
            return 1;
        if (mode != 1)
        {
            // The slip behaviour decides whether the exit waits for the grid.
            if (! ExistenceConfirmable::confirm (slipBehavior.get()))
                return refuse ("enableCurrentLoop");
            slipBehavior->triggerExitLoop (client, flag);
            return 1;
        }
    }
    else if (mode != 1 && mode != 2)
    {
        return 1;
    }
    if (! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
        return refuse ("enableCurrentLoop");
    // Reached by mode 1 when no loop runs, and by mode 2 when there is no in point at all.
    return syncSlaveDispatcher->reqReloopWithSync (client) ? 1 : 0;
}

int DjPlayerUnit::reloop (IControlClient* client)
{
    // The flag belongs to the exit path and has no effect in mode 1.
    return enableCurrentLoop (client, 1, false);
}

int DjPlayerUnit::exitLoop (IControlClient* client, bool flag)
{
    return enableCurrentLoop (client, 0, flag);
}

int DjPlayerUnit::resizeLoop (IControlClient* client, Beats ratio, bool jump, const char* command)
{
    if (! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()) || ! ExistenceConfirmable::confirm (playState)
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse (command);
    if (! playState->hasAudioSource())
        return 1;
    PublishedCueState::Snapshot cues;
    // Each call fetches a fresh copy into cues, so a second call can give another answer than the
    // first.
    const auto loopRuns = [&] {
        cueBehaveDispatcher->readPublishedCues (cues);
        return cues.runningLoop.in >= 0 && cues.runningLoop.in < cues.runningLoop.out;
    };
    // Tested before the wait state is asked, so a command without a running loop cannot disturb a
    // pending wait.
    if (! loopRuns())
        return 1;
    // The query may cancel a pending wait: the loop is read again after it.
    if (! outputWaitState->acceptsLoopResize (true) || ! loopRuns())
        return 1;
    if (! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
        return refuse (command);
    // With sync on and another deck leading the cut waits for its beat.
    return syncSlaveDispatcher->reqLoopCutWithSync (client, ratio, jump) ? 1 : 0;
}

int DjPlayerUnit::loopCut (IControlClient* client, bool jump)
{
    // Beats serves here as a factor for the loop's length and not as a length: 1/2 turns four
    // beats into two, and loopDouble's 2/1 turns them into eight.
    return resizeLoop (client, Beats (1, 2), jump, "loopCut");
}

int DjPlayerUnit::loopDouble (IControlClient* client, bool jump)
{
    return resizeLoop (client, Beats (2, 1), jump, "loopDouble");
}

int DjPlayerUnit::loopMove (IControlClient* client, int count, int extra)
{
    if (! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()) || ! ExistenceConfirmable::confirm (playState)
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("loopMove");
    if (! playState->hasAudioSource())
        return 1;
    if (! outputWaitState->acceptsCuePointChange (true) || ! outputWaitState->acceptsLoopOutChange (true))
        return 1;
    // A loop off the beat grid moves by whole lengths, unsnapped: quantise is
    // off for the move (the behaviour swaps run in the same queue, in order).
    const bool quantize = refDjPlayerState()->doesQuantizeEnabled();
    // A track without a beat grid gives null here, and its loop then counts as off the grid.
    const auto grid = playState->getFormattedBeatGrid();
    PublishedCueState::Snapshot cues;
    cueBehaveDispatcher->readPublishedCues (cues);
    // Both ends are tested together, against the published loop and not the audio thread's own
    // state.
    const bool onGrid = grid.get() != nullptr
                        && CuePoint::isOnBeatGrid (grid.get(), cues.runningLoop.in, cues.runningLoop.out);
    // With quantise on and the loop off the grid, this switches it off and the call after the move
    // switches it on again; the listeners hear both. With the loop on the grid, or quantise off
    // already, both calls return early.
    enableQuantize (onGrid && quantize ? 1 : 0);
    cueBehaveDispatcher->reqLoopMove (client, count, extra);
    // Has to come after the move request. Placed before it, the quantised behaviour would be back
    // when the move is carried out.
    enableQuantize (quantize ? 1 : 0);
    return 1;
}

int DjPlayerUnit::adjustLoopPoint (IControlClient* client, bool inPoint, int ms)
{
    if (! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()) || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("adjustLoopPoint");
    if (! hasTrack())
        return 1;
    if (! outputWaitState->acceptsCuePointChange (true) || ! outputWaitState->acceptsLoopOutChange (true))
        return 1;
    // floor rounds down on both sides of 0, where a bare cast would round towards it. At 44.1
    // samples per ms, 1 ms gives 44 and -1 ms gives -45.
    const auto samples = static_cast<int> (std::floor (UnitOfTime::getSamplesPerMs() * ms));
    // The shift is stored before the request that uses it; the other way round, the request could
    // be carried out without it.
    cueBehaveDispatcher->addPendingLoopShift (inPoint, samples);
    cueBehaveDispatcher->reqAdjustLoopPoint (client, inPoint);
    return 1;
}

int DjPlayerUnit::adjustLoopLength (IControlClient* client, double beats)
{
    if (! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()) || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("adjustLoopLength");
    if (! hasTrack())
        return 1;
    // Just the loop-out question is asked, while adjustLoopPoint, which can move either end, asks
    // about both.
    if (! outputWaitState->acceptsLoopOutChange (true))
        return 1;
    // Stored before the request, for the same reason as the shift in adjustLoopPoint.
    cueBehaveDispatcher->setPendingLoopLength (static_cast<float> (beats));
    cueBehaveDispatcher->reqAdjustLoopLength (client);
    return 1;
}

//==============================================================================
// Hot cues. A number outside the deck's hot cues is refused here, so that no
// request reaches the hot-cue list with it.
int DjPlayerUnit::launchHotCue (IControlClient* client, int number, bool, int key)
{
    if (! ExistenceConfirmable::confirm (playState) || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get())
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("launchHotCue");
    // With a hotCueCount of 8, the numbers 0 to 7 pass and -1 and 8 are declined. A decline gives
    // 0, unlike in the record and delete commands, so the caller knows that no cue started.
    if (! playState->hasAudioSource() || ! isHotCueNumber (number))
        return 0;
    // In absolute mode the record sets the position, so a launch is dropped quietly with 1.
    if (dvsHolds (2))
        return 1;
    if (! config.slicerBypassForHotCues && slicing (slicerBehavior))
        return 0;
    // Asked after the guards above, so a launch they decline does not touch the wait state.
    if (! outputWaitState->acceptsHotCueLaunch (true))
        return 0;
    if (! ExistenceConfirmable::confirm (slipBehavior.get()) || ! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
        return refuse ("launchHotCue");
    // With sync on and another deck leading the launch waits for its beat.
    return syncSlaveDispatcher->reqHotCueLaunchWithSync (client, number, key) ? 1 : 0;
}

// Neither the slicer nor the timecode guard of launchHotCue appears here, so a cue launched before
// either took hold can still be let go.
int DjPlayerUnit::stopHotCue (IControlClient* client, int number)
{
    if (! ExistenceConfirmable::confirm (cueBehaveDispatcher.get()))
        return refuse ("stopHotCue");
    if (! hasTrack())
        return 1;
    // A negative number stops whichever hot cue is held.
    if (number >= config.hotCueCount)
        return 1;
    if (! ExistenceConfirmable::confirm (slipBehavior.get()) || ! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
        return refuse ("stopHotCue");
    // A launch still waiting for the master's beat is cancelled instead.
    return syncSlaveDispatcher->reqStopHotCue (client, number) ? 1 : 0;
}

// Records or erases a hot cue depending on erase. Both commands share the guards, and command
// names the one to report.
int DjPlayerUnit::editHotCue (IControlClient* client, int number, bool erase, const char* command)
{
    if (! ExistenceConfirmable::confirm (playState) || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get())
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse (command);
    if (! playState->hasAudioSource() || ! isHotCueNumber (number))
        return 1;
    // No cue is changed while the deck scans. A scan behaviour that is missing or not intact
    // counts as not scanning, so it does not block the edit.
    if (auto* scan = scanBehavior.get(); ExistenceConfirmable::confirm (scan) && scan->isScanning())
        return 1;
    if (outputWaitState->acceptsHotCueEdit (true))
        cueBehaveDispatcher->reqHotCueRec (client, number, erase);
    // The result is 1 whether or not the edit was accepted.
    return 1;
}

int DjPlayerUnit::recHotCue (IControlClient* client, int number)
{
    return editHotCue (client, number, false, "recHotCue");
}

int DjPlayerUnit::deleteHotCue (IControlClient* client, int number)
{
    return editHotCue (client, number, true, "deleteHotCue");
}

int DjPlayerUnit::recPointsAsHotCue (IControlClient* client, int number, int inMs, int outMs, Beats beats)
{
    if (! ExistenceConfirmable::confirm (playState) || ! ExistenceConfirmable::confirm (cueBehaveDispatcher.get())
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("recPointsAsHotCue");
    if (! playState->hasAudioSource() || ! isHotCueNumber (number))
        return 1;
    if (auto* scan = scanBehavior.get(); ExistenceConfirmable::confirm (scan) && scan->isScanning())
        return 1;
    if (! outputWaitState->acceptsHotCueEdit (true))
        return 1;
    // An in point of 0 ms is a real position here, whereas load turns it into -1. Just negative
    // values mean that there is no point.
    const int in = inMs < 0 ? -1 : UnitOfTime::msToSamples (inMs);
    const int out = outMs < 0 ? -1 : UnitOfTime::msToSamples (outMs);
    cueBehaveDispatcher->reqHotCueRecAt (client, number, in, out, beats);
    return 1;
}

IDjPlayerActiveCensor* DjPlayerUnit::getActiveCensor()
{
    // A dead censor is reported but kept: the deck does not forget it.
    if (! ExistenceConfirmable::confirm (activeCensorBehavior.get()))
    {
        VQX_CHECK_FAILED ("getActiveCensor");
        return nullptr;
    }
    return activeCensorBehavior.get();
}

IControllerPerformance* DjPlayerUnit::getControllerPerformance()
{
    // Handed out without a liveness test, and null when the behaviour was not built, so callers
    // test it before use.
    return controllerPerformance.get();
}

IDjPlayerState* DjPlayerUnit::refDjPlayerState()
{
    return publishedState.get();
}

void DjPlayerUnit::addDjPlayerStatListener (IDjPlayerStatListener* listener)
{
    if (! ExistenceConfirmable::confirm (statBroadcaster.get()))
    {
        refuse ("addDjPlayerStatListener");
        return;
    }
    statBroadcaster->addListener (listener);
}

void DjPlayerUnit::removeDjPlayerStatListener (IDjPlayerStatListener* listener)
{
    // The listener is tested as well, so it has to be removed while it is still alive. Once it is
    // destroyed, the call is refused and the broadcaster's list stays unchanged.
    if (! ExistenceConfirmable::confirm (statBroadcaster.get()) || ! ExistenceConfirmable::confirm (listener))
    {
        refuse ("removeDjPlayerStatListener");
        return;
    }
    statBroadcaster->removeListener (listener);
}

IAudioProcessUnit* DjPlayerUnit::getAudioProcessUnit()
{
    return this;
}

//==============================================================================
int DjPlayerUnit::startScan (IControlClient* client, bool forward, const ScanParam* param)
{
    auto* scan = scanBehavior.get();
    // The scan parameters have to pass the liveness test too. Whether a track is loaded is not
    // asked here.
    if (! ExistenceConfirmable::confirm (scan) || ! ExistenceConfirmable::confirm (param))
        return refuse ("startScan");
    return scan->reqStartScan (client, forward, param) ? 1 : 0;
}

int DjPlayerUnit::stopScan (IControlClient* client)
{
    auto* scan = scanBehavior.get();
    if (! ExistenceConfirmable::confirm (scan))
        return refuse ("stopScan");
    return scan->reqStopScan (client) ? 1 : 0;
}

int DjPlayerUnit::msSearch (IControlClient* client, bool forward)
{
    auto* scan = scanBehavior.get();
    if (! ExistenceConfirmable::confirm (scan))
        return refuse ("msSearch");
    return scan->reqMsSearch (client, forward) ? 1 : 0;
}

} // namespace vqxfrm

//==============================================================================
// Memory cue, beat loops, the jump to the loop and active loops. No slicer,
// timecode control, slip behaviour or sync master exists yet: their guards
// never decline, the slip modes are never on, and the requests go straight
// to the cue behaviour as they do with slip and sync off.
namespace vqxfrm
{

int DjPlayerUnit::setCurrentCue (IControlClient* client, bool moveToCue)
{
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher) || ! ExistenceConfirmable::confirm (playState)
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("setCurrentCue");
    if (! playState->hasAudioSource())
        return 1;
    // Setting a new point is held back while slicing, but a request that also moves to the cue
    // passes.
    if (! config.slicerBypassForLoops && ! moveToCue && slicing (slicerBehavior))
        return 1;
    // No cue is set while the deck stands by on its cue or a hot cue is being sampled, with 0 or
    // more naming the sampled one.
    if (playState->isOnCueStandby() || dispatcher->getCueState().hotCueSamplerNo >= 0)
        return 1;
    if (! outputWaitState->acceptsCuePointChange (true))
        return 1;
    // The position is read when the command arrives, so the cue marks that moment and not the
    // later one when the request is carried out.
    const int position = playState->playingPos.load (std::memory_order_relaxed);
    // The out point is -1: this sets the in point alone, and setLoopOutPoint can close the loop
    // later.
    return dispatcher->reqSetCurrentCue (client, position, -1, moveToCue, true, { false, Beats (0, 1) }) ? 1 : 0;
}

int DjPlayerUnit::setLoopOutPoint (IControlClient* client, bool, bool stopScratch, bool)
{
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher) || ! ExistenceConfirmable::confirm (playState)
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("setLoopOutPoint");
    if (! playState->hasAudioSource() || dvsHolds (2))
        return 1;
    if (! config.slicerBypassForLoops && slicing (slicerBehavior))
        return 1;
    if (playState->isOnCueStandby() || dispatcher->getCueState().hotCueSamplerNo >= 0)
        return 1;
    if (! outputWaitState->acceptsLoopOutChange (true))
        return 1;
    const int position = playState->playingPos.load (std::memory_order_relaxed);
    // The mirror image of setCurrentCue: the in point is -1 and the playing position becomes the
    // out point.
    if (! dispatcher->reqSetCurrentCue (client, -1, position, false, true, { false, Beats (0, 1) }))
        return 0;
    // Reached only after the request was taken, so a declined out point leaves the scratch
    // running.
    if (stopScratch)
    {
        if (! ExistenceConfirmable::confirm (stretchBehavior.get()))
            return refuse ("setLoopOutPoint");
        stretchBehavior->reqStopScratch (client, true);
    }
    return 1;
}

int DjPlayerUnit::registValidAutoLoopBeats (IControlClient* client, const std::vector<Beats>& lengths)
{
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher))
        return refuse ("registValidAutoLoopBeats");
    // No track guard: the registry is kept over track loads.
    return dispatcher->reqRegistValidAutoLoopBeats (client, lengths) ? 1 : 0;
}

int DjPlayerUnit::autoBeatLoop (IControlClient* client, EnableOrNot mode, Beats beats, bool jump, bool fromCue)
{
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (playState) || ! ExistenceConfirmable::confirm (dispatcher)
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("autoBeatLoop");
    if (! playState->hasAudioSource())
        return 1;
    if (! outputWaitState->acceptsAutoBeatLoop (true))
        return 1;
    PublishedCueState::Snapshot cs;
    dispatcher->readPublishedCues (cs);
    // The same rule as in enableCurrentLoop: an in point with an out point behind it.
    const bool looping = cs.runningLoop.in >= 0 && cs.runningLoop.in < cs.runningLoop.out;
    // A loop from the cue needs a current cue, no loop already running, and a deck that is not
    // stopped with its back cue held. As a running loop returns here, a fromCue request never
    // reaches the exit below.
    if (fromCue
        && (looping || cs.currentCue.in < 0
            || (cs.backCueState && ! playState->playing.load (std::memory_order_relaxed))))
        return 1;

    // 2 toggles on the published auto-beat-loop flag, 1 starts, and anything else stops. With the
    // flag set, 2 gives false, and the code goes on to leave the loop if one runs.
    const bool start = mode == 2 ? ! cs.autoBeatLoop : mode == 1;
    // While slicing only a request that stops passes.
    if (! config.slicerBypassForLoops && slicing (slicerBehavior) && start)
        return 1;
    // Starts from the playing position go through the sync-slave dispatcher, while starts from the
    // cue go straight to the cue dispatcher below.
    if (start && ! fromCue)
    {
        if (! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
            return refuse ("autoBeatLoop");
        return syncSlaveDispatcher->reqAutoBeatLoopWithSync (client, beats, jump) ? 1 : 0;
    }
    if (start)
        return dispatcher->reqAutoBeatLoop (client, beats, jump, 0, fromCue) ? 1 : 0;
    // Leaves whichever loop is running, even one that was not started as an auto beat loop.
    if (looping)
        return dispatcher->reqExitLoop (client, true) ? 1 : 0;
    return 1;
}

int DjPlayerUnit::instantSlipLoop (IControlClient* client, Beats beats, bool jump)
{
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (playState) || ! ExistenceConfirmable::confirm (dispatcher)
        || ! ExistenceConfirmable::confirm (outputWaitState))
        return refuse ("instantSlipLoop");
    if (! playState->hasAudioSource() || dispatcher->getCueState().backCueState)
        return 1;
    if (! config.slicerBypassForLoops && slicing (slicerBehavior))
        return 1;
    // Both behaviours are confirmed before the slip mode is switched, so a refusal here cannot
    // leave Loop slip on without a loop.
    if (! ExistenceConfirmable::confirm (slipBehavior.get()) || ! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
        return refuse ("instantSlipLoop");
    // The slip mode goes on first (queued in order), so that the loop's
    // start finds it on and starts the background run.
    if (! slipBehavior->setSlipMode (true, SlipBehavior::Loop))
        return 0;
    return syncSlaveDispatcher->reqSlipBeatLoopWithSync (client, beats, jump) ? 1 : 0;
}

int DjPlayerUnit::exitInstantSlipLoop (IControlClient* client, bool exitLoop)
{
    if (! ExistenceConfirmable::confirm (slipBehavior.get()))
        return refuse ("exitInstantSlipLoop");
    // The outcome of the trigger is not looked at; 1 means that it was called. No track is asked
    // for either, so the slip loop can be left in any case.
    slipBehavior->triggerExitInstantSlipLoop (client, exitLoop);
    return 1;
}

int DjPlayerUnit::jumpToLoopInPoint (IControlClient* client)
{
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher))
        return refuse ("jumpToLoopInPoint");
    if (! hasTrack())
        return 1;
    return dispatcher->reqJumpToLoopIn (client, true) ? 1 : 0;
}

int DjPlayerUnit::enableActiveLoop (IControlClient* client, EnableOrNot enable)
{
    auto* activeLoop = activeLoopBehavior.get();
    if (! ExistenceConfirmable::confirm (activeLoop))
        return refuse ("enableActiveLoop");
    // The raw enable value goes on, as in enableAutoCue.
    return activeLoop->reqEnableActiveLoop (client, enable) ? 1 : 0;
}

int DjPlayerUnit::setPointsAsActiveLoop (IControlClient* client, const CuePointInfoList& list)
{
    auto* activeLoop = activeLoopBehavior.get();
    if (! ExistenceConfirmable::confirm (activeLoop))
        return refuse ("setPointsAsActiveLoop");
    // The behaviour's own number is returned and not reduced to 0 or 1 as in the neighbouring
    // commands. The configured limit goes along with the list.
    return activeLoop->reqSetPointsAsActiveLoop (client, list, config.activeLoopLimit);
}

double DjPlayerUnit::getQuantizedPosMs (double ms)
{
    auto* dispatcher = cueBehaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        refuse ("getQuantizedPosMs");
        // 0.0 is also a valid position, so a caller cannot recognise the failure by the value.
        return 0.0;
    }
    // The dispatcher's current behaviour does the work, so the answer depends on which of the two
    // enableQuantize has put in place.
    return dispatcher->refBehavior().quantizePositionMs (ms);
}

} // namespace vqxfrm
