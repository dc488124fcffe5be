/*
 * Judges whether sliders stand where a lesson wants them, posts the notifications the lessons wait
 * for, and offers static calls that act on decks, mixer and settings. Slider values enter through
 * setCtrlValUpd, which judges the position, remembers it and posts when the judgement changes.
 * Once dumpCheck_Reset (true) has armed the helper, the same path also tracks which controls have
 * reported and posts once the selected groups are complete. Pad events enter through padPressed
 * and leave as notifications after a short delay. The lookups of players and channels give null
 * when a part is absent, and their callers test for it.
 */
#include "Tutorialhelper.h"
#include "TutorialSettingsSnapshot.h"
#include "TutorialView.h"

#include "Source/ComLib/DB/main/Browser/BundleFiles.h"
#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_MixerControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/screens/deck/AutoMixManager.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/DeckButton_PerfAndCtrl.h"
#include "Source/screens/deck/DeckCfxFunction.h"
#include "Source/screens/deck/DeckDJSystemNotifyMidi.h"
#include "Source/screens/deck/PerformanceEQView.h"
#include "Source/screens/deck/PerformanceFxXyView.h"
#include "Source/screens/deck/PerformanceLoopView.h"
#include "Source/screens/deck/TransitionFxViewController.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/engine/DjEngineIF.h"
#include "Source/settings/PreferenceNotification.h"

#include <cmath>

namespace tutorial
{

namespace
{
// Single-precision limits; the top and far-right tests compare the float
// sum widened to double with these double limits, so +0.8 on a fader is not
// yet its top while -0.8 is already its bottom.
// The transition chooser's "FILTER MIX".
constexpr int kFilterMix = 10;
// kCentre and kCrossFaderCentre limit the distance from the middle, while kBottom limits position
// + 1, which runs from 0 to 2 for a travel of -1 to 1. kEdge serves both ways: a cross fader at
// -0.95 gives 0.05 and is at the left, and a filter at 0.3 is off centre because 0.3 exceeds 0.1.
constexpr float kCentre = 0.05f, kEdge = 0.1f, kCrossFaderCentre = 0.15f, kBottom = 0.2f;
// Compared with position + 1: a fader at 0.9 gives about 1.9 and counts as top.
constexpr double kTop = 1.7999999970197678, kFarRight = 1.8999999985098839;

// The place in this list is the slot in reported, so id 16 uses slot 11. An id missing here is
// ignored by setCtrlValUpd, and the ids used by dumpCheck must be listed.
constexpr int kWatched[] = { 0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17 };

// Decks are numbered from 0 here. Another number, or a screen without its function object, gives
// null.
djplay::UiPlayer* playerOf (deck::JogMainViewController& screen, int deck)
{
    if (deck != 0 && deck != 1)
        return nullptr;
    auto* facade = screen.getDJSystemFunction_();
    return facade != nullptr ? facade->getPlayer (deck) : nullptr;
}

djplay::MixerControlComp* channelOf (deck::JogMainViewController& screen, int channel)
{
    auto* facade = screen.getDJSystemFunction_();
    if (facade == nullptr || channel < 0)
        return nullptr;
    auto* mixer = facade->getUiManager().getMixer();
    return mixer != nullptr ? mixer->getChannel (channel) : nullptr;
}

void post (const juce::String& name)
{
    platform::NotificationCenter::defaultCenter().post (name);
}
} // namespace

const char* const Tutorialhelper::kValueKey = "value";

Tutorialhelper::Tutorialhelper (deck::JogMainViewController* screenIn) : screen (screenIn) {}

Tutorialhelper::~Tutorialhelper() = default;

// One helper per screen, created on first use and kept in tutorialHelper_. Shared ownership is
// needed because padPressed calls shared_from_this.
std::shared_ptr<Tutorialhelper> Tutorialhelper::of (deck::JogMainViewController& screen)
{
    if (auto existing = std::dynamic_pointer_cast<Tutorialhelper> (screen.tutorialHelper_))
        return existing;
    auto made = std::make_shared<Tutorialhelper> (&screen);
    screen.tutorialHelper_ = made;
    // The hook captures nothing and finds the lesson through the screen it is given, so it does
    // not keep a helper or view alive. It answers 0 when no lesson is open or no step number is
    // set.
    deck::PerformanceLoopView::tutorialStep = [] (deck::JogMainViewController& s) {
        const auto view = std::dynamic_pointer_cast<TutorialView> (s.tutorialView_);
        return view != nullptr ? view->progressDetailNum.value_or (0) : 0;
    };
    return made;
}

int Tutorialhelper::markIndex (int sliderId)
{
    for (int i = 0; i < (int) std::size (kWatched); ++i)
        if (kWatched[i] == sliderId)
            return i;
    return -1;
}

// The same position can pass or fail depending on the chk_ flags, which say what the current step
// asks for. The tests at the ends work on position + 1, those around the middle on the absolute
// value.
bool Tutorialhelper::inRange (int sliderId, float x) const
{
    const float sum = x + 1.0f, size = std::abs (x);
    switch (sliderId)
    {
        case 0: case 1: case 7: case 8: case 9: case 10: case 11: case 12:
            return size <= kCentre;
        case 2:
            // With both flags set, left wins; with neither, the middle is asked for.
            if (chk_CrossFader_left)
                return sum <= kEdge;
            if (chk_CrossFader_right)
                return (double) sum >= kFarRight;
            return size <= kCrossFaderCentre;
        case 5:
            // The two channel faders have opposite defaults: fader 1 is expected at the top unless
            // its down flag is set, fader 2 at the bottom unless its up flag is set.
            return chk_chFader1_down ? sum <= kBottom : (double) sum >= kTop;
        case 6:
            return chk_chFader2_up ? (double) sum >= kTop : sum <= kBottom;
        case 16: case 17:
            // This flag accepts either side, so -0.3 and 0.3 both pass; the next one accepts only
            // the far right.
            if (chk_Filter_Over)
                return size > kEdge;
            if (chk_Filter_High)
                return (double) sum >= kFarRight;
            return size <= kCentre;
        default:
            return false;
    }
}

// Returns whether the judgement differs from the last one. The very first value of any slider
// counts as a change, even when out of range. After that an unknown slider is taken as false: if
// slider 7 reports 0.5 first, that is a change, but slider 8 then reporting 0.5 is not.
bool Tutorialhelper::checkRangeFromController (int sliderId, float position)
{
    const bool now = inRange (sliderId, position);
    bool changed = true;
    if (dataDicMade)
    {
        const auto found = dataDic.find (sliderId);
        changed = (found != dataDic.end() && found->second) != now;
    }
    dataDicMade = true;
    dataDic[sliderId] = now;
    // Kept so that rejudge can test the same position again under other flags.
    positions[sliderId] = position;
    return changed;
}

// Applies the present flags to the positions already received, for when a step changes what it
// asks for without the user moving anything. It posts nothing; the new results are read through
// states.
void Tutorialhelper::rejudge()
{
    for (const auto& [id, position] : positions)
        dataDic[id] = inRange (id, position);
}

// Only the two channel faders have a second name, chosen by direction, so a lesson can wait for
// fader 1 going down apart from fader 1 being up. Unwatched ids give an empty name.
juce::String Tutorialhelper::notificationName (int sliderId, bool chFader1Down, bool chFader2Up)
{
    switch (sliderId)
    {
        case 0: return "NotificationCntlTempo_1";
        case 1: return "NotificationCntlTempo_2";
        case 2: return "NotificationCntlChF";
        case 5: return chFader1Down ? "NotificationCntlChFDown_1" : "NotificationCntlChFader_1";
        case 6: return chFader2Up ? "NotificationCntlChFUp_2" : "NotificationCntlChFader_2";
        case 7: return "NotificationCntlEQHigh_1";
        case 8: return "NotificationCntlEQHigh_2";
        case 9: return "NotificationCntlEQMid_1";
        case 10: return "NotificationCntlEQMid_2";
        case 11: return "NotificationCntlEQLow_1";
        case 12: return "NotificationCntlEQLow_2";
        case 16: return "NotificationCntlFilter_1";
        case 17: return "NotificationCntlFilter_2";
        default: return {};
    }
}

void Tutorialhelper::setCtrlValUpd (int sliderId, float position)
{
    const int mark = markIndex (sliderId);
    if (mark < 0)
        return;
    const bool changed = checkRangeFromController (sliderId, position);
    // Marked on arrival, whether or not the position is in range or the judgement changed.
    reported[(size_t) mark] = true;
    // Fixed before dumpCheck, whose post could lead a listener to change the direction flags.
    const auto name = notificationName (sliderId, chk_chFader1_down, chk_chFader2_up);
    if (armed)
        dumpCheck();
    if (changed)
    {
        juce::NamedValueSet info;
        // Listeners get the judgement, true for in range, not the position. A post can therefore
        // also mean that the control has left its range.
        info.set (kValueKey, dataDic[sliderId]);
        platform::NotificationCenter::defaultCenter().post (name, nullptr, info);
    }
}

// Both forms clear the group selection, so a caller must choose its groups after this call. Only
// start = true also clears the direction flags and the progress, and arms the check; false leaves
// those and disarms it.
void Tutorialhelper::dumpCheck_Reset (bool start)
{
    chk_ChFader = chk_EQ = chk_Filter = chk_Tempo = chk_CrossFader = false;
    if (start)
    {
        chk_Filter_Over = chk_Filter_High = chk_chFader1_down = chk_chFader2_up = chk_CrossFader_left = chk_CrossFader_right = false;
        reported.fill (false);
        complete.fill (false);
    }
    armed = start;
}

// Completes when each selected group has heard from all its controls, wherever they stand. With EQ
// and tempo selected, ids 7 to 12 finish the first group, giving 1 of 2, and ids 0 and 1 the
// second; then the counts match and the completion is posted.
void Tutorialhelper::dumpCheck()
{
    const auto allReported = [this] (std::initializer_list<int> ids) {
        for (const int id : ids)
            if (! reported[(size_t) markIndex (id)])
                return false;
        return true;
    };
    // The order must match groups below and the slots of complete.
    const bool selected[] = { chk_ChFader, chk_EQ, chk_Filter, chk_Tempo, chk_CrossFader };
    const std::initializer_list<int> groups[] = { { 5, 6 }, { 7, 8, 9, 10, 11, 12 }, { 16, 17 }, { 0, 1 }, { 2 } };
    int selectedCount = 0, completeCount = 0;
    for (size_t g = 0; g < 5; ++g)
    {
        if (selected[g])
        {
            ++selectedCount;
            if (allReported (groups[g]))
                complete[g] = true;
        }
        completeCount += complete[g] ? 1 : 0;
    }
    // With nothing selected both counts can be 0, and the first test keeps that from passing as
    // complete.
    if (selectedCount > 0 && selectedCount == completeCount)
    {
        dumpCheck_End();
        post ("NotificationCntlCompDump");
    }
}

// Results follow the order of the ids; a slider that has not reported yet reads as false.
std::vector<bool> Tutorialhelper::states (std::initializer_list<int> ids) const
{
    std::vector<bool> out;
    for (const int id : ids)
    {
        const auto found = dataDic.find (id);
        out.push_back (found != dataDic.end() && found->second);
    }
    return out;
}

void Tutorialhelper::padPressed (int deck, int padEventId)
{
    // The pad's own panel acts first; the lesson hears of it afterwards.
    std::weak_ptr<Tutorialhelper> weak = shared_from_this();
    // The callback holds only a weak reference, so a helper destroyed during the delay is not kept
    // alive. The lesson view is checked when the delay ends, so a press made just before closing
    // is dropped.
    ui::Clock::shared().callAfter (kPadDelaySeconds, [weak, deck, padEventId] {
        if (auto self = weak.lock(); self != nullptr && self->screen != nullptr && self->screen->tutorialView_ != nullptr)
            sendNotificationPadPressed (*self->screen, deck, padEventId);
    });
}

// Turns a pad event into the name lessons observe. Most of the work is for event 2, a loop press:
// the event does not carry the length, so it is read from the player. The other known events are
// posted at once with the deck's suffix.
void Tutorialhelper::sendNotificationPadPressed (deck::JogMainViewController& screen, int deck, int padEventId)
{
    if (deck != 0 && deck != 1)
        return;
    const juce::String suffix = deck == 0 ? "_1" : "_2";
    switch (padEventId)
    {
        case 0: post ("NotificationHotCueON" + suffix); return;
        case 1: post ("NotificationHotCueDelON" + suffix); return;
        case 3: post ("NotificationLoopOff" + suffix); return;
        case 4: post ("NotificationPadFXOn" + suffix); return;
        case 2: break;
        default: return;
    }
    auto* player = playerOf (screen, deck);
    auto* state = player != nullptr ? player->getState() : nullptr;
    // A press that left the deck without a loop posts nothing here.
    if (state == nullptr || ! state->isLooping())
        return;
    const auto length = player->getStoredAutoLoopLength();
    // Only 1/1, 1/2 and 1/4 have names, so a two-beat loop stays silent, as does 1/2 on deck 2.
    if (length.numerator != 1)
        return;
    const char* name = nullptr;
    if (length.denominator == 1)
        name = deck == 0 ? "NotificationLoopOn1_1_Dk1" : "NotificationLoopOn1_1_Dk2";
    else if (length.denominator == 2 && deck == 0)
        name = "NotificationLoopOn1_2_Dk1";
    else if (length.denominator == 4)
        name = deck == 0 ? "NotificationLoopOn1_4_Dk1" : "NotificationLoopOn1_4_Dk2";
    if (name != nullptr)
        post (name);
}

namespace
{
// Play toggles: it is sent only when the deck's published state says the
// toggle leads where asked.
void playOrPause (deck::JogMainViewController& screen, int deck, bool play)
{
    using State = vqxfrm::IDjPlayerState;
    auto* player = playerOf (screen, deck);
    auto* state = player != nullptr ? player->getState() : nullptr;
    if (state == nullptr)
        return;
    const auto mode = state->getPlayMode();
    // The sampler bit is forced on both sides and so has no effect. Loaded and playing must be the
    // only other bits set; a mode with a further bit counts as not playing.
    const bool playing = (mode | State::kHotCueSampler) == (State::kHotCueSampler | State::kPlaying | State::kTrackLoaded);
    if ((mode & State::kTrackLoaded) != 0 && playing != play)
        player->eventPlay();
}
} // namespace

void Tutorialhelper::pauseTrack (deck::JogMainViewController& screen, int deck)
{
    playOrPause (screen, deck, false);
}

void Tutorialhelper::playTrack (deck::JogMainViewController& screen, int deck)
{
    playOrPause (screen, deck, true);
}

void Tutorialhelper::resetAutoLoop (deck::JogMainViewController& screen, int deck)
{
    // Reloop toggles: on a deck without an active loop it would enter the
    // last loop again.
    auto* player = playerOf (screen, deck);
    auto* state = player != nullptr ? player->getState() : nullptr;
    if (state != nullptr && state->isLooping())
        player->eventReloop();
}

bool Tutorialhelper::isSyncOn (deck::JogMainViewController& screen, int deck)
{
    // Both bits must be set; either one alone does not count as sync on.
    constexpr std::uint64_t kFollowing = (std::uint64_t (1) << 40) | (std::uint64_t (1) << 44);
    auto* player = playerOf (screen, deck);
    auto* state = player != nullptr ? player->getState() : nullptr;
    return state != nullptr && (state->getSyncState() & kFollowing) == kFollowing;
}

void Tutorialhelper::syncOff (deck::JogMainViewController& screen, int deck)
{
    // eventSync is sent only while sync is on, and a true answer from isSyncOn also proves that
    // the player exists.
    if (isSyncOn (screen, deck))
        playerOf (screen, deck)->eventSync();
}

void Tutorialhelper::transitionFX_OFF (deck::JogMainViewController& screen)
{
    deck::DeckDJSystemNotifyMidi::chgTransitionFx (screen, false);
}

void Tutorialhelper::setTransitionFXfilter (deck::JogMainViewController& screen)
{
    deck::TransitionFxViewController::chgEffectFromOther (screen, kFilterMix);
}

// Hot cues are numbered from 1 to 8 and stored from 0, so cue 3 reads slot 2. Only the first row
// of the table is consulted, and a number outside the range gives false.
bool Tutorialhelper::getHotCueSetting (deck::JogMainViewController& screen, int hotCue)
{
    return hotCue >= 1 && hotCue <= 8 && screen.zoomWaves.HotCueOn[0][(size_t) (hotCue - 1)] != 0;
}

juce::String Tutorialhelper::demoTrackFileName (int demo)
{
    // Demo tracks count from 1, so demo 1 maps to kFirstDemoTrack itself. Other numbers give an
    // empty name, which loadDemoTrack refuses.
    if (demo < 1 || demo > db::BundleFiles::kDemoTrackCount)
        return {};
    return db::BundleFiles::fileName (db::BundleFiles::kFirstDemoTrack + demo - 1);
}

bool Tutorialhelper::loadDemoTrack (deck::JogMainViewController& screen, int deck, int demo)
{
    const auto name = demoTrackFileName (demo);
    if (name.isEmpty() || (deck != 0 && deck != 1))
        return false;
    // The library's demo row, read as the deck screen reads it; its file
    // must be there.
    auto song = deck::JogMainViewController::demoSongInfo (demo);
    // The row must also name the expected file, so a library row pointing to another track is not
    // loaded.
    if (song == nullptr || ! song->filePath.endsWith (name) || ! juce::File (song->filePath).existsAsFile())
        return false;
    // selectSongReflect is given the deck counted from 1, while this function takes it from 0.
    return screen.selectSongReflect (deck + 1, song, true);
}

void Tutorialhelper::rearmTempoPickup (deck::JogMainViewController& screen)
{
    for (int deck = 0; deck < 2; ++deck)
        if (auto* player = screen.player (deck))
            player->resetTempoPickup (0, true);
}

bool Tutorialhelper::getHPCueSts (deck::JogMainViewController& screen, int channel)
{
    auto* strip = channelOf (screen, channel);
    return strip != nullptr && strip->isHeadphoneCueOn();
}

void Tutorialhelper::resetHPCue (deck::JogMainViewController& screen, int channel)
{
    // The cue is a toggle, so it is touched only when on; that answer also guarantees that the
    // channel is there.
    if (getHPCueSts (screen, channel))
        channelOf (screen, channel)->toggleHeadphoneCue();
}

void Tutorialhelper::autoMixOFF (deck::JogMainViewController& screen)
{
    if (screen.autoMix_ != nullptr && screen.autoMix_->autoMixPlaying())
        screen.autoMix_->stopAutomix();
}

void Tutorialhelper::chgCFX (deck::JogMainViewController& screen, int type, int deckNumber)
{
    if (screen.DeckCfxFunction_ != nullptr)
        screen.DeckCfxFunction_->chgCfxFromOther (type, deckNumber);
}

void Tutorialhelper::changeMainViewController (deck::JogMainViewController& screen, int mode)
{
    // The two numberings differ: mode 3 becomes 0, mode 1 stays 1 and anything else becomes 2.
    if (screen.DeckBtnDisplayMode != nullptr)
        screen.DeckBtnDisplayMode->switchTo (mode == 3 ? 0 : mode == 1 ? 1 : 2);
}

void Tutorialhelper::closePerformance (deck::JogMainViewController& screen)
{
    if (screen.DeckBtnPerfAndCtrl != nullptr)
        screen.DeckBtnPerfAndCtrl->performanceHidden (2);
}

int Tutorialhelper::getPadMode (deck::JogMainViewController& screen, int deck)
{
    auto* player = playerOf (screen, deck);
    // A missing player also reads as 0, so callers cannot tell it from mode 0.
    return player != nullptr ? player->getPadMode() : 0;
}

void Tutorialhelper::masterTempoON (deck::JogMainViewController& screen, int deck)
{
    auto* facade = screen.getDJSystemFunction_();
    if (facade == nullptr || (deck != 0 && deck != 1))
        return;
    // The stored setting tells whether master tempo is on, since the call below only toggles. The
    // key spelling must stay as it is to match the saved value.
    if (! platform::UserDefaults::standard().boolForKey (deck == 0 ? "DECK1_MASETR_TEMPO" : "DECK2_MASETR_TEMPO"))
        facade->toggleMasterTempo (deck);
}

int Tutorialhelper::autoLoopButtonDown (deck::JogMainViewController& screen, int deck, int pad)
{
    auto* facade = screen.getDJSystemFunction_();
    // Returns -1 when there is no function object; otherwise the result of setAutoLoopBeat is
    // passed on.
    return facade != nullptr ? facade->setAutoLoopBeat (deck, pad) : -1;
}

void Tutorialhelper::headPhoneVolumeResetCenter (deck::JogMainViewController& screen)
{
    if (auto* facade = screen.getDJSystemFunction_(); facade != nullptr && facade->getUiManager().getMixer() != nullptr)
        facade->getUiManager().getEngine().setHeadphoneCueLevel (0.5);
}

// Resets EQ, channel faders, held XY effect, tempo sliders and cross fader. Panels are found by
// position, 0 for EQ and 4 for XY, and the casts skip a panel of another type.
void Tutorialhelper::mixerReset (deck::JogMainViewController& screen)
{
    const auto& panels = screen.PerformancePanelArray1_;
    if (! panels.empty())
        if (auto* eq = dynamic_cast<deck::PerformanceEQView*> (panels[0].get()))
        {
            eq->setChFader_MAX();
            eq->resetEQParameterAll();
        }
    if (panels.size() > 4)
        if (auto* xy = dynamic_cast<deck::PerformanceFxXyView*> (panels[4].get()))
            xy->holdRelease();
    screen.DeckSliderCommon.resetTempoSliderAll();
    if (auto* centre = screen.centrePanel(); centre != nullptr && centre->CrossFader_ != nullptr)
    {
        // The cross fader goes to its minimum, not its middle. The slider's handler is then called
        // with the new value, as a user's move would do.
        centre->CrossFader_->setValue (centre->CrossFader_->minimumValue);
        centre->sliderCrossFaderOperation (*centre->CrossFader_);
    }
}

void Tutorialhelper::setQuantize (int size)
{
    auto& defaults = platform::UserDefaults::standard();
    // The user's value is saved before being overwritten. Call resetQuantize before calling this
    // again, or the lesson's value would be saved as the user's.
    userSetQuantizeSize = (int) defaults.integerForKey (TutorialSettingsSnapshot::kQuantizeKey);
    defaults.setInteger (size, TutorialSettingsSnapshot::kQuantizeKey);
    PreferenceNotification::postNotification (TutorialSettingsSnapshot::kQuantizeKey);
}

void Tutorialhelper::resetQuantize()
{
    // Written before the post, so that listeners reading the setting find the restored value. It
    // needs an earlier setQuantize to have saved one.
    platform::UserDefaults::standard().setInteger (userSetQuantizeSize, TutorialSettingsSnapshot::kQuantizeKey);
    PreferenceNotification::postNotification (TutorialSettingsSnapshot::kQuantizeKey);
}

} // namespace tutorial
