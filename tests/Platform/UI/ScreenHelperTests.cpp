/*
 * Checks small conveniences around views and screens: reading and writing one part of a frame,
 * finding the controller above a view, scaling from the design size, and showing alerts. The frame
 * test needs only a bare view, while the controller and alert tests build a headless screen and
 * work from its root controller. The main screen's bounds are shared static state, taken at the
 * first setMain after a reset, so the test that sets them resets before and after itself.
 */
#include "Source/Platform/UI/AlertController.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Screen.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

using ui::Rect;

TEST (ScreenHelpers, FrameAccessorsKeepTheOtherComponents)
{
    // The fractions are exact in binary, so sums such as 10.25 + 30.75 = 41 can be compared with
    // EXPECT_EQ.
    ui::View view (Rect (10.25, 20.5, 30.75, 40.125));
    EXPECT_EQ (view.x(), 10.25);
    EXPECT_EQ (view.left(), 10.25);
    EXPECT_EQ (view.top(), 20.5);
    EXPECT_EQ (view.right(), 41.0);
    EXPECT_EQ (view.bottom(), 60.625);

    view.setX (1.5);
    EXPECT_EQ (view.getFrame(), Rect (1.5, 20.5, 30.75, 40.125));
    view.setY (2.5);
    view.setWidth (3.5);
    view.setHeight (4.5);
    EXPECT_EQ (view.getFrame(), Rect (1.5, 2.5, 3.5, 4.5));
    view.setOrigin ({ 7.0, 8.0 });
    EXPECT_EQ (view.getFrame(), Rect (7.0, 8.0, 3.5, 4.5));
    view.setSize ({ 100.0, 0.1 });
    EXPECT_EQ (view.getFrame(), Rect (7.0, 8.0, 100.0, 0.1));
    EXPECT_EQ (view.size(), (ui::Size { 100.0, 0.1 }));
}

TEST (ScreenHelpers, ParentViewControllerWalksUpToTheFirstController)
{
    testkit::HeadlessScreen screen (200, 100);
    auto outer = std::make_shared<ui::View>();
    auto inner = std::make_shared<ui::View>();
    outer->addSubview (inner);
    screen.rootView().addSubview (outer);
    EXPECT_EQ (inner->parentViewController(), &screen.root());
    // A controller's own view does not count as being below it: the search from the root view
    // finds nothing, while inner reaches the root controller.
    EXPECT_EQ (screen.rootView().parentViewController(), nullptr);
    ui::View loose;
    EXPECT_EQ (loose.parentViewController(), nullptr);
}

TEST (ScreenHelpers, LandscapeBoundsAreTakenOnceAndScaleTheDesignSize)
{
    ui::Screen::resetForTests();
    ui::Screen::setMain ({ 0, 0, 375, 667 }, 2.0); // held upright at first use
    EXPECT_EQ (ui::Screen::mainScreenBounds(), Rect (0, 0, 667, 375));
    EXPECT_EQ (ui::Screen::calcWidth (667), 667.0);
    EXPECT_EQ (ui::Screen::calcHeight (375), 375.0);
    EXPECT_EQ (ui::Screen::scaledValue (3.0), 1.5);

    // The second call still changes the idiom, though the bounds stay as first taken.
    ui::Screen::setMain ({ 0, 0, 1024, 768 }, 1.0, ui::Screen::Idiom::pad);
    EXPECT_EQ (ui::Screen::mainScreenBounds(), Rect (0, 0, 667, 375)); // never changes
    EXPECT_TRUE (ui::Screen::isPad());
    EXPECT_FALSE (ui::Screen::isPhone());

    ui::Screen::resetForTests();
    ui::Screen::setMain ({ 0, 0, 812, 375 }, 3.0);
    EXPECT_EQ (ui::Screen::calcWidth (667), 812.0);
    // Half the design width gives about 406. The product is written out in this order because the
    // comparison is exact, and another order could round differently.
    EXPECT_EQ (ui::Screen::calcWidth (333.5), 333.5 * (1.0 / 667.0) * 812.0);
    EXPECT_EQ (ui::Screen::calcHeight (375), 375.0);
    ui::Screen::resetForTests();
}

TEST (Alerts, ShowAlertPresentsOnTheTopControllerAndAnActionRunsOnce)
{
    testkit::HeadlessScreen screen (667, 375);
    ui::showAlert (nullptr); // nothing

    int confirmed = 0, cancelled = 0;
    auto alert = ui::AlertController::alert ("Sync", "Both decks need a tempo.");
    alert->addAction ({ "OK", ui::AlertController::ActionStyle::normal, [&] { ++confirmed; } });
    alert->addAction ({ "Cancel", ui::AlertController::ActionStyle::cancel, [&] { ++cancelled; } });
    EXPECT_EQ (alert->style, ui::AlertController::Style::alert);

    // With nothing presented on the root, the alert goes on the root itself.
    ui::showAlert (alert);
    EXPECT_EQ (screen.root().presentedViewController(), alert.get());
    EXPECT_EQ (alert->popoverSourceView, screen.root().getView());
    screen.advance (0.3);

    screen.tap ("alert.action.OK");
    screen.advance (0.3);
    EXPECT_EQ (confirmed, 1);
    EXPECT_EQ (cancelled, 0);
    // Tapping an action also dismisses the alert, and by now its view has left the window too.
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
    EXPECT_EQ (screen.window().viewWithIdentifier ("alert"), nullptr);
}

TEST (Alerts, ShowAlertControllerGoesToTheTopMostPresentedController)
{
    testkit::HeadlessScreen screen (667, 375);
    auto middle = std::make_shared<ui::ViewController>();
    auto top = std::make_shared<ui::ViewController>();
    screen.root().present (middle, false);
    middle->present (top, false);

    auto alert = ui::AlertController::alert ("Title", "Message");
    alert->addAction ({ "OK", ui::AlertController::ActionStyle::normal, {} });
    // The search passes the root and middle, which both present something, and stops at top, which
    // presents nothing.
    ui::showAlertController (alert);
    EXPECT_EQ (top->presentedViewController(), alert.get());
    EXPECT_EQ (alert->presentingViewController(), top.get());

    // showAlert uses the root's presented controller, not the top-most.
    auto second = ui::AlertController::alert ("Second", "");
    // Taking the chain down from the root frees middle to be presented again.
    screen.root().dismiss (false);
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
    screen.root().present (middle, false);
    ui::showAlert (second);
    EXPECT_EQ (middle->presentedViewController(), second.get());
    EXPECT_EQ (second->popoverSourceView, middle->getView());
}
