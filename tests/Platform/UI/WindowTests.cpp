#include "WindowTestMain.h"

#include "Source/Platform/Render/MetalView.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Timer.h"
#include "Source/Platform/UI/WindowHost.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/ui/DemoScene.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/Snapshot.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
#define SKIP_WITHOUT_DISPLAY()                                                                      \
    if (! testkit::windowTestsHaveADisplay())                                                      \
        GTEST_SKIP() << "No X display and no Xvfb (xvfb-run): scripts/setup installs xvfb; window " \
                        "tests skipped"

// The demonstration scene in a desktop window at the screen's top-left
// corner (no window manager runs under Xvfb, so it stays there).
struct SceneWindow
{
    SceneWindow()
    {
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0, 0, testkit::DemoScene::width, testkit::DemoScene::height }, 1.0);
        window = std::make_shared<ui::Window> (ui::Rect (0, 0, testkit::DemoScene::width, testkit::DemoScene::height));
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController (root);
        scene = std::make_unique<testkit::DemoScene> (*root->getView());
        host = std::make_unique<ui::WindowHost> (window);
        host->showOnDesktop ({ 0, 0 });
    }

    // Pumps the message loop until the window has painted `paints` times.
    bool waitForPaints (int paints)
    {
        return testkit::pumpMessagesUntil ([&] { return host->paintCount() >= paints; }, 10000);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::unique_ptr<testkit::DemoScene> scene;
    std::unique_ptr<ui::WindowHost> host;
};

testkit::ToolRun run (const juce::String& program, const juce::StringArray& arguments)
{
    return testkit::runTool (program, arguments, 20000);
}
} // namespace

TEST (Window, APressAtAButtonsCentreRunsItsActionOnce)
{
    SKIP_WITHOUT_DISPLAY();
    SceneWindow shown;
    ASSERT_TRUE (shown.waitForPaints (1));

    auto& button = *shown.window->viewWithIdentifier ("button.normal");
    const auto centre = button.convertPointTo (button.getBounds().getCentre(), nullptr);
    const auto result = run ("xdotool", { "mousemove", juce::String (juce::roundToInt (centre.x)),
                                          juce::String (juce::roundToInt (centre.y)), "click", "1" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return shown.scene->presses > 0; }, 10000));
    testkit::pumpMessages (200);
    EXPECT_EQ (shown.scene->presses, 1);
}

// A click that another call on the window's connection read into the X
// library's queue (any round trip does: here a question for the pointer's
// position, as a frame's check with the display is) is handled at the next
// tick, not whenever some later event happens to arrive.
TEST (Window, AClickReadIntoTheXQueueByARoundTripIsHandledAtTheNextTick)
{
    SKIP_WITHOUT_DISPLAY();
    SceneWindow shown;
    ASSERT_TRUE (shown.waitForPaints (1));
    auto& button = *shown.window->viewWithIdentifier ("button.normal");
    const auto centre = button.convertPointTo (button.getBounds().getCentre(), nullptr);
    const auto moved = run ("xdotool", { "mousemove", "--sync", juce::String (juce::roundToInt (centre.x)),
                                         juce::String (juce::roundToInt (centre.y)) });
    ASSERT_EQ (moved.exitCode, 0) << moved.output;
    testkit::pumpMessages (300);
    ASSERT_EQ (shown.scene->presses, 0);

    // xdotool has ended once the server has taken the click, and the server
    // sends the click's events before the answer to a question asked after.
    const auto clicked = run ("xdotool", { "click", "1" });
    ASSERT_EQ (clicked.exitCode, 0) << clicked.output;
    juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    // Nothing else comes on the connection now: the loop alone would not see
    // the click. The clock's next tick hands it over.
    ui::Clock::shared().advance (2.0 * ui::Clock::frameInterval);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return shown.scene->presses > 0; }, 5000));
    testkit::pumpMessages (200);
    EXPECT_EQ (shown.scene->presses, 1);
}

TEST (Window, EachDrawnFrameIsReportedWithItsPaintsCpuTime)
{
    SKIP_WITHOUT_DISPLAY();
    SceneWindow shown;
    ASSERT_TRUE (shown.waitForPaints (1));
    std::vector<std::pair<int, double>> reports;
    shown.host->onFrameDrawn = [&] (int paint) { reports.push_back ({ paint, shown.host->drawnFrameCpuMs() }); };
    for (int k = 0; k < 3; ++k)
    {
        const auto before = reports.size();
        shown.window->requestRepaint();
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return reports.size() > before; }, 10000)) << k;
    }
    for (size_t i = 0; i < reports.size(); ++i)
    {
        // The demonstration scene takes some CPU to draw, and far less than
        // the whole run so far.
        EXPECT_GT (reports[i].second, 0.0) << i;
        EXPECT_LT (reports[i].second, 60000.0) << i;
        if (i > 0)
        {
            EXPECT_GT (reports[i].first, reports[i - 1].first);
        }
    }
    shown.host->onFrameDrawn = nullptr;
}

// A paint made while the window is not mapped on the display (as before the
// server first maps it) reached no screen: it is no frame, and the window is
// painted again, all of it, once it is shown.
TEST (Window, APaintWhileTheWindowIsUnmappedIsNoFrameAndTheShownWindowIsPaintedAgain)
{
    SKIP_WITHOUT_DISPLAY();
    SceneWindow shown;
    ASSERT_TRUE (shown.waitForPaints (1));
    std::vector<int> frames;
    shown.host->onFrameDrawn = [&] (int frame) { frames.push_back (frame); };
    shown.window->requestRepaint();
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! frames.empty(); }, 10000));

    // The display unmaps the window (as another program may); the component
    // stays visible, so it goes on painting into the window the display no
    // longer shows.
    auto* peer = shown.host->getPeer();
    ASSERT_NE (peer, nullptr);
    const auto id = juce::String ((juce::int64) (juce::pointer_sized_uint) peer->getNativeHandle());
    const auto unmapped = run ("xdotool", { "windowunmap", "--sync", id });
    ASSERT_EQ (unmapped.exitCode, 0) << unmapped.output;
    const auto drawn = frames.size();
    const auto painted = shown.host->paintCount();
    shown.window->requestRepaint();
    ASSERT_TRUE (shown.waitForPaints (painted + 1));
    testkit::pumpMessages (100); // the report would be posted by the paint
    EXPECT_EQ (frames.size(), drawn);

    // Shown again, the window is painted and that paint is the next frame.
    const auto hiddenPaints = shown.host->paintCount();
    const auto mapped = run ("xdotool", { "windowmap", "--sync", id });
    ASSERT_EQ (mapped.exitCode, 0) << mapped.output;
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return frames.size() > drawn; }, 10000));
    EXPECT_GT (shown.host->paintCount(), hiddenPaints);
    EXPECT_EQ (frames.back(), frames[drawn - 1] + 1);
    shown.host->onFrameDrawn = nullptr;
}

TEST (Window, TheScreenShowsWhatTheHeadlessRenderDraws)
{
    SKIP_WITHOUT_DISPLAY();
    SceneWindow shown;
    ASSERT_TRUE (shown.waitForPaints (1));
    testkit::pumpMessages (300); // let the X server take the last paint

    testkit::TemporaryFolder folder;
    const auto dumpFile = folder.file ("screen.xwd");
    const auto result = run ("xwd", { "-root", "-silent", "-out", dumpFile.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto dump = testkit::readXwd (dumpFile);
    ASSERT_TRUE (dump.error.isEmpty()) << dump.error;
    EXPECT_EQ (dump.image.getWidth(), 1400);
    EXPECT_EQ (dump.image.getHeight(), 800);
    EXPECT_EQ (dump.depth, 24);
    EXPECT_GE (dump.bytesPerLine, 1400 * dump.bitsPerPixel / 8);
    const auto onScreen = dump.image.getClippedImage ({ 0, 0, 1334, 750 }).createCopy();

    juce::Image headless;
    {
        testkit::HeadlessScreen screen (testkit::DemoScene::width, testkit::DemoScene::height);
        testkit::DemoScene scene (screen.rootView());
        headless = screen.render();
    }
    const auto d = testkit::compareImages (onScreen, headless.convertedToFormat (juce::Image::RGB), 0, false);
    if (d.pixelsOff > 0)
        testkit::writePng (onScreen, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("scene-xvfb.png"));
    EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest << " (screen written to the temporary folder as scene-xvfb.png)";
}

TEST (Window, TheRealClockDrivesARunningDrawingView)
{
    SKIP_WITHOUT_DISPLAY();
    SceneWindow shown;
    ASSERT_TRUE (shown.waitForPaints (1));
    ui::Clock::shared().setManual (false);

    // The scene's drawing view runs on the display link: frames come from the
    // clock's 60 Hz ticks and reach the window as paints. Its picture moves
    // (a line more at each tick, before the view's tick): a still one draws
    // no frame.
    auto* waves = dynamic_cast<render::MetalView*> (shown.window->viewWithIdentifier ("waves"));
    ASSERT_NE (waves, nullptr);
    const render::DrawColor white { 255, 255, 255, 255 };
    float x = 0.0f;
    const int mover = ui::Clock::shared().addFrameListener ([&] (double) {
        waves->drawLine (1, x, 0.0f, x, 10.0f, &white);
        x += 1.0f;
    });
    const auto framesBefore = waves->framesRendered();
    const auto paintsBefore = shown.host->paintCount();
    waves->setPaused (false);
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return waves->framesRendered() >= framesBefore + 3; }, 10000));
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return shown.host->paintCount() > paintsBefore; }, 10000));
    waves->setPaused (true);
    ui::Clock::shared().removeFrameListener (mover);
    ui::Clock::shared().setManual (true);
}

TEST (Window, TheRealClockFiresRepeatingTimersInItsFrameWakes)
{
    SKIP_WITHOUT_DISPLAY();
    auto& clock = ui::Clock::shared();
    clock.setManual (false);

    // Each wake of the clock is one message-thread callback, and a message
    // posted in it is handled after it: the events logged between two
    // handled marks happened in one wake. A timer of 50 ms (three frames),
    // started between frames, falls due between them.
    struct Log
    {
        std::string events;
        int marksPosted = 0, marksHandled = 0, firings = 0;
    };
    auto log = std::make_shared<Log>();
    std::shared_ptr<ui::Timer> timerHolder;
    const auto mark = [log] {
        ++log->marksPosted;
        juce::MessageManager::callAsync ([log] {
            ++log->marksHandled;
            log->events += '|';
        });
    };
    const int frames = clock.addFrameListener ([log, mark] (double) {
        log->events += 'F';
        mark();
    });
    testkit::pumpMessagesUntil ([&] { return log->events.find ('F') != std::string::npos; }, 10000);
    clock.callAfter (0.004, [&] {
        timerHolder = ui::Timer::scheduled (0.05, true, [log, mark] (ui::Timer&) {
            log->events += 'T';
            ++log->firings;
            mark();
        });
    });
    EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return log->firings >= 20; }, 20000));
    if (timerHolder != nullptr)
        timerHolder->invalidate();
    clock.removeFrameListener (frames);
    clock.setManual (true);
    testkit::pumpMessagesUntil ([&] { return log->marksHandled == log->marksPosted; }, 10000);

    int alone = 0;
    bool frame = false, timer = false;
    for (const char event : log->events)
    {
        if (event == '|')
        {
            alone += timer && ! frame ? 1 : 0;
            frame = timer = false;
        }
        else
            (event == 'F' ? frame : timer) = true;
    }
    RecordProperty ("firings", log->firings);
    EXPECT_EQ (alone, 0) << log->events;
}

TEST (Window, RepaintRequestsBetweenFramesArePaintedOnceAtTheFramesEnd)
{
    SKIP_WITHOUT_DISPLAY();
    // A small plain window, so that painting leaves the message thread idle
    // most of the time.
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0, 0, 160, 120 }, 1.0);
    auto window = std::make_shared<ui::Window> (ui::Rect (0, 0, 160, 120));
    auto root = std::make_shared<ui::ViewController>();
    window->setRootViewController (root);
    root->getView()->setBackgroundColour (juce::Colours::darkgreen);
    ui::WindowHost host (window);
    host.showOnDesktop ({ 0, 0 });
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return host.paintCount() >= 1; }, 10000));
    ui::Clock::shared().setManual (false);

    // Asks for a repaint every 4 ms, about four times a frame.
    struct Requests : juce::Timer
    {
        explicit Requests (ui::Window& w) : window (w) {}
        void timerCallback() override
        {
            window.requestRepaint();
            ++made;
        }
        ui::Window& window;
        int made = 0;
    } requests (*window);

    // Paints between one tick's end and the next tick: the frame listener
    // runs at a tick's start, the end listener after the window's own.
    auto& clock = ui::Clock::shared();
    // The most paints in one frame: from one tick's start to the next's
    // (the paint at the tick's end, or a later one between ticks).
    bool counting = false;
    int lastEnd = -1, lastStart = -1, between = 0, mostInAFrame = 0;
    const int tickStart = clock.addFrameListener ([&] (double) {
        if (counting && lastEnd >= 0)
            between += host.paintCount() - lastEnd;
        if (counting && lastStart >= 0)
            mostInAFrame = std::max (mostInAFrame, host.paintCount() - lastStart);
        lastStart = host.paintCount();
    });
    const int tickEnd = clock.addFrameEndListener ([&] { lastEnd = host.paintCount(); });

    requests.startTimer (4);
    testkit::pumpMessages (300); // past the first paints of the real clock
    const auto framesBefore = clock.frameCount();
    const auto paintsBefore = host.paintCount();
    const auto madeBefore = requests.made;
    counting = true;
    testkit::pumpMessages (2000);
    counting = false;
    const auto frames = clock.frameCount() - framesBefore;
    const auto paints = host.paintCount() - paintsBefore;
    const auto made = requests.made - madeBefore;
    requests.stopTimer();
    clock.removeFrameListener (tickStart);
    clock.removeFrameListener (tickEnd);
    clock.setManual (true);

    RecordProperty ("frames", (int) frames);
    RecordProperty ("paints", paints);
    RecordProperty ("requests", made);
    RecordProperty ("paints_between_ticks", between);
    EXPECT_GT (made, frames) << "the requests came no faster than the frames";
    EXPECT_GT (paints, 0);
    // One frame's paint may have been asked for before the count began and
    // one may wait for the display to take the last.
    EXPECT_LE (paints, frames + 2) << made << " requests, " << frames << " frames";
    // Each frame is painted once: at its tick's end or, when the display
    // still held the last frame then, once the display takes it (between
    // ticks). How often the display holds a frame is the loaded machine's
    // pace, not the window's doing: it is recorded, not bounded.
    RecordProperty ("most_paints_in_a_frame", mostInAFrame);
    EXPECT_LE (mostInAFrame, 1) << paints << " paints, " << frames << " frames, " << between << " between ticks";
}
