// The guides' dimming (drawn and read back) and the search for named
// controls on the deck screen, with panels the tests place on the screen.

#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/HorizontalWaveView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/shell/CellOverlay.h"
#include "Source/screens/shell/CommonDefinition.h"
#include "Source/screens/shell/UIImageQLVEX.h"

#include <gtest/gtest.h>

using deck::JogMainViewController;
using deck::PerformanceHeaderView;
using shell::CommonDefinition;

namespace
{
const auto kWhite = juce::Colours::white;
// White under the dimming colour: 255 × 0.08 + 20 × 0.92.
const int kDimmed = (int) std::lround (255.0 * 0.08 + 20.0 * 0.92);

// A screen's own panel (the search looks into views of classes of their own).
class Panel : public ui::View
{
public:
    using ui::View::View;
    juce::String typeName() const override { return "TestPanel"; }
};

// The identifier is what the search matches; the frame is relative to whichever view the result is
// added to.
std::shared_ptr<ui::View> named (const juce::String& name, ui::Rect frame)
{
    auto v = std::make_shared<ui::View> (frame);
    v->identifier = name;
    return v;
}

// A white 200 × 100 screen with the overlay to dim over it.
struct DimScene
{
    DimScene()
    {
        screen->setBackgroundColour (kWhite);
        screen->addSubview (overlay);
    }
    // Renders the whole tree at scale 1, so a point is a pixel. One channel is enough because
    // white and the dimming colour are both neutral greys.
    int grey (int x, int y) const
    {
        const auto image = ui::renderImage ({ 200.0, 100.0 }, 1.0, true, [this] (juce::Graphics& g) { screen->paintTree (g); });
        return image.getPixelAt (x, y).getRed();
    }
    std::shared_ptr<ui::View> screen = std::make_shared<ui::View> (ui::Rect (0, 0, 200, 100));
    std::shared_ptr<ui::View> overlay = std::make_shared<ui::View> (ui::Rect (0, 0, 200, 100));
    CommonDefinition definition;
};

struct DeckScreen
{
    // The manual clock stops time from passing by itself, and the fixed 1334 × 750 screen keeps
    // the expected rectangles independent of the machine.
    DeckScreen()
    {
        ui::Clock::shared().setManual (true);
        ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 1.0);
        window->setRootViewController (s);
        window->makeKey();
        window->layoutIfNeeded();
    }
    // The deck screen is a shared instance that outlives the test, so added panels, performance
    // lists and the display mode are undone here; otherwise the next search could find this test's
    // controls.
    ~DeckScreen()
    {
        for (auto& v : added)
            v->removeFromSuperview();
        s->PerformanceViewDisp1_ = s->PerformanceViewDisp2_ = false;
        s->PerformanceViewArray1_.clear();
        s->PerformanceViewArray2_.clear();
        s->DisplayMode_ = 0;
    }
    // Adds directly to the deck screen's view, so the frame is in screen coordinates, and
    // remembers the view for removal. Views nested inside it leave together with it.
    template <typename V>
    std::shared_ptr<V> add (std::shared_ptr<V> v)
    {
        s->getView()->addSubview (v);
        added.push_back (v);
        return v;
    }
    std::shared_ptr<JogMainViewController> s = JogMainViewController::sharedInstance();
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window> (ui::Rect (0.0, 0.0, 1334.0, 750.0));
    std::vector<std::shared_ptr<ui::View>> added;
};
} // namespace

TEST (CommonDefinition, RectanglesGoToTextAndBack)
{
    const ui::Rect r { 12.5, -4, 100, 28 };
    // Whole numbers are written without decimals, while 12.5 keeps its fraction.
    EXPECT_EQ (CommonDefinition::stringFromRect (r), "{{12.5, -4}, {100, 28}}");
    EXPECT_EQ (CommonDefinition::rectFromString (CommonDefinition::stringFromRect (r)), r);
    // Unreadable text gives the zero rectangle, not an error.
    EXPECT_EQ (CommonDefinition::rectFromString ("nonsense"), ui::Rect());
}

TEST (CommonDefinition, CutOutsStayClearUnderTheEvenOddRule)
{
    struct Case
    {
        const char* what;
        juce::StringArray positions;
        std::vector<std::pair<ui::Point, bool>> clearAt; // point, expected clear
    };
    // Under the even-odd rule the full area counts once and each cut-out covering a point adds
    // one; an odd total is dark. (30, 25) lies in one cut-out, total 2, clear. (65, 45) lies in
    // both, total 3, dark again.
    const Case cases[] = {
        { "empty list", {}, { { { 5, 5 }, false }, { { 100, 50 }, false }, { { 195, 95 }, false } } },
        { "one cut-out", { "{{20, 20}, {40, 30}}" }, { { { 40, 35 }, true }, { { 10, 10 }, false }, { { 70, 35 }, false } } },
        { "overlapping cut-outs",
          { "{{20, 20}, {60, 40}}", "{{50, 30}, {60, 40}}" },
          { { { 30, 25 }, true }, { { 65, 45 }, false }, { { 100, 65 }, true }, { { 150, 80 }, false } } },
    };
    for (const auto& c : cases)
    {
        // A new scene for each case, so no layer from the previous one is left to darken the
        // result.
        DimScene scene;
        scene.overlay->setBackgroundColour (juce::Colours::red); // the dimming clears it
        scene.definition.dimViewWithPosition (c.positions, *scene.overlay);
        // The expected dark value is 20.4 + 18.4 = 38.8, rounded to 39; the tolerance of 1 allows
        // for rounding while blending.
        for (const auto& [p, clear] : c.clearAt)
            EXPECT_NEAR (scene.grey ((int) p.x, (int) p.y), clear ? 255 : kDimmed, 1) << c.what << " at " << p.x << ", " << p.y;
    }
}

TEST (CommonDefinition, RemovingLeavesItEvenlyDarkAndANewDimmingShowsItsCutOuts)
{
    DimScene scene;
    scene.definition.dimViewWithPosition ({ "{{20, 20}, {40, 30}}" }, *scene.overlay);
    ASSERT_EQ (scene.grey (40, 35), 255);
    // Removing takes the cut-outs away but not the darkness: the former hole at (40, 35) has to
    // match the rest of the screen.
    scene.definition.removeLayer (*scene.overlay);
    for (const auto& p : { ui::Point (40, 35), ui::Point (5, 5), ui::Point (150, 80) })
        EXPECT_NEAR (scene.grey ((int) p.x, (int) p.y), kDimmed, 1);
    EXPECT_EQ (scene.overlay->borderWidth, 0.0);

    // The even darkness left by the removal has to give way here. If it stayed underneath, the new
    // hole wouldn't reach 255, and (40, 35) would be dimmed twice, to about 22 instead of 39.
    scene.definition.dimViewWithPosition ({ "{{100, 50}, {40, 30}}" }, *scene.overlay);
    EXPECT_EQ (scene.grey (120, 65), 255);
    EXPECT_NEAR (scene.grey (40, 35), kDimmed, 1);
}

TEST (CommonDefinition, TheGuidesOwnViewsStayAboveTheDimming)
{
    DimScene scene;
    auto balloon = std::make_shared<ui::View> (ui::Rect (150, 10, 20, 20));
    balloon->setBackgroundColour (juce::Colours::blue);
    // Added before the dimming on purpose: a layer simply appended afterwards would cover the
    // balloon.
    scene.overlay->addSubview (balloon);
    scene.definition.dimViewWithPosition ({}, *scene.overlay);
    const auto image = ui::renderImage ({ 200.0, 100.0 }, 1.0, true, [&] (juce::Graphics& g) { scene.screen->paintTree (g); });
    EXPECT_EQ (image.getPixelAt (160, 20), juce::Colours::blue);
    // The first subview is the backmost one, so the layer is painted before the guide's own views.
    EXPECT_EQ (scene.overlay->subviews().front(), scene.definition.bgLayer);
}

TEST (CommonDefinition, AHiddenMatchOrAHiddenContainerGivesTheZeroRectangle)
{
    DeckScreen d;
    // A plain control of a panel (found in the panel, offset by its origin).
    auto panel = d.add (std::make_shared<Panel> (ui::Rect (100, 200, 300, 100)));
    auto knob = named ("GuideKnob", { 10, 20, 30, 40 });
    panel->addSubview (knob);
    // The panel's origin is added to the control's: 100 + 10 and 200 + 20.
    EXPECT_EQ (CommonDefinition::getRectTargetSearch ("GuideKnob"), ui::Rect (110, 220, 30, 40));
    knob->setHidden (true);
    // A hidden control gives the same zero rectangle as an unknown name, so a caller can't tell
    // the two apart.
    EXPECT_EQ (CommonDefinition::getRectTargetSearch ("GuideKnob"), ui::Rect());
    EXPECT_EQ (CommonDefinition::getRectTargetSearch ("NoSuchControl"), ui::Rect());

    // A control on a waveform layout's zoom-button plate: hidden with its plate.
    d.s->createWaveViews();
    auto& wave = *d.s->zoomWaves.HorizontalWaveView_;
    // The plate sits inside the waveform view, so the expected position adds both origins to the
    // button's own.
    auto& plate = *wave.ZoomViewBtnBack_[0];
    plate.addSubview (named ("GuidePlateButton", { 2, 3, 20, 10 }));
    // The waveform view and the plate are both shown first, so that hiding the plate afterwards is
    // the only change that can turn the result to zero.
    wave.setHidden (false);
    plate.setHidden (false);
    d.s->DisplayMode_ = 1;
    EXPECT_EQ (CommonDefinition::getRectTargetSearch ("GuidePlateButton"),
               ui::Rect (2, 3, 20, 10).translated (plate.x() + wave.x(), plate.y() + wave.y()));
    plate.setHidden (true);
    EXPECT_EQ (CommonDefinition::getRectTargetSearch ("GuidePlateButton"), ui::Rect());
    // This view belongs to the shared deck screen and isn't among those the DeckScreen destructor
    // resets, so it is hidden again here.
    wave.setHidden (true);
}

TEST (CommonDefinition, BothDecksOnOnePanelReportDeck2sControlAtDeck1sPlace)
{
    DeckScreen d;
    auto h1 = d.add (std::make_shared<PerformanceHeaderView> (ui::Rect (0, 500, 600, 200)));
    auto h2 = d.add (std::make_shared<PerformanceHeaderView> (ui::Rect (700, 500, 600, 200)));
    d.s->PerformanceViewArray1_ = { h1 };
    d.s->PerformanceViewArray2_ = { h2 };
    d.s->PerformanceViewDisp1_ = d.s->PerformanceViewDisp2_ = true;
    // Only deck 2 gets the control, so a result at deck 1's place can't come from a control found
    // there.
    auto pads2 = std::make_shared<Panel> (ui::Rect (10, 40, 500, 120));
    h2->addSubview (pads2);
    pads2->addSubview (named ("HotCue__5", { 200, 0, 60, 60 }));
    // The offsets of pad panel and header add up: deck 1 gives (210, 540), deck 2 gives (910,
    // 540). The headers differ only in x, so x alone tells which one was used.
    const auto atDeck1 = ui::Rect (200, 0, 60, 60).translated (10 + 0, 40 + 500);
    const auto atDeck2 = ui::Rect (200, 0, 60, 60).translated (10 + 700, 40 + 500);

    struct Case
    {
        int panel1, panel2;
        bool open1, open2;
        ui::Rect expected;
    };
    // The position moves to deck 1 only when both headers select the same panel and neither
    // pull-down is open. Different panels, or one open list on either deck, leave the control at
    // deck 2's own place.
    for (const auto& c : { Case { 1, 1, false, false, atDeck1 }, Case { 0, 1, false, false, atDeck2 },
                           Case { 1, 1, false, true, atDeck2 }, Case { 1, 1, true, false, atDeck2 } })
    {
        // The state is set directly on the headers, which are used again for every case, so all
        // four fields are written each round.
        h1->SelectPerformance_ = c.panel1;
        h2->SelectPerformance_ = c.panel2;
        h1->PullDwonListOpen_ = c.open1;
        h2->PullDwonListOpen_ = c.open2;
        EXPECT_EQ (CommonDefinition::getRectTargetSearch ("HotCue__5"), c.expected)
            << c.panel1 << " " << c.panel2 << " " << c.open1 << " " << c.open2;
    }
}

TEST (CommonDefinition, PerformancePanelTwoIsLookedUpAsPerformP_2)
{
    DeckScreen d;
    auto h1 = d.add (std::make_shared<PerformanceHeaderView> (ui::Rect (0, 500, 600, 200)));
    d.s->PerformanceViewArray1_ = { h1 };
    d.s->PerformanceViewDisp1_ = true;
    auto list = std::make_shared<Panel> (ui::Rect (0, 0, 600, 40));
    h1->addSubview (list);
    // The name searched for is the prefix, an underscore and the panel number. The list starts at
    // the header's origin, so the row ends up at (0 + 150, 500 + 0).
    list->addSubview (named ("PerformP_2", { 150, 0, 75, 40 }));
    // A panel's row of the pull-down is reported only while it is open.
    EXPECT_EQ (CommonDefinition::getPerformancePanelRect (2), ui::Rect());
    // Nothing but this flag changes between the zero result and the found one.
    h1->PullDwonListOpen_ = true;
    EXPECT_EQ (CommonDefinition::getPerformancePanelRect (2), ui::Rect (150, 500, 75, 40));
    EXPECT_EQ (CommonDefinition::getTargetKeyTagRect ("PerformP", 2), CommonDefinition::getPerformancePanelRect (2));
    // The list is open here, so zero means that no row of that name exists.
    EXPECT_EQ (CommonDefinition::getPerformancePanelRect (3), ui::Rect());
}

TEST (UIImageQLVEX, NamesResizingAndTheDisabledCopy)
{
    ui::Screen::setMain ({ 0.0, 0.0, 1334.0, 750.0 }, 2.0);
    // An empty or unknown name gives a null image, which callers can test for.
    EXPECT_TRUE (shell::UIImageQLVEX::checkImageName ({}).isNull());
    EXPECT_TRUE (shell::UIImageQLVEX::checkImageName ("no such image").isNull());
    EXPECT_TRUE (shell::UIImageQLVEX::createDisableImage ("no such image").isNull());

    // Drawn by a callback that fills whatever area it is given, so it can be rendered at another
    // size.
    const ui::Image red ({ 4.0, 4.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour (juce::Colours::red);
        g.fillRect (area);
    });
    const auto resized = shell::UIImageQLVEX::resizeImageToWidth (red, 10.0, 6.0);
    EXPECT_EQ (resized.size(), (ui::Size { 10.0, 6.0 }));
    // (9, 5) is the last pixel of the 10 × 6 result, so the drawing has to cover the whole new
    // size and not just the original 4 × 4.
    EXPECT_EQ (resized.rasterize (1.0).getPixelAt (9, 5), juce::Colours::red);

    // Registered because the disabled copy is made from a name, not from an image object.
    ui::Image::registerNamed ("guide-test-red", { 4.0, 4.0 }, [] (juce::Graphics& g, juce::Rectangle<float> area) {
        g.setColour (juce::Colours::red);
        g.fillRect (area);
    });
    const auto disabled = shell::UIImageQLVEX::createDisableImage ("guide-test-red");
    // 4 points at scale 2 make 8 pixels.
    const auto pixels = disabled.rasterize (2.0);
    EXPECT_EQ (pixels.getWidth(), 8);
    // 0.3 can't be held exactly in 8 bits (0.3 × 255 = 76.5), hence the tolerance.
    EXPECT_NEAR (pixels.getPixelAt (3, 3).getFloatAlpha(), 0.3f, 0.01f);
}

TEST (CellOverlay, SelectionAndDisabledMarksStartHiddenAndTakeNoTouches)
{
    const shell::SelectionOverlay selection;
    const shell::DisableOverlay disabled ({ 0, 0, 320, 44 });
    EXPECT_EQ (selection.getBackgroundColour(), juce::Colours::white.withAlpha (0.15f));
    EXPECT_EQ (disabled.getBackgroundColour(), juce::Colours::black.withAlpha (0.4f));
    // Made without a frame, the selection mark is empty until its owner sizes it; the disabled
    // mark takes its frame at construction.
    EXPECT_EQ (selection.getFrame(), ui::Rect());
    EXPECT_EQ (disabled.getFrame(), ui::Rect (0, 0, 320, 44));
    // The casts give both list entries one pointer type, which the braced list needs.
    for (const ui::View* v : { (const ui::View*) &selection, (const ui::View*) &disabled })
    {
        EXPECT_TRUE (v->isHidden());
        EXPECT_FALSE (v->userInteractionEnabled);
    }
}
