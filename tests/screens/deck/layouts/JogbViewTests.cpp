// The jog wheels of the deck screen without an engine: the turn a finger
// gives a wheel, the events a circling, a still and a lifted finger send,
// and the marker's looks. The deck screen is one per process, so each case
// runs in a process of its own.

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/layouts/JogbView.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include "support/TemporaryFolder.h"
#include "support/ui/RepaintAudit.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

using deck::JogbView;
using deck::JogMainViewController;

namespace
{
constexpr double kPi = juce::MathConstants<double>::pi;
constexpr double kFrame = 1.0 / 60.0;

// A point on the circle of `radius` about the pivot, `degrees` clockwise
// from twelve o'clock (screen coordinates, y down).
ui::Point onCircle (double degrees, double radius = 70.0)
{
    const double a = degrees * kPi / 180.0;
    return { JogbView::kPivot + radius * std::sin (a), JogbView::kPivot - radius * std::cos (a) };
}

// The deck screen at the design size (667 × 375 points), its jog wheels'
// events recorded with the clock time they were sent at.
struct Wheels
{
    using Call = std::tuple<int, int, int>;

    Wheels()
    {
        platform::UserDefaults::setStandardFile (folder.file ("defaults.json"));
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 667.0, 375.0 }, 1.0);
        screen = JogMainViewController::sharedInstance();
        window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 667.0, 375.0));
        window->setRootViewController (screen);
        window->makeKey();
        window->layoutIfNeeded();
        view = screen->jogWheels();
        if (view != nullptr)
            view->sendJogTouch = [this] (int d, int code, int value) {
                calls.push_back ({ d, code, value });
                times.push_back (ui::Clock::shared().now());
            };
    }
    ~Wheels()
    {
        window->setRootViewController (nullptr);
        platform::UserDefaults::setStandardFile ({});
    }

    // A point of deck 1's touch surface in the window.
    ui::Point inWindow (ui::Point p) const { return view->JogView_[0]->convertPointTo (p, nullptr); }
    // Finger 0 to that surface point at the clock's time.
    void down (ui::Point p) { window->touchBegan (0, inWindow (p), ui::Clock::shared().now()); }
    void move (ui::Point p, double at) { window->touchMoved (0, inWindow (p), at); }
    void moveNow (ui::Point p) { move (p, ui::Clock::shared().now()); }
    void up (ui::Point p) { window->touchEnded (0, inWindow (p), ui::Clock::shared().now()); }

    // Circles `steps` moves of `degrees` each (negative: anticlockwise), one
    // a frame, from `from`; returns where it ended.
    double circle (double from, double degrees, int steps)
    {
        for (int i = 1; i <= steps; ++i)
        {
            ui::Clock::shared().advance (kFrame);
            moveNow (onCircle (from + degrees * i));
        }
        return from + degrees * steps;
    }

    testkit::TemporaryFolder folder;
    std::shared_ptr<JogMainViewController> screen;
    std::shared_ptr<ui::Window> window;
    JogbView* view = nullptr;
    std::vector<Call> calls;
    std::vector<double> times;
};
} // namespace

// Along a radius and at the pivot a finger turns nothing; round the pivot
// clockwise it turns the wheel forward in every quadrant (the halves and
// the dominant axis decide the sign), anticlockwise backward.
TEST (JogbView, ClockwiseIsPositiveInEveryQuadrantAndRadialIsZero)
{
    struct Radial { ui::Point from, to; };
    for (const auto r : { Radial { { 108.5, 40.0 }, { 108.5, 20.0 } }, Radial { { 150.0, 150.0 }, { 170.0, 170.0 } },
                          Radial { { 60.0, 108.5 }, { 30.0, 108.5 } }, Radial { { 100.0, 100.0 }, { 108.5, 108.5 } },
                          Radial { { 108.5, 108.5 }, { 120.0, 90.0 } } })
        EXPECT_EQ (JogbView::turnAngle (r.from, r.to), 0.0) << r.from.toString() << " -> " << r.to.toString();

    const double step = 5.0, stepRadians = step * kPi / 180.0;
    for (double at = 0.0; at < 360.0; at += 15.0)
    {
        EXPECT_NEAR (JogbView::turnAngle (onCircle (at), onCircle (at + step)), stepRadians, 1e-9) << at;
        EXPECT_NEAR (JogbView::turnAngle (onCircle (at), onCircle (at - step)), -stepRadians, 1e-9) << at;
    }
    // Less than a point on both axes counts as horizontal: in the upper half
    // a move to the right is clockwise.
    EXPECT_GT (JogbView::turnAngle ({ 150.2, 50.0 }, { 150.6, 50.7 }), 0.0);

    // A turn of 11π/1000 rad in 10 ms is the speed of a platter at 33 turns a
    // minute: 1000.
    EXPECT_NEAR (JogbView::speedValue (11.0 * kPi / 1000.0, 0.01), 1000, 1);
    EXPECT_NEAR (JogbView::speedValue (-11.0 * kPi / 1000.0, 0.005), -2000, 1);
    EXPECT_EQ (JogbView::speedValue (0.0, 0.01), 0);
}

// A finger circling deck 1's wheel clockwise sends positive speeds (one per
// move from the second on); once it stops, the check of its last move sends
// one 343 with 0 a little over 100 ms later and earlier checks send nothing;
// the lift sends 342 and clears the flags, after which nothing comes.
TEST (JogbView, ACirclingThenStillFingerSendsSpeedsThenOneZero)
{
    Wheels w;
    ASSERT_NE (w.view, nullptr);
    w.down (onCircle (0.0));
    const double end = w.circle (0.0, 6.0, 60);
    ASSERT_TRUE (w.screen->Scratching1_);
    ASSERT_FALSE (w.calls.empty());
    const double lastMove = ui::Clock::shared().now();
    for (const auto& [d, code, value] : w.calls)
    {
        EXPECT_EQ (d, 0);
        EXPECT_EQ (code, JogbView::kTouchSpeed);
        // 6° a frame is a turn a second: 60/33 of the normal speed.
        EXPECT_NEAR (value, 1818, 20);
    }
    const auto moving = w.calls.size();
    // The first callback stores the point, the next only the time.
    EXPECT_GE (moving, 56u);

    ui::Clock::shared().advance (0.3);
    ASSERT_EQ (w.calls.size(), moving + 1);
    EXPECT_EQ (w.calls.back(), (Wheels::Call { 0, JogbView::kTouchSpeed, 0 }));
    EXPECT_GE (w.times.back() - lastMove, 0.1);
    EXPECT_LT (w.times.back() - lastMove, 0.1 + kFrame);

    w.up (onCircle (end));
    ASSERT_EQ (w.calls.size(), moving + 2);
    EXPECT_EQ (w.calls.back(), (Wheels::Call { 0, JogbView::kTouchUp, 0 }));
    EXPECT_FALSE (w.screen->Scratching1_);
    EXPECT_FALSE (w.screen->isScraching1_);
    EXPECT_EQ (w.view->PrevUnixTime_[0], 0.0);
    ui::Clock::shared().advance (0.5);
    EXPECT_EQ (w.calls.size(), moving + 2);
}

// Two moves with one time stamp give no speed (no division by a zero time):
// the second waits, and the next move measures the whole turn since the
// first.
TEST (JogbView, AMoveWithTheSameTimeAsThePreviousWaitsForTheNext)
{
    Wheels w;
    ASSERT_NE (w.view, nullptr);
    w.down (onCircle (0.0));
    double at = w.circle (0.0, 3.0, 10);
    const auto sent = w.calls.size();
    ASSERT_GT (sent, 4u);
    const int steady = std::get<2> (w.calls.back());
    EXPECT_GT (steady, 0);

    w.move (onCircle (at + 3.0), ui::Clock::shared().now()); // same time as the last move
    EXPECT_EQ (w.calls.size(), sent);
    ui::Clock::shared().advance (kFrame);
    w.moveNow (onCircle (at + 6.0));
    ASSERT_EQ (w.calls.size(), sent + 1);
    EXPECT_NEAR (std::get<2> (w.calls.back()), 2 * steady, steady / 20);
    w.up (onCircle (at + 6.0));
}

// The marker's touched look is larger with the scratch image; the idle
// look is the ring's frame, by the connected controller; both keep the
// marker's rotation, and nothing else of the wheel changes. An empty deck
// keeps its placeholder art through the layout passes.
TEST (JogbView, TheMarkerKeepsItsRotationAcrossItsLooks)
{
    Wheels w;
    ASSERT_NE (w.view, nullptr);
    auto& marker = *w.view->JogRingMarker_[1];
    const auto design = [] (double x, double y, double side, double base) {
        return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) side, (float) side, { 667.0, base }, false, true);
    };
    const auto sameImage = [] (const ui::Image& shown, const char* name) {
        const auto difference = testkit::compareImages (shown.rasterize (1.0), ui::Image::named (name).rasterize (1.0), 0);
        return ! difference.sizesDiffer && difference.pixelsOff == 0;
    };
    w.view->showRotation (1, 1.25);
    const auto turned = marker.getTransform();
    const auto outerRing = w.view->JogOuterRing_[1]->getFrame();
    struct Case { std::int64_t device; bool scratching; double x, y, side, base; const char* image; };
    for (const auto c : { Case { 0, true, 380, 1.5, 215, 218, "img_ringmarker_scratch.png" },
                          Case { 0, false, 390, 11.5, 195, 218, "img_ringmarker.png" },
                          Case { 3, true, 380, 1.5, 215, 218, "img_ringmarker_scratch.png" },
                          Case { 3, false, 390, 11.5, 195, 218, "img_ringmarker.png" },
                          Case { 1, true, 373, 13, 225, 251, "img_ringmarker_scratch_tiko.png" },
                          Case { 2, false, 383, 23, 205, 251, "img_ringmarker_tiko.png" } })
    {
        w.screen->ConnectDeviceType_ = c.device;
        w.view->setRingMarker (1, c.scratching);
        EXPECT_EQ (marker.getFrame(), design (c.x, c.y, c.side, c.base)) << c.device << c.scratching;
        EXPECT_TRUE (sameImage (marker.image, c.image)) << c.image;
        EXPECT_EQ (marker.getTransform(), turned);
    }
    w.screen->ConnectDeviceType_ = 0;
    EXPECT_EQ (w.view->JogOuterRing_[1]->getFrame(), outerRing);

    // An empty deck shows the placeholder art of the layout after each pass.
    for (const std::int64_t device : { 1, 0 })
    {
        w.screen->ConnectDeviceType_ = device;
        w.view->resizeObject (device != 0, false);
        const double side = device == 1 ? 350.0 : 336.0;
        for (auto* art : { &w.view->CoverArtJog_, &w.view->MonoCoverArtJog_ })
            EXPECT_EQ ((*art)[1]->image->size(), (ui::Size { side, side })) << device;
    }
}

// A turning wheel asks for what its turn changes: each frame of a table of
// turns, beat pulses (scaled while they turn) and marker swaps, the repaint
// audit finds every changed pixel inside the areas asked for; and once the
// rings have been drawn turned, a turn of the rings alone asks for their
// sides, band by band, far less than the square they turn in (a marker
// swapped in asks for its square until it has been drawn turned).
TEST (JogbView, ATurnAsksForEveryPixelItChangesAndLessThanTheRingsSquare)
{
    Wheels w;
    ASSERT_NE (w.view, nullptr);
    testkit::RepaintAudit audit (w.window);
    const auto side = w.view->JogOuterRing_[1]->getFrame().getWidth();
    const auto askedPixels = [&audit] {
        std::int64_t pixels = 0;
        for (const auto& r : audit.askedAtLastCheck())
            pixels += (std::int64_t) r.getWidth() * r.getHeight();
        return pixels;
    };
    struct Step
    {
        double radians;
        enum { turn, pulse, scratch, release } kind;
    };
    // Settled on the first turned paint: the outline the sides are read from.
    w.view->showRotation (1, 0.1);
    audit.check();
    w.view->showRotation (1, 0.2);
    audit.check();
    auto previous = Step::turn;
    for (const auto step : { Step { 0.3, Step::turn }, Step { 1.25, Step::turn }, Step { 0.785, Step::turn }, Step { -2.0, Step::turn },
                             Step { 3.1, Step::turn }, Step { 0.5, Step::pulse }, Step { 0.6, Step::turn }, Step { 0.9, Step::scratch },
                             Step { 1.4, Step::turn }, Step { 2.2, Step::release }, Step { 2.3, Step::turn } })
    {
        if (step.kind == Step::pulse)
            w.view->pulse (1, 0.95, 0.98);
        if (step.kind == Step::scratch || step.kind == Step::release)
            w.view->setRingMarker (1, step.kind == Step::scratch);
        w.view->showRotation (1, step.radians);
        EXPECT_TRUE (audit.check().isEmpty()) << step.radians << ": " << audit.differingPixels() << " pixels not asked for";
        // A turn after a turn: the marker swapped in has been drawn turned
        // too, and where the rings were is known by their sides as well.
        if (step.kind == Step::turn && previous == Step::turn)
        {
            EXPECT_LT ((double) askedPixels(), 0.5 * side * side) << step.radians;
        }
        previous = step.kind;
        // The pulse's frames, turning on.
        for (int frame = 1; step.kind == Step::pulse && frame <= 40; ++frame)
        {
            ui::Clock::shared().advance (kFrame);
            w.view->showRotation (1, step.radians + 0.02 * frame);
            EXPECT_TRUE (audit.check().isEmpty()) << step.radians << " pulse frame " << frame;
        }
    }
}

// What a turned wheel drew goes with it, and what it shows after a pulse is
// asked for: in a table of endings (the rings removed or hidden while they
// turn, removed in the middle of a pulse, or left to pulse to the end, the
// wheel turning on or stopped, as a paused deck's: they jump from the
// pulse's last frame to the turn they were given meanwhile), every frame of
// turning, ending and showing again finds each changed pixel inside the
// areas asked for.
TEST (JogbView, ARingRemovedHiddenOrDonePulsingAsksForEveryPixelItChanges)
{
    Wheels w;
    ASSERT_NE (w.view, nullptr);
    testkit::RepaintAudit audit (w.window);
    double radians = 0.1;
    // Frames of the clock, the wheel turned on in each at about the speed
    // of a playing deck or left where it is.
    const auto frames = [&] (int count, bool turning, const juce::String& what) {
        for (int frame = 1; frame <= count; ++frame)
        {
            ui::Clock::shared().advance (kFrame);
            if (turning)
                radians += 0.05;
            w.view->showRotation (1, radians);
            EXPECT_TRUE (audit.check().isEmpty()) << what << ", frame " << frame << ": " << audit.differingPixels() << " pixels not asked for";
        }
    };
    enum class Ending { removed, hidden, pulsedThenRemoved, pulsedToItsEnd };
    struct Case
    {
        Ending ending;
        double ringScale, innerScale;
        bool turnsOn;
        const char* what;
    };
    for (const auto c : { Case { Ending::removed, 1.0, 1.0, true, "removed" }, Case { Ending::hidden, 1.0, 1.0, true, "hidden" },
                          Case { Ending::pulsedThenRemoved, 0.95, 0.98, true, "pulsed, then removed" },
                          Case { Ending::pulsedToItsEnd, 0.95, 0.98, true, "pulsed to its end, turning" },
                          Case { Ending::pulsedToItsEnd, 0.95, 0.98, false, "pulsed to its end, stopped" },
                          Case { Ending::pulsedToItsEnd, 1.05, 1.08, false, "pulsed larger to its end, stopped" } })
    {
        // Drawn turned first: the outline its sides are read from is kept.
        frames (3, true, c.what);
        const bool pulsed = c.ending == Ending::pulsedThenRemoved || c.ending == Ending::pulsedToItsEnd;
        if (pulsed)
        {
            w.view->pulse (1, c.ringScale, c.innerScale);
            // Into the second half of each ring's pulse (the inner ring's
            // halves are 0.35 s, the others' 0.5 s).
            frames (35, true, juce::String (c.what) + " (pulsing)");
        }
        const std::array<std::shared_ptr<ui::ImageView>, 3> rings { w.view->JogInnerRing_[1], w.view->JogOuterRing_[1],
                                                                    w.view->JogRingMarker_[1] };
        std::vector<std::pair<ui::View*, int>> placed;
        for (const auto& ring : rings)
        {
            auto* above = ring->superview();
            ASSERT_NE (above, nullptr) << c.what;
            const auto& siblings = above->subviews();
            placed.emplace_back (above, (int) (std::find (siblings.begin(), siblings.end(), ring) - siblings.begin()));
            if (c.ending == Ending::hidden)
                ring->setHidden (true);
            else if (c.ending != Ending::pulsedToItsEnd)
                ring->removeFromSuperview();
        }
        // Past the longest pulse (two halves of half a second).
        frames (75, c.turnsOn, c.what);
        for (std::size_t i = rings.size(); i-- > 0;)
        {
            rings[i]->setHidden (false);
            if (rings[i]->superview() == nullptr)
                placed[i].first->insertSubview (rings[i], placed[i].second);
        }
        frames (3, true, juce::String (c.what) + " (shown again)");
    }
}
