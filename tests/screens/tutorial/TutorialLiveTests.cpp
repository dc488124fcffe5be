// The lessons over the live deck screen, the real bridge and engine on the
// offline output device: what a lesson leaves audible (the mix handed to
// deck 2, deck 2 on the headphone pair of the split output, the 1/4-beat
// loop's period), a lesson played through the entry controller on the
// loopback MIDI back-end (its moves pass the allow-list or are dropped by
// it), and the entry controller's pad-mode strip against the lessons' pad
// mode step. One engine per process; the clock manual.
//
// The library holds no demo tracks here: the tests load tracks of their own
// (tones, a click track) on the decks, and where a lesson's demo load shows
// its failure panel they go on with deck 1's play step, as the loader would.

#include "app/EngineTestRig.h"
#include "screens/deck/DeckScreenLiveSupport.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/TrackTable.h"
#include "Source/DJSystemFunction/UI/djplay_MixerControlComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/ComLib/DB/main/Demo/DemoTracks.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Platform/Foundation/AppDirectory.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/Midi/LoopbackMidi.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceMidi.h"
#include "Source/controller/DeviceServer.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/screens/deck/PerformanceLoopView.h"
#include "Source/screens/shell/CommonDefinition.h"
#include "Source/screens/tutorial/TutorialView.h"
#include "Source/screens/tutorial/Tutorialhelper.h"
#include "Source/settings/PreferenceManager.h"

#include "support/MessageThread.h"

#include <gtest/gtest.h>

#include <cmath>

using tutorial::TutorialView;

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 256;
constexpr double kDeck1Hz = 300.0, kDeck2Hz = 700.0;

std::vector<float> tone (double hz, double seconds)
{
    std::vector<float> x ((size_t) (kRate * seconds));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / kRate);
    return x;
}

// A click on every beat over a bed of noise (no two stretches of it alike).
std::vector<float> clickTrack (double bpm, double seconds)
{
    std::vector<float> x ((size_t) (kRate * seconds));
    juce::Random noise (7);
    for (auto& s : x)
        s = 0.15f * (noise.nextFloat() * 2.0f - 1.0f);
    const double beat = 60.0 / bpm * kRate;
    for (double at = 0.0; at < (double) x.size(); at += beat)
        for (int i = 0; i < 90 && (size_t) at + (size_t) i < x.size(); ++i)
            x[(size_t) at + (size_t) i] += 0.8f * std::exp (-i / 20.0f);
    return x;
}

// Amplitude of a tone, Hann-windowed over 0.1 s windows and averaged (a
// beat sync's small tempo nudge stays inside the window's main lobe).
double amplitudeOf (const std::vector<float>& x, double hz)
{
    const size_t n = (size_t) (kRate / 10.0);
    double sum = 0.0;
    int windows = 0;
    for (size_t start = 0; start + n <= x.size(); start += n, ++windows)
    {
        double re = 0.0, im = 0.0, weights = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double w = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / (double) n);
            const double phase = 2.0 * juce::MathConstants<double>::pi * hz * (double) i / kRate;
            re += w * x[start + i] * std::cos (phase);
            im += w * x[start + i] * std::sin (phase);
            weights += w;
        }
        sum += 2.0 * std::sqrt (re * re + im * im) / weights;
    }
    return windows > 0 ? sum / windows : 0.0;
}

double dB (double amplitude)
{
    return 20.0 * std::log10 (std::max (amplitude, 1.0e-9));
}

// The lag (within a quarter of `expected`) at which the signal is most like
// itself, and how alike (normalised correlation).
std::pair<int, double> periodOf (const std::vector<float>& x, int expected)
{
    const int span = std::min ((int) x.size() - 2 * expected, 4 * expected);
    int best = 0;
    double bestScore = -1.0;
    for (int lag = expected * 3 / 4; lag <= expected * 5 / 4; ++lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (int i = 0; i < span; ++i)
        {
            const double a = x[(size_t) i], b = x[(size_t) (i + lag)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        const double score = xx > 0.0 && yy > 0.0 ? xy / std::sqrt (xx * yy) : 0.0;
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return { best, bestScore };
}

struct LiveTutorial : ::testing::Test
{
    LiveTutorial()
    {
        platform::UserDefaults::setStandardFile (rig.folder.file ("defaults.json"));
        platform::UserDefaults::standard().setObject (juce::String ("1.0"), "TUTORIAL_END_VER"); // not a first run
        platform::DocumentsFolder::set (rig.folder.get().getChildFile ("Documents").getFullPathName());
        // An empty library of the test's own (a test may install the demo
        // tracks in it).
        platform::createAppDirectory (platform::appDirDatabase);
        auto backend = std::make_unique<platform::LoopbackMidi>();
        midi = backend.get();
        platform::MidiBackend::set (std::move (backend));
        registry.initialize();
        // The test polls itself.
        djplay::DeviceServer::getInstance().switchPolling (true);
        djplay::DeviceServer::getInstance().switchPolling (false);
        decktest::showLiveScreen (facade, screen, window);
        facade->getCallBack().setDelegate (screen.get());
        window->layoutIfNeeded();
    }
    ~LiveTutorial() override
    {
        if (auto open = std::dynamic_pointer_cast<TutorialView> (screen->tutorialView_))
            open->TutorialEnd (true);
        filter.setActive (false);
        filter.clearFilters();
        decktest::closeLiveScreen (facade, screen, window);
        registry.shutDownDevices();
        testkit::pumpMessages (10);
        djplay::DeviceServer::deleteInstance();
        PreferenceManager::sharedManager().resetToDefaults();
        platform::DocumentsFolder::set ({});
        platform::UserDefaults::setStandardFile ({});
    }

    // A track of the test's own on a deck (0 or 1), with a steady grid.
    void load (int deck, const std::vector<float>& audio, double bpm)
    {
        const auto path = juce::String (rig.writeTrack ("deck" + std::to_string (deck) + ".wav", audio));
        auto id = djplay::TrackTable::identityOf (path);
        facade->getTrackTable().registerTrack (
            id, { path, {}, djplay::TrackTable::steadyGrid (bpm, 0.0, (int) ((double) audio.size() / kRate * bpm / 60.0)) });
        ASSERT_EQ (facade->selectSongReflect (deck, id, path, 1), 0);
        auto* state = facade->getPlayer (deck)->getState();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return (state->getPlayMode() & vqxfrm::IDjPlayerState::kTrackLoaded) != 0;
        }));
        screen->notifyUpdateBeatGrid (deck);
        settle();
    }
    bool loaded (int deck)
    {
        return (facade->getPlayer (deck)->getState()->getPlayMode() & vqxfrm::IDjPlayerState::kTrackLoaded) != 0;
    }
    bool playing (int deck)
    {
        return (facade->getPlayer (deck)->getState()->getPlayMode() & vqxfrm::IDjPlayerState::kPlaying) != 0;
    }
    // Everything posted to the message thread so far has run, and what that
    // posted in turn (the controller's messages reach the screens through
    // the message queue once the back-end has delivered them and the
    // connection has decoded them).
    void drain()
    {
        if (auto* connection = registry.getDeviceMidi ("KZT-410"))
        {
            ASSERT_TRUE (testkit::pumpMessagesUntil ([connection] { return connection->isInputSettled(); }));
        }
        for (int round = 0; round < 2; ++round)
        {
            bool reached = false;
            juce::MessageManager::callAsync ([&reached] { reached = true; });
            ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return reached; }));
        }
    }
    // The screens' timers and the engine's answers catch up.
    void settle (double seconds = 0.3)
    {
        drain();
        for (int i = 0; i < (int) (seconds * 10.0); ++i)
        {
            rig.render (17); // ~0.1 s
            ui::Clock::shared().advance (0.1);
        }
        drain();
        window->layoutIfNeeded();
    }
    // A tap, or a drag to the right, on a target of the deck screen, through
    // the window (and the tutorial's hole over it).
    void touch (const char* name, bool dragRight = false)
    {
        window->layoutIfNeeded();
        const auto r = shell::CommonDefinition::getRectTargetSearch (name);
        ASSERT_FALSE (r.isEmpty()) << name;
        window->touchBegan (0, r.getCentre());
        if (dragRight)
            for (int i = 1; i <= 8; ++i)
            {
                ui::Clock::shared().advance (ui::Clock::frameInterval);
                window->touchMoved (0, { r.getCentreX() + r.getWidth() * i / 8.0, r.getCentreY() });
            }
        window->touchEnded (0, dragRight ? ui::Point (r.getRight() + r.getWidth() / 2.0, r.getCentreY()) : r.getCentre());
        settle();
    }
    void next (TutorialView& view)
    {
        ASSERT_NE (view.nextBtn, nullptr);
        ASSERT_FALSE (view.nextBtn->isHidden());
        view.nextBtn->sendActions (ui::Control::touchUpInside);
        settle();
    }
    // The viewing lesson opened from the menu, the headphones confirmed,
    // and the split output switched on in the settings (their switch and
    // notifications), in `view`.
    void viewingLessonToTheSplitSwitch (std::shared_ptr<TutorialView>& view)
    {
        view = TutorialView::open (*screen);
        view->dispTutorialMenu();
        view->pushMenuSelect (1);
        next (*view);
        ASSERT_NE (view->confirmButtons[0], nullptr);
        view->confirmButtons[0]->sendActions (ui::Control::touchUpInside);
        next (*view);
        PreferenceManager::sharedManager().setValue ("Audio Split", 1);
        post ("NotificationSetSpritEnd");
        post ("NotificationSettingClose");
    }
    // The texts the view shows (for a failure's message).
    static juce::String shownTexts (TutorialView& view)
    {
        juce::StringArray texts;
        for (const auto& sub : view.subviews())
            if (auto* l = dynamic_cast<ui::Label*> (sub.get()); l != nullptr && ! l->isHidden())
                texts.add (l->getText());
        return texts.joinIntoString (" | ") + (view.nextBtn != nullptr && ! view.nextBtn->isHidden() ? " [Next]" : "");
    }
    // The controls' check pages that a burst of moves left up (a page is
    // judged when its controls first report, which a hand's move through
    // the whole travel does before it rests at the target; the page shows
    // Next once every control on it is in place) passed with their Next.
    void passCheckPages (TutorialView& view)
    {
        const auto checkPageDone = [&] {
            const bool judged = std::any_of (view.okLabels.begin(), view.okLabels.end(), [] (const auto& l) { return ! l->isHidden(); });
            return judged && view.nextBtn != nullptr && view.nextBtn->superview() != nullptr && ! view.nextBtn->isHidden();
        };
        for (int page = 0; page < 5 && checkPageDone(); ++page)
            next (view);
    }
    // The controls' check after they were placed: the lesson first asks
    // the controller for its controls' places and shows the first check page
    // when the answer is in (or after its wait on the screens' clock, which
    // this moves), and the screen reports its crossfader and tempo sliders
    // to the lesson once it has moved them; a loaded machine does both later
    // than the moves, so the test waits (at most a minute) until neither the
    // answer nor a check page is left, passing the pages that show their
    // Next. A control the lesson still judges out of place after its last
    // move keeps its page up, and the test's next step fails.
    void finishChecks (TutorialView& view)
    {
        const auto checkPageUp = [&view] {
            const auto shown = [] (const auto& l) { return l != nullptr && l->superview() != nullptr && ! l->isHidden(); };
            return std::any_of (view.okLabels.begin(), view.okLabels.end(), shown)
                || std::any_of (view.ngLabels.begin(), view.ngLabels.end(), shown);
        };
        const auto checking = [&] { return view.dumpTimer != nullptr || checkPageUp(); };
        passCheckPages (view);
        const auto until = juce::Time::getMillisecondCounter() + 60000;
        while (checking() && juce::Time::getMillisecondCounter() < until)
        {
            settle (0.1);
            passCheckPages (view);
        }
    }
    // Deck 1's loop pad `tag` pressed on its open loop panel (the lesson's
    // line animation played out before its next page).
    void pressLoopPad (int tag)
    {
        deck::PerformanceLoopView* loops = nullptr;
        for (const auto& panel : screen->PerformancePanelArray1_)
            if (auto* found = dynamic_cast<deck::PerformanceLoopView*> (panel.get()))
                loops = found;
        ASSERT_NE (loops, nullptr);
        for (const auto& button : loops->AutoLoopBtns_)
            if (button->tag == tag)
            {
                loops->btnLoopAutoDidPush (*button);
                settle (1.0);
                return;
            }
        ADD_FAILURE() << "no loop pad " << tag;
    }
    // The output (its left side, after 0.3 s) repeats every `frames` within
    // a block, its stretches alike (correlation over 0.8).
    void expectRepeatsEvery (int frames)
    {
        std::vector<float> left;
        ASSERT_TRUE (rig.renderMs (300.0));
        ASSERT_TRUE (rig.renderMs (800.0, &left));
        const auto [period, likeness] = periodOf (left, frames);
        EXPECT_NEAR (period, frames, kBlock);
        EXPECT_GT (likeness, 0.8);
    }
    // A phrase sync took place (deck 1 the master, deck 2 the slave, both
    // points ahead of the decks) and the lesson moved on to its Next: played
    // on until deck 1 reaches its point, deck 2 is at its own point then
    // (within 20 ms), so both decks start their next phrases together.
    void expectPhrasesMeet (const juce::String& at)
    {
        auto* master = facade->getPlayer (0)->getState();
        auto* slave = facade->getPlayer (1)->getState();
        EXPECT_TRUE (screen->isPointSync_) << at;
        EXPECT_EQ (screen->PointMtDeck_, 0) << at;
        EXPECT_EQ (screen->PointSlDeck_, 1) << at;
        const auto masterPoint = (double) screen->PointMtTime_, slavePoint = (double) screen->PointSlTime_;
        EXPECT_GT (masterPoint, master->getElapsedTimeMs (false)) << at;
        EXPECT_GT (slavePoint, slave->getElapsedTimeMs (false)) << at;
        ASSERT_NE (tutorialView(), nullptr) << at;
        ASSERT_NE (tutorialView()->nextBtn, nullptr) << at;
        EXPECT_FALSE (tutorialView()->nextBtn->isHidden()) << at;
        for (int block = 0; block < (int) (60.0 * kRate / kBlock) && master->getElapsedTimeMs (false) < masterPoint; ++block)
            rig.render (1);
        const double masterPast = master->getElapsedTimeMs (false) - masterPoint, slavePast = slave->getElapsedTimeMs (false) - slavePoint;
        EXPECT_GE (masterPast, 0.0) << at;
        EXPECT_NEAR (slavePast, masterPast, 20.0) << at;
    }
    std::shared_ptr<TutorialView> tutorialView() const { return std::dynamic_pointer_cast<TutorialView> (screen->tutorialView_); }
    static void post (const char* name) { platform::NotificationCenter::defaultCenter().post (name); }
    // Deck 1's and deck 2's tones in 0.4 s of the output's left (0) or
    // right (1) channel, after 0.3 s to settle. The built-in output with the
    // split on carries the master on the left and the headphones' cue on the
    // right.
    std::pair<double, double> tonesOn (int channel = 0)
    {
        std::vector<float> left, right;
        EXPECT_TRUE (rig.renderMs (300.0));
        EXPECT_TRUE (rig.renderMs (400.0, &left, &right));
        const auto& x = channel == 0 ? left : right;
        return { amplitudeOf (x, kDeck1Hz), amplitudeOf (x, kDeck2Hz) };
    }
    void expectOnly (int carried, std::pair<double, double> tones, const char* at)
    {
        const double on = carried == 1 ? tones.first : tones.second, off = carried == 1 ? tones.second : tones.first;
        EXPECT_GT (dB (on), -30.0) << at;
        EXPECT_LT (dB (off), dB (on) - 30.0) << at << " deck " << carried << " carries " << dB (on) << " dB, the other " << dB (off);
    }
    // The entry controller plugged into the loopback back-end and its
    // layout in place after its splash.
    void plugEntryController()
    {
        midi->addDevice ("KZT-410");
        djplay::DeviceServer::getInstance().pollNow();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return screen->ConnectDeviceType_ == 3; }));
        ui::Clock::shared().advance (3.4);
        settle();
    }
    // The controller plays one message (a press is sent with its release).
    void play (std::initializer_list<std::uint8_t> bytes)
    {
        const std::vector<std::uint8_t> message (bytes);
        midi->play ("KZT-410", message);
        if ((message[0] & 0xF0) == 0x90)
            midi->play ("KZT-410", std::vector<std::uint8_t> { message[0], message[1], 0 });
        midi->flush();
        drain();
        rig.render (4);
        ui::Clock::shared().advance (0.05);
        drain();
    }
    // A mixer control moved on the controller to `target` (0..127) as a
    // hand moves it: through its whole travel and back in steps, each value
    // a 14-bit pair (the high half, then the low half that completes it).
    // The bridge refuses a value far from the last one it took, so a jump
    // to the target alone could be refused (a step of 24 stays below it).
    void move (std::uint8_t status, std::uint8_t control, int target)
    {
        std::vector<int> path;
        for (int v = 0; v < 127; v += 24)
            path.push_back (v);
        for (int v = 127; v > target; v -= 24)
            path.push_back (v);
        path.push_back (target);
        for (const int v : path)
        {
            midi->play ("KZT-410", std::vector<std::uint8_t> { status, control, (std::uint8_t) v });
            midi->play ("KZT-410", std::vector<std::uint8_t> { status, (std::uint8_t) (control + 0x20), 0 });
        }
        midi->flush();
        drain();
        rig.render (2);
        drain();
    }
    // The mixer controls moved to the places the check asks for: deck 1's
    // fader up, deck 2's down, the tempo sliders, the isolator knobs and the
    // filter knobs centred, the crossfader at the centre or at deck 1's end.
    // The controls as a lesson's check asks: deck 1's fader up and deck 2's
    // down (up as well for the transition lesson), the rest centred, the
    // crossfader centred or at deck 1's end.
    void placeMixerControls (bool crossFaderLeft = false, bool bothFadersUp = false)
    {
        for (const std::uint8_t deck : { 0, 1 })
        {
            const auto status = (std::uint8_t) (0xB0 + deck);
            move (status, 0x13, deck == 0 || bothFadersUp ? 127 : 0); // channel fader
            for (const std::uint8_t control : { 0x00, 0x07, 0x0B, 0x0F }) // tempo, isolator high, mid, low
                move (status, control, 64);
        }
        move (0xB6, kFilter1, 64);
        move (0xB6, kFilter2, 64);
        move (0xB6, 0x1F, crossFaderLeft ? 0 : 64);
        settle();
    }
    static constexpr std::uint8_t kFilter1 = 0x17, kFilter2 = 0x18;

    enginetest::EngineRig rig { kBlock, true, true };
    std::unique_ptr<djplay::DJSystemFunction> facade;
    std::shared_ptr<deck::JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    platform::LoopbackMidi* midi = nullptr;
    djplay::DeviceManager& registry = djplay::DeviceManager::getInstance();
    djplay::MidiFilterManager& filter = djplay::MidiFilterManager::getInstance();
};
} // namespace

// The mix lesson on the screen: with both decks playing and synced the
// crossfader rests at deck 1's end (deck 2 at least 30 dB down); dragged to
// the right through the lesson's hole it hands the master to deck 2 (deck 1
// at least 30 dB down), and the lesson closes at the menu.
TEST_F (LiveTutorial, TheMixLessonOnTheScreenHandsTheMasterToDeck2)
{
    auto view = TutorialView::open (*screen);
    view->dispTutorialMenu();
    view->pushMenuSelect (0);
    next (*view);
    load (0, tone (kDeck1Hz, 12.0), 120.0);
    post ("NotificationLeftDeck");
    post ("NotificationBrowseClose");
    touch ("PlayBtnL");
    EXPECT_TRUE (playing (0));
    load (1, tone (kDeck2Hz, 12.0), 120.0);
    post ("NotificationRightDeck");
    post ("NotificationBrowseClose");
    touch ("PlayBtnR");
    touch ("SyncBtnR");
    EXPECT_TRUE (playing (1));
    EXPECT_EQ (view->progressNowCnt, 7);
    expectOnly (1, tonesOn(), "crossfader at deck 1's end");

    touch ("CrossFader", true);
    next (*view);
    expectOnly (2, tonesOn(), "crossfader at deck 2's end");
    EXPECT_EQ (view->progressNowCnt, 8);
    next (*view);
    ASSERT_NE (view->menu, nullptr);
    EXPECT_EQ (view->selectMenuNum, 0);
}

// The viewing lesson on the built-in output: the lesson switches the split
// output off; the user switches it on in the settings; at the headphone cue
// step, deck 2's cue pressed on the screen puts deck 2 on the headphones'
// side (the right channel) only, while the master (the left channel, the
// crossfader at deck 1's end) carries deck 1 only. The end puts the user's
// output back: no split, the master (deck 1 played again) on both channels.
TEST_F (LiveTutorial, TheViewingLessonPutsDeck2OnTheHeadphonePairOnly)
{
    auto& preferences = PreferenceManager::sharedManager();
    preferences.setValue ("Audio Split", 0);
    load (0, tone (kDeck1Hz, 12.0), 120.0);
    load (1, tone (kDeck2Hz, 12.0), 120.0);
    std::shared_ptr<TutorialView> view;
    viewingLessonToTheSplitSwitch (view);
    ASSERT_NE (view, nullptr);
    settle();
    ASSERT_NE (view->alertPanel, nullptr);
    view->musicPlay_L();
    touch ("PlayBtnL");
    touch ("PlayBtnR");
    ASSERT_TRUE (playing (0) && playing (1));
    touch ("HeadPhoneCueR");
    EXPECT_TRUE (facade->getUiManager().getMixer()->getChannel (1)->isHeadphoneCueOn());

    const auto master = tonesOn (0), headphones = tonesOn (1);
    expectOnly (1, master, "master");
    expectOnly (2, headphones, "headphones");

    next (*view);
    next (*view);
    EXPECT_EQ (view->selectMenuNum, 0);
    view->TutorialEnd (true);
    settle();
    EXPECT_FALSE (preferences.isOnAudioSplit());
    touch ("PlayBtnL"); // the menu paused the decks
    ASSERT_TRUE (playing (0));
    expectOnly (1, tonesOn (1), "the right channel after the end");
}

// The loop lesson's 1/4-beat step on a 126 BPM click track: deck 1's loop
// pads pressed in the order the lesson asks (1 beat, 1/2 beat, 1/4 beat);
// the output then repeats every quarter beat of the grid (5,250 frames,
// within a block), and the release step shows Next once the loop is left.
TEST_F (LiveTutorial, TheQuarterBeatLoopStepRepeatsAQuarterBeat)
{
    constexpr double bpm = 126.0;
    const int quarterBeat = (int) std::lround (60.0 / bpm / 4.0 * kRate);
    load (0, clickTrack (bpm, 16.0), bpm);
    auto view = TutorialView::open (*screen);
    view->dispTutorialMenu();
    view->pushMenuSelect (4);
    next (*view);
    ASSERT_NE (view->alertPanel, nullptr); // no demo track here
    view->musicPlay_L();
    touch ("PlayBtnL");
    ASSERT_TRUE (playing (0));
    post ("NotificationOpenPanel");
    post ("NotificationPanelMenuSel");

    const auto pad = [&] (int tag) { pressLoopPad (tag); };
    pad (5); // 1 beat
    next (*view);
    next (*view); // the movie: deck 1 plays on
    ASSERT_TRUE (playing (0));
    pad (4); // 1/2 beat
    pad (3); // 1/4 beat
    ASSERT_TRUE (facade->getPlayer (0)->getState()->isLooping());
    ASSERT_NE (view->nextBtn, nullptr);
    EXPECT_TRUE (view->nextBtn->isHidden());

    expectRepeatsEvery (quarterBeat);

    pad (3); // released
    EXPECT_FALSE (facade->getPlayer (0)->getState()->isLooping());
    EXPECT_FALSE (view->nextBtn->isHidden());
}

// The mix lesson played with the entry controller on the loopback MIDI
// back-end: the controls moved into place for the check; deck 2's play,
// pressed while the lesson asks for deck 1's, is dropped by the allow-list;
// deck 1's play, deck 2's play and sync act on the engine and lead the
// lesson on; with deck 2's fader down deck 1 carries the master, and the
// channel faders crossed on the controller hand it to deck 2 (the other at
// least 30 dB down). The lesson ends at the menu with nothing allowed, and
// after the end the controller's buttons act again.
TEST_F (LiveTutorial, TheMixLessonThroughTheEntryControllerHandsTheMasterToDeck2)
{
    plugEntryController();
    auto view = TutorialView::open (*screen);
    placeMixerControls();
    finishChecks (*view);
    ASSERT_NE (view->menu, nullptr) << shownTexts (*view);
    ASSERT_EQ (view->menu->superview(), view.get());
    view->pushMenuSelect (0);
    next (*view);
    placeMixerControls();
    finishChecks (*view);
    load (0, tone (kDeck1Hz, 12.0), 120.0);
    load (1, tone (kDeck2Hz, 12.0), 120.0);
    post ("NotificationLeftDeck");
    EXPECT_TRUE (filter.allows ("PlayPause", 1));
    play ({ 0x91, 0x0B, 0x7F }); // deck 2's play: not allowed yet
    settle();
    EXPECT_FALSE (playing (1));
    EXPECT_EQ (view->progressNowCnt, 3);
    play ({ 0x90, 0x0B, 0x7F });
    settle();
    EXPECT_TRUE (playing (0));
    EXPECT_EQ (view->progressNowCnt, 4);
    post ("NotificationRightDeck");
    play ({ 0x91, 0x0B, 0x7F });
    play ({ 0x91, 0x58, 0x7F }); // deck 2's sync
    settle();
    EXPECT_TRUE (playing (1));
    EXPECT_TRUE (tutorial::Tutorialhelper::isSyncOn (*screen, 1));
    EXPECT_EQ (view->progressNowCnt, 7);
    expectOnly (1, tonesOn(), "deck 2's fader down");

    move (0xB0, 0x13, 0);
    move (0xB1, 0x13, 127);
    settle();
    next (*view);
    EXPECT_EQ (view->progressNowCnt, 8);
    expectOnly (2, tonesOn(), "the faders crossed");
    next (*view);
    EXPECT_EQ (view->selectMenuNum, 0);
    EXPECT_EQ (filter.numFilters(), 0u);
    view->TutorialEnd (true);
    settle();
    const bool deck2Played = playing (1);
    play ({ 0x91, 0x0B, 0x7F }); // the end lets every control act
    settle();
    EXPECT_NE (playing (1), deck2Played);
}

// With the entry controller the pad mode step follows the controller's
// strip: deck 1 put in loop (or pad effect) mode on the strip before the
// lesson skips the change of mode, and the strip's press of the mode it is
// in leads on; a deck in another mode is asked to change first (the strip's
// press of the lesson's mode), then to press it again.
TEST_F (LiveTutorial, TheEntryStripsPadModeFollowsDeck1sModeInTheLessons)
{
    struct Case
    {
        int lesson;           // menu button
        const char* before;   // the strip's mode pressed before the lesson
        const char* mode;     // the lesson's mode
        int page;             // the page of the pad mode step
    };
    const Case cases[] = {
        { 4, "PadModeLoopL", "PadModeLoopL", 4 },
        { 5, "PadModePadFxL", "PadModePadFxL", 4 },
        { 4, "PadModeHotCueL", "PadModeLoopL", 3 },
        { 3, "PadModeLoopL", "PadModeHotCueL", 3 },
    };
    plugEntryController();
    load (0, tone (kDeck1Hz, 12.0), 120.0);
    for (const auto& c : cases)
    {
        const auto label = juce::String (c.lesson) + " " + c.before;
        touch (c.before);
        auto view = TutorialView::open (*screen);
        placeMixerControls();
        view->pushMenuSelect (c.lesson);
        next (*view);
        placeMixerControls (c.lesson == 3 || c.lesson == 5); // these check the crossfader at deck 1's end
        finishChecks (*view);
        ASSERT_NE (view->alertPanel, nullptr) << label << ": " << shownTexts (*view);
        view->musicPlay_L();
        play ({ 0x90, 0x0B, 0x7F });
        EXPECT_EQ (view->progressNowCnt, c.page) << label;
        touch (c.mode);
        if (c.page == 3)
        {
            EXPECT_EQ (view->progressNowCnt, 4) << label;
            touch (c.mode);
        }
        EXPECT_EQ (view->progressNowCnt, 5) << label;
        view->TutorialEnd (true);
        settle();
    }
}

// The lessons other than the mix lesson played with the entry controller on
// the loopback MIDI back-end over the demo tracks, one after the other on
// the same screen: every move a lesson asks of the controller is the
// controller's own message (its buttons, pads, knobs and faders; the filter
// knobs through their rows of the bundled map), the pad modes and the
// panels' close buttons are touched on the screen as the entry layout has
// them, the settings' split switch is its notification. Each lesson reaches
// the menu with nothing allowed. A pad the lesson does not ask for (the
// 1/2-beat loop during the 1-beat step) is dropped.
TEST_F (LiveTutorial, TheOtherLessonsPlayedWithTheEntryControllerReachTheMenu)
{
    enum Kind { nextPage, key, turn, place, placeLeft, placeForTransition, touchOn, demo, yes, notify, unlooped, phraseSynced };
    struct Act
    {
        Kind kind;
        std::uint8_t status = 0, data = 0;
        int value = 0;
        const char* name = nullptr;
    };
    const auto press = [] (std::uint8_t status, std::uint8_t note) { return Act { key, status, note }; };
    const auto knob = [] (std::uint8_t status, std::uint8_t control, int value) { return Act { turn, status, control, value }; };
    const auto screenTouch = [] (const char* name) { return Act { touchOn, 0, 0, 0, name }; };
    const Act play1 = press (0x90, 0x0B), play2 = press (0x91, 0x0B), sync2 = press (0x91, 0x58);
    const Act fader1Down = knob (0xB0, 0x13, 0), fader2Up = knob (0xB1, 0x13, 127);
    const Act hotCue1 = press (0x98, 0x00), deleteHotCue1 = press (0x98, 0x08);
    const Act loop1 = press (0x98, 0x14), loopHalf = press (0x98, 0x13), loopQuarter = press (0x98, 0x12);
    const Act padFx1 = press (0x98, 0x18), transitionFx = press (0x96, 0x60), phraseSync = press (0x96, 0x61);
    struct Lesson
    {
        int number;
        std::vector<Act> script;
    };
    const Lesson lessons[] = {
        { 2,
          { { nextPage }, { yes }, { nextPage }, { notify, 0, 0, 0, "NotificationSetSpritEnd" }, { placeLeft }, { nextPage }, { demo }, play1,
            play2, press (0x91, 0x54), { nextPage }, { nextPage } } },
        { 3,
          { { nextPage }, { place }, { demo }, play1, knob (0xB6, kFilter1, 32), { nextPage }, { nextPage }, play2, sync2, fader1Down, fader2Up,
            knob (0xB6, kFilter1, 127), { nextPage }, { nextPage } } },
        { 4,
          { { nextPage }, { placeLeft }, { demo }, play1, screenTouch ("PadModeHotCueL"), hotCue1, hotCue1, deleteHotCue1,
            screenTouch ("HotCueClose"), { nextPage } } },
        { 5,
          { { nextPage }, { place }, { demo }, play1, screenTouch ("PadModeLoopL"), screenTouch ("PadModeLoopL"), loopHalf, { unlooped }, loop1, { nextPage },
            { nextPage }, loopHalf, loopQuarter, loopQuarter, { nextPage }, { nextPage }, { nextPage }, play2, sync2, fader1Down, fader2Up, { nextPage },
            screenTouch ("LoopClose"), { nextPage } } },
        { 6,
          { { nextPage }, { placeLeft }, { demo }, play1, screenTouch ("PadModePadFxL"), screenTouch ("PadModePadFxL"), padFx1,
            { nextPage }, { nextPage }, padFx1, { nextPage }, { nextPage }, padFx1, { nextPage }, screenTouch ("PadFxClose"), { nextPage } } },
        { 7,
          { { nextPage }, { placeForTransition }, { demo }, play1, play2, sync2, { nextPage }, transitionFx, knob (0xB6, 0x1F, 127),
            { nextPage }, { nextPage }, { nextPage } } },
        { 8,
          { { nextPage }, { place }, { nextPage }, { demo }, play1, play2, sync2, { nextPage }, phraseSync, { phraseSynced }, { nextPage }, fader1Down, fader2Up, { nextPage },
            { nextPage } } },
    };
    ASSERT_TRUE (db::DemoTracks (db::LBDBManager::sharedManager()).installIfNeeded());
    plugEntryController();
    for (const auto& lesson : lessons)
    {
        const auto label = "lesson " + juce::String (lesson.number);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        auto view = TutorialView::open (*screen);
        placeMixerControls();
        finishChecks (*view);
        ASSERT_NE (view->menu, nullptr) << label << ": " << shownTexts (*view);
        view->pushMenuSelect (lesson.number - 1);
        int step = 0;
        for (const auto& act : lesson.script)
        {
            const auto at = label + " act " + juce::String (step++) + " page " + juce::String (view->progressNowCnt ? *view->progressNowCnt : -1);
            switch (act.kind)
            {
                case nextPage:
                    ASSERT_NE (view->nextBtn, nullptr) << at;
                    ASSERT_FALSE (view->nextBtn->isHidden()) << at;
                    next (*view);
                    break;
                case key: play ({ act.status, act.data, 0x7F }); break;
                case turn: move (act.status, act.data, act.value); break;
                case place:
                case placeLeft:
                case placeForTransition:
                    placeMixerControls (act.kind != place, act.kind == placeForTransition);
                    finishChecks (*view);
                    break;
                case touchOn: touch (act.name); break;
                case demo:
                    // The lesson's demo tracks load on the decks.
                    EXPECT_EQ (view->alertPanel, nullptr) << at;
                    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
                        rig.render (2);
                        return loaded (0) && (lesson.number == 3 || lesson.number == 5 || loaded (1));
                    })) << at;
                    settle();
                    break;
                case yes:
                    ASSERT_NE (view->confirmButtons[0], nullptr) << at;
                    view->confirmButtons[0]->sendActions (ui::Control::touchUpInside);
                    break;
                case notify: post (act.name); break;
                case unlooped:
                    EXPECT_FALSE (facade->getPlayer (0)->getState()->isLooping()) << at;
                    EXPECT_EQ (view->progressNowCnt, 5) << at;
                    break;
                case phraseSynced:
                    // The controller's press synced deck 2's next phrase to
                    // deck 1's, and the lesson took the deck screen's report.
                    EXPECT_TRUE (filter.allows ("PhraseSync", 0)) << at;
                    expectPhrasesMeet (at);
                    break;
            }
            settle (act.kind == key || act.kind == touchOn ? 0.3 : 0.1); // a pad reaches the lesson 0.2 s later
        }
        ASSERT_NE (view->menu, nullptr) << label;
        EXPECT_EQ (view->menu->superview(), view.get()) << label;
        EXPECT_EQ (view->selectMenuNum, 0) << label;
        EXPECT_EQ (filter.numFilters(), 0u) << label;
        EXPECT_FALSE (tutorial::Tutorialhelper::isSyncOn (*screen, 1)) << label << ": deck 2's sync is off at the menu";
        view->TutorialEnd (true);
        settle();
        std::cout << "[ " << label << " entry controller ] " << juce::String (juce::Time::getMillisecondCounterHiRes() - started, 1) << " ms\n";
    }
}

// On the demo tracks (the library holds them), on the screen alone: in the
// viewing lesson, with the split output on and
// deck 2's headphone cue pressed, the headphone side carries deck 2 only and
// the master side deck 1 only (pausing the other deck leaves a side as it
// was, pausing its own deck silences it by at least 30 dB); in the loop
// lesson the 1/4-beat loop on demo track 1 repeats every quarter beat of
// its analysed grid (within a block); at the end of the mix lesson deck 2
// carries the master, deck 1 at least 30 dB down.
TEST_F (LiveTutorial, OnTheDemoTracksTheHeadphoneSideTheQuarterBeatLoopAndTheMixHoldWhatTheLessonsSay)
{
    ASSERT_TRUE (db::DemoTracks (db::LBDBManager::sharedManager()).installIfNeeded());
    const auto rms = [] (const std::vector<float>& x) {
        double sum = 0.0;
        for (const float s : x)
            sum += (double) s * s;
        return std::sqrt (sum / (double) std::max<size_t> (x.size(), 1));
    };
    // Both sides' levels (dB) over 0.5 s, after 0.2 s to settle.
    const auto sides = [&] {
        std::vector<float> left, right;
        EXPECT_TRUE (rig.renderMs (200.0));
        EXPECT_TRUE (rig.renderMs (500.0, &left, &right));
        return std::pair (dB (rms (left)), dB (rms (right)));
    };
    const auto waitLoaded = [&] (std::initializer_list<int> decks) {
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
            rig.render (2);
            return std::all_of (decks.begin(), decks.end(), [&] (int d) { return loaded (d); });
        }));
        settle();
    };

    // The viewing lesson.
    auto& preferences = PreferenceManager::sharedManager();
    preferences.setValue ("Audio Split", 0);
    std::shared_ptr<TutorialView> view;
    viewingLessonToTheSplitSwitch (view);
    ASSERT_NE (view, nullptr);
    waitLoaded ({ 0, 1 });
    EXPECT_EQ (view->alertPanel, nullptr);
    touch ("PlayBtnL");
    touch ("PlayBtnR");
    ASSERT_TRUE (playing (0) && playing (1));
    touch ("HeadPhoneCueR");
    const auto both = sides();
    EXPECT_GT (both.first, -40.0);
    EXPECT_GT (both.second, -60.0); // the headphone level at its centre
    facade->getPlayer (0)->eventPlay(); // deck 1 paused
    settle();
    const auto deck2Alone = sides();
    EXPECT_LT (deck2Alone.first, both.first - 30.0) << "the master side without deck 1";
    EXPECT_NEAR (deck2Alone.second, both.second, 1.0) << "the headphone side without deck 1";
    facade->getPlayer (0)->eventPlay();
    facade->getPlayer (1)->eventPlay(); // deck 2 paused
    settle();
    const auto deck1Alone = sides();
    EXPECT_NEAR (deck1Alone.first, both.first, 1.0) << "the master side without deck 2";
    EXPECT_LT (deck1Alone.second, both.second - 30.0) << "the headphone side without deck 2";
    facade->getPlayer (1)->eventPlay();
    settle();
    next (*view);
    next (*view);
    EXPECT_EQ (view->selectMenuNum, 0);

    // The loop lesson on demo track 1.
    view->pushMenuSelect (4);
    next (*view);
    waitLoaded ({ 0 });
    EXPECT_EQ (view->alertPanel, nullptr);
    touch ("PlayBtnL");
    ASSERT_TRUE (playing (0));
    post ("NotificationOpenPanel");
    post ("NotificationPanelMenuSel");
    const auto pad = [&] (int tag) { pressLoopPad (tag); };
    pad (5);
    next (*view);
    next (*view);
    pad (4);
    pad (3);
    ASSERT_TRUE (facade->getPlayer (0)->getState()->isLooping());
    const auto& grid = facade->getPlayer (0)->getBeatPositions();
    ASSERT_GT (grid.size(), 2u);
    const double bpm = grid[1].bpmX100 / 100.0;
    EXPECT_NEAR (bpm, 122.0, 0.5); // demo track 1's analysed tempo
    const int quarterBeat = (int) std::lround (60.0 / bpm / 4.0 * kRate);
    expectRepeatsEvery (quarterBeat);
    pad (3); // released
    view->dispTutorialMenu();
    settle();

    // The mix lesson: the browser's tutorial rows (demo tracks 1 and 2)
    // loaded through the browser's call, the decks played and synced
    // through the holes, the crossfader dragged to deck 2's end: the master
    // carries deck 2, deck 1 at least 30 dB down (pausing deck 2 leaves
    // silence, pausing deck 1 changes nothing).
    view->pushMenuSelect (0);
    next (*view);
    ASSERT_TRUE (screen->selectSongReflectFromBrowse (1, deck::JogMainViewController::demoSongInfo (1), false));
    waitLoaded ({ 0 });
    post ("NotificationLeftDeck");
    post ("NotificationBrowseClose");
    touch ("PlayBtnL");
    ASSERT_TRUE (screen->selectSongReflectFromBrowse (2, deck::JogMainViewController::demoSongInfo (2), false));
    waitLoaded ({ 1 });
    post ("NotificationRightDeck");
    post ("NotificationBrowseClose");
    touch ("PlayBtnR");
    touch ("SyncBtnR");
    ASSERT_TRUE (playing (0) && playing (1));
    EXPECT_EQ (view->progressNowCnt, 7);
    touch ("CrossFader", true);
    next (*view);
    EXPECT_EQ (view->progressNowCnt, 8);
    const auto master = sides().first;
    EXPECT_GT (master, -40.0);
    facade->getPlayer (1)->eventPlay(); // deck 2 paused
    settle();
    EXPECT_LT (sides().first, master - 30.0) << "the master without deck 2";
    facade->getPlayer (1)->eventPlay();
    facade->getPlayer (0)->eventPlay(); // deck 1 paused
    settle();
    EXPECT_NEAR (sides().first, master, 1.0) << "the master without deck 1";
    next (*view);
    EXPECT_EQ (view->selectMenuNum, 0);
    view->TutorialEnd (true);
    settle();
}

// The phrase sync lesson on the screen alone over the demo tracks (the
// library holds them): deck 1 plays demo track 1 and deck 2 demo track 4,
// synced through the holes; the phrase sync button pressed through its hole
// syncs deck 2's next phrase to deck 1's, so both start their next phrases
// together; the crossfader dragged to deck 2's end closes the lesson at the
// menu, deck 2's sync switched off there. The lesson's loads are the first
// of the process: nothing has opened the library's facade before them.
TEST_F (LiveTutorial, OnTheDemoTracksThePhraseSyncLessonStartsBothDecksNextPhrasesTogether)
{
    ASSERT_TRUE (db::DemoTracks (db::LBDBManager::sharedManager()).installIfNeeded());
    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto view = TutorialView::open (*screen);
    view->dispTutorialMenu();
    view->pushMenuSelect (7);
    EXPECT_EQ (view->selectMenuNum, 8);
    next (*view); // the title
    next (*view); // the movie
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        rig.render (2);
        return loaded (0) && loaded (1) && facade->getPlayer (0)->getBeatInfo().get() != nullptr && facade->getPlayer (1)->getBeatInfo().get() != nullptr;
    }));
    settle();
    EXPECT_EQ (view->alertPanel, nullptr);
    touch ("PlayBtnL");
    touch ("PlayBtnR");
    touch ("SyncBtnR");
    ASSERT_TRUE (playing (0) && playing (1));
    EXPECT_TRUE (tutorial::Tutorialhelper::isSyncOn (*screen, 1));
    EXPECT_EQ (view->progressNowCnt, 6);
    next (*view); // what phrase sync does
    EXPECT_EQ (view->progressNowCnt, 7);
    ASSERT_NE (view->nextBtn, nullptr);
    EXPECT_TRUE (view->nextBtn->isHidden());
    touch ("PhraseSync");
    expectPhrasesMeet ("the phrase sync button");
    next (*view);
    EXPECT_EQ (view->progressNowCnt, 8);
    touch ("CrossFader", true);
    next (*view);
    EXPECT_EQ (view->progressNowCnt, 9);
    next (*view);
    EXPECT_EQ (view->selectMenuNum, 0);
    EXPECT_FALSE (tutorial::Tutorialhelper::isSyncOn (*screen, 1));
    view->TutorialEnd (true);
    settle();
    std::cout << "[ lesson 8 screen ] " << juce::String (juce::Time::getMillisecondCounterHiRes() - started, 1) << " ms\n";
}
