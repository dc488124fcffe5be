/*
 * Carries the automix manager's requests to the deck screen and reads deck and recorder state back
 * for it. Each call fetches the shared screen afresh, so the object holds no state of its own.
 * attach() hands the screen the manager's bare address, so the manager must outlive the screen's
 * use of it.
 */
#include "DeckScreenAutoMix.h"

#include "AutomixMenuViewController.h"

#include "JogHeaderView.h"
#include "JogMainViewController.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiRecorder.h"
#include "Source/Platform/UI/Button.h"

namespace deck
{
namespace
{
djplay::DJSystemFunction* facade()
{
    return JogMainViewController::sharedInstance()->getDJSystemFunction_();
}
} // namespace

void DeckScreenAutoMix::attach (AutoMixManager& manager)
{
    JogMainViewController::sharedInstance()->attachAutoMix (&manager);
}

// The flag is not passed on; the screen only gets the notice.
void DeckScreenAutoMix::changeAutoMixPlayingState (bool)
{
    JogMainViewController::sharedInstance()->ChangeAutoMixPlayingState();
}

void DeckScreenAutoMix::autoMixStopped()
{
    JogMainViewController::sharedInstance()->automixStopped();
}

void DeckScreenAutoMix::initAutomixAutoCrosFaderTime()
{
    JogMainViewController::sharedInstance()->initAutomixAutoCrosFaderTime();
}

void DeckScreenAutoMix::showAutoMixPlaying (bool playing)
{
    const auto screen = JogMainViewController::sharedInstance();
    if (screen->JogHeaderView_ != nullptr && screen->JogHeaderView_->AutoMixBtn_ != nullptr)
        screen->JogHeaderView_->AutoMixBtn_->setSelected (playing);
    // The cast gives null when no controller is held or it is of another type, and then only the
    // header button changes.
    if (auto menu = std::dynamic_pointer_cast<AutomixMenuViewController> (screen->automixNavi); menu != nullptr && menu->btnAutomix != nullptr)
    {
        menu->btnAutomix->setSelected (playing);
        menu->refreshAutomixButton();
    }
}

AudioID DeckScreenAutoMix::loadedTrack (int deckNumber)
{
    auto* system = facade();
    // Decks count from 1, players from 0. A missing facade, player or record and any other deck
    // number all give { 0, 0, 1 }, so the caller cannot tell them apart.
    if (system == nullptr || (deckNumber != 1 && deckNumber != 2))
        return { 0, 0, 1 };
    auto* player = system->getPlayer (deckNumber - 1);
    const auto* record = player != nullptr ? player->getTrackRecord() : nullptr;
    return record != nullptr ? record->id : AudioID { 0, 0, 1 };
}

std::optional<bool> DeckScreenAutoMix::isRecording()
{
    auto* system = facade();
    auto* recorder = system != nullptr ? system->getUiManager().getRecorder() : nullptr;
    // nullopt says the recorder cannot be asked, which differs from a known "not recording".
    if (recorder == nullptr || recorder->getControl() == nullptr)
        return std::nullopt;
    return recorder->getControl()->isRecording();
}

void DeckScreenAutoMix::stopRunningTransition()
{
    JogMainViewController::sharedInstance()->transitionOnOff (false);
}

} // namespace deck
