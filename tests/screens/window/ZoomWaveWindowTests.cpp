// Both decks' zoom waveforms in the horizontal layout of the deck screen, in
// a real window on an X display (Xvfb), read back from an X window dump.
// The frames come from a stand-in for the zoom-wave updater that serves
// each deck's pixel columns of a generated track: 60 Hz then 6 kHz, each at
// amplitudes 0.25, 0.5 and 1.0 for 2 s, beats every 500 ms (120 BPM).

#include "tests/Platform/UI/WindowTestMain.h"

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/WindowHost.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"
#include "support/ui/Snapshot.h"
#include "support/ui/XwdReader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int kWidth = 1334, kHeight = 750;
constexpr int kSegmentMs = 2000, kBeatMs = 500, kTrackMs = 12000;
const float kAmplitudes[3] = { 0.25f, 0.5f, 1.0f };

// Amplitude and band of the generated track at a time: segments 0-2 are
// 60 Hz (low band), 3-5 are 6 kHz (high band).
struct TrackPoint
{
    float amplitude = 0.0f;
    bool high = false;
};
TrackPoint trackAt (int ms)
{
    // The track repeats, so that both decks have music under them however
    // long the window takes to start.
    const int segment = ms % kTrackMs / kSegmentMs;
    return { kAmplitudes[segment % 3], segment >= 3 };
}

// Serves frames of two playing decks to the deck screen as the updater
// does: per deck seven pixel arrays and the frame record, then the screen's
// two-deck callback.
class GeneratedDecks : public waveform::ZoomFrameSource
{
public:
    GeneratedDecks (deck::JogMainViewController& s, int columns) : screen (s), n (columns)
    {
        for (auto& deck : data)
            for (auto& a : deck.arrays)
                a.assign ((size_t) n, 0);
    }

    void notifyZoom() override
    {
        if (running)
            elapsedMs = (int) std::lround ((ui::Clock::shared().now() - startTime) * 1000.0);
        const int* arrays[2][8];
        for (int d = 0; d < 2; ++d)
        {
            auto& deck = data[(size_t) d];
            const int play = startMs[d] + elapsedMs;
            const int start = play - spanMs / 2;
            deck.pos = { play, start, start + spanMs, spanMs, 0 };
            for (int i = 0; i < n; ++i)
            {
                const double t0 = start + (double) i * spanMs / n, t1 = start + (double) (i + 1) * spanMs / n;
                const int ms = (int) std::floor (t0);
                if (ms < 0)
                {
                    deck.arrays[2][(size_t) i] = -1;
                    deck.arrays[6][(size_t) i] = 0;
                    continue;
                }
                const auto p = trackAt (ms);
                const int peak = (int) (p.amplitude * 32767.0f);
                deck.arrays[0][(size_t) i] = peak;
                deck.arrays[1][(size_t) i] = -peak;
                deck.arrays[2][(size_t) i] = 1;
                deck.arrays[3][(size_t) i] = p.high ? 0 : (int) (p.amplitude * 1000);
                deck.arrays[4][(size_t) i] = 0;
                deck.arrays[5][(size_t) i] = p.high ? (int) (p.amplitude * 1000) : 0;
                // A beat in the pixel that holds its time, [t0, t1): a beat on
                // the line between two pixels is the later one's. Every fourth
                // a bar start.
                const int beat = (int) std::ceil (t0 / kBeatMs);
                deck.arrays[6][(size_t) i] = beat * kBeatMs < t1 ? (beat % 4 == 0 ? 1 : 2) : 0;
            }
            for (int k = 0; k < 7; ++k)
                arrays[d][k] = deck.arrays[(size_t) k].data();
            arrays[d][7] = deck.pos.data();
        }
        screen.onZoom (n, 0, arrays[0], 0, arrays[1]);
        ++frames;
    }

    void stop() { running = false; }

    deck::JogMainViewController& screen;
    const int n;
    int spanMs = 4500;
    int startMs[2] = { 3000, 9000 };
    int elapsedMs = 0;
    double startTime = ui::Clock::shared().now();
    bool running = true;
    int frames = 0;

private:
    struct Deck
    {
        std::array<std::vector<int>, 7> arrays;
        std::array<int, 16> pos {};
    };
    std::array<Deck, 2> data;
};

bool isBackground (juce::Colour c, juce::Colour background)
{
    return std::abs (c.getRed() - background.getRed()) <= 24 && std::abs (c.getGreen() - background.getGreen()) <= 24
           && std::abs (c.getBlue() - background.getBlue()) <= 24;
}
} // namespace

TEST (ZoomWaveWindow, BothDecksScrollUnderCentredNeedlesWithTheirGridAndColours)
{
    if (! testkit::windowTestsHaveADisplay())
        GTEST_SKIP() << "No X display and no Xvfb (xvfb-run): scripts/setup installs xvfb; window tests skipped";

    // Settings in a folder of the test's own: the screen restores the decks'
    // last tracks from them at start, and a stored track this program cannot
    // load raises a caution over the lanes.
    struct OwnSettings
    {
        OwnSettings() { platform::UserDefaults::setStandardFile (folder.file ("defaults.json")); }
        ~OwnSettings() { platform::UserDefaults::setStandardFile ({}); }
        testkit::TemporaryFolder folder;
    } settings;
    ui::Clock::shared().setManual (false);
    ui::Screen::setMain ({ 0, 0, kWidth, kHeight }, 1.0);
    auto window = std::make_shared<ui::Window> (ui::Rect (0, 0, kWidth, kHeight));
    auto screen = deck::JogMainViewController::sharedInstance();
    window->setRootViewController (screen);
    window->layoutIfNeeded();
    screen->createWaveViews();
    screen->DeckBtnDisplayMode->switchTo (1);
    auto& panel = *screen->zoomWaves.HorizontalWaveView_;
    ASSERT_FALSE (panel.isHidden());
    panel.closeWaveEdit(); // as the display-mode switch does when it shows the layout
    auto& view = *panel.ZoomTwinView_;
    const auto viewInWindow = view.convertRectTo (view.getBounds(), nullptr);
    const int columns = (int) (view.width() * ui::Screen::scale());
    GeneratedDecks decks (*screen, columns);
    view.setFrameSource (&decks);
    auto host = std::make_unique<ui::WindowHost> (window);
    host->showOnDesktop ({ 0, 0 });
    view.startZoomWaveUpdate();

    // Both decks play for a second, then stand still for the dump. (A busy
    // machine under the sanitizers draws a few frames a second: the waits
    // count time and frames, not a frame rate.)
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return decks.frames >= 5 && decks.elapsedMs >= 1000; }, 60000));
    decks.stop();
    const int framesAtStop = decks.frames;
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return decks.frames >= framesAtStop + 3; }, 30000));
    testkit::pumpMessages (300);

    testkit::TemporaryFolder folder;
    const auto dumpFile = folder.file ("zoom.xwd");
    // The window's own dump: its content whatever place the X server gave it.
    const auto windowId = juce::String::toHexString ((juce::pointer_sized_int) host->getWindowHandle());
    const auto result = testkit::runTool ("xwd", { "-id", "0x" + windowId, "-silent", "-out", dumpFile.getFullPathName() }, 20000);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto dump = testkit::readXwd (dumpFile);
    ASSERT_TRUE (dump.error.isEmpty()) << dump.error;
    const auto image = dump.image.getClippedImage ({ 0, 0, kWidth, kHeight }).createCopy();
    testkit::writePng (image, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zoom-wave-xvfb.png"));
    view.stopZoomWaveUpdate();

    const int x0 = (int) viewInWindow.getX(), y0 = (int) viewInWindow.getY();
    const double H = view.height(), D = view.DistanceBetweenWave_;
    const double A = (H / 2 - 24 - D) / 2, c = (H / 2 - 1 - D) / 2;
    const double laneBase[2] = { 0.0, H / 2 + 1 + D };
    const auto background = juce::Colour (15, 15, 15);

    for (int d = 0; d < 2; ++d)
    {
        const int play = decks.startMs[d] + decks.elapsedMs;
        const int start = play - decks.spanMs / 2;
        int checked = 0, redOrBlue = 0;
        for (int i = 0; i < columns; i += 7)
        {
            const double t = start + (i + 0.5) * decks.spanMs / columns;
            const int ms = (int) t;
            const bool nearBeat = std::abs (ms - (ms + kBeatMs / 2) / kBeatMs * kBeatMs) < 40;
            const bool nearEdge = std::abs (ms - (ms + kSegmentMs / 2) / kSegmentMs * kSegmentMs) < 60;
            // Columns under the needle or the count-down labels show those.
            const auto& label = panel.CountLabel_[(size_t) d]->getFrame();
            const bool underLabel = x0 + i >= label.getX() - 1 && x0 + i <= label.getRight() + 1;
            // Nor the columns under the panel's buttons (their plates cover the lanes).
            bool underButton = false;
            for (const auto* row : { &panel.WaveEditBtn_, &panel.SlicerBtn_, &panel.ZoomInBtn_, &panel.ResetBtn_, &panel.ZoomOutBtn_,
                                     &panel.GridBtn_, &panel.GridSetBtn_, &panel.GridResetBtn_ })
                for (const auto& button : *row)
                    if (button != nullptr && ! button->isHidden() && button->superview() != nullptr)
                    {
                        const auto r = button->convertRectTo (button->getBounds(), nullptr);
                        underButton = underButton || (x0 + i >= r.getX() - 1 && x0 + i <= r.getRight() + 1);
                    }
            if (ms < 0 || nearBeat || nearEdge || std::abs (i - columns / 2) < 6 || underLabel || underButton)
                continue;
            const auto p = trackAt (ms);
            int run = 0;
            const int centre = y0 + (int) (laneBase[d] + c);
            for (int y = y0 + (int) laneBase[d]; y < y0 + (int) (laneBase[d] + H / 2 - D); ++y)
                run += isBackground (image.getPixelAt (x0 + i, y), background) ? 0 : 1;
            const double expected = 2 * (A * p.amplitude + 1);
            EXPECT_NEAR (run, expected, 1.0) << "deck " << d << " column " << i << " at " << ms << " ms";
            const auto middle = image.getPixelAt (x0 + i, centre);
            if (p.high)
                redOrBlue += middle.getBlue() > 2 * std::max (middle.getRed(), middle.getGreen()) ? 1 : 0;
            else
                redOrBlue += middle.getRed() > 2 * std::max (middle.getGreen(), middle.getBlue()) ? 1 : 0;
            ++checked;
        }
        EXPECT_GT (checked, 50);
        EXPECT_EQ (redOrBlue, checked) << "deck " << d;

        // Grid ticks at the lane's top edge, 500 ms apart.
        const int tickRow = y0 + (int) (laneBase[d] + 5.5);
        std::vector<double> ticks;
        for (int x = 0; x < columns;)
        {
            if (isBackground (image.getPixelAt (x0 + x, tickRow), background))
            {
                ++x;
                continue;
            }
            double sum = 0, weight = 0;
            for (; x < columns && ! isBackground (image.getPixelAt (x0 + x, tickRow), background); ++x)
            {
                const auto px = image.getPixelAt (x0 + x, tickRow);
                const double w = px.getBrightness();
                sum += w * x;
                weight += w;
            }
            if (std::abs (sum / weight - columns / 2.0) > 4.0) // not the needle
                ticks.push_back (sum / weight);
        }
        const double spacing = (double) kBeatMs * columns / decks.spanMs;
        // What the row holds, should the ticks be missing: the drawn runs
        // (first column, width, colour) and the view's half and grid state.
        const auto describeRow = [&] {
            juce::String text;
            for (int x = 0; x < columns; ++x)
                if (const auto px = image.getPixelAt (x0 + x, tickRow); ! isBackground (px, background))
                {
                    int w = 1;
                    while (x + w < columns && ! isBackground (image.getPixelAt (x0 + x + w, tickRow), background))
                        ++w;
                    text << " " << x << "+" << w << ":" << px.toDisplayString (false);
                    x += w;
                }
            return text + " (half " + juce::String (view.getZoomHalf()) + ", grid " + juce::String ((int) screen->zoomWaves.GridViewDisp[(size_t) d])
                 + ", window at " + host->getScreenPosition().toString() + ", dump " + juce::String (dump.image.getWidth()) + " x "
                 + juce::String (dump.image.getHeight()) + ", frames " + juce::String (decks.frames) + ", elapsed " + juce::String (decks.elapsedMs) + " ms)";
        };
        ASSERT_GE (ticks.size(), 4u) << "deck " << d << " row" << describeRow();
        for (size_t k = 1; k < ticks.size(); ++k)
        {
            // A gap of two spacings is the beat hidden by the needle.
            const double gap = ticks[k] - ticks[k - 1];
            EXPECT_NEAR (gap, gap > spacing * 1.5 ? 2 * spacing : spacing, 1.0) << "deck " << d << " tick " << k << " row" << describeRow();
        }

        // The needle: two columns in the middle, over the whole lane. No
        // engine deck plays under this screen, so it shows the stopped red.
        const int needleRow = y0 + (int) (laneBase[d] + H / 4);
        const int mid = x0 + columns / 2;
        const auto red = juce::Colour (255, 0, 0);
        EXPECT_EQ (image.getPixelAt (mid - 1, needleRow), red) << "deck " << d;
        EXPECT_EQ (image.getPixelAt (mid, needleRow), red) << "deck " << d;
        EXPECT_NE (image.getPixelAt (mid - 2, needleRow), red) << "deck " << d;
        EXPECT_NE (image.getPixelAt (mid + 1, needleRow), red) << "deck " << d;
    }

    host.reset();
    view.setFrameSource (nullptr);
    panel.removeFromSuperview();
    screen->zoomWaves.HorizontalWaveView_.reset();
    screen->DeckBtnGrid.setHorizontalView (nullptr);
    ui::Clock::shared().setManual (true);
}
