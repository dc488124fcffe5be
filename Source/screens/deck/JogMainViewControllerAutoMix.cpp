// The deck screen's side of the automix: the load's hooks pointed at the
// automix manager, each deck's mix point (where in its track the crossfade
// away from it starts) from the track's last cue or its phrases, the run's
// first loads, and the automatic crossfade that the bridge's automix driver
// steps.

#include "JogMainViewController.h"

#include "AutoMixManager.h"
#include "AutomixMenuViewController.h"
#include "DeckStateFormat.h"
#include "TransitionFxViewController.h"
#include "layouts/JogTikocView.h"
#include "JogFennickcView.h"
#include "layouts/JogcView.h"

#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Common/Tools/LogSink.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/Platform/UI/Button.h"
#include "Source/mixer/DjMixerUnit.h"

#include <algorithm>

namespace deck
{

namespace
{
// A deck's default mix point lies this long before the track's end.
constexpr std::int64_t kAutomixDefaultLeadMs = 10000;
// A deck without a usable tempo is timed at this BPM.
constexpr float kAutomixFallbackBpm = 120.0f;

// A deck's beat sync: bit 12 of the sync state's upper half.
constexpr std::uint64_t kBeatSyncBit = 0x1000ull << 32;
// Below this distance from an edge the crossfader counts as at that edge.
constexpr float kEdgeMargin = 0.01f;
// The run ends this close to the last track's end.
constexpr double kRunEndMarginMs = 10.0;
constexpr int kAutomixNoPlayerRange = 10;

bool automixDeckPlays (std::uint32_t mode)
{
    return mode == 0x110u || mode == 0x10110u;
}
} // namespace

void JogMainViewController::attachAutoMix (AutoMixManager* manager)
{
    autoMix_ = manager;
    auto& hooks = automixHooks;
    if (manager == nullptr)
    {
        hooks.playing = nullptr;
        hooks.manualLoad = nullptr;
        hooks.stop = nullptr;
        hooks.nextMixLength = nullptr;
        hooks.timingType = nullptr;
        hooks.transitionOn = nullptr;
        hooks.transitionOnOff = nullptr;
        hooks.applyTransition = nullptr;
        hooks.mixPoint = nullptr;
        hooks.startAutoCrossFaderControl = nullptr;
        crossFaderEdgeHandler = nullptr;
        return;
    }
    hooks.playing = [manager] { return manager->autoMixPlaying(); };
    // The next request re-synchronises the run with the track on that deck.
    hooks.manualLoad = [manager] (int deckNumber)
    {
        manager->openManulLoad = true;
        manager->deckNumber = deckNumber;
    };
    hooks.stop = [manager] { manager->stopAutomix(); };
    hooks.nextMixLength = [manager] { return manager->getNextMixLength(); };
    hooks.timingType = [manager] { return manager->timmerType(); };
    hooks.transitionOn = [manager] { return manager->isOnTransition(); };
    hooks.transitionOnOff = [this] (bool on) { transitionOnOff (on); };
    // A run with transition effects gives each crossfade a random one and
    // switches it on; without them a running one is stopped.
    hooks.applyTransition = [this, manager]
    {
        if (! manager->isOnTransition())
        {
            transitionOnOff (false);
            return;
        }
        TransitionFxViewController::chgEffectFromOther (*this, manager->getNextTransitionFX());
        transitionOnOff (true);
    };
    hooks.mixPoint = [this] (const AudioID& id, int deckIndex, int timing)
    {
        if (timing == 2)
            getHotCueList (id, deckIndex);
        else
            getPhrasePoint (id, deckIndex, timing);
    };
    hooks.startAutoCrossFaderControl = [this] (int from, int direction, int beats) { startAutoCrossFaderControl (from, direction, beats); };
    // The user's crossfader at an edge during a run: that deck is now on.
    crossFaderEdgeHandler = [this] (double value)
    {
        if (autoMix_ == nullptr || ! autoMix_->autoMixPlaying())
            return;
        if (value >= 1.0)
            dragCrossFaderToPlay (2);
        else if (value <= -1.0)
            dragCrossFaderToPlay (1);
    };
}

void JogMainViewController::initAutomixAutoCrosFaderTime()
{
    hasSendFlag1_ = false;
    hasSendFlag2_ = false;
    if (autoMix_ == nullptr)
        return;
    for (int d = 0; d < 2; ++d)
    {
        const auto& song = pick (d, SongInfo1_, SongInfo2_);
        if (song == nullptr || song->audioID.uniqueId == 0)
            continue;
        if (const int timing = autoMix_->timmerType(); timing == 2)
            getHotCueList (song->audioID, d);
        else
            getPhrasePoint (song->audioID, d, timing);
        pick (d, mixLengthForDeck1, mixLengthForDeck2) = autoMix_->getNextMixLength();
    }
}

void JogMainViewController::getHotCueList (const AudioID& id, int deckIndex)
{
    if (deckIndex != 0 && deckIndex != 1)
        return;
    int& point = pick (deckIndex, triggerBeforeEndForDeck1, triggerBeforeEndForDeck2);
    const auto info = db::getTrackInfo (id);
    if (info == nullptr || info->cues.empty())
    {
        point = defaultAutomixTimming (deckIndex);
        return;
    }
    std::int64_t last = 0;
    for (const auto& cue : info->cues)
        if (cue != nullptr)
            last = std::max<std::int64_t> (last, cue->inTimeMs);
    point = getMixTime (last, deckIndex, pick (deckIndex, mixLengthForDeck1, mixLengthForDeck2));
}

void JogMainViewController::getPhrasePoint (const AudioID&, int deckIndex, int timing)
{
    if (deckIndex != 0 && deckIndex != 1)
        return;
    auto* state = deckState (deckIndex);
    const std::int64_t length = state != nullptr ? std::max<std::int32_t> (0, state->getAudioSourceLengthMs()) : 0;
    const int mixBeats = pick (deckIndex, mixLengthForDeck1, mixLengthForDeck2);
    // At a phrase the crossfade either ends (its beats before) or begins,
    // one random bit deciding.
    const auto mixAt = [this, deckIndex, mixBeats] (std::int64_t t)
    {
        const bool ending = autoMix_ != nullptr && autoMix_->randomInt (2) == 1;
        return ending ? getMixTime (t, deckIndex, mixBeats) : (int) t;
    };
    const int point = phraseMixPoint (timing, length, zoomWaves.PhraseArray[(std::size_t) deckIndex], beats[(std::size_t) deckIndex], mixAt);
    if (point >= 0)
        pick (deckIndex, triggerBeforeEndForDeck1, triggerBeforeEndForDeck2) = point;
}

int JogMainViewController::getMixTime (std::int64_t pointMs, int deckIndex, int beats) const
{
    auto* state = deckState (deckIndex);
    return mixTimeAt (pointMs, beats, state != nullptr ? state->getOutputBpm (false) : 0.0f);
}

int JogMainViewController::defaultAutomixTimming (int deckIndex) const
{
    if (deckIndex != 0 && deckIndex != 1)
        return 0;
    auto* state = deckState (deckIndex);
    if (state == nullptr || ! DeckStateFormat::isLoaded (state->getPlayMode()))
        return 0;
    return defaultMixPoint (std::max<std::int32_t> (0, state->getAudioSourceLengthMs()));
}

int JogMainViewController::mixTimeAt (std::int64_t pointMs, int beats, float outputBpm)
{
    // No grid or an empty deck reports 0 BPM: timed as the crossfade is.
    const float bpm = outputBpm >= 1.0f ? outputBpm : kAutomixFallbackBpm;
    const float time = (float) pointMs - (float) beats * 6000000.0f / (bpm * 100.0f);
    return time > 0.0f ? (int) time : 0;
}

int JogMainViewController::defaultMixPoint (std::int64_t lengthMs)
{
    return lengthMs > kAutomixDefaultLeadMs ? (int) (lengthMs - kAutomixDefaultLeadMs) : 0;
}

int JogMainViewController::phraseMixPoint (int timing, std::int64_t lengthMs, const std::vector<Phrase>& phrases,
                                           const std::vector<std::uint64_t>& beatList, const std::function<int (std::int64_t)>& mixAt)
{
    if (timing != 0 && timing != 1)
        return -1;
    const std::int64_t half = lengthMs / 2;
    if (phrases.empty())
        return timing == 0 ? (int) half : defaultMixPoint (lengthMs);
    // A phrase's start: the time of its (1-based) first beat, 0 outside the
    // beat list.
    const auto startOf = [&beatList] (const Phrase& phrase) -> std::int64_t
    {
        if (phrase.startPos < 1 || (std::size_t) phrase.startPos > beatList.size())
            return 0;
        return (std::int64_t) (beatList[(std::size_t) phrase.startPos - 1] >> 32);
    };
    if (timing == 1)
        return mixAt (startOf (phrases.back()));
    // The middle: the first phrase that starts in the second half, else the
    // middle itself.
    for (const auto& phrase : phrases)
        if (const auto start = startOf (phrase); start >= half)
            return mixAt (start);
    return (int) half;
}

void JogMainViewController::transitionOnOff (bool on)
{
    auto* transition = DJSystemFunction_ != nullptr ? DJSystemFunction_->getUiManager().getTransition() : nullptr;
    if (transition == nullptr)
        return;
    // A transition effect runs while its state is not 0; switching it off
    // stops it and clears the state.
    if (on)
        transition->setOnOff (true);
    else if (transition->getState() != 0)
        transition->setOnOff (false);
}

//==============================================================================
// The run's first loads.

void JogMainViewController::ChangeAutoMixPlayingState()
{
    vqxfrm::LogSink::write ("<< ChangeAutoMixPlayingState >>");
    autoInitFlag_ = true;
    if (autoMix_ == nullptr || ! autoMix_->autoMixPlaying())
        return;
    autoMixPlayingEndStep_ = 0;
    auto* unit = mixer();
    const bool heard1 = unit != nullptr && unit->isChannelAudible (0);
    const bool heard2 = unit != nullptr && unit->isChannelAudible (1);
    isWaitAutomix_ = false;
    if (! automixFirstLoads (heard1, heard2))
    {
        automixMasterDeck_ = 0;
        isWaitAutomix_ = true;
    }
}

bool JogMainViewController::automixFirstLoads (bool heard1, bool heard2)
{
    if (heard1 && heard2)
        return false;
    // The deck heard plays on; the other deck gets the run's first track
    // and the crossfade toward it waits for its report.
    automixMasterDeck_ = heard2 ? 2 : heard1 ? 1 : 0;
    isWaitAutomix_ = false;
    needDelyTransition_ = true;
    delyTransitionDirect_ = heard2 && ! heard1 ? 1 : 0;
    isAutomixFirstLoad_ = true;
    const auto loadNext = [this] (int deckNumber, int askedDeck)
    {
        if (autoMix_ == nullptr)
            return;
        if (auto song = autoMix_->getNext (askedDeck))
            selectSongReflect (deckNumber, std::make_shared<db::BrowseSongInfo> (std::move (*song)), true);
    };
    if (heard2)
        loadNext (1, 0);
    else if (heard1)
        loadNext (2, 1);
    else
    {
        loadNext (1, 0);
        loadNext (2, 1);
    }
    return true;
}

//==============================================================================
// The state poll's automix steps.

void JogMainViewController::automixConfirm()
{
    if (autoMix_ == nullptr || ! autoMix_->autoMixPlaying())
        return;
    if (isWaitAutomix_)
    {
        // A waiting run starts once one deck is no longer heard.
        auto* unit = mixer();
        automixFirstLoads (unit != nullptr && unit->isChannelAudible (0), unit != nullptr && unit->isChannelAudible (1));
        return;
    }
    for (int d = 0; d < 2 && autoMix_->autoMixPlaying(); ++d)
    {
        // A crossfade that runs holds the crossfader, and each deck's step
        // waits for it (the crossfade deck 1 starts keeps its tempo offset
        // through deck 2's step).
        if (auto* panel = centrePanel(); panel != nullptr && panel->CrossFader_ != nullptr && ! panel->CrossFader_->userInteractionEnabled)
            return;
        const int n = d + 1, other = 1 - d;
        auto* state = deckState (d);
        const bool playing = state != nullptr && automixDeckPlays (state->getPlayMode());
        const double position = state != nullptr ? state->getElapsedTimeMs (false) : 0.0;
        bool& sent = pick (d, hasSendFlag1_, hasSendFlag2_);
        if (playing && position >= (double) pick (d, triggerBeforeEndForDeck1, triggerBeforeEndForDeck2) && automixMasterDeck_ == n)
        {
            if (! sent && player (other) != nullptr && DeckStateFormat::isLoaded (playMode (other)) && autoMixPlayingEndStep_ == 0)
            {
                const auto& incomingSong = pick (other, SongInfo1_, SongInfo2_);
                auto* library = db::DatabaseIF::getInstance();
                const float b = incomingSong != nullptr && library != nullptr ? (float) library->getBpm (incomingSong->audioID) : -1.0f;
                const float difference = b - 100.0f * state->getOutputBpm (false);
                if (std::abs (difference) < 0.1f * b)
                {
                    auto* incomingPlayer = player (other);
                    const int range = incomingPlayer != nullptr ? incomingPlayer->getTempoRange() : kAutomixNoPlayerRange;
                    tempoSliderValuePerAutomix = difference / (b * 0.01f * (float) range);
                }
                sent = true;
                userSettingDefault = transitionSelected();
                updateTransitionFXOnOff();
                startAutoCrossFaderControl (-1, other, pick (d, mixLengthForDeck1, mixLengthForDeck2));
            }
        }
        else
        {
            sent = false;
            tempoSliderValuePerAutomix = 0.0f;
        }
        // The last track's end ends the run.
        if (autoMixPlayingEndStep_ == n && playing
            && position >= (double) std::max<std::int32_t> (0, state->getAudioSourceLengthMs()) - kRunEndMarginMs)
            autoMix_->stopAutomix();
    }
}

void JogMainViewController::updateTransitionFXOnOff()
{
    if (automixHooks.transitionOn && automixHooks.transitionOn())
    {
        if (automixHooks.applyTransition)
            automixHooks.applyTransition();
    }
    else
        transitionOnOff (false);
}

//==============================================================================
// The automatic crossfade.

float JogMainViewController::crossFaderValue() const
{
    auto* panel = centrePanel();
    return panel != nullptr && panel->CrossFader_ != nullptr ? (float) panel->CrossFader_->getValue() : 0.0f;
}

bool JogMainViewController::isBeatSynced (int deckIndex) const
{
    auto* state = deckState (deckIndex);
    return state != nullptr && (state->getSyncState() & kBeatSyncBit) != 0;
}

void JogMainViewController::checkTransitionButton (bool selected)
{
    for (auto* button : transitionButtons())
        button->setSelected (selected);
}

std::vector<ui::Button*> JogMainViewController::transitionButtons (bool edit) const
{
    std::vector<ui::Button*> buttons;
    if (auto* panel = centrePanel())
        if (auto* button = (edit ? panel->TransitionEditBtn_ : panel->TransitionBtn_).get())
            buttons.push_back (button);
    if (JogTikocView_ != nullptr)
        if (auto* button = (edit ? JogTikocView_->TransitionEditBtn_ : JogTikocView_->TransitionBtn_).get())
            buttons.push_back (button);
    if (JogFennickcView_ != nullptr && JogFennickcView_->TransitionBtn_ != nullptr && ! edit)
        buttons.push_back (JogFennickcView_->TransitionBtn_.get());
    return buttons;
}

void JogMainViewController::startAutoCrossFaderControl (int, int direction, int beats)
{
    auto* panel = centrePanel();
    if (panel != nullptr && panel->CrossFader_ != nullptr)
        panel->CrossFader_->userInteractionEnabled = false;
    // The incoming deck follows the outgoing one's beat unless the
    // crossfader already stands at its side.
    if (direction < 0 || ! isBeatSynced (direction))
    {
        const float value = crossFaderValue();
        if (direction == 0 ? value > -kEdgeMargin : value < kEdgeMargin)
            setBeatSyncFun (direction);
    }
    else
    {
        // Already following the beat: the tempo glide still belongs to this
        // crossfade's incoming deck, never to a deck an earlier one left
        // (the outgoing deck, whose tempo would carry both decks along).
        startPositionofFlader = crossFaderValue();
        endPositionofFlader = (float) direction;
    }
    isAutoCrossFilter = true;
    for (bool edit : { false, true })
        for (auto* control : transitionButtons (edit))
            control->userInteractionEnabled = false;
    checkTransitionButton (autoMix_ != nullptr && autoMix_->isOnTransition());

    auto* manager = DJSystemFunction_ != nullptr ? &DJSystemFunction_->getUiManager() : nullptr;
    if ((direction == 0 || direction == 1) && manager != nullptr && manager->isAutoMixRunning())
        return; // the running crossfade's end gives the controls back
    const bool started = (direction == 0 || direction == 1) && manager != nullptr
                         && DeckStateFormat::isLoaded (playMode (direction)) && manager->startAutoMix (direction, beats);
    if (! started)
    {
        // No crossfade will end: nothing may stay locked.
        isAutoCrossFilter = false;
        unlockCrossFader();
        checkTransitionButton (userSettingDefault);
    }
}

void JogMainViewController::automixCrossFadeEnded()
{
    vqxfrm::LogSink::write ("<< notifyEndAutoCrossFaderControl >>");
    unlockCrossFader();
    transitionOnOff (false);
    checkTransitionButton (userSettingDefault);
    if (autoMix_ == nullptr || ! autoMix_->autoMixPlaying())
        return;
    // The deck faded out: deck 1 when the crossfader reached deck 2's edge.
    const int faded = std::abs (crossFaderValue() - 1.0f) >= kEdgeMargin ? 2 : 1;
    const int heard = 3 - faded;
    if (auto song = autoMix_->getNext (faded))
    {
        selectSongReflect (faded, std::make_shared<db::BrowseSongInfo> (std::move (*song)), false);
        automixMasterDeck_ = heard;
    }
    else
        autoMixPlayingEndStep_ = heard;
}

void JogMainViewController::automixStopped()
{
    auto* manager = DJSystemFunction_ != nullptr ? &DJSystemFunction_->getUiManager() : nullptr;
    if (manager != nullptr && manager->isAutoMixRunning())
        return;
    isAutoCrossFilter = false;
    unlockCrossFader();
}

void JogMainViewController::dragCrossFaderToPlay (int n)
{
    if (n >= 1 && isBeatSynced (n - 1))
        setBeatSyncFun (n - 1);
    const int d = n == 1 ? 0 : 1;
    if (player (d) == nullptr || ! automixDeckPlays (playMode (d)))
        if (auto* panel = centrePanel())
            if (auto& button = n == 1 ? panel->PlayBtn1_ : panel->PlayBtn2_)
                panel->btnPlayDidPush (*button);
    const int m = n == 1 ? 2 : 1;
    if (player (m - 1) == nullptr || ! automixDeckPlays (playMode (m - 1)))
    {
        automixMasterDeck_ = n;
        return;
    }
    if (isAutoCrossFilter)
    {
        // The automatic crossfade reached the edge; its end loads the next
        // track.
        isAutoCrossFilter = false;
        return;
    }
    if (isWaitAutomix_)
    {
        automixMasterDeck_ = n;
        return;
    }
    if (autoMix_ == nullptr)
        return;
    if (auto song = autoMix_->getNext (n))
    {
        selectSongReflect (m, std::make_shared<db::BrowseSongInfo> (std::move (*song)), true);
        automixMasterDeck_ = n;
    }
    else
        autoMixPlayingEndStep_ = n;
}

void JogMainViewController::setBeatSyncFun (int i)
{
    const auto& song = i == 0 ? SongInfo1_ : SongInfo2_;
    auto* library = song != nullptr ? db::DatabaseIF::getInstance() : nullptr;
    const float b = library != nullptr ? (float) library->getBpm (song->audioID) : -1.0f;
    auto* otherState = deckState (i == 0 ? 1 : 0);
    const float p = otherState != nullptr ? otherState->getOutputBpm (false) : 0.0f;
    // A track without a library BPM (-1) never passes.
    if (! (std::abs (b - 100.0f * p) < 0.1f * b))
        return;
    if (i < 0 || ! isBeatSynced (i))
    {
        startPositionofFlader = crossFaderValue();
        endPositionofFlader = (float) i;
    }
    if (i == 0 || i == 1)
        if (auto* p2 = player (i))
            p2->eventSync();
}

void JogMainViewController::presentAutomixMenu()
{
    if (automixNavi == nullptr)
        automixNavi = std::make_shared<AutomixMenuViewController>();
    if (automixNavi->presentingViewController() == nullptr)
        present (automixNavi, true);
}

} // namespace deck
