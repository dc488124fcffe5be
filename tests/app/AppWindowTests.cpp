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

// Shell functions over out.txt of a run with --verbose: `frames` counts the
// frames the window drew so far; `waitForFrames N` waits (at most 60 s)
// until it drew N.
const char* const kFrameFunctions =
    "frames() { grep -c 'Window drawn: frame' out.txt; }\n"
    "waitForFrames() { for i in $(seq 1 600); do [ \"$(frames)\" -ge \"$1\" ] && return 0; sleep 0.1; done; return 1; }\n";
} // namespace

TEST (AppWindow, OpensWithTheDeckScreenAtTheChosenSizeAndKeepsItInLaterFrames)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    // A landscape window, and a portrait one (nothing rotates: the window
    // keeps the size asked for) at one and a half pixels per point.
    struct Case
    {
        int width, height; // points
        const char* scale;
        juce::Point<int> pixels;
    };
    for (const auto& c : { Case { 1000, 600, "1.00", { 1000, 600 } }, Case { 400, 500, "1.50", { 600, 750 } } })
    {
        const auto sizeText = juce::String (c.width) + "x" + juce::String (c.height);
        SCOPED_TRACE (sizeText + " at " + c.scale);
        const auto pixels = c.pixels;
        testkit::TemporaryFolder folder;
        // A shot once the first frame is drawn, then one after the window was
        // hidden and shown twice (each time it draws afresh).
        const auto run = underXvfb (folder, juce::String (kFrameFunctions) + "\"$APP\" --audio-device null --verbose --screen " + sizeText
                                                + " --scale " + c.scale + " > out.txt 2>&1 &\npid=$!\n"
                                                  "waitForFrames 1\n"
                                                  "xwd -root -silent -out first.xwd\n"
                                                  "win=$(xdotool search --sync --class '^BrenmarDJ$' | head -1)\n"
                                                  "for round in 1 2; do\n"
                                                  "    drawn=$(frames)\n"
                                                  "    xdotool windowunmap --sync $win windowmap --sync $win\n"
                                                  "    waitForFrames $((drawn + 1))\n"
                                                  "done\n"
                                                  "xwd -root -silent -out later.xwd\n"
                                                  "kill -TERM $pid\nwait $pid\necho \"exit $?\" >> out.txt\n");
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto out = folder.file ("out.txt").loadFileAsString();
        EXPECT_TRUE (out.contains ("Window open: " + juce::String (c.width) + " x " + juce::String (c.height) + " points at scale "
                                   + c.scale + "."))
            << out;
        EXPECT_TRUE (out.contains ("Window drawn: frame 1, " + juce::String (pixels.x) + " x " + juce::String (pixels.y) + " pixels")) << out;
        EXPECT_TRUE (out.contains ("exit 0")) << out;

        for (const auto* name : { "first.xwd", "later.xwd" })
        {
            SCOPED_TRACE (name);
            const auto shot = testkit::readXwd (folder.file (name));
            ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
            // The deck screen's background over the whole window (its right
            // part included), the bare screen beside and below it.
            const auto colourAt = [&] (int x, int y) { return shot.image.getPixelAt (x, y).withAlpha ((std::uint8_t) 255); };
            for (const auto p : { juce::Point<int> (2, 2), juce::Point<int> (pixels.x / 2, pixels.y / 2), juce::Point<int> (pixels.x * 4 / 5, pixels.y / 2),
                                  juce::Point<int> (pixels.x - 2, 2), juce::Point<int> (pixels.x - 2, pixels.y - 2) })
                EXPECT_EQ (colourAt (p.x, p.y), juce::Colour (15, 15, 15)) << p.toString();
            EXPECT_NE (colourAt (pixels.x + 20, pixels.y / 2), juce::Colour (15, 15, 15));
            EXPECT_NE (colourAt (pixels.x / 2, pixels.y + 20), juce::Colour (15, 15, 15));
        }
    }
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
