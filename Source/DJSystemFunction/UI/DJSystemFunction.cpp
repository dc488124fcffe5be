#include "DJSystemFunction.h"

#include "HotCueStore.h"
#include "StoredGainInfo.h"
#include "djplay_ChannelFaderComp.h"
#include "djplay_MixerControlComp.h"
#include "djplay_UiManager.h"
#include "djplay_UiMixer.h"
#include "djplay_UiPlayer.h"

#include "app/DjEngineIF.h"
#include "app/TessaloomDjMobileSystem.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/ComLib/DB/main/KeyNames.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/settings/PreferenceManager.h"

namespace djplay
{

namespace
{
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
    manager->setCallBack (callback.get());
}

DJSystemFunction::~DJSystemFunction()
{
    manager->setCallBack (nullptr);
    manager.reset();
    callback.reset();
}

UiPlayer* DJSystemFunction::getPlayer (int deck) const noexcept
{
    return manager->getPlayer (deck);
}

bool DJSystemFunction::postCommand (int deck, int code, int value, int param)
{
    auto* player = getPlayer (deck);
    return player != nullptr && player->post (3, code, value, param);
}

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

int DJSystemFunction::selectSongReflect (int deck, const AudioID& id, const juce::String& path, int mode)
{
    auto* player = getPlayer (deck);
    if (player == nullptr || player->getDeck() == nullptr)
        return -1;
    auto* control = player->getDeck();
    auto* state = control->refDjPlayerState();
    const bool start = mode == 1   ? false
                     : mode == 2   ? true
                                   : player->getPlayModeAtUnload() == 0x110 && ! PreferenceManager::sharedManager().isAutoCue();
    player->unloadTrack();

    const auto info = db::getTrackInfo (id);
    UiPlayer::BeatInfoPtr grid;
    CueInfoArray cues;
    for (int i = 0; i < 8; ++i)
        cues.set (i, CueInfo {});
    if (info != nullptr)
    {
        if (! info->beatGrid.empty())
            grid = new BeatInfo (info->beatGrid.data(), (int) info->beatGrid.size());
        for (const auto& cue : info->cues)
        {
            const bool loop = cue->displayCode == 36 && cue->outTimeMs > 0;
            // Library hot-cue numbers 1, 2, 3, 5 .. 9 fill pads 0 .. 7.
            if (const int pad = HotCueStore::padOfNumber (cue->hotCueNumber); pad >= 0)
                cues.set (pad, CueInfo { cue->hotCueNumber, loop ? 2 : 1, (int) cue->inTimeMs, loop ? (int) cue->outTimeMs : 0,
                                         cue->colourIndex });
        }
    }
    if ((state->getPlayMode() & 0x110u) == 0x110u)
        control->pause (player->getClient());
    control->changePlayDirection (player->getClient(), true, false);
    player->setLoadedTrack ({ id, path }, grid, cues, start);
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
    if (grid.get() != nullptr)
        request->beatGridData = grid.get();
    else
        request->tempo = 130.0f; // the decks' default tempo of a track without a grid
    // The stored gain and key of an analysed track go with it.
    if (info != nullptr && StoredGainInfo::isUsable (info->gain))
        request->gainInfo = new StoredGainInfo (info->gain, info->peak);
    if (const int wheel = info != nullptr ? db::keyNameToIndex (info->keyName.c_str()) : -1; wheel >= 0)
        request->key = { (std::uint8_t) (wheel / 2 + 1), (std::uint8_t) (wheel % 2) };
    request->hotCueList = std::make_unique<vqxfrm::CuePointInfoList> (8);
    for (int j = 0; j < 8; ++j)
        if (auto* record = request->hotCueList->getRecord (j))
        {
            const auto& entry = cues[j];
            record->setPointsMs (entry.kind == 0 ? -1 : entry.inMs, entry.kind == 0 || entry.outMs == 0 ? -1 : entry.outMs);
        }
    if (control->load (player->getClient(), request.get(), nullptr) != 0)
        return 0;

    player->eventPlaySetStatus (UiPlayer::kNone);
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
    postCommand (deck, 16, player->getState()->doesMasterTempoEnabled() ? 2 : 1, 0);
}

int DJSystemFunction::beatTap (int deck, float bpm)
{
    auto* player = getPlayer (deck);
    return player != nullptr && player->getDeck() != nullptr ? player->editGrid (UiPlayer::GridEdit::tap, bpm) : -1;
}

void DJSystemFunction::needleSearch (int deck, int positionMs)
{
    auto* player = getPlayer (deck);
    auto* control = player != nullptr ? player->getDeck() : nullptr;
    auto* state = control != nullptr ? control->refDjPlayerState() : nullptr;
    if (state == nullptr || (state->getPlayMode() & 0x10u) == 0)
        return;
    if (state->getAudioSourceLengthMs() >= 1 && state->isLooping())
    {
        const auto loop = state->getRunningLoop (false);
        if (loop.getInPointMs() < 0 || loop.getOutPointMs() < 0 || loop.getInPointMs() > loop.getOutPointMs()
            || positionMs < loop.getInPointMs() || positionMs > loop.getOutPointMs())
            control->exitLoop (player->getClient(), true);
    }
    if (((state->getSyncState() >> 32) & 0x1000u) != 0)
    {
        control->setAsSyncSlave (0);
        if (auto* other = getPlayer (deck == 0 ? 1 : 0); other != nullptr && other->getDeck() != nullptr)
            other->getDeck()->setAsSyncSlave (0);
    }
    control->movePlayPositionMs (player->getClient(), positionMs, (state->getPlayMode() & 0x110u) == 0x110u);
}

} // namespace djplay
