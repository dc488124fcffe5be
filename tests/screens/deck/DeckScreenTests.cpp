#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/Palette.h"

#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

using deck::JogMainViewController;

namespace
{
// Records whether the layout values existed when it was first laid out.
class LayoutProbe : public ui::View
{
public:
    void layoutSubviews() override
    {
        ++layouts;
        sawValues = shell::SizeCompatibility::geometry().isLaidOut();
        frameWhenLaidOut = shell::SizeCompatibility::RectMake_XY (0.0f, 0.0f, 667.0f, 375.0f, { 667.0, 375.0 }, true, true);
    }
    int layouts = 0;
    bool sawValues = false;
    ui::Rect frameWhenLaidOut;
};

std::shared_ptr<ui::Window> deckScreenWindow (double width, double height)
{
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0.0, 0.0, width, height }, 1.0);
    auto window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, width, height));
    window->setRootViewController (JogMainViewController::sharedInstance());
    return window;
}
} // namespace

TEST (DeckScreen, ThereIsOneDeckScreen)
{
    EXPECT_EQ (JogMainViewController::sharedInstance(), JogMainViewController::sharedInstance());
    auto screen = JogMainViewController::sharedInstance();
    for (const std::int64_t type : { 0, 1, 2, 4 })
    {
        screen->ConnectDeviceType_ = type;
        EXPECT_FALSE (JogMainViewController::connectFennick()) << type;
    }
    screen->ConnectDeviceType_ = 3;
    EXPECT_TRUE (JogMainViewController::connectFennick());
    screen->ConnectDeviceType_ = 0;
}

TEST (DeckScreen, BeatsAreHandedOutAndTakenAsCopies)
{
    auto screen = JogMainViewController::sharedInstance();
    std::vector<std::uint64_t> entries { 1 | (12000u << 16) | (std::uint64_t (500) << 32), 2 | (12000u << 16) | (std::uint64_t (1000) << 32) };
    screen->setBeats1_ (entries);
    entries.push_back (3);
    EXPECT_EQ (screen->beats1_().size(), 2u);
    auto copy = screen->beats1_();
    copy[0] = 0;
    EXPECT_NE (screen->beats1_()[0], 0u);
    EXPECT_TRUE (screen->beats2_().empty());
    EXPECT_EQ (screen->coverArtColor1_, shell::Palette::deck1);
    EXPECT_EQ (screen->coverArtColor2_, shell::Palette::deck2);
}

TEST (DeckScreen, NoViewIsLaidOutBeforeTheLayoutValuesExist)
{
    shell::SizeCompatibility::useGeometry (nullptr);
    auto window = deckScreenWindow (1334.0, 750.0);
    auto screen = JogMainViewController::sharedInstance();
    screen->setSafeAreaInsets (0.0, 0.0, 0.0, 0.0);
    auto probe = std::make_shared<LayoutProbe>();
    screen->getView()->addSubview (probe);
    window->layoutIfNeeded();

    EXPECT_GE (probe->layouts, 1);
    EXPECT_TRUE (probe->sawValues);
    EXPECT_EQ (probe->frameWhenLaidOut, ui::Rect (0.0, 0.0, 1334.0, 750.0));
    const auto& g = screen->geometry();
    EXPECT_EQ (g.screenSize, (ui::Size { 1334.0, 750.0 }));
    EXPECT_NEAR (g.mainScreenWidth, 1333.3333333, 1e-6);
    EXPECT_EQ (g.mainScreenHeight, 750.0);
    EXPECT_FALSE (g.safeArea);
    EXPECT_NEAR (screen->m_Jwidth, 450.0f, 1e-3f);
    probe->removeFromSuperview();
    const auto image = window->snapshot();
    for (const int x : { 5, 667, 1000, 1329 })
        EXPECT_EQ (image.getPixelAt (x, 375).withAlpha ((std::uint8_t) 255), shell::Palette::grey15) << x;
}

TEST (DeckScreen, SafeAreaInsetsShrinkTheDeckAreaAndAreFilledBlack)
{
    auto window = deckScreenWindow (1624.0, 750.0);
    auto screen = JogMainViewController::sharedInstance();
    screen->setSafeAreaInsets (0.0, 88.0, 42.0, 88.0);
    window->layoutIfNeeded();
    const auto& g = screen->geometry();
    EXPECT_TRUE (g.safeArea);
    EXPECT_EQ (g.screenSize, (ui::Size { 1448.0, 708.0 }));
    EXPECT_NEAR (g.mainScreenWidth, 708.0 * 16.0 / 9.0, 1e-9); // the 16:9 box of a wider area
    EXPECT_EQ (g.mainScreenHeight, 708.0);
    const auto image = window->snapshot();
    EXPECT_EQ (image.getPixelAt (40, 300).getRed(), 0);      // the left inset
    EXPECT_EQ (image.getPixelAt (800, 300).getRed(), 15);    // the deck screen's background
    EXPECT_EQ (image.getPixelAt (1600, 300).getGreen(), 0);  // the right inset
    screen->setSafeAreaInsets (0.0, 0.0, 0.0, 0.0);
}

TEST (DeckScreen, LaterLayoutPassesKeepTheWholeWindow)
{
    // Landscape sizes and a portrait one (laid out as landscape, nothing rotates).
    for (const auto size : { ui::Size { 1000.0, 600.0 }, ui::Size { 1334.0, 750.0 }, ui::Size { 800.0, 1200.0 } })
    {
        SCOPED_TRACE (juce::String (size.width) + " x " + juce::String (size.height));
        auto window = deckScreenWindow (size.width, size.height);
        auto screen = JogMainViewController::sharedInstance();
        screen->setSafeAreaInsets (0.0, 0.0, 0.0, 0.0);
        for (int pass = 0; pass < 3; ++pass)
        {
            screen->getView()->setNeedsLayout();
            window->setNeedsLayout();
            const auto image = window->snapshot();
            EXPECT_EQ (screen->getView()->getFrame(), window->getBounds()) << pass;
            EXPECT_EQ (screen->geometry().screenSize,
                       (ui::Size { std::max (size.width, size.height), std::min (size.width, size.height) }));
            for (const double x : { 2.0, size.width * 0.5, size.width * 0.8, size.width - 2.0 })
                for (const double y : { 2.0, size.height - 2.0 })
                    EXPECT_EQ (image.getPixelAt ((int) x, (int) y).withAlpha ((std::uint8_t) 255), shell::Palette::grey15)
                        << "pass " << pass << " at " << x << ", " << y;
        }
        window->setRootViewController (nullptr);
    }
}
