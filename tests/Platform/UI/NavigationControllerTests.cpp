// The navigation stack: push and pop with the bar's title and back button,
// slides on the UI clock, and a pop during a push's slide.

#include "Source/Platform/UI/NavigationController.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

namespace
{
std::shared_ptr<ui::ViewController> page (const juce::String& title)
{
    auto controller = std::make_shared<ui::ViewController>();
    controller->title = title;
    controller->view()->identifier = title;
    return controller;
}

// The pages the stack's content view holds, by identifier.
juce::StringArray shownPages (const ui::NavigationController& nav)
{
    juce::StringArray names;
    for (const auto& v : nav.contentView()->subviews())
        names.add (v->identifier);
    return names;
}

struct Stack
{
    Stack()
    {
        nav = std::make_shared<ui::NavigationController> (page ("TRACKS"));
        screen.root().present (nav, false);
        screen.window().layoutIfNeeded();
    }
    testkit::HeadlessScreen screen { 667.0, 375.0 };
    std::shared_ptr<ui::NavigationController> nav;
};
} // namespace

TEST (NavigationStack, PushAndPopChangeTheTopTitleAndBackButton)
{
    Stack s;
    auto& nav = *s.nav;
    EXPECT_EQ (nav.titleLabel->getText(), "TRACKS");
    EXPECT_TRUE (nav.backButton->isHidden());
    EXPECT_EQ (nav.contentView()->getFrame(), ui::Rect (0, 44, 667, 331));

    nav.pushViewController (page ("Album"), false);
    EXPECT_EQ (nav.viewControllers().size(), 2u);
    EXPECT_EQ (nav.topViewController()->title, "Album");
    EXPECT_EQ (nav.titleLabel->getText(), "Album");
    EXPECT_FALSE (nav.backButton->isHidden());
    EXPECT_EQ (nav.backButton->currentTitle(), "TRACKS");
    EXPECT_EQ (shownPages (nav), juce::StringArray { "Album" });

    // Below an untitled page the back button reads "Back".
    nav.pushViewController (page ({}), false);
    EXPECT_EQ (nav.backButton->currentTitle(), "Album");
    nav.pushViewController (page ("Deeper"), false);
    EXPECT_EQ (nav.backButton->currentTitle(), "Back");
    nav.popViewController (false);
    nav.popViewController (false);

    // The back button pops one level; the root is never popped.
    s.screen.window().layoutIfNeeded();
    s.screen.tapAt (nav.backButton->convertRectTo (nav.backButton->getBounds(), nullptr).getCentre());
    s.screen.advance (1.0);
    EXPECT_EQ (nav.viewControllers().size(), 1u);
    EXPECT_EQ (nav.titleLabel->getText(), "TRACKS");
    EXPECT_EQ (shownPages (nav), juce::StringArray { "TRACKS" });
    EXPECT_EQ (nav.popViewController (true), nullptr);
    EXPECT_EQ (nav.viewControllers().size(), 1u);
}

TEST (NavigationStack, APushSlidesInFromTheRightOverItsTime)
{
    Stack s;
    auto& nav = *s.nav;
    auto album = page ("Album");
    nav.pushViewController (album, true);
    EXPECT_EQ (shownPages (nav), (juce::StringArray { "TRACKS", "Album" }));
    s.screen.advance (ui::NavigationController::kTransitionSeconds / 2);
    const double midway = album->view()->presentationFrame().getX();
    EXPECT_GT (midway, 0.0);
    EXPECT_LT (midway, 667.0);
    s.screen.advance (ui::NavigationController::kTransitionSeconds);
    EXPECT_EQ (shownPages (nav), juce::StringArray { "Album" });
    EXPECT_EQ (album->view()->getFrame(), ui::Rect (0, 0, 667, 331));
}

TEST (NavigationStack, APopDuringAPushSlideEndsOnThePageBelow)
{
    Stack s;
    auto& nav = *s.nav;
    auto root = nav.viewControllers().front();
    nav.pushViewController (page ("Album"), true);
    s.screen.advance (0.1);
    nav.popViewController (true);
    EXPECT_EQ (nav.titleLabel->getText(), "TRACKS");
    s.screen.advance (1.0);
    EXPECT_EQ (shownPages (nav), juce::StringArray { "TRACKS" });
    EXPECT_EQ (root->view()->getFrame(), ui::Rect (0, 0, 667, 331));
    EXPECT_FALSE (root->view()->hasAnimations());

    // And a push during a pop's slide ends on the pushed page.
    nav.pushViewController (page ("Artist"), false);
    nav.popViewController (true);
    s.screen.advance (0.1);
    nav.pushViewController (page ("Genre"), true);
    s.screen.advance (1.0);
    EXPECT_EQ (shownPages (nav), juce::StringArray { "Genre" });
    EXPECT_EQ (nav.viewControllers().size(), 2u);
}

// A stack shown and pushed onto before its first layout slides from a
// content of no size; the layout that comes during the slide ends it on the
// pushed page, filling the content, rather than leaving the page at the
// slide's empty frame.
TEST (NavigationStack, ALayoutDuringAPushSlideEndsItOnThePushedPageFillingTheContent)
{
    testkit::HeadlessScreen screen { 667.0, 375.0 };
    auto nav = std::make_shared<ui::NavigationController> (page ("TRACKS"));
    screen.root().present (nav, false);
    auto album = page ("Album");
    nav->pushViewController (album, true);
    screen.advance (ui::NavigationController::kTransitionSeconds / 4);
    screen.window().layoutIfNeeded();
    EXPECT_EQ (shownPages (*nav), juce::StringArray { "Album" });
    EXPECT_EQ (album->view()->getFrame(), ui::Rect (0, 0, 667, 331));
    screen.advance (1.0);
    EXPECT_EQ (album->view()->getFrame(), ui::Rect (0, 0, 667, 331));
    EXPECT_EQ (nav->titleLabel->getText(), "Album");
}
