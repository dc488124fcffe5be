// The tutorial in the application: a first start opens it over the deck
// screen; the entry controller plugged in on its start page goes through
// and skips the connection pages to the controller check, on the connection
// page it is asked about first.

#include "AppWindowSupport.h"

#include "support/ui/Snapshot.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// The settings of a user who never ended the tutorial: an empty end version
// (a fresh user's settings have none).
juce::File firstStartSettings (const testkit::TemporaryFolder& folder)
{
    const auto file = folder.file (".config/BrenmarDJ/UserDefaults.json");
    file.getParentDirectory().createDirectory();
    file.replaceWithText (R"({ "TUTORIAL_END_VER": "" })");
    return file;
}

// A run's start under xvfb-run: the application with its command screen on
// fd 3, waited for until its decks are up, then `steps`, then quit.
testkit::ToolRun runFromTheDecks (const testkit::TemporaryFolder& folder, const juce::String& steps)
{
    return underXvfb (folder, juce::String (kFrameFunctions) + kTapFunction
                                  + "mkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                    "pid=$!\nexec 3> in\n"
                                  + kWaitForDecks + steps + "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
}

// The run's screenshots by name (window pixels), each kept as a PNG in the
// temporary folder for a look.
std::map<juce::String, juce::Image> screenshots (const testkit::TemporaryFolder& folder, std::initializer_list<const char*> names)
{
    std::map<juce::String, juce::Image> shots;
    for (const char* name : names)
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        EXPECT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        if (! shot.error.isEmpty())
            continue;
        shots[name] = shot.image.getClippedImage ({ 0, 0, 1334, 750 });
        testkit::writePng (shots[name], juce::File::getSpecialLocation (juce::File::tempDirectory)
                                            .getChildFile (juce::String ("app-tutorial-") + name + ".png"));
    }
    return shots;
}
} // namespace

TEST (AppWindowTutorial, AFirstStartShowsTheStartPageAndTheEntryControllerGoesToTheCheck)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto settingsFile = firstStartSettings (folder);
    const auto run = runFromTheDecks (folder, "xwd -root -silent -out start.xwd\n"
                                              "echo 'vctl KZT-410' >&3\n"
                                              "for i in $(seq 1 600); do grep -q 'the controller check follows' out.txt && break; sleep 0.1; done\n"
                                              "for i in $(seq 1 600); do grep -q 'entry layout is set' out.txt && break; sleep 0.1; done\n"
                                              "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n"
                                              "xwd -root -silent -out check.xwd\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // On the start page the controller change goes through: the entry
    // controller's layout is set and the tutorial goes to the check.
    const auto opened = out.indexOf ("tutorial: opened at first start");
    const auto skipped = out.indexOf ("tutorial: the entry controller is connected: the controller check follows");
    EXPECT_GE (opened, 0) << out;
    EXPECT_GT (skipped, opened) << out;
    EXPECT_TRUE (out.contains ("entry layout is set")) << out;
    // Quit in the middle of the run: the end is not recorded, so the next
    // start is a first start again.
    EXPECT_EQ (juce::JSON::parse (settingsFile).getProperty ("TUTORIAL_END_VER", "missing").toString(), "");

    // The two pages differ on the screen (the start page's three choices
    // gave way to the check).
    auto shots = screenshots (folder, { "start", "check" });
    ASSERT_EQ (shots.size(), 2u);
    int differing = 0;
    for (int y = 0; y < 750; y += 5)
        for (int x = 0; x < 1334; x += 5)
            differing += differsVisibly (shots["start"].getPixelAt (x, y), shots["check"].getPixelAt (x, y)) ? 1 : 0;
    EXPECT_GT (differing, 200);
}

// On the connection page the entry controller plugged in is asked about
// first: nothing changes until the user says yes, then the tutorial ends
// unrecorded and the controller's layout is set.
TEST (AppWindowTutorial, TheEntryControllerPluggedInOnTheConnectionPageIsAskedAboutAndEndsTheTutorial)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto settingsFile = firstStartSettings (folder);
    // Window pixels (1334 × 750): the start page's KZT-410 choice and the
    // question's yes button.
    const juce::Point<int> entryChoice (668, 502), yes (667, 394);
    const auto tap = [] (juce::Point<int> p) { return "tap " + juce::String (p.x) + " " + juce::String (p.y) + "\n"; };
    const auto run = runFromTheDecks (folder, tap (entryChoice)
                                                  + "xwd -root -silent -out connection.xwd\n"
                                                    "echo 'vctl KZT-410' >&3\n"
                                                    "for i in $(seq 1 600); do grep -q \"waits for the user's answer\" out.txt && break; sleep 0.1; done\n"
                                                    "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n"
                                                    "xwd -root -silent -out question.xwd\n"
                                                  + tap (yes)
                                                  + "for i in $(seq 1 600); do grep -q 'entry layout is set' out.txt && break; sleep 0.1; done\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    const auto asked = out.indexOf ("tutorial: a controller change waits for the user's answer");
    const auto ended = out.indexOf ("tutorial: ended for a controller change");
    const auto applied = out.indexOf ("entry layout is set");
    EXPECT_GE (asked, 0) << out;
    EXPECT_GT (ended, asked) << out;
    EXPECT_GT (applied, ended) << out;
    EXPECT_FALSE (out.contains ("the controller check follows")) << out;
    EXPECT_EQ (juce::JSON::parse (settingsFile).getProperty ("TUTORIAL_END_VER", "missing").toString(), "");
    // The connection page and the question over it differ in the question's
    // box.
    auto shots = screenshots (folder, { "connection", "question" });
    ASSERT_EQ (shots.size(), 2u);
    EXPECT_TRUE (differsVisibly (shots["connection"].getPixelAt (667, 300), shots["question"].getPixelAt (667, 300)));
}
