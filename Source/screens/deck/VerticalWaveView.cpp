#include "VerticalWaveView.h"

#include "DeckButton_Grid.h"
#include "DeckButton_Various.h"
#include "DeckZoomWaves.h"
#include "JogMainViewController.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/screens/shell/Palette.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/settings/PreferenceManager.h"

#include <cmath>

namespace deck
{

namespace
{
const char* const kVerticalSpanKeys[2] = { "DECK1_VERTICAL_WAVE", "DECK2_VERTICAL_WAVE" };
const juce::Colour kVerticalCaptionGrey { 112, 112, 112 };
constexpr double kVerticalColumnShift = 38.0;

ui::Rect verticalDesign (double x, double y, double w, double h, double baseH, bool self = true)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, { 667.0, baseH }, self, true);
}

int verticalDeckOf (const ui::View& sender) { return sender.tag == 1 ? 0 : 1; }
} // namespace

VerticalWaveView::VerticalWaveView (DeckZoomWaves& w, DeckButton_Grid& g, ui::Rect frame)
    : ui::View (frame), waves (w), grid (g)
{
}

unsigned VerticalWaveView::zoomIn (unsigned span)
{
    switch (span)
    {
        case 10000: return 5000;
        case 5000: return 2500;
        case 2500: return 1250;
        case 1250: return 625;
        default: return span;
    }
}

unsigned VerticalWaveView::zoomOut (unsigned span)
{
    switch (span)
    {
        case 625: return 1250;
        case 1250: return 2500;
        case 2500: return 5000;
        case 5000: return 10000;
        default: return span;
    }
}

std::shared_ptr<ui::Button> VerticalWaveView::makeButton (ui::View& parent, int tag, const juce::String& identifier)
{
    auto b = std::make_shared<ui::Button>();
    b->tag = tag;
    b->identifier = identifier;
    parent.addSubview (b);
    return b;
}

std::shared_ptr<ui::Label> VerticalWaveView::makeCaption (ui::Button& button, const juce::String& key)
{
    auto label = std::make_shared<ui::Label>();
    label->setText (platform::LocalizedString::get (key));
    label->userInteractionEnabled = false;
    button.addSubview (label);
    return label;
}

void VerticalWaveView::createView()
{
    BackgroundView_ = std::make_shared<ui::View> (ui::Rect { 0.0, 22.0, 1024.0, 462.0 });
    BackgroundTopView_ = std::make_shared<ui::View> (ui::Rect { 0.0, 0.0, 1024.0, 22.0 });
    for (auto* v : { &BackgroundView_, &BackgroundTopView_ })
    {
        (*v)->setBackgroundColour (shell::Palette::black);
        (*v)->userInteractionEnabled = false;
        addSubview (*v);
    }
    x_waveBtnOffset = { 0.0, 0.0 };

    const auto widths = waves.viewWidths();
    const auto standardFrame = verticalDesign (50, 5, 567, 208, 218);
    const auto compactFrame = verticalDesign (50, 5, 567, 241, 251);
    for (const auto& [view, frame] : { std::pair { &ZoomTwinView_, standardFrame }, std::pair { &TikoZoomTwinView_, compactFrame } })
    {
        const ui::Rect f { frame.getX(), frame.getY(), frame.getWidth(), std::floor (frame.getHeight()) };
        *view = std::make_shared<waveform::WaveZoomTwinView> (f, &waves, widths);
        (*view)->setZoomViewTag (2);
        (*view)->setFrame (f);
        (*view)->setWaveViewRect_ (f);
        (*view)->identifier = "WaveArea";
        addSubview (*view);
    }
    TikoZoomTwinView_->setHidden (true);

    for (int d = 0; d < 2; ++d)
    {
        const auto i = (size_t) d;
        const int tag = d + 1;
        const bool first = d == 0;
        ZoomViewBtnBack_[i] = std::make_shared<ui::ImageView>();
        ZoomViewBtnBack_[i]->userInteractionEnabled = true;
        addSubview (ZoomViewBtnBack_[i]);
        SlicerBtn_[i] = makeButton (*this, tag, first ? "SlicerV" : "");
        SlicerLabel_[i] = makeCaption (*SlicerBtn_[i], "BasicSLicer");
        SlicerBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) {
            if (auto& various = waves.screen.DeckBtnVarious)
                various->btnSlicerDidPush (b);
        });
        auto& plate = *ZoomViewBtnBack_[i];
        ZoomInBtn_[i] = makeButton (plate, tag, first ? "ZoomInV" : "");
        ResetBtn_[i] = makeButton (plate, tag, first ? "ZoomRstV" : "");
        ResetLabel_[i] = makeCaption (*ResetBtn_[i], "BasicWaveRST");
        ZoomOutBtn_[i] = makeButton (plate, tag, first ? "ZoomOutV" : "");
        ZoomInBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnZoomInDidPush (b); });
        ResetBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnZoomResetDidPush (b); });
        ZoomOutBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnZoomOutDidPush (b); });

        GridView_[i] = std::make_shared<ui::ImageView>();
        addSubview (GridView_[i]);
        GridBtn_[i] = makeButton (*this, tag, first ? "GridBtnL" : "GridBtnR");
        GridLabel_[i] = makeCaption (*GridBtn_[i], "BasicGrid");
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
        WaveEditBtn_[i] = makeButton (*this, d + 1, d == 0 ? "ShowGridPanelV" : "");
        WaveEditBtn_[i]->setImage (ui::Image::named ("icon_arrow_1nrm"));
        WaveEditBtn_[i]->addTarget (ui::Control::touchDown, [this] (ui::Control& b, ui::Control::Event) { btnWaveEditDidPush (b); });
        for (ui::View* v : { (ui::View*) GridView_[i].get(), (ui::View*) GridBtn_[i].get(), (ui::View*) SlicerBtn_[i].get(),
                             (ui::View*) ZoomViewBtnBack_[i].get() })
            v->setHidden (true);
    }
    const juce::String countText = PreferenceManager::sharedManager().countUnit() == 1 ? "-.- Bars" : "- Beats";
    for (int d = 0; d < 2; ++d)
    {
        const auto i = (size_t) d;
        CountLabel_[i] = std::make_shared<ui::Label>();
        CountLabel_[i]->setBackgroundColour (juce::Colour (0, 0, 0).withAlpha (0.2f));
        CountLabel_[i]->setTextColour (d == 0 ? shell::Palette::white : juce::Colour (89, 89, 89));
        CountLabel_[i]->setText (countText);
        if (d == 0)
            CountLabel_[i]->identifier = "CountDownV";
        addSubview (CountLabel_[i]);
    }
    ZoomTwinView_->setCountLabels (CountLabel_[0].get(), CountLabel_[1].get());
    TikoZoomTwinView_->setCountLabels (CountLabel_[0].get(), CountLabel_[1].get());
    resizeObject (0, true);
    isCreateWave = false;
}

void VerticalWaveView::createWave()
{
    if (isCreateWave)
        return;
    isCreateWave = true;
    ZoomTwinView_->createWaveContext();
    TikoZoomTwinView_->createWaveContext();
}

void VerticalWaveView::placeColumn (int d, int flag, double baseH)
{
    const auto i = (size_t) d;
    const double x = columnX (d);
    const bool compact = flag == 1;
    WaveEditBackView_[i]->setFrame (verticalDesign (x, 10, 32, compact ? 231 : 198, baseH));
    WaveEditView_[i]->setFrame (verticalDesign (x, 10, 32, 32, baseH));
    WaveEditBtn_[i]->setFrame (verticalDesign (x, 10, 32, 32, baseH));
    SlicerBtn_[i]->setFrame (verticalDesign (x, 46, 32, 32, baseH));
    ZoomViewBtnBack_[i]->setFrame (verticalDesign (x, 82, 32, compact ? 123 : 90, baseH));
    GridView_[i]->setFrame (verticalDesign (x, compact ? 209 : 176, 32, 32, baseH));
    GridBtn_[i]->setFrame (verticalDesign (x, compact ? 209 : 176, 32, 32, baseH));
}

void VerticalWaveView::resizeObject (int flag, bool load)
{
    const bool compact = flag == 1;
    const double baseH = compact ? 251.0 : 218.0;
    ZoomTwinView_->setHidden (compact);
    TikoZoomTwinView_->setHidden (! compact);
    BackgroundView_->setFrame (verticalDesign (0, 0, 667, baseH, baseH));
    for (int d = 0; d < 2; ++d)
    {
        const auto i = (size_t) d;
        placeColumn (d, flag, baseH);
        const double plateH = compact ? 123 : 90;
        const auto inPlate = [plateH] (double y, double h)
        { return shell::SizeCompatibility::RectMake_XY (0, (float) y, 32, (float) h, { 32, plateH }, true, true); };
        ZoomInBtn_[i]->setFrame (inPlate (0, compact ? 42 : 32));
        ResetBtn_[i]->setFrame (inPlate (compact ? 42 : 32, compact ? 39 : 26));
        ZoomOutBtn_[i]->setFrame (inPlate (compact ? 81 : 58, compact ? 42 : 32));
        ZoomInBtn_[i]->setImage (ui::Image::named (compact ? "icon_tiko_zoom_plus" : "icon_zoom_plus.png"));
        ZoomOutBtn_[i]->setImage (ui::Image::named (compact ? "icon_tiko_zoom_minus" : "icon_zoom_minus.png"));
        const double gridX = d == 0 ? 262 : 373;
        GridSetView_[i]->setFrame (verticalDesign (gridX, compact ? 131.5 : 115, 32, 32, baseH));
        GridSetBtn_[i]->setFrame (verticalDesign (gridX, compact ? 131.5 : 115, 32, 32, baseH));
        GridResetView_[i]->setFrame (verticalDesign (gridX, compact ? 87.5 : 71, 32, 32, baseH));
        GridResetBtn_[i]->setFrame (verticalDesign (gridX, compact ? 87.5 : 71, 32, 32, baseH));
        const double countX = compact ? (d == 0 ? 228 : 369) : (d == 0 ? 225 : 372);
        CountLabel_[i]->setFrame (verticalDesign (countX, compact ? 96.5 : 76, 70, 21, baseH, false));
        CountLabelRect_[i] = CountLabel_[i]->getFrame();
        for (auto* b : { SlicerBtn_[i].get(), ResetBtn_[i].get(), GridBtn_[i].get(), GridSetBtn_[i].get(), GridResetBtn_[i].get() })
            for (auto& sub : b->subviews())
                sub->setFrame (b->getBounds());
        if (load)
        {
            for (auto* label : { SlicerLabel_[i].get(), ResetLabel_[i].get() })
                label->setTextColour (shell::Palette::white);
            for (auto* label : { GridLabel_[i].get(), GridSetLabel_[i].get(), GridResetLabel_[i].get() })
                label->setTextColour (kVerticalCaptionGrey);
            for (auto* plate : { ZoomViewBtnBack_[i].get(), GridView_[i].get(), GridSetView_[i].get(), GridResetView_[i].get(),
                                 WaveEditView_[i].get() })
                plate->image = ui::Image::named ("btn_general_1nrm");
        }
    }
}

unsigned VerticalWaveView::spanOf (const ui::View& sender) const
{
    return (unsigned) waves.VerticalZoomWaveTime[(size_t) verticalDeckOf (sender)];
}

void VerticalWaveView::setSpan (int d, unsigned span, int zoomValue, bool toHolder)
{
    waves.VerticalZoomWaveTime[(size_t) d] = span;
    platform::UserDefaults::standard().setInteger (span, kVerticalSpanKeys[d]);
    if (toHolder)
        waves.applyZoom (d, zoomValue);
}

void VerticalWaveView::zoom (const ui::View& sender, unsigned span)
{
    const int d = verticalDeckOf (sender);
    auto& s = waves.screen;
    const int type = waves.connectDeviceType();
    const bool compact = type == 1 || type == 2;
    const float width = compact ? s.m_VTikowidth : s.m_Vwidth;
    const float dataWidth = compact ? s.m_VTikodataWidth : s.m_VdataWidth;
    const int z = width != 0.0f ? (int) ((double) dataWidth * span / width) : 0;
    setSpan (d, span, z, sender.tag == 1 || sender.tag == 2);
    if (waves.otherDeckFollowsZoom (d))
        setSpan (1 - d, span, z, true);
}

void VerticalWaveView::btnWaveEditDidPush (const ui::View& sender)
{
    const auto d = (size_t) verticalDeckOf (sender);
    WaveEditBackView_[d]->setHidden (! GridView_[d]->isHidden());
    for (ui::View* v : { (ui::View*) GridView_[d].get(), (ui::View*) GridBtn_[d].get(), (ui::View*) SlicerBtn_[d].get(),
                         (ui::View*) ZoomViewBtnBack_[d].get() })
        v->setHidden (! v->isHidden());
    const bool open = ! SlicerBtn_[d]->isHidden();
    WaveEditView_[d]->image = ui::Image::named (open ? "btn_general_2slc" : "btn_general_1nrm");
    WaveEditBtn_[d]->setImage (ui::Image::named (open ? "icon_arrow_2slc" : "icon_arrow_1nrm"));
    waves.WaveEditViewDisp[d] = open;
}

void VerticalWaveView::closeWaveEdit()
{
    auto& s = waves.screen;
    const bool panelsClosed = ! s.PerformanceViewDisp1_ && ! s.PerformanceViewDisp2_
                              && (s.JogWbView1_ == nullptr || s.JogWbView1_->isHidden())
                              && (s.JogWbView2_ == nullptr || s.JogWbView2_->isHidden());
    for (size_t d = 0; d < 2; ++d)
    {
        const bool slicerOnly = ! SlicerBtn_[d]->isHidden() && GridBtn_[d]->isHidden();
        if (panelsClosed && slicerOnly)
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

void VerticalWaveView::resizeWaveEditView (int deckNumber, bool isOnPosi)
{
    const int d = deckNumber == 1 ? 0 : 1;
    x_waveBtnOffset[(size_t) d] = isOnPosi ? kVerticalColumnShift : 0.0;
    const int type = waves.connectDeviceType();
    placeColumn (d, type == 1 || type == 2 ? 1 : 0, 218.0);
}

} // namespace deck
