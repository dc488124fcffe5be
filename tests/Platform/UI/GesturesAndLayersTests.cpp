#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/TextField.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/TreeDump.h"

#include <gtest/gtest.h>

using ui::GestureRecognizer;
using ui::Point;
using ui::Rect;

namespace
{
std::shared_ptr<ui::View> addView (testkit::HeadlessScreen& screen, Rect frame, const juce::String& identifier)
{
    auto view = std::make_shared<ui::View> (frame);
    view->identifier = identifier;
    screen.rootView().addSubview (view);
    return view;
}
} // namespace

TEST (Gestures, TapPanAndSwipeRecognizeTheirStrokes)
{
    struct Case
    {
        const char* name;
        Point from, to;
        bool tap, pan, swipeRight, swipeUp;
    };
    const Case cases[] = {
        { "still", { 100, 100 }, { 100, 100 }, true, false, false, false },
        { "small wobble", { 100, 100 }, { 106, 104 }, true, false, false, false },
        { "drag right", { 50, 100 }, { 150, 110 }, false, true, true, false },
        { "drag up", { 100, 180 }, { 105, 60 }, false, true, false, true },
        { "diagonal", { 50, 180 }, { 150, 80 }, false, true, false, false },
    };
    for (auto& c : cases)
    {
        testkit::HeadlessScreen screen (300, 200);
        auto pad = addView (screen, { 0, 0, 300, 200 }, "pad");
        int taps = 0, pans = 0, rights = 0, ups = 0;
        Point translation;
        auto tap = std::make_shared<ui::TapGestureRecognizer> ([&] (GestureRecognizer&) { ++taps; });
        auto pan = std::make_shared<ui::PanGestureRecognizer> ([&] (GestureRecognizer& g)
        {
            if (g.getState() == GestureRecognizer::State::ended)
            {
                ++pans;
                translation = static_cast<ui::PanGestureRecognizer&> (g).translationIn (pad.get());
            }
        });
        auto right = std::make_shared<ui::SwipeGestureRecognizer> ([&] (GestureRecognizer&) { ++rights; });
        auto up = std::make_shared<ui::SwipeGestureRecognizer> ([&] (GestureRecognizer&) { ++ups; });
        up->direction = ui::SwipeGestureRecognizer::up;
        for (auto& r : std::vector<std::shared_ptr<GestureRecognizer>> { tap, pan, right, up })
            pad->addGestureRecognizer (r);

        screen.drag (c.from, c.to, 5);
        EXPECT_EQ (taps, c.tap ? 1 : 0) << c.name;
        EXPECT_EQ (pans, c.pan ? 1 : 0) << c.name;
        EXPECT_EQ (rights, c.swipeRight ? 1 : 0) << c.name;
        EXPECT_EQ (ups, c.swipeUp ? 1 : 0) << c.name;
        if (c.pan)
        {
            EXPECT_EQ (translation, c.to - c.from) << c.name;
        }
    }
}

TEST (Gestures, ARecognizedPanCancelsTheTouchInItsView)
{
    testkit::HeadlessScreen screen (300, 200);
    auto parent = addView (screen, { 0, 0, 300, 200 }, "parent");
    auto slider = std::make_shared<ui::Slider> (Rect (50, 80, 200, 31));
    parent->addSubview (slider);
    int cancels = 0;
    slider->addTarget (ui::Control::touchCancel, [&] (ui::Control&, ui::Control::Event) { ++cancels; });
    parent->addGestureRecognizer (std::make_shared<ui::PanGestureRecognizer>());

    screen.drag ({ 60, 95 }, { 160, 95 });
    EXPECT_EQ (cancels, 1);
    EXPECT_FALSE (slider->isHighlighted());
}

namespace
{
struct Rows : ui::TableView::DataSource
{
    int numberOfRows (ui::TableView&, int) override { return 100; }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override
    {
        auto cell = table.dequeueReusableCell ("row");
        cell->textLabel->setText ("Track " + juce::String (path.row));
        ++made;
        return cell;
    }
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override { selected.push_back (path.row); }
    int made = 0;
    std::vector<int> selected;
};
} // namespace

TEST (Tables, OnlyVisibleRowsHaveCellsAndATapSelects)
{
    testkit::HeadlessScreen screen (320, 480);
    Rows rows;
    auto table = std::make_shared<ui::TableView> (Rect (0, 0, 320, 440));
    table->identifier = "tracks";
    table->dataSource = &rows;
    screen.rootView().addSubview (table);
    table->reloadData();
    screen.window().layoutIfNeeded();

    EXPECT_EQ (table->contentHeight(), 4400.0);
    EXPECT_EQ (rows.made, 10);
    ASSERT_NE (table->cellForRow ({ 0, 3 }), nullptr);
    EXPECT_EQ (table->cellForRow ({ 0, 3 })->textLabel->getText(), "Track 3");
    EXPECT_EQ (table->cellForRow ({ 0, 12 }), nullptr);

    screen.tapAt ({ 100, 3 * 44 + 20 });
    EXPECT_EQ (rows.selected, std::vector<int> { 3 });
    EXPECT_TRUE (table->cellForRow ({ 0, 3 })->isSelected());

    // A drag up by 440 points scrolls ten rows; cells are reused.
    screen.drag ({ 100, 430 }, { 100, -10 }, 20);
    screen.window().layoutIfNeeded();
    EXPECT_EQ (table->contentOffset(), 440.0);
    ASSERT_NE (table->cellForRow ({ 0, 12 }), nullptr);
    EXPECT_EQ (table->cellForRow ({ 0, 12 })->textLabel->getText(), "Track 12");
    EXPECT_EQ (table->cellForRow ({ 0, 3 }), nullptr);
    EXPECT_EQ (rows.selected.size(), 1u);

    // Scrolling stops at the end of the content.
    table->setContentOffset (1.0e6);
    EXPECT_EQ (table->contentOffset(), 4400.0 - 440.0);
}

TEST (Controls, SwitchesAndTextFields)
{
    testkit::HeadlessScreen screen (400, 200);
    auto toggle = std::make_shared<ui::Switch> (Rect (10, 10, 51, 31));
    toggle->identifier = "toggle";
    auto field = std::make_shared<ui::TextField> (Rect (10, 60, 200, 30));
    field->identifier = "name";
    field->placeholder = "Name";
    screen.rootView().addSubview (toggle);
    screen.rootView().addSubview (field);

    int changes = 0, edits = 0, returns = 0;
    toggle->addTarget (ui::Control::valueChanged, [&] (ui::Control&, ui::Control::Event) { ++changes; });
    field->addTarget (ui::Control::editingChanged, [&] (ui::Control&, ui::Control::Event) { ++edits; });
    field->addTarget (ui::Control::editingDidEndOnExit, [&] (ui::Control&, ui::Control::Event) { ++returns; });

    screen.tap ("toggle");
    EXPECT_TRUE (toggle->isOn());
    screen.tap ("toggle");
    EXPECT_FALSE (toggle->isOn());
    EXPECT_EQ (changes, 2);

    field->insertText ("x"); // not editing yet
    EXPECT_EQ (field->getText(), "");
    screen.tap ("name");
    EXPECT_EQ (ui::TextField::editingField(), field.get());
    field->insertText ("Deck");
    field->insertText ("s");
    field->deleteBackward();
    field->returnKey();
    EXPECT_EQ (field->getText(), "Deck");
    EXPECT_EQ (edits, 3);
    EXPECT_EQ (returns, 1);
    EXPECT_EQ (ui::TextField::editingField(), nullptr);
}

TEST (Controllers, APopoverSitsBesideItsSourceAndATapOutsideDismissesIt)
{
    testkit::HeadlessScreen screen (667, 375);
    auto source = addView (screen, { 300, 100, 60, 30 }, "source");
    auto popover = std::make_shared<ui::ViewController>();
    popover->presentationStyle = ui::ViewController::PresentationStyle::popover;
    popover->preferredContentSize = { 200, 120 };
    popover->popoverSourceView = source.get();
    popover->view()->identifier = "popover";

    bool shown = false;
    screen.root().present (popover, true, [&] { shown = true; });
    EXPECT_FALSE (shown);
    screen.advance (0.3);
    EXPECT_TRUE (shown);
    EXPECT_EQ (popover->getView()->getFrame(), Rect (230, 138, 200, 120));

    screen.tapAt ({ 50, 50 });
    screen.advance (0.3);
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
    EXPECT_EQ (screen.window().viewWithIdentifier ("popover"), nullptr);
}

TEST (Layers, GradientsEvenOddShapesMasksAndImageContexts)
{
    testkit::HeadlessScreen screen (300, 100);

    auto gradient = std::make_shared<ui::GradientView> (Rect (0, 0, 100, 100));
    gradient->colours = { juce::Colours::red, juce::Colours::blue };
    gradient->startPoint = { 0.0, 0.5 };
    gradient->endPoint = { 1.0, 0.5 };
    screen.rootView().addSubview (gradient);

    auto ring = std::make_shared<ui::ShapeView> (Rect (100, 0, 100, 100));
    ring->path.addEllipse (10, 10, 80, 80);
    ring->path.addEllipse (30, 30, 40, 40);
    ring->evenOdd = true;
    ring->fillColour = juce::Colours::white;
    screen.rootView().addSubview (ring);

    auto masked = std::make_shared<ui::View> (Rect (200, 0, 100, 100));
    masked->setBackgroundColour (juce::Colours::yellow);
    auto mask = std::make_shared<ui::ShapeView> (Rect (0, 0, 100, 100));
    mask->path.addRectangle (0, 0, 50, 100);
    masked->setMask (mask);
    screen.rootView().addSubview (masked);

    const auto image = screen.render();
    EXPECT_GT (image.getPixelAt (2, 50).getRed(), 240);
    EXPECT_GT (image.getPixelAt (97, 50).getBlue(), 240);
    EXPECT_EQ (image.getPixelAt (120, 50), juce::Colour (0xffffffff)); // in the ring
    EXPECT_EQ (image.getPixelAt (150, 50).getAlpha(), 0);             // the even-odd hole
    EXPECT_EQ (image.getPixelAt (225, 50), juce::Colour (0xffffff00));
    EXPECT_EQ (image.getPixelAt (275, 50).getAlpha(), 0);

    // An image context drawn at scale 2 reads back in pixels.
    const auto drawn = ui::renderImage ({ 10, 5 }, 2.0, false, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::green);
        g.fillRect (0, 0, 5, 5);
    });
    EXPECT_EQ (drawn.getWidth(), 20);
    EXPECT_EQ (drawn.getHeight(), 10);
    EXPECT_EQ (drawn.getPixelAt (9, 9), juce::Colour (0xff008000));
    EXPECT_EQ (drawn.getPixelAt (10, 0).getAlpha(), 0);

    // Named images are the project's own recipes, drawn at any scale.
    const auto play = ui::Image::named ("btn_play");
    ASSERT_FALSE (play.isNull());
    EXPECT_TRUE (ui::Image::named ("no such image").isNull());
    EXPECT_EQ (play.rasterize (3.0).getWidth(), 120);
}

TEST (TreeDumps, ListEveryViewWithItsState)
{
    testkit::HeadlessScreen screen (200, 100);
    auto slider = std::make_shared<ui::Slider> (Rect (10, 10, 100.5, 31));
    slider->identifier = "gain";
    slider->tag = 7;
    slider->setValue (0.25);
    slider->setAlpha (0.5);
    screen.rootView().addSubview (slider);
    auto hidden = addView (screen, { 0, 0, 5, 5 }, "spacer");
    hidden->setHidden (true);
    EXPECT_EQ (screen.dump(), "Window (0, 0, 200 x 100)\n"
                              "  View (0, 0, 200 x 100)\n"
                              "    Slider #gain tag 7 (10, 10, 100.50 x 31) value 0.25 alpha 0.50\n"
                              "    View #spacer (0, 0, 5 x 5) hidden\n");
}
