// The deck screen's loads with an automix manager attached (over a library
// and music folder of the test's own; the engine's load a recording
// stand-in): hand loads during a run, the load mode, a refused load, mix
// points from the last hot cue and from phrases, and the shut-down clear.
// The screen is one per process, so every case runs in a process of its
// own.
#include "AutoMixBench.h"

#include "Source/ComLib/DB/main/TrackInfo.h"
#include "Source/Platform/UI/Window.h"
#include "Source/Platform/UI/Button.h"
#include "Source/screens/deck/DeckScreenAutoMix.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/layouts/JogcView.h"

#include <array>
#include <map>

using automixtest::AutoMixBench;
using deck::AutoMixManager;
using deck::JogMainViewController;

namespace
{
std::shared_ptr<db::BrowseSongInfo> record (const AudioID& id, const juce::String& title)
{
    auto song = std::make_shared<db::BrowseSongInfo>();
    song->audioID = id;
    song->filePath = "/music/" + title + ".wav";
    song->title = title;
    return song;
}

// The bench's manager attached to the deck screen, shown in a window of its
// own (its start-up restore done), with the settings in the test's folder
// and the engine's loads recorded (mode by deck index).
struct ScreenBench : AutoMixBench
{
    ScreenBench()
    {
        platform::UserDefaults::setStandardFile (root.file ("standard.json"));
        screen = JogMainViewController::sharedInstance();
        screen->engineLoad = [this] (int deckIndex, const AudioID&, const juce::String&, int mode)
        {
            modes.push_back ({ deckIndex, mode });
            return refuse ? -1 : 0;
        };
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
        window->setRootViewController (screen);
        window->makeKey();
        screen->attachAutoMix (manager.get());
    }
    ~ScreenBench()
    {
        screen->attachAutoMix (nullptr);
        screen->engineLoad = nullptr;
        window->setRootViewController (nullptr);
        db::setTrackInfoSource (nullptr);
        platform::UserDefaults::setStandardFile ({});
    }

    // A tag list of these rows as the source, in list order.
    std::vector<AudioID> source (const juce::StringArray& titles)
    {
        const auto tracks = addRows (titles);
        manager->setShuffle (false);
        manager->setAutomixTarget (1, 0, tagList ("list", tracks));
        return tracks;
    }

    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    std::vector<std::array<int, 2>> modes;
    bool refuse = false;
};

// The library's answer for tracks with cues: cue in points (ms) by unique id.
void installCues (const std::map<std::int64_t, std::vector<std::uint32_t>>& cues)
{
    db::setTrackInfoSource ([cues] (const AudioID& id) -> std::unique_ptr<db::TrackInfo>
    {
        const auto found = cues.find (id.uniqueId);
        if (found == cues.end())
            return nullptr;
        auto info = std::make_unique<db::TrackInfo>();
        info->identity = id;
        for (const auto in : found->second)
        {
            auto cue = std::make_unique<db::CueInfo>();
            cue->inTimeMs = in;
            cue->hotCueNumber = (std::int16_t) info->cues.size();
            info->cues.push_back (std::move (cue));
        }
        return info;
    });
}
} // namespace

// A browser load while a run plays tells the manager which deck the user
// loaded; the run then goes on after that track. Outside a run the load is
// the user's alone.
TEST (DeckScreenAutoMix, AHandLoadDuringARunMovesTheRunOn)
{
    ScreenBench bench;
    const auto tracks = bench.source ({ "A", "B", "C", "D" });
    auto& s = *bench.screen;

    bench.modes.clear();
    ASSERT_TRUE (s.selectSongReflectFromBrowse (2, record (tracks[2], "C"), true));
    EXPECT_FALSE (bench.manager->openManulLoad);
    EXPECT_EQ (bench.modes.back(), (std::array<int, 2> { 1, 0 }));
    EXPECT_TRUE (s.autoPlayFlag2_);

    ASSERT_TRUE (bench.manager->startAutomix());
    ASSERT_EQ (bench.manager->getNext (1)->title, "A");
    bench.decks.decks[0] = tracks[0];
    // B by hand on deck 2 (which does not play: loaded without playing).
    ASSERT_TRUE (s.selectSongReflectFromBrowse (2, record (tracks[1], "B"), true));
    EXPECT_TRUE (bench.manager->openManulLoad);
    EXPECT_EQ (bench.manager->deckNumber, 2);
    EXPECT_EQ (bench.modes.back(), (std::array<int, 2> { 1, 1 }));
    EXPECT_FALSE (s.autoPlayFlag2_);
    // A load of the automix's own is no hand load.
    bench.manager->openManulLoad = false;
    ASSERT_TRUE (s.selectSongReflect (2, record (tracks[1], "B"), false));
    EXPECT_FALSE (bench.manager->openManulLoad);
    bench.manager->openManulLoad = true;

    // Deck 2 holds B; deck 1 is loaded next: C, then D, then the run ends.
    bench.decks.decks[1] = tracks[1];
    EXPECT_EQ (bench.runToEnd (1), juce::StringArray ("C", "D"));
    EXPECT_FALSE (bench.manager->autoMixPlaying());
}

// A load the engine refuses during a run stops the run.
TEST (DeckScreenAutoMix, ARefusedLoadStopsTheRun)
{
    ScreenBench bench;
    const auto tracks = bench.source ({ "A", "B", "C" });
    ASSERT_TRUE (bench.manager->startAutomix());
    ASSERT_TRUE (bench.screen->selectSongReflect (1, record (tracks[0], "A"), false));
    EXPECT_TRUE (bench.manager->autoMixPlaying());

    bench.refuse = true;
    EXPECT_FALSE (bench.screen->selectSongReflect (2, record (tracks[1], "B"), false));
    EXPECT_FALSE (bench.manager->autoMixPlaying());
    EXPECT_TRUE (bench.manager->unPlayedItems().empty());
}

// With the mix timing "last hot cue", each track the engine reports during
// a run gets a new mix length and its mix point that many beats (at 120 BPM
// on a deck without a tempo) before its last cue; a track without cues the
// default point (none on a deck without an engine).
TEST (DeckScreenAutoMix, ALoadDuringARunPlacesTheMixPointBeforeTheLastHotCue)
{
    ScreenBench bench;
    const auto tracks = bench.source ({ "A", "B", "C" });
    installCues ({ { tracks[0].uniqueId, { 30000, 95000, 60000 } }, { tracks[1].uniqueId, { 4000 } } });
    bench.manager->setMixTiming (2);
    ASSERT_TRUE (bench.manager->startAutomix());
    ASSERT_EQ (bench.manager->timmerType(), 2);
    auto& s = *bench.screen;

    struct Case
    {
        int deckIndex;
        std::size_t track;
        std::int64_t lastCue; // -1: no cues
    };
    for (const Case c : { Case { 0, 0, 95000 }, Case { 1, 1, 4000 }, Case { 0, 2, -1 } })
    {
        SCOPED_TRACE (c.track);
        const auto id = tracks[c.track];
        int& point = c.deckIndex == 0 ? s.triggerBeforeEndForDeck1 : s.triggerBeforeEndForDeck2;
        const int& length = c.deckIndex == 0 ? s.mixLengthForDeck1 : s.mixLengthForDeck2;
        point = 12345;
        ASSERT_TRUE (s.selectSongReflect (c.deckIndex + 1, record (id, "T"), false));
        s.loadedTrackChanged (c.deckIndex, id, "/music/T.wav");

        // "Life" 2: 4 or 8 beats, 500 ms each.
        EXPECT_TRUE (length == 4 || length == 8) << length;
        const std::int64_t expected = c.lastCue < 0 ? 0 : std::max<std::int64_t> (0, c.lastCue - length * 500);
        EXPECT_EQ (point, expected);
    }

    // A run that starts places the decks' points with the lengths they had,
    // then draws new lengths.
    s.SongInfo1_ = record (tracks[0], "A");
    s.SongInfo2_ = nullptr;
    s.mixLengthForDeck1 = 0;
    s.triggerBeforeEndForDeck2 = 777;
    s.hasSendFlag1_ = true;
    s.initAutomixAutoCrosFaderTime();
    EXPECT_EQ (s.triggerBeforeEndForDeck1, 95000);
    EXPECT_TRUE (s.mixLengthForDeck1 == 4 || s.mixLengthForDeck1 == 8);
    EXPECT_EQ (s.triggerBeforeEndForDeck2, 777);
    EXPECT_FALSE (s.hasSendFlag1_);

    // Detached, a load sees no run.
    s.attachAutoMix (nullptr);
    EXPECT_FALSE (static_cast<bool> (s.automixHooks.playing));
    bench.modes.clear();
    ASSERT_TRUE (s.selectSongReflect (1, record (tracks[0], "A"), true));
    EXPECT_EQ (bench.modes.back(), (std::array<int, 2> { 0, 0 }));
}

TEST (DeckScreenAutoMixPoints, MixTimeAndDefaultPoint)
{
    struct Mix
    {
        std::int64_t point;
        int beats;
        float bpm;
        int expected;
    };
    for (const Mix m : { Mix { 60000, 16, 128.0f, 52500 }, Mix { 5000, 16, 128.0f, 0 }, Mix { 60000, 16, 0.0f, 52000 },
                         Mix { 60000, 0, 128.0f, 60000 }, Mix { 1000, 1, 0.5f, 500 }, Mix { 8000, 16, 120.0f, 0 } })
        EXPECT_EQ (JogMainViewController::mixTimeAt (m.point, m.beats, m.bpm), m.expected) << m.point << " " << m.bpm;

    const std::pair<std::int64_t, int> defaults[] = { { 200000, 190000 }, { 10001, 1 }, { 10000, 0 }, { 0, 0 } };
    for (const auto& [length, expected] : defaults)
        EXPECT_EQ (JogMainViewController::defaultMixPoint (length), expected) << length;
}

// Phrases place the point: timing 0 at the first phrase in the second half
// (else the middle), timing 1 at the last phrase; mixAt decides whether the
// crossfade ends or begins there (here: its time + 1, to show it was asked).
TEST (DeckScreenAutoMixPoints, PhrasesPlaceTheMixPoint)
{
    using Phrase = JogMainViewController::Phrase;
    // Beat k (1-based) at (k - 1) × 500 ms; 100 s track, middle 50 s.
    std::vector<std::uint64_t> beatList;
    for (std::uint64_t k = 0; k < 200; ++k)
        beatList.push_back ((k * 500) << 32 | (12000u << 16) | (k % 4 + 1));
    const auto phrasesAt = [] (std::initializer_list<int> starts)
    {
        std::vector<Phrase> phrases;
        for (const int start : starts)
            phrases.push_back ({ start, 0, 1, 200 });
        return phrases;
    };
    const auto mixAt = [] (std::int64_t t) { return (int) t + 1; };
    struct Case
    {
        int timing;
        std::vector<Phrase> phrases;
        int expected;
    };
    const Case cases[] = {
        { 0, phrasesAt ({ 1, 33, 65 }), 50000 },            // all in the first half
        { 0, phrasesAt ({ 1, 65, 121, 161 }), 60001 },      // first in the second half
        { 1, phrasesAt ({ 1, 65, 121, 161 }), 80001 },      // the last
        { 0, {}, 50000 },
        { 1, {}, 90000 },                                   // 10 s before the end
        { 1, phrasesAt ({ 1, 9999 }), 1 },                  // a beat past the list: 0
        { 2, phrasesAt ({ 1, 161 }), -1 },                  // not placed by phrases
        { -1, {}, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (JogMainViewController::phraseMixPoint (c.timing, 100000, c.phrases, beatList, mixAt), c.expected)
            << c.timing << " " << c.phrases.size();
}

// Shut-down empties the application manager's lists; it makes none for it.
TEST (DeckScreenAutoMixShutDown, ClearsTheApplicationManagersLists)
{
    AutoMixBench bench;
    platform::UserDefaults::setStandardFile (bench.root.file ("standard.json"));
    AutoMixManager::clearSharedManager();
    EXPECT_EQ (AutoMixManager::existingManager(), nullptr);

    for (const auto* title : { "One", "Two", "Three", "Four" })
        bench.addMusic (title);
    // The run's start loads both decks (the engine's load taken).
    auto screen = JogMainViewController::sharedInstance();
    screen->engineLoad = [] (int, const AudioID&, const juce::String&, int) { return 0; };
    platform::MediaLibrary::getInstance().scan();
    auto& shared = AutoMixManager::sharedManager();
    EXPECT_EQ (AutoMixManager::existingManager(), &shared);
    // Made, it is the deck screen's automix.
    EXPECT_EQ (JogMainViewController::sharedInstance()->autoMix_, &shared);

    shared.setShuffle (false);
    shared.setAutomixTarget (0, 0, 0);
    ASSERT_TRUE (shared.startAutomix());
    ASSERT_TRUE (shared.getNext (1).has_value());
    ASSERT_EQ (shared.autoMixItems().size(), 4u);
    EXPECT_EQ (shared.playedItems().size(), 3u);
    EXPECT_EQ (shared.unPlayedItems().size(), 1u);

    AutoMixManager::clearSharedManager();
    EXPECT_TRUE (shared.autoMixItems().empty());
    EXPECT_TRUE (shared.playedItems().empty());
    EXPECT_TRUE (shared.unPlayedItems().empty());
    screen->attachAutoMix (nullptr);
    screen->engineLoad = nullptr;
    platform::UserDefaults::setStandardFile ({});
}

namespace
{
// The bench's screen with a manager that tells the deck screen itself (a
// run's start loads the decks, its stop releases the controls).
struct RunBench : ScreenBench
{
    RunBench()
    {
        screen->attachAutoMix (nullptr);
        manager.reset();
        manager = std::make_unique<AutoMixManager> (AutoMixManager::Services {
            library.manager, platform::MediaLibrary::getInstance(), defaults, centre, &side, nullptr });
        manager->setRandomSeed (7);
        screen->attachAutoMix (manager.get());
    }
    deck::DeckScreenAutoMix side;
};
} // namespace

// A run started with neither deck heard loads its first track onto deck 1
// and its second onto deck 2 (neither deck plays: no play on load); the
// crossfade toward deck 1 waits for the decks' reports.
TEST (DeckScreenAutoMix, ARunStartsByLoadingTheDecksNotHeard)
{
    RunBench bench;
    bench.source ({ "A", "B", "C", "D" });
    auto& s = *bench.screen;
    bench.modes.clear();
    ASSERT_TRUE (bench.manager->startAutomix());
    EXPECT_EQ (bench.modes, (std::vector<std::array<int, 2>> { { 0, 1 }, { 1, 1 } }));
    ASSERT_NE (s.SongInfo1_, nullptr);
    ASSERT_NE (s.SongInfo2_, nullptr);
    EXPECT_EQ (s.SongInfo1_->title, "A");
    EXPECT_EQ (s.SongInfo2_->title, "B");
    EXPECT_EQ (s.automixMasterDeck_, 0);
    EXPECT_TRUE (s.needDelyTransition_);
    EXPECT_EQ (s.delyTransitionDirect_, 0);
    EXPECT_TRUE (s.isAutomixFirstLoad_);
    EXPECT_FALSE (s.isWaitAutomix_);
    EXPECT_EQ (bench.manager->unPlayedItems().size(), 2u);
}

// The crossfade's end loads the next track onto the deck faded out: deck 1
// when the crossfader ended within 0.01 of deck 2's edge, else deck 2; the
// other deck becomes the master. With the list used up the run stops and
// marks the deck that plays the last track. The controls are unlocked and
// the transition button shows the user's setting again.
TEST (DeckScreenAutoMix, TheCrossfadesEndLoadsTheDeckFadedOut)
{
    RunBench bench;
    bench.source ({ "A", "B", "C", "D" });
    auto& s = *bench.screen;
    bench.window->layoutIfNeeded();
    auto* panel = s.centrePanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (bench.manager->startAutomix());

    struct Case
    {
        double crossFader;
        int loadedDeckIndex; // -1: nothing loaded
        const char* title;
        int master, endStep;
    };
    for (const Case c : { Case { 0.995, 0, "C", 2, 0 }, Case { 0.98, 1, "D", 1, 0 }, Case { 1.0, -1, "", 1, 2 } })
    {
        SCOPED_TRACE (c.crossFader);
        bench.modes.clear();
        panel->CrossFader_->setValue (c.crossFader);
        panel->CrossFader_->userInteractionEnabled = false;
        panel->TransitionBtn_->userInteractionEnabled = false;
        panel->TransitionBtn_->setSelected (true);
        s.userSettingDefault = false;
        s.notifyEndAutoCrossFaderControl();
        EXPECT_TRUE (panel->CrossFader_->userInteractionEnabled);
        EXPECT_TRUE (panel->TransitionBtn_->userInteractionEnabled);
        EXPECT_FALSE (panel->TransitionBtn_->isSelected());
        EXPECT_EQ (s.automixMasterDeck_, c.master);
        EXPECT_EQ (s.autoMixPlayingEndStep_, c.endStep);
        if (c.loadedDeckIndex < 0)
        {
            EXPECT_TRUE (bench.modes.empty());
            EXPECT_FALSE (bench.manager->autoMixPlaying());
            continue;
        }
        // Loaded without play (the deck does not play).
        EXPECT_EQ (bench.modes, (std::vector<std::array<int, 2>> { { c.loadedDeckIndex, 1 } }));
        const auto& song = c.loadedDeckIndex == 0 ? s.SongInfo1_ : s.SongInfo2_;
        ASSERT_NE (song, nullptr);
        EXPECT_EQ (song->title, c.title);
    }
    // Outside a run the end only gives the controls back.
    bench.modes.clear();
    s.notifyEndAutoCrossFaderControl();
    EXPECT_TRUE (bench.modes.empty());
}

// A crossfade that cannot start (no engine deck to fade to) leaves nothing
// locked, and a run that stops gives back controls that a crossfade locked.
// The user's crossfader at an edge during a run makes that deck the master.
TEST (DeckScreenAutoMix, NothingStaysLockedWithoutACrossfade)
{
    RunBench bench;
    bench.source ({ "A", "B", "C", "D", "E", "F" });
    auto& s = *bench.screen;
    bench.window->layoutIfNeeded();
    auto* panel = s.centrePanel();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (bench.manager->startAutomix());

    for (const int direction : { -1, 0, 1, 2 })
    {
        SCOPED_TRACE (direction);
        s.userSettingDefault = true;
        panel->TransitionBtn_->setSelected (false);
        s.automixHooks.startAutoCrossFaderControl (-1, direction, 16);
        EXPECT_TRUE (panel->CrossFader_->userInteractionEnabled);
        EXPECT_TRUE (panel->TransitionBtn_->userInteractionEnabled);
        EXPECT_TRUE (panel->TransitionEditBtn_->userInteractionEnabled);
        EXPECT_TRUE (panel->TransitionBtn_->isSelected());
        EXPECT_FALSE (s.isAutoCrossFilter);
    }

    struct Edge
    {
        double value;
        int master;
    };
    for (const Edge e : { Edge { 1.0, 2 }, Edge { -1.0, 1 }, Edge { 0.5, 7 }, Edge { -0.99, 7 } })
    {
        s.automixMasterDeck_ = 7;
        s.dragCrossFaderToEdgeWithValue (e.value);
        EXPECT_EQ (s.automixMasterDeck_, e.master) << e.value;
    }

    panel->CrossFader_->userInteractionEnabled = false;
    panel->TransitionBtn_->userInteractionEnabled = false;
    s.isAutoCrossFilter = true;
    bench.manager->stopAutomix();
    EXPECT_TRUE (panel->CrossFader_->userInteractionEnabled);
    EXPECT_TRUE (panel->TransitionBtn_->userInteractionEnabled);
    EXPECT_FALSE (s.isAutoCrossFilter);

    // Outside a run an edge changes nothing.
    s.automixMasterDeck_ = 7;
    s.dragCrossFaderToEdgeWithValue (1.0);
    EXPECT_EQ (s.automixMasterDeck_, 7);
}
