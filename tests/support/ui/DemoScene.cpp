/*
 * Fills a root view with one fixed screen of sample widgets: buttons in four states, labels in
 * several fonts, a slider, a switch, a ring, a table and a drawn waveform. The constructor places
 * everything at fixed coordinates, loads the table and then draws the waveform once by direct
 * call. The root holds the views, while the scene holds what they reach through plain pointers:
 * the table's rows and the waveform's delegate. The scene must therefore outlive any use of those
 * views, and its destructor detaches the delegate before its parts go.
 */
#include "DemoScene.h"

#include "Source/Platform/Render/MetalView.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Font.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Slider.h"
#include "Source/Platform/UI/TableView.h"

namespace testkit
{
namespace
{
// Supplies fixed rows computed from the row number alone, so the table looks the same on every
// run. Row 2 reads "Track 3" with "122.00" beside it.
struct Tracks : ui::TableView::DataSource
{
    int numberOfRows (ui::TableView&, int) override { return 12; }
    std::shared_ptr<ui::TableViewCell> cellForRow (ui::TableView& table, ui::TableView::IndexPath path) override
    {
        // A reused cell may still carry another row's content, so both texts are set on every
        // call.
        auto cell = table.dequeueReusableCell ("track");
        cell->textLabel->setText ("Track " + juce::String (path.row + 1));
        cell->textLabel->setFont (*ui::Font::named ("HelveticaNeue", 16.0));
        cell->detailLabel->setText (juce::String (120 + path.row) + ".00");
        return cell;
    }
};

// Draws a small waveform-like picture through the drawing layer.
struct Waves : render::DrawerDelegate
{
    explicit Waves (render::MetalView& v) : view (v) {}

    // The whole picture is issued here, and nothing in it changes with time. Positions follow the
    // viewport's width and height, while line spacing, label offsets and the marker have fixed
    // sizes.
    void initializeTextureAndDrawer() override
    {
        const render::DrawColor grid { 80, 80, 90, 255 }, top { 0, 160, 255, 255 }, bottom { 0, 40, 90, 255 };
        const render::DrawColor white { 255, 255, 255, 255 }, orange { 255, 128, 0, 255 };
        // Each create call returns a number that later draw calls pass back to say which drawer
        // they use.
        const int fills = view.createFillDrawer();
        const int lines = view.createLineDrawer();
        const int quads = view.createTextureDrawer();
        const auto w = view.viewportSize()[0], h = view.viewportSize()[1];
        for (int x = 0; x < (int) w; x += 2)
        {
            // The product of sine and cosine stays within -1 and 1, so the level stays between
            // 0.05 and 0.95. Bars never vanish or touch the edge: with a height of 220, each half
            // is about 5 to 94 long.
            const float level = 0.5f + 0.45f * std::sin ((float) x * 0.05f) * std::cos ((float) x * 0.013f);
            const float half = level * h * 0.45f;
            // The two halves meet at mid-height, and the swapped colours make the lower one a
            // mirror image of the upper.
            view.drawVerticalGradientRect (fills, (float) x, h * 0.5f - half, 2.0f, half, &bottom, &top);
            view.drawVerticalGradientRect (fills, (float) x, h * 0.5f, 2.0f, half, &top, &bottom);
        }
        for (int x = 0; x < (int) w; x += 46)
            view.drawLine (lines, (float) x, 0.0f, (float) x, h, &grid);
        view.drawLine (lines, w * 0.5f, 0.0f, w * 0.5f, h, &orange);
        // A marker 12 wide and 8 high, with its tip on the centre line.
        view.drawTriangle (fills, w * 0.5f - 6.0f, 0.0f, w * 0.5f + 6.0f, 0.0f, w * 0.5f, 8.0f, &orange);
        const auto font = *ui::Font::named ("HelveticaNeue-Bold", 12.0);
        // One texture serves both draws below.
        const int label = view.createTexture ("A 128.00", { font, juce::Colours::white });
        view.drawTexture (quads, label, 6.0f, 4.0f);
        // Turned by 90 degrees, the text's height runs along x, so the height and not the width is
        // subtracted to keep it 4 from the right edge.
        view.drawTexture (quads, label, w - 4.0f - (float) view.getTextureHeight (label), 4.0f, 90);
        (void) white;
    }
    void finalizeTextureAndDrawer() override {}

    render::MetalView& view;
};
} // namespace

// Members are destroyed from the last to the first, so the delegate, which refers to the view,
// goes before the view does.
struct DemoScene::Parts
{
    Tracks tracks;
    std::shared_ptr<render::MetalView> waves;
    std::unique_ptr<Waves> wavesDelegate;
};

DemoScene::DemoScene (ui::View& root) : parts (std::make_unique<Parts>())
{
    root.setBackgroundColour (juce::Colour (0xff1c1c22));

    // Buttons in the four states.
    const std::pair<const char*, int> states[] = {
        { "normal", ui::Control::normal }, { "highlighted", ui::Control::highlighted },
        { "selected", ui::Control::selected }, { "disabled", ui::Control::disabled },
    };
    // Buttons are 180 wide at a step of 200, which puts them at x = 40, 240, 440 and 640 with gaps
    // of 20.
    double x = 40.0;
    for (auto& [name, state] : states)
    {
        auto button = std::make_shared<ui::Button> (ui::Rect (x, 40.0, 180.0, 56.0));
        button->identifier = juce::String ("button.") + name;
        button->setBackgroundImage (ui::Image::named ("btn_base"));
        button->setImage (ui::Image::named ("btn_play"));
        button->setImage (ui::Image::named ("btn_pause"), ui::Control::selected);
        button->setTitle ("PLAY");
        button->setTitle ("PLAYING", ui::Control::selected);
        button->setTitleColour (juce::Colours::white);
        button->setTitleColour (juce::Colour (0xffffa200), ui::Control::highlighted);
        button->setTitleColour (juce::Colour (0xff3cc8ff), ui::Control::selected);
        button->setFont (*ui::Font::named ("HelveticaNeue-Medium", 18.0));
        button->imageTitleSpacing = 8.0;
        button->contentInsets = { 8.0, 8.0, 8.0, 8.0 };
        // Every button gets the same images, titles and colours for all states; only these calls
        // make them look different.
        if (state == ui::Control::highlighted)
            button->setHighlighted (true);
        if (state == ui::Control::selected)
            button->setSelected (true);
        if (state == ui::Control::disabled)
            button->setEnabled (false);
        // Only the normal button counts presses. The handler captures `this`, so the scene must
        // stay at its address while the button can be pressed.
        if (state == ui::Control::normal)
            button->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { ++presses; });
        root.addSubview (button);
        x += 200.0;
    }

    // A label in each font.
    struct FontLine { const char* name; const char* text; };
    const FontLine fonts[] = {
        { "HelveticaNeue", "HelveticaNeue 22: Deck A 128.00 BPM" },
        { "HelveticaNeue-Bold", "HelveticaNeue-Bold 22: MASTER" },
        { "HelveticaNeue-Medium", "HelveticaNeue-Medium 22: Sync Quantize" },
        { "HelveticaNeue-Regular", "HelveticaNeue-Regular: no font, the system font stands in" },
    };
    // The four labels stand at y = 130, 170, 210 and 250. The loop leaves y at 290, which the
    // outlined and attributed labels then share.
    double y = 130.0;
    for (auto& line : fonts)
    {
        auto label = std::make_shared<ui::Label> (ui::Rect (40.0, y, 760.0, 34.0));
        label->identifier = juce::String ("label.") + line.name;
        label->setText (line.text);
        label->setTextColour (juce::Colours::white);
        // A name without a font gives an empty result here, and the system font of the same size
        // takes its place. The other lookups in this scene are dereferenced directly, so their
        // names must resolve.
        label->setFont (ui::Font::named (line.name, 22.0).value_or (ui::Font::system (22.0)));
        root.addSubview (label);
        y += 40.0;
    }
    auto outlined = std::make_shared<ui::Label> (ui::Rect (40.0, y, 500.0, 50.0));
    outlined->identifier = "label.outlined";
    outlined->setText ("OUTLINED 36");
    outlined->setFont (*ui::Font::named ("HelveticaNeue-Bold", 36.0));
    outlined->setTextColour (juce::Colour (0xffffa200));
    outlined->setOutline (2.0, juce::Colours::black);
    root.addSubview (outlined);

    auto attributed = std::make_shared<ui::Label> (ui::Rect (560.0, y, 300.0, 50.0));
    attributed->identifier = "label.attributed";
    juce::AttributedString text;
    // Two runs in one label: a large bold number followed by a smaller grey unit.
    text.append ("124.0", *ui::Font::named ("HelveticaNeue-Bold", 30.0), juce::Colours::white);
    text.append (" BPM", *ui::Font::named ("HelveticaNeue", 16.0), juce::Colour (0xffa0a0a8));
    text.setJustification (juce::Justification::centredLeft);
    attributed->setAttributedText (text);
    root.addSubview (attributed);

    auto slider = std::make_shared<ui::Slider> (ui::Rect (40.0, 400.0, 400.0, 31.0));
    slider->identifier = "slider";
    slider->setValue (0.3);
    root.addSubview (slider);

    auto toggle = std::make_shared<ui::Switch> (ui::Rect (480.0, 400.0, 51.0, 31.0));
    toggle->identifier = "switch";
    toggle->setOn (true);
    root.addSubview (toggle);

    auto ring = std::make_shared<ui::ShapeView> (ui::Rect (580.0, 380.0, 70.0, 70.0));
    ring->path.edit().addEllipse (0, 0, 70, 70);
    // The inner circle is centred, as 15 + 40 + 15 = 70. Under the even-odd rule the area inside
    // both circles is left unfilled, which gives a ring 15 thick; otherwise the hole could be
    // filled too.
    ring->path.edit().addEllipse (15, 15, 40, 40);
    ring->evenOdd = true;
    ring->fillColour = juce::Colour (0xff3cc8ff);
    root.addSubview (ring);

    auto table = std::make_shared<ui::TableView> (ui::Rect (880.0, 40.0, 414.0, 400.0));
    table->identifier = "table";
    table->setBackgroundColour (juce::Colour (0xff26262e));
    // A plain pointer into `parts`, set before the first load because the table asks it for the
    // rows.
    table->dataSource = &parts->tracks;
    root.addSubview (table);
    table->reloadData();
    table->selectRow (ui::TableView::IndexPath { 0, 2 });

    parts->waves = std::make_shared<render::MetalView> (ui::Rect (40.0, 480.0, 1254.0, 220.0));
    parts->waves->identifier = "waves";
    parts->waves->setPaused (true);
    // The delegate keeps a reference to the view, so the view has to exist first.
    parts->wavesDelegate = std::make_unique<Waves> (*parts->waves);
    parts->waves->setDrawerDelegate (parts->wavesDelegate.get());
    const render::DrawColor background { 12, 12, 16, 255 };
    parts->waves->setDrawerBackgroundColor (&background);
    root.addSubview (parts->waves);
    parts->waves->onDraw();
}

DemoScene::~DemoScene()
{
    // The view may live on in the root, so it must let go of the delegate before `parts` destroys
    // it.
    parts->waves->releaseDrawerDelegate (parts->wavesDelegate.get());
}

} // namespace testkit
