// The application's window on an X display of its own (xvfb-run): it opens
// with the deck screen, drawn as the screen draws headless, takes clicks,
// and runs also beside a command screen on standard input. A headless deck
// screen is one per process, so each case has a process of its own.

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/PopupDisplaySelectBtn.h"

#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/ui/XvfbRunner.h"
#include "support/ui/Snapshot.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

#include <iostream>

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

// The deck screen as the application shows it right after start (no track
// on either deck), drawn headless in this process at the same size and
// scale: the picture the window must show, and where its controls are.
struct HeadlessDeckScreen
{
    juce::Image image;
    // Window pixels that may differ: the blinking load hints of the two
    // empty decks.
    std::vector<juce::Rectangle<int>> blinking;
    juce::Point<int> displaySelect, horizontalMode;
};

HeadlessDeckScreen headlessDeckScreen (const testkit::TemporaryFolder& folder, int width, int height, double scale, int mode)
{
    platform::UserDefaults::setStandardFile (folder.file ("headless-defaults.json"));
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, (double) width, (double) height }, scale);
    auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, width, height), scale);
    auto screen = deck::JogMainViewController::sharedInstance();
    window->setRootViewController (screen);
    window->makeKey();
    HeadlessDeckScreen shot;
    const auto toPixels = [scale] (ui::Rect r) {
        return juce::Rectangle<double> (r.getX() * scale, r.getY() * scale, r.getWidth() * scale, r.getHeight() * scale).getSmallestIntegerContainer();
    };
    const auto centre = [scale] (const ui::View& v) {
        const auto c = v.convertPointTo (v.getBounds().getCentre(), nullptr);
        return juce::Point<int> ((int) (c.x * scale), (int) (c.y * scale));
    };
    for (auto& label : screen->JogaView_->TapLoadLabel_)
        shot.blinking.push_back (toPixels (label->convertRectTo (label->getBounds(), nullptr)).expanded (1));
    shot.displaySelect = centre (*screen->JogHeaderView_->DisplaySelectBtn_);
    screen->JogHeaderView_->btnDisplaySelectDidPush();
    shot.horizontalMode = centre (*screen->JogHeaderView_->PopupDisplaySelectBtn_->HorizontalWaveBtn_);
    screen->JogHeaderView_->PopupDisplaySelectBtn_->btnDisplaySelectOff();
    if (mode != 0)
        screen->DeckBtnDisplayMode->switchTo (mode);
    shot.image = window->snapshot();
    window->setRootViewController (nullptr);
    platform::UserDefaults::setStandardFile ({});
    return shot;
}

// Pixels of the window's corner of `screenshot` that differ from the
// headless picture by more than a few levels, outside the blinking hints.
std::int64_t pixelsDiffering (const juce::Image& screenshot, const HeadlessDeckScreen& expected)
{
    std::int64_t off = 0;
    for (int y = 0; y < expected.image.getHeight(); ++y)
        for (int x = 0; x < expected.image.getWidth(); ++x)
        {
            if (std::any_of (expected.blinking.begin(), expected.blinking.end(), [&] (const auto& r) { return r.contains (x, y); }))
                continue;
            const auto a = screenshot.getPixelAt (x, y), b = expected.image.getPixelAt (x, y);
            if (std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2 || std::abs (a.getBlue() - b.getBlue()) > 2)
                ++off;
        }
    return off;
}

struct WindowCase
{
    int width, height; // points
    const char* scale;
    juce::Point<int> pixels;
};

class AppWindowSizes : public testing::TestWithParam<WindowCase>
{
};
} // namespace

TEST_P (AppWindowSizes, OpensWithTheDeckScreenAtTheChosenSizeAndKeepsItInLaterFrames)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    // A landscape window, and a portrait one (nothing rotates: the window
    // keeps the size asked for) at one and a half pixels per point.
    const auto c = GetParam();
    const auto sizeText = juce::String (c.width) + "x" + juce::String (c.height);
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

    const auto expected = headlessDeckScreen (folder, c.width, c.height, juce::String (c.scale).getDoubleValue(), 0);
    ASSERT_EQ (expected.image.getWidth(), pixels.x);
    for (const auto* name : { "first.xwd", "later.xwd" })
    {
        SCOPED_TRACE (name);
        const auto shot = testkit::readXwd (folder.file (name));
        ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
        // The deck screen as drawn headless, the bare screen beside and below it.
        EXPECT_EQ (pixelsDiffering (shot.image, expected), 0);
        const auto colourAt = [&] (int x, int y) { return shot.image.getPixelAt (x, y).withAlpha ((std::uint8_t) 255); };
        EXPECT_NE (colourAt (pixels.x + 20, pixels.y / 2), juce::Colour (15, 15, 15));
        EXPECT_NE (colourAt (pixels.x / 2, pixels.y + 20), juce::Colour (15, 15, 15));
        if (juce::String (name) == "first.xwd")
            testkit::writePng (shot.image.getClippedImage ({ 0, 0, pixels.x, pixels.y }),
                               juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("deck-screen-" + sizeText + ".png"));
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, AppWindowSizes,
                          testing::Values (WindowCase { 1334, 750, "1.00", { 1334, 750 } }, WindowCase { 400, 500, "1.50", { 600, 750 } }));

TEST (AppWindow, TheHeaderPullDownSwitchesToTheHorizontalLayoutAndStoresIt)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto where = headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    const auto expected = headlessDeckScreen (folder, 1334, 750, 1.0, 1);
    const auto click = [] (juce::Point<int> p) {
        return "xdotool mousemove --sync " + juce::String (p.x) + " " + juce::String (p.y) + " click 1\n";
    };
    // Within 2 s of the start the window is drawn; the pull-down opens and
    // its horizontal button is pressed; then a shot once that is drawn.
    const auto run = underXvfb (folder, juce::String (kFrameFunctions)
                                            + "unset XDG_CONFIG_HOME\nstart=$(date +%s%N)\n\"$APP\" --audio-device null --verbose > out.txt 2>&1 &\npid=$!\n"
                                              "waitForFrames 1\necho \"drawn after $(( ($(date +%s%N) - start) / 1000000 )) ms\" > time.txt\n"
                                              "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                            + click (where.displaySelect) + "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n"
                                            + click (where.horizontalMode)
                                            + "for i in $(seq 1 100); do grep -q '\"STANDALONE_DISPLAY_MODE\": 1' .config/BrenmarDJ/UserDefaults.json && break; sleep 0.1; done\n"
                                              "drawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                              "xwd -root -silent -out horizontal.xwd\n"
                                              "kill -TERM $pid\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    const int drawnMs = folder.file ("time.txt").loadFileAsString().fromFirstOccurrenceOf ("after ", false, false).getIntValue();
    RecordProperty ("first_frame_ms", drawnMs);
    std::cout << "first frame drawn " << drawnMs << " ms after the start" << std::endl;
    const auto settings = juce::JSON::parse (folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json"));
    EXPECT_EQ ((int) settings["STANDALONE_DISPLAY_MODE"], 1) << juce::JSON::toString (settings);
    const auto shot = testkit::readXwd (folder.file ("horizontal.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    EXPECT_EQ (pixelsDiffering (shot.image, expected), 0);
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    testkit::writePng (shot.image.getClippedImage ({ 0, 0, 1334, 750 }), temp.getChildFile ("deck-screen-horizontal.png"));
    testkit::writePng (expected.image, temp.getChildFile ("deck-screen-horizontal-headless.png"));
    // The header's mode icon is what changed.
    EXPECT_GT (pixelsDiffering (shot.image, where), 0);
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
