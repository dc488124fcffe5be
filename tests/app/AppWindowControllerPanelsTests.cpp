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
#include "Source/screens/deck/layouts/JogcView.h"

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

EntryPoints entryPoints (const testkit::TemporaryFolder& folder)
{
    auto window = headlessWindow (folder, "headless-entry.json");
    auto screen = deck::JogMainViewController::sharedInstance();
    window->layoutIfNeeded();
    const auto rect = [] (const ui::View& v) { return v.convertRectTo (v.getBounds(), nullptr).getSmallestIntegerContainer(); };
    EntryPoints points;
    points.centrePanel = rect (*screen->centrePanel());
    screen->TikoConnect_ = true;
    screen->ConnectDeviceType_ = 3;
    deck::DeckDJSystemNotifyChangeConnectedDevice::deviceConnect (*screen);
    ui::Clock::shared().advance (1.0);
    window->layoutIfNeeded();
    points.strip = rect (*screen->JogFennickcView_);
    points.stripImage = window->snapshot().getClippedImage (points.strip);
    points.sampler1 = rect (*screen->JogFennickcView_->SamplerBtn1_).getCentre();
    screen->TikoConnect_ = false;
    screen->ConnectDeviceType_ = 0;
    deck::DeckDJSystemNotifyChangeConnectedDevice::deviceConnect (*screen);
    window->setRootViewController (nullptr);
    platform::UserDefaults::setStandardFile ({});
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
    const auto rect = [] (const ui::View& v) { return v.convertRectTo (v.getBounds(), nullptr).getSmallestIntegerContainer(); };
    screen->TikoConnect_ = true;
    screen->ConnectDeviceType_ = 1;
    deck::DeckDJSystemNotifyChangeConnectedDevice::deviceConnect (*screen);
    ui::Clock::shared().advance (1.0);
    window->layoutIfNeeded();
    CompactPoints points;
    points.controller2 = rect (*screen->JogbCommonView2_->ControllerBtn_).getCentre();
    points.panels2 = rect (*screen->JogWbView2_).getUnion (rect (*screen->JogWcView2_));
    screen->TikoConnect_ = false;
    screen->ConnectDeviceType_ = 0;
    deck::DeckDJSystemNotifyChangeConnectedDevice::deviceConnect (*screen);
    window->setRootViewController (nullptr);
    platform::UserDefaults::setStandardFile ({});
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
