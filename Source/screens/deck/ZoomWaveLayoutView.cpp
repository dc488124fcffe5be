/*
 * Builds and lays out the zoomed waveform area of two decks: a standard and a compact twin
 * waveform view sharing one pair of count labels, and per deck a column of slicer, zoom and grid
 * buttons. createView makes the views and ends with a first resizeObject, which also switches
 * between the two layouts later; createWave then makes the drawing contexts. zoom and setSpan keep
 * a deck's span, store it and hand the zoom value to DeckZoomWaves. createView has to run before
 * the layout, wave and edit column methods, as they dereference the views it makes.
 */
#include "ZoomWaveLayoutView.h"

#include "DeckButton_Grid.h"
#include "DeckButton_Various.h"
#include "DeckZoomWaves.h"
#include "JogMainViewController.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"

#include <cmath>

namespace deck
{

namespace
{
const juce::Colour kCaptionGrey { 112, 112, 112 };
constexpr double kColumnShift = 38.0;

// createView tags the buttons 1 and 2; a tag other than 1 counts as the second deck, index 1.
int deckOf (const ui::View& sender) { return sender.tag == 1 ? 0 : 1; }
} // namespace

// Makes no views yet; that is left to createView.
ZoomWaveLayoutView::ZoomWaveLayoutView (DeckZoomWaves& w, DeckButton_Grid& g, Spans s, Traits t, ui::Rect frame)
    : ui::View (frame), waves (w), grid (g), span (s), traits (t)
{
}

// Coordinates are given on a layout 667 wide and baseH high; resizeObject passes 218 for the
// standard and 251 for the compact one.
ui::Rect ZoomWaveLayoutView::design (double x, double y, double w, double h, double baseH, bool self)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, { 667.0, baseH }, self, true);
}

// Halves a span that lies on the doubling series from minimum; minimum itself, or a value off the
// series, comes back unchanged. With minimum 1 and maximum 8, a span of 4 is met at v = 2 and
// gives 2. minimum must be above 0, or v would never grow and the loop never end.
unsigned ZoomWaveLayoutView::stepIn (unsigned s, unsigned minimum, unsigned maximum)
{
    for (unsigned v = minimum; v < maximum; v *= 2)
        if (s == v * 2)
            return v;
    return s;
}

// The counterpart of stepIn: with minimum 1 and maximum 8, 4 gives 8, and 8 stays 8 because the
// loop stops before it. The result keeps within maximum as long as maximum is itself on the
// doubling series. Here too minimum must be above 0.
unsigned ZoomWaveLayoutView::stepOut (unsigned s, unsigned minimum, unsigned maximum)
{
    for (unsigned v = minimum; v < maximum; v *= 2)
        if (s == v)
            return v * 2;
    return s;
}

// The tag has to be the deck's number, 1 or 2, and not its index, because the press handlers find
// the deck from it.
std::shared_ptr<ui::Button> ZoomWaveLayoutView::makeButton (ui::View& parent, int tag, const juce::String& identifier)
{
    auto b = std::make_shared<ui::Button>();
    b->tag = tag;
    b->identifier = identifier;
    parent.addSubview (b);
    return b;
}

std::shared_ptr<ui::Label> ZoomWaveLayoutView::makeCaption (ui::Button& button, const juce::String& key)
{
    auto label = std::make_shared<ui::Label>();
    label->setText (platform::LocalizedString::get (key));
    // Lets a touch on the caption go to the button it covers.
    label->userInteractionEnabled = false;
    button.addSubview (label);
    return label;
}

void ZoomWaveLayoutView::createView()
{
    // Runs before the other views are added, so that whatever it adds lies beneath them.
    createBackgrounds();
    x_waveBtnOffset = { 0.0, 0.0 };

    const auto widths = waves.viewWidths();
    const auto standardFrame = design (50, 5, 567, 208, 218);
    const auto compactFrame = design (50, 5, 567, 241, 251);
    for (const auto& [view, frame] : { std::pair { &ZoomTwinView_, standardFrame }, std::pair { &TikoZoomTwinView_, compactFrame } })
    {
        // One dimension is rounded down and the other kept: 567.6 by 208.4 becomes 567 by 208.4
        // with floorWidth, and 567.6 by 208 without.
        const ui::Rect f { frame.getX(), frame.getY(), traits.floorWidth ? std::floor (frame.getWidth()) : frame.getWidth(),
                           traits.floorWidth ? frame.getHeight() : std::floor (frame.getHeight()) };
        *view = std::make_shared<waveform::WaveZoomTwinView> (f, &waves, widths);
        (*view)->setZoomViewTag (traits.zoomViewTag);
        (*view)->setFrame (f);
        (*view)->setWaveViewRect_ (f);
        (*view)->identifier = "WaveArea";
        addSubview (*view);
    }
    TikoZoomTwinView_->setHidden (true);

    const juce::String suffix (traits.suffix);
    for (int d = 0; d < 2; ++d)
    {
        const auto i = (size_t) d;
        const int tag = d + 1;
        // Gives identifiers to the first deck's buttons; the second deck's get an empty string.
        const auto firstOnly = [d, &suffix] (const char* name) { return d == 0 ? juce::String (name) + suffix : juce::String(); };
        ZoomViewBtnBack_[i] = std::make_shared<ui::ImageView>();
        addSubview (ZoomViewBtnBack_[i]);
        SlicerBtn_[i] = makeButton (*this, tag, firstOnly ("Slicer"));
        SlicerLabel_[i] = makeCaption (*SlicerBtn_[i], "BasicSLicer");
        SlicerBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) {
            // Looked up at the touch and not when the button is made, so a press does nothing
            // while the screen has no such object.
            if (auto& various = waves.screen.DeckBtnVarious)
                various->btnSlicerDidPush (b);
        });
        auto& plate = *ZoomViewBtnBack_[i];
        // The three zoom buttons are children of the plate, not of this view: their frames are in
        // plate coordinates, and the edit column hides or shows the plate alone.
        ZoomInBtn_[i] = makeButton (plate, tag, firstOnly ("ZoomIn"));
        ResetBtn_[i] = makeButton (plate, tag, firstOnly ("ZoomRst"));
        ResetLabel_[i] = makeCaption (*ResetBtn_[i], "BasicWaveRST");
        ZoomOutBtn_[i] = makeButton (plate, tag, firstOnly ("ZoomOut"));
        ZoomInBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnZoomInDidPush (b); });
        ResetBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnZoomResetDidPush (b); });
        ZoomOutBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnZoomOutDidPush (b); });

        GridView_[i] = std::make_shared<ui::ImageView>();
        addSubview (GridView_[i]);
        GridBtn_[i] = makeButton (*this, tag, traits.gridIdentifiers[i]);
        GridLabel_[i] = makeCaption (*GridBtn_[i], "BasicGrid");
        // The grid handlers are given the tag, 1 or 2, not the zero-based deck index.
        GridBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { grid.btnGridDidPush (b.tag); });
        GridSetView_[i] = std::make_shared<ui::ImageView>();
        addSubview (GridSetView_[i]);
        GridSetBtn_[i] = makeButton (*this, tag, "");
        GridSetLabel_[i] = makeCaption (*GridSetBtn_[i], "BasicGridSet");
        GridSetBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { grid.btnGridSetDidPush (b.tag); });
        GridResetView_[i] = std::make_shared<ui::ImageView>();
        addSubview (GridResetView_[i]);
        GridResetBtn_[i] = makeButton (*this, tag, "");
        GridResetLabel_[i] = makeCaption (*GridResetBtn_[i], "BasicGridReset");
        GridResetBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { grid.btnGridResetDidPush (b.tag); });
        // The set and reset controls start hidden, and opening the edit column does not reveal
        // them.
        for (ui::View* v : { (ui::View*) GridSetView_[i].get(), (ui::View*) GridSetBtn_[i].get(), (ui::View*) GridResetView_[i].get(),
                             (ui::View*) GridResetBtn_[i].get() })
            v->setHidden (true);
    }
    for (int d = 0; d < 2; ++d)
    {
        const auto i = (size_t) d;
        WaveEditBackView_[i] = std::make_shared<ui::View>();
        WaveEditBackView_[i]->setBackgroundColour (juce::Colour (15, 15, 15).withAlpha (0.8f));
        addSubview (WaveEditBackView_[i]);
        WaveEditView_[i] = std::make_shared<ui::ImageView>();
        addSubview (WaveEditView_[i]);
        WaveEditBtn_[i] = makeButton (*this, d + 1, d == 0 ? "ShowGridPanel" + suffix : juce::String());
        WaveEditBtn_[i]->setImage (ui::Image::named ("icon_arrow_1nrm"));
        WaveEditBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnWaveEditDidPush (b); });
        // These are the four views btnWaveEditDidPush inverts; starting them hidden makes the
        // first press open the column.
        for (ui::View* v : { (ui::View*) GridView_[i].get(), (ui::View*) GridBtn_[i].get(), (ui::View*) SlicerBtn_[i].get(),
                             (ui::View*) ZoomViewBtnBack_[i].get() })
            v->setHidden (true);
    }
    const juce::String count = countText();
    for (int d = 0; d < 2; ++d)
    {
        const auto i = (size_t) d;
        CountLabel_[i] = std::make_shared<ui::Label>();
        CountLabel_[i]->setBackgroundColour (traits.countBackground);
        CountLabel_[i]->setTextColour (d == 0 ? shell::Palette::white : juce::Colour (89, 89, 89));
        CountLabel_[i]->setText (count);
        if (d == 0 && *traits.countIdentifier != '\0')
            CountLabel_[i]->identifier = traits.countIdentifier;
        addSubview (CountLabel_[i]);
    }
    // Both twins get plain pointers to the same two labels, so the labels must stay alive as long
    // as the twins use them.
    ZoomTwinView_->setCountLabels (CountLabel_[0].get(), CountLabel_[1].get());
    TikoZoomTwinView_->setCountLabels (CountLabel_[0].get(), CountLabel_[1].get());
    // Has to come after the last view is made, since it places the views of both decks, and with
    // load true it also sets caption colours and plate pictures.
    resizeObject (0, true);
    // The twins made above have no wave context yet, so createWave is allowed to run again.
    isCreateWave = false;
}

void ZoomWaveLayoutView::createWave()
{
    // Makes repeated calls harmless: the contexts are created once for each createView.
    if (isCreateWave)
        return;
    isCreateWave = true;
    ZoomTwinView_->createWaveContext();
    TikoZoomTwinView_->createWaveContext();
}

// Places one deck's column from top to bottom with gaps of 4. Standard: edit 10 to 42, slicer 46
// to 78, zoom plate 82 to 172, grid 176 to 208, which is where the background (10 + 198) ends. In
// the compact form the plate is 33 taller, so the grid moves to 209 and the background ends at
// 241. A changed height has to be carried through to the items below it.
void ZoomWaveLayoutView::placeColumn (int d, int flag, double baseH)
{
    const auto i = (size_t) d;
    const double x = columnX (d);
    const bool compact = flag == 1;
    WaveEditBackView_[i]->setFrame (design (x, 10, 32, compact ? 231 : 198, baseH));
    WaveEditView_[i]->setFrame (design (x, 10, 32, 32, baseH));
    WaveEditBtn_[i]->setFrame (design (x, 10, 32, 32, baseH));
    SlicerBtn_[i]->setFrame (design (x, 46, 32, 32, baseH));
    ZoomViewBtnBack_[i]->setFrame (design (x, 82, 32, compact ? 123 : 90, baseH));
    GridView_[i]->setFrame (design (x, compact ? 209 : 176, 32, 32, baseH));
    GridBtn_[i]->setFrame (design (x, compact ? 209 : 176, 32, 32, baseH));
}

void ZoomWaveLayoutView::resizeObject (int flag, bool load)
{
    const bool compact = flag == 1;
    const double baseH = compact ? 251.0 : 218.0;
    // Exactly one of the two twins is visible after this.
    ZoomTwinView_->setHidden (compact);
    TikoZoomTwinView_->setHidden (! compact);
    placeBackgrounds (baseH);
    for (int d = 0; d < 2; ++d)
    {
        const auto i = (size_t) d;
        placeColumn (d, flag, baseH);
        const double plateH = compact ? 123 : 90;
        const auto inPlate = [plateH] (double y, double h)
        { return shell::SizeCompatibility::RectMake_XY (0, (float) y, 32, (float) h, { 32, plateH }, true, true); };
        // The three heights fill the plate without gaps: 32 + 26 + 32 = 90 in the standard layout
        // and 42 + 39 + 42 = 123 in the compact one.
        ZoomInBtn_[i]->setFrame (inPlate (0, compact ? 42 : 32));
        ResetBtn_[i]->setFrame (inPlate (compact ? 42 : 32, compact ? 39 : 26));
        ZoomOutBtn_[i]->setFrame (inPlate (compact ? 81 : 58, compact ? 42 : 32));
        ZoomInBtn_[i]->setImage (ui::Image::named (compact ? "icon_tiko_zoom_plus" : "icon_zoom_plus.png"));
        ZoomOutBtn_[i]->setImage (ui::Image::named (compact ? "icon_tiko_zoom_minus" : "icon_zoom_minus.png"));
        placeGridAndCount (d, compact, baseH);
        // Read after placeGridAndCount, so that it records the frame of the current layout.
        CountLabelRect_[i] = CountLabel_[i]->getFrame();
        // Stretches the captions over their buttons; it has to follow the placing of the buttons,
        // whose bounds it copies. The zoom in and out buttons show pictures and have no caption.
        for (auto* b : { SlicerBtn_[i].get(), ResetBtn_[i].get(), GridBtn_[i].get(), GridSetBtn_[i].get(), GridResetBtn_[i].get() })
            for (auto& sub : b->subviews())
                sub->setFrame (b->getBounds());
        // Done on the first layout and skipped for a later call with load false, which would
        // otherwise reset the selected picture of an open edit column.
        if (load)
        {
            for (auto* label : { SlicerLabel_[i].get(), ResetLabel_[i].get() })
                label->setTextColour (traits.whiteZoomCaptions ? shell::Palette::white : kCaptionGrey);
            for (auto* label : { GridLabel_[i].get(), GridSetLabel_[i].get(), GridResetLabel_[i].get() })
                label->setTextColour (kCaptionGrey);
            for (auto* plate : { ZoomViewBtnBack_[i].get(), GridView_[i].get(), GridSetView_[i].get(), GridResetView_[i].get(),
                                 WaveEditView_[i].get() })
                plate->image = ui::Image::named ("btn_general_1nrm");
        }
    }
}

unsigned ZoomWaveLayoutView::spanOf (const ui::View& sender) const
{
    return (unsigned) span.held[(size_t) deckOf (sender)];
}

// Remembers the span in memory and in the user defaults under the deck's own key. The zoom value
// itself is not stored; it goes to the waves when toHolder is set.
void ZoomWaveLayoutView::setSpan (int d, unsigned s, int zoomValue, bool toHolder)
{
    span.held[(size_t) d] = s;
    platform::UserDefaults::standard().setInteger (s, span.keys[d]);
    if (toHolder)
        waves.applyZoom (d, zoomValue);
}

void ZoomWaveLayoutView::zoom (const ui::View& sender, unsigned s)
{
    const int d = deckOf (sender);
    const auto [width, dataWidth] = zoomWidths();
    // Scales the span by data width over view width and drops the fraction: a data width of 1200,
    // a span of 4 and a width of 600 give 8. A width of 0 gives 0 instead of a division by zero.
    const int z = width != 0.0f ? (int) ((double) dataWidth * s / width) : 0;
    // A sender with another tag still has its span stored, for the second deck, but no zoom is
    // applied.
    setSpan (d, s, z, sender.tag == 1 || sender.tag == 2);
    // A following deck takes over the same span and zoom value, so both end at the same zoom, and
    // its stored span changes too.
    if (waves.otherDeckFollowsZoom (d))
        setSpan (1 - d, s, z, true);
}

void ZoomWaveLayoutView::btnWaveEditDidPush (const ui::View& sender)
{
    const auto d = (size_t) deckOf (sender);
    // Must come before the loop: the grid view still shows the old state here, so a hidden one
    // means the column is about to open and the backing is shown.
    WaveEditBackView_[d]->setHidden (! GridView_[d]->isHidden());
    // Each view is inverted on its own, so they stay in step only if they agreed before the press.
    for (ui::View* v : { (ui::View*) GridView_[d].get(), (ui::View*) GridBtn_[d].get(), (ui::View*) SlicerBtn_[d].get(),
                         (ui::View*) ZoomViewBtnBack_[d].get() })
        v->setHidden (! v->isHidden());
    const bool open = ! SlicerBtn_[d]->isHidden();
    WaveEditView_[d]->image = ui::Image::named (open ? "btn_general_2slc" : "btn_general_1nrm");
    WaveEditBtn_[d]->setImage (ui::Image::named (open ? "icon_arrow_2slc" : "icon_arrow_1nrm"));
    waves.WaveEditViewDisp[d] = open;
}

void ZoomWaveLayoutView::closeWaveEdit()
{
    const bool mayStay = slicerMayStay();
    for (size_t d = 0; d < 2; ++d)
    {
        // A fully open column shows slicer and grid together, so it does not count as slicer only
        // and is closed below.
        const bool slicerOnly = ! SlicerBtn_[d]->isHidden() && GridBtn_[d]->isHidden();
        if (mayStay && slicerOnly)
        {
            // Leaves the slicer button as it is and hides the rest, the edit button included, so
            // the column cannot be toggled from there while its views differ. WaveEditViewDisp is
            // not changed on this path; isWaveEditPanelCloseFlag records the state instead.
            for (ui::View* v : { (ui::View*) WaveEditBackView_[d].get(), (ui::View*) GridView_[d].get(), (ui::View*) GridBtn_[d].get(),
                                 (ui::View*) ZoomViewBtnBack_[d].get(), (ui::View*) WaveEditView_[d].get(), (ui::View*) WaveEditBtn_[d].get() })
                v->setHidden (true);
            WaveEditView_[d]->image = ui::Image::named ("btn_general_2slc");
            WaveEditBtn_[d]->setImage (ui::Image::named ("icon_arrow_2slc"));
            waves.isWaveEditPanelCloseFlag[d] = true;
            continue;
        }
        // The ordinary close: the edit button keeps its visibility and returns to its unselected
        // picture.
        waves.WaveEditViewDisp[d] = false;
        for (ui::View* v : { (ui::View*) WaveEditBackView_[d].get(), (ui::View*) GridView_[d].get(), (ui::View*) GridBtn_[d].get(),
                             (ui::View*) SlicerBtn_[d].get(), (ui::View*) ZoomViewBtnBack_[d].get() })
            v->setHidden (true);
        WaveEditView_[d]->image = ui::Image::named ("btn_general_1nrm");
        WaveEditBtn_[d]->setImage (ui::Image::named ("icon_arrow_1nrm"));
    }
}

// Sets the deck's column offset to 38 or 0 and places that column again; the waveforms and count
// labels are not touched. Deck number 1 is index 0, any other number index 1.
void ZoomWaveLayoutView::resizeWaveEditView (int deckNumber, bool isOnPosi)
{
    const int d = deckNumber == 1 ? 0 : 1;
    x_waveBtnOffset[(size_t) d] = isOnPosi ? kColumnShift : 0.0;
    // Device types 1 and 2 take the compact column heights, other types the standard ones.
    const int type = waves.connectDeviceType();
    placeColumn (d, type == 1 || type == 2 ? 1 : 0, 218.0);
}

} // namespace deck
