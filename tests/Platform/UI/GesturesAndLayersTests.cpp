/*
 * Builds small view trees on a headless screen, feeds them taps, drags and wheel turns, and checks
 * what the gestures, tables, text views, controls, popovers and layers make of them. A test hangs
 * its views under the screen's root view, sends the input, then reads counters filled by
 * callbacks, the views' own state, rendered pixels or a text dump of the tree. Where time matters,
 * the test moves it on with the screen's advance. The table tests take their rows from small data
 * sources whose counts can change between reloads, and run the layout before they look up cells.
 */
#include "Source/Platform/UI/GestureRecognizer.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"
#include "Source/Platform/UI/TableView.h"
#include "Source/Platform/UI/TextField.h"
#include "Source/Platform/UI/TextView.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/TreeDump.h"

#include <gtest/gtest.h>

#include <algorithm>

using ui::GestureRecognizer;
using ui::Point;
using ui::Rect;

namespace
{
// The root view and the caller share ownership, so a test can go on using the view after adding
// it. The frame is in the root view's coordinates.
std::shared_ptr<ui::View> addView (testkit::HeadlessScreen& screen, Rect frame, const juce::String& identifier)
{
    auto view = std::make_shared<ui::View> (frame);
    view->identifier = identifier;
    screen.rootView().addSubview (view);
    return view;
}
} // namespace

// Four recognizers on one view judge the same stroke independently, so one stroke may satisfy
// several: the drag to the right is both a pan and a swipe.
TEST (Gestures, TapPanAndSwipeRecognizeTheirStrokes)
{
    struct Case
    {
        const char* name;
        Point from, to;
        bool tap, pan, swipeRight, swipeUp;
    };
    // y grows downwards, so going from 180 to 60 is a stroke up. The wobble moves about 7 points
    // and still counts as a tap. The diagonal goes 100 points along both axes, so neither
    // direction prevails and no swipe is recognized, though the pan is.
    const Case cases[] = {
        { "still", { 100, 100 }, { 100, 100 }, true, false, false, false },
        { "small wobble", { 100, 100 }, { 106, 104 }, true, false, false, false },
        { "drag right", { 50, 100 }, { 150, 110 }, false, true, true, false },
        { "drag up", { 100, 180 }, { 105, 60 }, false, true, false, true },
        { "diagonal", { 50, 180 }, { 150, 80 }, false, true, false, false },
    };
    for (auto& c : cases)
    {
        // A new screen, pad and set of recognizers for each case, so no touch state or count
        // carries over from the stroke before.
        testkit::HeadlessScreen screen (300, 200);
        auto pad = addView (screen, { 0, 0, 300, 200 }, "pad");
        int taps = 0, pans = 0, rights = 0, ups = 0;
        Point translation;
        auto tap = std::make_shared<ui::TapGestureRecognizer> ([&] (GestureRecognizer&) { ++taps; });
        auto pan = std::make_shared<ui::PanGestureRecognizer> ([&] (GestureRecognizer& g)
        {
            // Counting the end alone gives one per stroke, whatever other states the handler is
            // called with on the way.
            if (g.getState() == GestureRecognizer::State::ended)
            {
                ++pans;
                // The cast holds because this handler is given to a pan recognizer and to no other
                // kind. The translation is read here, at the end, when it covers the whole stroke.
                translation = static_cast<ui::PanGestureRecognizer&> (g).translationIn (pad.get());
            }
        });
        // No direction is set here, so this one also checks that a swipe recognizer looks for
        // strokes to the right by default.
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
            // The full distance is expected, including the part covered before the pan was
            // recognized: (100, 10) for the drag right.
            EXPECT_EQ (translation, c.to - c.from) << c.name;
        }
    }
}

// Both limits are tested from either side: a pause of 0.1 seconds passes and 0.5 fails, a distance
// of about 4 points passes and 60 fails.
TEST (Gestures, ADoubleTapNeedsTwoQuickTapsNearEachOther)
{
    struct Case
    {
        const char* name;
        double pause;  // seconds between the first lift and the second touch
        Point second;  // where the second tap lands (the first is at 100, 100)
        int taps;      // taps made
        int recognized;
    };
    // Four quick taps make two double taps, not three: the second tap completes the first pair and
    // can't also open another one with the third.
    const Case cases[] = {
        { "two quick taps", 0.1, { 104, 102 }, 2, 1 },
        { "one tap", 0.1, { 100, 100 }, 1, 0 },
        { "too slow", 0.5, { 100, 100 }, 2, 0 },
        { "too far apart", 0.1, { 160, 100 }, 2, 0 },
        { "four quick taps", 0.1, { 100, 100 }, 4, 2 },
    };
    for (auto& c : cases)
    {
        testkit::HeadlessScreen screen (300, 200);
        auto pad = addView (screen, { 0, 0, 300, 200 }, "pad");
        int recognized = 0;
        auto twice = std::make_shared<ui::TapGestureRecognizer> ([&] (GestureRecognizer&) { ++recognized; });
        twice->numberOfTapsRequired = 2;
        pad->addGestureRecognizer (twice);
        for (int i = 0; i < c.taps; ++i)
        {
            // The pause goes between taps, so the first comes at once and a case of one tap never
            // waits.
            if (i > 0)
                screen.advance (c.pause);
            // Even taps land on the first point and odd ones on the second, so four taps alternate
            // between the two.
            screen.tapAt (i % 2 == 0 ? Point (100, 100) : c.second);
        }
        EXPECT_EQ (recognized, c.recognized) << c.name;
    }
}

// The pan sits on the parent while the touch begins in its subview, the slider. Once the pan is
// recognized, the slider must lose the touch and hear of it as a cancel, or it would stay
// highlighted.
TEST (Gestures, ARecognizedPanCancelsTheTouchInItsView)
{
    testkit::HeadlessScreen screen (300, 200);
    auto parent = addView (screen, { 0, 0, 300, 200 }, "parent");
    auto slider = std::make_shared<ui::Slider> (Rect (50, 80, 200, 31));
    parent->addSubview (slider);
    int cancels = 0;
    slider->addTarget (ui::Control::touchCancel, [&] (ui::Control&, ui::Control::Event) { ++cancels; });
    parent->addGestureRecognizer (std::make_shared<ui::PanGestureRecognizer>());

    // (60, 95) lies inside the slider, which spans x 50 to 250 and y 80 to 111, so the slider has
    // the touch before the pan takes over.
    screen.drag ({ 60, 95 }, { 160, 95 });
    EXPECT_EQ (cancels, 1);
    EXPECT_FALSE (slider->isHighlighted());
}

namespace
{
// Serves one kind of cell and records what the table asks of it. A test may change the count at
// any time, but calls reloadData afterwards so that the table takes it up.
struct Rows : ui::TableView::DataSource
{
    int numberOfRows (ui::TableView&, int) override { return count; }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override
    {
        // The result is used unchecked: the table has to supply a cell even when none is waiting
        // for reuse, as on the first layout. The text is set on every call because a reused cell
        // may still carry another row's.
        auto cell = table.dequeueReusableCell ("row");
        cell->textLabel->setText ("Track " + juce::String (path.row));
        ++made;
        return cell;
    }
    void didSelectRow (ui::TableView&, ui::TableView::IndexPath path) override { selected.push_back (path.row); }
    int count = 100;
    // Counts requests for cells, not distinct cells, so a reused one counts again.
    int made = 0;
    std::vector<int> selected;
};

// A table of 320 x 440 points over `rows`, laid out on the screen.
std::shared_ptr<ui::TableView> shownTable (testkit::HeadlessScreen& screen, Rows& rows)
{
    // The data source is set before reloadData, which needs it for the row count, and the layout
    // comes last so that the visible cells are in place when the test starts.
    auto table = std::make_shared<ui::TableView> (Rect (0, 0, 320, 440));
    table->dataSource = &rows;
    screen.rootView().addSubview (table);
    table->reloadData();
    screen.window().layoutIfNeeded();
    return table;
}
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

    // The row height is left at its default, 44 points: 100 rows make 4400, and the 440 points of
    // the table show exactly 10 of them.
    EXPECT_EQ (table->contentHeight(), 4400.0);
    EXPECT_EQ (rows.made, 10);
    ASSERT_NE (table->cellForRow ({ 0, 3 }), nullptr);
    EXPECT_EQ (table->cellForRow ({ 0, 3 })->textLabel->getText(), "Track 3");
    // Row 12 starts at 528, below the visible 440 points, so it has no cell and the lookup gives
    // null.
    EXPECT_EQ (table->cellForRow ({ 0, 12 }), nullptr);

    // Row 3 spans y 132 to 176, so the tap at 152 falls well inside it.
    screen.tapAt ({ 100, 3 * 44 + 20 });
    EXPECT_EQ (rows.selected, std::vector<int> { 3 });
    EXPECT_TRUE (table->cellForRow ({ 0, 3 })->isSelected());

    // A drag up by 440 points scrolls ten rows; cells are reused.
    screen.drag ({ 100, 430 }, { 100, -10 }, 20);
    // The scroll changes the offset, but cells are looked up below, so the layout has to run first
    // to bring in the new rows.
    screen.window().layoutIfNeeded();
    // The finger travels from 430 to -10, past the top of the screen, and all 440 points count.
    // Rows 10 to 19 are now visible, so row 12 has a cell and row 3 has none.
    EXPECT_EQ (table->contentOffset(), 440.0);
    ASSERT_NE (table->cellForRow ({ 0, 12 }), nullptr);
    EXPECT_EQ (table->cellForRow ({ 0, 12 })->textLabel->getText(), "Track 12");
    EXPECT_EQ (table->cellForRow ({ 0, 3 }), nullptr);
    // The drag began on a row, yet it must not select it: the one selection is still that of the
    // tap.
    EXPECT_EQ (rows.selected.size(), 1u);

    // Scrolling stops at the end of the content.
    table->setContentOffset (1.0e6);
    EXPECT_EQ (table->contentOffset(), 4400.0 - 440.0);
}

// The wheel over a table scrolls it within its content and goes to the
// table's superviews when the table has nothing to scroll.
TEST (Tables, TheWheelScrollsTheTableUnderThePointer)
{
    testkit::HeadlessScreen screen (320, 480);
    Rows rows;
    const auto table = shownTable (screen, rows);

    // A positive amount moves towards the end of the content. The result tells whether any view
    // took the wheel. 88 points are two rows, so row 2 becomes the first visible one.
    EXPECT_TRUE (screen.window().scrollWheel ({ 100, 100 }, 88.0));
    screen.window().layoutIfNeeded();
    EXPECT_EQ (table->contentOffset(), 88.0);
    ASSERT_NE (table->cellForRow ({ 0, 2 }), nullptr);
    EXPECT_EQ (table->cellForRow ({ 0, 0 }), nullptr);
    EXPECT_TRUE (screen.window().scrollWheel ({ 100, 100 }, -1000.0));
    // From 88, a turn of -1000 stops at the top instead of going negative.
    EXPECT_EQ (table->contentOffset(), 0.0);
    EXPECT_TRUE (screen.window().scrollWheel ({ 100, 100 }, 1.0e6));
    EXPECT_EQ (table->contentOffset(), 4400.0 - 440.0);
    // Below the table, or over a table shorter than itself: nothing takes it.
    EXPECT_FALSE (screen.window().scrollWheel ({ 100, 460 }, 10.0));
    // Three rows take 132 of the 440 points, so there is nothing to scroll, and with no
    // pulledPastEnd set the table declines the wheel.
    rows.count = 3;
    table->reloadData();
    EXPECT_FALSE (screen.window().scrollWheel ({ 100, 100 }, 10.0));
}

// Told how far past its end a drag or the wheel pulls the rows, while the
// offset stays at the end; the wheel's pulls add up until it turns back.
TEST (Tables, PullingPastTheEndTellsHowFarAndKeepsTheOffsetAtTheEnd)
{
    testkit::HeadlessScreen screen (320, 480);
    Rows rows;
    const auto table = shownTable (screen, rows);
    std::vector<double> pulls;
    // Set before any input. The handler gets the distance past the end in points.
    table->pulledPastEnd = [&pulls] (double distance) { pulls.push_back (distance); };
    const double end = 4400.0 - 440.0;

    table->setContentOffset (end - 10.0);
    EXPECT_TRUE (screen.window().scrollWheel ({ 100, 100 }, 30.0));
    EXPECT_TRUE (screen.window().scrollWheel ({ 100, 100 }, 30.0));
    EXPECT_TRUE (screen.window().scrollWheel ({ 100, 100 }, -5.0));
    EXPECT_TRUE (screen.window().scrollWheel ({ 100, 100 }, 30.0));
    // From 10 points before the end, the first 30 use up 10 and pull 20; the next 30 add up to 50.
    // Turning back by 5 drops the whole pull and moves the offset to 5 before the end, without a
    // call, so the last 30 pull 25 rather than 75.
    EXPECT_EQ (pulls, (std::vector<double> { 20.0, 50.0, 25.0 }));
    EXPECT_EQ (table->contentOffset(), end);

    // A drag from the end: its distance, growing with the finger.
    pulls.clear();
    screen.drag ({ 100, 400 }, { 100, 300 }, 10);
    ASSERT_FALSE (pulls.empty());
    // The drag starts with the offset at the end, so all of its 100 points are pull.
    EXPECT_EQ (pulls.back(), 100.0);
    EXPECT_TRUE (std::is_sorted (pulls.begin(), pulls.end()));
    EXPECT_EQ (table->contentOffset(), end);
    // Scrolling within the content tells nothing.
    pulls.clear();
    // The drag down takes the offset to 100 before the end and the wheel brings it to 50 before
    // it, so the end is never passed.
    screen.drag ({ 100, 300 }, { 100, 400 }, 10);
    EXPECT_TRUE (screen.window().scrollWheel ({ 100, 100 }, 50.0));
    EXPECT_TRUE (pulls.empty());

    // Rows that don't fill the table: any pull up is past the end.
    rows.count = 3;
    table->reloadData();
    // With three rows and no handler the wheel is declined; with pulledPastEnd set the same table
    // takes it, since the pull has somewhere to go.
    EXPECT_TRUE (screen.window().scrollWheel ({ 100, 100 }, 10.0));
    EXPECT_EQ (pulls, (std::vector<double> { 10.0 }));
    EXPECT_EQ (table->contentOffset(), 0.0);
}

namespace
{
// Two sections of two rows under headers of 33 and 10 points.
struct Sections : ui::TableView::DataSource
{
    int numberOfSections (ui::TableView&) override { return 2; }
    int numberOfRows (ui::TableView&, int) override { return rows; }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath) override
    {
        return table.dequeueReusableCell ("row");
    }
    double heightForHeader (ui::TableView&, int section) override { return section == 0 ? 33.0 : 10.0; }
    int rows = 2;
};
} // namespace

// Headers and rows stack in one column: header 0 to 33, rows to 77 and 121, the second header to
// 131, its rows to 175 and 219.
TEST (Tables, SectionHeadersLieAboveTheirRows)
{
    testkit::HeadlessScreen screen (320, 480);
    Sections sections;
    auto table = std::make_shared<ui::TableView> (Rect (0, 0, 320, 440));
    table->dataSource = &sections;
    screen.rootView().addSubview (table);
    table->reloadData();
    screen.window().layoutIfNeeded();

    EXPECT_EQ (table->rectForHeader (0), Rect (0, 0, 320, 33));
    EXPECT_EQ (table->rectForRow ({ 0, 1 }), Rect (0, 77, 320, 44));
    EXPECT_EQ (table->rectForHeader (1), Rect (0, 121, 320, 10));
    EXPECT_EQ (table->rectForRow ({ 1, 0 }), Rect (0, 131, 320, 44));
    // y 20 lies in the first header, which belongs to no row, so there is no index path.
    EXPECT_EQ (table->indexPathForPoint ({ 10, 20 }), std::nullopt);
    EXPECT_EQ (table->contentHeight(), 219.0);

    // Without rows the headers remain.
    sections.rows = 0;
    table->reloadData();
    // Only the headers are left: 33 + 10.
    EXPECT_EQ (table->contentHeight(), 43.0);
    // There are sections 0 and 1; asking for a header beyond them gives an empty rectangle.
    EXPECT_EQ (table->rectForHeader (2), Rect());
}

TEST (TextViews, LongTextWrapsAndScrollsWithinItsContent)
{
    testkit::HeadlessScreen screen (320, 480);
    auto text = std::make_shared<ui::TextView> (Rect (0, 0, 200, 100));
    screen.rootView().addSubview (text);
    text->setFont (juce::Font (14.0f));
    text->setText ("Short.");
    EXPECT_LT (text->contentHeight(), 100.0);
    // The height includes an inset above and below the text, so it must exceed the two insets even
    // for a single line.
    EXPECT_GT (text->contentHeight(), 2.0 * ui::TextView::insetY);

    juce::StringArray words;
    for (int i = 0; i < 200; ++i)
        words.add ("word" + juce::String (i));
    text->setText (words.joinIntoString (" "));
    const auto tall = text->contentHeight();
    EXPECT_GT (tall, 400.0);
    // Narrower: more lines.
    text->setFrame ({ 0, 0, 150, 100 });
    EXPECT_GT (text->contentHeight(), tall);

    // A drag up scrolls; the offset stops at the end of the text.
    screen.drag ({ 75, 90 }, { 75, 30 }, 6);
    // The finger moves up by 60 points and the text follows one to one. The content is over 400
    // points high in a view of 100, so no limit interferes.
    EXPECT_EQ (text->contentOffset(), 60.0);
    text->setContentOffset (1.0e6);
    EXPECT_EQ (text->contentOffset(), text->contentHeight() - 100.0);
    text->setText ("Short.");
    // The offset was at the end of the long text. Text that fits the view leaves no room to
    // scroll, so it has to return to 0.
    EXPECT_EQ (text->contentOffset(), 0.0);

    // Japanese has no spaces: it wraps between characters within the width.
    juce::String japanese;
    for (int i = 0; i < 60; ++i)
        japanese += juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac")); // two ideographs
    text->setText (japanese);
    // 120 characters without a space: if lines broke at spaces alone, this would be one line and
    // stay below 100 points.
    EXPECT_GT (text->contentHeight(), 100.0);
    const auto image = screen.render();
    // The view is 150 points wide, so any pixel drawn to its right is text that ran past the edge.
    // The assertion stops at the first such pixel instead of reporting thousands.
    for (int y = 0; y < 100; ++y)
        for (int x = 150; x < 320; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

// Typing follows the focus: text is accepted from the tap on the field until the return key ends
// the editing.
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
    // Two insertions and one deletion: a change is reported per call, not per character, and the
    // \"x\" refused before editing doesn't count.
    EXPECT_EQ (edits, 3);
    EXPECT_EQ (returns, 1);
    EXPECT_EQ (ui::TextField::editingField(), nullptr);
}

// Presenting and dismissing are animated, so the test checks the results after 0.3 seconds have
// passed.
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
    // The completion must wait for the animation rather than run inside present.
    EXPECT_FALSE (shown);
    screen.advance (0.3);
    EXPECT_TRUE (shown);
    // Centred under the source: its middle is at x 330, less half of 200 gives 230. Its lower edge
    // is at 130, and a gap of 8 gives 138.
    EXPECT_EQ (popover->getView()->getFrame(), Rect (230, 138, 200, 120));

    screen.tapAt ({ 50, 50 });
    screen.advance (0.3);
    EXPECT_EQ (screen.root().presentedViewController(), nullptr);
    // The popover's view must have left the window too, not just its controller the presentation.
    EXPECT_EQ (screen.window().viewWithIdentifier ("popover"), nullptr);
}

TEST (Layers, GradientsEvenOddShapesMasksAndImageContexts)
{
    testkit::HeadlessScreen screen (300, 100);

    auto gradient = std::make_shared<ui::GradientView> (Rect (0, 0, 100, 100));
    gradient->colours = { juce::Colours::red, juce::Colours::blue };
    // The points are fractions of the view's size, so this runs from the middle of the left edge
    // to the middle of the right edge.
    gradient->startPoint = { 0.0, 0.5 };
    gradient->endPoint = { 1.0, 0.5 };
    screen.rootView().addSubview (gradient);

    auto ring = std::make_shared<ui::ShapeView> (Rect (100, 0, 100, 100));
    ring->path.edit().addEllipse (10, 10, 80, 80);
    // Added to the same path as the larger ellipse. A point inside both is enclosed twice, an even
    // number, so the even-odd rule leaves it empty.
    ring->path.edit().addEllipse (30, 30, 40, 40);
    ring->evenOdd = true;
    ring->fillColour = juce::Colours::white;
    screen.rootView().addSubview (ring);

    auto masked = std::make_shared<ui::View> (Rect (200, 0, 100, 100));
    masked->setBackgroundColour (juce::Colours::yellow);
    auto mask = std::make_shared<ui::ShapeView> (Rect (0, 0, 100, 100));
    mask->path.edit().addRectangle (0, 0, 50, 100);
    // The mask isn't added as a subview. Its frame is in the masked view's coordinates, so its
    // left half keeps x 200 to 250 on the screen.
    masked->setMask (mask);
    screen.rootView().addSubview (masked);

    const auto image = screen.render();
    // A little inside the edge the blend has already begun, at 2 of 100 points, so nearly pure red
    // is accepted.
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
    // The size is given in points: 10 x 5 at scale 2 makes 20 x 10 pixels. The filled square of 5
    // points covers pixels 0 to 9, so (9, 9) is its last pixel and (10, 0) lies just outside,
    // still transparent.
    EXPECT_EQ (drawn.getWidth(), 20);
    EXPECT_EQ (drawn.getHeight(), 10);
    EXPECT_EQ (drawn.getPixelAt (9, 9), juce::Colour (0xff008000));
    EXPECT_EQ (drawn.getPixelAt (10, 0).getAlpha(), 0);

    // Named images are the project's own recipes, drawn at any scale.
    const auto play = ui::Image::named ("btn_play");
    ASSERT_FALSE (play.isNull());
    EXPECT_TRUE (ui::Image::named ("no such image").isNull());
    // The recipe is 40 points wide, so scale 3 gives 120 pixels.
    EXPECT_EQ (play.rasterize (3.0).getWidth(), 120);
}

// A gradient's stops need not start at 0 nor end at 1: the first colour
// holds before the first stop and the last one after the last (a title's
// fade over its last points), and a gradient of one colour is that colour.
TEST (Layers, GradientsHoldTheirEndColoursOutsideTheirStops)
{
    testkit::HeadlessScreen screen (200, 20);
    auto fade = std::make_shared<ui::GradientView> (Rect (0, 0, 100, 20));
    fade->colours = { juce::Colours::red, juce::Colours::blue };
    fade->locations = { 0.6, 0.8 };
    fade->startPoint = { 0.0, 0.5 };
    fade->endPoint = { 1.0, 0.5 };
    screen.rootView().addSubview (fade);
    auto single = std::make_shared<ui::GradientView> (Rect (100, 0, 100, 20));
    single->colours = { juce::Colours::green };
    screen.rootView().addSubview (single);

    const auto image = screen.render();
    // Over 100 points the stops fall at x 60 and 80. 58 is the last sample before the first stop
    // and must be pure red, with no blending yet.
    for (const int x : { 2, 30, 58 })
        EXPECT_EQ (image.getPixelAt (x, 10), juce::Colour (0xffff0000)) << x;
    EXPECT_EQ (image.getPixelAt (90, 10), juce::Colour (0xff0000ff));
    // Halfway between the stops, so both colours must show clearly; the limits leave room for how
    // the blend is rounded.
    const auto between = image.getPixelAt (70, 10);
    EXPECT_GT (between.getRed(), 60);
    EXPECT_GT (between.getBlue(), 60);
    // The second view starts at x 100, so this is its middle. One colour and no stops must still
    // paint the view.
    EXPECT_EQ (image.getPixelAt (150, 10), juce::Colour (0xff008000));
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
    // Depth shows as indentation. A name, tag, value or alpha appears just for the view that was
    // given one, and the hidden view is listed all the same. The fractional width is written with
    // two decimals while whole numbers have none.
    EXPECT_EQ (screen.dump(), "Window (0, 0, 200 x 100)\n"
                              "  View (0, 0, 200 x 100)\n"
                              "    Slider #gain tag 7 (10, 10, 100.50 x 31) value 0.25 alpha 0.50\n"
                              "    View #spacer (0, 0, 5 x 5) hidden\n");
}
