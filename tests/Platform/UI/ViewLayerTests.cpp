/*
 * Checks the view layer from touch to pixel: which view a touch reaches, the events a control
 * sends, what an animation shows midway and at its end, when timers and frame listeners run, and
 * which areas are asked to repaint. A test places views on a headless screen or in a bare window,
 * acts through touches or setters, and steps time by advancing the shared clock. A setter inside
 * an animation changes the model at once while the presentation values follow over time, so the
 * animation tests tell the two apart.
 */
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"
#include "Source/Platform/UI/Timer.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/RepaintAudit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

using ui::Control;
using ui::Point;
using ui::Rect;

namespace
{
// Counts the events a control sends.
struct EventCount
{
    // The handler keeps a pointer to this object, so it must stay where it is, neither copied nor
    // moved, for as long as the control can send events.
    explicit EventCount (Control& control)
    {
        control.addTarget (Control::allEvents, [this] (Control&, Control::Event e) { ++counts[e]; });
    }
    // Looking up with find leaves the map unchanged, and an event that was not sent reads as 0.
    int operator[] (Control::Event e) const
    {
        auto found = counts.find (e);
        return found == counts.end() ? 0 : found->second;
    }
    std::map<Control::Event, int> counts;
};

std::shared_ptr<ui::Button> makeButton (Rect frame, const juce::String& identifier)
{
    auto button = std::make_shared<ui::Button> (frame);
    button->identifier = identifier;
    button->setTitle ("B");
    return button;
}
} // namespace

TEST (ViewLayer, HiddenFadedAndNonInteractiveSubtreesTakeNoTouch)
{
    struct Case
    {
        const char* name;
        std::function<void (ui::View&)> configure;
        bool buttonHit;
    };
    // The two alphas mark the limit: 0.005 takes no touch, while 0.01 itself still does.
    const Case cases[] = {
        { "plain", [] (ui::View&) {}, true },
        { "hidden", [] (ui::View& v) { v.setHidden (true); }, false },
        { "alpha 0.005", [] (ui::View& v) { v.setAlpha (0.005); }, false },
        { "alpha 0.01", [] (ui::View& v) { v.setAlpha (0.01); }, true },
        { "interaction off", [] (ui::View& v) { v.userInteractionEnabled = false; }, false },
    };

    for (auto& c : cases)
    {
        testkit::HeadlessScreen screen (400, 300);
        auto container = std::make_shared<ui::View> (Rect (100, 100, 200, 150));
        auto button = makeButton ({ 10, 10, 60, 40 }, "button");
        container->addSubview (button);
        screen.rootView().addSubview (container);
        EventCount events (*button);

        // The container is changed, not the button, so a miss shows that a view's state covers its
        // subviews.
        c.configure (*container);
        const auto centre = screen.centreOf ("button");
        // The tap below goes to the same point as this hit test, (140, 130) in the root view, so
        // finding the view and delivering its events have to agree.
        EXPECT_EQ (screen.window().hitTest (centre) == button.get(), c.buttonHit) << c.name;
        screen.tapAt (centre);
        EXPECT_EQ (events[Control::touchUpInside], c.buttonHit ? 1 : 0) << c.name;
        EXPECT_EQ (events[Control::touchDown], c.buttonHit ? 1 : 0) << c.name;
    }
}

TEST (ViewLayer, ALiftOutsideTheControlIsATouchUpOutside)
{
    testkit::HeadlessScreen screen (400, 300);
    auto button = makeButton ({ 50, 50, 80, 40 }, "button");
    screen.rootView().addSubview (button);
    EventCount events (*button);

    screen.down ({ 90, 70 });
    EXPECT_TRUE (button->isHighlighted());
    // This single move from inside the button to far outside it gives both one touchDragExit and
    // one touchDragOutside, and drops the highlight before the lift.
    screen.move ({ 250, 200 });
    EXPECT_FALSE (button->isHighlighted());
    screen.up ({ 250, 200 });

    EXPECT_EQ (events[Control::touchDown], 1);
    EXPECT_EQ (events[Control::touchDragExit], 1);
    EXPECT_EQ (events[Control::touchDragOutside], 1);
    EXPECT_EQ (events[Control::touchUpOutside], 1);
    EXPECT_EQ (events[Control::touchUpInside], 0);
    EXPECT_FALSE (button->isHighlighted());
}

TEST (ViewLayer, ADragAlongATurnedSliderMovesItsValue)
{
    testkit::HeadlessScreen screen (400, 400);
    auto slider = std::make_shared<ui::Slider> (Rect (100, 184.5, 200, 31));
    slider->identifier = "pitch";
    slider->setValue (0.5);
    // The turn is about the view's centre, (100 + 100, 184.5 + 15.5) = (200, 200), so the centre
    // checked below stays put.
    slider->setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi));
    screen.rootView().addSubview (slider);
    EventCount events (*slider);

    // Turned by -90 degrees the slider's axis points up the screen.
    const auto centre = screen.centreOf ("pitch");
    EXPECT_NEAR (centre.x, 200.0, 1e-4);
    EXPECT_NEAR (centre.y, 200.0, 1e-4);
    screen.drag (centre, centre + Point (0, -43));
    // The travel is the slider's width less one thumb's diameter, and the value changes by the
    // dragged share of it.
    const double step = 43.0 / (200.0 - ui::Slider::thumbDiameter);
    EXPECT_NEAR (slider->getValue(), 0.5 + step, 1e-4);
    EXPECT_GT (events[Control::valueChanged], 0);

    // Across the axis nothing moves.
    const auto before = slider->getValue();
    // The drag starts at the slider's centre, though the thumb now sits 43 points above it. The
    // value still stays at before, so a touch moves it by the distance dragged and does not make
    // it jump to the finger.
    screen.drag (centre, centre + Point (60, 0));
    EXPECT_NEAR (slider->getValue(), before, 1e-4);

    // Down the screen is down the value.
    screen.drag (centre, centre + Point (0, 86));
    // Starting from 0.5 + step, 86 points down are two steps, which ends at 0.5 - step.
    EXPECT_NEAR (slider->getValue(), before - 2.0 * step, 1e-4);
}

TEST (ViewLayer, AnOverlayLargerThanItsButtonDrawsAndTakesTouchesOutsideIt)
{
    testkit::HeadlessScreen screen (400, 300);
    auto button = makeButton ({ 200, 100, 31, 31 }, "bend");
    // The offset is (31 - 100) / 2 = -34.5, which centres the overlay on the button. In the root
    // view it covers x 165.5 to 265.5 and y 65.5 to 165.5.
    auto overlay = std::make_shared<ui::View> (Rect (-34.5, -34.5, 100, 100));
    overlay->identifier = "overlay";
    overlay->setBackgroundColour (juce::Colour (0xff00ff00));
    button->addSubview (overlay);
    screen.rootView().addSubview (button);

    // The overlay spans 165.5 to 265.5 on both axes; the button 200 to 231.
    const auto image = screen.render();
    EXPECT_EQ (image.getPixelAt (170, 70), juce::Colour (0xff00ff00));
    EXPECT_EQ (image.getPixelAt (264, 164), juce::Colour (0xff00ff00));
    EXPECT_NE (image.getPixelAt (164, 64), juce::Colour (0xff00ff00));
    // This point lies outside the button but inside its overlay: hit testing has to go into
    // subviews even where their parent does not contain the point.
    EXPECT_EQ (screen.window().hitTest ({ 170, 70 }), overlay.get());
    EXPECT_EQ (screen.window().hitTest ({ 264, 164 }), overlay.get());
    EXPECT_EQ (screen.window().hitTest ({ 164, 64 }), screen.window().rootViewController()->getView());
}

TEST (ViewLayer, RemovingAnimationsCompletesThemUnfinished)
{
    testkit::HeadlessScreen screen (200, 200);
    auto view = std::make_shared<ui::View> (Rect (0, 0, 50, 50));
    screen.rootView().addSubview (view);

    std::vector<bool> completions;
    // The block runs at once and sets the model to its end values, while the presentation values
    // take the full second to get there.
    ui::View::animate (1.0, 0.0, ui::View::Curve::linear, [&] { view->setAlpha (0.0); view->setFrame ({ 100, 0, 50, 50 }); },
                       [&] (bool finished) { completions.push_back (finished); });
    EXPECT_EQ (view->getAlpha(), 0.0);
    screen.advance (0.5);
    // The tolerances are just over one frame's step, 1/60 of the way: about 0.017 in alpha and 1.7
    // in x.
    EXPECT_NEAR (view->presentationAlpha(), 0.5, 0.02);
    EXPECT_NEAR (view->presentationFrame().getX(), 50.0, 2.0);
    EXPECT_TRUE (completions.empty());

    view->removeAllAnimations();
    // The completion has run inside removeAllAnimations, without the clock having to move.
    EXPECT_EQ (completions, std::vector<bool> { false });
    EXPECT_EQ (view->presentationAlpha(), 0.0);
    EXPECT_EQ (view->presentationFrame().getX(), 100.0);
    // This passes the animation's planned end, which must not call the completion a second time.
    screen.advance (1.0);
    EXPECT_EQ (completions.size(), 1u);

    // Run to the end, the same call completes with true.
    ui::View::animate (0.25, [&] { view->setAlpha (1.0); }, [&] (bool finished) { completions.push_back (finished); });
    screen.advance (0.3);
    EXPECT_EQ (completions, (std::vector<bool> { false, true }));
    EXPECT_EQ (view->presentationAlpha(), 1.0);
}

TEST (ViewLayer, AnAnimatedTurnKeepsTheViewsSizeAndTurnsTheShortWay)
{
    testkit::HeadlessScreen screen (200, 200);
    auto view = std::make_shared<ui::View> (Rect (0, 0, 50, 50));
    screen.rootView().addSubview (view);
    // For a turn by a, scaled by s, the matrix's first column is (s cos a, s sin a): its length is
    // the size and its direction the angle.
    const auto scaleOf = [] (const juce::AffineTransform& t) { return std::hypot ((double) t.mat00, (double) t.mat10); };
    const auto angleOf = [] (const juce::AffineTransform& t) { return std::atan2 ((double) t.mat10, (double) t.mat00); };
    const double pi = juce::MathConstants<double>::pi;

    // From, to, the size at the end, and the angle and size half-way.
    struct Case
    {
        double from, to, endScale, midAngle, midScale;
    };
    // Blending the matrix entries would fail here: halfway from 0 to 1.7 it gives a size of cos
    // 0.85, about 0.66, instead of 1. From 3.0 to -3.0 the short way is about 0.28 through pi, not
    // 6 back through 0.
    for (const auto& c : { Case { 0.0, 1.7, 1.0, 0.85, 1.0 },        // a turn alone stays its size
                           Case { 1.0, 1.0, 0.95, 1.0, 0.975 },      // a pulse of a turned view
                           Case { 3.0, -3.0, 1.0, pi, 1.0 },         // across half a turn: the short way
                           Case { 0.2, 0.2 + 4.0 * pi, 1.0, 0.2, 1.0 } }) // whole turns are no turn
    {
        SCOPED_TRACE (c.to);
        // Set outside an animation, so the case starts at this angle at once instead of turning to
        // it from the last one.
        view->setTransform (juce::AffineTransform::rotation ((float) c.from));
        ui::View::animate (1.0, 0.0, ui::View::Curve::linear,
                           [&] { view->setTransform (juce::AffineTransform::rotation ((float) c.to).scaled ((float) c.endScale)); });
        screen.advance (0.5);
        const auto mid = view->presentationTransform();
        EXPECT_NEAR (scaleOf (mid), c.midScale, 0.01);
        // The remainder folds the difference into -pi to pi, so -3.14 and 3.14 count as nearly the
        // same angle.
        EXPECT_NEAR (std::remainder (angleOf (mid) - c.midAngle, 2.0 * pi), 0.0, 0.02);
        screen.advance (1.0);
        EXPECT_NEAR (scaleOf (view->presentationTransform()), c.endScale, 1.0e-4);
    }
}

TEST (ViewLayer, ARepeatingTimerFiresOnTheClock)
{
    testkit::HeadlessScreen screen (100, 100);
    int fired = 0;
    auto timer = ui::Timer::scheduled (0.1, true, [&] (ui::Timer&) { ++fired; });
    screen.advance (1.0);
    // The ten firings include the one due at the very end of the second.
    EXPECT_EQ (fired, 10);

    timer->invalidate();
    screen.advance (1.0);
    EXPECT_EQ (fired, 10);

    int once = 0;
    auto single = ui::Timer::scheduled (0.25, false, [&] (ui::Timer&) { ++once; });
    screen.advance (1.0);
    EXPECT_EQ (once, 1);
    EXPECT_FALSE (single->isValid());

    // Delayed calls and the display link share the clock.
    std::vector<double> calls;
    ui::Clock::shared().callAfter (0.5, [&] { calls.push_back (ui::Clock::shared().now()); });
    const auto frames = ui::Clock::shared().frameCount();
    screen.advance (1.0);
    ASSERT_EQ (calls.size(), 1u);
    // Three advances of 1.0 came before the call was made, so a delay of 0.5 lands at 3.5.
    EXPECT_NEAR (calls[0], 3.5, 1e-9);
    EXPECT_EQ (ui::Clock::shared().frameCount() - frames, 60);
}

// A frame timer fires once in each of the clock's frames, at the frame's own
// time, so it adds no wake of its own between frames (the clock has nothing
// due then); invalidated, even from its own action, it fires no more.
TEST (ViewLayer, AFrameTimerFiresInEachFrameAtTheFramesTime)
{
    testkit::HeadlessScreen screen (100, 100);
    auto& clock = ui::Clock::shared();
    std::vector<std::pair<std::int64_t, double>> firings;
    auto timer = ui::Timer::eachFrame ([&] (ui::Timer&) { firings.push_back ({ clock.frameCount(), clock.now() }); });
    // Read before the clock moves, so firing i is expected in frame frames + i + 1. Half a second
    // holds 30 frames.
    const auto frames = clock.frameCount();
    screen.advance (0.5);
    ASSERT_EQ (firings.size(), 30u);
    for (std::size_t i = 0; i < firings.size(); ++i)
    {
        EXPECT_EQ (firings[i].first, frames + (std::int64_t) i + 1) << i;
        EXPECT_NEAR (firings[i].second, (double) firings[i].first * ui::Clock::frameInterval, 1e-9) << i;
    }
    timer->invalidate();
    screen.advance (0.5);
    EXPECT_EQ (firings.size(), 30u);

    int fired = 0;
    auto once = ui::Timer::eachFrame ([&] (ui::Timer& t) { ++fired; t.invalidate(); });
    screen.advance (0.5);
    EXPECT_EQ (fired, 1);
    EXPECT_FALSE (once->isValid());
}

// A frame's end listeners run once its frame listeners have all run, those
// added later too; removing one stops it.
TEST (ViewLayer, FrameEndListenersRunAfterTheFrameListeners)
{
    testkit::HeadlessScreen screen (100, 100);
    auto& clock = ui::Clock::shared();
    juce::String calls;
    // The end listener is added first, so going by the order of adding alone would give "eab" in a
    // frame.
    const int end = clock.addFrameEndListener ([&] { calls << "e"; });
    const int first = clock.addFrameListener ([&] (double) { calls << "a"; });
    const int second = clock.addFrameListener ([&] (double) { calls << "b"; });
    screen.advance (3 * ui::Clock::frameInterval);
    EXPECT_EQ (calls, "abeabeabe");

    // One remove call serves both kinds of listener, so the numbers they are given must not clash.
    clock.removeFrameListener (end);
    calls.clear();
    screen.advance (ui::Clock::frameInterval);
    EXPECT_EQ (calls, "ab");
    // The clock is shared and the listeners capture this test's locals, so they have to go before
    // calls does.
    clock.removeFrameListener (first);
    clock.removeFrameListener (second);
}

namespace
{
// A view drawing a field of its own that asks for no repaint when written.
struct SilentSquare : ui::View
{
    using ui::View::View;
    // A plain field: writing it tells the window nothing, unlike the fields of shape, image and
    // framed that are written in the test below.
    juce::Colour colour = juce::Colours::red;
    void draw (juce::Graphics& g) override
    {
        g.setColour (colour);
        g.fillRect (getBounds().toFloat());
    }
};
} // namespace

// The window paints only the areas views ask for: a view that changes what
// it draws without asking keeps its old pixels on the screen, and every
// field the views' drawing reads asks for its view's area when written.
TEST (RepaintAudit, FindsAViewThatChangedWithoutAskingAndNoneAfterADrawnFieldsWrite)
{
    // There is no HeadlessScreen here, so the test itself puts the clock under manual control.
    ui::Clock::shared().setManual (true);
    auto window = std::make_shared<ui::Window> (Rect (0.0, 0.0, 200.0, 100.0));
    window->setBackgroundColour (juce::Colours::black);
    auto silent = std::make_shared<SilentSquare> (Rect (10.0, 10.0, 30.0, 30.0));
    auto shape = std::make_shared<ui::ShapeView> (Rect (60.0, 10.0, 30.0, 30.0));
    shape->path = [] { juce::Path p; p.addEllipse (0.0f, 0.0f, 30.0f, 30.0f); return p; }();
    auto image = std::make_shared<ui::ImageView> (Rect (110.0, 10.0, 30.0, 30.0));
    const auto square = [] (juce::Colour c) {
        return ui::Image ({ 30.0, 30.0 }, [c] (juce::Graphics& g, juce::Rectangle<float> area) { g.setColour (c); g.fillRect (area); });
    };
    image->image = square (juce::Colours::white);
    auto framed = std::make_shared<ui::View> (Rect (150.0, 10.0, 30.0, 30.0));
    for (auto view : std::initializer_list<std::shared_ptr<ui::View>> { silent, shape, image, framed })
        window->addSubview (view);
    testkit::RepaintAudit audit (window);

    silent->colour = juce::Colours::green;
    const auto stale = audit.check();
    // Going from red to green changes each pixel of the square, hence 30 x 30 = 900 below.
    EXPECT_EQ (stale, juce::Rectangle<int> (10, 10, 30, 30));
    EXPECT_EQ (audit.differingPixels(), 900);

    // The writes add up on the same views: the corner case still has the border of 3. The checks
    // cover the whole window, so the silent square's stale pixels must not carry over from the
    // check above.
    const std::vector<std::pair<const char*, std::function<void()>>> writes {
        { "fill colour", [&] { shape->fillColour = juce::Colours::blue; } },
        { "path in place", [&] { shape->path.edit().addRectangle (0.0f, 0.0f, 10.0f, 10.0f); } },
        { "tint", [&] { image->tintColour = juce::Colours::orange; } },
        { "image", [&] { image->image = square (juce::Colours::grey); } },
        { "border", [&] { framed->borderWidth = 3.0; framed->borderColour = juce::Colours::yellow; } },
        { "corner", [&] { framed->setBackgroundColour (juce::Colours::pink); framed->cornerRadius = 12.0; } },
    };
    for (const auto& [what, write] : writes)
    {
        write();
        EXPECT_TRUE (audit.check().isEmpty()) << what << ": " << audit.differingPixels() << " stale pixels";
    }
}

// A setter outside an animation changes the model under it: the view shows
// the animation's values to its end and the model's from the next frame,
// and asks for them there, whether its frame, turn, alpha or colour.
TEST (RepaintAudit, AViewWhoseModelChangedUnderAnAnimationAsksForItWhenTheAnimationEnds)
{
    ui::Clock::shared().setManual (true);
    auto window = std::make_shared<ui::Window> (Rect (0.0, 0.0, 200.0, 100.0));
    window->setBackgroundColour (juce::Colours::black);
    auto view = std::make_shared<ui::View> (Rect (20.0, 20.0, 30.0, 30.0));
    view->setBackgroundColour (juce::Colours::white);
    window->addSubview (view);
    testkit::RepaintAudit audit (window);
    struct Case
    {
        const char* what;
        std::function<void()> animated, meanwhile;
    };
    const Case cases[] = {
        { "frame", [&] { view->setFrame ({ 60.0, 20.0, 30.0, 30.0 }); }, [&] { view->setFrame ({ 120.0, 50.0, 30.0, 30.0 }); } },
        { "turn", [&] { view->setTransform (juce::AffineTransform::rotation (0.3f)); },
          [&] { view->setTransform (juce::AffineTransform::rotation (1.0f).scaled (1.3f)); } },
        { "alpha", [&] { view->setAlpha (0.5); }, [&] { view->setAlpha (0.2); } },
        { "colour", [&] { view->setBackgroundColour (juce::Colours::red); }, [&] { view->setBackgroundColour (juce::Colours::blue); } },
    };
    // The cases run in turn on one view, each starting from the model the last one left: the turn
    // begins with the frame at (120, 50).
    for (const auto& c : cases)
    {
        ui::View::animate (0.25, 0.0, ui::View::Curve::linear, c.animated);
        // The animation's 0.25 s are 15 of these 30 frames, so the loop covers its run, its end
        // and a still stretch after it.
        for (int frame = 1; frame <= 30; ++frame)
        {
            // Set after four frames, with the animation still running. In the first case the view
            // goes on towards x 60, then jumps to the model's 120 at the end, and both the old and
            // the new place need painting.
            if (frame == 5)
                c.meanwhile();
            ui::Clock::shared().advance (1.0 / 60.0);
            EXPECT_TRUE (audit.check().isEmpty()) << c.what << ", frame " << frame << ": " << audit.differingPixels() << " pixels not asked for";
        }
    }
}
