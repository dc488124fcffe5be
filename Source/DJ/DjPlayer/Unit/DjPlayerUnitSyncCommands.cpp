// The deck's sync commands, its sync faces, and the loading commands that
// place a track against another deck: sequence load and instant double.
#include "DjPlayerUnit.h"

#include "Core/DjPlayerCore.h"
#include "Cue/CueBehaveDispatcher.h"
#include "DjPlayerUnitSourceLoader.h"
#include "Slicer/SlicerBehavior.h"
#include "State/DjPlayerUnitState.h"
#include "Sync/Master/DjSyncMasterBehavior.h"
#include "Sync/Slave/DjSyncSlaveBehaveDispatcher.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/LoadParam.h"
#include "Source/DJ/DjPlayer/Others/DjPlayerRepository.h"
#include "Source/DJ/DjPlayer/Others/DjPlayerStreamingEventSender.h"

#include <cmath>

namespace vqxfrm
{

namespace
{
// Deck commands that follow, lead or copy another deck. They confirm the deck's collaborators
// before use and mostly answer 0 with a check message under this path when one fails. Both load
// commands duplicate the track record, fill a LoadParam and end in handOverLoad. An instant double
// with no usable source deck changes the sync nomination first and comes back through the timer,
// so its answer of 1 can precede the load itself.
constexpr const char* kSyncCommandPath = "Source/DJ/DjPlayer/Unit/DjPlayerUnit";

// Reports and yields the failure result in one expression, so a caller can leave with a single
// return. Ordinary conditions, such as an empty source deck, return a plain 0 instead and leave no
// message.
int refuseSyncCommand (const char* command) noexcept
{
    CheckMessage::report (kSyncCommandPath, command);
    return 0;
}

// Rounds down to a whole sample: at 44.1 samples per ms, 15 ms is 661.5 and gives 661. Both
// positions of a sync request pass through here, so they are rounded alike before the grid test.
int floorSamplesAtMs (int ms) noexcept
{
    return static_cast<int> (std::floor (UnitOfTime::getSamplesPerMs() * ms));
}
} // namespace

//==============================================================================

DjPlayerUnit::operator ISyncMaster*()
{
    // The conversion can yield null, so callers that cast the deck to this face have to test the
    // result before calling through it.
    if (! ExistenceConfirmable::confirm (syncMasterBehavior.get()))
    {
        CheckMessage::report (kSyncCommandPath, "operator vqxfrm::ISyncMaster *");
        return nullptr;
    }
    return syncMasterBehavior.get();
}

DjPlayerUnit::operator ISyncSlave*()
{
    if (! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
    {
        CheckMessage::report (kSyncCommandPath, "operator vqxfrm::ISyncSlave *");
        return nullptr;
    }
    return syncSlaveDispatcher.get();
}

DjPlayerUnit* DjPlayerUnit::deckBehind (IDjPlayerControl* face) noexcept
{
    // A null face or one of another kind fails the cast and gives null, as does a target that is
    // not a DjPlayerUnit. The deck found is not confirmed here; callers do that.
    auto* sender = dynamic_cast<DjPlayerStreamingEventSender*> (face);
    if (sender == nullptr || ! ExistenceConfirmable::confirm (sender))
        return nullptr;
    return dynamic_cast<DjPlayerUnit*> (&sender->getTarget());
}

void DjPlayerUnit::withdrawNomination (int kind)
{
    // A face that failed its check is skipped: nothing is written through
    // null.
    if (auto* master = static_cast<ISyncMaster*> (*this))
        master->requestNomination (false, kind);
}

//==============================================================================
int DjPlayerUnit::setAsSyncSlave (EnableOrNot enable)
{
    auto* dispatcher = syncSlaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher))
        return refuseSyncCommand ("setAsSyncSlave");
    // The timecode owns position and tempo in absolute mode.
    if (dvsHolds (2))
        return 1;
    // The present switch state goes into the conversion, so a request that depends on it can be
    // resolved. In the absolute mode handled above the command still answers 1, with the switch
    // left as it was.
    dispatcher->setSyncSW (convertEnableOrNot (enable, dispatcher->isSyncSwitchOn()));
    return 1;
}

int DjPlayerUnit::setBeatSyncPolicy (int policy)
{
    auto* dispatcher = syncSlaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher))
        return refuseSyncCommand ("setBeatSyncPolicy");
    dispatcher->setSyncPolicy (policy);
    return 1;
}

int DjPlayerUnit::enableMultiBpmSync (EnableOrNot enable)
{
    auto* dispatcher = syncSlaveDispatcher.get();
    if (! ExistenceConfirmable::confirm (dispatcher))
        return refuseSyncCommand ("enableMultiBpmSync");
    // The present state matters for the value 2 only; any other value is converted with false as
    // the current state.
    const bool current = enable == 2 && dispatcher->isMultiBpmSync();
    dispatcher->setMultiBpmSync (convertEnableOrNot (enable, current));
    return 1;
}

int DjPlayerUnit::syncPlayPositionMsAt (IControlClient* client, int positionMs, IDjPlayerControl* masterFace,
                                        int masterPositionMs)
{
    // Asks the slave side to line up positionMs on this deck with masterPositionMs on the other.
    // Both decks need a confirmed grid, even though positions off the grid are accepted and merely
    // flagged.
    DjPlayerUnit* masterDeck = deckBehind (masterFace);
    if (masterDeck == nullptr || ! ExistenceConfirmable::confirm (masterDeck))
        return refuseSyncCommand ("syncPlayPositionMsAt");

    auto* masterState = masterDeck->refDjPlayerState();
    auto* ownState = refDjPlayerState();
    if (! ExistenceConfirmable::confirm (masterState) || ! ExistenceConfirmable::confirm (ownState))
        return refuseSyncCommand ("syncPlayPositionMsAt");
    const FormattedBeatGridPtr masterGrid = masterState->getFormattedBeatGrid();
    const FormattedBeatGridPtr ownGrid = ownState->getFormattedBeatGrid();
    if (! ExistenceConfirmable::confirm (masterGrid.get()) || ! ExistenceConfirmable::confirm (ownGrid.get()))
        return refuseSyncCommand ("syncPlayPositionMsAt");

    // Off the grid unless both positions lie on their grids.
    bool offGrid = true;
    CuePoint masterPoint;
    masterPoint.moveInPointBuffer (floorSamplesAtMs (masterPositionMs));
    // Once the master position is off its grid, this deck's position need not be tested: offGrid
    // stays true. With the master on its grid, the second test alone decides.
    if (masterPoint.isOnBeatGrid (masterGrid.get()))
    {
        CuePoint ownPoint;
        ownPoint.moveInPointBuffer (floorSamplesAtMs (positionMs));
        offGrid = ! ownPoint.isOnBeatGrid (ownGrid.get());
    }

    auto* masterSide = masterDeck->syncMasterBehavior.get();
    const PlayHeadInfo* playHead = ExistenceConfirmable::confirm (masterSide) ? masterSide->getPlayHead() : nullptr;
    if (! ExistenceConfirmable::confirm (playHead))
        return refuseSyncCommand ("syncPlayPositionMsAt");

    if (! ExistenceConfirmable::confirm (syncMasterBehavior.get()))
        return refuseSyncCommand ("syncPlayPositionMsAt");
    // A deck that leads gives up its nomination before it asks to follow, so it does not lead and
    // follow at once.
    if (syncMasterBehavior->isCurrentSyncMaster())
        withdrawNomination (ISyncMaster::kNominationExclusive);

    if (! ExistenceConfirmable::confirm (syncSlaveDispatcher.get()))
        return refuseSyncCommand ("syncPlayPositionMsAt");
    return syncSlaveDispatcher->reqSyncPlayPositionMsAt (client, positionMs, playHead, masterPositionMs, offGrid) ? 1 : 0;
}

//==============================================================================
int DjPlayerUnit::sequenceLoad (IControlClient* client, DjPlayerAudioSourceInfo* track, const LoadOption* options,
                                ISyncMaster* master)
{
    if (track == nullptr || ! ExistenceConfirmable::confirm (track))
        return refuseSyncCommand ("sequenceLoad");

    // The loader gets a record object of its own, since it stores hot cues and grid data in the
    // record it holds. The counted pointer keeps the copy alive until the hand-over returns.
    DjPlayerAudioSourceInfoPtr copy (new DjPlayerAudioSourceInfo());
    copy->copyFrom (*track);

    LoadParam request;
    // A master is optional, but one that is given must have a play head; otherwise nothing is
    // loaded and the deck stays untouched.
    if (master != nullptr)
    {
        const PlayHeadInfo* playHead = master->getPlayHead();
        if (playHead == nullptr)
            return 0;
        if (! ExistenceConfirmable::confirm (playHead))
            return refuseSyncCommand ("sequenceLoad");
        request.masterPlayHead = playHead;
    }
    request.client = client;
    request.wholeTrackPoints = true;
    request.mode = 2;
    if (options != nullptr)
    {
        request.playAfterLoad = options->playAfterLoad;
        // Placement against the master follows the play option: a track that starts by itself
        // waits for its buffering and is then placed. Without options, these fields keep the
        // defaults of LoadParam.
        request.syncToMaster = options->playAfterLoad;
        request.ensureCueBuffers = options->ensureCueBuffers;
    }

    return handOverLoad (client, copy.get(), request);
}

//==============================================================================
int DjPlayerUnit::getInstantDoubleRetryMs() const noexcept
{
    // The length of one prepared block rounded up to whole ms, plus one, so the timer fires after
    // a block's duration has passed. With 512 samples at 48 kHz, 10.67 ms becomes 11, then 12.
    return static_cast<int> (std::ceil (UnitOfTime::getMsPerSample() * preparedBlockSize)) + 1;
}

int DjPlayerUnit::arrangeInstantDoubleRetry (IControlClient* client)
{
    // Only the client is remembered, not a source deck, because the retry looks the master up
    // afresh. A newer request replaces a record still waiting and restarts the timer.
    auto record = std::make_unique<PendingInstantDouble>();
    record->client = client;
    pendingInstantDouble = std::move (record);
    startTimer (getInstantDoubleRetryMs());
    return 1;
}

void DjPlayerUnit::timerCallback()
{
    // The timer would repeat, so it is stopped first; each arrangement gives one retry.
    stopTimer();
    if (! ExistenceConfirmable::confirm (pendingInstantDouble.get()))
    {
        CheckMessage::report (kSyncCommandPath, "timerCallback");
        return;
    }
    // Copied out because the reset below destroys the record that holds it.
    IControlClient* const client = pendingInstantDouble->client;
    // The record goes before the retry, which may keep a new one.
    pendingInstantDouble.reset();
    instantDouble (client, nullptr);
}

int DjPlayerUnit::instantDouble (IControlClient* client, IDjPlayerControl* sourceFace)
{
    // The given deck, unless it is this one.
    DjPlayerUnit* source = nullptr;
    if (auto* given = deckBehind (sourceFace); given != nullptr)
    {
        if (! ExistenceConfirmable::confirm (given))
            CheckMessage::report (kSyncCommandPath, "instantDouble");
        else if (given != this)
            source = given;
    }

    auto& repository = DjPlayerRepository::getInstance();
    auto* ownSlave = static_cast<ISyncSlave*> (*this);
    // The lookup runs when no usable deck was given, including when the face led back to this
    // deck. It may itself answer this deck, which the later branch handles.
    if (source == nullptr && ownSlave != nullptr)
        source = repository.getSyncMasterUnit (ownSlave);

    if (source == nullptr || ! ExistenceConfirmable::confirm (source))
    {
        // No master: the first deck that may lead is nominated, and the
        // command tries again once the audio thread has run a block.
        const auto qualified = repository.listupMasterQualifiedUnit (ownSlave);
        // With no deck able to lead, a retry could find nothing either, so the command ends here
        // without arranging one.
        if (qualified.empty())
            return 0;
        if (auto* master = static_cast<ISyncMaster*> (*qualified.front()))
            master->requestNomination (true, ISyncMaster::kNominationExclusive);
        return arrangeInstantDoubleRetry (client);
    }

    if (source == this)
    {
        // This deck leads its group: it steps back so that another leads.
        withdrawNomination (ISyncMaster::kNominationExclusive);
        return arrangeInstantDoubleRetry (client);
    }
    return copyFromDeck (client, *source);
}

int DjPlayerUnit::copyFromDeck (IControlClient* client, DjPlayerUnit& source)
{
    auto* sourceLoader = source.getSourceLoader();
    if (sourceLoader == nullptr)
        return refuseSyncCommand ("instantDouble");
    // The counted reference keeps the record alive while it is copied, even if the other deck
    // changes its track meanwhile. An empty deck simply gives 0.
    const DjPlayerAudioSourceInfoPtr held = sourceLoader->refSourceInfo();
    if (held.get() == nullptr)
        return 0;
    if (! ExistenceConfirmable::confirm (held.get()))
        return refuseSyncCommand ("instantDouble");

    DjPlayerAudioSourceInfoPtr copy (new DjPlayerAudioSourceInfo());
    copy->copyFrom (*held);

    LoadParam request;
    auto* sourceMaster = source.syncMasterBehavior.get();
    const PlayHeadInfo* playHead = ExistenceConfirmable::confirm (sourceMaster) ? sourceMaster->getPlayHead() : nullptr;
    if (playHead == nullptr)
        return 0;
    if (! ExistenceConfirmable::confirm (playHead))
        return refuseSyncCommand ("instantDouble");
    request.masterPlayHead = playHead;

    auto* sourceCues = source.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (sourceCues))
        return refuseSyncCommand ("instantDouble");
    // The other deck's cue state belongs to its audio thread: its published
    // copy gives the points as one whole (never a loop's in point of one
    // block with the out point of another).
    PublishedCueState::Snapshot cues;
    sourceCues->readPublishedCues (cues);
    request.cuePoint = { cues.currentCue.in, cues.currentCue.out };
    request.loopPoint = { cues.runningLoop.in, cues.runningLoop.out };
    request.hotLoopNo = cues.hotLoopingNo;
    // A negative hot loop number means no hot loop runs: -1 takes the beats of the plain loop,
    // while 2 takes those of the hot loop.
    request.loopBeats = cues.hotLoopingNo < 0 ? cues.loopBeatsOfLoop : cues.hotLoopBeats;
    request.loopBeatsOfCue = cues.loopBeatsOfCue;

    request.client = client;
    request.mode = 1;
    // Play is not requested here, because the loader's hand-over takes the play state from the
    // master along with position and tempo.
    request.playAfterLoad = false;
    request.syncToMaster = true;
    request.ensureCueBuffers = true;

    // Master tempo and key: the source's key shift (its key head) travels
    // as a shift in semitones, so that the copy sounds alike.
    auto* sourceState = source.getPlayState();
    if (ExistenceConfirmable::confirm (sourceState) && sourceState->masterTempoType.load (std::memory_order_relaxed) >= 1)
    {
        // Master tempo that is on only because of a key shift travels as 0, leaving the shift in
        // keyCode to speak for itself. Any other active type becomes 1: type 2, not forced, with a
        // shift of 3 gives 1 and 3.
        request.masterTempoType = sourceState->masterTempoForcedByKeyShift.load (std::memory_order_relaxed) ? 0 : 1;
        request.keyCode = sourceState->keyShift.load (std::memory_order_relaxed);
    }

    return handOverLoad (client, copy.get(), request);
}

//==============================================================================
// The last steps of a load placed against another deck (instant double,
// sequence load): the slicer stops, the cues are reset and the loader takes
// the track with its placement request.
int DjPlayerUnit::handOverLoad (IControlClient* client, DjPlayerAudioSourceInfo* track, LoadParam& request)
{
    // A collaborator that fails its check is skipped and the remaining steps still run.
    if (auto* slicer = slicerBehavior.get(); ExistenceConfirmable::confirm (slicer))
        slicer->activate (false);
    if (ExistenceConfirmable::confirm (cueBehaveDispatcher.get()))
        cueBehaveDispatcher->reqResetCueInfo (client, nullptr, true, true);
    // The request lives on the caller's stack, so the pointer is good for this call only. The
    // loader's own result is not passed on: the 1 below means the steps were gone through, not
    // that the track is loaded.
    if (ExistenceConfirmable::confirm (publishedState.get()))
        publishedState->getSourceLoader().setSourceInfo (track, core.get(), &request);
    return 1;
}

} // namespace vqxfrm
