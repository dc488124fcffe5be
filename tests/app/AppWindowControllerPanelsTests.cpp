// The controllers' deck panels in the application's window on an X display
// of its own (xvfb-run): the entry controller plugged in through the
// command interface puts its pad-mode strip where the centre panel was, and
// a click on deck 1's SAMPLER sets the controller's pad mode, which the
// virtual controller receives as its map's SAMPLER_mode light; the compact
// controller's SHIFT of a deck flips that deck's panels only.

#include "AppWindowSupport.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/DeckDJSystemNotifyChangeConnectedDevice.h"
#include "Source/screens/deck/JogFennickcView.h"
#include "Source/screens/deck/JogbCommonView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/PerformanceTikoView.h"
#include "Source/screens/deck/layouts/JogTikocView.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include "support/ui/Snapshot.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

namespace
{
// The application in its window on the loopback MIDI back-end, its
// commands from fd 3; and its end, with its exit code in out.txt.
const char* const kLaunchOnLoopback =
    "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-device null --midi loopback --window --stdin --verbose < in > out.txt 2>&1 &\n"
    "pid=$!\nexec 3> in\n";
const char* const kQuit = "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n";

// The centre panel's rectangle with no controller, the entry strip's with
// the entry controller, the strip as drawn and deck 1's SAMPLER button, in
// a 1334 × 750 window (window pixels at scale 1), from the screen laid out
// headless.
struct EntryPoints
{
    juce::Rectangle<int> centrePanel, strip;
    juce::Image stripImage;
    juce::Point<int> sampler1;
};

// The headless screen laid out again for a controller of connected-device
// `type` (0: none), its layout's fades over.
void layOutFor (ui::Window& window, deck::JogMainViewController& screen, int type)
{
    screen.TikoConnect_ = type != 0;
    screen.ConnectDeviceType_ = type;
    deck::DeckDJSystemNotifyChangeConnectedDevice::deviceConnect (screen);
    ui::Clock::shared().advance (1.0);
    window.layoutIfNeeded();
}

// Back to the standalone layout and the window let go, as each headless
// reading ends.
void endHeadless (ui::Window& window, deck::JogMainViewController& screen)
{
    layOutFor (window, screen, 0);
    window.setRootViewController (nullptr);
    platform::UserDefaults::setStandardFile ({});
}

// A view's rectangle in window pixels.
juce::Rectangle<int> windowRect (const ui::View& v) { return v.convertRectTo (v.getBounds(), nullptr).getSmallestIntegerContainer(); }

EntryPoints entryPoints (const testkit::TemporaryFolder& folder)
{
    auto window = headlessWindow (folder, "headless-entry.json");
    auto screen = deck::JogMainViewController::sharedInstance();
    window->layoutIfNeeded();
    EntryPoints points;
    points.centrePanel = windowRect (*screen->centrePanel());
    layOutFor (*window, *screen, 3);
    points.strip = windowRect (*screen->JogFennickcView_);
    points.stripImage = window->snapshot().getClippedImage (points.strip);
    points.sampler1 = windowRect (*screen->JogFennickcView_->SamplerBtn1_).getCentre();
    endHeadless (*window, *screen);
    return points;
}

// The window's shots NAME.xwd as images (each also written next to the
// temporary folder as PREFIX NAME.png for a look); a shot that cannot be
// read is reported and left out.
std::map<juce::String, juce::Image> windowShots (const testkit::TemporaryFolder& folder, std::initializer_list<const char*> names,
                                                 const juce::String& prefix)
{
    std::map<juce::String, juce::Image> shots;
    for (const char* name : names)
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        EXPECT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        if (! shot.error.isEmpty())
            continue;
        shots[name] = shot.image.getClippedImage ({ 0, 0, 1334, 750 });
        testkit::writePng (shots[name], juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (prefix + name + ".png"));
    }
    return shots;
}

// Pixels of `shot` at `area` that differ from `expected` by more than a few
// levels.
int pixelsOffIn (const juce::Image& shot, juce::Rectangle<int> area, const juce::Image& expected)
{
    int off = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            off += differsVisibly (shot.getPixelAt (area.getX() + x, area.getY() + y), expected.getPixelAt (x, y)) ? 1 : 0;
    return off;
}
} // namespace

TEST (AppWindowControllerPanels, TheEntryStripTakesTheCentrePanelsPlaceAndSetsThePadMode)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto points = entryPoints (folder);
    ASSERT_FALSE (points.strip.isEmpty());
    // Headless: the strip lies where the centre panel lay.
    for (const auto& [strip, panel] : { std::pair { points.strip.getX(), points.centrePanel.getX() },
                                       { points.strip.getY(), points.centrePanel.getY() },
                                       { points.strip.getRight(), points.centrePanel.getRight() },
                                       { points.strip.getBottom(), points.centrePanel.getBottom() } })
        EXPECT_LE (std::abs (strip - panel), 1) << points.strip.toString() << " / " << points.centrePanel.toString();

    // `received` asks the virtual controller what it got and waits (at most
    // 60 s) for the reply.
    const char* const received = "received() { n=$(grep -c ' messages$' out.txt); echo 'vctl received' >&3;"
                                 " for i in $(seq 1 1200); do [ \"$(grep -c ' messages$' out.txt)\" -gt \"$n\" ] && return 0; sleep 0.05; done; return 1; }\n";
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kTapFunction + received
                    + kLaunchOnLoopback
                    + kWaitForDecks
                    + "xwd -root -silent -out before.xwd\necho 'vctl KZT-410' >&3\n"
                      "for i in $(seq 1 600); do grep -q 'entry layout is set' out.txt && break; sleep 0.1; done\n"
                      "drawn=$(frames)\nwaitForFrames $((drawn + 1))\nxwd -root -silent -out entry.xwd\n"
                      "received\n"
                    + "tap " + juce::String (points.sampler1.x) + " " + juce::String (points.sampler1.y) + "\n"
                    + "received\n" + kQuit);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;

    // The strip is drawn where the centre panel was drawn before.
    const auto shots = windowShots (folder, { "before", "entry" }, "controller-panels-");
    ASSERT_EQ (shots.size(), 2u);
    const auto area = points.strip.getWidth() * points.strip.getHeight();
    EXPECT_LT (pixelsOffIn (shots.at ("entry"), points.strip, points.stripImage), area / 50);
    EXPECT_GT (pixelsOffIn (shots.at ("before"), points.strip, points.stripImage), area / 10);

    // SAMPLER on deck 1 lights the map's SAMPLER_mode (901D, deck 1 on
    // channel 1) on the controller: in the reply after the first one, which
    // took what the connection sent.
    const auto afterTap = out.fromFirstOccurrenceOf (" messages\n", false, false);
    ASSERT_TRUE (afterTap.contains (" messages\n")) << out;
    EXPECT_TRUE (afterTap.contains ("received 90 1D 7F\n")) << out;
}

namespace
{
// Deck 2's controller button and the rectangle its two compact panels
// cover, with the compact controller, from the screen laid out headless.
struct CompactPoints
{
    juce::Point<int> controller2;
    juce::Rectangle<int> panels2;
};

CompactPoints compactPoints (const testkit::TemporaryFolder& folder)
{
    auto window = headlessWindow (folder, "headless-compact.json");
    auto screen = deck::JogMainViewController::sharedInstance();
    window->layoutIfNeeded();
    layOutFor (*window, *screen, 1);
    CompactPoints points;
    points.controller2 = windowRect (*screen->JogbCommonView2_->ControllerBtn_).getCentre();
    points.panels2 = windowRect (*screen->JogWbView2_).getUnion (windowRect (*screen->JogWcView2_));
    endHeadless (*window, *screen);
    return points;
}

// The pixels that differ visibly between two shots, and their bounds.
std::pair<int, juce::Rectangle<int>> differences (const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    juce::Rectangle<int> bounds;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (differsVisibly (a.getPixelAt (x, y), b.getPixelAt (x, y)))
            {
                bounds = count++ == 0 ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
            }
    return { count, bounds };
}
} // namespace

// The compact controller plugged in and deck 2's panels opened: deck 1's
// SHIFT leaves them as they are, deck 2's flips their page, and nothing
// outside them changes.
TEST (AppWindowControllerPanels, ADecksShiftFlipsThatDecksPageOnly)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto points = compactPoints (folder);
    ASSERT_FALSE (points.panels2.isEmpty());
    const char* const shift = "shift() { echo \"vctl send $1 3F 7F\" >&3; ask; drawn=$(frames);"
                              " for i in $(seq 1 20); do [ \"$(frames)\" -gt \"$drawn\" ] && break; sleep 0.1; done; }\n";
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kStatusFunctions + kTapFunction + shift
                    + kLaunchOnLoopback
                    + kWaitForDecks
                    + "echo 'vctl KZT-Tiko4' >&3\n"
                      "for i in $(seq 1 600); do grep -q 'compact layout is set' out.txt && break; sleep 0.1; done\n"
                      "ask\nnextFrame\n"
                    + "tap " + juce::String (points.controller2.x) + " " + juce::String (points.controller2.y) + "\n"
                    + "xwd -root -silent -out open.xwd\nshift 90\nxwd -root -silent -out deck1.xwd\n"
                      "shift 91\nxwd -root -silent -out deck2.xwd\n" + kQuit);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;

    const auto shots = windowShots (folder, { "open", "deck1", "deck2" }, "controller-shift-");
    ASSERT_EQ (shots.size(), 3u);
    EXPECT_EQ (differences (shots.at ("open"), shots.at ("deck1")).first, 0) << "deck 1's SHIFT changed deck 2's panels";
    const auto [count, bounds] = differences (shots.at ("deck1"), shots.at ("deck2"));
    EXPECT_GT (count, 500) << "deck 2's SHIFT flipped its page\n" << out;
    EXPECT_TRUE (points.panels2.expanded (1).contains (bounds)) << bounds.toString() << " / " << points.panels2.toString();
}

namespace
{
// With the third-generation compact controller: the compact strip and its
// transition button, the centre panel they replace, deck 1's performance
// button, and the centre and right edge of deck 1's compact pad once its
// panel is open, from the screen laid out headless.
struct CompactPadPoints
{
    juce::Rectangle<int> centrePanel, strip, transition;
    juce::Image stripImage;
    juce::Point<int> performance1, padCentre, padEdge;
};

CompactPadPoints compactPadPoints (const testkit::TemporaryFolder& folder)
{
    auto window = headlessWindow (folder, "headless-tiko3.json");
    auto screen = deck::JogMainViewController::sharedInstance();
    window->layoutIfNeeded();
    const auto point = [] (const ui::View& v, ui::Point p) {
        const auto c = v.convertPointTo (p, nullptr);
        return juce::Point<int> ((int) std::lround (c.x), (int) std::lround (c.y));
    };
    CompactPadPoints points;
    points.centrePanel = windowRect (*screen->centrePanel());
    layOutFor (*window, *screen, 2);
    points.strip = windowRect (*screen->JogTikocView_);
    points.transition = windowRect (*screen->JogTikocView_->TransitionBtn_);
    points.stripImage = window->snapshot().getClippedImage (points.strip);
    auto& performance = *screen->JogbCommonView1_->PerformanceBtn_;
    points.performance1 = point (performance, performance.getBounds().getCentre());
    window->touchBegan (0, performance.convertPointTo (performance.getBounds().getCentre(), nullptr));
    window->touchEnded (0, performance.convertPointTo (performance.getBounds().getCentre(), nullptr));
    ui::Clock::shared().advance (1.0);
    window->layoutIfNeeded();
    auto& pad = *screen->tikoPanel (1)->PadView_;
    points.padCentre = point (pad, { pad.width() / 2.0, pad.height() / 2.0 });
    points.padEdge = point (pad, { pad.width() - 4.0, pad.height() / 2.0 });
    endHeadless (*window, *screen);
    return points;
}
} // namespace

// The third-generation compact controller plugged in with the burst track
// playing on deck 1: its strip takes the centre panel's place at once, its
// transition button where its rectangle puts it (± 1 px); deck 1's
// performance button opens the compact panel, and a press on its pad dragged
// to the right edge plays deck 1's beat effect (the stored echo) at one
// beat: the echo's repeats fill the silence between the bursts in the
// recording, which they did not before the press.
TEST (AppWindowControllerPanels, TheCompactPanelsPadPlaysTheDecksBeatEffect)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    ASSERT_TRUE (writeBursts (folder.file ("bursts.wav"), 40));
    const auto points = compactPadPoints (folder);
    ASSERT_FALSE (points.strip.isEmpty());
    // Headless: the strip in the centre panel's place, its transition button
    // at its rectangle on the strip's 667 × 37 design base.
    const auto strip = shell::SizeCompatibility::RectMake_SafeArea (0.0f, 338.0f, 667.0f, 37.0f, { 667.0, 375.0 });
    const auto button = shell::SizeCompatibility::RectMake_XY (257.0f, 0.0f, 109.0f, 32.0f, { 667.0, 37.0 }, true, true) + strip.getPosition();
    for (const auto& [found, expected] : { std::pair { points.strip.getX(), points.centrePanel.getX() },
                                           { points.strip.getY(), (int) std::lround (strip.getY()) },
                                           { points.strip.getBottom(), points.centrePanel.getBottom() },
                                           { points.strip.getRight(), points.centrePanel.getRight() },
                                           { points.transition.getX(), (int) std::lround (button.getX()) },
                                           { points.transition.getY(), (int) std::lround (button.getY()) },
                                           { points.transition.getRight(), (int) std::lround (button.getRight()) },
                                           { points.transition.getBottom(), (int) std::lround (button.getBottom()) } })
        EXPECT_LE (std::abs (found - expected), 1) << points.strip.toString() << " / " << points.transition.toString();

    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    juce::String drag;
    for (int i = 1; i <= 5; ++i)
        drag += "xdotool mousemove --sync " + at (points.padCentre + (points.padEdge - points.padCentre) * i / 5) + "\n";
    // `renderedFor N` waits (at most 60 s) until the engine has rendered N
    // more frames.
    const char* const rendered = "renderedNow() { said | sed -n 's/.*; \\([0-9]*\\) frames rendered.*/\\1/p'; }\n"
                                 "renderedFor() { ask; target=$(( $(renderedNow) + $1 )); poll 60 '[ \"$(renderedNow)\" -ge \"$target\" ]'; }\n";
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kStatusFunctions + kTapFunction + rendered
                    + "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-device null --audio-out play.wav --midi loopback --window --stdin --verbose < in > out.txt 2>&1 &\n"
                      "pid=$!\nexec 3> in\n"
                    + kWaitForWindow
                    + "echo 'load 1 bursts.wav 120' >&3\npoll 60 \"said | grep -q 'deck1 paused at'\"\n"
                    + kWaitForDecks
                    + "echo 'vctl BRENMAR KZT-Tiko3' >&3\n"
                      "for i in $(seq 1 600); do grep -q 'compact layout is set' out.txt && break; sleep 0.1; done\n"
                      "ask\nnextFrame\nxwd -root -silent -out compact.xwd\n"
                      "echo 'deck1 play' >&3\npoll 60 \"said | grep -q 'deck1 playing at'\"\n"
                    + "tap " + at (points.performance1) + "\n"
                    + "ask\nsaid > dry.txt\nrenderedFor 192000\nsaid > pressed.txt\n"
                      "xdotool mousemove --sync " + at (points.padCentre) + " mousedown 1\n"
                      "poll 30 \"said | grep -q 'beat fx 1 on'\"\n"
                    + drag + "poll 30 \"said | grep -q 'beat fx 1 on 1/1'\"\nsaid > edge.txt\n"
                      "renderedFor 192000\nsaid > held.txt\n"
                      "xdotool mouseup 1\npoll 30 \"said | grep -q 'beat fx 1 off'\"\nsaid > lifted.txt\n"
                    + kQuit);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    EXPECT_TRUE (out.contains ("compact layout is set")) << out;
    const auto said = [&folder] (const char* name) { return folder.file (juce::String (name) + ".txt").loadFileAsString().trim(); };
    EXPECT_TRUE (said ("pressed").contains ("; beat fx 1 off ")) << said ("pressed");
    EXPECT_TRUE (said ("edge").contains ("; beat fx 1 on 1/1, 2 off ")) << said ("edge");
    EXPECT_TRUE (said ("held").contains ("; beat fx 1 on 1/1, 2 off ")) << said ("held");
    EXPECT_TRUE (said ("lifted").contains ("; beat fx 1 off ")) << said ("lifted");

    // The strip as drawn headless, where the centre panel was.
    const auto shots = windowShots (folder, { "compact" }, "controller-tiko3-");
    ASSERT_EQ (shots.size(), 1u);
    EXPECT_LT (pixelsOffIn (shots.at ("compact"), points.strip, points.stripImage), points.strip.getWidth() * points.strip.getHeight() / 50);

    // The recording: bursts alone a twentieth of the time before the press;
    // the echo's repeats (every beat) at least double that while held.
    const auto levels = tenMsLevels (folder.file ("play.wav"));
    ASSERT_FALSE (levels.rms.empty()) << out;
    ASSERT_GT (levels.loudest(), 0.05);
    const double dry = levels.soundingShare (framesRendered (said ("dry")), framesRendered (said ("pressed")));
    const double held = levels.soundingShare (framesRendered (said ("edge")), framesRendered (said ("held")));
    std::cout << "sounding before the press " << dry << ", while held " << held << std::endl;
    EXPECT_GT (dry, 0.02);
    EXPECT_LT (dry, 0.08);
    EXPECT_GT (held, 2.0 * dry);
}
