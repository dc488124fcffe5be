#include "SessionTestSupport.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The application on the null output and the loopback MIDI back-end, its
// commands given as the test goes: a controller that `vctl NAME` plugs is
// connected by the device poll on the message thread, and a note it plays
// acts once that thread has carried it out, both later by as much as the
// machine is busy, so the tests wait for the application to tell.
struct LoopbackRun : sessiontest::LiveRun
{
    LoopbackRun() : LiveRun ({ "--midi", "loopback" }) {}
};

// The level (dB RMS) of `left` (44.1 kHz) over `seconds` from `from`.
double levelOf (const std::vector<float>& left, double from, double seconds)
{
    const auto rate = 44100.0;
    return testkit::rmsDb (std::vector<float> (left.begin() + (long) (from * rate), left.begin() + (long) ((from + seconds) * rate)));
}

std::string pathOf (const char* sessionTrack)
{
    return sessiontest::dataFile (sessionTrack).getFullPathName().toStdString();
}
} // namespace

// A virtual controller on the loopback MIDI back-end: plugged in by the
// script, found by the poll, connected through its mapping file; its
// PlayPause note starts deck 1, which the recording hears.
TEST (SessionController, AVirtualControllersPlayNoteStartsTheDeck)
{
    testkit::TemporaryFolder folder;
    const auto recording = folder.file ("rec.wav");
    LoopbackRun app;
    app.send ("load 1 " + pathOf ("session-a.flac") + "\nvctl KZT-Tiko4\n");
    EXPECT_TRUE (app.waitForLine ("Controller connected: KZT-Tiko4"));
    app.send ("record start " + recording.getFullPathName().toStdString() + "\nwait 500\nvctl send 90 0B 7F\n");
    EXPECT_TRUE (app.statusUntil ("deck1 playing"));
    app.send ("wait 1000\nrecord stop\nquit\n");
    const auto run = app.finish();
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_NE (run.output.find ("MIDI: the in-process loopback"), std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("Controller disconnected: KZT-Tiko4"), std::string::npos) << run.output;

    const auto left = sessiontest::readLeft (recording);
    const auto rate = 44100.0;
    ASSERT_GT (left.size(), (std::size_t) (1.4 * rate));
    EXPECT_LT (levelOf (left, 0.0, 0.4), -90.0); // before the note: the deck is paused
    EXPECT_GT (levelOf (left, (double) left.size() / rate - 0.5, 0.4), -40.0); // after it: playing
}

namespace
{
// The positions (ms) of deck 1 in the order the status lines gave them.
std::vector<long> deck1Positions (const std::string& output)
{
    std::vector<long> positions;
    const std::string marker = "deck1 paused at ";
    for (auto at = output.find (marker); at != std::string::npos; at = output.find (marker, at + 1))
        positions.push_back (std::stol (output.substr (at + marker.size())));
    return positions;
}
} // namespace

// The virtual KZT-Tiko4's platter touched and turned back, then the
// controller unplugged while still touched: the paused deck stops where the
// platter left it instead of scratching on. The deck is asked where it
// stands once the application tells that the controller went.
TEST (SessionController, AnUnpluggedControllerLetsGoOfItsTouchedJog)
{
    LoopbackRun app;
    app.send ("load 1 " + pathOf ("session-a.flac") + "\ndeck1 seek 10000\nvctl KZT-Tiko4\n");
    EXPECT_TRUE (app.waitForLine ("Controller connected: KZT-Tiko4"));
    std::string turns = "vctl send 90 36 7F\n";
    for (int i = 0; i < 20; ++i)
        turns += "vctl send B0 22 3D\nwait 13\n";
    app.send (turns + "vctl unplug\n");
    EXPECT_TRUE (app.waitForLine ("Controller disconnected: KZT-Tiko4"));
    app.send ("wait 300\nstatus\nwait 1000\nstatus\nquit\n");
    const auto run = app.finish();
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto gone = run.output.find ("Controller disconnected: KZT-Tiko4");
    ASSERT_NE (gone, std::string::npos) << run.output;
    const auto positions = deck1Positions (run.output.substr (gone));
    ASSERT_EQ (positions.size(), 2u) << run.output;
    EXPECT_LT (positions[0], 10000) << "the platter moved the deck back" << run.output;
    EXPECT_EQ (positions[1], positions[0]) << "and nothing moves it once the controller is gone" << run.output;
}

namespace
{
// The messages each `vctl received` of a run listed, in the order asked.
std::vector<std::vector<std::string>> receivedLists (const std::string& output)
{
    std::vector<std::vector<std::string>> lists;
    std::vector<std::string> current;
    std::istringstream lines (output);
    for (std::string line; std::getline (lines, line);)
    {
        if (line.rfind ("received ", 0) == 0)
            current.push_back (line.substr (9));
        else if (line.rfind ("ok ", 0) == 0 && line.size() > 12 && line.compare (line.size() - 9, 9, " messages") == 0)
            lists.push_back (std::exchange (current, {}));
    }
    return lists;
}

// The messages of `list` for the note whose status and number begin `prefix`.
std::vector<std::string> messagesOf (const std::vector<std::string>& list, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& message : list)
        if (message.rfind (prefix, 0) == 0)
            found.push_back (message);
    return found;
}
} // namespace

// What the system sends the virtual controller is kept until asked for:
// `vctl received` lists it once, a line a message in the form `vctl send`
// takes, and a second ask lists none of it again. The second may list what
// came since: the KZT-410's keep-alive, which its sender repeats every 250
// ms while it is connected, and the connection's last lamps. Playing deck 1
// from the controller then lights the PlayPause button, which blinked while
// the deck was loaded and paused, and keeps it lit: nothing more is sent for
// it.
TEST (SessionController, TheVirtualControllerTellsWhatItReceived)
{
    LoopbackRun app;
    app.send ("vctl received\nvctl KZT-410\n");
    EXPECT_TRUE (app.waitForLine ("Controller connected: KZT-410"));
    app.send ("wait 600\nvctl received\nvctl received\nload 1 " + pathOf ("session-a.flac") + "\nwait 600\n"
              "vctl received\nvctl send 90 0B 7F\n");
    EXPECT_TRUE (app.statusUntil ("deck1 playing"));
    app.send ("wait 1000\nvctl received\nwait 600\nvctl received\nquit\n");
    const auto run = app.finish();
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_NE (run.output.find ("error: no virtual controller: vctl NAME first"), std::string::npos) << run.output;
    const auto lists = receivedLists (run.output);
    ASSERT_EQ (lists.size(), 5u) << run.output;
    EXPECT_FALSE (lists[0].empty()) << "the connection lights the controller" << run.output;
    const bool listedAgain = lists[1].size() >= lists[0].size() && std::equal (lists[0].begin(), lists[0].end(), lists[1].begin());
    EXPECT_FALSE (listedAgain) << "a second ask lists none of what the first did" << run.output;

    const auto played = messagesOf (lists[3], "90 0B ");
    ASSERT_FALSE (played.empty()) << run.output;
    EXPECT_EQ (played.back(), "90 0B 7F") << "playing lights PlayPause" << run.output;
    EXPECT_TRUE (messagesOf (lists[4], "90 0B ").empty()) << "and the lamp stays lit instead of blinking" << run.output;
}

// A pad of the virtual KZT-410 in its map's sampler row (PAD1_Sampler of
// deck 1) plays sampler slot 0, which the recording hears, and the sampler
// lights the pad while it plays. The recording goes on for a second once
// the controller has been sent the pad's lamp.
TEST (SessionController, AControllersSamplerPadPlaysTheSamplersFirstSlot)
{
    testkit::TemporaryFolder folder;
    const auto recording = folder.file ("rec.wav");
    LoopbackRun app;
    app.send ("sampler load 1 1 " + pathOf ("session-a.flac") + "\nvctl KZT-410\n");
    EXPECT_TRUE (app.waitForLine ("Controller connected: KZT-410"));
    app.send ("wait 600\nvctl received\nrecord start " + recording.getFullPathName().toStdString() + "\nwait 500\nvctl send 98 20 7F\n");
    EXPECT_TRUE (app.askUntil ("vctl received", " messages", [] (const std::string& line) { return line.rfind ("received 98 20 ", 0) == 0; }));
    app.send ("wait 1000\nrecord stop\nvctl received\nquit\n");
    const auto run = app.finish();
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto left = sessiontest::readLeft (recording);
    const auto rate = 44100.0;
    ASSERT_GT (left.size(), (std::size_t) (1.4 * rate));
    EXPECT_LT (levelOf (left, 0.0, 0.4), -90.0); // before the pad: silence
    EXPECT_GT (levelOf (left, (double) left.size() / rate - 0.5, 0.4), -40.0); // after it: the sample

    // What the controller was sent after the connection's own messages (the
    // lines after the first ask's count): the pad lit, never dark.
    const auto first = run.output.find (" messages\n");
    ASSERT_NE (first, std::string::npos) << run.output;
    const auto afterPress = run.output.substr (first);
    EXPECT_NE (afterPress.find ("received 98 20 "), std::string::npos) << run.output;
    EXPECT_EQ (afterPress.find ("received 98 20 00"), std::string::npos) << run.output;
}

// The KZT-Tiko4's SHIFT is a button of each deck: deck 2's SHIFT reaches
// the screens as deck 2's (player 1), pressed and released, and never as
// the shift of both decks or of deck 1.
TEST (SessionController, ADecksShiftReachesTheScreensAsThatDecks)
{
    LoopbackRun app;
    app.send ("events on\nvctl KZT-Tiko4\n");
    EXPECT_TRUE (app.waitForLine ("Controller connected: KZT-Tiko4"));
    // Events come out with the reply to the command after them: a status
    // brings out the release's.
    app.send ("vctl send 91 3F 7F\nwait 300\nvctl send 91 3F 00\n");
    EXPECT_TRUE (app.statusUntil ("event notifyMidiNote 3 off 1"));
    app.send ("quit\n");
    const auto run = app.finish();
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto on = run.output.find ("event notifyMidiNote 3 on 1\n");
    ASSERT_NE (on, std::string::npos) << run.output;
    EXPECT_NE (run.output.find ("event notifyMidiNote 3 off 1\n", on), std::string::npos) << run.output;
    for (const char* other : { "event notifyMidiNote 3 on -1", "event notifyMidiNote 3 on 0" })
        EXPECT_EQ (run.output.find (other), std::string::npos) << other << "\n" << run.output;
}
