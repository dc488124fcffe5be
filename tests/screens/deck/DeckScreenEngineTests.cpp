// The deck screen over the real bridge and engine (the offline output
// device): what its timers show of a loaded deck, and the analysis results
// it takes. One engine and one screen per process.

#include "Source/engine/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/TrackTable.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/Script/EngineSession.h"
#include "Source/Platform/Midi/LoopbackMidi.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceServer.h"
#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiAutoMixingManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/DJSystemFunction/UI/djplay_ColorFxComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiEffecter.h"
#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/DJSystemFunction/UI/djplay_WaveZoom.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiRecorder.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/IDjPlayerSlicer.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/analysis/Pipeline/AnalyzerCallback.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/screens/deck/BpmEditView.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/DeckButton_BPM.h"
#include "Source/screens/deck/DeckButton_Common.h"
#include "Source/screens/deck/DeckCfxFunction.h"
#include "Source/screens/deck/PerformancePopupFxXyTableViewController.h"
#include "Source/screens/deck/JogbCommonView.h"
#include "Source/screens/deck/PerformanceEQView.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/deck/PerformanceTikoView.h"
#include "Source/screens/deck/TempoEditView.h"
#include "Source/screens/deck/DeckDJSystemUpdateCUE.h"
#include "Source/screens/deck/DeckDJSystemUpdateGUI.h"
#include "Source/screens/deck/DeckDJSystemNotifyRec.h"
#include "Source/screens/deck/DeckButton_PitchBend.h"
#include "Source/screens/deck/DeckButton_Various.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/settings/PreferenceManager.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/DeckScreenAutoMix.h"
#include "Source/screens/deck/DeckStateFormat.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/VerticalWaveView.h"
#include "Source/screens/deck/TransitionFxViewController.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/deck/layouts/JogbView.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/Texts.h"
#include "Source/waveform/views/LevelMeterView.h"
#include "Source/waveform/views/WaveLoudView.h"
#include "Source/waveform/views/WaveZoomTwinView.h"

#include "recording/RecordingTestSupport.h"
#include "screens/deck/DeckScreenLiveSupport.h"
#include "support/MessageThread.h"
#include "support/Signals.h"
#include "support/ToneMeasure.h"
#include "support/ui/Snapshot.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

using deck::DeckStateFormat;
using deck::JogMainViewController;

namespace
{
constexpr int kTrackMs = 35000;

struct ScreenRig
{
    // `storedDisplayMode`: the layout stored from an earlier run (none: -1).
    // `stored`: settings stored from an earlier run.
    explicit ScreenRig (int storedDisplayMode = -1, const std::function<void (platform::UserDefaults&)>& stored = {})
        : rig (256, true, true)
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        if (storedDisplayMode >= 0)
            platform::UserDefaults::standard().setInteger (storedDisplayMode, "STANDALONE_DISPLAY_MODE");
        if (stored)
            stored (platform::UserDefaults::standard());
        // The library a reported track's stored analysis is asked of.
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        decktest::showLiveScreen (facade, screen, window);
        std::vector<float> tone ((size_t) (44100 * kTrackMs / 1000));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 44100.0);
        track = rig.writeTrack ("tone.wav", tone);
    }
    ~ScreenRig()
    {
        facade->getCallBack().setDelegate (nullptr);
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        platform::UserDefaults::setStandardFile ({});
        platform::DocumentsFolder::set ({});
    }

    void load (int deck, const AudioID& id)
    {
        ASSERT_EQ (facade->selectSongReflect (deck, id, juce::String (track), 1), 0);
        auto* state = facade->getPlayer (deck)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return (state->getPlayMode() & 0x10u) != 0;
        }));
    }

    // Moves deck 1 to `ms`, lets the deck get there, then lets the screen's
    // timers see it.
    void seek (int ms)
    {
        facade->needleSearch (0, ms);
        auto* state = facade->getPlayer (0)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return std::abs (state->getElapsedTimeMs (false) - std::min (ms, kTrackMs - 1)) <= 50;
        })) << state->getElapsedTimeMs (false);
        ui::Clock::shared().advance (0.25);
    }

    // Loads the tone on a deck as a track of `audioType` whose analysed grid
    // is 120 BPM from 0 ms (a beat every 500 ms, every fourth a downbeat),
    // with the screen hearing the engine's events as in the application.
    void loadWithGrid (int deck, std::int32_t audioType = 7, double bpm = 120.0)
    {
        facade->getCallBack().setDelegate (screen.get());
        auto id = djplay::TrackTable::identityOf (juce::String (track));
        id.audioType = audioType;
        facade->getTrackTable().registerTrack (
            id, { juce::String (track), {}, djplay::TrackTable::steadyGrid (bpm, 0.0, (int) (kTrackMs * bpm / 60000.0)) });
        load (deck, id);
        // The screen's beat list, as its track-load step re-reads it.
        screen->notifyUpdateBeatGrid (deck);
    }

    // Moves a deck to `ms` and waits until it is there.
    void moveTo (int deck, int ms)
    {
        facade->needleSearch (deck, ms);
        auto* state = facade->getPlayer (deck)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return state->getElapsedTimeMs (false) == ms;
        })) << state->getElapsedTimeMs (false);
    }

    enginetest::EngineRig rig;
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::string track;
};
} // namespace

TEST (DeckScreenLive, TimeNeedleAndEndWarningFollowALoadedDeck)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    screen.startJogRotationTimer();
    ui::Clock::shared().advance (0.3);

    // Only the empty deck blinks its load hint.
    platform::NotificationCenter::defaultCenter().post ("UIApplicationWillEnterForegroundNotification");
    EXPECT_EQ (screen.JogaView_->CoverArtAnimation_[0]->superview(), nullptr);
    EXPECT_TRUE (screen.JogaView_->CoverArtAnimation_[1]->hasAnimations());

    EXPECT_EQ (screen.JogaView_->TimeLabel (1).getText(), "00:00");
    EXPECT_EQ (screen.TotalPlayTime1_, kTrackMs);
    EXPECT_FALSE (screen.isEndViewAnimation1_); // 35 s left

    r.seek (10000);
    const auto t = screen.PrevPlayTime1_;
    EXPECT_NEAR ((double) t, 10000.0, 60.0);
    EXPECT_EQ (screen.JogaView_->TimeLabel (1).getText(), DeckStateFormat::timeText (t, kTrackMs, false));
    // x = t / L of the overview's 450 points (1334 wide), the needle's back 2 points left of it.
    const int x = (int) ((float) t / (float) kTrackMs * 450.0f);
    EXPECT_EQ (screen.LoudView1_->width(), 450.0);
    EXPECT_EQ (screen.LoudView1_->PlayNeedleBackView_->x(), x - 2);
    EXPECT_EQ (screen.LoudView1_->LoudEndView_->width(), x - 1);
    EXPECT_TRUE (screen.isEndViewAnimation1_); // 25 s left
    EXPECT_TRUE (screen.LoudView1_->LoudEndView_->hasAnimations());

    screen.JogaView_->btnPlayTimeDidPush (1);
    ui::Clock::shared().advance (0.1);
    EXPECT_EQ (screen.JogaView_->TimeLabel (1).getText(), DeckStateFormat::timeText (screen.PrevPlayTime1_, kTrackMs, true));
    screen.JogaView_->btnPlayTimeDidPush (1);

    r.seek (2000); // 33 s left: no warning
    EXPECT_FALSE (screen.isEndViewAnimation1_);
    EXPECT_FALSE (screen.LoudView1_->LoudEndView_->hasAnimations());
    EXPECT_EQ (screen.LoudView1_->LoudEndView_->getAlpha(), 0.6);

    r.seek (kTrackMs); // at the end: no warning either
    EXPECT_FALSE (screen.isEndViewAnimation1_);

    // A loop past the overview's width is hidden; one inside is shown.
    screen.LoopInTime1_ = 1000;
    screen.LoopOutTime1_ = kTrackMs + 1000;
    screen.loopStateSetting (0, 1, false);
    EXPECT_TRUE (screen.LoudView1_->LoopView_->isHidden());
    EXPECT_FALSE (screen.LoopDoubleEnabled1_);
    screen.LoopOutTime1_ = 5000;
    screen.loopStateSetting (0, 1, false);
    EXPECT_FALSE (screen.LoudView1_->LoopView_->isHidden());
    EXPECT_EQ (screen.LoudView1_->LoopView_->x(), DeckStateFormat::overviewX (1000, kTrackMs, 1334.0));
    EXPECT_TRUE (screen.LoopHalveEnabled1_);
    EXPECT_TRUE (screen.LoopDoubleEnabled1_);
}

TEST (DeckScreenLive, AnalysisResultsReachTheDecksHoldingTheirTrack)
{
    ScreenRig r;
    auto& screen = *r.screen;
    const AudioID track { 1, 77, 0 }, other { 1, 78, 0 };
    r.load (0, track);
    ui::Clock::shared().advance (0.3);

    screen.updateAnalyzeData (&other, 12000, "1A", 0.0f, 0.0f);
    EXPECT_EQ (screen.JogaView_->KeyLabel (1).getText(), "");
    EXPECT_EQ (screen.JogaView_->KeyLabel (2).getText(), "");

    screen.updateAnalyzeData (&track, 12800, "8A", 0.0f, 0.0f);
    EXPECT_EQ (screen.JogaView_->KeyLabel (1).getText(), "8A");
    EXPECT_EQ (screen.BpmText1_, "128.0");
    EXPECT_EQ (screen.PrevBpm1_, 12800.0f);
    EXPECT_EQ (screen.JogaView_->KeyLabel (2).getText(), ""); // deck 2 holds no track

    r.load (1, track);
    screen.updateAnalyzeData (&track, 12450, "3B", 0.0f, 0.0f);
    EXPECT_EQ (screen.JogaView_->KeyLabel (1).getText(), "3B");
    EXPECT_EQ (screen.JogaView_->KeyLabel (2).getText(), "3B");
    EXPECT_EQ (screen.BpmText2_, "124.5");
    // A key wider than its label fades at its end; one that fits does not.
    EXPECT_EQ (screen.JogaView_->KeyLabel (1).getMask(), nullptr);
    screen.updateAnalyzeData (&track, 12450, "A key name far too long for its label", 0.0f, 0.0f);
    EXPECT_NE (screen.JogaView_->KeyLabel (1).getMask(), nullptr);
    EXPECT_NE (screen.JogaView_->KeyLabel (2).getMask(), nullptr);
    screen.updateAnalyzeData (&track, 12450, "3B", 0.0f, 0.0f);
    EXPECT_EQ (screen.JogaView_->KeyLabel (1).getMask(), nullptr);

    std::vector<std::int32_t> column (1200, 20);
    screen.updateWholewaveData (&other, column.data(), column.data(), column.data(), column.data(), column.data(), column.data(), 1200, 1200);
    EXPECT_EQ (screen.LoudView1_->posView->m_length, 0);
    screen.updateWholewaveData (&track, column.data(), column.data(), column.data(), column.data(), column.data(), column.data(), 1200, 1200);
}

TEST (DeckScreenLive, TheOnAirDeckMovesWhenTheOtherDeckAloneIsAudible)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    r.load (1, { 1, 78, 0 });
    const auto playFor = [&] (double seconds) {
        for (int i = 0; i < (int) (seconds * 44100.0 / 256.0); ++i)
            r.rig.render (1);
        testkit::pumpMessagesUntil ([] { return true; });
        ui::Clock::shared().advance (0.2);
    };
    playFor (0.2);
    EXPECT_EQ (screen.isMaster, 0);
    r.facade->getPlayer (0)->eventPlay();
    playFor (0.5);
    EXPECT_EQ (screen.isMaster, 1);
    EXPECT_EQ (screen.transitionMasterDeck_, 0);
    r.facade->getPlayer (1)->eventPlay();
    playFor (0.5);
    EXPECT_EQ (screen.isMaster, 1); // both audible: it stays
    r.facade->getPlayer (0)->eventPlay(); // deck 1 stops
    playFor (0.5);
    EXPECT_EQ (r.facade->getPlayer (0)->getState()->getPlayMode(), 16u);
    playFor (2.0);
    EXPECT_EQ (screen.isMaster, 2);
    EXPECT_EQ (screen.transitionMasterDeck_, 1);
}

// The grid panel's SET and RESET on a deck of the engine: SET makes the beat
// nearest the play position a downbeat exactly there (the earlier one at
// half-way), a second SET while the grid settles (500 ms) changes nothing,
// RESET gives the analysed downbeats back.
TEST (DeckScreenGridLive, SetAndResetMoveTheDecksGrid)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    screen.DeckBtnDisplayMode->switchTo (1);
    auto& panel = *screen.zoomWaves.HorizontalWaveView_;
    auto* player = r.facade->getPlayer (0);
    const auto grid = [player] {
        std::vector<std::pair<std::uint32_t, int>> beats;
        for (const auto& b : player->getBeatPositions())
            beats.push_back ({ b.timeMs, b.beatInBar });
        return beats;
    };
    const auto beatAt = [&] (std::uint32_t ms) {
        for (const auto& [t, n] : grid())
            if (t == ms)
                return n;
        return 0;
    };
    const auto analysed = grid();
    ASSERT_EQ (beatAt (2000), 1);
    ASSERT_EQ (beatAt (2500), 2);

    ASSERT_FALSE (screen.beats1_().empty());
    panel.GridBtn_[0]->sendActions (ui::Control::touchDown);
    ASSERT_FALSE (panel.GridSetBtn_[0]->isHidden());
    EXPECT_TRUE (panel.GridSetBtn_[0]->isEnabled()); // a loaded track with a grid

    const auto settle = [&] {
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! player->isTimerRunning (djplay::UiPlayer::kGridTimer); }));
    };
    struct Case { int positionMs; std::uint32_t downbeatMs, nextMs; };
    // On a beat: only the numbers change. Half-way between 3,000 and 3,500:
    // the earlier beat moves to the play position.
    for (const auto c : { Case { 2500, 2500, 3000 }, Case { 3250, 3250, 3750 } })
    {
        r.moveTo (0, c.positionMs);
        panel.GridSetBtn_[0]->sendActions (ui::Control::touchDown);
        EXPECT_EQ (beatAt (c.downbeatMs), 1) << c.positionMs;
        EXPECT_EQ (beatAt (c.nextMs), 2) << c.positionMs;
        EXPECT_EQ (beatAt (c.downbeatMs - 500), 4) << c.positionMs;
        if (c.positionMs == 2500)
        {
            EXPECT_EQ (grid().size(), analysed.size());
            for (size_t i = 0; i < analysed.size(); ++i)
                EXPECT_EQ (grid()[i].first, analysed[i].first) << i;
        }
        // A second SET before the grid settled, the deck moved on (the
        // settle timer runs on the message loop, not pumped here).
        const auto afterFirst = grid();
        r.facade->needleSearch (0, c.positionMs + 100);
        auto* state = player->getState();
        for (int i = 0; i < 400 && state->getElapsedTimeMs (false) != c.positionMs + 100; ++i)
            r.rig.render (1);
        ASSERT_EQ (state->getElapsedTimeMs (false), c.positionMs + 100);
        ASSERT_TRUE (player->isTimerRunning (djplay::UiPlayer::kGridTimer));
        panel.GridSetBtn_[0]->sendActions (ui::Control::touchDown);
        EXPECT_EQ (grid(), afterFirst) << c.positionMs;
        settle();
    }

    panel.GridResetBtn_[0]->sendActions (ui::Control::touchDown);
    settle();
    std::vector<std::pair<std::uint32_t, int>> downbeats, analysedDownbeats;
    for (const auto& b : grid())
        if (b.second == 1)
            downbeats.push_back (b);
    for (const auto& b : analysed)
        if (b.second == 1)
            analysedDownbeats.push_back (b);
    EXPECT_EQ (downbeats, analysedDownbeats);
}

// A demo track's grid is not edited: the grid button, SET and RESET raise
// caution 1020 and change nothing.
TEST (DeckScreenGridLive, ADemoTracksGridButtonsRaiseTheDemoCaution)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (1, 8);
    screen.DeckBtnDisplayMode->switchTo (1);
    auto& panel = *screen.zoomWaves.HorizontalWaveView_;
    const auto before = r.facade->getPlayer (1)->getBeatPositions().size();
    ASSERT_GT (before, 0u);
    for (auto* button : { panel.GridBtn_[1].get(), panel.GridSetBtn_[1].get(), panel.GridResetBtn_[1].get() })
    {
        auto& slot = deck::CautionAlert::cautionAlertSlot();
        slot.alert = nullptr;
        button->sendActions (ui::Control::touchDown);
        ASSERT_NE (slot.alert, nullptr) << button->identifier;
        EXPECT_EQ (slot.alert->message, shell::Texts::get ("Caution_DemoTrack"));
        EXPECT_FALSE (screen.zoomWaves.GridViewDisp[1]); // the panel stays closed
        slot.alert = nullptr;
    }
    EXPECT_FALSE (r.facade->getPlayer (1)->isTimerRunning (djplay::UiPlayer::kGridTimer));
    EXPECT_EQ (r.facade->getPlayer (1)->getBeatPositions().size(), before);
}

// In the horizontal layout a zoom button of either deck, while deck 2
// follows deck 1 in beat sync, changes both decks' spans, their stored
// keys and the engine's frames: the next frames span the new time.
TEST (DeckScreenZoomLive, SyncedDecksZoomTogetherAndTheFramesFollow)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    r.loadWithGrid (1);
    screen.DeckBtnDisplayMode->switchTo (1);
    auto& panel = *screen.zoomWaves.HorizontalWaveView_;
    auto& view = *panel.ZoomTwinView_;
    r.facade->getPlayer (1)->eventSync();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return screen.zoomWaves.otherDeckFollowsZoom (0);
    }));
    // The frames: as many columns as the lane is wide, the stored span.
    const auto frameSpans = [&] {
        screen.zoomWaves.notifyZoom();
        return std::make_pair (view.decks[0].widthWaveMsec, view.decks[1].widthWaveMsec);
    };
    EXPECT_EQ (r.facade->getPlayer (0)->getWaveZoom()->getViewSize(), (int) screen.m_HdataWidth);
    EXPECT_EQ (frameSpans(), std::make_pair (4500, 4500));

    auto& defaults = platform::UserDefaults::standard();
    struct Case { ui::Button* button; unsigned span; };
    for (const auto c : { Case { panel.ZoomInBtn_[0].get(), 2250 }, Case { panel.ZoomOutBtn_[1].get(), 4500 },
                          Case { panel.ZoomOutBtn_[1].get(), 9000 }, Case { panel.ResetBtn_[0].get(), 4500 } })
    {
        c.button->sendActions (ui::Control::touchDown);
        for (int d = 0; d < 2; ++d)
        {
            EXPECT_EQ (screen.zoomWaves.HorizontalZoomWaveTime[(size_t) d], c.span) << c.button->identifier << " deck " << d;
            EXPECT_EQ (defaults.integerForKey (d == 0 ? "DECK1_HORAIZONTAL_WAVE" : "DECK2_HORAIZONTAL_WAVE"), (int) c.span);
        }
        EXPECT_EQ (frameSpans(), std::make_pair ((int) c.span, (int) c.span)) << c.button->identifier;
    }

    // Out of sync, deck 2 keeps its span.
    r.facade->getPlayer (1)->eventSync();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return ! screen.zoomWaves.otherDeckFollowsZoom (0);
    }));
    panel.ZoomInBtn_[0]->sendActions (ui::Control::touchDown);
    EXPECT_EQ (frameSpans(), std::make_pair (2250, 4500));
}

// What the automix manager reads and changes through the screen: each
// deck's track, the recorder, the transition effect and the header's
// automix button.
TEST (DeckScreenAutoMixLive, TheManagerSeesTheDecksAndStopsTheTransition)
{
    ScreenRig r;
    r.window->layoutIfNeeded();
    deck::DeckScreenAutoMix side;
    const AudioID empty { 0, 0, 1 };
    r.load (1, { 7, 55, 1 });
    // Deck number 2 is the engine's second deck.
    EXPECT_TRUE (side.loadedTrack (2).sameTrack ({ 7, 55, 1 }));
    for (const int deckNumber : { 0, 1, 3 })
        EXPECT_TRUE (side.loadedTrack (deckNumber).sameTrack (empty)) << deckNumber;
    EXPECT_EQ (side.isRecording(), std::optional<bool> (false));

    auto* transition = r.facade->getUiManager().getTransition();
    ASSERT_NE (transition, nullptr);
    transition->setOnOff (true);
    ASSERT_NE (transition->getState(), 0);
    side.stopRunningTransition();
    EXPECT_EQ (transition->getState(), 0);

    ASSERT_NE (r.screen->JogHeaderView_, nullptr);
    side.showAutoMixPlaying (true);
    EXPECT_TRUE (r.screen->JogHeaderView_->AutoMixBtn_->isSelected());
    side.showAutoMixPlaying (false);
    EXPECT_FALSE (r.screen->JogHeaderView_->AutoMixBtn_->isSelected());
}

//==============================================================================
// The deck buttons on the engine: recording through the real recorder, slip,
// slicer, pitch bend, tempo range, master tempo and the transition switch.

namespace
{
std::shared_ptr<ui::Button> deckButton (int tag)
{
    auto button = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 31.0, 31.0));
    button->tag = tag;
    return button;
}

// The recorder's files in a documents folder of the test's own, its library
// entries kept by the test.
struct RecordingRig : ScreenRig
{
    RecordingRig()
    {
        documents = rig.folder.file ("Documents");
        documents.createDirectory();
        platform::DocumentsFolder::set (documents.getFullPathName());
        facade->getCallBack().setDelegate (screen.get());
        recorder = facade->getUiManager().getRecorder();
        recorder->setRegistrar ([this] (const juce::File& file) { registered.add (file.getFileName()); });
    }
    ~RecordingRig()
    {
        PreferenceManager::sharedManager().setValue ("RecordFormat", 0);
        platform::DocumentsFolder::set ({});
    }

    bool labelShown() const { return ! screen->JogHeaderView_->RecTimeLabel_->isHidden(); }
    // Presses the header's record button and renders until the recorder's
    // report turns the label to `shown`; the blocks rendered are counted.
    int pressRecordUntil (bool shown)
    {
        screen->JogHeaderView_->RecBtn_->sendActions (ui::Control::touchDown);
        int blocks = 0;
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (1);
            ++blocks;
            return labelShown() == shown;
        }, 20000));
        return blocks;
    }

    juce::File documents;
    djplay::UiRecorder* recorder = nullptr;
    juce::StringArray registered;
};
} // namespace

// A tone on deck 1 recorded for 1.5 s: "Rec-" and today's date with ".WAV"
// in the documents folder's "Recording", as long as the audio that passed
// while it recorded; the next recording of the day, in AAC, takes the
// suffix (1); a press that finds the recorder busy only resets the label.
TEST (DeckButtonsLive, RecordingAToneWritesADatedFileOfItsLength)
{
    RecordingRig r;
    ASSERT_NE (r.recorder, nullptr);
    ASSERT_NE (r.recorder->getControl(), nullptr);
    r.load (0, { 1, 77, 0 });
    r.facade->getPlayer (0)->eventPlay();
    ASSERT_TRUE (r.rig.renderMs (300.0));

    const int block = r.rig.blockFrames();
    const int toStart = r.pressRecordUntil (true);
    std::vector<float> master;
    ASSERT_TRUE (r.rig.renderMs (1500.0, &master));
    const int toStop = r.pressRecordUntil (false);
    const auto base = deck::DeckButton_Various::recordingBaseName (juce::Time::getCurrentTime());
    const auto folder = r.documents.getChildFile ("Recording");
    const auto file = folder.getChildFile (base + ".WAV");
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    EXPECT_EQ (r.recorder->getRecordingFolder(), folder.getFullPathName());
    EXPECT_EQ (r.recorder->getCurrentFileName(), base + ".WAV");
    EXPECT_EQ (r.registered, juce::StringArray { base + ".WAV" });

    double rate = 0.0;
    const auto recorded = rectest::readWav (file, &rate);
    EXPECT_EQ (rate, 44100.0);
    ASSERT_EQ (recorded.getNumChannels(), 2);
    // The file holds the blocks from the press to the stop press: those
    // rendered while the start was reported and the 1.5 s after.
    const auto frames = (std::int64_t) recorded.getNumSamples();
    const auto expected = (std::int64_t) master.size() + (std::int64_t) toStart * block;
    EXPECT_NEAR ((double) frames, (double) expected, (double) block) << toStart << " blocks to start, " << toStop << " to stop";

    // The tone at the track's level (0.5) within 1 dB, without a break, in
    // the middle second (440 whole periods).
    const std::size_t second = 44100, from = ((std::size_t) frames - second) / 2;
    for (int channel = 0; channel < 2; ++channel)
    {
        const std::vector<float> middle (recorded.getReadPointer (channel) + from, recorded.getReadPointer (channel) + from + second);
        EXPECT_NEAR (testkit::peakFrequency (middle, 44100.0), 440.0, 2.0);
        EXPECT_NEAR (20.0 * std::log10 (testkit::toneAmplitude (middle.data(), second, 440.0, 44100.0) / 0.5), 0.0, 1.0);
        // One sample step of a 0.5 sine at 440 Hz is at most 0.031.
        EXPECT_LT (testkit::largestJump (middle), 0.04f);
    }

    // The second recording of the day, in AAC.
    PreferenceManager::sharedManager().setValue ("RecordFormat", 1);
    r.pressRecordUntil (true);
    EXPECT_EQ (r.recorder->getCurrentFileName(), base + "(1).m4a");
    ASSERT_TRUE (r.rig.renderMs (300.0));
    // A press that finds the recorder busy (here: recording while the label
    // was hidden) starts nothing and only resets the label.
    auto& label = *r.screen->JogHeaderView_->RecTimeLabel_;
    label.setText ("00:05");
    label.setHidden (true);
    r.screen->JogHeaderView_->RecBtn_->sendActions (ui::Control::touchDown);
    EXPECT_EQ (label.getText(), "00:00");
    EXPECT_TRUE (label.isHidden());
    EXPECT_TRUE (r.recorder->getControl()->isRecording());
    EXPECT_EQ (r.recorder->getCurrentFileName(), base + "(1).m4a");
    label.setHidden (false);
    r.pressRecordUntil (false);
    EXPECT_TRUE (folder.getChildFile (base + "(1).m4a").existsAsFile());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

// Slip is refused with caution 1002 while the screen shows the deck's slicer
// on, and stays as it is while the slicer runs; the slicer, tempo range,
// master tempo and transition buttons reach the engine.
TEST (DeckButtonsLive, SlipSlicerTempoAndTransitionButtonsReachTheDeck)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    auto* player = r.facade->getPlayer (0);
    auto* state = player->getState();
    player->eventPlay();
    ASSERT_TRUE (r.rig.renderMs (100.0));
    auto& various = *screen.DeckBtnVarious;
    const auto deck1 = deckButton (1);
    const auto settle = [&] {
        ASSERT_TRUE (r.rig.render (2));
        testkit::pumpMessagesUntil ([] { return true; });
    };

    auto& slot = deck::CautionAlert::cautionAlertSlot();
    slot.alert = nullptr;
    screen.SlicerOn1_ = true;
    various.btnSlipDidPush (*deck1);
    ASSERT_NE (slot.alert, nullptr);
    EXPECT_EQ (slot.alert->message, deck::CautionAlert::textOf (1002).message);
    slot.alert = nullptr;
    settle();
    EXPECT_FALSE (state->isSlipMode());
    screen.SlicerOn1_ = false;
    various.btnSlipDidPush (*deck1);
    settle();
    EXPECT_TRUE (state->isSlipMode());
    various.btnSlipDidPush (*deck1);
    settle();
    EXPECT_FALSE (state->isSlipMode());

    ASSERT_NE (player->getSlicer(), nullptr);
    various.btnSlicerDidPush (*deck1);
    settle();
    EXPECT_TRUE (player->getSlicer()->isActive());
    // The deck's report of its slicer reaches the screen: slip is refused
    // with the caution while the slicer runs, and stays off.
    EXPECT_TRUE (screen.SlicerOn1_);
    various.btnSlipDidPush (*deck1);
    settle();
    EXPECT_FALSE (state->isSlipMode());
    ASSERT_NE (slot.alert, nullptr);
    EXPECT_EQ (slot.alert->message, deck::CautionAlert::textOf (1002).message);
    slot.alert = nullptr;
    various.btnSlicerDidPush (*deck1);
    settle();
    EXPECT_FALSE (player->getSlicer()->isActive());
    EXPECT_FALSE (screen.SlicerOn1_);

    EXPECT_EQ (player->getTempoRange(), 10);
    various.btnTempoRangeDidPush (*deck1);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return player->getTempoRange() == 16;
    }));
    const bool masterTempo = state->doesMasterTempoEnabled();
    various.btnMasterTempoDidPush (*deck1);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return state->doesMasterTempoEnabled() != masterTempo;
    }));

    auto* transition = r.facade->getUiManager().getTransition();
    ASSERT_NE (transition, nullptr);
    auto transitionButton = deckButton (0);
    various.btnTransitionFxDidPush (*transitionButton);
    EXPECT_TRUE (transitionButton->isSelected());
    EXPECT_TRUE (transition->isOn());
    various.btnTransitionFxDidPush (*transitionButton);
    EXPECT_FALSE (transitionButton->isSelected());
    EXPECT_FALSE (transition->isOn());
}

// Bend + then - while + is held: the deck bends by -0.1; releasing + changes
// nothing, releasing - ends the bend.
TEST (DeckButtonsLive, TheLaterPitchBendPressTakesOverTheDeck)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    auto* state = r.facade->getPlayer (0)->getState();
    r.facade->getPlayer (0)->eventPlay();
    auto panel = std::make_shared<ui::View>();
    auto plus = deckButton (1), minus = deckButton (1);
    plus->identifier = "BendPlus";
    minus->identifier = "BendMinus";
    panel->addSubview (plus);
    panel->addSubview (minus);
    screen.TempoEditView1_ = panel;
    auto& bend = *screen.DeckBtnPitchBend;
    const auto bendAfter = [&] (const std::function<void()>& press) {
        press();
        EXPECT_TRUE (r.rig.render (2));
        return state->getBendRatioDiff();
    };
    EXPECT_FLOAT_EQ (bendAfter ([&] { bend.btnPitchBendPlusDidPush (*plus); }), 0.1f);
    EXPECT_FLOAT_EQ (bendAfter ([&] { bend.btnPitchBendMinusDidPush (*minus); }), -0.1f);
    EXPECT_FLOAT_EQ (bendAfter ([&] { bend.btnPitchBendPlusDidUp (*plus); }), -0.1f);
    EXPECT_FLOAT_EQ (bendAfter ([&] { bend.btnPitchBendMinusDidUp (*minus); }), 0.0f);
}
//==============================================================================
// The centre panel and the deck sliders on the engine.

namespace
{
ui::Point onWindow (const ui::View& v)
{
    return v.convertPointTo (v.getBounds().getCentre(), nullptr);
}

bool deckPlays (djplay::DJSystemFunction& facade, int deck)
{
    return DeckStateFormat::isPlaying (facade.getPlayer (deck)->getState()->getPlayMode());
}
} // namespace

TEST (DeckScreenLive, PlayActsOnceOnTouchDownAndOnlyOnADeckWithATrackAndCueLightsItsButton)
{
    ScreenRig r;
    auto& panel = *r.screen->centrePanel();
    auto& play = *panel.PlayBtn1_;
    const auto press = [&] { r.window->touchBegan (0, onWindow (play)); };
    const auto lift = [&] { r.window->touchEnded (0, onWindow (play)); };

    // No track: nothing starts, the flashing stops.
    panel.startFlashingLeftPlayButton();
    press();
    lift();
    r.rig.render (8);
    EXPECT_FALSE (DeckStateFormat::isLoaded (r.facade->getPlayer (0)->getState()->getPlayMode()));
    EXPECT_EQ (panel.flashingView (1), nullptr);

    r.load (0, { 1, 77, 0 });
    ASSERT_FALSE (deckPlays (*r.facade, 0));
    press();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return deckPlays (*r.facade, 0);
    }));
    lift(); // the lift presses nothing
    r.rig.render (8);
    EXPECT_TRUE (deckPlays (*r.facade, 0));
    EXPECT_FALSE (deckPlays (*r.facade, 1));

    press();
    lift();
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return ! deckPlays (*r.facade, 0);
    }));

    // Cue on deck 2: pressed and released on a paused deck it sets the cue
    // point, and the button shows its lit image.
    r.load (1, { 1, 78, 0 });
    auto& cue = *panel.CueBtn2_;
    const auto lit = ui::Image::named ("btn_cue_2slc.png").rasterize (0.05);
    const auto differs = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE (differs (cue.currentImage().rasterize (0.05), lit));
    r.window->touchBegan (0, onWindow (cue));
    r.rig.render (8);
    r.window->touchEnded (0, onWindow (cue));
    r.rig.render (8);
    vqxfrm::BasicCueInfo point;
    EXPECT_TRUE (r.facade->getPlayer (1)->getState()->getCurrentCueInfo (point));
    EXPECT_FALSE (differs (cue.currentImage().rasterize (0.05), lit));
}

// The flashing a load starts on its deck's play button ends however the
// deck starts playing: a line of the command interface, or the entry
// controller's play press on the loopback MIDI back-end.
TEST (DeckScreenLive, APlayByCommandOrControllerEndsTheLoadsFlashing)
{
    // The loopback back-end and the controllers' registry, before the
    // screen (which hears of connections from then on); they go after it.
    struct Controllers
    {
        Controllers()
        {
            auto backend = std::make_unique<platform::LoopbackMidi>();
            midi = backend.get();
            platform::MidiBackend::set (std::move (backend));
            djplay::DeviceManager::getInstance().initialize();
            // The test polls itself.
            djplay::DeviceServer::getInstance().switchPolling (true);
            djplay::DeviceServer::getInstance().switchPolling (false);
        }
        ~Controllers()
        {
            djplay::DeviceManager::getInstance().shutDownDevices();
            testkit::pumpMessages (10);
            djplay::DeviceServer::deleteInstance();
            PreferenceManager::sharedManager().resetToDefaults();
        }
        platform::LoopbackMidi* midi = nullptr;
    } controllers;
    ScreenRig r;
    auto& midi = *controllers.midi;
    r.facade->getCallBack().setDelegate (r.screen.get());
    midi.addDevice ("KZT-410");
    djplay::DeviceServer::getInstance().pollNow();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return r.screen->ConnectDeviceType_ == 3; }));
    ui::Clock::shared().advance (3.4);
    vqxfrm::EngineSession session (*djengine::DjEngineIF::getInstance(), *r.facade);
    auto& panel = *r.screen->centrePanel();

    // Deck 1 by command, deck 2 by the controller.
    struct Case { const char* how; int deck; std::function<void()> play; };
    const Case cases[] = {
        { "command", 0, [&] { EXPECT_EQ (session.execute ("deck1 play").rfind ("ok", 0), 0u); } },
        { "controller", 1, [&] {
             midi.play ("KZT-410", std::vector<std::uint8_t> { 0x91, 0x0B, 0x7F });
             midi.play ("KZT-410", std::vector<std::uint8_t> { 0x91, 0x0B, 0x00 });
             midi.flush();
         } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        r.loadWithGrid (c.deck);
        ui::Clock::shared().advance (0.25);
        ASSERT_FALSE (deckPlays (*r.facade, c.deck));
        ASSERT_NE (panel.flashingView (c.deck + 1), nullptr);
        c.play();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            r.rig.render (2);
            return deckPlays (*r.facade, c.deck);
        }));
        ui::Clock::shared().advance (0.25);
        EXPECT_EQ (panel.flashingView (c.deck + 1), nullptr);
    }
}

// Both decks loaded with song phrases, played and paused, nothing else
// moving: in the jog and the horizontal layout the screen asks for no paint
// over seconds of its clock while the device plays its blocks (silence); a
// play press paints again, and so does the pause after it.
TEST (DeckScreenIdle, AStillScreenAsksForNoPaint)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& clock = ui::Clock::shared();
    int repaints = 0;
    // Counted on the way to the repaint audit's own count.
    const auto audited = r.window->onRepaint;
    r.window->onRepaint = [&repaints, audited] (ui::Rect area) {
        ++repaints;
        if (audited)
            audited (area);
    };
    // Frames of the clock as the application runs them: the device's blocks
    // of a frame, the bridge's messages, then the frame.
    const auto frames = [&] (int count) {
        for (int i = 0; i < count; ++i)
        {
            r.rig.render (3);
            testkit::pumpMessages (1);
            clock.advance (ui::Clock::frameInterval);
        }
    };
    const auto pressPlay = [&] (int deck, bool plays) {
        auto& play = deck == 0 ? *screen.centrePanel()->PlayBtn1_ : *screen.centrePanel()->PlayBtn2_;
        r.window->touchBegan (0, onWindow (play));
        r.window->touchEnded (0, onWindow (play));
        return testkit::pumpMessagesUntil ([&] {
            r.rig.render (2);
            return deckPlays (*r.facade, deck) == plays;
        });
    };
    r.loadWithGrid (0);
    r.loadWithGrid (1);
    // Phrases every 16 beats, shown: each overview's phrase marker is placed
    // on every frame, and a marker that stays where it is asks for nothing.
    for (auto* phrases : { &screen.PhraseArray1, &screen.PhraseArray2 })
        *phrases = { { 1, 1, 1, 64 }, { 17, 1, 2, 64 }, { 33, 1, 3, 64 }, { 49, 1, 1, 64 } };
    screen.isDisplayPhrase1_ = screen.isDisplayPhrase2_ = true;
    for (int deck = 0; deck < 2; ++deck)
    {
        ASSERT_TRUE (pressPlay (deck, true)) << deck;
        frames (30);
        ASSERT_TRUE (pressPlay (deck, false)) << deck;
    }

    // The zoom view each layout runs (the jog layout's shows only while a
    // deck is scratched or looping).
    const auto zoomView = [&] (int layout) -> waveform::WaveZoomTwinView* {
        if (layout == 1 && screen.zoomWaves.HorizontalWaveView_ != nullptr)
            return screen.zoomWaves.HorizontalWaveView_->ZoomTwinView_.get();
        return nullptr;
    };
    for (const int layout : { 0, 1 })
    {
        screen.DeckBtnDisplayMode->switchTo (layout);
        frames (180); // fades, pulses and the last needle moves end
        repaints = 0;
        auto* zoom = zoomView (layout);
        const auto builds = zoom != nullptr ? zoom->framesBuilt() : 0;
        frames (120);
        EXPECT_EQ (repaints, 0) << "layout " << layout;
        if (zoom != nullptr)
        {
            // The still decks' frames are not built again, and what the
            // view shows is what a build from scratch shows.
            EXPECT_TRUE (zoom->isUpdating()) << "layout " << layout;
            EXPECT_EQ (zoom->framesBuilt(), builds) << "layout " << layout;
            const auto shown = zoom->getMetalView().drawable().createCopy();
            zoom->onZoomClear();
            frames (2);
            EXPECT_EQ (zoom->framesBuilt(), builds + 1) << "layout " << layout;
            EXPECT_EQ (testkit::compareImages (zoom->getMetalView().drawable(), shown, 0).pixelsOff, 0) << "layout " << layout;
            repaints = 0;
        }

        ASSERT_TRUE (pressPlay (0, true)) << layout;
        frames (10);
        EXPECT_GT (repaints, 0) << "layout " << layout;
        repaints = 0;
        ASSERT_TRUE (pressPlay (0, false)) << layout;
        frames (10);
        EXPECT_GT (repaints, 0) << "layout " << layout << " pausing";
        frames (180);
        repaints = 0;
        frames (60);
        EXPECT_EQ (repaints, 0) << "layout " << layout << " after the pause";
    }
    r.window->onRepaint = audited;
}

TEST (DeckScreenLive, ATempoSliderReleaseSendsTheValueOneTimerStepBack)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& sliders = screen.DeckSliderCommon;
    auto slider = std::make_shared<ui::Slider>();
    slider->minimumValue = -1.0;
    slider->maximumValue = 1.0;
    sliders.setTempoPanel (0, slider, nullptr, nullptr);
    auto* player = r.facade->getPlayer (0);
    const auto move = [&] (double value) {
        slider->setValue (value);
        sliders.sliderTempoOperation (*slider);
    };

    // Before any load the jog timer has recorded nothing: 0.
    move (0.4);
    EXPECT_FLOAT_EQ (player->getTempoSliderValue(), 0.4f);
    sliders.sliderTempoOperationEnd (*slider);
    EXPECT_EQ (slider->getValue(), 0.0);
    EXPECT_EQ (player->getTempoSliderValue(), 0.0f);

    r.load (0, { 1, 77, 0 });
    screen.startJogRotationTimer();
    move (0.3);
    ui::Clock::shared().advance (0.05); // three ticks record 0.3
    move (0.6);
    EXPECT_FLOAT_EQ (player->getTempoSliderValue(), 0.6f);
    sliders.sliderTempoOperationEnd (*slider);
    EXPECT_FLOAT_EQ ((float) slider->getValue(), 0.3f);
    EXPECT_FLOAT_EQ (player->getTempoSliderValue(), 0.3f);
}

TEST (DeckScreenLive, TheCrossfaderAndItsJumpZonesDriveTheEngineCrossfader)
{
    ScreenRig r;
    auto& panel = *r.screen->centrePanel();
    auto& comp = *r.facade->getUiManager().getMixer()->getCrossFader();

    panel.CrossFader_->setValue (1.0);
    panel.sliderCrossFaderOperation (*panel.CrossFader_);
    EXPECT_EQ (comp.getSlider().getValue(), 1.0);
    EXPECT_EQ (comp.getLastSent(), 1.0);
    panel.CrossFader_->setValue (-0.5);
    panel.sliderCrossFaderOperation (*panel.CrossFader_);
    EXPECT_EQ (comp.getLastSent(), 0.25);

    // Held: the engine at +1; released: back where it was.
    auto& right = *panel.crossFaderJumpBtn2_;
    r.window->touchBegan (0, onWindow (right));
    EXPECT_EQ (comp.getSlider().getValue(), 1.0);
    r.window->touchEnded (0, onWindow (right));
    EXPECT_EQ (comp.getSlider().getValue(), -0.5);
    EXPECT_EQ (panel.CrossFader_->getValue(), -0.5);

    // While an automatic crossfade drives the engine's crossfader it ignores
    // the jump; the slider still shows the jump and comes back on release.
    r.load (0, { 1, 77, 0 });
    auto& manager = r.facade->getUiManager();
    ASSERT_TRUE (manager.startAutoMix (0, 64));
    r.window->touchBegan (0, onWindow (right));
    EXPECT_NE (comp.getSlider().getValue(), 1.0);
    EXPECT_EQ (panel.CrossFader_->getValue(), 1.0);
    r.window->touchEnded (0, onWindow (right));
    EXPECT_EQ (panel.CrossFader_->getValue(), -0.5);
    manager.getAutoMix()->stop();
}

namespace
{
// A point of a deck's jog touch surface, in the window.
ui::Point onJog (JogMainViewController& screen, int deck, ui::Point p)
{
    return screen.jogWheels()->JogView_[(size_t) deck]->convertPointTo (p, nullptr);
}

// Renders blocks until deck 1 scratches (or no longer does, by `wanted`):
// whether it came to that state. The touch's brake ramp runs on the deck's
// own time, and the audio it plays over may still be paging in on a loaded
// machine, so the number of blocks it takes is not fixed.
bool scratchingAfterBlocks (ScreenRig& r, bool wanted)
{
    auto* state = r.facade->getPlayer (0)->getState();
    return testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return state->isScratching() == wanted;
    }, 60000);
}

bool showsImage (const ui::Image& shown, const char* name)
{
    const auto difference = testkit::compareImages (shown.rasterize (1.0), ui::Image::named (name).rasterize (1.0), 0);
    return ! difference.sizesDiffer && difference.pixelsOff == 0;
}
} // namespace

// A touch on a loaded deck's jog holds the deck (scratch at rest) and shows
// the larger scratch marker; the lift lets it go and shows the idle marker,
// both at the marker's rotation. An empty deck's jog does nothing.
TEST (DeckScreenJogLive, ATouchedLoadedJogShowsTheScratchMarkerUntilItsLift)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    auto* wheels = screen.jogWheels();
    ASSERT_NE (wheels, nullptr);
    auto& marker = *wheels->JogRingMarker_[0];
    const auto idleFrame = marker.getFrame();
    wheels->showRotation (0, 2.0);
    const auto turned = marker.getTransform();

    const auto centre = onJog (screen, 0, { 97.5, 97.5 });
    r.window->touchBegan (0, centre);
    EXPECT_TRUE (screen.isScraching1_);
    EXPECT_GT (marker.getFrame().getWidth(), idleFrame.getWidth());
    // The same centre: both frames are scaled from the design's own
    // figures, so an optimised build may round them a few 1e-12 points
    // apart.
    EXPECT_NEAR (marker.getFrame().getCentre().x, idleFrame.getCentre().x, 1e-6);
    EXPECT_NEAR (marker.getFrame().getCentre().y, idleFrame.getCentre().y, 1e-6);
    EXPECT_TRUE (showsImage (marker.image, "img_ringmarker_scratch.png"));
    EXPECT_EQ (marker.getTransform(), turned);
    EXPECT_TRUE (scratchingAfterBlocks (r, true));

    r.window->touchEnded (0, centre);
    EXPECT_EQ (marker.getFrame(), idleFrame);
    EXPECT_TRUE (showsImage (marker.image, "img_ringmarker.png"));
    EXPECT_EQ (marker.getTransform(), turned);
    EXPECT_TRUE (scratchingAfterBlocks (r, false));

    auto& emptyMarker = *wheels->JogRingMarker_[1];
    const auto emptyFrame = emptyMarker.getFrame();
    r.window->touchBegan (0, onJog (screen, 1, { 97.5, 97.5 }));
    EXPECT_FALSE (screen.isScraching2_);
    EXPECT_EQ (emptyMarker.getFrame(), emptyFrame);
    r.window->touchEnded (0, onJog (screen, 1, { 97.5, 97.5 }));
}

// While a deck scratches in the jog layout its cover in the information bar
// fades out and the zoom feed draws that deck's frames into the bar's zoomed
// waveform, which the window then shows in the deck's overview row; the
// other deck's lane stays empty. The lift fades the cover and the overview
// back and stops the feed.
TEST (DeckScreenJogLive, AScratchedDeckShowsItsZoomedWaveformInTheInformationBar)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    r.moveTo (0, 10000);
    auto& bar = *screen.JogaView_;
    ASSERT_NE (bar.ZoomTwinView_, nullptr);
    auto& zoom = *bar.ZoomTwinView_;
    ASSERT_EQ (screen.zoomWaves.JogZoomTwinView_.get(), &zoom);
    auto& clock = ui::Clock::shared();
    clock.advance (0.5);
    EXPECT_FALSE (zoom.isUpdating());
    EXPECT_EQ (zoom.decks[0].widthWaveMsec, 0);

    const auto centre = onJog (screen, 0, { 97.5, 97.5 });
    r.window->touchBegan (0, centre);
    ASSERT_TRUE (scratchingAfterBlocks (r, true));
    // The screen's timers see the scratch; the fade takes 0.25 s.
    for (int i = 0; i < 10; ++i)
        clock.advance (0.05);
    EXPECT_TRUE (zoom.isUpdating());
    EXPECT_EQ (bar.ZoomViewCover_[0]->getAlpha(), 0.0);
    EXPECT_EQ (screen.LoudView1_->getAlpha(), 0.0);
    EXPECT_EQ (bar.ZoomViewCover_[1]->getAlpha(), 1.0);
    EXPECT_EQ (screen.LoudView2_->getAlpha(), 1.0);

    // Deck 1's frames: the jog span around the held position.
    EXPECT_EQ (zoom.decks[0].widthWaveMsec, (int) screen.zoomWaves.JogZoomWaveTime[0]);
    EXPECT_NEAR (zoom.decks[0].PlayTime, 10000, 100);
    EXPECT_EQ (zoom.decks[1].widthWaveMsec, 0);

    // Drawn: the tone's columns across deck 1's lane on its centre row,
    // nothing in deck 2's lane; the window shows those pixels in the row.
    // The frames come from the zoom updater's own 60 Hz thread: a loaded
    // machine may still be delivering the frames of before the scratch, so
    // the test waits for the first frame that fills the lane.
    const auto& drawn = zoom.getMetalView().drawable();
    ASSERT_EQ (drawn.getWidth(), 1154);
    const int row = 26;
    const juce::Colour background (15, 15, 15);
    int lane1 = 0, lane2 = 0;
    const auto count = [&] {
        lane1 = lane2 = 0;
        for (int x = 0; x < 450; ++x)
        {
            lane1 += drawn.getPixelAt (x, row).withAlpha ((std::uint8_t) 255) != background ? 1 : 0;
            for (int y = 0; y < drawn.getHeight(); ++y)
                lane2 += drawn.getPixelAt (704 + x, y).withAlpha ((std::uint8_t) 255) != background ? 1 : 0;
        }
        return lane1 > 400;
    };
    EXPECT_TRUE (testkit::pumpMessagesUntil (count, 30000)) << lane1;
    EXPECT_EQ (lane2, 0);
    const auto shot = r.window->snapshot();
    const auto origin = zoom.convertPointTo ({ 0.0, 0.0 }, nullptr);
    int same = 0;
    for (int x = 0; x < 450; ++x)
        same += shot.getPixelAt ((int) origin.x + x, (int) origin.y + row).withAlpha ((std::uint8_t) 255) == drawn.getPixelAt (x, row).withAlpha ((std::uint8_t) 255) ? 1 : 0;
    EXPECT_EQ (same, 450);

    r.window->touchEnded (0, centre);
    ASSERT_TRUE (scratchingAfterBlocks (r, false));
    for (int i = 0; i < 10; ++i)
        clock.advance (0.05);
    EXPECT_FALSE (zoom.isUpdating());
    EXPECT_EQ (bar.ZoomViewCover_[0]->getAlpha(), 1.0);
    EXPECT_EQ (screen.LoudView1_->getAlpha(), 1.0);
}

// A deck that loops keeps its zoomed waveform shown in the jog layout after
// the lift: the cover stays faded out and the feed runs on.
TEST (DeckScreenJogLive, ALoopingDeckKeepsItsZoomedWaveformAfterTheLift)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    r.moveTo (0, 10000);
    auto& player = *r.facade->getPlayer (0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        if ((player.getState()->getPlayMode() & 0x110u) != 0x110u && player.getPlayStatus() != djplay::UiPlayer::kPlaying)
            player.eventPlay();
        return (player.getState()->getPlayMode() & 0x110u) == 0x110u;
    }));
    player.setBeatLoopPadLength (3, { 2, 1 });
    ASSERT_EQ (r.facade->setAutoLoopBeat (0, 3), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return screen.zoomWaves.isLooping (0);
    }));
    auto& bar = *screen.JogaView_;
    auto& zoom = *bar.ZoomTwinView_;
    auto& clock = ui::Clock::shared();
    const auto centre = onJog (screen, 0, { 97.5, 97.5 });
    r.window->touchBegan (0, centre);
    r.rig.render (4);
    for (int i = 0; i < 10; ++i)
        clock.advance (0.05);
    EXPECT_EQ (bar.ZoomViewCover_[0]->getAlpha(), 0.0);
    r.window->touchEnded (0, centre);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return ! player.getState()->isScratching();
    }));
    for (int i = 0; i < 10; ++i)
        clock.advance (0.05);
    EXPECT_TRUE (screen.zoomWaves.isLooping (0));
    EXPECT_TRUE (zoom.isUpdating());
    EXPECT_EQ (bar.ZoomViewCover_[0]->getAlpha(), 0.0);
    EXPECT_EQ (zoom.decks[0].widthWaveMsec, (int) screen.zoomWaves.JogZoomWaveTime[0]);
}

// The rings show a stopped deck's position; circling its jog clockwise
// plays it forward, anticlockwise backward, at about the finger's speed (a
// turn a second is 60/33 of the normal speed).
TEST (DeckScreenJogLive, CirclingTheJogMovesTheDeck)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    r.moveTo (0, 10000);
    auto* state = r.facade->getPlayer (0)->getState();
    auto& clock = ui::Clock::shared();

    // The rotation timer turns the rings to the play position (1,000 × 10 ms
    // at 11π/1000 rad each) and writes the count label.
    screen.startJogRotationTimer();
    clock.advance (0.05);
    for (const auto& ring : { screen.jogWheels()->JogInnerRing_[0], screen.jogWheels()->JogOuterRing_[0] })
    {
        const auto t = ring->getTransform();
        EXPECT_NEAR (std::remainder (std::atan2 ((double) t.mat10, (double) t.mat00) - 1000.0 * 0.03455751918948772,
                                     2.0 * juce::MathConstants<double>::pi),
                     0.0, 1e-4);
    }
    EXPECT_EQ (screen.jogWheels()->CountLabel_[0]->getText(), screen.CountText1_);
    const auto at = [] (double degrees) {
        const double a = degrees * juce::MathConstants<double>::pi / 180.0;
        return ui::Point { deck::JogbView::kPivot + 70.0 * std::sin (a), deck::JogbView::kPivot - 70.0 * std::cos (a) };
    };
    // A frame of audio (735 samples at 44.1 kHz) after each move.
    const auto circle = [&] (double from, double step, int moves) {
        for (int i = 1; i <= moves; ++i)
        {
            clock.advance (1.0 / 60.0);
            r.window->touchMoved (0, onJog (screen, 0, at (from + step * i)), clock.now());
            r.rig.render (3);
        }
        return from + step * moves;
    };
    r.window->touchBegan (0, onJog (screen, 0, at (0.0)), clock.now());
    double angle = circle (0.0, 6.0, 90); // a turn and a half
    const int forward = state->getElapsedTimeMs (false);
    RecordProperty ("deck1_after_clockwise_ms", forward);
    EXPECT_GT (forward, 11500) << forward;
    EXPECT_LT (forward, 14000) << forward;
    angle = circle (angle, -6.0, 90);
    const int back = state->getElapsedTimeMs (false);
    RecordProperty ("deck1_after_anticlockwise_ms", back);
    EXPECT_LT (back, forward - 1500) << back;
    r.window->touchEnded (0, onJog (screen, 0, at (angle)), clock.now());
    EXPECT_FALSE (screen.Scratching1_);
}

// The overview's needle search: half of a 240,000 ms track is 120,000 ms;
// a deck without a track goes to 0.
TEST (DeckScreenJogLive, ANeedleSearchGoesToTheFractionOfTheTrack)
{
    ScreenRig r;
    auto& screen = *r.screen;
    // Four minutes of a quiet tone at 8 kHz (the decks convert the rate).
    const auto file = r.rig.folder.file ("long.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 8000.0, 1, 16, {}, 0));
        juce::AudioBuffer<float> second (1, 8000);
        for (int i = 0; i < 8000; ++i)
            second.setSample (0, i, 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 8000.0));
        for (int s = 0; s < 240; ++s)
            writer->writeFromAudioSampleBuffer (second, 0, 8000);
    }
    r.track = file.getFullPathName().toStdString();
    r.load (0, { 1, 79, 0 });
    auto* state = r.facade->getPlayer (0)->getState();
    ASSERT_EQ (state->getAudioSourceLengthMs(), 240000);
    screen.needleSearchPlay (0, 0.5);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return state->getElapsedTimeMs (false) == 120000;
    })) << state->getElapsedTimeMs (false);
}

// A track chosen on the screen goes to the engine, and the engine's report
// fills the deck: title, length, the jog timer; the record is kept for the
// next start.
TEST (DeckScreenLoadLive, AScreenLoadFillsTheDeckOnTheEnginesReport)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.facade->getCallBack().setDelegate (r.screen.get());
    auto song = std::make_shared<db::BrowseSongInfo>();
    song->audioID = djplay::TrackTable::identityOf (juce::String (r.track));
    song->filePath = juce::String (r.track);
    song->title = "Tone";
    ASSERT_TRUE (screen.selectSongReflect (1, song, false));
    EXPECT_EQ (screen.SongInfo1_, song);
    EXPECT_TRUE (deck::JogMainViewController::storedSongInfo (1)->audioID.sameTrack (song->audioID));

    auto* state = r.facade->getPlayer (0)->getState();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return (state->getPlayMode() & 0x10u) != 0 && screen.TotalPlayTime1_ == kTrackMs;
    }));
    auto& bar = *screen.JogaView_;
    EXPECT_TRUE (bar.TapLoadLabel_[0]->isHidden());
    EXPECT_FALSE (bar.MusicLabel_[0]->isHidden());
    EXPECT_EQ (bar.MusicLabel_[0]->getText(), "Tone");
    EXPECT_NE (screen.JogRotationTimer_, nullptr);
    EXPECT_FALSE (screen.LoudView1_->isHidden());

    // Deck 0 is no deck; a second load on deck 1 unloads the first track.
    EXPECT_FALSE (screen.selectSongReflect (0, song, false));
    ASSERT_TRUE (screen.selectSongReflect (1, song, false));
    EXPECT_TRUE (bar.TapLoadLabel_[0]->isHidden());
}


//==============================================================================
// What the state poll shows on the panels, and the tracks a recording hears.

namespace
{
bool showsImage (const ui::Button& button, const char* name)
{
    const auto shown = button.currentImage().rasterize (0.05);
    const auto named = ui::Image::named (name).rasterize (0.05);
    if (shown.getBounds() != named.getBounds())
        return false;
    for (int y = 0; y < shown.getHeight(); ++y)
        for (int x = 0; x < shown.getWidth(); ++x)
            if (shown.getPixelAt (x, y) != named.getPixelAt (x, y))
                return false;
    return true;
}

bool tapEnabled (const deck::BpmEditView& panel)
{
    return deck::DeckButton_Common::overlayOf (*panel.Tap_, deck::DeckButton_Common::kDisabledTag) == nullptr;
}
} // namespace

TEST (DeckScreenLive, TheCentreAndBpmPanelsFollowADecksPlayCueAndBpm)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    ui::Clock::shared().advance (0.3);
    auto& centre = *screen.centrePanel();
    auto& bpm = *screen.BpmEditView1_;
    auto* state = r.facade->getPlayer (0)->getState();
    const auto cueShown = [&] {
        vqxfrm::BasicCueInfo cue;
        return state->getCurrentCueInfo (cue) ? "btn_cue_2slc.png" : "btn_cue_1nrm.png";
    };

    EXPECT_TRUE (showsImage (*centre.PlayBtn1_, "btn_play_1nrm.png"));
    EXPECT_TRUE (showsImage (*centre.CueBtn1_, cueShown()));
    EXPECT_FALSE (tapEnabled (bpm));
    EXPECT_EQ (bpm.BpmLabel_->getText(), "120.0");
    EXPECT_EQ (bpm.PlaySpeedLabel_->getText(), DeckStateFormat::speedText (0.0f, r.facade->getPlayer (0)->getTempoRange()));

    r.facade->getPlayer (0)->eventPlay();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return deckPlays (*r.facade, 0);
    }));
    ui::Clock::shared().advance (0.2);
    EXPECT_TRUE (showsImage (*centre.PlayBtn1_, "btn_play_2slc.png"));
    EXPECT_TRUE (showsImage (*centre.CueBtn1_, cueShown()));
    EXPECT_TRUE (tapEnabled (bpm)); // playing, with beats
    // Deck 2 holds no track: its panels keep their look.
    EXPECT_TRUE (showsImage (*centre.PlayBtn2_, "btn_play_1nrm.png"));
    EXPECT_FALSE (tapEnabled (*screen.BpmEditView2_));
    EXPECT_EQ (screen.BpmEditView2_->BpmLabel_->getText(), screen.BpmText2_);

    r.facade->getPlayer (0)->eventPlay();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return ! deckPlays (*r.facade, 0);
    }));
    ui::Clock::shared().advance (0.2);
    EXPECT_TRUE (showsImage (*centre.PlayBtn1_, "btn_play_1nrm.png"));
    EXPECT_FALSE (tapEnabled (bpm));

    // An analysed BPM shows on the panel at once.
    auto id = djplay::TrackTable::identityOf (juce::String (r.track));
    id.audioType = 7;
    screen.updateAnalyzeData (&id, 12800, "8A", 0.0f, 0.0f);
    EXPECT_EQ (bpm.BpmLabel_->getText(), "128.0");
}

// Twenty times a second the information bar's meters show each channel's
// level as the mixer reads it: deck 1 playing a tone at half scale fills its
// meter more than half on both sides; the empty deck 2's stays at 0.
TEST (DeckScreenLive, TheLevelMetersShowEachChannelsLevel)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    ui::Clock::shared().advance (0.2); // the screen's timers start
    auto* unit = screen.mixer();
    ASSERT_NE (unit, nullptr);
    r.facade->getPlayer (0)->eventPlay();
    // The mixer reads its meters on a timer of its own.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (4);
        return unit->getChannelLevel (0, true) > -22.0f && unit->getChannelLevel (0, false) > -22.0f;
    }));
    ui::Clock::shared().advance (0.05);
    const auto& meters = screen.JogaView_->levelMeterView_;
    for (const bool left : { true, false })
    {
        const float shown = left ? meters[0]->getValueL_() : meters[0]->getValueR_();
        EXPECT_EQ (shown, DeckStateFormat::meterValue ((int) unit->getChannelLevel (0, left))) << left;
        EXPECT_GT (shown, 0.5f) << left;
        EXPECT_EQ (left ? meters[1]->getValueL_() : meters[1]->getValueR_(), 0.0f) << left;
    }
}

// The state poll watches an announced point sync: it stays while both
// points lie ahead and are reached together; a deck at -100 % never reaches
// its point, which cancels the sync and puts the button back. (Both decks at
// -100 %: two endless remaining times, which must not count as equal.)
TEST (DeckScreenLive, APointSyncWithDecksAtMinusHundredPercentIsCancelled)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    r.loadWithGrid (1);
    for (int deck = 0; deck < 2; ++deck)
    {
        auto* player = r.facade->getPlayer (deck);
        const auto button = deckButton (deck + 1);
        for (const int range : { 16, 100 })
        {
            screen.DeckBtnVarious->btnTempoRangeDidPush (*button);
            ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
                r.rig.render (1);
                return player->getTempoRange() == range;
            }));
        }
    }
    // (A phrase sync is watched only while both decks show phrases.)
    screen.isDisplayPhrase1_ = screen.isDisplayPhrase2_ = true;
    screen.isPointSync_ = true;
    screen.PointMtDeck_ = 0;
    screen.PointMtTime_ = 8000;
    screen.PointSlDeck_ = 1;
    screen.PointSlTime_ = 8000;
    screen.JogaView_->PointSyncLabel_->setTextColour (shell::Palette::accent);
    ui::Clock::shared().advance (0.3);
    EXPECT_TRUE (screen.isPointSync_); // both 8 s ahead at normal speed
    EXPECT_EQ (screen.JogaView_->PointSyncLabel_->getTextColour(), shell::Palette::accent);

    for (int deck = 0; deck < 2; ++deck)
    {
        r.facade->setTempoSlider (deck, 1.0f); // -100 % at range 100
        ASSERT_EQ (r.facade->getPlayer (deck)->getTempoSliderValue(), 1.0f);
    }
    ui::Clock::shared().advance (0.2);
    EXPECT_FALSE (screen.isPointSync_);
    EXPECT_EQ (screen.JogaView_->PointSyncLabel_->getTextColour(), shell::Palette::grey112);
}

// While a recording runs, each deck whose channel comes on air adds its
// track with the header's recording time; a track back on air on the same
// deck right after its own entry is not added again, the same title on the
// other deck is; a new recording starts an empty list.
TEST (DeckScreenRecordingLive, TheTracksHeardWhileRecordingAreListedWithTheRecordingTime)
{
    RecordingRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    r.load (1, { 1, 78, 0 });
    testkit::pumpMessagesUntil ([] { return true; });
    auto song1 = std::make_shared<db::BrowseSongInfo>();
    song1->title = "Song A";
    song1->artist = "Band";
    auto song2 = std::make_shared<db::BrowseSongInfo>();
    song2->title = "Song A";
    screen.SongInfo1_ = song1;
    screen.SongInfo2_ = song2;

    auto& label = *screen.JogHeaderView_->RecTimeLabel_;
    // The on-air timer's next tick reads this recording time.
    const auto tickAt = [&] (const char* time) {
        label.setText (time);
        ui::Clock::shared().advance (0.5);
    };
    const auto playUntilHeard = [&] (int deck, bool heard) {
        r.facade->getPlayer (deck)->eventPlay();
        EXPECT_TRUE (testkit::pumpMessagesUntil ([&] {
            r.rig.render (2);
            return screen.mixer()->isChannelAudible (deck) == heard;
        }, 20000)) << deck;
    };
    const auto entries = [&] {
        juce::StringArray lines;
        for (const auto& e : screen.onAirArray)
            lines.add (e.title + " / " + e.performer + " / " + e.index);
        return lines.joinIntoString ("\n");
    };

    r.pressRecordUntil (true);
    EXPECT_NE (screen.onAirTimer_, nullptr);
    tickAt ("00:01");
    EXPECT_EQ (entries(), ""); // nothing heard yet

    playUntilHeard (0, true);
    tickAt ("02:05");
    tickAt ("02:06"); // still on air: no second entry
    EXPECT_EQ (entries(), "Song A / Band / 00:02:05");

    playUntilHeard (0, false); // off air ...
    tickAt ("02:10");
    playUntilHeard (0, true); // ... and back on the same deck
    tickAt ("02:20");
    EXPECT_EQ (entries(), "Song A / Band / 00:02:05");

    playUntilHeard (1, true);
    tickAt ("75:30");
    EXPECT_EQ (entries(), "Song A / Band / 00:02:05\nSong A / Artist Unknown / 01:15:30");

    r.pressRecordUntil (false);
    EXPECT_EQ (screen.onAirTimer_, nullptr);
    tickAt ("80:00"); // no recording: nothing is added, the list is kept
    EXPECT_EQ (screen.onAirArray.size(), 2u);
    // The finished recording's cue sheet lies beside it with both entries.
    const auto sheets = r.documents.getChildFile ("Recording").findChildFiles (juce::File::findFiles, false, "*.cue");
    ASSERT_EQ (sheets.size(), 1);
    EXPECT_TRUE (sheets[0].withFileExtension ("WAV").existsAsFile()) << sheets[0].getFullPathName();
    EXPECT_TRUE (sheets[0].loadFileAsString().endsWith ("    TRACK 01 AUDIO\n        TITLE \"Song A\"\n"
                                                        "        PERFORMER \"Band\"\n        INDEX 01 00:02:05\n"
                                                        "    TRACK 02 AUDIO\n        TITLE \"Song A\"\n"
                                                        "        PERFORMER \"Artist Unknown\"\n        INDEX 01 01:15:30\n"))
        << sheets[0].loadFileAsString();

    // A new recording lists both decks again; no title or artist and no
    // recording time shown give their stand-in words.
    song1->title = {};
    song1->artist = {};
    r.pressRecordUntil (true);
    EXPECT_TRUE (screen.onAirArray.empty());
    tickAt ("");
    EXPECT_EQ (entries(), "Track Unknown / Artist Unknown / No Time\nSong A / Artist Unknown / No Time");
    r.pressRecordUntil (false);
}

namespace
{
// The lines of a cue sheet after its REM DATE line, which must read a
// "yyyy-MM-dd HH:mm:ss" date; the whole text must end with a line feed.
juce::String cueSheetAfterDate (const juce::File& sheet)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (sheet.loadFileAsData (bytes)) << sheet.getFullPathName();
    const auto text = bytes.toString();
    EXPECT_TRUE (text.endsWithChar ('\n'));
    const auto first = text.upToFirstOccurrenceOf ("\n", false, false);
    // 'd' stands for a digit.
    const juce::String form = "REM DATE dddd-dd-dd dd:dd:dd";
    bool matches = first.length() == form.length();
    for (int i = 0; matches && i < form.length(); ++i)
        matches = form[i] == 'd' ? juce::CharacterFunctions::isDigit (first[i]) : first[i] == form[i];
    EXPECT_TRUE (matches) << first;
    return text.fromFirstOccurrenceOf ("\n", false, false);
}
} // namespace

// A kept recording (finished, or stopped for free space) leaves its sheet
// beside it, as the upload reads it back; a recording the recorder drops
// (any other result) or one with no track on air leaves an older sheet of
// that name as it was; every stop ends the on-air timer.
TEST (DeckScreenRecordingLive, AKeptRecordingLeavesItsCueSheetBesideIt)
{
    RecordingRig r;
    auto& screen = *r.screen;
    const auto folder = r.documents.getChildFile ("Recording");
    folder.createDirectory();
    const auto recording = folder.getChildFile ("Rec-x.m4a");
    const auto sheet = folder.getChildFile ("Rec-x.cue");
    const std::vector<JogMainViewController::OnAirEntry> twoTracks { { "Song A", "Band", "00:02:05" },
                                                                    { "Track Unknown", "Artist Unknown", "01:15:30" } };
    const juce::String expected = "REM RECORDED BY \"Qamo\"\n"
                                  "TITLE \"Rec-x\"\n"
                                  "PERFORMER \"Unknown Artist\"\n"
                                  "FILE \"Rec-x.m4a\" WAVE\n"
                                  "    TRACK 01 AUDIO\n"
                                  "        TITLE \"Song A\"\n"
                                  "        PERFORMER \"Band\"\n"
                                  "        INDEX 01 00:02:05\n"
                                  "    TRACK 02 AUDIO\n"
                                  "        TITLE \"Track Unknown\"\n"
                                  "        PERFORMER \"Artist Unknown\"\n"
                                  "        INDEX 01 01:15:30\n";
    const juce::String old = "an older sheet\n";

    struct Case
    {
        int result;
        bool tracks;
        bool written;
    };
    for (const auto& c : { Case { 10, true, false }, Case { 1, true, false }, Case { 8, false, false },
                           Case { 8, true, true }, Case { 9, true, true } })
    {
        SCOPED_TRACE ("result " + std::to_string (c.result) + (c.tracks ? ", two tracks" : ", no track"));
        ASSERT_TRUE (sheet.replaceWithText (old, false, false, "\n"));
        screen.startOnAirList();
        ASSERT_NE (screen.onAirTimer_, nullptr);
        if (c.tracks)
            screen.onAirArray = twoTracks;
        deck::DeckDJSystemNotifyRec::changeRecordingState (screen, false, recording.getFullPathName(), c.result);
        EXPECT_EQ (screen.onAirTimer_, nullptr);
        EXPECT_EQ (screen.onAirArray.size(), c.tracks ? 2u : 0u); // kept after the stop
        if (c.written)
            EXPECT_EQ (cueSheetAfterDate (sheet), expected);
        else
            EXPECT_EQ (sheet.loadFileAsString(), old);
        // Written beside and renamed over: nothing else is left in the folder.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
    }

    // A double quote and line breaks in a title or artist stay within one
    // quoted line: quotes as ', breaks as spaces.
    screen.onAirArray = { { "Say \"Hi\"\nand\r\nbye", "A \"B\"\rC", "00:00:01" } };
    deck::DeckDJSystemNotifyRec::changeRecordingState (screen, false, recording.getFullPathName(), 8);
    const auto lines = juce::StringArray::fromLines (cueSheetAfterDate (sheet).trimEnd());
    EXPECT_EQ (lines.joinIntoString ("|"), "REM RECORDED BY \"Qamo\"|TITLE \"Rec-x\"|PERFORMER \"Unknown Artist\"|"
                                           "FILE \"Rec-x.m4a\" WAVE|    TRACK 01 AUDIO|        TITLE \"Say 'Hi' and bye\"|"
                                           "        PERFORMER \"A 'B' C\"|        INDEX 01 00:00:01");
}

// The header's recording time reads minutes unbounded: 3,725 s is 62:05.
TEST (DeckScreenRecordingLive, TheRecordingTimeReadsMinutesUnbounded)
{
    RecordingRig r;
    auto& label = *r.screen->JogHeaderView_->RecTimeLabel_;
    for (const auto& [seconds, text] : { std::pair { 0, "00:00" }, std::pair { 125, "02:05" }, std::pair { 3725, "62:05" },
                                         std::pair { 4530, "75:30" } })
    {
        deck::DeckDJSystemNotifyRec::updateRecordingTime (*r.screen, seconds);
        EXPECT_EQ (label.getText(), text) << seconds;
    }
}

//==============================================================================
// The three layouts: the display-mode switch, the vertical waveform panel,
// the BPM edit panel's grid buttons.
namespace
{
struct LayoutViews
{
    std::shared_ptr<ui::View> jog, horizontal, vertical;
    const std::shared_ptr<ui::View>& of (int mode) const { return mode == 0 ? jog : mode == 1 ? horizontal : vertical; }
};

LayoutViews layoutViews (const JogMainViewController& screen)
{
    return { screen.JogbView_, screen.HorizontalWaveView_, screen.VerticalWaveView_ };
}

// Starts deck `deck` playing from 10 s and loops 2 beats there.
void startLoop (ScreenRig& r, int deck)
{
    r.moveTo (deck, 10000);
    auto& player = *r.facade->getPlayer (deck);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        if ((player.getState()->getPlayMode() & 0x110u) != 0x110u && player.getPlayStatus() != djplay::UiPlayer::kPlaying)
            player.eventPlay();
        return (player.getState()->getPlayMode() & 0x110u) == 0x110u;
    }));
    player.setBeatLoopPadLength (3, { 2, 1 });
    ASSERT_EQ (r.facade->setAutoLoopBeat (deck, 3), 0);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return r.screen->zoomWaves.isLooping (deck);
    }));
}
} // namespace

// A stored vertical layout is in place at the first layout pass, without a
// slide; the next switch slides the horizontal layout in from the left over
// 0.25 s of the clock, and the vertical one leaves to the right.
TEST (DeckScreenLayoutLive, AStoredVerticalLayoutIsThereAtOnceAndTheNextSwitchSlides)
{
    ScreenRig r (2);
    auto& screen = *r.screen;
    auto& clock = ui::Clock::shared();
    const auto views = layoutViews (screen);
    ASSERT_NE (screen.zoomWaves.VerticalWaveView_, nullptr);
    EXPECT_EQ (views.vertical, std::static_pointer_cast<ui::View> (screen.zoomWaves.VerticalWaveView_));
    EXPECT_EQ (screen.DisplayMode_, 2u);
    EXPECT_FALSE (views.vertical->isHidden());
    EXPECT_EQ (views.vertical->presentationFrame().getX(), screen.safeAreaLeft);
    clock.advance (0.0);
    EXPECT_TRUE (views.jog->isHidden());
    EXPECT_TRUE (views.horizontal->isHidden());
    EXPECT_EQ (screen.DeckBtnDisplayMode->ModeChangeAnimationTime_, 0.25);

    const double W = screen.getView()->getBounds().getWidth();
    screen.DeckBtnDisplayMode->btnHorizontalWaveDidPush();
    EXPECT_FALSE (views.horizontal->isHidden());
    EXPECT_FALSE (views.vertical->isHidden());
    EXPECT_NEAR (views.horizontal->presentationFrame().getX(), -W, 1.0);
    clock.advance (0.125);
    EXPECT_GT (views.horizontal->presentationFrame().getX(), -W + 1.0);
    EXPECT_LT (views.horizontal->presentationFrame().getX(), -1.0);
    EXPECT_GT (views.vertical->presentationFrame().getX(), 1.0);
    EXPECT_FALSE (views.vertical->isHidden());
    clock.advance (0.15);
    EXPECT_EQ (views.horizontal->presentationFrame().getX(), screen.safeAreaLeft);
    EXPECT_EQ (views.vertical->getFrame().getX(), screen.safeAreaLeft + W);
    EXPECT_TRUE (views.vertical->isHidden());
    EXPECT_EQ (platform::UserDefaults::standard().integerForKey ("STANDALONE_DISPLAY_MODE"), 1);
}

// A second switch during a slide: the first slide's end does not hide the
// view the second one brings; whatever the order, the shown view is the
// last mode's.
TEST (DeckScreenLayoutLive, ASecondSwitchDuringTheSlideKeepsItsView)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& clock = ui::Clock::shared();
    const auto views = layoutViews (screen);
    clock.advance (0.0);
    struct Case { int first, second; };
    for (const auto c : { Case { 1, 2 }, Case { 0, 1 }, Case { 2, 0 }, Case { 1, 0 } })
    {
        screen.DeckBtnDisplayMode->switchTo (c.first);
        clock.advance (0.1);
        screen.DeckBtnDisplayMode->switchTo (c.second);
        clock.advance (0.3);
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ (views.of (m)->isHidden(), m != c.second) << c.first << " then " << c.second << ": view " << m;
        EXPECT_EQ (views.of (c.second)->presentationFrame().getX(), screen.safeAreaLeft) << c.first << " then " << c.second;
        EXPECT_EQ ((int) screen.DisplayMode_, c.second);
    }
}

// The jog button while the jog layout is shown changes no view and counts
// no usage event, but still stores 0.
TEST (DeckScreenLayoutLive, TheJogButtonInTheJogLayoutOnlyStoresTheMode)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& clock = ui::Clock::shared();
    clock.advance (0.0);
    std::vector<juce::String> events;
    screen.shellHooks.saveUsageEvent = [&] (const juce::String& category, const juce::String& action, const juce::String&, std::int64_t) {
        events.push_back (category + "/" + action);
        return true;
    };
    auto& defaults = platform::UserDefaults::standard();
    defaults.setInteger (5, "STANDALONE_DISPLAY_MODE");
    const auto jogFrame = screen.JogbView_->getFrame();
    screen.DeckBtnDisplayMode->btnJogDidPush();
    clock.advance (0.3);
    EXPECT_TRUE (events.empty());
    EXPECT_EQ (defaults.integerForKey ("STANDALONE_DISPLAY_MODE"), 0);
    EXPECT_EQ (screen.JogbView_->getFrame(), jogFrame);
    EXPECT_FALSE (screen.JogbView_->isHidden());

    screen.DeckBtnDisplayMode->btnVerticalWaveDidPush();
    EXPECT_EQ (events, std::vector<juce::String> { "Qamo Layout/VERTICAL" });
    EXPECT_EQ (defaults.integerForKey ("STANDALONE_DISPLAY_MODE"), 2);
}

// Back to the jog layout from the horizontal one: a looping deck 2 keeps
// the jog layout's zoomed waveform running; with no deck looping it stops.
TEST (DeckScreenLayoutLive, BackToJogALoopingDeckKeepsTheZoomFeed)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& clock = ui::Clock::shared();
    r.loadWithGrid (1);
    screen.DeckBtnDisplayMode->switchTo (1);
    clock.advance (0.3);
    auto& jogZoom = *screen.zoomWaves.JogZoomTwinView_;
    screen.DeckBtnDisplayMode->switchTo (0);
    clock.advance (0.3);
    EXPECT_FALSE (jogZoom.isUpdating());

    screen.DeckBtnDisplayMode->switchTo (1);
    clock.advance (0.3);
    startLoop (r, 1);
    screen.DeckBtnDisplayMode->switchTo (0);
    clock.advance (0.3);
    EXPECT_TRUE (jogZoom.isUpdating());
}

// A layout whose lane width is 0 or -1 (not laid out, broken) keeps each
// deck's zoom: no zoom 0 or negative zoom reaches the deck.
TEST (DeckScreenLayoutLive, ABrokenLaneWidthKeepsTheZoom)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    screen.DeckBtnDisplayMode->switchTo (1);
    ui::Clock::shared().advance (0.3);
    auto& player = *r.facade->getPlayer (0);
    const int before = player.getZoomSetting();
    ASSERT_EQ (before, 4500);
    for (const float width : { 0.0f, -1.0f })
    {
        screen.m_Vwidth = width;
        screen.DeckBtnDisplayMode->switchTo (2);
        ui::Clock::shared().advance (0.3);
        EXPECT_EQ (player.getZoomSetting(), before) << width;
        EXPECT_EQ (player.getWaveZoom()->getZoom(), before) << width;
        screen.DeckBtnDisplayMode->switchTo (1);
        ui::Clock::shared().advance (0.3);
    }
}

// The vertical panel's zoom buttons step each deck's span between 625 and
// 10,000 ms (reset 2,500), keep other stored values, store the span and
// give it to the deck; while deck 2 follows deck 1 in beat sync both decks
// zoom together.
TEST (DeckScreenVerticalLive, ZoomStepsStayInTheirRangeAndSyncedDecksZoomTogether)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    r.loadWithGrid (1);
    screen.DeckBtnDisplayMode->switchTo (2);
    ui::Clock::shared().advance (0.3);
    auto& panel = *screen.zoomWaves.VerticalWaveView_;
    auto& spans = screen.zoomWaves.VerticalZoomWaveTime;
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ (spans[0], 2500);

    struct Case { std::int64_t from; ui::Button* button; std::int64_t to; };
    for (const auto c : { Case { 625, panel.ZoomInBtn_[0].get(), 625 }, Case { 10000, panel.ZoomOutBtn_[0].get(), 10000 },
                          Case { 1250, panel.ZoomInBtn_[0].get(), 625 }, Case { 5000, panel.ZoomOutBtn_[0].get(), 10000 },
                          Case { 3000, panel.ZoomInBtn_[0].get(), 3000 }, Case { 3000, panel.ZoomOutBtn_[0].get(), 3000 },
                          Case { 10000, panel.ResetBtn_[0].get(), 2500 } })
    {
        spans[0] = c.from;
        c.button->sendActions (ui::Control::touchDown);
        EXPECT_EQ (spans[0], c.to) << c.from << " " << c.button->identifier;
        EXPECT_EQ (defaults.integerForKey ("DECK1_VERTICAL_WAVE"), (int) c.to);
        EXPECT_EQ (r.facade->getPlayer (0)->getZoomSetting(), (int) c.to); // lane and data widths are equal
    }
    EXPECT_EQ (spans[1], 2500); // not in sync: deck 2 kept its span

    r.facade->getPlayer (1)->eventSync();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return screen.zoomWaves.otherDeckFollowsZoom (0);
    }));
    panel.ZoomOutBtn_[0]->sendActions (ui::Control::touchDown);
    for (int d = 0; d < 2; ++d)
    {
        EXPECT_EQ (spans[(size_t) d], 5000) << d;
        EXPECT_EQ (defaults.integerForKey (d == 0 ? "DECK1_VERTICAL_WAVE" : "DECK2_VERTICAL_WAVE"), 5000);
        EXPECT_EQ (r.facade->getPlayer (d)->getZoomSetting(), 5000) << d;
    }
    screen.zoomWaves.notifyZoom();
    EXPECT_EQ (panel.ZoomTwinView_->decks[0].widthWaveMsec, 5000);
    EXPECT_EQ (panel.ZoomTwinView_->decks[1].widthWaveMsec, 5000);
}

// The wave-edit toggle opens and closes a deck's edit panel; with the
// slicer on and no panel open, closing the edit panels keeps the slicer's
// button on screen.
TEST (DeckScreenVerticalLive, TheWaveEditPanelOpensClosesAndKeepsTheSlicersButton)
{
    ScreenRig r;
    auto& screen = *r.screen;
    screen.DeckBtnDisplayMode->switchTo (2);
    ui::Clock::shared().advance (0.3);
    auto& panel = *screen.zoomWaves.VerticalWaveView_;
    const auto opened = [&] (size_t d) {
        return ! panel.GridBtn_[d]->isHidden() && ! panel.SlicerBtn_[d]->isHidden() && ! panel.ZoomViewBtnBack_[d]->isHidden()
               && ! panel.WaveEditBackView_[d]->isHidden();
    };
    EXPECT_FALSE (opened (1));
    panel.WaveEditBtn_[1]->sendActions (ui::Control::touchDown);
    EXPECT_TRUE (opened (1));
    EXPECT_TRUE (screen.zoomWaves.WaveEditViewDisp[1]);
    EXPECT_FALSE (opened (0));
    panel.WaveEditBtn_[1]->sendActions (ui::Control::touchDown);
    EXPECT_FALSE (opened (1));
    EXPECT_TRUE (panel.GridBtn_[1]->isHidden());
    EXPECT_FALSE (screen.zoomWaves.WaveEditViewDisp[1]);

    deck::DeckDJSystemUpdateGUI::updateDeckButtonState (screen, 0, deck::DeckDJSystemUpdateGUI::kSlicer, 1);
    EXPECT_FALSE (panel.SlicerBtn_[0]->isHidden());
    EXPECT_TRUE (panel.GridBtn_[0]->isHidden());
    panel.closeWaveEdit();
    EXPECT_FALSE (panel.SlicerBtn_[0]->isHidden());
    EXPECT_TRUE (panel.WaveEditBtn_[0]->isHidden());
    EXPECT_TRUE (panel.SlicerBtn_[1]->isHidden());
}

namespace
{
// The deck's grid BPM (× 100) at its first beat (0 without beats).
int gridBpm (ScreenRig& r, int deck)
{
    const auto& beats = r.facade->getPlayer (deck)->getBeatPositions();
    return beats.empty() ? 0 : (int) beats.front().bpmX100;
}

// Counts the re-analyses the BPM buttons ask for.
struct AnalysisRequests
{
    explicit AnalysisRequests (JogMainViewController& screen)
    {
        screen.DeckBtnBPM->requestAnalyze = [this] (const AudioID& id, const juce::String& path) {
            ids.push_back (id);
            paths.push_back (path);
        };
    }
    std::vector<AudioID> ids;
    std::vector<juce::String> paths;
};
} // namespace

// TAP sets the BPM of a series of taps on the deck's grid: 0.5 s apart 120
// BPM; a third tap 0.52 s later keeps the series (mean 0.51 s: 117.65 BPM);
// a tap 0.7 s after a 0.5 s series starts a new one, as does a tap at the
// same instant (no interval), and nothing is applied until the next valid
// tap.
TEST (DeckScreenBpmLive, TapsSetTheGridBpmOfTheirSeries)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& clock = ui::Clock::shared();
    r.loadWithGrid (0, 7, 128.0);
    AnalysisRequests requests (screen);
    auto& tap = *screen.BpmEditView1_->Tap_;
    ASSERT_EQ (gridBpm (r, 0), 12800);

    struct Step { double after; int bpm; };
    const std::vector<Step> steps { { 0.0, 12800 }, { 0.5, 12000 }, { 0.52, 11765 }, // a series
                                    { 0.7, 11765 }, { 0.5, 12000 },                  // 40 % off: a new series
                                    { 0.0, 12000 }, { 0.0, 12000 }, { 0.6, 10000 },  // no interval: a new series
                                    { 2.0, 10000 }, { 0.1, 10000 }, { 0.75, 8000 } }; // out of range: new series
    for (size_t i = 0; i < steps.size(); ++i)
    {
        clock.advance (steps[i].after);
        tap.sendActions (ui::Control::touchDown);
        EXPECT_EQ (gridBpm (r, 0), steps[i].bpm) << "tap " << i;
    }
    EXPECT_FALSE (screen.isDisplayPhrase1_);
    EXPECT_TRUE (requests.ids.empty()); // each tap restarted the 10 s wait
}

// X2 and /2 rebuild the grid at twice or half its BPM within their ranges;
// outside them caution 1019 and the grid stays. A demo track refuses every
// button with caution 1020.
TEST (DeckScreenBpmLive, DoubleAndHalveKeepTheirRanges)
{
    struct Case { double bpm; bool doubled; int expected; int caution; };
    const Case cases[] { { 128.0, true, 25600, 0 }, { 250.0, true, 25000, 1019 },
                         { 79.99, false, 7999, 1019 }, { 100.0, false, 5000, 0 } };
    ScreenRig r;
    auto& screen = *r.screen;
    auto& slot = deck::CautionAlert::cautionAlertSlot();
    r.loadWithGrid (0);
    auto& player = *r.facade->getPlayer (0);
    for (const auto& c : cases)
    {
        auto grid = player.getBeatPositions();
        ASSERT_EQ (player.setGridBpm (grid, kTrackMs, c.bpm), 0) << c.bpm;
        slot.alert = nullptr;
        auto& panel = *screen.BpmEditView1_;
        (c.doubled ? panel.Double_ : panel.Halve_)->sendActions (ui::Control::touchDown);
        EXPECT_EQ (gridBpm (r, 0), c.expected) << c.bpm;
        if (c.caution != 0)
        {
            ASSERT_NE (slot.alert, nullptr) << c.bpm;
            EXPECT_EQ (slot.alert->message, deck::CautionAlert::textOf (c.caution).message);
        }
        else
            EXPECT_EQ (slot.alert, nullptr) << c.bpm;
    }

    r.loadWithGrid (1, 8, 120.0);
    auto& panel = *screen.BpmEditView2_;
    for (auto* button : { panel.Tap_.get(), panel.Double_.get(), panel.Halve_.get(), panel.Reset_.get() })
    {
        slot.alert = nullptr;
        button->sendActions (ui::Control::touchDown);
        ASSERT_NE (slot.alert, nullptr) << button->identifier;
        EXPECT_EQ (slot.alert->message, deck::CautionAlert::textOf (1020).message);
        EXPECT_EQ (gridBpm (r, 1), 12000);
    }
    slot.alert = nullptr;
}

// Three taps then X2: one re-analysis of the deck's track, 10 s after the
// X2 (the clock's time). BPM RESET brings the analysed BPM back and asks
// for the re-analysis at once; on a deck without a track it does nothing.
TEST (DeckScreenBpmLive, EditsReanalyseTheTrackAfterAQuietTenSeconds)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& clock = ui::Clock::shared();
    r.loadWithGrid (0);
    AnalysisRequests requests (screen);
    auto& panel = *screen.BpmEditView1_;
    for (int i = 0; i < 3; ++i)
    {
        panel.Tap_->sendActions (ui::Control::touchDown);
        clock.advance (0.5);
    }
    ASSERT_EQ (gridBpm (r, 0), 12000);
    clock.advance (5.0);
    panel.Double_->sendActions (ui::Control::touchDown);
    EXPECT_EQ (gridBpm (r, 0), 24000);
    clock.advance (9.9);
    EXPECT_TRUE (requests.ids.empty());
    clock.advance (0.2);
    ASSERT_EQ (requests.ids.size(), 1u);
    EXPECT_EQ (requests.paths[0], juce::String (r.track));
    EXPECT_EQ (requests.ids[0].audioType, 7);
    clock.advance (20.0);
    EXPECT_EQ (requests.ids.size(), 1u);

    // Reset within the wait: at once, and the timer is gone.
    panel.Halve_->sendActions (ui::Control::touchDown);
    EXPECT_EQ (gridBpm (r, 0), 12000);
    panel.Reset_->sendActions (ui::Control::touchDown);
    EXPECT_EQ (gridBpm (r, 0), 12000);
    EXPECT_EQ (requests.ids.size(), 2u);
    clock.advance (11.0);
    EXPECT_EQ (requests.ids.size(), 2u);

    // Deck 2 holds no track.
    screen.BpmEditView2_->Reset_->sendActions (ui::Control::touchDown);
    screen.BpmEditView2_->Double_->sendActions (ui::Control::touchDown);
    clock.advance (11.0);
    EXPECT_EQ (requests.ids.size(), 2u);
}

//==============================================================================
// The per-deck strips, the tempo panels and the colour effects.

// The strips' buttons carry their deck (the performance button 1 and 3);
// with the compact controller (type 1) the strip is laid out on a base
// 288 high and the tempo fader is 178 long without bend buttons, otherwise
// 218 and 119 with them.
TEST (DeckScreenStripLive, StripsAndTempoPanelsFollowTheConnectedController)
{
    ScreenRig r;
    auto& screen = *r.screen;
    ASSERT_NE (screen.JogbCommonView2_, nullptr);
    auto& strip1 = *screen.JogbCommonView1_;
    auto& strip2 = *screen.JogbCommonView2_;
    EXPECT_EQ (strip1.PerformanceBtn_->tag, 1);
    EXPECT_EQ (strip2.PerformanceBtn_->tag, 3);
    for (auto* b : { strip2.TempoDisplayBtn_.get(), strip2.ControllerBtn_.get(), strip2.SlipBtn_.get(), strip2.CfxSettingBtn_.get() })
        EXPECT_EQ (b->tag, 2) << b->identifier;
    EXPECT_EQ (strip2.SlipBtn_->identifier, "SlipBtnL");

    auto& tempo = *screen.tempoPanel (2);
    const auto faderLength = [&] (double length, double base) {
        return shell::SizeCompatibility::RectMake_XY (57.0f, 55.0f, 20.0f, (float) length, { 103.0, base }, true, true).getHeight();
    };
    struct Case { std::int64_t type; double stripBase, fader, panelBase; bool bends; };
    for (const auto c : { Case { 1, 288, 178, 251, false }, Case { 3, 218, 119, 218, true }, Case { 0, 218, 119, 218, true } })
    {
        screen.ConnectDeviceType_ = c.type;
        strip2.resizeObject (c.type != 0, false);
        tempo.resizeObject (2);
        EXPECT_EQ (strip2.baseHeight (c.type != 0), c.stripBase) << c.type;
        EXPECT_NEAR (tempo.TempoSlider_->getBounds().getWidth(), faderLength (c.fader, c.panelBase), 0.01) << c.type;
        EXPECT_EQ (tempo.PitchBendPlus_->isHidden(), ! c.bends) << c.type;
        EXPECT_EQ (tempo.PitchBendMinus_->isHidden(), ! c.bends) << c.type;
    }
    // Without a controller the slip button sits at 160 of 218.
    EXPECT_EQ (strip2.SlipBtn_->getFrame().getY(),
               shell::SizeCompatibility::RectMake_XY (6.0f, 160.0f, 38.0f, 38.0f, { 50.0, 218.0 }, false, true).getY());
}

// A stored master tempo of deck 2 comes back on deck 2 only, with its
// selected icon; the tempo panel starts its deck at the ±10 % range.
TEST (DeckScreenStripLive, AStoredMasterTempoComesBackOnItsDeckOnly)
{
    ScreenRig r (-1, [] (platform::UserDefaults& d) {
        d.setBool (false, "DECK1_MASETR_TEMPO");
        d.setBool (true, "DECK2_MASETR_TEMPO");
    });
    auto& screen = *r.screen;
    r.rig.render (4);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return r.facade->getPlayer (1)->getState()->doesMasterTempoEnabled();
    }));
    EXPECT_FALSE (r.facade->getPlayer (0)->getState()->doesMasterTempoEnabled());
    EXPECT_TRUE (showsImage (screen.tempoPanel (2)->MTBtnView_->image, "icon_mastertempo_2slc"));
    EXPECT_TRUE (showsImage (screen.tempoPanel (1)->MTBtnView_->image, "icon_mastertempo_1nrm"));
    EXPECT_EQ (r.facade->getPlayer (0)->getTempoRange(), 10);
    EXPECT_EQ (screen.tempoPanel (1)->TempoRangeLabel_->getText(), platform::LocalizedString::get ("BasicTempo10"));
}

// The tempo fader runs from +1 at its top (the minus mark) to -1 at its
// bottom (the plus mark): at its top the deck plays its range slower (10 %:
// 108 BPM of 120); the panel and the strip show the deck's BPM.
TEST (DeckScreenStripLive, TheTempoFaderMovesTheDeck)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0);
    screen.DeckBtnVarious->btnTempoBpmDisplayDidPush (*screen.JogbCommonView1_->TempoDisplayBtn_);
    auto& tempo = *screen.tempoPanel (1);
    ASSERT_FALSE (tempo.isHidden());
    // A finger on the fader's thumb moves up past its top.
    auto& fader = *tempo.TempoSlider_;
    const auto centre = fader.convertPointTo (fader.getBounds().getCentre(), nullptr);
    const auto top = tempo.SliderView_->convertRectTo (tempo.SliderView_->getBounds(), nullptr).getY();
    r.window->touchBegan (0, centre);
    for (int step = 1; step <= 8; ++step)
    {
        r.window->touchMoved (0, { centre.x, centre.y - (centre.y - top + 40.0) * step / 8.0 });
        // A finger's pace: the screen's jog timer keeps the fader's history.
        testkit::pumpMessages (5);
        ui::Clock::shared().advance (0.03);
    }
    EXPECT_EQ (fader.getValue(), 1.0);
    r.window->touchEnded (0, { centre.x, top - 40.0 });
    auto* state = r.facade->getPlayer (0)->getState();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return std::abs (state->getOutputBpm (false) - 108.0f) < 0.05f;
    })) << state->getOutputBpm (false);
    ui::Clock::shared().advance (0.3);
    EXPECT_EQ (screen.JogbCommonView1_->BpmLabel_->getText(), screen.BpmText1_);
    EXPECT_EQ (tempo.BpmLabel_->getText(), screen.BpmText1_);
    EXPECT_TRUE (screen.BpmText1_.startsWith ("108")) << screen.BpmText1_;
}

// A press of a strip's performance button opens its deck's performance
// header where the deck's performance panels lie, showing its chooser, with
// the selected images; a second press (the fade over) closes it. The
// controller button does the same with the deck's two controller-mode
// panels, and the performance button while a compact-family controller is
// connected with the deck's compact-controller panel.
TEST (DeckScreenStripLive, ThePerformanceAndControllerButtonsOpenAndCloseTheirPanels)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& strip2 = *screen.JogbCommonView2_;
    const auto press = [&] (ui::View& button) {
        const auto centre = button.convertPointTo (button.getBounds().getCentre(), nullptr);
        r.window->touchBegan (0, centre);
        r.window->touchEnded (0, centre);
    };
    const auto looks = [] (ui::Button& button, ui::ImageView& icon, const char* buttonImage, const char* iconImage) {
        return showsImage (button.currentBackgroundImage(), buttonImage) && showsImage (icon.image, iconImage);
    };
    ASSERT_TRUE (looks (*strip2.PerformanceBtn_, *strip2.PerformanceView_, "btn_round38_1nrm.png", "icon_performance2_1nrm.png"));
    auto* header = screen.performanceHeader (2);
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->superview(), nullptr);

    press (*strip2.PerformanceBtn_);
    EXPECT_TRUE (screen.PerformanceViewDisp2_);
    EXPECT_FALSE (screen.PerformanceViewDisp1_);
    EXPECT_EQ (header->superview(), screen.getView());
    EXPECT_TRUE (header->PullDwonListOpen_);
    EXPECT_EQ (header->getFrame(), screen.performancePanelPlace (2));
    EXPECT_TRUE (looks (*strip2.PerformanceBtn_, *strip2.PerformanceView_, "btn_round38_2slc.png", "icon_performance2_2slc.png"));
    ui::Clock::shared().advance (0.25);
    press (*strip2.PerformanceBtn_);
    EXPECT_FALSE (screen.PerformanceViewDisp2_);
    ui::Clock::shared().advance (0.25);
    EXPECT_EQ (header->superview(), nullptr);
    EXPECT_TRUE (looks (*strip2.PerformanceBtn_, *strip2.PerformanceView_, "btn_round38_1nrm.png", "icon_performance2_1nrm.png"));

    auto& strip1 = *screen.JogbCommonView1_;
    auto* tiko = screen.tikoPanel (1);
    ASSERT_NE (tiko, nullptr);
    // A compact-family controller places the controller button; the
    // controller-mode panels stand in as plain views.
    screen.ConnectDeviceType_ = 1;
    strip1.resizeObject (true, false);
    strip1.ControllerBtn_->setHidden (false);
    for (auto* holder : { &screen.JogWbView1_, &screen.JogWcView1_ })
    {
        *holder = std::make_shared<ui::View> (ui::Rect (100.0, 100.0, 200.0, 100.0));
        (*holder)->setHidden (true);
        screen.getView()->addSubview (*holder);
    }
    press (*strip1.ControllerBtn_);
    EXPECT_FALSE (screen.JogWbView1_->isHidden());
    EXPECT_FALSE (screen.JogWcView1_->isHidden());
    ui::Clock::shared().advance (0.25);
    EXPECT_EQ (screen.JogWbView1_->getAlpha(), 1.0);
    EXPECT_EQ (tiko->superview(), nullptr);
    EXPECT_TRUE (looks (*strip1.ControllerBtn_, *strip1.ControllerView_, "btn_round38_2slc.png", "icon_tiko1_2slc.png"));
    press (*strip1.ControllerBtn_);
    ui::Clock::shared().advance (0.25);
    EXPECT_TRUE (screen.JogWbView1_->isHidden());
    EXPECT_TRUE (screen.JogWcView1_->isHidden());
    EXPECT_TRUE (looks (*strip1.ControllerBtn_, *strip1.ControllerView_, "btn_round38_1nrm.png", "icon_tiko1_1nrm.png"));

    screen.TikoConnect_ = true;
    press (*strip1.PerformanceBtn_);
    EXPECT_EQ (tiko->superview(), screen.getView());
    EXPECT_TRUE (screen.PerformanceViewDisp1_);
    ui::Clock::shared().advance (0.25);
    EXPECT_EQ (tiko->getAlpha(), 1.0);
    EXPECT_TRUE (looks (*strip1.PerformanceBtn_, *strip1.PerformanceView_, "btn_round38_2slc.png", "icon_performance1_2slc.png"));
    press (*strip1.PerformanceBtn_);
    EXPECT_FALSE (screen.PerformanceViewDisp1_);
    ui::Clock::shared().advance (0.25);
    EXPECT_EQ (tiko->superview(), nullptr);
    EXPECT_TRUE (looks (*strip1.PerformanceBtn_, *strip1.PerformanceView_, "btn_round38_1nrm.png", "icon_performance1_1nrm.png"));
}

// TAP counts a touch from the input event's own time, not from the frame in
// which the screen handles it: touches stamped 0.5 s apart but handled in one
// frame make 120 BPM.
TEST (DeckScreenBpmLive, ATapCountsFromItsTouchsOwnTime)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.loadWithGrid (0, 7, 100.0);
    ASSERT_EQ (gridBpm (r, 0), 10000);
    auto& panel = *screen.BpmEditView1_;
    panel.setHidden (false);
    screen.DeckBtnCommon->btnEnable (*panel.Tap_);
    auto& tap = *panel.Tap_;
    const auto centre = tap.convertPointTo (tap.getBounds().getCentre(), nullptr);
    const double start = ui::Clock::shared().now();
    for (int i = 0; i < 4; ++i)
    {
        r.window->touchBegan (0, centre, start + 0.5 * i);
        r.window->touchEnded (0, centre, start + 0.5 * i + 0.05);
    }
    EXPECT_EQ (gridBpm (r, 0), 12000);
}

namespace
{
// Notes each finished analysis; added after the decks' players, it hears a
// report just before them, in the same delivery.
struct FinishedAnalyses : analyzer::AnalyzerListener
{
    FinishedAnalyses() { analyzer::AnalyzerCallback::getInstance().addListener (this); }
    ~FinishedAnalyses() override { analyzer::AnalyzerCallback::getInstance().removeListener (this); }
    void completeAnalyze (const AudioID& id, const juce::String&) override { finished.push_back (id); }
    std::vector<AudioID> finished;
};
} // namespace

// A track loaded at 100 BPM and tapped to 120 keeps 120 through the song
// structure's re-analysis 10 s later (the library's real analysis) and
// through a reload: the edited grid is the track's, not the one it came
// with.
TEST (DeckScreenBpmLive, ATappedBpmOutlivesTheReanalysisAndAReload)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& clock = ui::Clock::shared();
    // The library and its analysis thread, as the application starts them.
    platform::createAppDirectory (platform::appDirDatabase);
    platform::createAppDirectory (platform::appDirFiles);
    auto* library = db::DatabaseIF::getInstance();
    ASSERT_NE (library, nullptr);
    library->start();
    r.loadWithGrid (0, 7, 100.0);
    auto id = djplay::TrackTable::identityOf (juce::String (r.track));
    id.audioType = 7;
    ASSERT_EQ (gridBpm (r, 0), 10000);
    FinishedAnalyses analyses;
    auto& tap = *screen.BpmEditView1_->Tap_;
    for (int i = 0; i < 4; ++i)
    {
        tap.sendActions (ui::Control::touchDown);
        clock.advance (0.5);
    }
    ASSERT_EQ (gridBpm (r, 0), 12000);
    auto* state = r.facade->getPlayer (0)->getState();
    const auto deckSays120 = [&] {
        r.rig.render (2);
        return std::abs (state->getPlainBpm (false) - 120.0f) < 0.01f;
    };
    EXPECT_TRUE (testkit::pumpMessagesUntil (deckSays120));

    clock.advance (9.0);
    EXPECT_TRUE (analyses.finished.empty());
    clock.advance (1.0);
    // The analysis runs on the library's workers: its end is awaited.
    ASSERT_TRUE (testkit::pumpMessagesUntil (
        [&] { return std::any_of (analyses.finished.begin(), analyses.finished.end(), [&] (const AudioID& a) { return a.sameTrack (id); }); },
        300000));
    EXPECT_EQ (gridBpm (r, 0), 12000);
    EXPECT_TRUE (testkit::pumpMessagesUntil (deckSays120)) << state->getPlainBpm (false);
    clock.advance (0.3);
    EXPECT_EQ (screen.BpmText1_, "120.0");

    r.load (0, id);
    EXPECT_EQ (gridBpm (r, 0), 12000);
    EXPECT_TRUE (testkit::pumpMessagesUntil (deckSays120)) << state->getPlainBpm (false);
}

// Choosing NOISE for deck 2 in its chooser stores 3, names it on deck 2's
// strip and selects colour effect 3 on deck 2's component; an answer
// outside the five changes and stores nothing.
TEST (DeckScreenCfxLive, AChosenColourEffectIsAppliedNamedAndKept)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& strip = *screen.JogbCommonView2_;
    EXPECT_EQ (strip.CfxSettingLabel_->getText(), platform::LocalizedString::get ("CFXFilter"));
    strip.CfxSettingBtn_->sendActions (ui::Control::touchDown);
    auto* shown = dynamic_cast<ui::NavigationController*> (screen.presentedViewController());
    ASSERT_NE (shown, nullptr);
    auto* chooser = dynamic_cast<deck::PerformancePopupFxXyTableViewController*> (shown->topViewController());
    ASSERT_NE (chooser, nullptr);
    chooser->view();
    ASSERT_EQ (chooser->list().size(), 5);
    EXPECT_EQ (chooser->Tag_, 4);
    chooser->tapRow (3);
    ui::Clock::shared().advance (1.0);
    EXPECT_EQ (screen.presentedViewController(), nullptr);

    auto& defaults = platform::UserDefaults::standard();
    EXPECT_EQ (defaults.integerForKey ("DECK2_XY_CFX"), 3);
    EXPECT_EQ (defaults.integerForKey ("DECK1_XY_CFX"), 0);
    EXPECT_EQ (strip.CfxSettingLabel_->getText(), platform::LocalizedString::get ("FXNoise"));
    EXPECT_EQ (screen.XyPadCfx2_, 3);
    auto* component = r.facade->getUiManager().getEffecter()->getColourComp (1);
    ASSERT_NE (component, nullptr);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (1);
        return component->getCurrentEffect() == 3;
    })) << component->getCurrentEffect();

    for (const int wrong : { 5, -1, 9 })
    {
        juce::NamedValueSet info;
        info.set ("deck", 2);
        info.set ("title", wrong);
        platform::NotificationCenter::defaultCenter().post ("updateCfxBtn", nullptr, info);
        EXPECT_EQ (defaults.integerForKey ("DECK2_XY_CFX"), 3) << wrong;
        EXPECT_EQ (strip.CfxSettingLabel_->getText(), platform::LocalizedString::get ("FXNoise")) << wrong;
    }
}

//==============================================================================
// The engine's cue, loop and hot-cue reports as marks on the overviews and
// the zoom views, and the control reports the deck strips follow.

namespace
{
// The overview x of a time on the 450-point overview of deck 1's 35 s track.
int overviewXOf (int ms)
{
    return DeckStateFormat::overviewX (ms, kTrackMs, 1334.0);
}

// Every name posted while it lives, in order.
struct PostedNames
{
    explicit PostedNames (std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            platform::NotificationCenter::defaultCenter().addObserver (this, name, nullptr, [this] (const platform::Notification& n) {
                posted.push_back (n.name);
            });
    }
    ~PostedNames() { platform::NotificationCenter::defaultCenter().removeObserver (this); }
    std::vector<juce::String> posted;
};
} // namespace

TEST (DeckScreenCueMarksLive, LoopReportsWashTheOverviewWithinItsWidthAndAlwaysReachTheZoomViews)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    auto& overview = *screen.LoudView1_;
    auto& loop = *overview.LoopView_;
    ASSERT_EQ (overview.width(), 450.0);
    const auto zoomViews = [&] {
        std::vector<waveform::WaveZoomTwinView*> views { screen.zoomWaves.JogZoomTwinView_.get() };
        if (auto& horizontal = screen.zoomWaves.HorizontalWaveView_)
            views.push_back (horizontal->ZoomTwinView_.get());
        return views;
    };
    ASSERT_NE (zoomViews().front(), nullptr);

    struct Case
    {
        int in, out;
        bool active, shown;
        int x, width;
    };
    const Case cases[] = {
        { 5000, 9000, true, true, overviewXOf (5000), overviewXOf (9000) - overviewXOf (5000) },
        { 5000, 9000, false, true, overviewXOf (5000), overviewXOf (9000) - overviewXOf (5000) }, // recoloured in place
        { 9000, 5000, true, false, 0, 0 },                                                    // out left of in
        { 5000, kTrackMs + 2000, true, false, 0, 0 },                                         // out past the width
        { 7000, 7000, true, true, overviewXOf (7000), 0 },                                    // zero width
    };
    for (const auto& c : cases)
    {
        screen.updateLoopPoint (0, c.in, c.out, kTrackMs, c.active, 3, 4);
        EXPECT_EQ (loop.isHidden(), ! c.shown) << c.in << ".." << c.out;
        if (c.shown)
        {
            EXPECT_EQ (loop.x(), c.x);
            EXPECT_EQ (loop.width(), c.width);
            EXPECT_EQ (loop.getBackgroundColour(), c.active ? juce::Colour::fromFloatRGBA (1.0f, 163.0f / 255.0f, 0.0f, 0.3f)
                                                            : juce::Colour::fromFloatRGBA (1.0f, 1.0f, 1.0f, 0.2f));
        }
        for (auto* view : zoomViews())
        {
            EXPECT_EQ (view->decks[0].LoopInTime, c.in);
            EXPECT_EQ (view->decks[0].LoopOutTime, c.out);
            EXPECT_EQ (view->decks[0].LoopActive, c.active);
            EXPECT_EQ (view->decks[1].LoopInTime, -1);
        }
        EXPECT_EQ (screen.LoopNumerator1_, 3);
        EXPECT_EQ (screen.LoopDenominator1_, 4);
        EXPECT_EQ (screen.LoopInTime1_, c.in);
        EXPECT_EQ (screen.LoopOutTime1_, c.out);
    }
    // Without a track nothing is placed: deck 2's wash stays hidden.
    screen.updateLoopPoint (1, 0, 0, 0, true, 1, 1);
    EXPECT_TRUE (screen.LoudView2_->LoopView_->isHidden());
    EXPECT_EQ (zoomViews().front()->decks[1].LoopOutTime, 0);
}

TEST (DeckScreenCueMarksLive, CueAndPhraseMarkersSitOnePointLeftOfTheirCentre)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    auto& cue = *screen.LoudView1_->WaveLoudCueMarker_;
    auto* zoom = screen.zoomWaves.JogZoomTwinView_.get();
    ASSERT_NE (zoom, nullptr);

    screen.updateCurrentCuePoint (0, 5000, -1, kTrackMs);
    EXPECT_FALSE (cue.isHidden());
    EXPECT_EQ (cue.x(), overviewXOf (5000) - 1 - cue.width() / 2.0);
    EXPECT_EQ (zoom->decks[0].CueInTime, 5000);
    // A cue of -1 changes nothing anywhere.
    screen.updateCurrentCuePoint (0, -1, -1, kTrackMs);
    EXPECT_EQ (cue.x(), overviewXOf (5000) - 1 - cue.width() / 2.0);
    EXPECT_EQ (zoom->decks[0].CueInTime, 5000);
    // Past the width: the marker stays, the zoom views move.
    screen.updateCurrentCuePoint (0, kTrackMs + 5000, -1, kTrackMs);
    EXPECT_EQ (cue.x(), overviewXOf (5000) - 1 - cue.width() / 2.0);
    EXPECT_FALSE (cue.isHidden());
    EXPECT_EQ (zoom->decks[0].CueInTime, kTrackMs + 5000);
    // No track: no division, the marker stays hidden.
    screen.updateCurrentCuePoint (1, 0, -1, 0);
    EXPECT_TRUE (screen.LoudView2_->WaveLoudCueMarker_->isHidden());
    EXPECT_EQ (zoom->decks[1].CueInTime, 0);

    // Phrase: moved but hidden with phrase display off, shown with it on; past
    // the width that deck's marker alone is hidden.
    auto& phrase = *screen.LoudView1_->WaveLoudPhraseMarker_;
    auto& otherPhrase = *screen.LoudView2_->WaveLoudPhraseMarker_;
    screen.isDisplayPhrase1_ = false;
    deck::DeckDJSystemUpdateCUE::updatePhrasePoint (screen, 0, 10000);
    EXPECT_EQ (phrase.x(), overviewXOf (10000) - 1 - phrase.width() / 2.0);
    EXPECT_TRUE (phrase.isHidden());
    screen.isDisplayPhrase1_ = true;
    deck::DeckDJSystemUpdateCUE::updatePhrasePoint (screen, 0, 12000);
    EXPECT_EQ (phrase.x(), overviewXOf (12000) - 1 - phrase.width() / 2.0);
    EXPECT_FALSE (phrase.isHidden());
    otherPhrase.setHidden (false);
    deck::DeckDJSystemUpdateCUE::updatePhrasePoint (screen, 0, kTrackMs + 1000);
    EXPECT_TRUE (phrase.isHidden());
    EXPECT_FALSE (otherPhrase.isHidden());
    deck::DeckDJSystemUpdateCUE::updatePhrasePoint (screen, 0, -1);
    EXPECT_TRUE (phrase.isHidden());
}

TEST (DeckScreenCueMarksLive, HotCueReportsPlaceTheirLettersAndStatesAndNumbersPastHChangeNothing)
{
    ScreenRig r;
    auto& screen = *r.screen;
    r.load (0, { 1, 77, 0 });
    auto& overview = *screen.LoudView1_;
    auto* zoom = screen.zoomWaves.JogZoomTwinView_.get();
    ASSERT_NE (zoom, nullptr);
    auto& state = screen.zoomWaves.HotCueOn;

    struct Case
    {
        int number, in, out;
        bool cueShown, loopShown;
        int state;
    };
    const Case cases[] = {
        { 0, 5000, 0, true, false, 1 },              // hot cue A
        { 0, 5000, 9000, true, true, 2 },            // hot loop A: the cue letter stays
        { 0, -1, -1, false, false, 0 },              // cleared: both hidden
        { 7, 20000, 0, true, false, 1 },             // H
        { 7, kTrackMs + 5000, 0, false, false, 1 },  // past the width: hidden, state kept
    };
    for (const auto& c : cases)
    {
        const auto n = (size_t) c.number;
        screen.updateHotCue (0, c.number, c.in, c.out, 21);
        auto& cueLetter = *overview.HotCueStringViews_[n];
        auto& loopLetter = *overview.HotCueLoopStringViews_[n];
        EXPECT_EQ (cueLetter.isHidden(), ! c.cueShown) << c.number << " " << c.in << " " << c.out;
        EXPECT_EQ (loopLetter.isHidden(), ! c.loopShown) << c.number << " " << c.in << " " << c.out;
        if (c.cueShown)
        {
            EXPECT_EQ (cueLetter.x(), overviewXOf (c.in) - cueLetter.width() / 2.0);
        }
        if (c.loopShown)
        {
            EXPECT_EQ (loopLetter.x(), overviewXOf (c.in) - loopLetter.width() / 2.0);
        }
        EXPECT_EQ (state[0][n], c.state);
        EXPECT_EQ (zoom->decks[0].HotCueInTime[n], c.in);
        EXPECT_EQ (zoom->decks[0].HotCueOutTime[n], c.out);
    }
    EXPECT_EQ (overview.HotCueStringViews_[0]->attrColor, juce::Colour (255, 11, 0));

    // Numbers outside A..H and decks with no track.
    const auto before = state;
    const auto zoomBefore = zoom->decks;
    for (int number : { 8, 9, -1, 1000, std::numeric_limits<int>::min() })
        screen.updateHotCue (0, number, 3000, 0, 21);
    EXPECT_EQ (state, before);
    EXPECT_EQ (zoom->decks[0].HotCueInTime, zoomBefore[0].HotCueInTime);
    for (auto& letter : overview.HotCueStringViews_)
        EXPECT_NE (letter->x(), overviewXOf (3000) - letter->width() / 2.0);
    screen.updateHotCue (1, 2, 0, 0, 21);
    EXPECT_TRUE (screen.LoudView2_->HotCueStringViews_[2]->isHidden());
    EXPECT_EQ (state[1][2], 1);
}

// The transition chooser over the live engine: a fresh installation shows
// "FILTER MIX" (10) on the transition button and has it selected in the
// engine; a choice on the chooser selects it, stores its name and closes,
// and the next opening marks it; a stored name that is not in the table
// applies 10 and stores its name back.
TEST (DeckScreenTransitionChooserLive, FreshChosenAndUnknownStoredEffects)
{
    ScreenRig r;
    auto& screen = *r.screen;
    auto& transition = *r.facade->getUiManager().getTransition();
    auto& defaults = platform::UserDefaults::standard();
    auto& button = *screen.centrePanel()->TransitionBtn_;
    using Chooser = deck::TransitionFxViewController;
    EXPECT_EQ (button.currentTitle(), "FILTER MIX");
    EXPECT_EQ (transition.getSelectedType(), 10);
    EXPECT_EQ (defaults.stringForKey (Chooser::kSavedEffectKey), "FILTER MIX");

    // The buttons marked on an open chooser.
    const auto marked = [&] (Chooser& chooser) {
        std::vector<int> selected;
        for (const auto& b : chooser.tfxBtns)
            if (b->isSelected())
                selected.push_back (b->tag);
        return selected;
    };
    const auto open = [&] {
        auto navigation = Chooser::presentChooser (screen);
        ui::Clock::shared().advance (1.0);
        r.window->layoutIfNeeded();
        return navigation;
    };
    {
        auto navigation = open();
        ASSERT_NE (navigation, nullptr);
        auto& chooser = dynamic_cast<Chooser&> (*navigation->viewControllers().front());
        ASSERT_EQ (chooser.tfxBtns.size(), 11u);
        EXPECT_EQ (marked (chooser), std::vector<int> { 10 });
        chooser.effectBtnTap (*chooser.tfxBtns[7]);
        ui::Clock::shared().advance (1.0);
        EXPECT_EQ (screen.presentedViewController(), nullptr);
    }
    EXPECT_EQ (button.currentTitle(), "ECHO SPIN CUT IN");
    EXPECT_EQ (transition.getSelectedType(), 7);
    EXPECT_EQ (defaults.stringForKey (Chooser::kSavedEffectKey), "ECHO SPIN CUT IN");
    {
        auto navigation = open();
        ASSERT_NE (navigation, nullptr);
        auto& chooser = dynamic_cast<Chooser&> (*navigation->viewControllers().front());
        EXPECT_EQ (marked (chooser), std::vector<int> { 7 });
        chooser.closePopup();
        ui::Clock::shared().advance (1.0);
        EXPECT_EQ (screen.presentedViewController(), nullptr);
    }
    EXPECT_EQ (transition.getSelectedType(), 7);

    for (const char* stored : { "NO SUCH FX", "", "filter mix" })
    {
        SCOPED_TRACE (stored);
        Chooser::chgEffect (screen, 3);
        defaults.setObject (stored, Chooser::kSavedEffectKey);
        Chooser::applySavedEffect (screen);
        EXPECT_EQ (button.currentTitle(), "FILTER MIX");
        EXPECT_EQ (transition.getSelectedType(), 10);
        EXPECT_EQ (defaults.stringForKey (Chooser::kSavedEffectKey), "FILTER MIX");
    }
}

// The tutorial hears a channel fader, an isolator band or a colour-effect
// knob before "EqUpdateSlider" goes out, a tempo slider or the crossfader
// once the screen shows the new position; trims and the headphone mix are
// not its.
TEST (DeckScreenControlReportsLive, TheTutorialHearsItsControlsInTheirOrder)
{
    ScreenRig r;
    auto& screen = *r.screen;
    using Gui = deck::DeckDJSystemUpdateGUI;
    PostedNames heard { "EqUpdateSlider", "DeviceNotificationMasterHPRatioChanged" };
    struct Tutorial : deck::JogMainViewController::TutorialInput
    {
        void setCtrlValUpd (int id, float) override
        {
            auto& fader = *screen->centrePanel()->CrossFader_;
            heard->push_back ("tutorial " + juce::String (id) + (id == Gui::kCrossFader ? " at " + juce::String (fader.getValue(), 2) : juce::String()));
        }
        void padPressed (int, int) override {}
        deck::JogMainViewController* screen = nullptr;
        std::vector<juce::String>* heard = nullptr;
    };
    auto tutorial = std::make_shared<Tutorial>();
    tutorial->screen = &screen;
    tutorial->heard = &heard.posted;
    const auto kept = std::exchange (screen.tutorialHelper_, tutorial);
    for (const int id : { 5, 12, 3, 4, 16, 17, 15, 2, 0 })
        screen.updateSliderPos (id, 0.75f);
    screen.tutorialHelper_ = kept;
    EXPECT_EQ (heard.posted, (std::vector<juce::String> { "tutorial 5", "EqUpdateSlider", "tutorial 12", "EqUpdateSlider", "EqUpdateSlider",
                                                           "EqUpdateSlider", "tutorial 16", "tutorial 17", "DeviceNotificationMasterHPRatioChanged",
                                                           "tutorial 2 at 0.75", "tutorial 0" }));
}

TEST (DeckScreenControlReportsLive, ColourEffectKnobsSamplerPadsAndPressesFollowTheirTables)
{
    ScreenRig r;
    auto& screen = *r.screen;
    using Gui = deck::DeckDJSystemUpdateGUI;
    auto& strip1 = *screen.JogbCommonView1_;
    auto& strip2 = *screen.JogbCommonView2_;
    const juce::Colour grey (112, 112, 112), lit (103, 92, 255);

    screen.updateSliderPos (Gui::kColourFxDeck1, 0.01f);
    EXPECT_EQ (strip1.CfxSettingLabel_->getTextColour(), lit);
    EXPECT_TRUE (showsImage (*strip1.CfxSettingBtn_, "btn_cfx_2slc"));
    EXPECT_EQ (strip2.CfxSettingLabel_->getTextColour(), grey);
    screen.updateSliderPos (Gui::kColourFxDeck2, -1.0f);
    EXPECT_EQ (strip2.CfxSettingLabel_->getTextColour(), lit);
    screen.updateSliderPos (Gui::kColourFxDeck1, 0.0f);
    EXPECT_EQ (strip1.CfxSettingLabel_->getTextColour(), grey);
    EXPECT_TRUE (showsImage (*strip1.CfxSettingBtn_, "btn_cfx_1nrm"));
    EXPECT_EQ (strip2.CfxSettingLabel_->getTextColour(), lit);

    // Types outside the table change nothing and post nothing.
    {
        PostedNames posted { "EqUpdateSlider", "DeviceNotificationMasterHPRatioChanged" };
        for (int type : { 13, 14, 18, -1, 1000, std::numeric_limits<int>::max() })
            screen.updateSliderPos (type, 0.5f);
        EXPECT_TRUE (posted.posted.empty());
        EXPECT_EQ (strip1.CfxSettingLabel_->getTextColour(), grey);
        EXPECT_EQ (strip2.CfxSettingLabel_->getTextColour(), lit);
    }

    // Sampler pads 23..30 are pads 1..8 of the reported deck.
    screen.updateDeckButtonState (0, 23, 1);
    screen.updateDeckButtonState (7, 30, 1);
    EXPECT_EQ (screen.SamplerPadState_[0][0], 1);
    EXPECT_EQ (screen.SamplerPadState_[1][7], 1);
    screen.updateDeckButtonState (0, 23, 0);
    EXPECT_EQ (screen.SamplerPadState_[0][0], 0);
    const auto pads = screen.SamplerPadState_;
    for (int id : { 22, 32, -1, 1000, std::numeric_limits<int>::min() })
        screen.updateDeckButtonState (0, id, 1);
    EXPECT_EQ (screen.SamplerPadState_, pads);

    // Presses post their lessons; releases and other ids nothing.
    PostedNames lessons { "NotificationPlay_1", "NotificationPlay_2", "NotificationSync_2", "NotificationHeadCue_2" };
    screen.updateDeckButtonPressed (0, Gui::kPlay, false);
    screen.updateDeckButtonPressed (0, Gui::kBeatSync, true);
    screen.updateDeckButtonPressed (1, 23, true);
    screen.updateDeckButtonPressed (0, Gui::kPlay, true);
    screen.updateDeckButtonPressed (1, Gui::kBeatSync, true);
    screen.updateDeckButtonPressed (1, Gui::kHeadphoneCue, true);
    screen.updateDeckButtonPressed (1, Gui::kPlay, true);
    EXPECT_EQ (lessons.posted, (std::vector<juce::String> { "NotificationPlay_1", "NotificationSync_2", "NotificationHeadCue_2", "NotificationPlay_2" }));
}
