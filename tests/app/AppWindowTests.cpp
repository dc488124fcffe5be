// The application's window on an X display of its own (xvfb-run): it opens
// with the deck screen, drawn as the screen draws headless, takes clicks,
// and runs also beside a command screen on standard input. A headless deck
// screen is one per process, so each case has a process of its own.

#include "Source/Platform/Foundation/PropertyList.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/Platform/UI/AlertController.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/DeckButton_DisplayMode.h"
#include "Source/screens/shell/Texts.h"
#include "Source/screens/deck/HorizontalWaveView.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/BpmEditView.h"
#include "Source/screens/deck/JogbCommonView.h"
#include "Source/screens/deck/DeckButton_PerfAndCtrl.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/deck/PerformanceEQView.h"
#include "Source/screens/deck/PerformanceHotCueView.h"
#include "Source/screens/deck/PerformanceLoopView.h"
#include "Source/screens/deck/PerformanceSelectPanele.h"
#include "Source/screens/deck/TempoEditView.h"
#include "Source/screens/deck/VerticalWaveView.h"
#include "Source/screens/deck/PopupDisplaySelectBtn.h"
#include "Source/screens/deck/layouts/JogbView.h"
#include "Source/screens/deck/layouts/JogcView.h"
#include "Source/analysis/Files/ColourOverviewFile.h"
#include "Source/screens/deck/DeckButton_Various.h"
#include "Source/screens/deck/AutomixMenuViewController.h"
#include "Source/screens/browser/AutomixAlbumViewController.h"
#include "Source/screens/browser/AutomixPicker.h"
#include "Source/screens/settings/PreferenceDetailViewController.h"
#include "Source/screens/settings/PreferenceMenuViewController.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/waveform/views/WaveLoudView.h"
#include "Source/waveform/views/WaveZoomTwinView.h"
#include "Source/Platform/Foundation/NetworkReachability.h"

#include "AppWindowSupport.h"
#include "support/LoopbackServer.h"
#include "support/TemporaryFolder.h"
#include "support/codec/CodecFixtures.h"
#include "support/ToolProcess.h"
#include "support/ui/XvfbRunner.h"
#include "support/ui/Snapshot.h"
#include "support/ui/XwdReader.h"
#include "screens/deck/AutoMixBench.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

namespace
{

// The deck screen as the application shows it right after start (no track
// on either deck), drawn headless in this process at the same size and
// scale: the picture the window must show, and where its controls are.
struct HeadlessDeckScreen
{
    juce::Image image;
    // The horizontal layout's zoom lanes (window pixels), the height of a
    // full-scale column's amplitude A in them, and the columns that its
    // buttons and count labels cover.
    juce::Rectangle<int> zoomLanes;
    double amplitudeHeight = 0.0, laneGap = 0.0;
    std::vector<juce::Range<int>> coveredColumns;
    // Window pixels that may differ: each deck's title row and overview
    // (the blinking load hint of an empty deck here, the demo track the
    // application restores at start there).
    std::vector<juce::Rectangle<int>> blinking;
    juce::Point<int> displaySelect, horizontalMode, verticalMode;
    // The centre panel: deck 1's play button, the crossfader and its track
    // (window pixels).
    juce::Point<int> playLeft, crossFader;
    juce::Rectangle<int> crossFaderTrack;
    // Each deck's overview strip and the header's record button (window
    // pixels).
    juce::Rectangle<int> overviews[2];
    juce::Point<int> record;
    // The header's automix button (window pixels).
    juce::Point<int> automix;
    // Each deck's cover (its tap-to-load button, window pixels).
    juce::Point<int> coverLeft, coverRight;
    // Deck 1's play button, the horizontal layout's wave-edit toggles and
    // the information bar's headphone-cue buttons (window pixels).
    juce::Rectangle<int> playLeftArea, waveEditToggles[2], headphoneCues[2];
    // In the jog layout: deck 1's strip tempo button; in its tempo panel
    // once open, the switch to the BPM edit panel (also the switch back, in
    // that panel), the fader's thumb and the top of its track; the BPM edit
    // panel's TAP (window pixels).
    juce::Point<int> stripTempoLeft, panelSwitchLeft, faderLeft, tapLeft;
    int faderLeftTop = 0;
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
    for (int d = 0; d < 2; ++d)
    {
        const auto& label = screen->JogaView_->TapLoadLabel_[(size_t) d];
        const auto& overview = d == 0 ? screen->LoudView1_ : screen->LoudView2_;
        shot.blinking.push_back (toPixels (label->convertRectTo (label->getBounds(), nullptr))
                                     .getUnion (toPixels (overview->convertRectTo (overview->getBounds(), nullptr)))
                                     .expanded (3)); // and the needle's edges
    }
    // The restored demo tracks also turn and colour each deck's jog wheel
    // (cover art, rings, count label), flash both play buttons and, from the
    // state poll's next tick, light the cue buttons of their cue points.
    const auto inWindow = [&] (const ui::View* v) { return toPixels (v->convertRectTo (v->getBounds(), nullptr)).expanded (3); };
    if (auto* wheels = screen->jogWheels(); wheels != nullptr && mode == 0)
        for (int d = 0; d < 2; ++d)
            for (const ui::View* v : { (const ui::View*) wheels->JogView_[(size_t) d].get(), (const ui::View*) wheels->CoverArtJog_[(size_t) d].get(),
                                       (const ui::View*) wheels->JogOuterRing_[(size_t) d].get(), (const ui::View*) wheels->CountLabel_[(size_t) d].get() })
                if (v != nullptr)
                    shot.blinking.push_back (inWindow (v));
    if (auto* panel = screen->centrePanel())
        for (const auto& button : { panel->PlayBtn1_, panel->PlayBtn2_, panel->CueBtn1_, panel->CueBtn2_ })
            shot.blinking.push_back (inWindow (button.get()));
    // They also mark their cue points on every zoomed waveform shown, the
    // marks reaching a few pixels past the waveform's edges.
    std::function<void (const ui::View&)> markZoomWaves = [&] (const ui::View& v) {
        if (v.isHidden())
            return;
        if (dynamic_cast<const waveform::WaveZoomTwinView*> (&v) != nullptr)
            shot.blinking.push_back (inWindow (&v).expanded (6));
        for (const auto& child : v.subviews())
            markZoomWaves (*child);
    };
    markZoomWaves (*screen->view());
    shot.displaySelect = centre (*screen->JogHeaderView_->DisplaySelectBtn_);
    if (auto* panel = screen->centrePanel())
    {
        shot.playLeft = centre (*panel->PlayBtn1_);
        shot.playLeftArea = inWindow (panel->PlayBtn1_.get()).reduced (3);
        shot.crossFader = centre (*panel->CrossFader_);
        shot.crossFaderTrack = toPixels (panel->CrossFaderView_->convertRectTo (panel->CrossFaderView_->getBounds(), nullptr));
    }
    for (int d = 0; d < 2; ++d)
        if (const auto& overview = d == 0 ? screen->LoudView1_ : screen->LoudView2_; overview != nullptr && overview->waveView != nullptr)
            shot.overviews[d] = toPixels (overview->waveView->convertRectTo (overview->waveView->getBounds(), nullptr));
    for (int d = 0; d < 2; ++d)
        if (const auto& cue = screen->JogaView_->HeadPhoneCueBtn_[(size_t) d]; cue != nullptr)
            shot.headphoneCues[d] = toPixels (cue->convertRectTo (cue->getBounds(), nullptr));
    if (screen->JogHeaderView_->RecBtn_ != nullptr)
        shot.record = centre (*screen->JogHeaderView_->RecBtn_);
    if (screen->JogHeaderView_->AutoMixBtn_ != nullptr)
        shot.automix = centre (*screen->JogHeaderView_->AutoMixBtn_);
    shot.coverLeft = centre (*screen->JogaView_->CoverArtBtn_[0]);
    shot.coverRight = centre (*screen->JogaView_->CoverArtBtn_[1]);
    screen->JogHeaderView_->btnDisplaySelectDidPush();
    shot.horizontalMode = centre (*screen->JogHeaderView_->PopupDisplaySelectBtn_->HorizontalWaveBtn_);
    shot.verticalMode = centre (*screen->JogHeaderView_->PopupDisplaySelectBtn_->VerticalWaveBtn_);
    if (screen->JogbCommonView1_ != nullptr)
    {
        // The strips' read-outs show the restored tracks.
        for (const auto* strip : { screen->JogbCommonView1_.get(), screen->JogbCommonView2_.get() })
            shot.blinking.push_back (inWindow (strip->TempoDisplayBtn_.get()));
    }
    screen->JogHeaderView_->PopupDisplaySelectBtn_->btnDisplaySelectOff();
    if (mode != 0)
    {
        // The layout as it is once its slide ended.
        screen->DeckBtnDisplayMode->ModeChangeAnimationTime_ = 0.0;
        screen->DeckBtnDisplayMode->switchTo (mode);
        ui::Clock::shared().advance (0.0);
    }
    if (auto panel = screen->zoomWaves.VerticalWaveView_; panel != nullptr && mode == 2)
    {
        // As in the horizontal layout: the lanes' background drawn once, the
        // lanes and count labels showing the restored tracks in the window.
        panel->ZoomTwinView_->getMetalView().doDrawCurrent();
        auto& lanes = *panel->ZoomTwinView_;
        shot.zoomLanes = toPixels (lanes.convertRectTo (lanes.getBounds(), nullptr));
        shot.blinking.push_back (shot.zoomLanes.expanded (1));
        for (const auto& label : panel->CountLabel_)
            shot.blinking.push_back (toPixels (label->convertRectTo (label->getBounds(), nullptr)).expanded (1));
    }
    if (auto panel = screen->zoomWaves.HorizontalWaveView_; panel != nullptr && mode == 1)
    {
        // The window runs the layout's zoom view, which draws its frames (its
        // background while no deck has a track): one frame here.
        panel->ZoomTwinView_->getMetalView().doDrawCurrent();
        auto& lanes = *panel->ZoomTwinView_;
        shot.zoomLanes = toPixels (lanes.convertRectTo (lanes.getBounds(), nullptr));
        // The application's lanes show the restored demo tracks.
        shot.blinking.push_back (shot.zoomLanes.expanded (1));
        shot.laneGap = lanes.DistanceBetweenWave_ * scale;
        shot.amplitudeHeight = (lanes.height() / 2 - 24 - lanes.DistanceBetweenWave_) * scale / 2;
        std::vector<ui::View*> covering { panel->CountLabel_[0].get(), panel->CountLabel_[1].get() };
        for (int d = 0; d < 2; ++d)
            if (const auto& toggle = panel->WaveEditBtn_[(size_t) d]; toggle != nullptr)
                shot.waveEditToggles[d] = toPixels (toggle->convertRectTo (toggle->getBounds(), nullptr));
        for (const auto* row : { &panel->WaveEditBtn_, &panel->SlicerBtn_, &panel->ZoomInBtn_, &panel->ResetBtn_, &panel->ZoomOutBtn_,
                                 &panel->GridBtn_, &panel->GridSetBtn_, &panel->GridResetBtn_ })
            for (const auto& button : *row)
                covering.push_back (button.get());
        // The count labels follow the restored tracks.
        for (const auto& label : panel->CountLabel_)
            if (label != nullptr)
                shot.blinking.push_back (toPixels (label->convertRectTo (label->getBounds(), nullptr)).expanded (1));
        for (auto* control : covering)
            if (control != nullptr && ! control->isHidden() && control->superview() != nullptr)
            {
                const auto r = toPixels (control->convertRectTo (control->getBounds(), nullptr));
                shot.coveredColumns.push_back (juce::Range<int> (r.getX() - 1, r.getRight() + 2));
            }
    }
    markZoomWaves (*screen->view()); // and those of the layout now shown
    shot.image = window->snapshot();
    if (mode == 0 && screen->JogbCommonView1_ != nullptr && screen->tempoPanel (1) != nullptr)
    {
        // Deck 1's side panels as they stand once opened from its strip.
        auto& various = *screen->DeckBtnVarious;
        auto& tempo = *screen->tempoPanel (1);
        shot.stripTempoLeft = centre (*screen->JogbCommonView1_->TempoDisplayBtn_);
        various.btnTempoBpmDisplayDidPush (*screen->JogbCommonView1_->TempoDisplayBtn_);
        ui::Clock::shared().advance (1.0);
        shot.panelSwitchLeft = centre (*tempo.BpmDisplayBtn_);
        shot.faderLeft = centre (*tempo.TempoSlider_);
        shot.faderLeftTop = toPixels (tempo.SliderView_->convertRectTo (tempo.SliderView_->getBounds(), nullptr)).getY();
        various.btnBpmDisplayDidPush (*tempo.BpmDisplayBtn_);
        ui::Clock::shared().advance (1.0);
        shot.tapLeft = centre (*screen->BpmEditView1_->Tap_);
        // Closed again (its read-out closes it) for a later layout here.
        various.btnTempoBpmDisplayDidPush (*screen->BpmEditView1_->TempoDisplayBtn_);
        ui::Clock::shared().advance (1.0);
    }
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
            if (differsVisibly (a, b))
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

// Where deck 1 stands by the last status line of the program's output;
// -1 when it is not paused there.
int deckOnePausedAt (const juce::String& out)
{
    const auto after = out.fromLastOccurrenceOf ("deck1 ", false, false);
    return after.startsWith ("paused at ") ? after.fromFirstOccurrenceOf ("at ", false, false).getIntValue() : -1;
}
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
                                            + kWaitForDecks
                                            + "echo \"first: $(grep 'Window drawn' out.txt | tail -1)\" >> shots.txt\n"
                                              "xwd -root -silent -out first.xwd\n"
                                              "win=$(xdotool search --sync --class '^BrenmarDJ$' | head -1)\n"
                                              "for round in 1 2; do\n"
                                              "    drawn=$(frames)\n"
                                              "    xdotool windowunmap --sync $win windowmap --sync $win\n"
                                              // A frame drawn before the map may be reported after it:
                                              // the second frame is one drawn once the window shows.
                                              "    waitForFrames $((drawn + 2))\n"
                                              "done\n"
                                              "echo \"later: $(grep 'Window drawn' out.txt | tail -1)\" >> shots.txt\n"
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
        EXPECT_EQ (pixelsDiffering (shot.image, expected), 0) << folder.file ("shots.txt").loadFileAsString();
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
                                            + kWaitForDecks
                                            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                            // The pull-down opens as the press is handled; a frame
                                            // reported after the click shows every change made before
                                            // it, so two frames on it is on the screen. Then until the
                                            // choice is stored.
                                            + "stored() { grep -q '\"STANDALONE_DISPLAY_MODE\": 1' .config/BrenmarDJ/UserDefaults.json 2>/dev/null; }\n"
                                            + click (where.displaySelect) + "drawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                            + click (where.horizontalMode)
                                            + "for i in $(seq 1 600); do stored && break; sleep 0.1; done\n"
                                              // The new layout slides in over 0.25 s.
                                              "sleep 0.5\ndrawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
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
    // Each deck's wave-edit toggle shows its arrow: light strokes on the
    // dark plate, not a blank square.
    for (int d = 0; d < 2; ++d)
    {
        const auto toggle = expected.waveEditToggles[d];
        ASSERT_FALSE (toggle.isEmpty()) << d;
        int light = 0;
        for (int y = toggle.getY(); y < toggle.getBottom(); ++y)
            for (int x = toggle.getX(); x < toggle.getRight(); ++x)
                if (const auto c = shot.image.getPixelAt (x, y); c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150)
                    ++light;
        EXPECT_GE (light, 12) << "deck " << d + 1;
    }
}

// The header's pull-down switches to the vertical layout: once its 0.25 s
// slide ended the window shows what the deck screen draws headless in that
// layout (both decks' lanes, their tracks aside), and the next start comes
// back in it.
TEST (AppWindow, ThePullDownSwitchesToTheVerticalLayoutAndTheNextStartKeepsIt)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto where = headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    const auto expected = headlessDeckScreen (folder, 1334, 750, 1.0, 2);
    const auto click = [] (juce::Point<int> p) {
        return "xdotool mousemove --sync " + juce::String (p.x) + " " + juce::String (p.y) + " click 1\n";
    };
    const juce::String start ("unset XDG_CONFIG_HOME\nrm -f in out.txt\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                              "pid=$!\nexec 3> in\n");
    const juce::String stop ("echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + start + kWaitForDecks
                                            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                              "stored() { grep -q '\"STANDALONE_DISPLAY_MODE\": 2' .config/BrenmarDJ/UserDefaults.json 2>/dev/null; }\n"
                                            + click (where.displaySelect) + "drawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                            + click (expected.verticalMode)
                                            + "for i in $(seq 1 600); do stored && break; sleep 0.1; done\n"
                                              "sleep 0.5\ndrawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                              "xwd -root -silent -out vertical.xwd\n"
                                            + stop + "cp out.txt first-run.txt\n"
                                            + start + kWaitForDecks + "drawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                            + "xwd -root -silent -out relaunch.xwd\n" + stop);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto firstRun = folder.file ("first-run.txt").loadFileAsString();
    EXPECT_TRUE (firstRun.contains ("exit 0")) << firstRun;
    EXPECT_TRUE (folder.file ("out.txt").loadFileAsString().contains ("exit 0"));
    const auto settings = juce::JSON::parse (folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json"));
    EXPECT_EQ ((int) settings["STANDALONE_DISPLAY_MODE"], 2) << juce::JSON::toString (settings);
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (const char* name : { "vertical", "relaunch" })
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        ASSERT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        testkit::writePng (shot.image.getClippedImage ({ 0, 0, 1334, 750 }), temp.getChildFile (juce::String ("deck-screen-") + name + ".png"));
        EXPECT_EQ (pixelsDiffering (shot.image, expected), 0) << name;
        // The lanes are drawn: their columns differ from the background.
        int drawnPixels = 0;
        for (int y = expected.zoomLanes.getY(); y < expected.zoomLanes.getBottom(); y += 4)
            for (int x = expected.zoomLanes.getX(); x < expected.zoomLanes.getRight(); x += 4)
                drawnPixels += shot.image.getPixelAt (x, y) != juce::Colour (15, 15, 15) ? 1 : 0;
        EXPECT_GT (drawnPixels, 100) << name;
    }
    testkit::writePng (expected.image, temp.getChildFile ("deck-screen-vertical-headless.png"));
}

// Deck 1's strip opens its tempo panel and from there its BPM edit panel:
// four clicks on TAP 500 ms apart while the deck plays a track loaded at
// 100 BPM give it 120 BPM, and back in the tempo panel its fader dragged to
// its top (the minus mark) plays it at its BPM × (1 - its 10 % range).
TEST (AppWindow, TheStripsTempoPanelTapsTheBpmAndItsFaderActs)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    testkit::Pcm track;
    // Long enough to play on through a slow run.
    for (int i = 0; i < 44100 * 150; ++i)
    {
        const auto v = (std::int32_t) std::lround ((i % 22050 < 2000 ? 16000.0 : 4000.0)
                                                   * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100));
        track.samples.push_back (v);
        track.samples.push_back (v);
    }
    ASSERT_TRUE (testkit::writeWav (folder.file ("track.wav"), track));
    const auto where = headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    ASSERT_GT (where.tapLeft.y, 0);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    const auto click = [&] (juce::Point<int> p) { return "xdotool mousemove --sync " + at (p) + " click 1\n"; };
    // A side panel slides in: the next click waits for it (deck 1 plays, so
    // frames keep coming).
    const juce::String nextFrames ("drawn=$(frames)\nwaitForFrames $((drawn + 30))\n");
    juce::String drag;
    drag << "xdotool mousemove --sync " << at (where.faderLeft) << " mousedown 1";
    for (int step = 1; step <= 8; ++step)
        drag << " sleep 0.05 mousemove --sync " << where.faderLeft.x << " "
             << where.faderLeft.y - (where.faderLeft.y - where.faderLeftTop + 40) * step / 8;
    drag << "\n";
    // The finger stays at the top until the deck plays slower, and then for
    // some frames before it lifts: the lift puts the fader where the screen's
    // frame timer saw it two ticks before, and a busy window may come to the
    // whole drag in one go.
    const juce::String holdAndLift (
        "bpm1() { sed -n 's/.*deck1 [a-z]* at [0-9]* ms, \\([0-9.]*\\) BPM.*/\\1/p'; }\n"
        "slower() { awk -v now=\"$(said | bpm1)\" -v before=\"$(bpm1 < unfaded.txt)\" 'BEGIN { exit !(now > 0 && now < before - 5) }'; }\n"
        "poll 30 slower\ndrawn=$(frames)\nwaitForFrames $((drawn + 5))\nxdotool mouseup 1\n");
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kStatusFunctions
                    + "unset XDG_CONFIG_HOME\nrm -f in out.txt\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                      "pid=$!\nexec 3> in\n"
                    + kWaitForDecks + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                    + "echo 'load 1 track.wav 100' >&3\npoll 60 'said | grep -q \"deck1 paused at [0-9]* ms, 100\\.00 BPM\"'\n"
                      "echo 'deck1 play' >&3\npoll 60 'said | grep -q \"deck1 playing\"'\n"
                    + click (where.stripTempoLeft) + nextFrames + click (where.panelSwitchLeft) + nextFrames
                    // Presses 500 ms apart (xdotool's click would hold each
                    // press). A reply from the X server after each press
                    // (getmouselocation) makes sure the server has stamped it
                    // before xdotool sleeps; the whole command's time is kept.
                    + "tapBegan=$(date +%s%N)\nxdotool mousemove --sync " + at (where.tapLeft)
                    + " mousedown 1 mouseup 1 getmouselocation sleep 0.5 mousedown 1 mouseup 1 getmouselocation sleep 0.5"
                      " mousedown 1 mouseup 1 getmouselocation sleep 0.5 mousedown 1 mouseup 1 getmouselocation > /dev/null\n"
                      "echo $(( ($(date +%s%N) - tapBegan) / 1000000 )) > tap-ms.txt\nsleep 0.5\n"
                    + "poll 30 'said | grep -q \"deck1 playing at [0-9]* ms, 1[12][0-9]\\.[0-9]* BPM\"'\nsleep 2\nask\nsaid > tap.txt\n"
                    // The grid edit's re-analysis comes 10 s after the last tap.
                    // The needle goes back to the start before that wait and
                    // before the drag, so however slowly the machine runs the
                    // script, the deck cannot play out to its end.
                    + "rewindDeck 1\nsleep 12\n" + click (where.panelSwitchLeft) + nextFrames + "ask\nsaid > unfaded.txt\nrewindDeck 1\n"
                    + drag + holdAndLift
                    + "poll 30 'said | grep -q \"deck1 playing at [0-9]* ms, [0-9]*\\.[0-9]* BPM\"'\nsleep 2\nask\nsaid > fader.txt\n"
                    + "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // Deck 1's BPM in a status reply; 0 when the reply has none.
    const auto bpmIn = [] (const juce::String& reply) {
        return reply.fromFirstOccurrenceOf ("deck1 ", false, false).fromFirstOccurrenceOf (" ms, ", false, false).getDoubleValue();
    };
    // The presses' own times count (not when the busy window took them), as
    // the X server stamps them: each at least 500 ms after the one before,
    // the four within the tapping command's time, so the BPM lies between
    // three beats in that time and 120 (the tap arithmetic itself is exact
    // in the headless test with stamped touches).
    const auto tapped = folder.file ("tap.txt").loadFileAsString();
    const auto tappingMs = folder.file ("tap-ms.txt").loadFileAsString().getDoubleValue();
    ASSERT_GE (tappingMs, 1500.0) << out;
    EXPECT_LE (bpmIn (tapped), 120.5) << tapped << out;
    EXPECT_GE (bpmIn (tapped), 3.0 * 60000.0 / tappingMs - 0.5) << "the tapping took " << tappingMs << " ms\n" << tapped << out;
    const auto unfaded = folder.file ("unfaded.txt").loadFileAsString();
    const auto faded = folder.file ("fader.txt").loadFileAsString();
    EXPECT_GT (bpmIn (unfaded), 0.0) << unfaded;
    EXPECT_NEAR (bpmIn (faded), bpmIn (unfaded) * (1.0 - 0.10), 0.05) << unfaded << faded << out;
}

TEST (AppWindow, TheWindowAndTheCommandScreenRunTogether)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    // A second of a tone, loaded on deck 2 through the deck screen as its
    // browser loads.
    ASSERT_TRUE (writeTone (folder.file ("tone.wav"), 1));
    // The commands go in once the window is open, so a slow start cannot
    // let `quit` end the run before the window shows.
    const auto run = underXvfb (folder, juce::String ("unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin < in > out.txt 2>&1 &\n"
                                                      "pid=$!\nexec 3> in\n")
                                            + kWaitForWindow
                                            + "echo status >&3\necho 'ui load 2 tone.wav' >&3\necho status >&3\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("Window open: 1334 x 750 points at scale 1.00.")) << out;
    EXPECT_TRUE (out.contains ("ok deck1")) << out;
    EXPECT_TRUE (out.contains ("ok deck2 tone.wav through the deck screen")) << out;
    EXPECT_TRUE (out.fromLastOccurrenceOf ("through the deck screen", false, false).contains ("deck2 paused at 0 ms")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // The screen kept the record for the next start.
    const auto settings = juce::JSON::parse (folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json"));
    EXPECT_TRUE (settings["DECK2_SONGINFO"].toString().contains ("tone")) << juce::JSON::toString (settings);
}

// Plain `load` commands given at once, before the window shows: they go
// through the deck screen (which keeps each deck's record for the next
// start) and the start-up restore of the last tracks leaves their decks
// alone, so each reply comes and the decks end with the tracks asked for.
TEST (AppWindow, LoadsGivenBeforeTheWindowGoThroughTheDeckScreenAndOutliveTheRestore)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    for (const auto& [name, hz] : { std::pair<const char*, double> { "tone.wav", 440.0 }, { "second.wav", 660.0 } })
    {
        testkit::Pcm pcm;
        for (int i = 0; i < 44100 * 2; ++i)
        {
            const auto v = (std::int32_t) std::lround (8000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 44100.0));
            pcm.samples.push_back (v);
            pcm.samples.push_back (v);
        }
        ASSERT_TRUE (testkit::writeWav (folder.file (name), pcm));
    }
    const auto run = underXvfb (folder, juce::String (kFrameFunctions)
                                            + "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                              "echo 'load 1 tone.wav 120' >&3\necho 'load 2 second.wav 126' >&3\n"
                                            + kWaitForDecks
                                            + "echo status >&3\necho quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("ok deck1 tone.wav at 120.00 BPM from 0.0 ms")) << out;
    EXPECT_TRUE (out.contains ("ok deck2 second.wav at 126.00 BPM from 0.0 ms")) << out;
    EXPECT_FALSE (out.contains ("did not carry the command out")) << out;
    EXPECT_TRUE (out.contains ("launch cover is lifted")) << out;
    // The decks still hold the tracks asked for, with their grids.
    const auto status = out.fromLastOccurrenceOf ("ok deck1 ", false, false);
    EXPECT_TRUE (status.startsWith ("paused at 0 ms, 120.00 BPM")) << out;
    EXPECT_TRUE (status.contains ("deck2 paused at 0 ms, 126.00 BPM")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // The screen took both loads: their records are what the next start
    // restores.
    const auto settings = juce::JSON::parse (folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json"));
    EXPECT_TRUE (settings["DECK1_SONGINFO"].toString().contains ("tone")) << juce::JSON::toString (settings);
    EXPECT_TRUE (settings["DECK2_SONGINFO"].toString().contains ("second")) << juce::JSON::toString (settings);
}

// A remote pause (as from a headset) with both decks playing stops both:
// the command word goes to the deck screen's remote-control centre.
TEST (AppWindow, ARemotePauseStopsBothPlayingDecks)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    ASSERT_TRUE (writeTone (folder.file ("track.wav"), 10, 8000.0));
    const auto load = [&] (int deck) {
        return "echo \"load " + juce::String (deck) + " " + folder.file ("track.wav").getFullPathName() + " 120 0\" >&3\n";
    };
    const auto run = underXvfb (folder, juce::String ("mkfifo in\n\"$APP\" --audio-device null --window --stdin < in > out.txt 2>&1 &\n"
                                                      "pid=$!\nexec 3> in\n")
                                            + kWaitForWindow + load (1) + load (2)
                                            + "echo deck1 play >&3\necho deck2 play >&3\necho status >&3\necho remote pause >&3\n"
                                              "echo status >&3\necho quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("ok remote pause")) << out;
    const auto before = out.fromFirstOccurrenceOf ("ok deck1 playing", true, false).upToFirstOccurrenceOf ("\n", false, false);
    const auto after = out.fromFirstOccurrenceOf ("ok remote pause", false, false).fromFirstOccurrenceOf ("ok deck1", true, false)
                           .upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_TRUE (before.contains ("deck2 playing")) << out;
    EXPECT_TRUE (after.startsWith ("ok deck1 paused") && after.contains ("deck2 paused")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;
}

// The application's horizontal layout with a generated track on each deck:
// 60 Hz, then 6 kHz, each at 0.25, 0.5 and 1.0 of full scale for 2 s. Deck 1
// stands at 3 s (its lane shows 0.75 to 5.25 s of the 60 Hz part), deck 2 at
// 9 s (6.75 to 11.25 s of the 6 kHz part). A column spans the track's lowest
// to highest sample in its 4 ms: A × (highest − lowest) + 2 pixels, so the
// tallest 60 Hz column holds 2 sin(π × 60 Hz × 4 ms) of the amplitude and a
// 6 kHz column all of it (2 × (A × amplitude + 1)); 60 Hz is drawn red, 6 kHz
// blue.
TEST (AppWindow, TheHorizontalLayoutShowsTheLoadedTracksColumns)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    constexpr int kRate = 44100, kSegmentMs = 2000;
    const double kAmplitudes[3] = { 0.25, 0.5, 1.0 };
    testkit::Pcm track;
    for (int i = 0; i < kRate * 6 * kSegmentMs / 1000; ++i)
    {
        const int segment = i / (kRate * kSegmentMs / 1000);
        const double hz = segment < 3 ? 60.0 : 6000.0;
        const auto v = (std::int32_t) std::lround (32767.0 * kAmplitudes[segment % 3] * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / kRate));
        track.samples.push_back (v);
        track.samples.push_back (v);
    }
    ASSERT_TRUE (testkit::writeWav (folder.file ("track.wav"), track));
    folder.get().getChildFile (".config/BrenmarDJ").createDirectory();
    folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json").replaceWithText ("{ \"STANDALONE_DISPLAY_MODE\": 1 }");

    const auto run = underXvfb (folder, juce::String (kFrameFunctions)
                                            + "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForWindow
                                            + "echo 'load 1 track.wav 120' >&3\necho 'load 2 track.wav 120' >&3\n"
                                              "echo 'needle 1 3000' >&3\necho 'needle 2 9000' >&3\necho 'wait 500' >&3\necho status >&3\n"
                                              "for i in $(seq 1 600); do grep -q 'deck2 paused at 9000' out.txt && break; sleep 0.1; done\n"
                                              "drawn=$(frames)\nwaitForFrames $((drawn + 10))\n"
                                              "xwd -root -silent -out lanes.xwd\n"
                                              // A left drag of 160 px on deck 1's lane, right of its needle, at
                                              // a finger's pace (20 px every 30 ms), in one gesture: the X
                                              // server stamps each move, and the application measures the
                                              // finger's speed from those stamps however late it gets to them.
                                              "xdotool mousemove --sync 760 280 mousedown 1"
                                              " $(for x in 740 720 700 680 660 640 620 600; do echo \"sleep 0.03 mousemove --sync $x 280\"; done)"
                                              " sleep 0.03 mouseup 1\n"
                                              // A starved application handles the drag late: the deck's
                                              // place is asked (each answer after 250 ms of rendered audio)
                                              // until it has left 3000 ms, then once more after 500 ms.
                                              "statusReplies=1\n"
                                              "askStatus() {\n"
                                              "    echo \"wait $1\" >&3\n    echo status >&3\n    statusReplies=$((statusReplies + 1))\n"
                                              "    for i in $(seq 1 1200); do [ \"$(grep -c 'deck2 paused at 9000' out.txt)\" -ge $statusReplies ] && return 0; sleep 0.1; done\n"
                                              "    return 1\n}\n"
                                              "for poll in $(seq 1 120); do\n"
                                              "    askStatus 250 || break\n"
                                              "    grep 'deck2 paused at 9000' out.txt | tail -1 | grep -q 'deck1 paused at 3000 ms' || break\n"
                                              "done\n"
                                              "askStatus 500\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    ASSERT_TRUE (out.contains ("deck1 paused at 3000 ms") && out.contains ("deck2 paused at 9000 ms")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // The drag moved deck 1 forward (the lane's track to the left) and left
    // deck 2 where it was. How far depends on how long the scratch speed was
    // held, which a busy machine changes, so only the direction is checked.
    const auto afterDrag = out.fromLastOccurrenceOf ("deck1 ", false, false);
    const int draggedTo = deckOnePausedAt (out);
    RecordProperty ("deck1_after_drag_ms", draggedTo);
    std::cout << "deck 1 after the drag: " << draggedTo << " ms" << std::endl;
    EXPECT_GT (draggedTo, 3000) << out;
    EXPECT_TRUE (afterDrag.contains ("deck2 paused at 9000 ms")) << out;
    const auto shot = testkit::readXwd (folder.file ("lanes.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    testkit::writePng (shot.image.getClippedImage ({ 0, 0, 1334, 750 }),
                       juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("deck-screen-horizontal-tracks.png"));

    const auto layout = headlessDeckScreen (folder, 1334, 750, 1.0, 1);
    const auto lanes = layout.zoomLanes;
    ASSERT_EQ (lanes.getWidth(), 1134);
    const int columns = lanes.getWidth(), half = lanes.getHeight() / 2;
    const auto background = juce::Colour (15, 15, 15);
    const auto drawn = [&] (juce::Colour c) {
        return std::abs (c.getRed() - background.getRed()) > 24 || std::abs (c.getGreen() - background.getGreen()) > 24
               || std::abs (c.getBlue() - background.getBlue()) > 24;
    };
    struct Deck { int playMs; bool high; };
    const Deck decks[2] = { { 3000, false }, { 9000, true } };
    for (int d = 0; d < 2; ++d)
    {
        const int top = lanes.getY() + (d == 0 ? 0 : (int) std::lround (half + 1 + layout.laneGap));
        const int spanMs = 4500, startMs = decks[d].playMs - spanMs / 2;
        // Per segment, the tallest run among its columns (a 60 Hz column of
        // 4 ms holds part of a cycle) and how many columns show its colour.
        std::map<int, int> tallest, coloured, counted;
        for (int i = 0; i < columns; ++i)
        {
            const int ms = startMs + (int) ((i + 0.5) * spanMs / columns);
            const int x = lanes.getX() + i;
            const bool covered = std::any_of (layout.coveredColumns.begin(), layout.coveredColumns.end(),
                                              [x] (juce::Range<int> r) { return r.contains (x); });
            // Not under a control or the needle, not at a segment's edge or
            // on the 120 BPM grid's lines.
            const bool nearBeat = std::abs (ms - (ms + 250) / 500 * 500) < 40;
            if (covered || nearBeat || std::abs (i - columns / 2) < 6 || ms < 0 || std::abs (ms % kSegmentMs - kSegmentMs / 2) > kSegmentMs / 2 - 120)
                continue;
            const int segment = ms / kSegmentMs;
            int run = 0, inColour = 0;
            for (int y = top; y < top + half - (int) layout.laneGap; ++y)
                if (const auto c = shot.image.getPixelAt (x, y); drawn (c))
                {
                    ++run;
                    const bool blue = c.getBlue() > 2 * std::max (c.getRed(), c.getGreen());
                    const bool red = c.getRed() > 2 * std::max (c.getGreen(), c.getBlue());
                    inColour += (decks[d].high ? blue : red) ? 1 : 0;
                }
            tallest[segment] = std::max (tallest[segment], run);
            coloured[segment] += run > 0 && inColour * 2 > run ? 1 : 0;
            ++counted[segment];
        }
        ASSERT_EQ (tallest.size(), 3u) << "deck " << d + 1;
        for (const auto& [segment, run] : tallest)
        {
            const double columnMs = (double) spanMs / columns;
            const double share = decks[d].high ? 2.0 : 2.0 * std::sin (juce::MathConstants<double>::pi * 60.0 * columnMs / 1000.0);
            const double expected = layout.amplitudeHeight * share * kAmplitudes[segment % 3] + 2;
            EXPECT_NEAR (run, expected, 2.0) << "deck " << d + 1 << " segment " << segment;
            EXPECT_GT (counted[segment], 50) << "deck " << d + 1 << " segment " << segment;
            EXPECT_GE (coloured[segment] * 10, counted[segment] * 9) << "deck " << d + 1 << " segment " << segment;
        }
    }
}

// A generated track on deck 1 (a 440 Hz tone, 20 s): a click on the centre
// panel's "PlayBtnL" starts it (the status asked once the click is done
// says so; the time to that reply is recorded, not checked), and
// the crossfader dragged from its centre past its right end sends the mixer
// +1 (normalised 1.000), its first fill spanning the track.
TEST (AppWindow, TheCentrePanelPlaysDeck1AndDrivesTheMixersCrossfader)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    ASSERT_TRUE (writeTone (folder.file ("tone.wav"), 20));
    const auto layout = headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    juce::String drag;
    for (int step = 1; step <= 10; ++step)
        drag << "xdotool mousemove --sync " << at (layout.crossFader + juce::Point<int> (step * 50, 0))
             << "; drawn=$(frames); waitForFrames $((drawn + 1))\n";

    const auto run = underXvfb (folder, juce::String (kFrameFunctions)
                                            + "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForWindow
                                            + "echo 'load 1 tone.wav 120' >&3\necho status >&3\n"
                                              "for i in $(seq 1 600); do grep -q 'deck1 paused at' out.txt && break; sleep 0.1; done\n"
                                              // With no start-up track on deck 1, the launch cover stays over
                                              // the screen, taking the clicks, until deck 1's load lifts it.
                                            + kWaitForDecks
                                            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                              "xdotool mousemove --sync " + at (layout.playLeft) + " click 1\n"
                                              "start=$(date +%s%N)\n"
                                              "echo status >&3\n"
                                              "for i in $(seq 1 300); do grep -q 'deck1 playing at' out.txt && break; sleep 0.01; done\n"
                                              "echo \"playing after $(( ($(date +%s%N) - start) / 1000000 )) ms\" > time.txt\n"
                                              "xdotool mousemove --sync " + at (layout.crossFader) + " mousedown 1\n"
                                            + drag
                                            + "xdotool mouseup 1\n"
                                              // The shot is taken once the mixer has the fader's end and a
                                              // frame has been drawn after it.
                                              "for i in $(seq 1 300); do echo status >&3; sleep 0.1; grep -q 'xfader 1.000' out.txt && break; done\n"
                                              "drawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                              "xwd -root -silent -out crossfader.xwd\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    // Playing, or (on a machine so slow that the replies came after the
    // 20 s track was over) played to its end.
    EXPECT_TRUE (out.contains ("deck1 playing at") || out.contains ("deck1 ended at")) << out;
    // Deck 2 holds its restored demo track, paused.
    EXPECT_TRUE (out.contains ("deck2 paused at")) << out;
    EXPECT_TRUE (out.contains ("xfader 1.000")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    const int playingMs = folder.file ("time.txt").loadFileAsString().fromFirstOccurrenceOf ("after ", false, false).getIntValue();
    RecordProperty ("click_to_playing_status_ms", playingMs);
    std::cout << "status said playing " << playingMs << " ms after the click was done" << std::endl;

    const auto shot = testkit::readXwd (folder.file ("crossfader.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    // The first fill (deck 2's colour) covers the track end to end (the
    // knob at the right end stands beyond these points).
    const auto track = layout.crossFaderTrack;
    const int y = track.getCentreY();
    for (const double along : { 0.05, 0.5, 0.95 })
    {
        const int x = track.getX() + (int) (along * track.getWidth());
        EXPECT_EQ (shot.image.getPixelAt (x, y).withAlpha ((std::uint8_t) 255), juce::Colour (27, 196, 252)) << along;
    }
}

// The jog layout with a generated track on deck 1 at 3 s: a mouse circling
// deck 1's wheel clockwise (about the wheel geometry's pivot, 108.5 points
// into its touch surface, which starts at (164, 197) in a 1334 × 750
// window) plays the deck forward.
TEST (AppWindow, CirclingDeckOnesJogClockwiseMovesItForward)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    ASSERT_TRUE (writeTone (folder.file ("track.wav"), 10));

    // One turn in 18° steps; each move is handled (a frame drawn after it)
    // before the next.
    juce::String circle;
    const double pivotX = 164.0 + 108.5, pivotY = 197.0 + 108.5, radius = 80.0;
    for (int step = 1; step <= 20; ++step)
    {
        const double a = step * 18.0 * juce::MathConstants<double>::pi / 180.0;
        circle << "xdotool mousemove --sync " << juce::roundToInt (pivotX + radius * std::sin (a)) << " "
               << juce::roundToInt (pivotY - radius * std::cos (a)) << "; drawn=$(frames); waitForFrames $((drawn + 1))\n";
    }
    const auto run = underXvfb (folder, juce::String (kFrameFunctions)
                                            + "mkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForWindow
                                            + "echo 'load 1 track.wav 120' >&3\necho 'needle 1 3000' >&3\necho 'wait 500' >&3\necho status >&3\n"
                                              "for i in $(seq 1 600); do grep -q 'deck1 paused at 3000' out.txt && break; sleep 0.1; done\n"
                                              "drawn=$(frames)\nwaitForFrames $((drawn + 10))\n"
                                            + "xdotool mousemove --sync " + juce::String (juce::roundToInt (pivotX)) + " "
                                            + juce::String (juce::roundToInt (pivotY - radius)) + " mousedown 1\n" + circle
                                            + "xdotool mouseup 1\n"
                                              "echo 'wait 1500' >&3\necho status >&3\n"
                                              "for i in $(seq 1 300); do [ \"$(grep -c 'deck1 paused at' out.txt)\" -ge 2 ] && break; sleep 0.1; done\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    ASSERT_TRUE (out.contains ("deck1 paused at 3000 ms")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // How far depends on how fast the moves were handled, so only the
    // direction is checked.
    const int circledTo = deckOnePausedAt (out);
    RecordProperty ("deck1_after_circling_ms", circledTo);
    std::cout << "deck 1 after circling its jog: " << circledTo << " ms" << std::endl;
    EXPECT_GT (circledTo, 3000) << out;
}

// Two generated tracks, each analysed by djanalyze into a documents folder
// of its own, loaded on the two decks (the application analyses them too):
// each overview shows the .EXT's columns, a bar a group of three points as
// tall as the group's loudest point gives. A click on "PlayBtnL" starts deck
// 1, whose needle then stands at t / L of the strip's 450 pixels, t read
// from the status replies before and after a screenshot. The header's record
// button, pressed until the recorder reports 10 s and again, leaves a
// "Rec-<date>.WAV" of the length recorded.
TEST (AppWindow, TheOverviewsShowTheAnalysedColumnsTheNeedleFollowsPlayAndTheRecordButtonRecords)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    constexpr int kRate = 44100;
    // Deck 1: 60 s of 100 Hz rising evenly from silence to near full scale;
    // deck 2: 30 s of 3 kHz in six 5 s steps of level, one of them silent.
    struct Track { const char* name; int seconds; double hz; };
    const Track tracks[2] = { { "ramp.wav", 60, 100.0 }, { "steps.wav", 30, 3000.0 } };
    const double kStepLevels[6] = { 0.2, 1.0, 0.0, 0.6, 0.35, 0.8 };
    std::vector<db::sWholeWaveInfo> columns[2];
    for (int d = 0; d < 2; ++d)
    {
        testkit::Pcm pcm;
        const int frames = kRate * tracks[d].seconds;
        pcm.samples.reserve ((std::size_t) frames * 2);
        for (int i = 0; i < frames; ++i)
        {
            const double level = d == 0 ? (double) i / frames : kStepLevels[i / (kRate * 5)];
            const auto v = (std::int32_t) std::lround (30000.0 * level * std::sin (2.0 * juce::MathConstants<double>::pi * tracks[d].hz * i / kRate));
            pcm.samples.push_back (v);
            pcm.samples.push_back (v);
        }
        const auto wav = folder.file (tracks[d].name);
        ASSERT_TRUE (testkit::writeWav (wav, pcm));
        const auto documents = folder.file ("analysed-" + juce::String (d + 1));
        const auto analysed = testkit::runTool (DJANALYZE_PATH, { wav.getFullPathName(), "--documents", documents.getFullPathName() }, 300000);
        ASSERT_EQ (analysed.exitCode, 0) << analysed.output;
        const auto exts = documents.getChildFile (".BrenmarDJ/Analyze").findChildFiles (juce::File::findFiles, true, "*.EXT");
        ASSERT_EQ (exts.size(), 1) << analysed.output;
        columns[d].resize ((std::size_t) db::kWholeWaveColumns);
        int count = 0;
        ASSERT_EQ (db::readAnalyzeFileHeader (exts[0].getFullPathName(), columns[d].data(), count), 0);
        ASSERT_EQ (count, db::kWholeWaveColumns);
    }

    const auto layout = headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    // `ask` sends a status and waits (at most 60 s) for its reply (every
    // status reply names the crossfader); `said` is the last reply.
    // `poll SECONDS CONDITION` asks until the condition holds of the reply,
    // for at most SECONDS.
    const juce::String ask = juce::String (kStatusFunctions) + "recorded() { recordedFor 10000; }\n";
    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + ask
                                            + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForDecks
                                            + "echo 'load 1 ramp.wav' >&3\necho 'load 2 steps.wav' >&3\necho 'library wait' >&3\n"
                                              "for i in $(seq 1 2400); do grep -q 'analysis queue is idle' out.txt && break; sleep 0.1; done\n"
                                              "ask\ndrawn=$(frames)\nwaitForFrames $((drawn + 10))\n"
                                              "xwd -root -silent -out overviews.xwd\n"
                                              "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                              "xdotool mousemove --sync " + at (layout.playLeft) + " click 1\n"
                                              "poll 60 \"said | grep -q 'deck1 playing at'\"\n"
                                              // A screenshot of the playing deck between two statuses.
                                              "ask\necho \"before: $(said)\" >> needle.txt\n"
                                              "drawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                              "xwd -root -silent -out needle.xwd\n"
                                              "ask\necho \"after: $(said)\" >> needle.txt\n"
                                              // Recording until the recorder reports 10 s.
                                              "xdotool mousemove --sync " + at (layout.record) + " click 1\n"
                                              "poll 180 recorded\n"
                                              "echo \"recording: $(said)\" >> record.txt\n"
                                              // The pointer is still on the button (a move there would wait for motion).
                                              "xdotool click 1\n"
                                              "poll 120 \"said | grep -q 'not recording'\"\n"
                                              "echo \"stopped: $(said)\" >> record.txt\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    ASSERT_TRUE (out.contains ("analysis queue is idle")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;

    // The overviews: per group, the pixel column at its middle. Where the
    // strip, 1,200 points in 450 pixels, puts more than one group into that
    // column its top lies between theirs.
    const auto shot = testkit::readXwd (folder.file ("overviews.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    testkit::writePng (shot.image.getClippedImage ({ 0, 0, 1334, 750 }),
                       juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("deck-screen-overviews.png"));
    const auto background = shot.image.getPixelAt (layout.overviews[0].getX() - 3, layout.overviews[0].getCentreY());
    // The largest channel difference from the background; drawn beyond 24.
    const auto difference = [&] (juce::Colour c) {
        return std::max ({ std::abs (c.getRed() - background.getRed()), std::abs (c.getGreen() - background.getGreen()),
                           std::abs (c.getBlue() - background.getBlue()) });
    };
    const auto drawn = [&] (juce::Colour c) { return difference (c) > 24; };
    constexpr int kGroups = waveform::WaveLoudWaveView::kPoints / waveform::WaveLoudWaveView::kGroup;
    for (int d = 0; d < 2; ++d)
    {
        const auto strip = layout.overviews[d];
        ASSERT_EQ (strip.getWidth(), 450) << "deck " << d + 1;
        std::vector<int> values[6];
        for (const auto& c : columns[d])
        {
            const int fields[6] = { c.maximum, c.minimum, c.colourMaximum, c.low, c.mid, c.high };
            for (int k = 0; k < 6; ++k)
                values[k].push_back (fields[k]);
        }
        waveform::WaveLoudWaveView expected;
        expected.onLoudWave (0, waveform::WaveLoudWaveView::kPoints, values[0].data(), values[1].data(), values[2].data(),
                             values[3].data(), values[4].data(), values[5].data());
        const double pxPerPoint = strip.getHeight() / (double) waveform::WaveLoudWaveView::kStripHeight;
        const auto topOf = [&] (int group) {
            return strip.getY() + std::max (0.0, expected.barOfGroup (group, waveform::WaveLoudWaveView::kBandColours).yAll * pxPerPoint);
        };
        int compared = 0;
        std::map<int, int> tops;
        for (int g = 0; g < kGroups; ++g)
        {
            const double perPixel = waveform::WaveLoudWaveView::kPoints / (double) strip.getWidth();
            const int column = (int) std::floor ((g * 3 + 1.5) / perPixel);
            // Clear of the needle and the cue marker at the start.
            if (column < 8)
                continue;
            const int first = (int) std::floor (column * perPixel) / 3, last = std::min (kGroups - 1, (int) std::ceil ((column + 1) * perPixel - 1) / 3);
            double high = 1e9, low = -1e9;
            for (int k = first; k <= last; ++k)
            {
                high = std::min (high, topOf (k));
                low = std::max (low, topOf (k));
            }
            // The bar's top edge: its first drawn row, less the part of
            // that row the scaled strip leaves uncovered (its difference
            // from the background against the next row's).
            double top = strip.getBottom();
            for (int y = strip.getY(); y < strip.getBottom(); ++y)
                if (const auto c = shot.image.getPixelAt (strip.getX() + column, y); drawn (c))
                {
                    const int next = std::min (y + 1, strip.getBottom() - 1);
                    top = y + 1.0 - std::min (1.0, (double) difference (c) / std::max (1, difference (shot.image.getPixelAt (strip.getX() + column, next))));
                    break;
                }
            EXPECT_GE (top, high - 1.0) << "deck " << d + 1 << " group " << g;
            EXPECT_LE (top, low + 1.0) << "deck " << d + 1 << " group " << g;
            ++compared;
            ++tops[(int) std::lround (top) - strip.getY()];
        }
        EXPECT_GT (compared, 390) << "deck " << d + 1;
        // Not a flat strip: the ramp's bars climb, the steps' stand at their levels.
        EXPECT_GE (tops.size(), 6u) << "deck " << d + 1;
    }

    // Deck 1 played; the needle (its columns in the strip's top rows,
    // clear of the ramp's bars) between where the two statuses put it.
    EXPECT_TRUE (out.contains ("deck1 playing at")) << out;
    const auto needleText = folder.file ("needle.txt").loadFileAsString();
    const auto msIn = [] (const juce::String& line) { return line.fromFirstOccurrenceOf ("deck1 playing at ", false, false).getIntValue(); };
    const int before = msIn (needleText.fromFirstOccurrenceOf ("before: ", false, false).upToFirstOccurrenceOf ("\n", false, false));
    const int after = msIn (needleText.fromFirstOccurrenceOf ("after: ", false, false));
    ASSERT_GT (before, 0) << needleText;
    ASSERT_GE (after, before) << needleText;
    const auto playing = testkit::readXwd (folder.file ("needle.xwd"));
    ASSERT_TRUE (playing.error.isEmpty()) << playing.error;
    testkit::writePng (playing.image.getClippedImage ({ 0, 0, 1334, 750 }),
                       juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("deck-screen-playing.png"));
    const auto strip = layout.overviews[0];
    double sum = 0.0;
    int found = 0;
    for (int x = strip.getX(); x < strip.getX() + 150; ++x)
        if (drawn (playing.image.getPixelAt (x, strip.getY() + 3)))
        {
            sum += x + 0.5;
            ++found;
        }
    ASSERT_GT (found, 0);
    const double needle = sum / found - strip.getX();
    const double from = before / 60000.0 * 450.0, to = after / 60000.0 * 450.0;
    RecordProperty ("needle_px", juce::String (needle, 2).toStdString());
    std::cout << "deck 1's needle at " << needle << " px, between " << from << " and " << to << " px by the statuses ("
              << found << " columns)" << std::endl;
    EXPECT_LE (found, 3);
    EXPECT_GE (needle, from - 2.0);
    EXPECT_LE (needle, to + 2.0);

    // The recording: as long as the recorder reported when it reached 10 s
    // at least, and no longer than that plus the audio rendered until it
    // reported its stop.
    const auto recordText = folder.file ("record.txt").loadFileAsString();
    const auto recording = recordText.fromFirstOccurrenceOf ("recording: ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    const auto stopped = recordText.fromFirstOccurrenceOf ("stopped: ", false, false);
    ASSERT_TRUE (stopped.contains ("not recording")) << recordText;
    const int reported = recording.fromFirstOccurrenceOf ("; recording ", false, false).getIntValue();
    ASSERT_GE (reported, 10000) << recordText;
    const auto renderedIn = [] (const juce::String& line) {
        return line.upToFirstOccurrenceOf (" frames rendered", false, false).fromLastOccurrenceOf ("; ", false, false).getLargeIntValue();
    };
    const double renderedMs = (double) (renderedIn (stopped) - renderedIn (recording)) * 1000.0 / kRate;
    const auto recordings = folder.get().getChildFile (".local/share/BrenmarDJ/Documents/Recording");
    const auto file = recordings.getChildFile (deck::DeckButton_Various::recordingBaseName (juce::Time::getCurrentTime()) + ".WAV");
    ASSERT_TRUE (file.existsAsFile()) << recordings.getFullPathName() << "\n" << recordText;
    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::AudioFormatReader> reader (wavFormat.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    const double fileMs = (double) reader->lengthInSamples * 1000.0 / reader->sampleRate;
    RecordProperty ("recording_ms", juce::String (fileMs, 1).toStdString());
    std::cout << "recorded " << fileMs << " ms; the recorder said " << reported << " ms, then " << renderedMs
              << " ms were rendered until its stop was seen" << std::endl;
    EXPECT_GE (fileMs, reported - 100.0);
    EXPECT_LE (fileMs, reported + renderedMs + 100.0);
}

// The usage counters live in the documents folder: the first run makes the
// counter file (the restore of the stored horizontal layout, a switch from
// the jog layout, counts once) and stores its minutes of use when it ends;
// the next run keeps the counts and replaces the previous run's minutes
// with its own.
TEST (AppWindow, TheUsageCountersAreKeptAcrossRunsAndTheMinutesStoredAtTheEnd)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto settingsFile = folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (settingsFile.replaceWithText ("{ \"STANDALONE_DISPLAY_MODE\": 1 }"));
    const auto runOnce = [&] {
        folder.file ("out.txt").deleteFile();
        folder.file ("in").deleteFile();
        return underXvfb (folder, juce::String ("unset XDG_CONFIG_HOME XDG_DATA_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                                "pid=$!\nexec 3> in\n")
                                      + "for i in $(seq 1 600); do grep -q 'launch cover is lifted' out.txt && break; sleep 0.1; done\n"
                                        "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    };
    const auto counterFile = folder.get().getChildFile (".local/share/BrenmarDJ/Documents/.UsageCounters.plist");
    // The minutes of use the run's end recorded (its log line).
    const auto minutesLogged = [] (const juce::String& text) {
        return text.fromLastOccurrenceOf ("usage: Launch Min ", false, false).getIntValue();
    };
    const auto counters = [&] { return platform::PropertyList::read (counterFile).value_or (juce::var()); };

    auto run = runOnce();
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    ASSERT_TRUE (out.contains ("usage: Launch Min ")) << out;
    ASSERT_TRUE (counterFile.existsAsFile()) << out;
    EXPECT_TRUE (platform::PropertyList::dateOf (counters()["LASTSENDDATE"]).has_value());
    EXPECT_EQ ((int) counters()["Launch Min"], minutesLogged (out));
    EXPECT_EQ ((int) counters()["Qamo Layout"]["HORIZONTAL"], 1);

    // A previous run of 42 minutes: this run's minutes take their place; the
    // layout count goes on.
    auto root = counters();
    root.getDynamicObject()->setProperty ("Launch Min", 42);
    ASSERT_TRUE (platform::PropertyList::write (counterFile, root));
    run = runOnce();
    ASSERT_EQ (run.exitCode, 0) << run.output;
    out = folder.file ("out.txt").loadFileAsString();
    ASSERT_TRUE (out.contains ("usage: Launch Min ")) << out;
    EXPECT_NE ((int) counters()["Launch Min"], 42);
    EXPECT_EQ ((int) counters()["Launch Min"], minutesLogged (out));
    EXPECT_EQ ((int) counters()["Qamo Layout"]["HORIZONTAL"], 2);
}

namespace
{
// Three generated tracks for the automix: a steady tone of their own and a
// short click of their own pitch on every beat (the first at 0), at their
// tempo.
struct MixTrack
{
    const char* name;
    double bpm, toneHz, clickHz;
};
constexpr MixTrack kMixTracks[3] = { { "A", 120.0, 320.0, 1500.0 }, { "B", 124.0, 480.0, 3500.0 }, { "C", 140.0, 720.0, 6000.0 } };
constexpr int kMixRate = 44100;
constexpr int kMixTrackMs = 30000;
// The automix's default mix point (no hot cue) lies this long before the
// track's end.
constexpr int kMixLeadMs = 10000;

testkit::Pcm mixTrack (const MixTrack& t)
{
    testkit::Pcm pcm;
    const int frames = kMixRate * kMixTrackMs / 1000;
    const double beat = 60.0 / t.bpm;
    for (int i = 0; i < frames; ++i)
    {
        const double s = (double) i / kMixRate;
        const double sinceBeat = s - std::floor (s / beat) * beat;
        double v = 0.2 * std::sin (2.0 * juce::MathConstants<double>::pi * t.toneHz * s);
        if (sinceBeat < 0.03)
            v += 0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * t.clickHz * sinceBeat) * std::exp (-sinceBeat / 0.006);
        const auto sample = (std::int32_t) std::lround (30000.0 * v);
        pcm.samples.push_back (sample);
        pcm.samples.push_back (sample);
    }
    return pcm;
}

// The amplitude of a frequency near `hz` (up to 5 % off either way: a
// synchronised deck plays at another tempo) in `length` samples from
// `start`, through a Hann window.
double amplitudeNear (const std::vector<float>& x, std::size_t start, int length, double hz)
{
    double best = 0.0;
    for (const double factor : { 0.95, 0.975, 1.0, 1.025, 1.05 })
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * hz * factor / kMixRate;
        const double c = 2.0 * std::cos (w);
        double s1 = 0.0, s2 = 0.0;
        for (int n = 0; n < length && start + (std::size_t) n < x.size(); ++n)
        {
            const double hann = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * n / (length - 1));
            const double s0 = x[start + (std::size_t) n] * hann + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        best = std::max (best, std::sqrt (std::max (0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) * 4.0 / length);
    }
    return best;
}

// A track's tone in the recording: its amplitude in 50 ms windows every
// 10 ms, and its level when it plays alone (the median of the windows that
// reach half the loudest).
struct ToneTrace
{
    std::vector<double> level;
    double full = 0.0;

    double at (double ms) const
    {
        const auto i = (std::size_t) std::max (0.0, ms / 10.0);
        return i < level.size() ? level[i] : 0.0;
    }
    // The first window from `fromMs` on that starts `holdMs` of windows at
    // or above (or, `above` false, below) `fraction` of the full level; -1
    // when none. The hold passes over the splash of a tone that starts.
    double first (double fromMs, double fraction, bool above = true, double holdMs = 300.0) const
    {
        const auto hold = (std::size_t) (holdMs / 10.0);
        std::size_t run = 0;
        for (auto i = (std::size_t) std::max (0.0, fromMs / 10.0); i < level.size(); ++i)
        {
            run = (level[i] >= fraction * full) == above ? run + 1 : 0;
            if (run > hold)
                return (double) (i - hold) * 10.0;
        }
        return -1.0;
    }
};

ToneTrace traceTone (const std::vector<float>& x, double hz)
{
    ToneTrace trace;
    constexpr int hop = kMixRate / 100, length = kMixRate / 20;
    for (std::size_t start = 0; start + length <= x.size(); start += hop)
        trace.level.push_back (amplitudeNear (x, start, length, hz));
    const double loudest = trace.level.empty() ? 0.0 : *std::max_element (trace.level.begin(), trace.level.end());
    std::vector<double> loud;
    for (const double v : trace.level)
        if (v >= 0.5 * loudest)
            loud.push_back (v);
    if (! loud.empty())
    {
        std::nth_element (loud.begin(), loud.begin() + (std::ptrdiff_t) (loud.size() / 2), loud.end());
        trace.full = loud[loud.size() / 2];
    }
    return trace;
}

// A click pitch's amplitude in 6 ms windows every 1 ms between two times.
std::vector<double> clickEnvelope (const std::vector<float>& x, double hz, double fromMs, double toMs)
{
    constexpr int hop = kMixRate / 1000, length = 256;
    std::vector<double> env;
    const auto first = (std::size_t) (std::max (0.0, fromMs) * kMixRate / 1000.0);
    const auto last = std::min (x.size(), (std::size_t) (std::max (0.0, toMs) * kMixRate / 1000.0));
    for (std::size_t start = first; start + length <= last; start += hop)
        env.push_back (amplitudeNear (x, start, length, hz));
    return env;
}

// The onsets (ms) of a track's clicks between two times: the peaks of its
// click envelope that reach `floor` and a quarter of the loudest within
// 300 ms, at least 150 ms apart, each taken where it first reaches half
// its peak.
std::vector<double> clickOnsets (const std::vector<float>& x, double hz, double fromMs, double toMs, double floor)
{
    const auto env = clickEnvelope (x, hz, fromMs, toMs);
    std::vector<double> onsets;
    const auto n = env.size();
    for (std::size_t i = 1; i + 1 < n; ++i)
    {
        if (env[i] < floor || env[i] < env[i - 1] || env[i] < env[i + 1])
            continue;
        double around = 0.0;
        for (std::size_t j = i > 300 ? i - 300 : 0; j < std::min (n, i + 300); ++j)
            around = std::max (around, env[j]);
        if (env[i] < 0.25 * around)
            continue;
        std::size_t k = i;
        while (k > 0 && i - k < 15 && env[k - 1] >= 0.5 * env[i])
            --k;
        const double ms = fromMs + (double) k + 128.0 * 1000.0 / kMixRate;
        if (onsets.empty() || ms - onsets.back() >= 150.0)
            onsets.push_back (ms);
    }
    return onsets;
}

// A track's click level while it plays alone: the median peak of its click
// envelope between two times, one peak per beat.
double clickLevel (const std::vector<float>& x, double hz, double fromMs, double toMs)
{
    const auto env = clickEnvelope (x, hz, fromMs, toMs);
    std::vector<double> peaks;
    for (std::size_t i = 0; i + 600 <= env.size(); i += 600)
        peaks.push_back (*std::max_element (env.begin() + (std::ptrdiff_t) i, env.begin() + (std::ptrdiff_t) (i + 600)));
    if (peaks.empty())
        return 0.0;
    std::nth_element (peaks.begin(), peaks.begin() + (std::ptrdiff_t) (peaks.size() / 2), peaks.end());
    return peaks[peaks.size() / 2];
}

// The median of `values` (0 for none).
double medianOf (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) (values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The automix menu's start button (window pixels) in a window of this size
// at one pixel per point: the menu over a manager of its own, its view
// filling the window as when presented, laid out on the deck screen's
// geometry (a headless deck screen of that size made it).
juce::Point<int> automixStartButton (int width, int height)
{
    automixtest::AutoMixBench bench;
    ui::Screen::setMain ({ 0.0, 0.0, (double) width, (double) height }, 1.0);
    auto menu = std::make_shared<deck::AutomixMenuViewController> (*bench.manager);
    auto root = menu->view();
    root->setFrame ({ 0.0, 0.0, (double) width, (double) height });
    root->layoutIfNeeded();
    const auto c = menu->btnAutomix->convertPointTo (menu->btnAutomix->getBounds().getCentre(), root.get());
    return { (int) c.x, (int) c.y };
}
} // namespace

// Automix from the header's menu on three generated tracks in the music
// folder (A 120, B 124, C 140 BPM; each a tone and a click on every beat of
// its own pitch), analysed by the application first. Shuffle off, the mix
// at the last hot cue (none: 10 s before the track's end), 2 or 4 beats,
// no transition effect. The mixer's recording shows A alone until its mix
// point, then B's tone coming in while A's is still heard, B's clicks on
// A's beats meanwhile (B follows A's tempo: 124 lies within 10 % of 120),
// and B going on alone once A is gone; then C coming in at B's mix point
// at its own tempo (140 lies more than 10 % from B's).
TEST (AppWindow, AutomixFromTheHeaderMenuCrossfadesTheMusicFolderInOrder)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto music = folder.get().getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    for (const auto& t : kMixTracks)
        ASSERT_TRUE (testkit::writeWav (music.getChildFile (juce::String (t.name) + ".wav"), mixTrack (t)));
    // The automix settings, as the menu stores them. Master tempo (on by
    // default) is off on both decks: the clicks' spacing is measured to a
    // few milliseconds, which a stretched deck's clicks do not keep.
    const auto settings = folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText (R"({ "Shuffle": false, "Timmer": 2, "Life": 1, "Transition FX": false, "AUTOMIX PLAYLIST": 0,
                                               "DECK1_MASETR_TEMPO": false, "DECK2_MASETR_TEMPO": false })"));

    // A small window: the crossfade's steps share the message thread with
    // the window's drawing.
    const auto layout = headlessDeckScreen (folder, 667, 375, 1.0, 0);
    const auto start = automixStartButton (667, 375);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kStatusFunctions
                                            + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --screen 667x375 --scale 1.00 --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForDecks
                                            + "echo 'library import' >&3\necho 'library wait' >&3\n"
                                              "for i in $(seq 1 3000); do grep -q 'analysis queue is idle' out.txt && break; sleep 0.1; done\n"
                                              "echo 'library list' >&3\n"
                                              "echo 'record start mix.wav' >&3\n"
                                              "poll 60 \"said | grep -q '; recording '\"\n"
                                              "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                              "xdotool mousemove --sync " + at (layout.automix) + " click 1\n"
                                              "drawn=$(frames)\nwaitForFrames $((drawn + 3))\nsleep 1\n"
                                              "xwd -root -silent -out menu.xwd\n"
                                              "xdotool mousemove --sync " + at (start) + " click 1\n"
                                            // Until B has played 10 s on deck 2.
                                            + "poll 300 \"said | grep -q 'deck2 playing at [1-9][0-9][0-9][0-9][0-9] ms'\"\n"
                                              // Then until the crossfader reached deck 1 (C's side).
                                              "poll 300 \"said | grep -q 'xfader 0.000'\"\n"
                                              // Then two seconds more of the recording, on its own
                                              // clock: a loaded machine's output falls behind the wall.
                                              "more=$(( $(said | sed -n 's/.*; recording \\([0-9]*\\) ms.*/\\1/p') + 2000 ))\n"
                                              "poll 60 \"recordedFor $more\"\n"
                                              "echo 'record stop' >&3\n"
                                              "for i in $(seq 1 1200); do grep -q 'recording result' out.txt && break; sleep 0.1; done\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    ASSERT_TRUE (out.contains ("analysis queue is idle")) << out;
    ASSERT_TRUE (out.contains ("recording result 8")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    const auto menuShot = testkit::readXwd (folder.file ("menu.xwd"));
    if (menuShot.error.isEmpty())
        testkit::writePng (menuShot.image.getClippedImage ({ 0, 0, 667, 375 }),
                           juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("automix-menu.png"));

    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::AudioFormatReader> reader (wavFormat.createReaderFor (new juce::FileInputStream (folder.file ("mix.wav")), true));
    ASSERT_NE (reader, nullptr) << out;
    ASSERT_EQ ((int) reader->sampleRate, kMixRate);
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true));
    std::vector<float> x ((std::size_t) buffer.getNumSamples());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        x[(std::size_t) i] = 0.5f * (buffer.getSample (0, i) + buffer.getSample (buffer.getNumChannels() - 1, i));
    ASSERT_GE (x.size(), (std::size_t) kMixRate * (kMixTrackMs - kMixLeadMs + 5000) / 1000) << out;

    ToneTrace tones[3];
    for (int t = 0; t < 3; ++t)
        tones[t] = traceTone (x, kMixTracks[t].toneHz);
    ASSERT_GT (tones[0].full, 0.0);
    ASSERT_GT (tones[1].full, 0.0);
    // Heard: within 30 dB of its level alone (for 300 ms); gone: below it.
    constexpr double kHeard = 0.0316;
    const double aOn = tones[0].first (0.0, 0.5);
    ASSERT_GE (aOn, 0.0);
    const double mixAB = aOn + kMixTrackMs - kMixLeadMs;
    const double bOn = tones[1].first (aOn, kHeard);
    ASSERT_GT (bOn, 0.0);
    const double aOff = tones[0].first (bOn, kHeard, false);
    ASSERT_GT (aOff, 0.0);
    const double cOn = tones[2].full > 0.0 ? tones[2].first (0.0, kHeard) : -1.0;
    std::cout << "A from " << aOn << " ms (mix point " << mixAB << "), B in at " << bOn << ", A out at " << aOff << ", C in at " << cOn
              << std::endl;
    RecordProperty ("b_in_after_mix_point_ms", juce::String (bOn - mixAB, 0).toStdString());

    // A alone at its full level until its mix point; B comes in there, C
    // (the last track) not before B.
    for (double ms = aOn + 500.0; ms < mixAB - 300.0; ms += 10.0)
        ASSERT_GE (tones[0].at (ms), 0.7 * tones[0].full) << ms;
    EXPECT_GE (bOn, mixAB - 300.0);
    // The state poll that starts the crossfade runs on the message thread,
    // which a loaded machine slows.
    EXPECT_LE (bOn, mixAB + 3000.0);
    EXPECT_GT (cOn, bOn);
    // Both heard for a while; A gives way by its end at the latest, and B
    // goes on alone.
    double bothFrom = -1.0, bothTo = -1.0;
    for (double ms = bOn; ms < aOff; ms += 10.0)
        if (tones[0].at (ms) >= 0.1 * tones[0].full && tones[1].at (ms) >= 0.1 * tones[1].full)
        {
            bothFrom = bothFrom < 0.0 ? ms : bothFrom;
            bothTo = ms;
        }
    std::cout << "A and B both within 20 dB of full from " << bothFrom << " to " << bothTo << " ms" << std::endl;
    EXPECT_GE (bothTo - bothFrom, 400.0);
    EXPECT_LE (aOff, mixAB + kMixLeadMs + 1000.0);
    for (double ms = aOff; ms < aOff + 1000.0; ms += 10.0)
        ASSERT_GE (tones[1].at (ms), kHeard * tones[1].full) << ms;

    // B's clicks on A's beats while both are heard, as far apart as A's:
    // B follows A's tempo (124 lies within 10 % of 120), not its own.
    const double clickA = clickLevel (x, kMixTracks[0].clickHz, aOn + 1000.0, mixAB - 1000.0);
    const double clickB = clickLevel (x, kMixTracks[1].clickHz, aOff + 300.0, (double) x.size() * 1000.0 / kMixRate);
    ASSERT_GT (clickA, 0.0);
    ASSERT_GT (clickB, 0.0);
    const auto clicksA = clickOnsets (x, kMixTracks[0].clickHz, bothFrom, bothTo, 0.05 * clickA);
    const auto clicksB = clickOnsets (x, kMixTracks[1].clickHz, bothFrom, bothTo, 0.05 * clickB);
    ASSERT_GE (clicksB.size(), 2u) << "B's clicks between " << bothFrom << " and " << bothTo;
    ASSERT_GE (clicksA.size(), 2u);
    std::vector<double> offsets, intervalsA, intervalsB;
    for (std::size_t i = 0; i < clicksB.size(); ++i)
    {
        double nearest = 1e9;
        for (const double a : clicksA)
            if (std::abs (clicksB[i] - a) < std::abs (nearest))
                nearest = clicksB[i] - a;
        offsets.push_back (nearest);
        if (i > 0)
            intervalsB.push_back (clicksB[i] - clicksB[i - 1]);
    }
    for (std::size_t i = 1; i < clicksA.size(); ++i)
        intervalsA.push_back (clicksA[i] - clicksA[i - 1]);
    const double offset = medianOf (offsets), intervalA = medianOf (intervalsA), intervalB = medianOf (intervalsB);
    std::cout << "A to B: B's clicks " << offset << " ms from A's (median of " << offsets.size() << "), " << intervalB
              << " ms apart, A's " << intervalA << " ms" << std::endl;
    RecordProperty ("a_to_b_click_offset_ms", juce::String (offset, 1).toStdString());
    EXPECT_LE (std::abs (offset), 10.0);
    EXPECT_NEAR (intervalB, intervalA, 3.0);
    // Unsynchronised, B's own tempo would set its clicks 484 ms apart.
    EXPECT_GT (intervalB, 60000.0 / 124.0 + 8.0);

    // B to C: C comes in at B's mix point (B's 20 s, played at A's tempo at
    // first) as B gives way, and keeps its own tempo (140 lies more than
    // 10 % from B's): its clicks 428.6 ms apart.
    ASSERT_GT (cOn, 0.0);
    const double bOff = tones[1].first (cOn, kHeard, false);
    ASSERT_GT (bOff, 0.0);
    std::cout << "C in at " << cOn << ", B out at " << bOff << std::endl;
    EXPECT_GE (cOn, bOn + kMixTrackMs - kMixLeadMs - 300.0);
    EXPECT_LE (cOn, bOn + (kMixTrackMs - kMixLeadMs) * 124.0 / 120.0 + 3000.0);
    EXPECT_LE (bOff, cOn + kMixLeadMs + 1000.0);
    const double clickC = clickLevel (x, kMixTracks[2].clickHz, bOff + 300.0, (double) x.size() * 1000.0 / kMixRate);
    ASSERT_GT (clickC, 0.0);
    // C's clicks from its coming in, over the time B is still heard and at
    // least 1.5 s: the overlap may be as short as 1.2 s, which holds two or
    // three of C's clicks by their phase alone. Whatever tempo C takes in the
    // mix it keeps when B has gone.
    const double cSpanEnd = std::max (bOff, cOn + 1500.0);
    const auto clicksC = clickOnsets (x, kMixTracks[2].clickHz, cOn, cSpanEnd, 0.05 * clickC);
    ASSERT_GE (clicksC.size(), 3u) << "C's clicks between " << cOn << " and " << cSpanEnd;
    std::vector<double> intervalsC;
    for (std::size_t i = 1; i < clicksC.size(); ++i)
        intervalsC.push_back (clicksC[i] - clicksC[i - 1]);
    std::cout << "B to C: C's clicks " << medianOf (intervalsC) << " ms apart" << std::endl;
    EXPECT_NEAR (medianOf (intervalsC), 60000.0 / 140.0, 3.0);
}

namespace
{
// A row's title text is drawn in this colour (230, 230, 230) on black.
bool isRowText (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() > 150; }

// Pixels of `area` that differ between two screenshots by more than a few
// levels.
int pixelsChanged (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > 8 || std::abs (p.getGreen() - q.getGreen()) > 8 || std::abs (p.getBlue() - q.getBlue()) > 8)
                ++changed;
        }
    return changed;
}

// Bright pixels of the rectangle (the texts drawn there).
int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    int bright = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            bright += isRowText (image.getPixelAt (x, y)) ? 1 : 0;
    return bright;
}
} // namespace

// The browser in the window: a click on deck 1's cover opens it over the
// deck screen with the tab bar and the music folder's four tracks, each row
// with its length; a click on the second row loads that track on deck 1 and
// closes it, and its row then carries deck 1's mark; the wheel scrolls a
// long list, the search narrows it, and sorting by title twice reverses it.
TEST (AppWindow, TheCoverOpensTheBrowserAndAClickedRowLoadsOnDeckOne)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto writeTracks = [&] (const char* dir, int count) {
        const auto music = folder.get().getChildFile (dir);
        music.createDirectory();
        testkit::Pcm pcm;
        for (int i = 0; i < 4410; ++i)
        {
            const auto v = (std::int32_t) std::lround (8000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));
            pcm.samples.push_back (v);
            pcm.samples.push_back (v);
        }
        for (int t = 1; t <= count; ++t)
            if (! testkit::writeWav (music.getChildFile ("Track " + juce::String (t).paddedLeft ('0', 3) + ".wav"), pcm))
                return false;
        return true;
    };
    ASSERT_TRUE (writeTracks ("Music", 4));
    ASSERT_TRUE (writeTracks ("Long", 200));
    // Track 002 is the second row; the event names its library address.
    const auto secondId = juce::String ((juce::int64) platform::MediaLibrary::persistentIdFor ("Track 002.wav"));
    const auto layout = headlessDeckScreen (folder, 667, 375, 1.0, 0);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    // Rows under the 44-point bar, the page's 1-point top, the 36-point
    // search and sort bar and the 20-point section header, 52.5 points each.
    const auto rowCentre = [] (int row) { return juce::Point<int> (300, (int) (44 + 1 + 36 + 20 + 52.5 * row + 26)); };
    const auto runWith = [&] (const char* dir, const juce::String& steps) {
        return underXvfb (folder, juce::String (kFrameFunctions)
                                      + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nrm -f out.txt\nmkfifo in 2>/dev/null\n\"$APP\" --audio-device null --window --screen 667x375 --scale 1.00 --stdin --verbose --music "
                                      + dir + " < in > out.txt 2>&1 &\npid=$!\nexec 3> in\necho 'events on' >&3\n" + kWaitForDecks
                                      + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                        "xdotool mousemove --sync " + at (layout.coverLeft) + "\n"
                                        "drawn=$(frames)\nstart=$(date +%s%N)\nxdotool click 1\n"
                                        "for i in $(seq 1 1000); do [ \"$(frames)\" -gt \"$drawn\" ] && break; sleep 0.005; done\n"
                                        "echo \"cover to frame $(( ($(date +%s%N) - start) / 1000000 )) ms\" >> timing.txt\n"
                                        // The browser slides in over 0.25 s once it is built
                                        // (longer on a loaded machine): frames after it said so.
                                        "for i in $(seq 1 1800); do grep -q 'the browser is open' out.txt && break; sleep 0.1; done\n"
                                        "drawn=$(frames)\nwaitForFrames $((drawn + 3))\nsleep 1\n"
                                      + steps
                                      + "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    };
    const auto run = runWith ("Music", "xwd -root -silent -out browser.xwd\n"
                                       "xdotool mousemove --sync " + at (rowCentre (1)) + " click 1\n"
                                       "start=$(date +%s%N)\n"
                                       // Events go out with a reply: a command asks for them.
                                       "for i in $(seq 1 1500); do echo 'events on' >&3; sleep 0.01; grep -q 'event loadedTrackChanged 1 type 1 .*id=" + secondId + "' out.txt && break; done\n"
                                       "echo \"row to load $(( ($(date +%s%N) - start) / 1000000 )) ms\" >> timing.txt\n"
                                       "sleep 1\ndrawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                       "xwd -root -silent -out deck.xwd\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    EXPECT_TRUE (out.contains ("Deck screen: the browser is open")) << out;
    const auto loaded = out.fromLastOccurrenceOf ("event loadedTrackChanged 1 ", true, false).upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_TRUE (loaded.contains ("id=" + secondId)) << out;
    // The figures of this run, recorded, not judged (one sample each; the
    // row's load includes the command round trip that fetches the event).
    const auto timing = folder.file ("timing.txt").loadFileAsString();
    std::cout << timing << std::flush;
    RecordProperty ("cover_to_frame_ms", timing.fromFirstOccurrenceOf ("cover to frame ", false, false).getIntValue());
    RecordProperty ("row_to_load_ms", timing.fromFirstOccurrenceOf ("row to load ", false, false).getIntValue());

    const auto browserShot = testkit::readXwd (folder.file ("browser.xwd"));
    ASSERT_TRUE (browserShot.error.isEmpty()) << browserShot.error;
    const auto browserImage = browserShot.image.getClippedImage ({ 0, 0, 667, 375 });
    testkit::writePng (browserImage, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-open.png"));
    // The tab bar (28, 28, 32) along the bottom, and four rows of text.
    const auto bar = browserImage.getPixelAt (640, 375 - 4);
    EXPECT_EQ (bar, juce::Colour (28, 28, 32)) << bar.toDisplayString (false);
    for (int row = 0; row < 4; ++row)
        EXPECT_GT (brightPixels (browserImage, { 15, rowCentre (row).y - 24, 300, 26 }), 30) << row;
    // Each row's length column ("00:00" for a tenth of a second) at 432 to
    // 483.5 points, beside the title.
    for (int row = 0; row < 4; ++row)
        EXPECT_GT (brightPixels (browserImage, { 432, rowCentre (row).y - 10, 52, 20 }), 10) << row;
    // No fifth row above the tab bar.
    const int barTop = 375 - 49;
    EXPECT_LT (brightPixels (browserImage, { 15, rowCentre (4).y - 24, 300, barTop - (rowCentre (4).y - 24) }), 5);

    const auto deckShot = testkit::readXwd (folder.file ("deck.xwd"));
    ASSERT_TRUE (deckShot.error.isEmpty()) << deckShot.error;
    const auto deckImage = deckShot.image.getClippedImage ({ 0, 0, 667, 375 });
    testkit::writePng (deckImage, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-loaded.png"));
    // The deck screen again: the bar's grey is gone from the bottom.
    EXPECT_NE (deckImage.getPixelAt (640, 375 - 4), juce::Colour (28, 28, 32));

    // The long list: a wheel turn down moves other rows under the top.
    const auto longRun = runWith ("Long", "xwd -root -silent -out top.xwd\n"
                                          "xdotool mousemove --sync " + at (rowCentre (1)) + " click 5 click 5 click 5\n"
                                          "sleep 1\ndrawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                          "xwd -root -silent -out scrolled.xwd\n"
                                          // The search field: "Track 150" leaves one row. The
                                          // field is touched and the touch handled before typing;
                                          // then the list of that search is waited for (the X
                                          // server may hand the window keys after xdotool returned).
                                          + kSearchFunctions + "searchFor 280 63 'Track 150'\n"
                                          "xwd -root -silent -out searched.xwd\n"
                                          // Cleared again, then the sort pop-up.
                                          "erased 12\n"
                                          "xdotool mousemove --sync 590 63 click 1\n"
                                          "sleep 1\ndrawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                          "xwd -root -silent -out sortpopup.xwd\n"
                                          "xdotool mousemove --sync 500 66 click 1\n"
                                          "sleep 1\ndrawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                          "xwd -root -silent -out sort1.xwd\n"
                                          // Title again: the reverse order.
                                          "xdotool mousemove --sync 590 63 click 1\n"
                                          "sleep 1\ndrawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                          "xdotool mousemove --sync 500 66 click 1\n"
                                          "sleep 1\ndrawn=$(frames)\nwaitForFrames $((drawn + 2))\n"
                                          "xwd -root -silent -out sort2.xwd\n"
                                          "searchFor 280 63 'Track 200'\n"
                                          "xwd -root -silent -out last.xwd\n");
    ASSERT_EQ (longRun.exitCode, 0) << longRun.output;
    const auto top = testkit::readXwd (folder.file ("top.xwd")), scrolled = testkit::readXwd (folder.file ("scrolled.xwd"));
    ASSERT_TRUE (top.error.isEmpty() && scrolled.error.isEmpty());
    const juce::Rectangle<int> firstRow (15, rowCentre (0).y - 24, 300, 48);
    int changed = 0;
    for (int y = firstRow.getY(); y < firstRow.getBottom(); ++y)
        for (int x = firstRow.getX(); x < firstRow.getRight(); ++x)
            changed += top.image.getPixelAt (x, y) != scrolled.image.getPixelAt (x, y) ? 1 : 0;
    testkit::writePng (scrolled.image.getClippedImage ({ 0, 0, 667, 375 }),
                       juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-scrolled.png"));
    EXPECT_GT (changed, 30);
    // Deck 1 holds Track 002 (the first run's load, restored at start): its
    // row shows deck 1's mark in front of the title, in the playing green.
    int green = 0;
    for (int y = rowCentre (1).y - 9; y < rowCentre (1).y + 9; ++y)
        for (int x = 100; x < 118; ++x)
        {
            const auto c = top.image.getPixelAt (x, y);
            green += c.getGreen() > 200 && c.getRed() < 140 && c.getBlue() < 100 ? 1 : 0;
        }
    EXPECT_GT (green, 20);

    const auto searched = testkit::readXwd (folder.file ("searched.xwd"));
    ASSERT_TRUE (searched.error.isEmpty()) << searched.error;
    const auto searchedImage = searched.image.getClippedImage ({ 0, 0, 667, 375 });
    testkit::writePng (searchedImage, juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-searched.png"));
    EXPECT_GT (brightPixels (searchedImage, { 15, rowCentre (0).y - 24, 300, 26 }), 30);
    EXPECT_LT (brightPixels (searchedImage, { 15, rowCentre (1).y - 24, 300, 26 }), 5);
    // Sorted by title, then by title in reverse: the first row is then the
    // last track, drawn as the search for it draws its one row.
    std::map<juce::String, juce::Image> shots;
    for (const char* name : { "sort1", "sort2", "last" })
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        ASSERT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        shots[name] = shot.image.getClippedImage ({ 0, 0, 667, 375 });
        testkit::writePng (shots[name], juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-" + juce::String (name) + ".png"));
    }
    const juce::Rectangle<int> firstTitle (100, rowCentre (0).y - 20, 169, 40);
    EXPECT_GT (pixelsChanged (shots["sort1"], shots["sort2"], firstTitle), 30);
    EXPECT_EQ (pixelsChanged (shots["sort2"], shots["last"], firstTitle), 0);
}

// A loaded track flashes deck 1's play button until it plays: shots 0.3 s
// apart show the flashing before the click on "PlayBtnL" and none after it.
// The shots of the flashing follow the clock alone: with both decks paused
// the window draws a frame only when the flashing images change, so a shot
// that first waited for a frame was taken just after a change, and a loaded
// machine slower than 0.2 s a shot then met every second change only, the
// same image each time.
// The deck then plays to its track's end, where it reports that it ended
// rather than that it plays.
TEST (AppWindow, APlayClickEndsTheLoadsFlashingAndAPlayedOutDeckSaysItEnded)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    ASSERT_TRUE (testkit::writeWav (folder.file ("A.wav"), clickedTone (4, 124.0)));
    const auto layout = headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    const juce::String shots = "shots() { for k in $(seq 1 $2); do sleep 0.3; drawn=$(frames); waitForFrames $((drawn + 1)); "
                               "xwd -root -silent -out \"$1-$k.xwd\"; done; }\n"
                               "timedShots() { for k in $(seq 1 $2); do sleep 0.3; xwd -root -silent -out \"$1-$k.xwd\"; done; }\n";
    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kStatusFunctions + shots
                                            + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForDecks
                                            + "echo 'load 1 A.wav 124 0' >&3\n"
                                              "poll 60 \"said | grep -q 'deck1 paused at 0 ms, 124.00 BPM'\"\n"
                                              "drawn=$(frames); waitForFrames $((drawn + 1))\ntimedShots before 8\n"
                                              "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                              "xdotool mousemove --sync " + at (layout.playLeft) + " click 1\n"
                                              "poll 60 \"said | grep -q 'deck1 playing at'\"\n"
                                              // The button takes its playing look at the next state tick.
                                              "sleep 1\ndrawn=$(frames); waitForFrames $((drawn + 2))\n"
                                              "shots after 3\n"
                                              "poll 120 \"said | grep -q 'deck1 ended at'\"\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    ASSERT_TRUE (out.contains ("deck1 playing at")) << out;
    const auto area = layout.playLeftArea;
    ASSERT_FALSE (area.isEmpty());
    const auto shotOf = [&] (const juce::String& name) {
        auto shot = testkit::readXwd (folder.file (name + ".xwd"));
        EXPECT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        return shot.image;
    };
    // Over 2.4 s the flashing (0.5 s per image) changes the button; after
    // the click it stands still.
    int flashed = 0;
    auto previous = shotOf ("before-1");
    for (int k = 2; k <= 8; ++k)
    {
        auto next = shotOf ("before-" + juce::String (k));
        flashed = std::max (flashed, pixelsChanged (previous, next, area));
        previous = next;
    }
    EXPECT_GT (flashed, 20);
    const juce::Image after[3] = { shotOf ("after-1"), shotOf ("after-2"), shotOf ("after-3") };
    EXPECT_EQ (pixelsChanged (after[0], after[1], area), 0);
    EXPECT_EQ (pixelsChanged (after[1], after[2], area), 0);
    // At the end: "ended" at the track's last milliseconds, never "playing"
    // there.
    const auto ended = out.fromLastOccurrenceOf ("deck1 ended at ", false, false).getIntValue();
    EXPECT_GE (ended, 3900) << out;
    EXPECT_LE (ended, 4001) << out;
}

// Two tracks loaded, the second without a tempo: its analysis gives it its
// grid, key and gain on the deck without a reload, and --verbose shows no
// debugging lines of the beat analysis. The next start with the same home
// folder restores both tracks; the start after that, with the second track
// gone, gives deck 2 the demo track and the caution that its file could
// not be loaded.
TEST (AppWindow, TheLastTracksComeBackAndAnAnalysedTrackTakesItsGridOnTheDeck)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    ASSERT_TRUE (testkit::writeWav (folder.file ("A.wav"), clickedTone (8, 124.0)));
    ASSERT_TRUE (testkit::writeWav (folder.file ("B.wav"), clickedTone (20, 120.0)));
    const auto runOnce = [&] (const juce::String& commands) {
        folder.file ("out.txt").deleteFile();
        folder.file ("in").deleteFile();
        return underXvfb (folder, juce::String (kFrameFunctions) + kStatusFunctions
                                      + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                        "pid=$!\nexec 3> in\necho 'events on' >&3\n"
                                      + kWaitForDecks + commands
                                      + "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    };
    {
        SCOPED_TRACE ("first start");
        const auto run = runOnce ("echo 'load 1 A.wav 124 0' >&3\necho 'load 2 B.wav' >&3\n"
                                  "poll 600 \"said | grep -q 'deck2 paused at 0 ms, 120.00 BPM'\"\n");
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto out = folder.file ("out.txt").loadFileAsString();
        EXPECT_TRUE (out.contains ("exit 0")) << out;
        const auto status = out.fromLastOccurrenceOf ("deck2 ", false, false);
        EXPECT_TRUE (status.startsWith ("paused at 0 ms, 120.00 BPM")) << out;
        EXPECT_FALSE (status.contains ("key -")) << out;
        EXPECT_FALSE (status.contains ("gain 1.0000")) << out;
        // The log lines are English.
        EXPECT_FALSE (out.contains (juce::CharPointer_UTF8 ("\xe6\x8b\x8d\xe6\x83\x85\xe5\xa0\xb1"))) << out; // the analyser's chatter
        for (auto p = out.getCharPointer(); ! p.isEmpty(); ++p)
            ASSERT_LT ((int) *p, 0x3000) << out;
    }
    {
        SCOPED_TRACE ("second start");
        const auto run = runOnce ("ask\n");
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto out = folder.file ("out.txt").loadFileAsString();
        EXPECT_TRUE (out.contains ("event loadedTrackChanged 1 type 7 A.wav")) << out;
        EXPECT_TRUE (out.contains ("event loadedTrackChanged 2 type 7 B.wav")) << out;
        EXPECT_FALSE (out.contains ("type 8")) << out;
        EXPECT_TRUE (out.fromLastOccurrenceOf ("deck2 ", false, false).startsWith ("paused at 0 ms, 120.00 BPM")) << out;
    }
    ASSERT_TRUE (folder.file ("B.wav").deleteFile());
    {
        SCOPED_TRACE ("third start");
        const auto run = runOnce ("ask\n");
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto out = folder.file ("out.txt").loadFileAsString();
        EXPECT_TRUE (out.contains ("event loadedTrackChanged 1 type 7 A.wav")) << out;
        // (The restore can come before the session's `events on`: deck 2's
        // fall-back and the caution are read from the log.)
        EXPECT_TRUE (out.contains ("Deck screen: deck 2's last track could not be loaded; the demo track is loaded instead")) << out;
        EXPECT_TRUE (out.contains ("Deck screen: caution 1012")) << out;
    }
}

namespace
{
// The last event line of `out` that starts with `prefix`, split at spaces
// (empty when none).
juce::StringArray lastEvent (const juce::String& out, const juce::String& prefix)
{
    juce::StringArray lines, words;
    lines.addLines (out);
    for (int i = lines.size(); --i >= 0;)
        if (lines[i].startsWith (prefix))
        {
            words.addTokens (lines[i], " ", {});
            break;
        }
    return words;
}

// The pixels of `image` whose colour, less `background`, points the way
// `colour` does (the anti-aliased edges at scale 1 included), in the 13 ×
// 10 box at the bottom of the overview `strip` centred on column `centre`
// (a hot cue's letter); their column sum is added to `sum`.
int letterPixels (const juce::Image& image, juce::Rectangle<int> strip, int centre, juce::Colour colour, juce::Colour background, double& sum)
{
    const auto away = [&] (juce::Colour c) {
        return std::array<double, 3> { (double) c.getRed() - background.getRed(), (double) c.getGreen() - background.getGreen(),
                                       (double) c.getBlue() - background.getBlue() };
    };
    const auto dot = [] (const std::array<double, 3>& a, const std::array<double, 3>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const auto want = away (colour);
    const double wantLength = std::sqrt (dot (want, want));
    int found = 0;
    for (int y = strip.getBottom() - 10; y < strip.getBottom(); ++y)
        for (int px = centre - 6; px <= centre + 6; ++px)
        {
            const auto got = away (image.getPixelAt (px, y));
            const double length = std::sqrt (dot (got, got));
            if (length > 0.15 * wantLength && dot (got, want) > 0.93 * length * wantLength)
            {
                sum += px + 0.5;
                ++found;
            }
        }
    return found;
}
} // namespace

// A generated track added to the library and analysed there; hot cues A
// and C and a 4-beat hot loop B set on deck 2 go into its library record
// (the app's hot-cue store); deck 1, in the horizontal layout, then loads it
// from the library through the deck screen (`ui load`). Deck 1's overview
// shows the stored letters in their colours centred on their x (± 1 px) at
// its bottom, B in the hot-loop colour; once deck 1 plays and launches B,
// the loop's orange wash lies between its stored points.
TEST (AppWindow, TheOverviewShowsHotCueLettersInTheirColoursAndTheLoopWash)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    constexpr int kTrackMs = 30000;
    ASSERT_TRUE (testkit::writeWav (folder.file ("marks.wav"), clickedTone (kTrackMs / 1000, 120.0)));
    // The horizontal layout: in the jog layout a looping deck's zoomed
    // waveform covers its overview.
    const auto layout = headlessDeckScreen (folder, 1334, 750, 1.0, 1);
    ASSERT_TRUE (folder.file (".config/BrenmarDJ").createDirectory());
    ASSERT_TRUE (folder.file (".config/BrenmarDJ/UserDefaults.json").replaceWithText ("{ \"STANDALONE_DISPLAY_MODE\": 1 }"));
    // `waitFor PATTERN` waits (at most 120 s) for a line of out.txt matching
    // it. Event lines come with a command's reply: `poll` asks for them.
    const juce::String waitFor = "waitFor() { for i in $(seq 1 1200); do grep -q \"$1\" out.txt && return 0; sleep 0.1; done; return 1; }\n";
    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kStatusFunctions + waitFor
                                            + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\necho 'events on' >&3\n"
                                            + kWaitForDecks
                                            + "echo 'library add marks.wav' >&3\necho 'library wait' >&3\nwaitFor 'analysis queue is idle'\n"
                                              // The track's TYPE:ID, as the library's reply names it.
                                              "track=$(sed -n 's/^ok \\([0-9]*:[0-9]*\\) marks.wav$/\\1/p' out.txt)\n"
                                              "echo \"ui load 2 library:$track\" >&3\nwaitFor 'ok deck2 .*through the deck screen'\n"
                                              "echo 'deck2 hotcueat 0 5000 -1' >&3\necho 'deck2 hotcueat 2 15000 -1' >&3\n"
                                              "echo 'deck2 hotcueat 1 20000 22000' >&3\npoll 60 \"grep -q 'event updateHotCue 2 1 20000 22000' out.txt\"\n"
                                              "echo \"ui load 1 library:$track\" >&3\nwaitFor 'ok deck1 .*through the deck screen'\n"
                                              "ask\ndrawn=$(frames)\nwaitForFrames $((drawn + 5))\n"
                                              "xwd -root -silent -out marks.xwd\n"
                                              "echo 'deck1 play' >&3\necho 'deck1 hotcue 1' >&3\npoll 60 \"grep -q 'event updateLoopPoint 1 .* active' out.txt\"\n"
                                              "ask\ndrawn=$(frames)\nwaitForFrames $((drawn + 5))\n"
                                              "xwd -root -silent -out loop.xwd\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    ASSERT_TRUE (out.contains ("analysis queue is idle")) << out;
    const auto shot = testkit::readXwd (folder.file ("marks.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    const auto looping = testkit::readXwd (folder.file ("loop.xwd"));
    ASSERT_TRUE (looping.error.isEmpty()) << looping.error;
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    testkit::writePng (shot.image.getClippedImage ({ 0, 0, 1334, 750 }), temp.getChildFile ("deck-screen-hot-cues.png"));
    testkit::writePng (looping.image.getClippedImage ({ 0, 0, 1334, 750 }), temp.getChildFile ("deck-screen-hot-loop.png"));
    const auto strip = layout.overviews[0];
    ASSERT_EQ (strip.getWidth(), 450);
    const auto xOf = [&] (int ms) { return (int) ((float) ms / (float) kTrackMs * 450.0f); };
    juce::StringArray lines, marks;
    lines.addLines (out);
    for (const auto& line : lines)
        if (line.startsWith ("event updateHotCue ") || line.startsWith ("event updateLoopPoint 1 ")
            || line.startsWith ("event updateCurrentCuePoint 1 "))
            marks.add (line);
    SCOPED_TRACE (marks.joinIntoString ("\n").toStdString());

    // Each letter: the pixels near its colour in its 8 × 10 box at the
    // overview's bottom, and their mean column.
    struct Letter
    {
        int number, inMs, outMs;
        juce::Colour colour;
    };
    for (const auto& letter : { Letter { 0, 5000, 0, juce::Colour (255, 11, 0) }, Letter { 2, 15000, 0, juce::Colour (142, 220, 69) },
                                Letter { 1, 20000, 22000, juce::Colour (250, 140, 0) } })
    {
        // The stored points came with the load (deck 1 had no hot cues).
        const auto event = lastEvent (out, "event updateHotCue 1 " + juce::String (letter.number) + " ");
        ASSERT_EQ (event.size(), 7) << out;
        EXPECT_EQ (event[4].getIntValue(), letter.inMs) << out;
        EXPECT_EQ (event[5].getIntValue(), letter.outMs) << out;
        const int x = strip.getX() + xOf (letter.inMs);
        // Pixels whose colour, less the overview's background, points the
        // way the letter's colour does (the anti-aliased edges at scale 1
        // included), in the 8 × 10 box centred on `centre`; and their
        // column sum.
        const auto background = shot.image.getPixelAt (x + 20, strip.getY() + 2);
        const auto near = [&] (int centre, double& sum) { return letterPixels (shot.image, strip, centre, letter.colour, background, sum); };
        double sum = 0.0, elsewhere = 0.0;
        const int found = near (x, sum);
        EXPECT_GT (found, 5) << "hot cue " << letter.number << " at " << letter.inMs << " ms";
        EXPECT_EQ (near (x + 20, elsewhere), 0) << "hot cue " << letter.number << ": the colour beside it";
        if (found > 0)
        {
            std::cout << "hot cue " << letter.number << " at " << letter.inMs << " ms: letter centred at " << sum / found - strip.getX()
                      << " px, point at " << xOf (letter.inMs) << " px" << std::endl;
            EXPECT_NEAR (sum / found, x, 1.5) << "hot cue " << letter.number;
        }
    }

    // The wash: orange between the stored loop's points, nowhere beside them.
    const auto loop = lastEvent (out, "event updateLoopPoint 1 ");
    ASSERT_EQ (loop.size(), 8) << out;
    EXPECT_EQ (loop[6], "active") << out;
    EXPECT_EQ (loop[3].getIntValue(), 20000) << out;
    EXPECT_EQ (loop[4].getIntValue(), 22000) << out;
    const int loopIn = strip.getX() + xOf (loop[3].getIntValue()), loopOut = strip.getX() + xOf (loop[4].getIntValue());
    ASSERT_GT (loopOut - loopIn, 6) << out;
    // Columns whose row just under the overview's top is washed orange.
    const auto washed = [&] (int from, int to) {
        int columns = 0;
        for (int px = from; px < to; ++px)
            if (const auto c = looping.image.getPixelAt (px, strip.getY() + 3); c.getRed() - c.getBlue() > 40)
                ++columns;
        return columns;
    };
    // The play needle, inside the loop, covers two columns of it.
    EXPECT_GE (washed (loopIn, loopOut), loopOut - loopIn - 3);
    EXPECT_EQ (washed (loopOut + 1, loopOut + 40), 0);
    EXPECT_EQ (washed (loopIn - 40, loopIn - 1), 0);
}

namespace
{
// Where the settings button and the settings pages' rows are in a 1334 ×
// 750 window (window pixels at scale 1), from the screens drawn headless.
struct SettingsPoints
{
    juce::Rectangle<int> settingsButton;
    juce::Point<int> detailRow, quantizeRow, fifthValue, back, done;
};

// The deck screen headless in a 1334 × 750 window (window pixels at scale
// 1), its settings in `settingsFile`, with the settings menu presented over
// it; all of it goes with this object.
struct HeadlessSettingsMenu
{
    explicit HeadlessSettingsMenu (const juce::File& settingsFile)
    {
        platform::UserDefaults::setStandardFile (settingsFile);
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0), 1.0);
        window->setRootViewController (screen);
        window->makeKey();
        window->layoutIfNeeded();
        const auto& button = *screen->JogHeaderView_->SettingBtn_;
        settingsButton = button.convertRectTo (button.getBounds(), nullptr).getSmallestIntegerContainer();
        screen->present (nav, false);
        window->layoutIfNeeded();
        menu = dynamic_cast<settings::PreferenceMenuViewController*> (nav->viewControllers().front().get());
    }
    ~HeadlessSettingsMenu()
    {
        screen->dismiss (false);
        nav.reset();
        window->setRootViewController (nullptr);
        platform::UserDefaults::setStandardFile ({});
    }
    static juce::Point<int> centre (const ui::View& v, ui::Rect r)
    {
        const auto c = v.convertPointTo (r.getCentre(), nullptr);
        return juce::Point<int> ((int) c.x, (int) c.y);
    }
    // The menu's row of `category` (window pixels).
    juce::Point<int> categoryRow (const juce::String& category) const
    {
        return centre (*menu->tableView, menu->tableView->rectForRow ({ 0, menu->categories().indexOf (category) }));
    }
    // The page of `category`, chosen on the menu and slid in.
    settings::PreferenceDetailViewController& openCategory (const juce::String& category)
    {
        menu->selectRow (menu->categories().indexOf (category));
        settle();
        return *dynamic_cast<settings::PreferenceDetailViewController*> (nav->topViewController());
    }
    void settle()
    {
        ui::Clock::shared().advance (1.0);
        window->layoutIfNeeded();
    }

    std::shared_ptr<deck::JogMainViewController> screen = deck::JogMainViewController::sharedInstance();
    std::shared_ptr<ui::NavigationController> nav = settings::PreferenceMenuViewController::makeSettingsMenu();
    std::shared_ptr<ui::Window> window;
    settings::PreferenceMenuViewController* menu = nullptr;
    juce::Rectangle<int> settingsButton;
};

SettingsPoints settingsPoints (const testkit::TemporaryFolder& folder)
{
    HeadlessSettingsMenu shown (folder.file ("headless-settings.json"));
    const auto centre = HeadlessSettingsMenu::centre;
    auto& nav = shown.nav;
    SettingsPoints points;
    points.settingsButton = shown.settingsButton;
    points.detailRow = shown.categoryRow ("Detail");
    for (auto& item : nav->navigationBar->subviews())
        if (auto* done = dynamic_cast<const ui::Button*> (item.get()); done != nullptr && done->describe().contains ("\"Done\""))
            points.done = centre (*done, done->getBounds());
    auto* detail = &shown.openCategory ("Detail");
    auto& table = *detail->currentView->table;
    points.quantizeRow = centre (table, table.rectForRow ({ 0, 0 }));
    points.back = centre (*nav->backButton, nav->backButton->getBounds());
    detail->currentView->selectRow ({ 0, 0 });
    shown.settle();
    auto* list = dynamic_cast<settings::ListView*> (nav->topViewController()->getView());
    points.fifthValue = centre (*list->tableView, list->tableView->rectForRow ({ 0, 4 }));
    return points;
}
} // namespace

// `settled` waits (at most 20 s) until the window drew at most one frame in
// each of two half seconds in a row: the start's work that draws (restored
// tracks, their waveforms) is over, and a click is handled at once. A
// loaded deck's play button blinks until it is played, so the window never
// stops drawing: one frame each half second.
const char* const kSettledFunction =
    "settled() { n=$(frames); still=0; for i in $(seq 1 40); do sleep 0.5; m=$(frames);"
    " if [ $((m - n)) -le 1 ]; then still=$((still + 1)); else still=0; fi; [ \"$still\" -ge 2 ] && break; n=$m; done; }\n";

// The header's settings button opens the settings menu (its picture kept);
// Detail and Quantize Size show its list as the golden picture has it, and the
// fifth value stores one beat and comes back;
// back on the menu, Done closes it and the button shows its usual image
// again; the next start reads the value and its page shows it.
TEST (AppWindow, TheSettingsMenuStoresAQuantizeSizeThatTheNextStartShows)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto points = settingsPoints (folder);
    ASSERT_FALSE (points.done.isOrigin());
    ASSERT_FALSE (points.back.isOrigin());
    const auto tap = [] (juce::Point<int> p) { return "tap " + juce::String (p.x) + " " + juce::String (p.y) + "\n"; };
    // The menu fades in: its rows take touches, and its picture is whole,
    // once the fade has ended (at most 60 s on a busy machine), and a frame
    // after that.
    const juce::String menuOpen ("for i in $(seq 1 600); do grep -q 'the settings menu is open' out.txt && break; sleep 0.1; done\n"
                                  "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n");
    const juce::String start ("unset XDG_CONFIG_HOME\nrm -f in out.txt\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                              "pid=$!\nexec 3> in\n");
    const juce::String stop ("echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kTapFunction + kSettledFunction + start + kWaitForDecks
                                            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\nsettled\nxwd -root -silent -out before.xwd\n"
                                            + tap (points.settingsButton.getCentre()) + menuOpen + "xwd -root -silent -out menu.xwd\n"
                                            + tap (points.detailRow) + tap (points.quantizeRow)
                                            + "settled\nxwd -root -silent -out list.xwd\n" + tap (points.fifthValue)
                                            + "xwd -root -silent -out page.xwd\n" + tap (points.back) + tap (points.done)
                                            + "xwd -root -silent -out closed.xwd\n"
                                            + stop + "cp out.txt first-run.txt\n" + start + kWaitForDecks
                                            + "echo 'pref Quantize Size' >&3\n"
                                            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\nsettled\n"
                                            + tap (points.settingsButton.getCentre()) + menuOpen + tap (points.detailRow)
                                            + "xwd -root -silent -out relaunch.xwd\n" + stop);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (folder.file ("first-run.txt").loadFileAsString().contains ("exit 0"));
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("ok Quantize Size 4")) << out;
    const auto stored = juce::JSON::parse (folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json"));
    EXPECT_EQ ((int) stored["Quantize Size"], 4) << juce::JSON::toString (stored);
    std::map<juce::String, juce::Image> shots;
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    for (const char* name : { "before", "menu", "list", "page", "closed", "relaunch" })
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        ASSERT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        shots[name] = shot.image.getClippedImage ({ 0, 0, 1334, 750 });
        testkit::writePng (shots[name], temp.getChildFile (juce::String ("settings-") + name + ".png"));
    }
    // The menu covers the deck screen with its grey table.
    EXPECT_EQ (shots["menu"].getPixelAt (667, 700), juce::Colour (200, 200, 200));
    EXPECT_TRUE (testkit::matchesGolden (shots["menu"], "settings-menu"));
    // Quantize Size's list as the Detail page opens it, its stored value
    // (the default, the third row) checked.
    EXPECT_TRUE (testkit::matchesGolden (shots["list"], "settings-quantize-list-window"));
    // The settings button's picture is the one of before the menu.
    int differing = 0;
    for (int y = points.settingsButton.getY(); y < points.settingsButton.getBottom(); ++y)
        for (int x = points.settingsButton.getX(); x < points.settingsButton.getRight(); ++x)
            differing += differsVisibly (shots["before"].getPixelAt (x, y), shots["closed"].getPixelAt (x, y)) ? 1 : 0;
    EXPECT_EQ (differing, 0);
    // The next start's page shows the row as the first run left it.
    int rowDiffering = 0;
    for (int y = points.quantizeRow.y - 20; y < points.quantizeRow.y + 20; ++y)
        for (int x = 0; x < 1334; ++x)
            rowDiffering += differsVisibly (shots["page"].getPixelAt (x, y), shots["relaunch"].getPixelAt (x, y)) ? 1 : 0;
    EXPECT_EQ (rowDiffering, 0);
}

namespace
{
constexpr int kPanelRate = 44100;

// 40 s for the performance panels: a 60 Hz tone under noise (seeded), so
// that the track repeats nowhere by itself.
testkit::Pcm lowToneUnderNoise()
{
    testkit::Pcm pcm;
    std::uint32_t seed = 12345u;
    for (int i = 0; i < kPanelRate * 40; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double noise = ((double) (seed >> 8) / (double) (1u << 24)) * 2.0 - 1.0;
        const auto v = (std::int32_t) std::lround (9000.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * i / kPanelRate) + 5000.0 * noise);
        pcm.samples.push_back (v);
        pcm.samples.push_back (v);
    }
    return pcm;
}

// The normalised correlation of `length` samples of `x` from `start` with
// those `lag` later. On plain pointers: the test searches 22,000 lags of
// half a second each, and the sanitizer build calls the vector's checked
// operator[] for every sample.
double correlationAt (const std::vector<float>& x, std::size_t start, std::size_t length, std::size_t lag)
{
    if (lag >= x.size())
        return 0.0;
    const auto end = std::min (start + length, x.size() - lag);
    const float* const here = x.data();
    const float* const later = x.data() + lag;
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (std::size_t i = start; i < end; ++i)
    {
        const double a = here[i], b = later[i];
        xy += a * b;
        xx += a * a;
        yy += b * b;
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt (xx * yy) : 0.0;
}
} // namespace

// The jog layout with a generated track on deck 1 at 10 s: a click on deck
// 1's performance button opens its chooser, HOT CUE shows the hot-cue pads,
// pad A sets a cue there; with the deck moved to 3 s, pad A takes it back
// to 10 s, the pad drawn in its colour and deck 1's overview its letter.
// Then, the deck playing, the chooser again: AUTO LOOP's pad 5 starts a
// one-beat loop, which the recorded output repeats every 500 ms for 10 s;
// the chooser's EQ and its LOW slider dragged to the bottom take the
// track's 60 Hz down by 20 dB.
TEST (AppWindow, TheHotCuePanelFromTheChooserSetsAndPlaysACue)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    ASSERT_TRUE (testkit::writeWav (folder.file ("tone.wav"), lowToneUnderNoise()));
    // Master tempo off: the recording is compared with itself to the sample.
    const auto settings = folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText (R"({ "DECK1_MASETR_TEMPO": false })"));
    // Where the button, the chooser's items, the pads and the LOW slider lie
    // (window pixels), from the same screen drawn headless with its header
    // opened.
    const auto layout = headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    auto screen = deck::JogMainViewController::sharedInstance();
    const auto windowPoint = [] (const ui::View& v, ui::Point local) {
        const auto c = v.convertPointTo (local, nullptr);
        return juce::Point<int> ((int) c.x, (int) c.y);
    };
    const auto centre = [&] (const ui::View& v) { return windowPoint (v, v.getBounds().getCentre()); };
    auto& button = *screen->JogbCommonView1_->PerformanceBtn_;
    const auto performance = centre (button);
    screen->DeckBtnPerfAndCtrl->btnPerformanceDidPush (button);
    auto& header = *screen->performanceHeader (1);
    const auto eqItem = centre (*header.PullDownMenu_->btnArray_[0]);
    const auto hotCueItem = centre (*header.PullDownMenu_->btnArray_[1]);
    const auto autoLoopItem = centre (*header.PullDownMenu_->btnArray_[2]);
    header.selectPerformancePanele (1);
    const auto padA = centre (*screen->hotCuePanel (1)->HotCueBtn_[0]);
    header.selectPerformancePanele (2);
    const auto pad5 = centre (*screen->loopPanel (1)->AutoLoopBtns_[4]);
    header.selectPerformancePanele (0);
    // The LOW slider is turned upright: its unturned left end (its least
    // value) lies at the bottom.
    const auto& low = *screen->eqPanel (1)->IsolatorLow_;
    const auto lowMiddle = centre (low);
    const auto lowBottom = windowPoint (low, { low.getBounds().getX(), low.getBounds().getCentreY() });
    ASSERT_GT (lowBottom.y, lowMiddle.y + 20);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    // A click, then a status reply (the message thread, which a loaded
    // machine may hold up, has come to the commands after it) and time for
    // a fade.
    const auto click = [&] (juce::Point<int> p) { return "tap " + at (p) + "\nask\n"; };
    // From the slider's middle 40 px past its bottom, in steps.
    juce::String drag;
    drag << "xdotool mousemove --sync " << at (lowMiddle) << " mousedown 1";
    const int dragTo = lowBottom.y + 40;
    for (int step = 1; step <= 8; ++step)
        drag << " sleep 0.05 mousemove --sync " << lowMiddle.x << " " << lowMiddle.y + (dragTo - lowMiddle.y) * step / 8;
    drag << " sleep 0.3 mouseup 1\n";
    const juce::String waitAt = "for i in $(seq 1 600); do echo status >&3; sleep 0.1; grep -q \"deck1 paused at $1 ms\" out.txt && break; done\n";

    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kStatusFunctions + kTapFunction
                                            + "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-out output.wav --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForWindow
                                            + "waitPaused() { " + waitAt.replace ("\n", " ") + "; }\n"
                                              // `wrapped` holds once deck 1's position went back since the
                                              // reply before (the loop took it to its start).
                                              "previous=0\nwrapped() { p=$(said | sed -n 's/.*deck1 playing at \\([0-9]*\\) ms.*/\\1/p'); [ -n \"$p\" ] || return 1;"
                                              " back=0; [ \"$p\" -lt \"$previous\" ] && back=1; previous=$p; [ $back = 1 ]; }\n"
                                              "echo 'load 1 tone.wav 120' >&3\n"
                                              "for i in $(seq 1 600); do echo status >&3; sleep 0.1; grep -q 'deck1 paused at' out.txt && break; done\n"
                                            + kWaitForDecks
                                            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                              "echo 'needle 1 10000' >&3\nwaitPaused 10000\n"
                                            + click (performance) + click (hotCueItem) + click (padA)
                                            + "echo 'needle 1 3000' >&3\nwaitPaused 3000\n"
                                            + click (padA) + "ask\nsaid > cue.txt\n"
                                              // The needle away from the cue's letter on the overview.
                                              "echo 'needle 1 20000' >&3\nwaitPaused 20000\n"
                                              "xdotool mousemove --sync 5 5\ndrawn=$(frames)\nwaitForFrames $((drawn + 3))\n"
                                              "xwd -root -silent -out pads.xwd\n"
                                              "echo 'deck1 play' >&3\npoll 60 'said | grep -q \"deck1 playing\"'\n"
                                            + click (performance) + click (autoLoopItem) + click (pad5)
                                            + "poll 60 wrapped && echo looping > loop.txt\n"
                                              // A loaded machine's output may fall behind the wall clock.
                                              "sleep 11.5\n"
                                            + click (performance) + click (eqItem) + drag
                                            + "sleep 3\nask\nsaid > end.txt\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("deck1 paused at 10000 ms")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // The status after the second press: deck 1 back at its cue.
    const auto cue = folder.file ("cue.txt").loadFileAsString();
    const auto deck1 = cue.fromFirstOccurrenceOf ("deck1 ", false, false);
    ASSERT_TRUE (deck1.contains (" at ")) << cue << out;
    const int position = deck1.fromFirstOccurrenceOf (" at ", false, false).getIntValue();
    EXPECT_NEAR (position, 10000, 25) << out;

    const auto shot = testkit::readXwd (folder.file ("pads.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    // Pad A in its colour, away from its letter.
    EXPECT_EQ (shot.image.getPixelAt (padA.x - 20, padA.y - 20).withAlpha ((std::uint8_t) 255), juce::Colour (255, 11, 0));
    // Deck 1's overview: the letter A in the pad's colour at the cue's x
    // (10 s of the 40 s track, ± 1.5 px), none 20 px beside it.
    const auto strip = layout.overviews[0];
    ASSERT_GT (strip.getWidth(), 40);
    const int letterX = strip.getX() + (int) (10000.0f / 40000.0f * (float) strip.getWidth());
    const auto background = shot.image.getPixelAt (letterX + 20, strip.getY() + 2);
    double sum = 0.0, elsewhere = 0.0;
    const int found = letterPixels (shot.image, strip, letterX, juce::Colour (255, 11, 0), background, sum);
    testkit::writePng (shot.image.getClippedImage ({ 0, 0, 1334, 750 }),
                       juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("hot-cue-panel.png"));
    EXPECT_GT (found, 5) << strip.toString();
    EXPECT_EQ (letterPixels (shot.image, strip, letterX + 20, juce::Colour (255, 11, 0), background, elsewhere), 0);
    if (found > 0)
    {
        EXPECT_NEAR (sum / found, letterX, 1.5) << strip.toString();
    }

    // The loop, seen in the status replies: the deck went back.
    ASSERT_TRUE (folder.file ("loop.txt").existsAsFile()) << out;
    EXPECT_TRUE (folder.file ("end.txt").loadFileAsString().contains ("deck1 playing")) << out;
    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::AudioFormatReader> reader (wavFormat.createReaderFor (new juce::FileInputStream (folder.file ("output.wav")), true));
    ASSERT_NE (reader, nullptr) << out;
    ASSERT_EQ ((int) reader->sampleRate, kPanelRate);
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    ASSERT_TRUE (reader->read (&buffer, 0, (int) reader->lengthInSamples, 0, true, true));
    std::vector<float> x ((std::size_t) buffer.getNumSamples());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        x[(std::size_t) i] = buffer.getSample (0, i);

    // The 60 Hz level in 100 ms windows every 10 ms; the LOW drag is where
    // it first stays below half its level (300 ms) once the deck plays.
    constexpr int hop = kPanelRate / 100;
    std::vector<double> level;
    for (std::size_t start = 0; start + kPanelRate / 10 <= x.size(); start += hop)
        level.push_back (amplitudeNear (x, start, kPanelRate / 10, 60.0));
    ASSERT_FALSE (level.empty()) << out;
    const double loudest = *std::max_element (level.begin(), level.end());
    ASSERT_GT (loudest, 0.05);
    // Playing: the first 3 s at half the level or more (a press of a pad
    // on the paused deck may sound a moment).
    std::size_t playing = 0, loud = 0;
    for (std::size_t i = 0; i < level.size(); ++i)
    {
        loud = level[i] >= 0.5 * loudest ? loud + 1 : 0;
        if (loud == 300)
        {
            playing = i - 299;
            break;
        }
    }
    ASSERT_EQ (loud, 300u) << "deck 1 never played 3 s";
    std::size_t dropped = 0, run30 = 0;
    for (std::size_t i = playing; i < level.size() && dropped == 0; ++i)
    {
        run30 = level[i] < 0.5 * loudest ? run30 + 1 : 0;
        if (run30 > 30)
            dropped = i - 30;
    }
    ASSERT_GT (dropped, playing) << "the 60 Hz never fell";
    const double dropMs = (double) dropped * 10.0;
    const auto medianLevel = [&] (double fromMs, double toMs) {
        std::vector<double> v;
        for (auto i = (std::size_t) std::max (0.0, fromMs / 10.0); i < level.size() && (double) i * 10.0 < toMs; ++i)
            v.push_back (level[i]);
        return medianOf (v);
    };
    const double before = medianLevel (dropMs - 5000.0, dropMs - 300.0);
    const double after = medianLevel (dropMs + 1000.0, dropMs + 2500.0);
    ASSERT_GT (before, 0.0);
    const double lowered = 20.0 * std::log10 (std::max (after, 1e-9) / before);
    std::cout << "60 Hz from " << before << " to " << after << " (" << lowered << " dB) at " << dropMs << " ms" << std::endl;
    RecordProperty ("low_drag_60hz_db", juce::String (lowered, 1).toStdString());
    EXPECT_LE (lowered, -20.0);

    // The 10 s before the drag repeat: the lag (250 to 750 ms) at which half
    // a second of it correlates best with what follows, the 60 Hz taken
    // away by differences (the noise alone repeats only where the loop
    // repeats it); every half second of the span matches the one that lag
    // later.
    std::vector<float> d (x.size(), 0.0f);
    for (std::size_t i = 1; i < x.size(); ++i)
        d[i] = x[i] - x[i - 1];
    const auto spanStart = (std::size_t) ((dropMs - 10300.0) * kPanelRate / 1000.0);
    const auto spanEnd = (std::size_t) ((dropMs - 300.0) * kPanelRate / 1000.0);
    ASSERT_GT (dropMs, 10300.0 + (double) playing * 10.0) << "the loop ran less than 10 s";
    const std::size_t half = kPanelRate / 2;
    std::size_t bestLag = 0;
    double best = -1.0;
    for (std::size_t lag = kPanelRate / 4; lag <= kPanelRate * 3 / 4; ++lag)
        if (const double c = correlationAt (d, spanStart, half, lag); c > best)
        {
            best = c;
            bestLag = lag;
        }
    const double periodMs = (double) bestLag * 1000.0 / kPanelRate;
    std::cout << "the loop repeats every " << periodMs << " ms (correlation " << best << ")" << std::endl;
    RecordProperty ("auto_loop_period_ms", juce::String (periodMs, 2).toStdString());
    EXPECT_NEAR (periodMs, 500.0, 1.0);
    double worst = 1.0;
    for (std::size_t start = spanStart; start + half + bestLag <= spanEnd; start += half)
        worst = std::min (worst, correlationAt (d, start, half, bestLag));
    std::cout << "every half second matches the next: correlation at least " << worst << std::endl;
    EXPECT_GT (worst, 0.9);
}

#include "Source/screens/deck/PerformanceSamplerView.h"
#include "Source/screens/deck/SamplerPackDef.h"
#include "Source/screens/deck/SamplerPadView.h"
#include "support/AlignedCorrelation.h"

TEST (AppWindow, SamplerPadOnePlaysItsSampleAndGoesDarkWhenItEnds)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    // Where the performance button, the chooser's sampler item and deck 1's
    // pad 1 lie (window pixels), from the same screen drawn headless.
    headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    auto screen = deck::JogMainViewController::sharedInstance();
    const auto centre = [] (const ui::View& v, double down = 0.0) {
        const auto c = v.convertPointTo (v.getBounds().getCentre().translated (0.0, down), nullptr);
        return juce::Point<int> ((int) c.x, (int) c.y);
    };
    auto& button = *screen->JogbCommonView1_->PerformanceBtn_;
    const auto performance = centre (button);
    screen->DeckBtnPerfAndCtrl->btnPerformanceDidPush (button);
    auto& header = *screen->performanceHeader (1);
    const auto samplerItem = centre (*header.PullDownMenu_->btnArray_[6]);
    header.selectPerformancePanele (6);
    auto& pad = *screen->samplerPanel (1)->pads[0];
    const auto padOne = centre (*pad.SamplerButton);
    const auto padColour = centre (pad, pad.height() * 0.4);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };

    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kTapFunction
                                            + "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-out rec.wav --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForWindow + kWaitForDecks
                                            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                              "tap " + at (performance) + "\ntap " + at (samplerItem) + "\ntap " + at (padOne) + "\nsleep 1.5\n"
                                              "xdotool mousemove --sync 5 5\ndrawn=$(frames)\nwaitForFrames $((drawn + 3))\n"
                                              "xwd -root -silent -out pads.xwd\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;

    // The recording holds Clapsnare from its first sound on.
    const auto reference = testkit::readWavMono (juce::File (deck::SamplerPackDef::getSamplerFilePathInPack ("Clapsnare")));
    ASSERT_GT (reference.size(), 10000u);
    const auto recorded = testkit::readWavMono (folder.file ("rec.wav"));
    ASSERT_GT (recorded.size(), reference.size()) << out;
    EXPECT_GE (testkit::alignedCorrelation (recorded, reference), 0.95) << out;

    // Long after the sample's end the pad is dark again.
    const auto shot = testkit::readXwd (folder.file ("pads.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    EXPECT_NE (shot.image.getPixelAt (padColour.x, padColour.y).withAlpha ((std::uint8_t) 255), deck::SamplerPadView::onColor);
}

#include "Source/screens/deck/PerformanceFxXyView.h"
#include "Source/screens/shell/SizeCompatibility.h"


// The jog layout with the burst track playing on deck 1: the chooser opens
// the XY panel; a press at the pad's centre, dragged to its right edge and
// held, switches deck 1's beat effect (the stored echo) on at one beat; the
// lift switches it off. The recording has the echo's repeats between the
// bursts while held and none after; the held pad shows the dot with its
// halos at the finger, the lifted one its idle picture again. With hold on,
// the same touch lifted keeps the echo sounding, the dot and the two
// smaller halos, until hold is pressed again.
TEST (AppWindow, TheXyPadPlaysTheBeatEffectWhileHeldAndItsLiftEndsIt)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    ASSERT_TRUE (writeBursts (folder.file ("bursts.wav"), 60));
    headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    auto screen = deck::JogMainViewController::sharedInstance();
    const auto window = [] (const ui::View& v, ui::Point p) {
        const auto c = v.convertPointTo (p, nullptr);
        return juce::Point<int> ((int) std::lround (c.x), (int) std::lround (c.y));
    };
    auto& button = *screen->JogbCommonView1_->PerformanceBtn_;
    const auto performance = window (button, button.getBounds().getCentre());
    screen->DeckBtnPerfAndCtrl->btnPerformanceDidPush (button);
    auto& header = *screen->performanceHeader (1);
    auto& item = *header.PullDownMenu_->btnArray_[4];
    const auto xyItem = window (item, item.getBounds().getCentre());
    header.selectPerformancePanele (4);
    auto* xy = screen->xyPanel (1);
    ASSERT_NE (xy, nullptr);
    auto& pad = *xy->PadView_;
    const double margin = 15.0 / 667.0 * screen->geometry().mainScreenWidth;
    const auto centre = window (pad, { pad.width() / 2.0, pad.height() / 2.0 });
    // The right edge of the dot's range: x = 1, the dot under the finger.
    const auto edge = window (pad, { pad.width() - margin, pad.height() / 2.0 });
    const auto padArea = pad.convertRectTo (pad.getBounds(), nullptr).getSmallestIntegerContainer();
    const auto radius = [] (double size) { return (int) std::lround (shell::SizeCompatibility::RectMake (0.0, 0.0, size, size).getWidth() / 2.0); };
    // The hold button's centre.
    auto& holdButton = *xy->HoldBtn_;
    const auto hold = window (holdButton, holdButton.getBounds().getCentre());
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    juce::String drag;
    for (int i = 1; i <= 5; ++i)
        drag += "xdotool mousemove --sync " + at (centre + (edge - centre) * i / 5) + "\nsleep 0.1\n";
    const juce::String shot ("drawn=$(frames)\nwaitForFrames $((drawn + 3))\n");
    // `holdOn FILE`: five seconds of output after the reply kept in FILE, on
    // the output's own clock (a loaded machine's falls behind the wall).
    const juce::String holdOn ("rendered() { sed -n 's/.*; \\([0-9]*\\) frames rendered.*/\\1/p' \"$1\"; }\n"
                               "holdOn() { target=$(( $(rendered \"$1\") + 5 * 44100 )); poll 60 \"[ \\$(said | sed -n 's/.*; \\\\([0-9]*\\\\) frames rendered.*/\\\\1/p') -ge $target ]\"; }\n");

    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kStatusFunctions + kTapFunction + holdOn
                                            + "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-device null --audio-out play.wav --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForWindow
                                            + "echo 'load 1 bursts.wav 120' >&3\n"
                                              "poll 60 \"said | grep -q 'deck1 paused at'\"\n"
                                            + kWaitForDecks
                                            + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                              "echo 'deck1 play' >&3\npoll 60 \"said | grep -q 'deck1 playing at'\"\n"
                                              "tap " + at (performance) + "\ntap " + at (xyItem) + "\n"
                                              // The chooser stores the panel it opens; its fade then ends.
                                              "for i in $(seq 1 300); do grep -q '\"DECK1_PERFORMANCE_PANELE1\": 4' .config/BrenmarDJ/UserDefaults.json 2>/dev/null && break; sleep 0.1; done\n"
                                              "sleep 0.5\nxdotool mousemove --sync 5 5\n" + shot + "xwd -root -silent -out idle.xwd\n"
                                              // Each part of the script begins at the track's start,
                                              // so a slow machine cannot play it out.
                                              "rewindDeck 1\n"
                                              "xdotool mousemove --sync " + at (centre) + " mousedown 1\n"
                                              // The effect turns on at the touch; its new step is taken
                                              // at the next quarter or three-quarter beat.
                                              "poll 30 \"said | grep -q 'beat fx 1 on 1/2,'\"\nsaid > centre.txt\n"
                                            + drag + "poll 30 \"said | grep -q 'beat fx 1 on 1/1'\"\nsaid > edge.txt\n"
                                              "holdOn edge.txt\nsaid > held.txt\n" + shot + "xwd -root -silent -out held.xwd\n"
                                              "xdotool mouseup 1\npoll 30 \"said | grep -q 'beat fx 1 off'\"\nsaid > lifted.txt\n"
                                              "sleep 1\nxdotool mousemove --sync 5 5\n" + shot + "xwd -root -silent -out lifted.xwd\n"
                                              "sleep 6\nask\nsaid > after.txt\n"
                                              // Hold on: the same touch, lifted, plays on until hold is pressed again.
                                              "rewindDeck 1\ntap " + at (hold) + "\n"
                                              "xdotool mousemove --sync " + at (centre) + " mousedown 1\n"
                                              "poll 30 \"said | grep -q 'beat fx 1 on'\"\n"
                                            + drag + "poll 30 \"said | grep -q 'beat fx 1 on 1/1'\"\n"
                                              "xdotool mouseup 1\nsleep 0.5\nask\nsaid > kept.txt\n"
                                              "xdotool mousemove --sync 5 5\n" + shot + "xwd -root -silent -out kept.xwd\n"
                                              "holdOn kept.txt\nsaid > stillKept.txt\n"
                                              "tap " + at (hold) + "\npoll 30 \"said | grep -q 'beat fx 1 off'\"\nsaid > unheld.txt\n"
                                              "sleep 1\nxdotool mousemove --sync 5 5\n" + shot + "xwd -root -silent -out unheld.xwd\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    const auto said = [&folder] (const char* name) { return folder.file (juce::String (name) + ".txt").loadFileAsString().trim(); };
    // The stored echo at half a beat at the centre, one beat at the edge;
    // off once lifted.
    EXPECT_TRUE (said ("centre").contains ("; beat fx 1 on 1/2, 2 off ")) << said ("centre");
    EXPECT_TRUE (said ("edge").contains ("; beat fx 1 on 1/1, 2 off ")) << said ("edge");
    EXPECT_TRUE (said ("held").contains ("; beat fx 1 on 1/1, 2 off ")) << said ("held");
    EXPECT_TRUE (said ("lifted").contains ("; beat fx 1 off ")) << said ("lifted");
    EXPECT_TRUE (said ("after").contains ("; beat fx 1 off ")) << said ("after");
    EXPECT_TRUE (said ("after").contains ("deck1 playing at")) << said ("after");
    // With hold on, the lift keeps the echo at one beat until hold is
    // pressed again.
    EXPECT_TRUE (said ("kept").contains ("; beat fx 1 on 1/1, 2 off ")) << said ("kept");
    EXPECT_TRUE (said ("stillKept").contains ("; beat fx 1 on 1/1, 2 off ")) << said ("stillKept");
    EXPECT_TRUE (said ("unheld").contains ("; beat fx 1 off ")) << said ("unheld");

    // The recording: the share of 10 ms windows that sound (within 20 dB of
    // the loudest) while held, from one burst period (2 s) after the echo
    // took its step, so that a burst has reached it whatever the track's
    // phase at the touch, and once the echo's tail has faded (its repeats
    // fall 3 dB a beat) 3.5 s after the lift.
    const auto levels = tenMsLevels (folder.file ("play.wav"));
    ASSERT_FALSE (levels.rms.empty()) << out;
    const double rate = levels.rate;
    const auto frames = [&said] (const char* name) { return framesRendered (said (name)); };
    ASSERT_GT (levels.loudest(), 0.05);
    const auto sounding = [&] (std::int64_t from, std::int64_t to) { return levels.soundingShare (from, to); };
    const auto burstPeriod = (std::int64_t) (2.0 * rate);
    const double held = sounding (frames ("edge") + burstPeriod, frames ("held"));
    const double after = sounding (frames ("lifted") + (std::int64_t) (3.5 * rate), frames ("after"));
    const double kept = sounding (frames ("kept") + burstPeriod, frames ("stillKept"));
    std::cout << "sounding while held " << held << ", after the lift " << after << ", lifted with hold on " << kept << std::endl;
    ASSERT_GE (after, 0.0) << out;
    // Dry: the bursts alone, a twentieth of the time; the echo's repeats
    // (every beat) at least double it.
    EXPECT_GT (after, 0.02);
    EXPECT_LT (after, 0.08);
    EXPECT_GT (held, 2.0 * after);
    EXPECT_GT (kept, 2.0 * after);

    std::map<juce::String, juce::Image> shots;
    for (const char* name : { "idle", "held", "lifted", "kept", "unheld" })
    {
        const auto image = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        ASSERT_TRUE (image.error.isEmpty()) << name << ": " << image.error;
        shots[name] = image.image;
        testkit::writePng (image.image.getClippedImage ({ 0, 0, 1334, 750 }),
                           juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String ("xy-") + name + ".png"));
    }
    // Held: the white dot under the finger (± 1 px), the halos around it
    // tinting the pad beyond the dot, and nothing further than the largest.
    for (const auto d : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (-1, -1) })
    {
        const auto p = shots["held"].getPixelAt (edge.x + d.x, edge.y + d.y);
        EXPECT_GE (std::min ({ p.getRed(), p.getGreen(), p.getBlue() }), 200) << p.toString();
    }
    // The halos: circles of 40, 60, 80 and 100 design points on the dot,
    // each 0.25 of the colour under it (the largest 0 outside the
    // horizontal layout, so it leaves the pad as it was). Above and below
    // the finger (clear of the trail, which runs level with it), 2 px
    // inside and outside each circle: how far the pixel is from the idle
    // pad grows by one halo at each visible circle's edge and not at the
    // transparent one's.
    const auto tint = [&] (const juce::String& name, int dy) {
        const auto a = shots[name].getPixelAt (edge.x, edge.y + dy), b = shots["idle"].getPixelAt (edge.x, edge.y + dy);
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };
    const struct
    {
        double size;
        bool visibleHeld, visibleKept;
    } halos[] = { { 40.0, true, true }, { 60.0, true, true }, { 80.0, true, false }, { 100.0, false, false } };
    for (const auto& halo : halos)
        for (const int side : { -1, 1 })
            for (const char* name : { "held", "kept" })
            {
                const bool visible = juce::String (name) == "held" ? halo.visibleHeld : halo.visibleKept;
                const int r = radius (halo.size), inside = tint (name, side * (r - 2)), outside = tint (name, side * (r + 2));
                if (visible)
                    EXPECT_GT (inside, outside + 6) << name << " halo " << halo.size << " side " << side;
                else
                    EXPECT_LE (inside, outside + 2) << name << " halo " << halo.size << " side " << side;
            }
    // Outside the largest halo, the pad as it was (to the levels a repainted
    // area's clip edge may round a blend).
    for (const int side : { -1, 1 })
    {
        const int dy = side * (radius (100.0) + 2);
        EXPECT_FALSE (differsVisibly (shots["held"].getPixelAt (edge.x, edge.y + dy), shots["idle"].getPixelAt (edge.x, edge.y + dy)))
            << side << ": " << tint ("held", dy);
    }
    // Lifted with hold on: the dot stays under the finger.
    for (const auto d : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (-1, -1) })
    {
        const auto p = shots["kept"].getPixelAt (edge.x + d.x, edge.y + d.y);
        EXPECT_GE (std::min ({ p.getRed(), p.getGreen(), p.getBlue() }), 200) << p.toString();
    }
    // Lifted without hold, or hold released: the pad's idle picture.
    for (const char* name : { "lifted", "unheld" })
    {
        int differing = 0;
        for (int y = padArea.getY(); y < padArea.getBottom(); ++y)
            for (int x = padArea.getX(); x < padArea.getRight(); ++x)
                differing += differsVisibly (shots["idle"].getPixelAt (x, y), shots[name].getPixelAt (x, y)) ? 1 : 0;
        EXPECT_EQ (differing, 0) << name << " " << padArea.toString();
    }
}

namespace
{
// The about page reached from the settings menu (Information, then its
// About row, below the window's edge until the page is scrolled to its end)
// in a 1334 × 750 window, drawn headless: where the taps and the wheel go,
// where the licence notice's first line lies and that picture.
struct AboutPage
{
    juce::Point<int> settingsButton, informationRow, informationPage, aboutRow;
    juce::Rectangle<int> firstLine;
    juce::Image image;
};

AboutPage aboutPage (const testkit::TemporaryFolder& folder)
{
    HeadlessSettingsMenu shown (folder.file ("headless-about.json"));
    const auto centre = HeadlessSettingsMenu::centre;
    AboutPage page;
    page.settingsButton = shown.settingsButton.getCentre();
    page.informationRow = shown.categoryRow ("Information");
    auto& view = *shown.openCategory ("Information").currentView;
    page.informationPage = centre (*view.table, view.table->getBounds());
    view.table->setContentOffset (1.0e9); // its end, as far as the wheel goes
    shown.window->layoutIfNeeded();
    settings::PreferenceView::IndexPath about { -1, -1 };
    for (int section = 0; section < 10 && about.section < 0; ++section)
        for (int row = 0; row < 10 && about.section < 0; ++row)
            if (view.itemNameForAtIndexPath ({ section, row }) == "About Qamo")
                about = { section, row };
    page.aboutRow = centre (*view.table, view.table->rectForRow (about));
    view.selectRow (about);
    shown.settle();
    std::function<const ui::View* (const ui::View&)> find = [&] (const ui::View& v) -> const ui::View* {
        if (v.identifier == "AboutLicence" && ! v.isHidden())
            return &v;
        for (const auto& child : v.subviews())
            if (const auto* found = find (*child))
                return found;
        return nullptr;
    };
    if (const auto* licence = find (*shown.nav->getView()))
    {
        // Its first line of text under the view's own 8-point inset.
        const auto area = licence->convertRectTo (licence->getBounds(), nullptr);
        page.firstLine = juce::Rectangle<double> (area.getX(), area.getY(), area.getWidth(), 30.0).getSmallestIntegerContainer();
    }
    page.image = shown.window->snapshot();
    return page;
}
} // namespace

// A questionnaire that is due, served by a TLS server on 127.0.0.1, shows
// its guidance panel over the deck screen on the first load after the start;
// BEGIN hands its page to the browser command; the ticked box and the close
// button keep it away in the next run, where the settings' about page shows
// the licence notice's first line as drawn headless.
TEST (AppWindow, ADueQuestionnaireShowsItsGuidanceOnceAndTheBoxKeepsItAway)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto about = aboutPage (folder);
    ASSERT_FALSE (about.firstLine.isEmpty());
    ASSERT_TRUE (juce::Rectangle<int> (0, 0, 1334, 750).contains (about.aboutRow)) << about.aboutRow.toString();
    const auto tap = [] (juce::Point<int> p) { return "tap " + juce::String (p.x) + " " + juce::String (p.y) + "\n"; };
    ASSERT_TRUE (writeTone (folder.file ("tone.wav"), 2));
    testkit::LoopbackServer server (testkit::LoopbackServer::Tls::matchingHost);
    server.reply ("/hidden5/survey/ios/information.xml",
                  { 200,
                    "<?xml version=\"1.0\"?><questionnaire><q_start_date>2024/01/10</q_start_date><q_end_date>2999/12/31</q_end_date>"
                    "<q_title>A short survey</q_title><q_message>Tell us how you mix.</q_message><q_note>Five minutes.</q_note>"
                    "<q_title_size_phone>36</q_title_size_phone><q_message_size_phone>28</q_message_size_phone>"
                    "<q_note_size_phone>20</q_note_size_phone><q_url>https://127.0.0.1/survey?id=7</q_url></questionnaire>",
                    "application/xml",
                    {} });
    const auto opener = folder.file ("opener.sh");
    opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"$HOME/opened.part\" && mv \"$HOME/opened.part\" \"$HOME/opened.txt\"\n", false, false, "\n");
    opener.setExecutePermission (true);
    auto* settings = new juce::DynamicObject();
    settings->setProperty ("QuestionnaireServer", juce::String (server.baseUrl()));
    settings->setProperty ("url.ca_file", juce::String (server.caFile()));
    settings->setProperty ("login.browser_command", opener.getFullPathName());
    settings->setProperty ("QUESTIONNAIRE_NUM_TO_DISPLAY", "5");
    const auto settingsFile = folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json");
    ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (settingsFile.replaceWithText (juce::JSON::toString (juce::var (settings))));

    // In window pixels (1334 × 750, no insets): BEGIN, the check box and the
    // close button of the panel.
    const juce::Rectangle<int> begin (503, 394, 320, 100);
    const auto click = [] (int x, int y) { return "xdotool mousemove --sync " + juce::String (x) + " " + juce::String (y) + " click 1\n"; };
    const juce::String start = "mkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\npid=$!\nexec 3> in\n";
    const juce::String loadAndShoot = juce::String (kWaitForDecks)
                                      + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                                        "for i in $(seq 1 600); do grep -q 'Questionnaire: ' out.txt && break; sleep 0.1; done\n"
                                        "echo 'ui load 1 tone.wav' >&3\n"
                                        "for i in $(seq 1 600); do grep -q 'ok deck1 tone.wav through the deck screen' out.txt && break; sleep 0.1; done\n"
                                        "drawn=$(frames)\nwaitForFrames $((drawn + 2))\n";
    const juce::String stop = "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n";
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kTapFunction + "unset XDG_CONFIG_HOME\n" + start + loadAndShoot + "xwd -root -silent -out guide.xwd\n"
                    + click (begin.getCentreX(), begin.getCentreY())
                    + "for i in $(seq 1 600); do [ -f opened.txt ] && break; sleep 0.1; done\n" + click (233, 630)
                    + "drawn=$(frames)\nwaitForFrames $((drawn + 2))\n" + click (1213, 50)
                    + "for i in $(seq 1 600); do grep -q DONT_SHOW .config/BrenmarDJ/UserDefaults.secrets/QUESTIONNAIRE_RESPONSE_STATUS 2>/dev/null && break; sleep 0.1; done\n"
                    + stop + "mv out.txt first.txt\nrm in\n" + start + loadAndShoot + "xwd -root -silent -out relaunch.xwd\n"
                    + tap (about.settingsButton)
                    + "for i in $(seq 1 600); do grep -q 'the settings menu is open' out.txt && break; sleep 0.1; done\n"
                      "drawn=$(frames)\nwaitForFrames $((drawn + 1))\n"
                    + tap (about.informationRow) + "xdotool mousemove --sync " + juce::String (about.informationPage.x) + " "
                    + juce::String (about.informationPage.y) + "\nfor i in $(seq 1 40); do xdotool click 5; done\n"
                    + "drawn=$(frames)\nwaitForFrames $((drawn + 2))\n" + tap (about.aboutRow) + "xwd -root -silent -out about.xwd\n" + stop);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (folder.file ("first.txt").loadFileAsString().contains ("exit 0")) << folder.file ("first.txt").loadFileAsString();
    EXPECT_TRUE (folder.file ("first.txt").loadFileAsString().contains ("Questionnaire: the document is in, due"));
    EXPECT_TRUE (folder.file ("out.txt").loadFileAsString().contains ("Questionnaire: the document is in, not due"));
    EXPECT_TRUE (folder.file ("out.txt").loadFileAsString().contains ("exit 0")) << folder.file ("out.txt").loadFileAsString();
    EXPECT_EQ (folder.file ("opened.txt").loadFileAsString(), "https://127.0.0.1/survey?id=7");
    EXPECT_EQ (folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.secrets/QUESTIONNAIRE_RESPONSE_STATUS").loadFileAsString(),
               "QUESTIONNAIRE_DONT_SHOW_2024/01/10");
    EXPECT_EQ (server.requestsTo ("/hidden5/survey/ios/information.xml").size(), 2u);

    const auto whiteIn = [] (const juce::Image& image, juce::Rectangle<int> area) {
        int white = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 240 && c.getGreen() > 240 && c.getBlue() > 240)
                    ++white;
        return (double) white / (double) (area.getWidth() * area.getHeight());
    };
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto guide = testkit::readXwd (folder.file ("guide.xwd"));
    ASSERT_TRUE (guide.error.isEmpty()) << guide.error;
    testkit::writePng (guide.image.getClippedImage ({ 0, 0, 1334, 750 }), temp.getChildFile ("questionnaire-guidance.png"));
    EXPECT_GT (whiteIn (guide.image, begin.reduced (8)), 0.6); // BEGIN, on the black panel
    const auto relaunch = testkit::readXwd (folder.file ("relaunch.xwd"));
    ASSERT_TRUE (relaunch.error.isEmpty()) << relaunch.error;
    testkit::writePng (relaunch.image.getClippedImage ({ 0, 0, 1334, 750 }), temp.getChildFile ("questionnaire-relaunch.png"));
    EXPECT_LT (whiteIn (relaunch.image, begin.reduced (8)), 0.6);

    // The notice's first line as the headless page draws it.
    const auto aboutShot = testkit::readXwd (folder.file ("about.xwd"));
    ASSERT_TRUE (aboutShot.error.isEmpty()) << aboutShot.error;
    testkit::writePng (aboutShot.image.getClippedImage ({ 0, 0, 1334, 750 }), temp.getChildFile ("settings-about.png"));
    int differing = 0, inked = 0;
    for (int y = about.firstLine.getY(); y < about.firstLine.getBottom(); ++y)
        for (int x = about.firstLine.getX(); x < about.firstLine.getRight(); ++x)
        {
            const auto a = aboutShot.image.getPixelAt (x, y), b = about.image.getPixelAt (x, y);
            differing += (std::abs (a.getRed() - b.getRed()) > 2 || std::abs (a.getGreen() - b.getGreen()) > 2) ? 1 : 0;
            inked += b.getBrightness() < 0.6f ? 1 : 0;
        }
    EXPECT_GT (inked, 100); // the line holds text
    EXPECT_EQ (differing, 0);
}

namespace
{
// Where the automix source chooser's steps are tapped (window pixels) in a
// 667 x 375 window at one pixel per point: the menu's source row, the
// source list's album row, the album picker's row of the second album (of
// two, in sections by their initial letter), its preview's start button,
// the source list's close button and the menu's start button. Laid out
// headlessly over a music folder of the same albums.
struct ChooserSteps
{
    juce::Point<int> sourceRow, albumRow, secondAlbum, startButton, closeList, startAutomix;
};

ChooserSteps automixChooserSteps (const std::vector<std::pair<juce::String, juce::String>>& tracks)
{
    automixtest::AutoMixBench bench;
    for (const auto& [title, album] : tracks)
        bench.addMusic (title, album);
    platform::MediaLibrary::getInstance().scan();
    ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
    testkit::HeadlessScreen screen (667.0, 375.0);
    const auto centre = [] (const ui::View& v) {
        const auto c = v.convertPointTo (v.getBounds().getCentre(), nullptr);
        return juce::Point<int> ((int) c.x, (int) c.y);
    };
    const auto rowCentre = [] (ui::TableView& table, ui::TableView::IndexPath path) {
        const auto c = table.convertPointTo (table.rectForRow (path).getCentre(), nullptr);
        return juce::Point<int> ((int) c.x, (int) c.y);
    };
    ChooserSteps steps;
    auto menu = std::make_shared<deck::AutomixMenuViewController> (*bench.manager);
    screen.root().present (menu, false);
    screen.render();
    steps.sourceRow = rowCentre (*menu->table, { 0, 0 });
    steps.startAutomix = centre (*menu->btnAutomix);
    menu->gotoSelectPlayListView();
    screen.advance (1.0);
    screen.render();
    deck::AutoMixPlayListView* list = nullptr;
    if (auto* picker = menu->presentedViewController())
        for (const auto& shown : picker->view()->subviews())
            if (auto* found = dynamic_cast<deck::AutoMixPlayListView*> (shown.get()))
                list = found;
    if (list == nullptr)
        return steps;
    steps.albumRow = rowCentre (*list->tableView, { 2, 0 });
    steps.closeList = centre (screen.find ("automix.picker.close"));
    auto navigation = browser::AutomixPicker::open (*list, 2);
    screen.advance (1.0);
    screen.render();
    auto* albums = navigation != nullptr ? dynamic_cast<browser::AutomixAlbumViewController*> (navigation->topViewController()) : nullptr;
    if (albums == nullptr)
        return steps;
    steps.secondAlbum = rowCentre (*albums->listView().tableView, { 1, 0 });
    albums->listView().selectRowAtIndexPath ({ 1, 0 });
    screen.advance (1.0);
    screen.render();
    steps.startButton = centre (screen.find ("Automix_PlaylistSelected"));
    screen.root().dismiss (false);
    return steps;
}
} // namespace

// The automix source chooser picks an album through the browser's album
// picker: six generated tracks in two albums; the header's automix button,
// the source row, the album row, the second album, its preview's start
// button, the list's close button and the menu's start button, tapped in
// turn. The run's first track is the second album's first on deck 1, the
// next one goes to deck 2, and the decks keep to that album.
TEST (AppWindow, TheAutomixSourceChooserPicksAnAlbumThroughTheBrowsersPicker)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto music = folder.get().getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    const std::vector<std::pair<juce::String, juce::String>> tracks = { { "one-1", "One" }, { "one-2", "One" }, { "one-3", "One" },
                                                                        { "two-1", "Two" }, { "two-2", "Two" }, { "two-3", "Two" } };
    for (const auto& [title, album] : tracks)
    {
        juce::StringPairArray tags;
        tags.set (juce::WavAudioFormat::riffInfoTitle, title);
        tags.set (juce::WavAudioFormat::riffInfoProductName, album);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (music.getChildFile (title + ".wav").createOutputStream().release(), 44100.0, 2, 16, tags, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> tone (2, 44100 * 8);
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (tone, 0, tone.getNumSamples()));
    }
    const auto settings = folder.get().getChildFile (".config/BrenmarDJ/UserDefaults.json");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText (R"({ "Shuffle": false, "Transition FX": false, "AUTOMIX PLAYLIST": 0 })"));

    const auto layout = headlessDeckScreen (folder, 667, 375, 1.0, 0);
    const auto steps = automixChooserSteps (tracks);
    ASSERT_NE (steps.startButton, juce::Point<int>());
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    const auto tap = [&at] (juce::Point<int> p) { return "tap " + at (p) + "\n"; };
    const auto idOf = [] (const char* file) { return "id=" + juce::String ((juce::uint64) platform::MediaLibrary::persistentIdFor (file)); };
    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kStatusFunctions + kTapFunction
                                            + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --screen 667x375 --scale 1.00 --stdin --verbose --music Music < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\necho 'events on' >&3\n"
                                            + kWaitForDecks + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n" + tap (layout.automix)
                                            + tap (steps.sourceRow) + tap (steps.albumRow) + tap (steps.secondAlbum) + tap (steps.startButton)
                                            + "xwd -root -silent -out chosen.xwd\n" + tap (steps.closeList) + tap (steps.startAutomix)
                                            + "for i in $(seq 1 1500); do echo 'events on' >&3; sleep 0.01; grep -q 'event loadedTrackChanged 2 type 1 .*" + idOf ("two-2.wav")
                                            + "' out.txt && break; done\nsleep 1\necho 'events on' >&3\nsleep 0.5\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    const auto shot = testkit::readXwd (folder.file ("chosen.xwd"));
    if (shot.error.isEmpty())
        testkit::writePng (shot.image.getClippedImage ({ 0, 0, 667, 375 }),
                           juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("automix-album-chosen.png"));
    // Deck 1 takes the second album's first track from the music folder,
    // deck 2 its second; no track of the first album is loaded.
    const auto firstLoad = [&out] (int deck) {
        return out.fromFirstOccurrenceOf ("event loadedTrackChanged " + juce::String (deck) + " type 1 ipod-library", true, false)
            .upToFirstOccurrenceOf ("\n", false, false);
    };
    EXPECT_TRUE (firstLoad (1).contains (idOf ("two-1.wav"))) << out;
    EXPECT_TRUE (firstLoad (2).contains (idOf ("two-2.wav"))) << out;
    for (const char* other : { "one-1.wav", "one-2.wav", "one-3.wav" })
        EXPECT_FALSE (out.contains (idOf (other))) << other << out;
}

// The recordings list in the window: a recording made from the command
// screen is listed under REC LIST (the tab the browser last showed); a click
// on its row loads it on deck 2, whose cover opened the browser; a leftward
// swipe across the row deletes its file and its cue sheet.
TEST (AppWindow, TheRecordingsListLoadsARecordingAndASwipeDeletesItWithItsCueSheet)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto layout = headlessDeckScreen (folder, 667, 375, 1.0, 0);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    // The first row under the 44-point bar, the page's 1-point top and the
    // 36-point search bar; rows are 52.5 points high.
    const juce::Point<int> row (300, 44 + 1 + 36 + 26);
    const auto config = folder.get().getChildFile (".config/BrenmarDJ");
    ASSERT_TRUE (config.createDirectory());
    ASSERT_TRUE (config.getChildFile ("UserDefaults.json").replaceWithText ("{ \"BrowseCurrentTabIndex\": 9, \"BrowseCurrentTabModeIndex\": 0 }"));
    const juce::String openBrowser = "n=$(grep -c 'the browser is open' out.txt)\n"
                                     "xdotool mousemove --sync " + at (layout.coverRight) + " click 1\n"
                                     "for i in $(seq 1 1800); do [ \"$(grep -c 'the browser is open' out.txt)\" -gt \"$n\" ] && break; sleep 0.1; done\n"
                                     "drawn=$(frames)\nwaitForFrames $((drawn + 3))\nsleep 1\n";
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kStatusFunctions + kTapFunction
                    + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nrm -f out.txt\nmkfifo in\n\"$APP\" --audio-device null --window --screen 667x375 --scale 1.00 --stdin --verbose < in > out.txt 2>&1 &\n"
                      "pid=$!\nexec 3> in\necho 'events on' >&3\n"
                    + kWaitForDecks
                    + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                      "echo 'record start' >&3\npoll 60 'recordedFor 1500' || echo 'no recording' >> out.txt\necho 'record stop' >&3\n"
                      "for i in $(seq 1 600); do grep -q 'ok recording result' out.txt && break; sleep 0.1; done\n"
                      // The sheet beside the recording (this test's own).
                      "for f in .local/share/BrenmarDJ/Documents/Recording/Rec-*; do echo 'TITLE \"mix\"' > \"${f%.*}.cue\"; done\n"
                      "ls .local/share/BrenmarDJ/Documents/Recording > before.txt\n"
                    + openBrowser
                    + "xwd -root -silent -out reclist.xwd\n"
                      "tap " + at (row) + "\n"
                      "for i in $(seq 1 600); do echo 'events on' >&3; sleep 0.05; grep -q 'event loadedTrackChanged 2 type 5' out.txt && break; done\n"
                      "sleep 1\n"
                    + openBrowser
                    + "xdotool mousemove --sync " + at (row + juce::Point<int> (150, 0)) + " mousedown 1\n"
                      "for s in 1 2 3 4 5 6 7 8 9 10; do xdotool mousemove --sync $((" + juce::String (row.x + 150) + " - s * 30)) " + juce::String (row.y) + "; sleep 0.02; done\n"
                      "xdotool mouseup 1\n"
                      "for i in $(seq 1 100); do ls .local/share/BrenmarDJ/Documents/Recording/Rec-* > /dev/null 2>&1 || break; sleep 0.1; done\n"
                      "ls .local/share/BrenmarDJ/Documents/Recording > after.txt\n"
                      "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    // The recording and its sheet, one name apart.
    auto before = juce::StringArray::fromLines (folder.file ("before.txt").loadFileAsString().trim());
    before.sort (true);
    ASSERT_EQ (before.size(), 2) << before.joinIntoString (",");
    EXPECT_TRUE (before[0].startsWith ("Rec-") && before[0].endsWith (".cue")) << before[0];
    EXPECT_EQ (before[1], before[0].upToLastOccurrenceOf (".", false, false) + ".WAV");
    const auto loaded = out.fromLastOccurrenceOf ("event loadedTrackChanged 2 ", true, false).upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_TRUE (loaded.contains ("type 5")) << out;
    EXPECT_EQ (folder.file ("after.txt").loadFileAsString().trim(), "") << "both gone";
    const auto shot = testkit::readXwd (folder.file ("reclist.xwd"));
    ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
    testkit::writePng (shot.image.getClippedImage ({ 0, 0, 667, 375 }),
                       juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-reclist.png"));
}

// A recording made with `record start`/`record stop` is shared from REC
// LIST: its row's share button opens the share menu (never uploaded: no
// link buttons), Upload to Mixcloud the edit page, and Upload sends the
// recording, converted, to a TLS server on 127.0.0.1 standing in for
// Mixcloud; Done leads back to the menu, which now offers the link. The
// recording is 3 s: its length changes nothing on these screens, and the
// conversion of longer ones is measured in the recording benchmark. The
// menu and the page look as the share window test draws them (goldens);
// the points are theirs, in a 667 × 375 window.
TEST (AppWindow, ARecordingIsUploadedFromTheRecordingsListsShareMenu)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    // The upload starts only where the application sees a network (an
    // interface other than loopback that is up), as on a user's machine.
    if (! platform::NetworkReachability::system().isInternetReachable())
        GTEST_SKIP() << "no network interface but loopback: the application would refuse the upload";
    testkit::TemporaryFolder folder;
    const auto layout = headlessDeckScreen (folder, 667, 375, 1.0, 0);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    // The first row's share button (the row's last 52 points), the menu's
    // Upload to Mixcloud, the edit page's Upload and (after the upload) Done.
    const juce::Point<int> shareButton (641, 44 + 1 + 36 + 26), uploadToMixcloud (303, 171), upload (440, 353), done (225, 353);
    testkit::LoopbackServer server (testkit::LoopbackServer::Tls::matchingHost);
    server.replyJson ("/upload/", R"({"result":{"success":true,"key":"/dj/window-mix/"}})");
    auto* settings = new juce::DynamicObject();
    settings->setProperty ("BrowseCurrentTabIndex", 9);
    settings->setProperty ("BrowseCurrentTabModeIndex", 0);
    settings->setProperty ("mixcloud.api_url", juce::String (server.baseUrl()));
    settings->setProperty ("mixcloud.web_url", juce::String (server.baseUrl()));
    settings->setProperty ("MixcloudToken", "window-test-token"); // moved to the secret store at the start
    settings->setProperty ("url.ca_file", juce::String (server.caFile()));
    const auto config = folder.get().getChildFile (".config/BrenmarDJ");
    ASSERT_TRUE (config.createDirectory());
    ASSERT_TRUE (config.getChildFile ("UserDefaults.json").replaceWithText (juce::JSON::toString (juce::var (settings))));
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kStatusFunctions + kTapFunction + kSettledFunction
                    + "unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME\nrm -f out.txt\nmkfifo in\n\"$APP\" --audio-device null --window --screen 667x375 --scale 1.00 --stdin --verbose < in > out.txt 2>&1 &\n"
                      "pid=$!\nexec 3> in\n"
                    + kWaitForDecks
                    + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                      "echo 'record start' >&3\npoll 60 'recordedFor 3000' || echo 'no recording' >> out.txt\necho 'record stop' >&3\n"
                      "for i in $(seq 1 600); do grep -q 'ok recording result' out.txt && break; sleep 0.1; done\n"
                      "n=$(grep -c 'the browser is open' out.txt)\n"
                      "xdotool mousemove --sync " + at (layout.coverRight) + " click 1\n"
                      "for i in $(seq 1 1800); do [ \"$(grep -c 'the browser is open' out.txt)\" -gt \"$n\" ] && break; sleep 0.1; done\n"
                      "drawn=$(frames)\nwaitForFrames $((drawn + 3))\n"
                      "tap " + at (shareButton) + "\nxwd -root -silent -out menu.xwd\n"
                      "tap " + at (uploadToMixcloud) + "\nxwd -root -silent -out page.xwd\n"
                      "tap " + at (upload) + "\n"
                      "for i in $(seq 1 1200); do grep -q 'upload: target 0 -> 200' out.txt && break; sleep 0.1; done\n"
                      "drawn=$(frames)\nwaitForFrames $((drawn + 3))\nsettled\n"
                      "tap " + at (done) + "\nxwd -root -silent -out uploaded.xwd\n"
                      "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    EXPECT_FALSE (out.contains ("no recording")) << out;
    const auto sent = server.requestsTo ("/upload/");
    ASSERT_EQ (sent.size(), 1u) << out;
    EXPECT_EQ (sent[0].param ("access_token"), "window-test-token");
    ASSERT_NE (sent[0].formPart ("mp3"), nullptr);
    EXPECT_TRUE (sent[0].formPart ("mp3")->fileName.rfind ("Rec-", 0) == 0) << sent[0].formPart ("mp3")->fileName;
    // The recording converted: an MPEG-4 file (of 3 s of the idle output's
    // silence, a few kilobytes).
    const auto& audio = sent[0].formPart ("mp3")->content;
    EXPECT_GT (audio.size(), 1000u);
    EXPECT_EQ (audio.substr (4, 4), "ftyp");
    // The token lives in the secret store only.
    EXPECT_FALSE (config.getChildFile ("UserDefaults.json").loadFileAsString().contains ("window-test-token"));
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    std::map<juce::String, juce::Image> shots;
    for (const char* name : { "menu", "page", "uploaded" })
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        ASSERT_TRUE (shot.error.isEmpty()) << name << ": " << shot.error;
        shots[name] = shot.image.getClippedImage ({ 0, 0, 667, 375 });
        testkit::writePng (shots[name], temp.getChildFile (juce::String ("app-share-") + name + ".png"));
    }
    EXPECT_TRUE (testkit::matchesGolden (shots["menu"], "share-menu"));
    EXPECT_TRUE (testkit::matchesGolden (shots["uploaded"], "share-menu-uploaded"));
    // The edit page stood between them: its Upload button where the menu
    // is black (its title is the recording's date: no golden).
    EXPECT_EQ (shots["menu"].getPixelAt (upload.x, upload.y).withAlpha ((std::uint8_t) 255), juce::Colours::black);
    EXPECT_GT (shots["page"].getPixelAt (upload.x, upload.y).getBrightness(), 0.05f);
}

// A playlist made and filled in the window: the create row of PLAYLISTS
// asks for the name ("Set", typed), then each of the music folder's three
// tracks goes into it through its row's menu ("add to playlist", the
// playlist, then the add-to-this-list row); the library file written by the
// application holds the three tracks in that order.
TEST (AppWindow, APlaylistIsCreatedAndFilledThroughTheRowMenus)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto music = folder.get().getChildFile ("Music");
    ASSERT_TRUE (music.createDirectory());
    for (int t = 1; t <= 3; ++t)
        ASSERT_TRUE (writeTone (music.getChildFile ("Track " + juce::String (t).paddedLeft ('0', 3) + ".wav"), 1));
    const auto config = folder.get().getChildFile (".config/BrenmarDJ");
    ASSERT_TRUE (config.createDirectory());
    ASSERT_TRUE (config.getChildFile ("UserDefaults.json").replaceWithText ("{ \"BrowseCurrentTabIndex\": 6, \"BrowseCurrentTabModeIndex\": 0 }"));
    const auto layout = headlessDeckScreen (folder, 667, 375, 1.0, 0);
    const auto at = [] (juce::Point<int> p) { return juce::String (p.x) + " " + juce::String (p.y); };
    const auto click = [&] (juce::Point<int> p) { return "tap " + at (p) + "\n"; };
    // Pages start under the 44-point bar and a 1-point top; rows are 52.5
    // points high. The playlists page: the library's section header (38),
    // the create row, then the playlists. The track list: the 36-point
    // search bar and a 20-point section header. The alert (270 points wide,
    // two buttons) is centred; its name field is at the top of its box.
    const juce::Point<int> createRow (300, 45 + 38 + 26), nameField (334, 101 + 8 + 13), okButton (334, 101 + 84 + 44 + 22);
    const juce::Point<int> setRow (300, 45 + 38 + 52 + 26), addToThisList (300, 45 + 36 + 26), tracksTab (120, 355);
    juce::String fill;
    for (int row = 0; row < 3; ++row)
    {
        const int rowTop = 44 + 1 + 36 + 20 + (int) (52.5 * row);
        // The menu button at the row's right end; the menu opens 8 points
        // below the row, its first entry 44 points high.
        fill << click ({ 625, rowTop + 26 }) << click ({ 517, rowTop + 52 + 8 + 22 }) << click (setRow) << click (addToThisList);
    }
    const auto run = underXvfb (
        folder, juce::String (kFrameFunctions) + kTapFunction
                    + "unset XDG_CONFIG_HOME XDG_DATA_HOME\nrm -f out.txt\nmkfifo in\n\"$APP\" --audio-device null --window --screen 667x375 --scale 1.00 --stdin --verbose --music Music < in > out.txt 2>&1 &\n"
                      "pid=$!\nexec 3> in\n"
                    + kWaitForDecks
                    + "xdotool search --sync --class '^BrenmarDJ$' > /dev/null\n"
                      "xdotool mousemove --sync " + at (layout.coverLeft) + " click 1\n"
                      "for i in $(seq 1 1800); do grep -q 'the browser is open' out.txt && break; sleep 0.1; done\n"
                      "drawn=$(frames)\nwaitForFrames $((drawn + 3))\nsleep 1\n"
                    + click (createRow) + click (nameField) + "xdotool type --delay 50 Set\nsleep 0.5\nxwd -root -silent -out prompt.xwd\n"
                    + click (okButton) + "xwd -root -silent -out created.xwd\n" + click (tracksTab) + fill
                    + "xwd -root -silent -out filled.xwd\n"
                      "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n"
                      "sqlite3 .local/share/BrenmarDJ/Documents/.BrenmarDJ/DB/tag.db "
                      "\"SELECT tag.uniqueID FROM tag JOIN taglist ON tag.nameID = taglist.nameID WHERE taglist.name = 'Set' ORDER BY tag.itemOrder\" > set.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("exit 0")) << out;
    juce::StringArray expected;
    for (int t = 1; t <= 3; ++t)
        expected.add (juce::String ((juce::int64) platform::MediaLibrary::persistentIdFor ("Track " + juce::String (t).paddedLeft ('0', 3) + ".wav")));
    EXPECT_EQ (folder.file ("set.txt").loadFileAsString().trim(), expected.joinIntoString ("\n"));
    for (const char* name : { "prompt", "created", "filled" })
    {
        const auto shot = testkit::readXwd (folder.file (juce::String (name) + ".xwd"));
        ASSERT_TRUE (shot.error.isEmpty()) << shot.error;
        testkit::writePng (shot.image.getClippedImage ({ 0, 0, 667, 375 }),
                           juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("browser-playlist-" + juce::String (name) + ".png"));
    }
}

// A compact controller plugged in through the command interface: once its
// splash is over the compact strip stands in the centre panel's place, its
// transition button at the strip's rectangle, and the header shows the
// device icon; unplugged, the centre panel is back as drawn headless, and
// with the lost controller's caution dismissed the whole screen is.
TEST (AppWindow, APluggedControllerGivesTheCompactLayoutAndUnpluggingTakesItBack)
{
    if (! testkit::XvfbRunner::xvfbAvailable())
        GTEST_SKIP() << "no xvfb-run: scripts/setup installs xvfb";
    testkit::TemporaryFolder folder;
    const auto expected = headlessDeckScreen (folder, 1334, 750, 1.0, 0);
    // Where the headless screen puts the strip's transition button and the
    // header's device icon (window pixels at scale 1).
    const auto strip = shell::SizeCompatibility::RectMake_SafeArea (0.0f, 338.0f, 667.0f, 37.0f, { 667.0, 375.0 });
    const auto button = shell::SizeCompatibility::RectMake_XY (257.0f, 0.0f, 109.0f, 32.0f, { 667.0, 37.0 }, true, true) + strip.getPosition();
    auto& icon = *deck::JogMainViewController::sharedInstance()->JogHeaderView_->deviceIcon_;
    const auto iconArea = icon.convertRectTo (icon.getBounds(), nullptr).getSmallestIntegerContainer();
    // The OK button of the lost controller's caution.
    juce::Point<int> cautionOk;
    {
        auto window = headlessWindow (folder, "headless-caution.json");
        window->layoutIfNeeded();
        deck::CautionAlert::show (1027);
        ui::Clock::shared().advance (1.0);
        auto alert = std::exchange (deck::CautionAlert::cautionAlertSlot().alert, nullptr);
        ASSERT_NE (alert, nullptr);
        auto* ok = alert->buttonFor (shell::Texts::get ("CommonButtunOK"));
        ASSERT_NE (ok, nullptr);
        const auto c = ok->convertPointTo (ok->getBounds().getCentre(), nullptr);
        cautionOk = { (int) std::lround (c.x), (int) std::lround (c.y) };
        alert->dismiss (false);
        ui::Clock::shared().advance (1.0);
        window->setRootViewController (nullptr);
        platform::UserDefaults::setStandardFile ({});
    }

    const auto run = underXvfb (folder, juce::String (kFrameFunctions) + kTapFunction
                                            + "unset XDG_CONFIG_HOME\nmkfifo in\n\"$APP\" --audio-device null --window --stdin --verbose < in > out.txt 2>&1 &\n"
                                              "pid=$!\nexec 3> in\n"
                                            + kWaitForWindow + kWaitForDecks
                                            + "xwd -root -silent -out before.xwd\n"
                                              "echo 'vctl KZT-Tiko4' >&3\n"
                                              "for i in $(seq 1 600); do grep -q 'compact layout is set' out.txt && break; sleep 0.1; done\n"
                                              // The splash drew frames before the layout was set; a
                                              // frame reported after that line shows the layout (a busy
                                              // window may take a while to draw it), then the splash's
                                              // fade ends.
                                              "waitForFramesAfter 'compact layout is set' 1\nsleep 0.5\nnextFrame\n"
                                              "xwd -root -silent -out compact.xwd\n"
                                              "echo 'vctl unplug' >&3\n"
                                              "for i in $(seq 1 600); do grep -q 'standalone layout is set' out.txt && break; sleep 0.1; done\n"
                                              "waitForFramesAfter 'standalone layout is set' 1\nsleep 0.5\nnextFrame\n"
                                              "xwd -root -silent -out standalone.xwd\n"
                                              "tap " + juce::String (cautionOk.x) + " " + juce::String (cautionOk.y) + "\n"
                                              "xwd -root -silent -out dismissed.xwd\n"
                                              "echo quit >&3\nexec 3>&-\nwait $pid\necho \"exit $?\" >> out.txt\n");
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto out = folder.file ("out.txt").loadFileAsString();
    EXPECT_TRUE (out.contains ("compact layout is set")) << out;
    EXPECT_TRUE (out.contains ("standalone layout is set")) << out;
    EXPECT_TRUE (out.contains ("exit 0")) << out;

    const auto before = testkit::readXwd (folder.file ("before.xwd"));
    ASSERT_TRUE (before.error.isEmpty()) << before.error;
    const auto compact = testkit::readXwd (folder.file ("compact.xwd"));
    const auto standalone = testkit::readXwd (folder.file ("standalone.xwd"));
    ASSERT_TRUE (compact.error.isEmpty()) << compact.error;
    ASSERT_TRUE (standalone.error.isEmpty()) << standalone.error;
    const auto colourAt = [] (const juce::Image& image, double x, double y) {
        return image.getPixelAt ((int) x, (int) y).withAlpha ((std::uint8_t) 255);
    };
    // The strip's transition button, inside its 1-point border, at its
    // place (a point off by one either way lands on its border or beyond).
    const juce::Colour buttonColour (34, 34, 38);
    EXPECT_EQ (colourAt (compact.image, button.getX() + 3.0, button.getY() + 3.0), buttonColour);
    EXPECT_EQ (colourAt (compact.image, button.getRight() - 3.0, button.getBottom() - 3.0), buttonColour);
    EXPECT_NE (colourAt (standalone.image, button.getX() + 3.0, button.getY() + 3.0), buttonColour);
    // The device icon shows only with the controller.
    int iconDiffers = 0;
    for (int y = iconArea.getY(); y < iconArea.getBottom(); ++y)
        for (int x = iconArea.getX(); x < iconArea.getRight(); ++x)
            iconDiffers += colourAt (compact.image, x, y) != colourAt (standalone.image, x, y) ? 1 : 0;
    EXPECT_GT (iconDiffers, 0);
    // Unplugged: the centre panel's band as it was before the controller
    // came, only dimmed by the caution of the lost controller over the
    // screen: no pixel brighter than before, most of them lit (outside the
    // flashing play and cue buttons).
    const auto centre = shell::SizeCompatibility::RectMake_SafeArea (0.0f, 305.0f, 667.0f, 70.0f, { 667.0, 375.0 }).getSmallestIntegerContainer();
    int brighter = 0, litBefore = 0, litAfter = 0;
    for (int y = centre.getY(); y < centre.getBottom(); ++y)
        for (int x = centre.getX(); x < centre.getRight(); ++x)
            if (std::none_of (expected.blinking.begin(), expected.blinking.end(), [&] (const auto& r) { return r.contains (x, y); }))
            {
                const auto a = colourAt (standalone.image, x, y), b = colourAt (before.image, x, y), c = colourAt (compact.image, x, y);
                brighter += (a.getRed() > b.getRed() + 2 || a.getGreen() > b.getGreen() + 2 || a.getBlue() > b.getBlue() + 2) ? 1 : 0;
                litBefore += b != c ? 1 : 0;
                litAfter += a != c && a.getBrightness() > 0.0f ? 1 : 0;
            }
    EXPECT_EQ (brighter, 0);
    EXPECT_GT (litBefore, 1000);
    EXPECT_GT (litAfter, litBefore / 2);
    EXPECT_NE (colourAt (before.image, button.getX() + 3.0, button.getY() + 3.0), buttonColour);
    // The caution dismissed: the standalone screen as drawn headless.
    const auto dismissed = testkit::readXwd (folder.file ("dismissed.xwd"));
    ASSERT_TRUE (dismissed.error.isEmpty()) << dismissed.error;
    EXPECT_EQ (pixelsDiffering (dismissed.image, expected), 0);
    for (const auto& [shot, name] : { std::pair { &compact, "compact" }, std::pair { &standalone, "unplugged" }, std::pair { &before, "before" },
                                      std::pair { &dismissed, "dismissed" } })
        testkit::writePng (shot->image.getClippedImage ({ 0, 0, 1334, 750 }),
                           juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (juce::String ("deck-screen-") + name + ".png"));
}
