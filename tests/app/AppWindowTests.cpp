// The application's window on an X display of its own (xvfb-run): it opens
// with the deck screen, also beside a command screen on standard input.

#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/ui/XvfbRunner.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

namespace
{
// Runs `script` (bash, with $APP the application) under xvfb-run with a
// 1400 × 800 screen, in `folder`, with the settings and documents there.
testkit::ToolRun underXvfb (const testkit::TemporaryFolder& folder, const juce::String& script)
{
    const auto file = folder.file ("run.sh");
    file.replaceWithText ("set -u\ncd '" + folder.get().getFullPathName() + "'\nexport HOME='" + folder.get().getFullPathName()
                          + "' APP='" BRENMARDJ_PATH "'\n" + script,
                          false, false, "\n");
    return testkit::runTool ("xvfb-run", { "-a", "-s", juce::String ("-screen 0 ") + testkit::XvfbRunner::screen, "bash",
                                           file.getFullPathName() },
                             120000);
}

// Waits (at most 60 s) for the window's line in out.txt.
const char* const kWaitForWindow = "for i in $(seq 1 600); do grep -q 'Window open' out.txt && break; sleep 0.1; done\n";
} // namespace

TEST (AppWindow, OpensWithTheDeckScreenAtTheChosenSize)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto run = underXvfb (folder, juce::String ("\"$APP\" --audio-device null --screen 1000x600 > out.txt 2>&1 &\npid=$!\n")
                                            + kWaitForWindow
                                            + "sleep 0.5\nxwd -root -silent -out shot.xwd\nkill -TERM $pid\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("Window open: 1000 x 600 points at scale 1.00.")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;

    const auto shot = testkit::readXwd (folder.file ("shot.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    // The deck screen's background inside the window, the bare screen beside it.
    for (const auto p : { juce::Point<int> (10, 10), juce::Point<int> (500, 300), juce::Point<int> (990, 590), juce::Point<int> (800, 300) })
        EXPECT_EQ (shot.image.getPixelAt (p.x, p.y).withAlpha ((std::uint8_t) 255), juce::Colour (15, 15, 15)) << p.toString();
    EXPECT_NE (shot.image.getPixelAt (1200, 300).withAlpha ((std::uint8_t) 255), juce::Colour (15, 15, 15));
}

TEST (AppWindow, TheWindowAndTheCommandScreenRunTogether)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    // The commands go in once the window is open, so a slow start cannot
    // let `quit` end the run before the window shows.
    const auto run = underXvfb (folder, juce::String ("mkfifo in\n\"$APP\" --audio-device null --window --stdin < in > out.txt 2>&1 &\n"
                                                      "pid=$!\nexec 3> in\n")
                                            + kWaitForWindow
                                            + "echo status >&3\necho quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("Window open: 1334 x 750 points at scale 1.00.")) << out;
    EXPECT_TRUE (out.contains ("ok deck1")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;
}
