/*
 * Drives the deck screen's zoom waveforms through their buttons and update calls, then reads back
 * the spans, the visible views and the stored settings. The fixture builds the views on the shared
 * screen controller and sets the layout and device type that decide which view is active. Button
 * tests send touchDown to the panel's controls, while frame tests hand raw column and position
 * arrays to the wave updater. The clock is manual, so delayed work such as hiding a view waits
 * until a test advances it. The controller, user defaults, notification centre and caution slot
 * are shared by the whole process, so tests set the values they depend on and clear some of them
 * afterwards.
 */
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/DeckDJSystemNotifyUpdateGUI.h"
#include "Source/screens/deck/DeckDJSystemUpdateWave.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/Texts.h"

#include <gtest/gtest.h>

using deck::DeckDJSystemNotifyUpdateGUI;
using deck::DeckDJSystemUpdateWave;
using deck::HorizontalWaveView;
using deck::JogMainViewController;

namespace
{
// The deck screen at 667 × 375 with its horizontal panel and a jog and two
// vertical zoom views of its own, all released at the end.
struct ZoomScreen : ::testing::Test
{
    // Builds the window before the wave views, since the panel is created on a screen that has
    // already been laid out at 667 × 375 with no safe-area insets.
    void SetUp() override
    {
        // With the clock in manual mode, time moves only when a test calls advance.
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 667.0, 375.0));
        screen = JogMainViewController::sharedInstance();
        window->setRootViewController (screen);
        screen->setSafeAreaInsets (0.0, 0.0, 0.0, 0.0);
        window->layoutIfNeeded();
        screen->createWaveViews();
        auto& w = screen->zoomWaves;
        waveform::WaveZoomTwinView::Widths widths;
        for (auto* v : { &w.JogZoomTwinView_, &w.VerticalZoomTwinView_, &w.VerticalTikoZoomTwinView_ })
            *v = std::make_shared<waveform::WaveZoomTwinView> (ui::Rect { 0, 0, 300, 100 }, &w, widths);
        // Both decks start from a known span, because the shared controller may still hold another
        // test's values.
        w.HorizontalZoomWaveTime = { 4500, 4500 };
        // Mode 1 is the horizontal layout, and device type 0 picks the plain twin views over the
        // Tiko ones.
        screen->DisplayMode_ = 1;
        screen->ConnectDeviceType_ = 0;
    }
    // The controller outlives the test, so the views made for it are dropped and the changed flags
    // put back.
    void TearDown() override
    {
        auto& w = screen->zoomWaves;
        // The panel leaves the view tree before its pointer is reset, so the screen no longer
        // shows it.
        w.HorizontalWaveView_->removeFromSuperview();
        w.HorizontalWaveView_.reset();
        w.JogZoomTwinView_.reset();
        w.VerticalZoomTwinView_.reset();
        w.VerticalTikoZoomTwinView_.reset();
        w.JogTouchScrachSpining = { false, false };
        // The grid helper is told that its panel is gone, so that it does not go on using the old
        // one.
        screen->DeckBtnGrid.setHorizontalView (nullptr);
        screen->DisplayMode_ = 0;
    }
    // Valid only between SetUp and TearDown, since it dereferences the pointer that TearDown
    // resets.
    HorizontalWaveView& panel() { return *screen->zoomWaves.HorizontalWaveView_; }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<JogMainViewController> screen;
};
} // namespace

TEST_F (ZoomScreen, ZoomButtonsStepTheSpanAndStoreIt)
{
    auto& p = panel();
    // Each press halves the span down to 1125, where a fifth press changes nothing. Zooming out
    // doubles it up to 18000 and stops there in the same way.
    const std::vector<unsigned> in { 9000, 4500, 2250, 1125, 1125 };
    // A reference into the controller's array, so each check reads the live value after the press.
    auto& span = screen->zoomWaves.HorizontalZoomWaveTime[0];
    span = 18000;
    for (unsigned expected : in)
    {
        p.ZoomInBtn_[0]->sendActions (ui::Control::touchDown);
        EXPECT_EQ (span, expected);
    }
    for (unsigned expected : { 2250u, 4500u, 9000u, 18000u, 18000u })
    {
        p.ZoomOutBtn_[0]->sendActions (ui::Control::touchDown);
        EXPECT_EQ (span, expected);
    }
    EXPECT_EQ (platform::UserDefaults::standard().integerForKey ("DECK1_HORAIZONTAL_WAVE"), 18000);
    // 3000 is not one of the steps, so neither button moves it; only the reset button brings it
    // back to 4500.
    span = 3000;
    p.ZoomInBtn_[0]->sendActions (ui::Control::touchDown);
    p.ZoomOutBtn_[0]->sendActions (ui::Control::touchDown);
    EXPECT_EQ (span, 3000u);
    p.ResetBtn_[0]->sendActions (ui::Control::touchDown);
    EXPECT_EQ (span, 4500u);
    EXPECT_EQ (screen->zoomWaves.HorizontalZoomWaveTime[1], 4500u); // deck 2 untouched
    // Deck 2 still stands at 4500, so one step out stores 9000 under its own key.
    p.ZoomOutBtn_[1]->sendActions (ui::Control::touchDown);
    EXPECT_EQ (platform::UserDefaults::standard().integerForKey ("DECK2_HORAIZONTAL_WAVE"), 9000);
}

TEST_F (ZoomScreen, ColumnMovesTowardsTheCentreAndBack)
{
    auto& p = panel();
    // Turns a design position on the 667 × 218 panel into the laid-out one, so the checks use the
    // same scaling as the buttons.
    const auto at = [] (double x) { return shell::SizeCompatibility::RectMake_XY ((float) x, 176, 32, 32, { 667, 218 }, true, true).getX(); };
    EXPECT_DOUBLE_EQ (p.GridBtn_[1]->x(), at (580));
    // The deck is counted from one here: 2 moves the buttons at index 1.
    p.resizeWaveEditView (2, true);
    EXPECT_DOUBLE_EQ (p.GridBtn_[1]->x(), at (542));
    // Laying the panel out again while the column is open must keep it at 542 and not send it back
    // to 580.
    p.resizeObject (0, false);
    EXPECT_DOUBLE_EQ (p.GridBtn_[1]->x(), at (542));
    p.resizeWaveEditView (2, false);
    EXPECT_DOUBLE_EQ (p.GridBtn_[1]->x(), at (580));
    EXPECT_DOUBLE_EQ (p.GridBtn_[0]->x(), at (55));
}

TEST_F (ZoomScreen, WaveEditToggleOpensAndClosesTheColumn)
{
    auto& p = panel();
    // The same handler opens and closes the column, so the second call with the same button must
    // undo the first.
    p.btnWaveEditDidPush (*p.WaveEditBtn_[0]);
    EXPECT_FALSE (p.SlicerBtn_[0]->isHidden());
    EXPECT_FALSE (p.GridBtn_[0]->isHidden());
    EXPECT_TRUE (screen->zoomWaves.WaveEditViewDisp[0]);
    p.btnWaveEditDidPush (*p.WaveEditBtn_[0]);
    EXPECT_TRUE (p.SlicerBtn_[0]->isHidden());
    EXPECT_FALSE (screen->zoomWaves.WaveEditViewDisp[0]);
}

TEST_F (ZoomScreen, ActiveViewTable)
{
    auto& w = screen->zoomWaves;
    auto* hs = panel().ZoomTwinView_.get();
    auto* ht = panel().TikoZoomTwinView_.get();
    auto* vs = w.VerticalZoomTwinView_.get();
    auto* vt = w.VerticalTikoZoomTwinView_.get();
    auto* jog = w.JogZoomTwinView_.get();
    struct Case { int mode, type; waveform::WaveZoomTwinView* active; std::vector<waveform::WaveZoomTwinView*> hidden; };
    // Mode 1 uses the horizontal views, mode 2 the vertical ones, and modes 0 and 5 the jog view.
    // Types 1 and 2 select the Tiko view in the first two modes; 0, 3 and 4 select the plain one.
    // The view to hide is the same kind in the other layout, and the jog view hides both plain
    // views even for type 1.
    const Case cases[] = {
        { 1, 0, hs, { vs } }, { 1, 3, hs, { vs } }, { 1, 4, hs, { vs } }, { 1, 1, ht, { vt } }, { 1, 2, ht, { vt } },
        { 2, 0, vs, { hs } }, { 2, 2, vt, { ht } }, { 0, 1, jog, { hs, vs } }, { 5, 0, jog, { hs, vs } },
    };
    for (const auto& c : cases)
    {
        screen->DisplayMode_ = (std::uint64_t) c.mode;
        screen->ConnectDeviceType_ = c.type;
        EXPECT_EQ (DeckDJSystemUpdateWave::activeView (w), c.active) << c.mode << " " << c.type;
        // The lists are compared as vectors, so their order counts as well.
        EXPECT_EQ (DeckDJSystemUpdateWave::hiddenWith (w), c.hidden) << c.mode << " " << c.type;
    }
}

TEST_F (ZoomScreen, OneDeckFrameKeepsTheOtherDeck)
{
    auto& w = screen->zoomWaves;
    std::vector<int> columns (1000, 0), pos0 (16, 0), pos1 (16, 0);
    pos0 = { 5000, 3000, 7000, 4000, 0 };
    pos1 = { 9000, 8000, 12000, 4000, 0 };
    // Slot 7 carries the positions, whose element 1 becomes the deck's startWaveMsec; the other
    // slots share one array of zeros.
    const int* arrays0[8] = { columns.data(), columns.data(), columns.data(), columns.data(), columns.data(), columns.data(), columns.data(), pos0.data() };
    const int* arrays1[8] = { columns.data(), columns.data(), columns.data(), columns.data(), columns.data(), columns.data(), columns.data(), pos1.data() };
    DeckDJSystemUpdateWave::onZoom (w, arrays0, arrays1);
    auto& view = *panel().ZoomTwinView_;
    EXPECT_EQ (view.decks[1].startWaveMsec, 8000);
    // Both starts change in place, so the pointer tables see them, but only deck index 1 is sent
    // below. Deck 0 must therefore stay at 3000 and not show 3500.
    pos0[1] = 3500;
    pos1[1] = 8500;
    DeckDJSystemUpdateWave::onZoom (w, 1, arrays1);
    EXPECT_EQ (view.decks[0].startWaveMsec, 3000);
    EXPECT_EQ (view.decks[1].startWaveMsec, 8500);
    // The other layout's view is hidden after the step.
    EXPECT_FALSE (w.VerticalZoomTwinView_->isHidden());
    // Hiding is left to the clock, so the vertical view is still visible until this step.
    ui::Clock::shared().advance (0.001);
    EXPECT_TRUE (w.VerticalZoomTwinView_->isHidden());
}

// Once the other layout's view is hidden, a frame leaves the clock as it
// was (nothing is scheduled: the ids the clock hands out run on by one);
// shown again (as a layout's slide shows every view), it is hidden after the
// next frame's step.
TEST_F (ZoomScreen, AFrameHidesTheOtherLayoutsViewOnlyWhileItIsShown)
{
    auto& w = screen->zoomWaves;
    std::vector<int> columns (1000, 0), pos (16, 0);
    pos = { 5000, 3000, 7000, 4000, 0 };
    const int* arrays[8] = { columns.data(), columns.data(), columns.data(), columns.data(), columns.data(), columns.data(), columns.data(), pos.data() };
    auto& clock = ui::Clock::shared();
    // Schedules and cancels an empty callback to learn the next id. The probe uses up one id
    // itself, so a frame that schedules nothing gives before + 1 and one that schedules a callback
    // gives more.
    const auto nextId = [&clock] {
        const int id = clock.callAfter (1.0, [] {});
        clock.cancel (id);
        return id;
    };
    DeckDJSystemUpdateWave::onZoom (w, arrays, arrays);
    clock.advance (0.001);
    // The loop below depends on the view being hidden already, so the test stops here if it is
    // not.
    ASSERT_TRUE (w.VerticalZoomTwinView_->isHidden());
    for (int frame = 0; frame < 3; ++frame)
    {
        const int before = nextId();
        DeckDJSystemUpdateWave::onZoom (w, arrays, arrays);
        EXPECT_EQ (nextId(), before + 1) << frame;
        clock.advance (0.001);
        EXPECT_TRUE (w.VerticalZoomTwinView_->isHidden()) << frame;
    }
    // Showing the view again must make the next frame schedule the hiding once more, here through
    // the call for a single deck.
    w.VerticalZoomTwinView_->setHidden (false);
    DeckDJSystemUpdateWave::onZoom (w, 1, arrays);
    EXPECT_FALSE (w.VerticalZoomTwinView_->isHidden());
    clock.advance (0.001);
    EXPECT_TRUE (w.VerticalZoomTwinView_->isHidden());
}

TEST_F (ZoomScreen, JogLayoutStartsItsViewOnlyWhileTouchedOrLooping)
{
    auto& w = screen->zoomWaves;
    screen->DisplayMode_ = 0;
    DeckDJSystemUpdateWave::startZoomWaveUpdate (w);
    for (auto* v : { w.JogZoomTwinView_.get(), panel().ZoomTwinView_.get(), panel().TikoZoomTwinView_.get(),
                     w.VerticalZoomTwinView_.get(), w.VerticalTikoZoomTwinView_.get() })
        EXPECT_FALSE (v->isUpdating());
    // One deck's flag is enough to start the jog view.
    w.JogTouchScrachSpining[1] = true;
    DeckDJSystemUpdateWave::startZoomWaveUpdate (w);
    EXPECT_TRUE (w.JogZoomTwinView_->isUpdating());
    screen->DisplayMode_ = 1;
    // Starting in another layout also stops the view that ran before, so no stop call is needed in
    // between.
    DeckDJSystemUpdateWave::startZoomWaveUpdate (w);
    EXPECT_FALSE (w.JogZoomTwinView_->isUpdating());
    EXPECT_TRUE (panel().ZoomTwinView_->isUpdating());
    DeckDJSystemUpdateWave::stopZoomWaveUpdate (w);
    EXPECT_FALSE (panel().ZoomTwinView_->isUpdating());
}

TEST_F (ZoomScreen, ZoomSpanSyncCopiesTheOtherDecksSpans)
{
    auto& w = screen->zoomWaves;
    auto& defaults = platform::UserDefaults::standard();
    // The live span of deck 1 is still 4500 from SetUp, so the 9000 expected on deck 2 shows that
    // the stored setting is the source.
    defaults.setInteger (9000, "DECK1_HORAIZONTAL_WAVE");
    defaults.setInteger (1250, "DECK1_VERTICAL_WAVE");
    // The two jog spans differ so that a copy would show: deck 2 would then read 4500.
    w.JogZoomWaveTime = { 4500, 2250 };
    screen->DisplayMode_ = 0;
    // The index names the deck that receives the spans; the other one is the source.
    DeckDJSystemNotifyUpdateGUI::syncWaveRange (w, 1);
    EXPECT_EQ (w.HorizontalZoomWaveTime[1], 9000u);
    EXPECT_EQ (w.VerticalZoomWaveTime[1], 1250u);
    EXPECT_EQ (defaults.integerForKey ("DECK2_HORAIZONTAL_WAVE"), 9000);
    EXPECT_EQ (defaults.integerForKey ("DECK2_VERTICAL_WAVE"), 1250);
    EXPECT_EQ (w.JogZoomWaveTime[1], 2250u); // the jog span is not copied
    // A view narrower than a point gives zoom 0 (the holder clamps it to 50).
    EXPECT_EQ (DeckDJSystemNotifyUpdateGUI::zoomFor (1134.0f, 4500, 0.9f), 0);
    // The width is cut to whole points before dividing: 1134 × 4500 / 1134 is 4500, whereas 1134.5
    // would give about 4498.
    EXPECT_EQ (DeckDJSystemNotifyUpdateGUI::zoomFor (1134.0f, 4500, 1134.5f), 4500);
}

TEST_F (ZoomScreen, PadEffectStatesPastTheDecksAreAllOff)
{
    juce::NamedValueSet heard;
    int posts = 0;
    // Only the address matters; it identifies the observer when it is removed.
    int observer = 0;
    platform::NotificationCenter::defaultCenter().addObserver (&observer, "FxPadUpdate1", nullptr, [&] (const platform::Notification& n)
    {
        heard = n.userInfo;
        ++posts;
    });
    DeckDJSystemNotifyUpdateGUI::updatePadFx (screen->zoomWaves, 1);
    // The callback refers to locals of this test, so it must be removed before they go out of
    // scope.
    platform::NotificationCenter::defaultCenter().removeObserver (&observer);
    EXPECT_EQ (posts, 1);
    for (int k = 0; k < 8; ++k)
    {
        // A missing key reads as an empty value, which converts to false, so its presence is
        // checked before its state.
        ASSERT_TRUE (heard.contains ("ON_OFF_" + juce::String (k)));
        EXPECT_FALSE ((bool) heard["ON_OFF_" + juce::String (k)]);
    }
}

TEST_F (ZoomScreen, GridButtonWithoutBeatsRaisesTheGridCaution)
{
    // Emptied first so that an alert found below can only come from this press.
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
    screen->setBeats1_ ({});
    panel().GridBtn_[0]->sendActions (ui::Control::touchDown);
    ASSERT_NE (deck::CautionAlert::cautionAlertSlot().alert, nullptr);
    EXPECT_EQ (deck::CautionAlert::cautionAlertSlot().alert->message, shell::Texts::get ("CautionGrid"));
    EXPECT_FALSE (screen->zoomWaves.GridViewDisp[0]);
    // The slot is shared, so the alert is cleared for whatever runs next.
    deck::CautionAlert::cautionAlertSlot().alert = nullptr;
}

TEST_F (ZoomScreen, GridButtonOpensOneDecksPanel)
{
    auto& p = panel();
    // One beat is packed into a 64-bit word: 1 in the lowest bits, 12000 from bit 16 and 500 from
    // bit 32. The 500 is widened before the shift because shifting a 32-bit value by 32 is
    // undefined.
    screen->setBeats2_ ({ 1 | (12000u << 16) | (std::uint64_t (500) << 32) });
    p.GridBtn_[1]->sendActions (ui::Control::touchDown);
    EXPECT_TRUE (screen->zoomWaves.GridViewDisp[1]);
    EXPECT_FALSE (p.GridSetBtn_[1]->isHidden());
    EXPECT_FALSE (p.GridResetBtn_[1]->isHidden());
    EXPECT_FALSE (p.GridSetBtn_[1]->isEnabled()); // no engine deck: no usable grid
    EXPECT_FALSE (screen->zoomWaves.GridViewDisp[0]);
    EXPECT_TRUE (p.GridSetBtn_[0]->isHidden());
    // A second press on the same button closes the panel and hides its buttons again.
    p.GridBtn_[1]->sendActions (ui::Control::touchDown);
    EXPECT_FALSE (screen->zoomWaves.GridViewDisp[1]);
    EXPECT_TRUE (p.GridSetBtn_[1]->isHidden());
    // The beats live on the shared controller, so they are emptied before the next test.
    screen->setBeats2_ ({});
}
