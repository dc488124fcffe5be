// The command screen's library: a track added and analysed loads with its
// stored grid, key and gain, and a hot cue set on one deck is there when the
// track loads on the other.
#include "SessionTestSupport.h"

#include "support/Signals.h"
#include "support/codec/CodecFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// The numbers of a status line's deck ("deckN paused at MS ms, BPM BPM, key K, gain G").
struct DeckStatus
{
    std::string mode;
    int ms = -1;
    double bpm = 0.0;
    std::string key;
    double gain = 0.0;
};

// The text after `label` up to the next of `stops`.
std::string field (const std::string& text, std::size_t from, const std::string& label, const char* stops)
{
    const auto at = text.find (label, from);
    if (at == std::string::npos)
        return {};
    const auto begin = at + label.size();
    return text.substr (begin, text.find_first_of (stops, begin) - begin);
}

DeckStatus deckStatus (const std::string& output, int deck, int occurrence)
{
    const std::string name = "deck" + std::to_string (deck) + " ";
    std::size_t at = 0;
    for (int seen = 0;; ++seen)
    {
        at = output.find (name, at);
        while (at != std::string::npos && output.compare (at + name.size(), 6, "paused") != 0
               && output.compare (at + name.size(), 7, "playing") != 0)
            at = output.find (name, at + 1);
        if (at == std::string::npos)
            return {};
        if (seen == occurrence)
            break;
        ++at;
    }
    DeckStatus status;
    status.mode = field (output, at, name, " ");
    status.ms = std::atoi (field (output, at, " at ", " ").c_str());
    status.bpm = std::atof (field (output, at, "ms, ", " ").c_str());
    status.key = field (output, at, ", key ", ",");
    status.gain = std::atof (field (output, at, ", gain ", ";").c_str());
    return status;
}

// The application on the null device with a documents folder of its own
// and a 30 s stereo drum click track at 120 BPM: `commands` (TRACK stands
// for the track's path, TRACK2 for a copy of it) and its output.
testkit::ToolRun runWithClickTrack (const std::string& commands)
{
    testkit::TemporaryFolder folder;
    const auto documents = folder.file ("Documents");
    EXPECT_TRUE (documents.createDirectory().wasOk());
    const auto track = folder.file ("click120.wav");
    const auto clicks = testkit::drumClickTrack (120.0, 44100.0, (std::size_t) (30.0 * 44100.0));
    testkit::Pcm pcm;
    for (const float x : clicks)
        for (int c = 0; c < 2; ++c)
            pcm.samples.push_back ((std::int32_t) std::lround (std::clamp (x, -1.0f, 1.0f) * 32767.0f));
    EXPECT_TRUE (testkit::writeWav (track, pcm));
    const auto copy = folder.file ("click120-copy.wav");
    EXPECT_TRUE (track.copyFileTo (copy));
    const auto script = folder.file ("session.txt");
    script.replaceWithText (
        juce::String (commands).replace ("TRACK2", copy.getFullPathName()).replace ("TRACK", track.getFullPathName()));
    return testkit::runTool (BRENMARDJ_PATH, { "--audio-device", "null", "--documents", documents.getFullPathName(),
                                               "--script", script.getFullPathName() },
                             120000);
}

// Checks that the run ended without an error and that deck 1's first status
// has the library row's tempo (120 BPM), key and gain; that status.
DeckStatus expectTheRowOnDeck1 (const testkit::ToolRun& run)
{
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output.find ("error:"), std::string::npos) << run.output;
    const auto rowAt = run.output.find ("ok bpm 120.00; key ");
    EXPECT_NE (rowAt, std::string::npos) << run.output;
    const auto rowGain = rowAt == std::string::npos ? 0.0 : std::atof (field (run.output, rowAt, "; gain ", ";").c_str());
    EXPECT_GT (rowGain, 0.0);

    const auto deck = deckStatus (run.output, 1, 0);
    EXPECT_NEAR (deck.bpm, 120.0, 0.005) << run.output;
    EXPECT_NE (deck.key, "-");
    EXPECT_NEAR (deck.gain, rowGain, 0.001);
    return deck;
}
} // namespace

TEST (SessionLibrary, AnalysedTrackLoadsWithItsGridKeyGainAndHotCues)
{
    const auto run = runWithClickTrack ("library add TRACK\nlibrary wait\nlibrary info 7:1\nload 1 library:7:1\nstatus\n"
                                        "deck1 hotcueat 0 2000 -1\nwait 100\nload 2 library:7:1\ndeck2 hotcue 0\ndeck2 play\n"
                                        "wait 500\nstatus\nquit\n");
    // The row's tempo, key and gain, as the library holds them.
    const auto loaded = expectTheRowOnDeck1 (run);
    EXPECT_EQ (loaded.mode, "paused");

    // The hot cue set on deck 1 came with the track to deck 2.
    const auto second = deckStatus (run.output, 2, 0);
    EXPECT_EQ (second.mode, "playing");
    EXPECT_GE (second.ms, 2000);
    EXPECT_LT (second.ms, 2000 + 1500);
    EXPECT_EQ (second.key, loaded.key);
}

// A hot cue set with a pad reaches the deck the pad belongs to, whichever
// deck sets its first pad first: the report names that deck and its cue,
// and the deck launches it, also when the other deck holds the same pad.
TEST (SessionLibrary, HotCuePadsSetTheirOwnDecksCue)
{
    struct Case
    {
        int first, second;
    };
    for (const auto& c : { Case { 1, 2 }, Case { 2, 1 } })
    {
        const auto a = std::to_string (c.first), b = std::to_string (c.second);
        const auto run = runWithClickTrack ("load 1 TRACK 120\nload 2 TRACK2 120\nevents on\n"
                                            "needle " + a + " 2000\npad " + a + " 1 down\npad " + a + " 1 up\n"
                                            "needle " + b + " 6000\npad " + b + " 1 down\npad " + b + " 1 up\n"
                                            "wait 200\nevents off\nneedle 1 15000\nneedle 2 15000\n"
                                            "deck1 hotcue 0\ndeck2 hotcue 0\ndeck1 play\ndeck2 play\nwait 500\nstatus\nquit\n");
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_EQ (run.output.find ("error:"), std::string::npos) << run.output;
        for (const auto& [deck, cueMs] : { std::pair { c.first, 2000 }, std::pair { c.second, 6000 } })
        {
            const auto report = "event updateHotCue " + std::to_string (deck) + " 0 " + std::to_string (cueMs) + " 0 21";
            EXPECT_NE (run.output.find (report), std::string::npos) << "deck " << deck << " first " << a << "\n" << run.output;
            const auto status = deckStatus (run.output, deck, 0);
            EXPECT_EQ (status.mode, "playing") << "deck " << deck << " first " << a;
            EXPECT_GE (status.ms, cueMs) << "deck " << deck << " first " << a;
            EXPECT_LT (status.ms, cueMs + 1500) << "deck " << deck << " first " << a;
        }
    }
}

TEST (SessionLibrary, RecordingsWithoutANameAreNumberedByDayAndEnterTheLibrary)
{
    testkit::TemporaryFolder folder;
    const auto documents = folder.file ("Documents");
    ASSERT_TRUE (documents.createDirectory().wasOk());
    const auto script = folder.file ("session.txt");
    script.replaceWithText ("record start\nwait 1200\nrecord stop\npref RecordFormat 1\nrecord start\nwait 1200\nrecord stop\n"
                            "library list\nquit\n");
    const auto run = testkit::runTool (BRENMARDJ_PATH, { "--audio-device", "null", "--documents", documents.getFullPathName(),
                                                         "--script", script.getFullPathName() },
                                       120000);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output.find ("error:"), std::string::npos) << run.output;

    const auto base = "Rec-" + juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
    const auto recordings = documents.getChildFile ("Recording");
    EXPECT_TRUE (recordings.getChildFile (base + ".WAV").existsAsFile()) << run.output;
    EXPECT_TRUE (recordings.getChildFile (base + "(1).m4a").existsAsFile()) << run.output;
    // Both are library tracks of audio type 5.
    int rows = 0;
    for (auto at = run.output.find (" " + base.toStdString()); at != std::string::npos;
         at = run.output.find (" " + base.toStdString(), at + 1))
    {
        // The row's "TYPE:ID" just before the title.
        const auto token = run.output.find_last_of (" \n", at - 1) + 1;
        rows += run.output.compare (token, 2, "5:") == 0 ? 1 : 0;
    }
    EXPECT_EQ (rows, 2) << run.output;
}

// A track loaded while the library has not analysed it plays at once at
// unity; when its analysis ends the deck takes the grid, key and gain
// without a reload: the grid's beats are the click track's (a beat search
// moves by 500 ms beats, not the 461.5 ms of the decks' default 130 BPM),
// as on a deck that loads the analysed track.
TEST (SessionLibrary, TrackLoadedBeforeItsAnalysisEndsTakesGridKeyAndGainWhenItEnds)
{
    const auto run = runWithClickTrack ("events on\nlibrary add TRACK\nload 1 library:7:1\nlibrary wait\nwait 100\nlibrary info 7:1\n"
                                        "status\nload 2 library:7:1\nneedle 1 1250\nneedle 2 1250\n"
                                        "deck1 beatsearch fwd 16\ndeck2 beatsearch fwd 16\nstatus\nquit\n");
    // The load found nothing stored: no grid, gain or key came with it.
    EXPECT_NE (run.output.find ("ok deck1 7:1 click120.wav (not analysed)"), std::string::npos) << run.output;
    // After the analysis the deck has the row's tempo, key and gain.
    const auto late = expectTheRowOnDeck1 (run);
    // The screens were told of the new grid: the UI player holds the
    // stored beats.
    const auto rowAt = run.output.find ("ok bpm 120.00; key ");
    ASSERT_NE (rowAt, std::string::npos);
    const auto beats = field (run.output, rowAt, "; beats ", ";");
    const auto firstBeat = field (run.output, rowAt, "; firstbeat ", ";\n");
    EXPECT_GT (std::atoi (beats.c_str()), 50);
    EXPECT_NE (run.output.find ("event notifyUpdateBeatGrid 1 " + beats + " beats from " + firstBeat + " ms"), std::string::npos)
        << run.output;

    // Sixteen beats on from 1,250 ms: 8,000 ms on the click track's grid, on
    // both decks.
    const auto moved = deckStatus (run.output, 1, 1);
    const auto loaded = deckStatus (run.output, 2, 0);
    EXPECT_EQ (moved.ms, 1250 + 16 * 500) << run.output;
    EXPECT_EQ (loaded.ms, moved.ms);
    EXPECT_EQ (loaded.key, late.key);
    EXPECT_NEAR (loaded.gain, late.gain, 0.0001);
}
