/*
 * Answers questions about one deck at the moment of the call, reading atomics, behaviours and
 * published copies through the core and track data through the loader. A typical getter fetches a
 * behaviour, confirms that it is alive, checks that a track is loaded if the answer depends on
 * one, and then reads and converts the value. If a step fails it returns a neutral value, in many
 * getters after a report with the getter's name. Cue getters work on a local snapshot instead of
 * the cue behaviour's working data. Positions are kept in samples inside and leave as
 * milliseconds.
 */
#include "DjPlayerUnitState.h"

#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/FormattedBeat.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerQuantizePolicy.h"
#include "Source/DJ/DjPlayer/Unit/Core/ScanBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Cue/ActiveLoopBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Cue/AutoCueBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Sync/Slave/DjSyncSlaveBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/Master/DjKeySyncMasterBehavior.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/Slave/DjKeySyncSlaveBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <cmath>

namespace vqxfrm
{

namespace
{
constexpr const char* kStatePath = "Source/DJ/DjPlayer/Unit/DjPlayerUnitState";

// Guards the quantise policy's per-target tables, which are indexed with 0 to 3. It has to run
// before the cast to size_t, which would turn -1 into a huge index.
bool validTarget (std::int32_t target) noexcept { return target >= 0 && target < 4; }

// The loaded source, held for the caller's use.
StereoAudioSourcePtr<> takeSource (DjPlayerState& state)
{
    // The returned reference keeps the source alive for as long as the caller holds it. Callers
    // that read from the source keep it in a local; those that write takeSource (state).get() ==
    // nullptr let it go at the end of that expression, so they only learn that a track was there
    // at that moment.
    StereoAudioSourcePtr<> held;
    held.takeFrom (state.source);
    return held;
}
} // namespace

// The core is held by reference and the loader receives pointers to the core's state and
// configuration, so the core must outlive this object.
DjPlayerUnitState::DjPlayerUnitState (DjPlayerCore& coreIn)
    : core (coreIn), sourceLoader (std::make_unique<DjPlayerUnitSourceLoader> (&coreIn.getDjState(), &coreIn.getConfig()))
{
}

// Defined here because the header only forward-declares the loader, and unique_ptr needs the
// complete type to delete it.
DjPlayerUnitState::~DjPlayerUnitState() = default;

std::int32_t DjPlayerUnitState::getScanMode()
{
    auto* scan = core.getScanBehavior();
    if (! ExistenceConfirmable::confirm (scan))
    {
        CheckMessage::report (kStatePath, "getScanMode");
        return 0;
    }
    return scan->getScanMode();
}

bool DjPlayerUnitState::doesAutoCueEnabled()
{
    if (! ExistenceConfirmable::confirm (autoCue))
    {
        CheckMessage::report (kStatePath, "doesAutoCueEnabled");
        return false;
    }
    return autoCue->isEnabled();
}

std::int32_t DjPlayerUnitState::getAutoCueLeveldB()
{
    if (! ExistenceConfirmable::confirm (autoCue))
    {
        CheckMessage::report (kStatePath, "getAutoCueLeveldB");
        // Without a live behaviour the caller gets the default level and not 0, which could be
        // taken for a real setting in dB.
        return AutoCueBehavior::kDefaultLevelDb;
    }
    return autoCue->getLevel();
}

DjPlayerAudioSourceInfoPtr DjPlayerUnitState::refAudioSourceInfo()
{
    return sourceLoader->refSourceInfo();
}

// Shared by the quantise getters. The getter's name is passed in so that the report shows which
// question went unanswered; callers have to handle the null.
DjPlayerQuantizePolicy* DjPlayerUnitState::livePolicy (const char* getter)
{
    auto* policy = core.getQuantizePolicy();
    if (ExistenceConfirmable::confirm (policy))
        return policy;
    CheckMessage::report (kStatePath, getter);
    return nullptr;
}

std::int32_t DjPlayerUnitState::getAudioSourceLengthMs()
{
    // The source is held across the length read, so an unload in the meantime cannot free it. The
    // cast drops the fraction: 1000.9 ms is given as 1000.
    auto held = takeSource (core.getDjState());
    if (held.get() == nullptr)
        return 0;
    return static_cast<std::int32_t> (UnitOfTime::samplesToMs (static_cast<double> (held->getLength())));
}

StereoAudioSourcePtr<> DjPlayerUnitState::refAudioSource()
{
    return sourceLoader->refSource();
}

FormattedBeatGridPtr DjPlayerUnitState::getFormattedBeatGrid()
{
    return core.getDjState().getFormattedBeatGrid();
}

float DjPlayerUnitState::getPlainBpm (bool unsupported)
{
    auto& state = core.getDjState();
    if (unsupported)
    {
        CheckMessage::report (kStatePath, "getPlainBpm");
        return 0.0f;
    }
    // A missing track or grid is an ordinary state and gives 0 without a report. A grid that is
    // there but fails the life test is reported.
    if (takeSource (state).get() == nullptr)
        return 0.0f;
    auto grid = state.getFormattedBeatGrid();
    if (grid.get() == nullptr)
        return 0.0f;
    if (! ExistenceConfirmable::confirm (grid.get()))
    {
        CheckMessage::report (kStatePath, "getPlainBpm");
        return 0.0f;
    }
    // The position is read once, so that both lookups ask about the same place while the deck
    // plays on. The second lookup runs only if the first finds no beat, and the tempo is 0 if
    // neither does.
    const int position = state.playingPos.load (std::memory_order_relaxed);
    const auto* beat = grid->getBeatAtSample (position, 1.0);
    if (beat == nullptr)
        beat = grid->getBeatAtSample (position, 0.0);
    return beat != nullptr ? beat->bpm : 0.0f;
}

float DjPlayerUnitState::getOutputBpm (bool unsupported)
{
    auto* stretch = core.getStretchBehavior();
    // The stretch behaviour is tested before the sync tempo is looked at, so without a live one
    // the answer is 0 even for a deck that follows a master.
    if (unsupported || ! ExistenceConfirmable::confirm (stretch))
    {
        CheckMessage::report (kStatePath, "getOutputBpm");
        return 0.0f;
    }
    // Following a sync master's tempo, the deck sounds at the master's.
    if (auto* sync = core.getSyncSlaveDispatcher(); ExistenceConfirmable::confirm (sync))
        if (const float followed = sync->getFollowedOutputBpm(); followed > 0.0f)
            return followed;
    // Otherwise the track's own tempo at the play speed.
    const float plain = getPlainBpm (false);
    // getPlainBpm returns an exact 0 when it has no tempo, so comparing for equality is enough
    // here.
    if (plain == 0.0f)
        return 0.0f;
    // The ratio is a difference from normal speed: a track of 120 BPM at a ratio of 0.05 gives 120
    // * 1.05 = 126, and at -0.05 it gives 114.
    return plain * (1.0f + stretch->getBaseTempoRatioDiff());
}

// Builds a set of flags, where 0 means that no track is loaded. A held back cue is tested first
// and hides the sampler flag. Otherwise a playing deck with sampler number 2 gives kTrackLoaded,
// kPlaying and kHotCueSampler, while the same number on a stopped deck gives kTrackLoaded alone.
// Without a live cue dispatcher the loaded and playing flags are still right.
std::uint32_t DjPlayerUnitState::getPlayMode()
{
    auto& state = core.getDjState();
    if (takeSource (state).get() == nullptr)
        return 0;
    const bool playing = state.playing.load (std::memory_order_relaxed);
    auto* dispatcher = core.getCueBehaveDispatcher();
    const bool live = ExistenceConfirmable::confirm (dispatcher);
    if (live && dispatcher->getCueState().backCueState.load (std::memory_order_relaxed))
        return kTrackLoaded | kBackCueHeld | (playing ? kPlaying : 0u);
    if (playing)
        return kTrackLoaded | kPlaying
             | (live && dispatcher->getCueState().hotCueSamplerNo.load (std::memory_order_relaxed) >= 0 ? kHotCueSampler
                                                                                                       : 0u);
    return kTrackLoaded;
}

namespace
{
// The position the deck's time is read at: the slip background position
// while it runs and slip is asked for, else the play position.
int elapsedPosition (DjPlayerCore& core, bool considerSlip)
{
    auto& state = core.getDjState();
    if (auto* slip = core.getSlipBehavior(); considerSlip && ExistenceConfirmable::confirm (slip))
        if (const auto& bg = slip->getBackGroundPlayer(); bg.isRunning())
            return static_cast<int> (bg.getPosition());
    return state.playingPos.load (std::memory_order_relaxed);
}
} // namespace

float DjPlayerUnitState::getElapsedTimeFloatMs (bool considerSlip)
{
    auto& state = core.getDjState();
    if (takeSource (state).get() == nullptr)
        return 0.0f;
    // Keeps the fraction, unlike getElapsedTimeMs, which rounds up: a position at 10.2 ms gives
    // 10.2 here and 11 there.
    return static_cast<float> (UnitOfTime::samplesToMs (elapsedPosition (core, considerSlip)));
}

std::int32_t DjPlayerUnitState::getElapsedTimeMs (bool considerSlip)
{
    auto& state = core.getDjState();
    if (takeSource (state).get() == nullptr)
        return 0;
    return static_cast<std::int32_t> (std::ceil (UnitOfTime::samplesToMs (elapsedPosition (core, considerSlip))));
}

bool DjPlayerUnitState::isOnTrackEnd (bool unsupported)
{
    if (unsupported)
        return false;
    auto& state = core.getDjState();
    auto held = takeSource (state);
    // The last sample counts as the end: with a length of 1000 samples, position 999 is already
    // there. An empty deck is not at its end.
    return held.get() != nullptr && state.playingPos.load (std::memory_order_relaxed) >= held->getLength() - 1;
}

bool DjPlayerUnitState::isReversePlayMode()
{
    return core.getDjState().reverse.load (std::memory_order_relaxed);
}

bool DjPlayerUnitState::isScratching()
{
    auto* stretch = core.getStretchBehavior();
    return ExistenceConfirmable::confirm (stretch) && stretch->isScratching();
}

bool DjPlayerUnitState::isVinylSpeedAdjusting()
{
    auto* stretch = core.getStretchBehavior();
    return ExistenceConfirmable::confirm (stretch) && stretch->isVinylSpeedAdjusting();
}

bool DjPlayerUnitState::doesMasterTempoEnabled()
{
    // Any positive type counts as enabled, so new types must keep 0 and below for the off state.
    return core.getStretchableState().masterTempoType.load (std::memory_order_relaxed) > 0;
}

bool DjPlayerUnitState::doesQuantizeEnabled()
{
    auto* policy = livePolicy ("doesQuantizeEnabled");
    return policy != nullptr && policy->quantizeOn;
}

bool DjPlayerUnitState::getQuantizeEnabled (std::int32_t target)
{
    auto* policy = livePolicy ("getQuantizeEnabled");
    // Reads the target's own flag and leaves quantizeOn out, so it can be true while
    // doesQuantizeEnabled is false. A caller that needs both has to ask both.
    return policy != nullptr && validTarget (target) && policy->targetEnables[static_cast<std::size_t> (target)];
}

IDjPlayerState::Beats DjPlayerUnitState::getQuantizeUnit (std::int32_t target)
{
    auto* policy = livePolicy ("getQuantizeUnit");
    // A bad target or a missing policy gives one whole beat, 1/1, so the caller never receives a
    // zero length or denominator from this path.
    if (policy == nullptr || ! validTarget (target))
        return Beats (1, 1);
    return policy->targetUnits[static_cast<std::size_t> (target)].load();
}

IDjPlayerState::Beats DjPlayerUnitState::getQuantizeUnit()
{
    // The form without a target answers for target 1.
    return getQuantizeUnit (1);
}

bool DjPlayerUnitState::doesVinylEnabled()
{
    auto* stretch = core.getStretchBehavior();
    return ExistenceConfirmable::confirm (stretch) && stretch->getVinylSpeedAdjustor().isVinylMode();
}

bool DjPlayerUnitState::doesHotCueSamplerEnabled()
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    return ExistenceConfirmable::confirm (dispatcher)
        && dispatcher->getCueState().hotCueSamplerEnabled.load (std::memory_order_relaxed);
}

bool DjPlayerUnitState::doesActiveLoopEnabled()
{
    if (! ExistenceConfirmable::confirm (activeLoop))
    {
        CheckMessage::report (kStatePath, "doesActiveLoopEnabled");
        // Unlike the other switches here, this one reads as on when its behaviour is not alive.
        return true;
    }
    return activeLoop->isEnabled();
}

bool DjPlayerUnitState::doesAutoBeatLoopStartModeEnabled()
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    return ExistenceConfirmable::confirm (dispatcher)
        && dispatcher->getCueState().autoBeatLoopStartMode.load (std::memory_order_relaxed);
}

float DjPlayerUnitState::getVinylSpeedPerMs (bool second)
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
        return 0.0f;
    const auto& adjustor = stretch->getVinylSpeedAdjustor();
    return second ? adjustor.getStopRate() : adjustor.getStartRate();
}

std::int32_t DjPlayerUnitState::getVinylSpeedTableIdx (bool second)
{
    auto* stretch = core.getStretchBehavior();
    // -1 cannot be mistaken for a table index, whereas 0 could be. As in getVinylSpeedPerMs, the
    // flag picks the stop side when true and the start side when false.
    if (! ExistenceConfirmable::confirm (stretch))
        return -1;
    const auto& adjustor = stretch->getVinylSpeedAdjustor();
    return second ? adjustor.getStopTableIndex() : adjustor.getStartTableIndex();
}

float DjPlayerUnitState::getTempoRatioDiffPercent()
{
    auto* stretch = core.getStretchBehavior();
    // This is the same ratio that getOutputBpm adds to 1, so 0.05 stands for five per cent; a
    // caller that shows a percentage has to scale it.
    return ExistenceConfirmable::confirm (stretch) ? stretch->getBaseTempoRatioDiff() : 0.0f;
}

float DjPlayerUnitState::getBendRatioDiff()
{
    auto* stretch = core.getStretchBehavior();
    return ExistenceConfirmable::confirm (stretch) ? stretch->getBendRatioDiff() : 0.0f;
}

float DjPlayerUnitState::getCurrentXSpeed()
{
    auto* stretch = core.getStretchBehavior();
    return ExistenceConfirmable::confirm (stretch) ? stretch->getCurrentXSpeed() : 0.0f;
}

std::int32_t DjPlayerUnitState::getShiftedPlayKeySemitone()
{
    // The key shift belongs to the deck's stretch state and may be set with no track loaded; an
    // empty deck still reports 0.
    if (takeSource (core.getDjState()).get() == nullptr)
        return 0;
    return core.getStretchableState().keyShift.load (std::memory_order_relaxed);
}

std::int32_t DjPlayerUnitState::getKeySyncState()
{
    auto* slave = keySyncSlave;
    return ExistenceConfirmable::confirm (slave) ? slave->getKeySyncState() : IKeySyncSlave::kStateOff;
}

void DjPlayerUnitState::setKeySyncSlaveBehavior (DjKeySyncSlaveBehaveDispatcher* behavior)
{
    // A refused behaviour leaves the earlier one in place, both here and in the loader, so the two
    // keep pointing to the same object. The master behaviour below is not stored here, only handed
    // on.
    if (! ExistenceConfirmable::confirm (behavior))
    {
        CheckMessage::report (kStatePath, "setKeySyncSlaveBehavior");
        return;
    }
    keySyncSlave = behavior;
    sourceLoader->setKeySyncSlaveBehavior (behavior);
}

void DjPlayerUnitState::setKeySyncMasterBehavior (DjKeySyncMasterBehavior* behavior)
{
    if (! ExistenceConfirmable::confirm (behavior))
    {
        CheckMessage::report (kStatePath, "setKeySyncMasterBehavior");
        return;
    }
    sourceLoader->setKeySyncMasterBehavior (behavior);
}

bool DjPlayerUnitState::isNeedToBackCue()
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    return ExistenceConfirmable::confirm (dispatcher) && dispatcher->getCueState().backCueState.load (std::memory_order_relaxed);
}

//==============================================================================
namespace
{
std::int32_t publishedMsOf (std::int32_t sample) noexcept
{
    // Negative samples mean that a point is not set, and they become exactly -1 so that the marker
    // survives the conversion. Set points are rounded up to a whole millisecond.
    return sample < 0 ? -1 : static_cast<std::int32_t> (UnitOfTime::samplesToMsRoundedUp (sample));
}
} // namespace

bool DjPlayerUnitState::getCurrentCueInfo (ICuePointInfo& out)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    // On this path the caller's object is left untouched. Further down it is filled even if no cue
    // is set, with -1 as the in point, and the false result tells the caller so.
    if (! ExistenceConfirmable::confirm (dispatcher) || ! ExistenceConfirmable::confirm (&out))
    {
        CheckMessage::report (kStatePath, "getCurrentCueInfo");
        return false;
    }
    PublishedCueState::Snapshot cues;
    dispatcher->getPublishedCues().read (cues);
    out.setInfo (cues.currentCue.id, publishedMsOf (cues.currentCue.in), publishedMsOf (cues.currentCue.out));
    return out.getInPointMs() >= 0;
}

BasicCueInfo DjPlayerUnitState::getRunningLoop (bool fromOrigin)
{
    const BasicCueInfo none (-1, -1, -1);
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        CheckMessage::report (kStatePath, "getRunningLoop");
        return none;
    }
    if (sourceLoader->refSourceInfo().get() == nullptr)
        return none;
    PublishedCueState::Snapshot cues;
    dispatcher->getPublishedCues().read (cues);
    const auto& running = cues.runningLoop;
    // Whether a loop runs is decided by the running loop alone, even if the origin is asked for;
    // otherwise an origin left from an earlier loop could be reported as running. A loop needs a
    // set in point that lies before its out point, so 500 to 500 is no loop.
    if (running.in < 0 || running.in >= running.out)
        return none;
    const auto& loop = fromOrigin ? cues.loopOrigin : running;
    if (loop.in < 0 || loop.in >= loop.out)
    {
        // A running loop without a valid origin is unexpected and is reported, under the cue
        // behaviour's path and not this class's.
        CheckMessage::report ("Source/DJ/DjPlayer/Unit/Cue/CueBehavior", "getRunningLoop");
        return none;
    }
    return BasicCueInfo (-1, publishedMsOf (loop.in), publishedMsOf (loop.out));
}

CuePointInfoList DjPlayerUnitState::getHotCueInfoList()
{
    return sourceLoader->copyHotCueList();
}

bool DjPlayerUnitState::isSlipMode()
{
    auto* slip = core.getSlipBehavior();
    if (! ExistenceConfirmable::confirm (slip))
    {
        CheckMessage::report (kStatePath, "isSlipMode");
        return false;
    }
    return slip->isManualSlip();
}

bool DjPlayerUnitState::isBackGroundRunning()
{
    auto* slip = core.getSlipBehavior();
    if (! ExistenceConfirmable::confirm (slip))
    {
        CheckMessage::report (kStatePath, "isBackGroundRunning");
        return false;
    }
    return slip->getBackGroundPlayer().isRunning();
}

std::int32_t DjPlayerUnitState::getBackGroundPosMs()
{
    auto* slip = core.getSlipBehavior();
    if (! ExistenceConfirmable::confirm (slip))
    {
        CheckMessage::report (kStatePath, "getBackGroundPosMs");
        return 0;
    }
    if (takeSource (core.getDjState()).get() == nullptr)
        return 0;
    // Uses the same slip-aware position as the elapsed time, so while the background is not
    // running the answer is the play position. The rounding is also the same, which keeps the two
    // times equal then.
    return static_cast<std::int32_t> (std::ceil (UnitOfTime::samplesToMs (elapsedPosition (core, true))));
}

//==============================================================================
std::uint64_t DjPlayerUnitState::getSyncState()
{
    auto* sync = core.getSyncSlaveDispatcher();
    if (! ExistenceConfirmable::confirm (sync))
    {
        CheckMessage::report (kStatePath, "getSyncState");
        return 0;
    }
    // The state goes into the upper half of the result and the lower 32 bits stay 0: state 2 gives
    // 0x200000000. The cast must come before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return static_cast<std::uint64_t> (sync->getCurrentState()) << 32;
}

double DjPlayerUnitState::getSyncPhase()
{
    auto* sync = core.getSyncSlaveDispatcher();
    if (! ExistenceConfirmable::confirm (sync))
    {
        CheckMessage::report (kStatePath, "getSyncPhase");
        return 0.0;
    }
    return sync->getSyncPhase();
}

std::int32_t DjPlayerUnitState::getBeatSyncPolicy()
{
    auto* sync = core.getSyncSlaveDispatcher();
    if (! ExistenceConfirmable::confirm (sync))
    {
        CheckMessage::report (kStatePath, "getBeatSyncPolicy");
        return 0;
    }
    return sync->getSyncPolicy();
}

bool DjPlayerUnitState::isScratchingByInertia()
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        CheckMessage::report (kStatePath, "isScratchingByInertia");
        return false;
    }
    return stretch->isScratchByInertia();
}

bool DjPlayerUnitState::isScratchingWithTouching()
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        CheckMessage::report (kStatePath, "isScratchingWithTouching");
        return false;
    }
    // A touch counts only while inertia is not driving the scratch, so with both flags set the
    // answer is false and isScratchingByInertia covers that case.
    return stretch->isScratchTouching() && ! stretch->isScratchByInertia();
}

IKeyInfo::KeyCode DjPlayerUnitState::getOrientedKeyCode()
{
    if (sourceLoader->refSourceInfo().get() == nullptr)
        return {};
    return core.getStretchableState().orientedKeyCode.load (std::memory_order_relaxed);
}

std::int32_t DjPlayerUnitState::getDiffSemitoneOnTempoRatio()
{
    auto* stretch = core.getStretchBehavior();
    if (! ExistenceConfirmable::confirm (stretch))
    {
        CheckMessage::report (kStatePath, "getDiffSemitoneOnTempoRatio");
        return 0;
    }
    if (sourceLoader->refSourceInfo().get() == nullptr)
        return 0;
    return stretch->getSemitoneDiff();
}

// Fills a copy that belongs to the caller, so a getter that compares several cue fields takes them
// from one read and not from separate ones. On false the copy has not been filled and must not be
// used.
bool DjPlayerUnitState::readCues (PublishedCueState::Snapshot& cues, const char* getter)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (dispatcher))
    {
        CheckMessage::report (kStatePath, getter);
        return false;
    }
    dispatcher->getPublishedCues().read (cues);
    return true;
}

bool DjPlayerUnitState::isLooping()
{
    PublishedCueState::Snapshot cues;
    if (! readCues (cues, "isLooping"))
        return false;
    // The same test as in getRunningLoop, so a zero-length or unset loop does not count.
    return cues.runningLoop.in >= 0 && cues.runningLoop.in < cues.runningLoop.out;
}

std::int32_t DjPlayerUnitState::getHotLoopingNo()
{
    PublishedCueState::Snapshot cues;
    if (! readCues (cues, "getHotLoopingNo"))
        return 0;
    return cues.hotLoopingNo;
}

BasicCueInfo DjPlayerUnitState::getActiveHotLoop()
{
    const BasicCueInfo none (-1, -1, -1);
    if (sourceLoader->refSourceInfo().get() == nullptr)
        return none;
    PublishedCueState::Snapshot cues;
    if (! readCues (cues, "getActiveHotLoop"))
        return none;
    auto list = sourceLoader->copyHotCueList();
    // The loop number and the hot cue list come from two separate reads and may not match if the
    // cues change in between. The bounds test covers that: number 3 against a list of two gives no
    // loop. It also keeps a negative number from reaching the unsigned cast.
    if (cues.hotLoopingNo < 0 || cues.hotLoopingNo >= list.size())
        return none;
    const auto* record = list.getCuePointByIndex (static_cast<std::uint32_t> (cues.hotLoopingNo));
    if (! ExistenceConfirmable::confirm (record))
    {
        CheckMessage::report (kStatePath, "getActiveHotLoop");
        return none;
    }
    return record->toBasicCueInfo();
}

AutoBeatLoopState DjPlayerUnitState::getAutoBeatLoopState()
{
    PublishedCueState::Snapshot cues;
    auto* wait = core.getDjState().getOutputWaitState();
    // Three cases follow, and their order matters. A waiting change comes first: going from 1/1 to
    // 1/2 gives 1/2, 1/1 and true. Next, with no hot loop number, comes the deck's own loop length
    // with its auto flag. Last comes the hot loop, which counts as an auto beat loop if its beat
    // length is not zero. In the last two, 0/1 says that there is no old length.
    if (! ExistenceConfirmable::confirm (wait) || ! readCues (cues, "getAutoBeatLoopState"))
        return {};
    // A loop change waiting for its beat: the new length and the old one.
    if (cues.autoBeatLoop && cues.pendingLoopBeats.numerator != 0 && wait->getPendingKind() == 3)
        return { cues.pendingLoopBeats, cues.loopBeatsOfLoop, true };
    if (cues.hotLoopingNo < 0)
        return { cues.loopBeatsOfLoop, { 0, 1 }, cues.autoBeatLoop };
    return { cues.hotLoopBeats, { 0, 1 }, cues.hotLoopBeats.numerator != 0 };
}

CuePointInfoList DjPlayerUnitState::getActiveLoopInfoList()
{
    if (! ExistenceConfirmable::confirm (activeLoop))
    {
        CheckMessage::report (kStatePath, "getActiveLoopInfoList");
        return CuePointInfoList (0);
    }
    if (sourceLoader->refSourceInfo().get() == nullptr)
        return CuePointInfoList (0);
    // The published list is held while it is copied, so the caller gets a list of its own that
    // later changes to the loops do not touch.
    auto held = activeLoop->getPublishedList();
    if (! ExistenceConfirmable::confirm (held.get()))
        return CuePointInfoList (0);
    return CuePointInfoList (*held);
}

CuePointInfoList DjPlayerUnitState::getSecondCueInfoList()
{
    // The track record's second list is never filled: always empty.
    return CuePointInfoList (0);
}

BasicCueInfo DjPlayerUnitState::getAutoCueInfo()
{
    if (! ExistenceConfirmable::confirm (autoCue))
    {
        CheckMessage::report (kStatePath, "getAutoCueInfo");
        return BasicCueInfo (0, -1, -1);
    }
    // An auto cue is a single point, so the out point stays -1 and the id is 0. An in point that
    // has not been found also comes out as -1.
    return BasicCueInfo (0, publishedMsOf (autoCue->getAutoCueIn()), -1);
}

namespace
{
std::int32_t bufferedMsOf (int sample) noexcept
{
    return static_cast<std::int32_t> (UnitOfTime::samplesToMsRoundedUp (sample));
}
} // namespace

juce::Range<std::int32_t> DjPlayerUnitState::getBufferedRangeMs()
{
    auto held = takeSource (core.getDjState());
    if (! ExistenceConfirmable::confirm (held.get()))
        return {};
    const auto range = held->getBufferedRange();
    const auto start = bufferedMsOf (range.getStart());
    // Both ends are rounded up on their own, and the max keeps the end from falling below the
    // start.
    return { start, std::max (start, bufferedMsOf (range.getEnd())) };
}

void DjPlayerUnitState::getBufferedRangesMs (juce::SparseSet<std::int32_t>& out)
{
    // Cleared before the first test, so a caller that reuses its set does not see ranges of an
    // earlier track when the deck is empty.
    out.clear();
    if (sourceLoader->refSourceInfo().get() == nullptr)
        return;
    auto held = takeSource (core.getDjState());
    if (! ExistenceConfirmable::confirm (held.get()))
        return;
    juce::SparseSet<int> samples;
    held->getBufferedRanges (samples);
    for (int i = 0; i < samples.getNumRanges(); ++i)
    {
        const auto range = samples.getRange (i);
        const auto start = bufferedMsOf (range.getStart());
        const auto end = bufferedMsOf (std::max (range.getStart(), range.getEnd()));
        // Rounding can make a short range vanish: 10.2 to 10.8 ms becomes 11 to 11 and is left
        // out. Ranges that touch or overlap after rounding are merged by the set, so the caller
        // may get fewer ranges than the source has.
        if (start < end)
            out.addRange ({ start, end });
    }
}

} // namespace vqxfrm
