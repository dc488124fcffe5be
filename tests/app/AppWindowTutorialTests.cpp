// The tutorial in the application: a first start opens it over the deck
// screen; the entry controller plugged in on its start page goes through
// and skips the connection pages to the controller check, on the connection
// page it is asked about first.

#include "AppWindowSupport.h"

#include "support/ui/Snapshot.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

#include <map>

TEST (AppWindowTutorial, AFirstStartShowsTheStartPageAndTheEntryControllerGoesToTheCheck)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    // Never ended: an empty end version (a fresh user's settings have none).
    const auto settingsFile = folder.file (".config/BrenmarDJ/UserDefaults.json");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithText (R"({ "TUTORIAL_END_VER": "" })"));
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions)
                    + "mkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                      "pid=$!\nexec 3> in\n"
                    + kWaitForDecks
                    + "xwd -root -silent -out start.xwd\n"
                      "echo 'vctl KZT-410' >&3\n"
                      "for i in $(seq 1 600); do grep -q 'the controller check follows' out.txt && break; sleep 0.1; done\n"
                      "for i in $(seq 1 600); do grep -q 'entry layout is set' out.txt && break; sleep 0.1; done\n"
                      "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n"
                      "xwd -root -silent -out check.xwd\n"
                      "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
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
    std::map<juce::String, juce::Image> shots;
    for (const char* name : { "start", "check" })
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        ASSERT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        shots[name] = shot.image.getClippedImage ({ 0, 0, 1334, 750 });
        testkit::writePng (shots[name], juce::File::getSpecialLocation (juce::File::tempDirectory)
                                            .getChildFile (juce::String ("app-tutorial-") + name + ".png"));
    }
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
    const auto settingsFile = folder.file (".config/BrenmarDJ/UserDefaults.json");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithText (R"({ "TUTORIAL_END_VER": "" })"));
    // Window pixels (1334 × 750): the start page's KZT-410 choice and the
    // question's yes button.
    const juce::Point<int> entryChoice (668, 502), yes (667, 394);
    const auto tap = [] (juce::Point<int> p) { return "tap " + juce::String (p.x) + " " + juce::String (p.y) + "\n"; };
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kTapFunction
                    + "mkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                      "pid=$!\nexec 3> in\n"
                    + kWaitForDecks + tap (entryChoice)
                    + "xwd -root -silent -out connection.xwd\n"
                      "echo 'vctl KZT-410' >&3\n"
                      "for i in $(seq 1 600); do grep -q \"waits for the user's answer\" out.txt && break; sleep 0.1; done\n"
                      "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n"
                      "xwd -root -silent -out question.xwd\n"
                    + tap (yes)
                    + "for i in $(seq 1 600); do grep -q 'entry layout is set' out.txt && break; sleep 0.1; done\n"
                      "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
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
    for (const char* name : { "connection", "question" })
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        ASSERT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        testkit::writePng (shot.image.getClippedImage ({ 0, 0, 1334, 750 }),
                           juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String ("app-tutorial-") + name + ".png"));
    }
}
