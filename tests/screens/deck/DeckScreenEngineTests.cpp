// The deck screen over the real bridge and engine (the offline output
// device): what its timers show of a loaded deck, and the analysis results
// it takes. One engine and one screen per process.

#include "app/DjEngineIF.h"
#include "app/EngineTestRig.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/DeckStateFormat.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/waveform/views/WaveLoudView.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

using deck::DeckStateFormat;
using deck::JogMainViewController;

namespace
{
constexpr int kTrackMs = 35000;

struct ScreenRig
{
    ScreenRig() : rig (256, true, true)
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        facade = std::make_unique<djplay::DJSystemFunction> (*djengine::DjEngineIF::getInstance());
        screen = JogMainViewController::sharedInstance();
        screen->setDJSystemFunction_ (facade.get());
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
        window->setRootViewController (screen);
        window->makeKey();
        std::vector<float> tone ((size_t) (44100 * kTrackMs / 1000));
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / 44100.0);
        track = rig.writeTrack ("tone.wav", tone);
    }
    ~ScreenRig()
    {
        window->setRootViewController (nullptr);
        screen->setDJSystemFunction_ (nullptr);
        facade.reset();
        platform::UserDefaults::setStandardFile ({});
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
