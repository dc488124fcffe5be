/*
 * Gives the screens one set of calls, by deck or channel number, onto the UI players, the mixer
 * and the engine's decks. The constructor builds the UI manager and attaches a library adapter to
 * each deck it finds, and the destructor undoes this in the reverse direction. Most calls look up
 * the player or mixer strip, do nothing or return a failure value when it is missing, and pass the
 * request on. Loading a track, jumping within it and syncing two decks are longer sequences, whose
 * steps depend on their order.
 */
#include "DJSystemFunction.h"

#include "DeckLibraryAdapter.h"
#include "HotCueStore.h"
#include "StoredGainInfo.h"
#include "djplay_ChannelFaderComp.h"
#include "djplay_MixerControlComp.h"
#include "djplay_UiManager.h"
#include "djplay_UiMixer.h"
#include "djplay_UiPlayer.h"
#include "djplay_WaveZoom.h"

#include "Source/ComLib/DB/main/LibraryTables.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/IDjPlayerSlicer.h"
#include "Source/settings/PreferenceManager.h"

namespace djplay
{

namespace
{
// How long a load waits for the hot cues already queued for its track to
// reach the track's files (a write takes milliseconds; the bound is for a
// store held up behind a long hold of the analysis files).
constexpr int kQueuedCuesWaitMs = 3000;

// Maps the library's audio type to the loader's source kind. Every value not listed, 0 included,
// becomes kind 1.
int sourceKindOf (int audioType)
{
    switch (audioType)
    {
        case 4: return 3;
        case 5: case 7: case 8: return 2;
        default: return 1;
    }
}
} // namespace

DJSystemFunction::DJSystemFunction (djengine::DjEngineIF& engine)
    : callback (std::make_unique<DJSystemFunctionCallBack>()), manager (std::make_unique<UiManager> (engine))
{
    manager->initialise();
    // The manager gets a bare pointer while this object keeps the ownership, so the callback has
    // to outlive the manager's use of it.
    manager->setCallBack (callback.get());
    // The library answers each deck's loader for what a load lacks, and
    // hands it a late analysis's grid, gain and key.
    for (int deck = 0; deck < kLibraryDecks; ++deck)
        if (auto* player = getPlayer (deck); player != nullptr && player->getDeck() != nullptr)
        {
            // The deck's loader is given bare pointers to this adapter, which stays owned here. A
            // deck without a player keeps an empty place in the array, which selectSongReflect
            // checks for.
            libraryAdapters[deck] = std::make_unique<DeckLibraryAdapter> (*player->getDeck(), *player->getClient());
            player->getDeck()->setAudioAnalysisManager (libraryAdapters[deck].get());
            player->getDeck()->setPreparedDataManager (libraryAdapters[deck].get());
        }
}

// The order matters throughout: the engine is reached through the manager, so the manager must
// still exist while the loaders let go of their adapters.
DJSystemFunction::~DJSystemFunction()
{
    // The loaders forget the adapters before they go.
    if (auto* system = manager->getEngine().getSystem())
        for (int deck = 0; deck < kLibraryDecks && deck < system->getNumDecks(); ++deck)
            if (auto* unit = system->getDeck (deck); unit != nullptr && unit->getSourceLoader() != nullptr)
            {
                unit->getSourceLoader()->setAudioAnalysisManager (nullptr);
                unit->getSourceLoader()->setPreparedDataManager (nullptr);
            }
    // No loader of the decks visited above refers to an adapter any more, so they can be destroyed
    // while the decks live on.
    for (auto& adapter : libraryAdapters)
        adapter.reset();
    // Detached first and destroyed last, so the manager never holds a pointer to a callback that
    // is gone, not even during its own destruction.
    manager->setCallBack (nullptr);
    manager.reset();
    callback.reset();
}

// May give null; the callers here test the result before they use it.
UiPlayer* DJSystemFunction::getPlayer (int deck) const noexcept
{
    return manager->getPlayer (deck);
}

// False when the deck has no player or the player does not take the command. The caller cannot
// tell the two apart.
bool DJSystemFunction::postCommand (int deck, int code, int value, int param)
{
    auto* player = getPlayer (deck);
    return player != nullptr && player->post (3, code, value, param);
}

// A missing mixer or channel makes this do nothing, and the same goes for the fader and isolator
// calls below.
void DJSystemFunction::setTrim (int channel, float value)
{
    if (auto* mixer = manager->getMixer())
        if (auto* strip = mixer->getChannel (channel))
            strip->setTrimFromScreen (value);
}

void DJSystemFunction::setChannelFader (int channel, float value)
{
    if (auto* mixer = manager->getMixer())
        if (auto* fader = mixer->getChannelFader (channel))
            fader->setFromScreen (value);
}

void DJSystemFunction::setIsolator (int channel, int band, float value)
{
    if (auto* mixer = manager->getMixer())
        if (auto* strip = mixer->getChannel (channel))
            strip->getEq().setFromScreen (band, value);
}

// Loads a track onto a deck: unload the old one, gather what the library has stored, prepare the
// UI player, then hand a request to the deck. Returns 0 when the deck accepts the request and -1
// when there is no deck or the load is refused. The UI player is told of the track before the deck
// is asked, so a refusal has to be rolled back at the end.
int DJSystemFunction::selectSongReflect (int deck, const AudioID& id, const juce::String& path, int mode)
{
    auto* player = getPlayer (deck);
    if (player == nullptr || player->getDeck() == nullptr)
        return -1;
    auto* control = player->getDeck();
    auto* state = control->refDjPlayerState();
    // Mode 1 loads without starting and mode 2 starts. Any other mode starts only if the play mode
    // at the last unload was exactly 0x110 and auto cue is off. This is read before the unload
    // below, so it cannot reflect that one.
    const bool start = mode == 1   ? false
                     : mode == 2   ? true
                                   : player->getPlayModeAtUnload() == 0x110 && ! PreferenceManager::sharedManager().isAutoCue();
    player->unloadTrack();

    // The stored cues are read below (and again when the deck's loader asks
    // for its prepared data): cues set just before are in the files first.
    manager->getHotCueStore().waitForTrack (id, kQueuedCuesWaitMs);
    // A library track's record (its grid, cues, gain and key) is read from
    // the library the database facade installs for the track records; a load
    // before anything else opened the facade (the deck screen's start-up
    // restore, a lesson's demo track) makes it here, as the load command
    // does, rather than load the track without its grid.
    const bool libraryTrack = ! tracks.holds (id);
    // The returned facade is not used: the call is made for what it installs, and so has to come
    // before getTrackInfo.
    if (libraryTrack && id.audioType != 0 && id.uniqueId != 0)
        db::DatabaseIF::getInstance();
    // Null when there is no record. The load still goes ahead then, without stored grid, gain or
    // key.
    const auto info = db::getTrackInfo (id);
    // Stays null when the record is missing or its grid is empty. The steps below go by that null:
    // sync is given up and the default tempo is used.
    UiPlayer::BeatInfoPtr grid;
    if (info != nullptr && ! info->beatGrid.empty())
        grid = new BeatInfo (info->beatGrid.data(), (int) info->beatGrid.size());
    // The deck's hot cues and the UI player's entries of the stored cues.
    auto hotCues = DeckLibraryAdapter::hotCuesOf (info.get());
    const auto cues = UiPlayer::cueEntriesOf (info.get());
    // Both bits of 0x110 have to be set; a play mode with only one of them is not paused.
    if ((state->getPlayMode() & 0x110u) == 0x110u)
        control->pause (player->getClient());
    control->changePlayDirection (player->getClient(), true, false);
    player->setLoadedTrack ({ id, path }, grid, cues, start);
    // The flag sits in the upper half of the 64-bit state: 0x100000000000 shifted right by 32
    // gives 0x1000. A deck with this flag cannot keep it with a track that has no grid, so its
    // slave setting is cleared, and the other deck's too if that one carries the flag.
    if (((state->getSyncState() >> 32) & 0x1000u) != 0 && grid.get() == nullptr)
    {
        control->setAsSyncSlave (0);
        if (auto* other = getPlayer (deck == 0 ? 1 : 0); other != nullptr && other->getDeck() != nullptr)
            if (((other->getDeck()->refDjPlayerState()->getSyncState() >> 32) & 0x1000u) != 0)
                other->getDeck()->setAsSyncSlave (0);
    }

    vqxfrm::DjPlayerAudioSourceInfoPtr request (new vqxfrm::DjPlayerAudioSourceInfo());
    request->sourceKind = sourceKindOf (id.audioType);
    request->libraryKey = id.uniqueId;
    request->location = path;
    // The request refers to the same grid object that went to the UI player, not to a second copy
    // of the beats.
    if (grid.get() != nullptr)
        request->beatGridData = grid.get();
    else
        request->tempo = 130.0f; // the decks' default tempo of a track without a grid
    // The stored gain and key of an analysed track go with it.
    if (info != nullptr && StoredGainInfo::isUsable (info->gain))
        request->gainInfo = new StoredGainInfo (info->gain, info->peak);
    if (info != nullptr)
        DeckLibraryAdapter::keyCodeOf (info->keyName, request->key);
    request->hotCueList = std::move (hotCues);
    // What the load lacks (an unanalysed track's grid, gain and key) comes
    // from the library through the deck's adapter, also when the analysis
    // ends later.
    if (deck < kLibraryDecks && libraryAdapters[deck] != nullptr)
        libraryAdapters[deck]->noteLoad (id, path, request->sourceKind, libraryTrack);
    // A complete identity is what the play history can enter.
    auto* history = player->getPlayHistory();
    // Entered before the load is asked for, and cleared again below if the load is refused. An
    // incomplete identity leaves the history as it was.
    if (history != nullptr && id.audioType != 0 && id.kind == 1 && id.uniqueId != 0)
        history->setTrack (id, path);
    // The deck answers 0 for a load it has accepted.
    if (control->load (player->getClient(), request.get(), nullptr) != 0)
        return 0;

    // From here on the load was refused: status, history entry, loaded track, cue display and
    // phrase display are all put back to empty, so the screen does not show a track the deck never
    // took. The old track does not come back, as it was unloaded at the start.
    player->eventPlaySetStatus (UiPlayer::kNone);
    if (history != nullptr)
        history->clearTrack();
    player->unloadTrack();
    player->resetHotCueDisplay();
    callback->updatePhrase (deck, true, -1, -1, -1, -1, -1);
    return -1;
}

void DJSystemFunction::toggleMasterTempo (int deck)
{
    auto* player = getPlayer (deck);
    if (player == nullptr || player->getState() == nullptr)
        return;
    // The value depends on the deck's present state, 2 when master tempo is on and 1 when it is
    // off, so no separate flag is kept here that could drift from the deck.
    postCommand (deck, 16, player->getState()->doesMasterTempoEnabled() ? 2 : 1, 0);
}

// Returns what the player's grid edit returns, or -1 without a player or deck.
int DJSystemFunction::beatTap (int deck, float bpm)
{
    auto* player = getPlayer (deck);
    return player != nullptr && player->getDeck() != nullptr ? player->editGrid (UiPlayer::GridEdit::tap, bpm) : -1;
}

// Carries an edited grid back to the stored track. Only a complete identity of kind 1 with a path
// is accepted, and an empty grid changes nothing.
void DJSystemFunction::updateBpmAndSongStruct (int deck, const AudioID& id, const juce::String& path)
{
    auto* player = getPlayer (deck);
    if (player == nullptr || id.audioType == 0 || id.kind != 1 || id.uniqueId == 0 || path.isEmpty())
        return;
    const auto& grid = player->getBeatPositions();
    if (grid.empty())
        return;
    // Comes before the library is touched, so the new grid is passed to tracks even if no library
    // row can be updated below.
    tracks.updateGrid (id, grid);
    auto* facade = db::DatabaseIF::getInstance();
    if (facade == nullptr)
        return;
    auto& library = facade->getLibrary();
    auto rows = library.getDataListForTrack (db::kTableMain, db::LBDBData::formatUniqueID ((std::uint64_t) id.uniqueId),
                                             id.audioType);
    // Anything but exactly one match leaves the library alone: with none there is nothing to
    // write, and with several it is unclear which row is meant.
    if (rows.size() != 1)
        return;
    auto& row = rows.front();
    // Only the first beat's tempo goes into the row; tempo changes later in the grid do not show
    // there.
    row.bpm = grid.front().bpmX100;
    // The audio type decides which update call the row needs. A type in neither group leaves the
    // library row unchanged.
    if (id.audioType == db::kAudioTypeMusicLibrary || id.audioType == db::kAudioTypeBeatport
        || id.audioType == db::kAudioTypeSoundCloud)
        library.update (db::kTableMain, row);
    else if (id.audioType == db::kAudioTypeRecording || id.audioType == db::kAudioTypeImportedFile
             || id.audioType == db::kAudioTypeDemoTrack)
        library.updateRecData (row);
}

// Jumps to a position in milliseconds. A loop that would not contain the target and a sync that
// the jump would break are given up before the move.
void DJSystemFunction::needleSearch (int deck, int positionMs)
{
    auto* player = getPlayer (deck);
    auto* control = player != nullptr ? player->getDeck() : nullptr;
    auto* state = control != nullptr ? control->refDjPlayerState() : nullptr;
    // Without bit 0x10 in the play mode the jump is ignored, which also covers a missing player or
    // deck through the null state.
    if (state == nullptr || (state->getPlayMode() & 0x10u) == 0)
        return;
    if (state->getAudioSourceLengthMs() >= 1 && state->isLooping())
    {
        const auto loop = state->getRunningLoop (false);
        // Both loop points count as inside. With a loop from 4000 to 8000, a jump to 6000 keeps it
        // and one to 9000 leaves it. A loop with a negative point, or with its in point after its
        // out point, is left whatever the target.
        if (loop.getInPointMs() < 0 || loop.getOutPointMs() < 0 || loop.getInPointMs() > loop.getOutPointMs()
            || positionMs < loop.getInPointMs() || positionMs > loop.getOutPointMs())
            control->exitLoop (player->getClient(), true);
    }
    if (((state->getSyncState() >> 32) & 0x1000u) != 0)
    {
        control->setAsSyncSlave (0);
        // Unlike in selectSongReflect, the other deck's own sync flag is not asked for first.
        if (auto* other = getPlayer (deck == 0 ? 1 : 0); other != nullptr && other->getDeck() != nullptr)
            other->getDeck()->setAsSyncSlave (0);
    }
    control->movePlayPositionMs (player->getClient(), positionMs, (state->getPlayMode() & 0x110u) == 0x110u);
}

// Moves the other deck so that its sync point meets the master's; the master deck itself is not
// moved. Returns 0 when the sync was sent and -1 when a deck or a point is missing.
int DJSystemFunction::pointSync (int masterNumber, int mode)
{
    if (masterNumber != 1 && masterNumber != 2)
        return -1;
    // Callers count decks from 1, the players from 0: master 1 gives indexes 0 and 1, master 2
    // gives 1 and 0.
    const int masterIndex = masterNumber - 1, slaveIndex = masterNumber == 1 ? 1 : 0;
    auto* master = getPlayer (masterIndex);
    if (master == nullptr || master->getDeck() == nullptr)
        return -1;
    bool onGrid = true;
    const int masterPoint = master->getPointSyncTime (mode, onGrid, 0.0f);
    auto* slave = getPlayer (slaveIndex);
    // A point of 0 means that none was found. Up to here nothing has been changed on either deck.
    if (masterPoint == 0 || slave == nullptr || slave->getDeck() == nullptr)
        return -1;
    // A scratch on the other deck ends first; its commands run before the
    // ones below, so nothing waits for it here.
    slave->endJogScratch();
    // Worked out from the master's point, so the master has to be asked first. If this gives 0 the
    // call fails, but the scratch has been ended by then.
    const int slavePoint = slave->getPointSyncTime (mode, onGrid, (float) masterPoint);
    if (slavePoint == 0)
        return -1;
    auto* control = slave->getDeck();
    auto* state = control->refDjPlayerState();
    // The loop goes before the position is set, and so does the slicer below, since either could
    // pull the playback away from the synced point.
    if ((state->getPlayMode() & 0x10u) != 0 && state->isLooping())
        control->exitLoop (slave->getClient(), true);
    if (auto* slicer = control->getSlicer(); slicer != nullptr && slicer->isActive())
        slicer->activate (false);
    const int status = slave->getPlayStatus();
    // A deck in any of these states is set playing first; in other states the play status is left
    // as it is.
    if (status == UiPlayer::kPaused || status == UiPlayer::kCueStandby || status == UiPlayer::kCuePlay)
        slave->eventPlay();
    // The two points belong together: one is a position in the slave's track, the other the
    // matching position in the master's.
    control->syncPlayPositionMsAt (slave->getClient(), slavePoint, master->getDeck(), masterPoint);
    callback->updatePointSync (masterIndex, masterPoint, slaveIndex, slavePoint);
    return 0;
}

void DJSystemFunction::setTempoSlider (int deck, float position)
{
    if (auto* player = getPlayer (deck))
        player->setTempoFromScreen (position);
}

// Starts the auto loop of a pad, 0 to 7. Returns 0 when the command was posted and otherwise -1.
int DJSystemFunction::setAutoLoopBeat (int deck, int pad)
{
    auto* player = getPlayer (deck);
    if (player == nullptr || pad < 0 || pad > 7)
        return -1;
    const auto length = player->getBeatLoopPadLength (pad);
    const int code = UiPlayer::beatLengthToCode (length.numerator, length.denominator);
    // A length without a command code stops here, before the stored length is changed.
    if (code == 0)
        return -1;
    // Stored before the command is posted, so the new length stays even if the post fails and -1
    // is returned.
    player->setStoredAutoLoopLength (length);
    return player->post (3, code, 1, 0) ? 0 : -1;
}

void DJSystemFunction::setPadMode (int deck, int mode)
{
    if (auto* player = getPlayer (deck))
        player->setPadMode (mode);
}

void DJSystemFunction::setWaveViewSize (int deck, int columns)
{
    if (auto* player = getPlayer (deck))
        if (auto* zoom = player->getWaveZoom())
            zoom->setViewSize (columns);
}

// Gives -1 without a player or deck, otherwise the player's own count for the mode.
int DJSystemFunction::jogRotationTimer (int deck, int mode)
{
    auto* player = getPlayer (deck);
    return player != nullptr && player->getDeck() != nullptr ? player->beatsToNextTarget (mode) : -1;
}

void DJSystemFunction::touchTwinWave (int deck, int slot, bool touch)
{
    // The range is checked here, before the lookup, so only decks 0 and 1 are ever asked for.
    auto* player = deck >= 0 && deck <= 1 ? getPlayer (deck) : nullptr;
    auto* control = player != nullptr ? player->getDeck() : nullptr;
    auto* slicer = control != nullptr ? control->getSlicer() : nullptr;
    if (slicer == nullptr)
        return;
    // Letting go clears the selection whatever the slot says. A touch counts only on an existing
    // unit: with 8 units, slots 0 to 7 select and any other is ignored.
    if (! touch)
        slicer->selectUnit (-1);
    else if (slot >= 0 && slot < slicer->getStat().unitNum)
        slicer->selectUnit (slot);
}

// Tells whether the grid can be edited now: bit 0x10 of the play mode is set and the track has at
// least one beat.
bool DJSystemFunction::confirmGridEdit (int deck) const
{
    auto* player = getPlayer (deck);
    auto* state = player != nullptr ? player->getState() : nullptr;
    if (state == nullptr || (state->getPlayMode() & 0x10u) == 0)
        return false;
    const auto info = player->getBeatInfo();
    // Does not wait for the lock. While something else holds it the answer is false, so that false
    // can mean "not at this moment" as well as "no grid".
    if (info.get() == nullptr || ! info->getDataLock().try_lock())
        return false;
    int percent = 0;
    const int count = info->getNumBeats (&percent);
    // The lock is released by hand, so a return added between try_lock and this line would leave
    // it held. The count was copied out under the lock, and the percentage is not used.
    info->getDataLock().unlock();
    return count > 0;
}

} // namespace djplay
