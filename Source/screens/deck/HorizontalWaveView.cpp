#include "HorizontalWaveView.h"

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
const char* const kSpanKeys[2] = { "DECK1_HORAIZONTAL_WAVE", "DECK2_HORAIZONTAL_WAVE" };
const juce::Colour kCaptionGrey { 112, 112, 112 };
constexpr double kColumnShift = 38.0;

ui::Rect design (double x, double y, double w, double h, double baseH, bool self = true)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, { 667.0, baseH }, self, true);
}

int deckOf (const ui::View& sender) { return sender.tag == 1 ? 0 : 1; }
} // namespace

HorizontalWaveView::HorizontalWaveView (DeckZoomWaves& w, DeckButton_Grid& g, ui::Rect frame)
    : ui::View (frame), waves (w), grid (g)
{
}

unsigned HorizontalWaveView::zoomIn (unsigned span)
{
    switch (span)
    {
        case 18000: return 9000;
        case 9000: return 4500;
        case 4500: return 2250;
        case 2250: return 1125;
        default: return span;
    }
}

unsigned HorizontalWaveView::zoomOut (unsigned span)
{
    switch (span)
    {
        case 1125: return 2250;
        case 2250: return 4500;
        case 4500: return 9000;
        case 9000: return 18000;
        default: return span;
    }
}

std::shared_ptr<ui::Button> HorizontalWaveView::makeButton (ui::View& parent, int tag, const juce::String& identifier)
{
    auto b = std::make_shared<ui::Button>();
    b->tag = tag;
    b->identifier = identifier;
    parent.addSubview (b);
    return b;
}

std::shared_ptr<ui::Label> HorizontalWaveView::makeCaption (ui::Button& button, const juce::String& key)
{
    auto label = std::make_shared<ui::Label>();
    label->setText (platform::LocalizedString::get (key));
    label->userInteractionEnabled = false;
    button.addSubview (label);
    return label;
}

void HorizontalWaveView::createView()
{
    BackgroundView_ = std::make_shared<ui::View>();
    BackgroundLeftView_ = std::make_shared<ui::View>();
    BackgroundRightView_ = std::make_shared<ui::View>();
    for (auto* v : { &BackgroundView_, &BackgroundLeftView_, &BackgroundRightView_ })
    {
        (*v)->setBackgroundColour (shell::Palette::black);
        addSubview (*v);
    }
    x_waveBtnOffset = { 0.0, 0.0 };

    const auto widths = waves.viewWidths();
    const auto standardFrame = design (50, 5, 567, 208, 218);
    const auto compactFrame = design (50, 5, 567, 241, 251);
    for (const auto& [view, frame] : { std::pair { &ZoomTwinView_, standardFrame }, std::pair { &TikoZoomTwinView_, compactFrame } })
    {
        const ui::Rect f { frame.getX(), frame.getY(), std::floor (frame.getWidth()), frame.getHeight() };
        *view = std::make_shared<waveform::WaveZoomTwinView> (f, &waves, widths);
        (*view)->setZoomViewTag (1);
        (*view)->setFrame (f);
        (*view)->setWaveViewRect_ (f);
        (*view)->identifier = "WaveArea";
        addSubview (*view);
    }
    TikoZoomTwinView_->setHidden (true);

    for (int d = 0; d < 2; ++d)
    {
        const int tag = d + 1;
        const bool first = d == 0;
        ZoomViewBtnBack_[(size_t) d] = std::make_shared<ui::ImageView>();
        addSubview (ZoomViewBtnBack_[(size_t) d]);
        SlicerBtn_[(size_t) d] = makeButton (*this, tag, first ? "SlicerH" : "");
        SlicerLabel_[(size_t) d] = makeCaption (*SlicerBtn_[(size_t) d], "BasicSLicer");
        SlicerBtn_[(size_t) d]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) {
            if (auto& various = waves.screen.DeckBtnVarious)
                various->btnSlicerDidPush (b);
        });
        auto& plate = *ZoomViewBtnBack_[(size_t) d];
        ZoomInBtn_[(size_t) d] = makeButton (plate, tag, first ? "ZoomInH" : "");
        ResetBtn_[(size_t) d] = makeButton (plate, tag, first ? "ZoomRstH" : "");
        ResetLabel_[(size_t) d] = makeCaption (*ResetBtn_[(size_t) d], "BasicWaveRST");
        ZoomOutBtn_[(size_t) d] = makeButton (plate, tag, first ? "ZoomOutH" : "");
        ZoomInBtn_[(size_t) d]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnZoomInDidPush (b); });
        ResetBtn_[(size_t) d]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnZoomResetDidPush (b); });
        ZoomOutBtn_[(size_t) d]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnZoomOutDidPush (b); });

        GridView_[(size_t) d] = std::make_shared<ui::ImageView>();
        addSubview (GridView_[(size_t) d]);
        GridBtn_[(size_t) d] = makeButton (*this, tag, first ? "GridBtnU" : "GridBtnD");
        GridLabel_[(size_t) d] = makeCaption (*GridBtn_[(size_t) d], "BasicGrid");
        GridBtn_[(size_t) d]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { grid.btnGridDidPush (b.tag); });
        GridSetView_[(size_t) d] = std::make_shared<ui::ImageView>();
        addSubview (GridSetView_[(size_t) d]);
        GridSetBtn_[(size_t) d] = makeButton (*this, tag, "");
        GridSetLabel_[(size_t) d] = makeCaption (*GridSetBtn_[(size_t) d], "BasicGridSet");
        GridSetBtn_[(size_t) d]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { grid.btnGridSetDidPush (b.tag); });
        GridResetView_[(size_t) d] = std::make_shared<ui::ImageView>();
        addSubview (GridResetView_[(size_t) d]);
        GridResetBtn_[(size_t) d] = makeButton (*this, tag, "");
        GridResetLabel_[(size_t) d] = makeCaption (*GridResetBtn_[(size_t) d], "BasicGridReset");
        GridResetBtn_[(size_t) d]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { grid.btnGridResetDidPush (b.tag); });
        for (ui::View* v : { (ui::View*) GridSetView_[(size_t) d].get(), (ui::View*) GridSetBtn_[(size_t) d].get(),
                             (ui::View*) GridResetView_[(size_t) d].get(), (ui::View*) GridResetBtn_[(size_t) d].get() })
            v->setHidden (true);
    }
    for (int d = 0; d < 2; ++d)
    {
        const int tag = d + 1;
        WaveEditBackView_[(size_t) d] = std::make_shared<ui::View>();
        WaveEditBackView_[(size_t) d]->setBackgroundColour (juce::Colour (15, 15, 15).withAlpha (0.8f));
        addSubview (WaveEditBackView_[(size_t) d]);
        WaveEditView_[(size_t) d] = std::make_shared<ui::ImageView>();
        addSubview (WaveEditView_[(size_t) d]);
        WaveEditBtn_[(size_t) d] = makeButton (*this, tag, d == 0 ? "ShowGridPanelH" : "");
        WaveEditBtn_[(size_t) d]->setImage (ui::Image::named ("icon_arrow_1nrm"));
        WaveEditBtn_[(size_t) d]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnWaveEditDidPush (b); });
        for (ui::View* v : { (ui::View*) GridView_[(size_t) d].get(), (ui::View*) GridBtn_[(size_t) d].get(),
                             (ui::View*) SlicerBtn_[(size_t) d].get(), (ui::View*) ZoomViewBtnBack_[(size_t) d].get() })
            v->setHidden (true);
    }
    for (int d = 0; d < 2; ++d)
    {
        CountLabel_[(size_t) d] = std::make_shared<ui::Label>();
        CountLabel_[(size_t) d]->setBackgroundColour (juce::Colour (15, 15, 15).withAlpha (0.2f));
        CountLabel_[(size_t) d]->setTextColour (d == 0 ? shell::Palette::white : juce::Colour (89, 89, 89));
        CountLabel_[(size_t) d]->setText ("- Beats");
        addSubview (CountLabel_[(size_t) d]);
    }
    ZoomTwinView_->setCountLabels (CountLabel_[0].get(), CountLabel_[1].get());
    TikoZoomTwinView_->setCountLabels (CountLabel_[0].get(), CountLabel_[1].get());
    resizeObject (0, true);
    isCreateWave = false;
}

void HorizontalWaveView::createWave()
{
    if (isCreateWave)
        return;
    isCreateWave = true;
    ZoomTwinView_->createWaveContext();
    TikoZoomTwinView_->createWaveContext();
}

void HorizontalWaveView::placeColumn (int d, int flag, double baseH)
{
    const double x = columnX (d);
    const bool compact = flag == 1;
    WaveEditBackView_[(size_t) d]->setFrame (design (x, 10, 32, compact ? 231 : 198, baseH));
    WaveEditView_[(size_t) d]->setFrame (design (x, 10, 32, 32, baseH));
    WaveEditBtn_[(size_t) d]->setFrame (design (x, 10, 32, 32, baseH));
    SlicerBtn_[(size_t) d]->setFrame (design (x, 46, 32, 32, baseH));
    ZoomViewBtnBack_[(size_t) d]->setFrame (design (x, 82, 32, compact ? 123 : 90, baseH));
    GridView_[(size_t) d]->setFrame (design (x, compact ? 209 : 176, 32, 32, baseH));
    GridBtn_[(size_t) d]->setFrame (design (x, compact ? 209 : 176, 32, 32, baseH));
}

void HorizontalWaveView::resizeObject (int flag, bool load)
{
    layoutFlag = flag;
    const bool compact = flag == 1;
    const double baseH = compact ? 251.0 : 218.0;
    ZoomTwinView_->setHidden (compact);
    TikoZoomTwinView_->setHidden (! compact);
    BackgroundView_->setFrame (design (0, 0, 667, baseH, baseH));
    BackgroundLeftView_->setFrame (design (0, 0, 50, baseH, baseH));
    BackgroundRightView_->setFrame (design (617, 0, 50, baseH, baseH));
    for (int d = 0; d < 2; ++d)
    {
        placeColumn (d, flag, baseH);
        const double plateH = compact ? 123 : 90;
        const auto inPlate = [plateH] (double y, double h)
        { return shell::SizeCompatibility::RectMake_XY (0, (float) y, 32, (float) h, { 32, plateH }, true, true); };
        ZoomInBtn_[(size_t) d]->setFrame (inPlate (0, compact ? 42 : 32));
        ResetBtn_[(size_t) d]->setFrame (inPlate (compact ? 42 : 32, compact ? 39 : 26));
        ZoomOutBtn_[(size_t) d]->setFrame (inPlate (compact ? 81 : 58, compact ? 42 : 32));
        ZoomInBtn_[(size_t) d]->setImage (ui::Image::named (compact ? "icon_tiko_zoom_plus" : "icon_zoom_plus.png"));
        ZoomOutBtn_[(size_t) d]->setImage (ui::Image::named (compact ? "icon_tiko_zoom_minus" : "icon_zoom_minus.png"));
        const double gridY = compact ? 209 : 176;
        const double setY = d == 0 ? 10 : gridY;
        GridSetView_[(size_t) d]->setFrame (design (339.5, setY, 32, 32, baseH));
        GridSetBtn_[(size_t) d]->setFrame (design (339.5, setY, 32, 32, baseH));
        GridResetView_[(size_t) d]->setFrame (design (295.5, setY, 32, 32, baseH));
        GridResetBtn_[(size_t) d]->setFrame (design (295.5, setY, 32, 32, baseH));
        CountLabel_[(size_t) d]->setFrame (design (253, d == 0 ? (compact ? 91.5 : 75.5) : (compact ? 136.5 : 119.5), 70, 21, baseH, false));
        CountLabelRect_[(size_t) d] = CountLabel_[(size_t) d]->getFrame();
        for (auto* b : { SlicerBtn_[(size_t) d].get(), ResetBtn_[(size_t) d].get(), GridBtn_[(size_t) d].get(),
                         GridSetBtn_[(size_t) d].get(), GridResetBtn_[(size_t) d].get() })
            for (auto& sub : b->subviews())
                sub->setFrame (b->getBounds());
        if (load)
        {
            for (auto* label : { SlicerLabel_[(size_t) d].get(), ResetLabel_[(size_t) d].get(), GridLabel_[(size_t) d].get(),
                                 GridSetLabel_[(size_t) d].get(), GridResetLabel_[(size_t) d].get() })
                label->setTextColour (kCaptionGrey);
            for (auto* plate : { ZoomViewBtnBack_[(size_t) d].get(), GridView_[(size_t) d].get(), GridSetView_[(size_t) d].get(),
                                 GridResetView_[(size_t) d].get(), WaveEditView_[(size_t) d].get() })
                plate->image = ui::Image::named ("btn_general_1nrm");
        }
    }
}

unsigned HorizontalWaveView::spanOf (const ui::View& sender) const
{
    return (unsigned) waves.HorizontalZoomWaveTime[(size_t) deckOf (sender)];
}

void HorizontalWaveView::setSpan (int d, unsigned span, double zoomValue, bool toHolder)
{
    waves.HorizontalZoomWaveTime[(size_t) d] = span;
    platform::UserDefaults::standard().setInteger (span, kSpanKeys[d]);
    if (toHolder)
        waves.applyZoom (d, (int) zoomValue);
}

void HorizontalWaveView::zoom (const ui::View& sender, unsigned span)
{
    const int d = deckOf (sender);
    auto& s = waves.screen;
    const double z = s.m_Hwidth != 0.0f ? (double) s.m_HdataWidth * span / s.m_Hwidth : 0.0;
    const bool tagged = sender.tag == 1 || sender.tag == 2;
    setSpan (d, span, z, tagged);
    if (waves.otherDeckFollowsZoom (d))
        setSpan (1 - d, span, z, true);
}

void HorizontalWaveView::btnWaveEditDidPush (const ui::View& sender)
{
    const auto d = (size_t) deckOf (sender);
    WaveEditBackView_[d]->setHidden (! GridView_[d]->isHidden());
    for (ui::View* v : { (ui::View*) GridView_[d].get(), (ui::View*) GridBtn_[d].get(), (ui::View*) SlicerBtn_[d].get(),
                         (ui::View*) ZoomViewBtnBack_[d].get() })
        v->setHidden (! v->isHidden());
    const bool open = ! SlicerBtn_[d]->isHidden();
    WaveEditView_[d]->image = ui::Image::named (open ? "btn_general_2slc" : "btn_general_1nrm");
    WaveEditBtn_[d]->setImage (ui::Image::named (open ? "icon_arrow_2slc" : "icon_arrow_1nrm"));
    waves.WaveEditViewDisp[d] = open;
}

void HorizontalWaveView::closeWaveEdit()
{
    for (size_t d = 0; d < 2; ++d)
    {
        const bool slicerOnly = ! SlicerBtn_[d]->isHidden() && GridBtn_[d]->isHidden();
        if (slicerOnly)
        {
            for (ui::View* v : { (ui::View*) WaveEditBackView_[d].get(), (ui::View*) GridView_[d].get(), (ui::View*) GridBtn_[d].get(),
                                 (ui::View*) ZoomViewBtnBack_[d].get(), (ui::View*) WaveEditView_[d].get(), (ui::View*) WaveEditBtn_[d].get() })
                v->setHidden (true);
            WaveEditView_[d]->image = ui::Image::named ("btn_general_2slc");
            WaveEditBtn_[d]->setImage (ui::Image::named ("icon_arrow_2slc"));
            waves.isWaveEditPanelCloseFlag[d] = true;
            continue;
        }
        waves.WaveEditViewDisp[d] = false;
        for (ui::View* v : { (ui::View*) WaveEditBackView_[d].get(), (ui::View*) GridView_[d].get(), (ui::View*) GridBtn_[d].get(),
                             (ui::View*) SlicerBtn_[d].get(), (ui::View*) ZoomViewBtnBack_[d].get() })
            v->setHidden (true);
        WaveEditView_[d]->image = ui::Image::named ("btn_general_1nrm");
        WaveEditBtn_[d]->setImage (ui::Image::named ("icon_arrow_1nrm"));
    }
}

void HorizontalWaveView::resizeWaveEditView (int deckNumber, bool isOnPosi)
{
    const int d = deckNumber == 1 ? 0 : 1;
    x_waveBtnOffset[(size_t) d] = isOnPosi ? kColumnShift : 0.0;
    const int type = waves.connectDeviceType();
    placeColumn (d, type == 1 || type == 2 ? 1 : 0, 218.0);
}

} // namespace deck
