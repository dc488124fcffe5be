// The deck screen's side of the automix that is not the crossfade itself:
// the load's hooks pointed at the automix manager, and each deck's mix
// point (where in its track the crossfade away from it starts) from the
// track's last cue or its phrases.

#include "JogMainViewController.h"

#include "AutoMixManager.h"
#include "DeckStateFormat.h"

#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"

#include <algorithm>

namespace deck
{

namespace
{
// A deck's default mix point lies this long before the track's end.
constexpr std::int64_t kDefaultMixLeadMs = 10000;
// A deck without a usable tempo is timed at this BPM.
constexpr float kFallbackBpm = 120.0f;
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
        hooks.mixPoint = nullptr;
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
    hooks.mixPoint = [this] (const AudioID& id, int deckIndex, int timing)
    {
        if (timing == 2)
            getHotCueList (id, deckIndex);
        else
            getPhrasePoint (id, deckIndex, timing);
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
    const float bpm = outputBpm >= 1.0f ? outputBpm : kFallbackBpm;
    const float time = (float) pointMs - (float) beats * 6000000.0f / (bpm * 100.0f);
    return time > 0.0f ? (int) time : 0;
}

int JogMainViewController::defaultMixPoint (std::int64_t lengthMs)
{
    return lengthMs > kDefaultMixLeadMs ? (int) (lengthMs - kDefaultMixLeadMs) : 0;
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

} // namespace deck
