/*
 * Lays a help overlay over the deck screen: controls of the current layout get framed target
 * buttons, and touching one opens a panel with its hint. openOnDeckScreen makes the overlay,
 * createPopHint fills it and pushEndPopHint takes it down, while controllerFilter holds back a
 * known controller's input in between. The targets are worked out once, from the deck screen's
 * state at opening, so a controller connecting or leaving ends the overlay. The open panel and the
 * dimming helper are static, shared between overlays, and the shared deck screen must exist
 * throughout.
 */
#include "PopHintBaseView.h"

#include "Source/Platform/Foundation/LocalizedString.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/UI/Font.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/controller/MidiFilterManager.h"
#include "Source/screens/deck/BpmEditView.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/JogaView.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/settings/PreferenceManager.h"

namespace shell
{

namespace
{
using deck::JogMainViewController;

// Posted at the end of createPopHint, once the targets stand and the controller is held back;
// kDidExit is its counterpart at the end of pushEndPopHint.
constexpr const char* kDidEnter = "PopHintNotificationDidEnter";
constexpr const char* kDidExit = "PopHintNotificationDidExit";
constexpr const char* kConnected = "DeviceNotificationConnected";
constexpr const char* kDisconnected = "DeviceNotificationDisconnectController";

// A view that was never made counts as hidden, so a false result also means the pointer is not
// null.
bool hiddenOrAbsent (const ui::View* v)
{
    return v == nullptr || v->isHidden();
}

// The controller whose input the overlay holds back, by connection type.
juce::String filteredController (std::int64_t connectType)
{
    switch (connectType)
    {
        case 2: return "BRENMAR KZT-Tiko3";
        case 1: return "KZT-Tiko4";
        case 3: return "KZT-410";
        // Empty means there is no controller to filter by name; controllerFilter tests for it.
        default: return {};
    }
}

// Has to name the hint id of each slider that createJogPopHint targets; jogTarget gives the touch
// area of an id missing here no extra room across the slider.
bool isSliderHint (int hintId)
{
    return hintId == 800 || hintId == 1113 || (hintId >= 1210 && hintId <= 1214) || hintId == 1251 || hintId == 1273
           || hintId == 1275;
}

juce::String numbered (const juce::String& stem, int n)
{
    return stem + "_" + juce::String (n);
}
} // namespace

juce::Colour PopHintBaseView::backgroundColour()
{
    static const auto colour = juce::Colour (20, 20, 20).withAlpha (0.8f);
    return colour;
}

// The panel opened last, whichever overlay it belongs to. The pointer stays set after the panel
// leaves the screen, so callers check its superview rather than null alone to learn whether it is
// showing.
std::shared_ptr<PopHintView>& PopHintBaseView::popHintOnScreen()
{
    static std::shared_ptr<PopHintView> panel;
    return panel;
}

// Null until the first overlay is constructed; each new overlay puts a fresh one in its place.
std::shared_ptr<CommonDefinition>& PopHintBaseView::commonDefinition()
{
    static std::shared_ptr<CommonDefinition> definition;
    return definition;
}

// The usable screen width as a multiple of 667. A screen 844 wide with insets of 47 on both sides
// gives 750 / 667, about 1.12. Dereferences the shared deck screen without a check.
double PopHintBaseView::scale()
{
    const auto& s = *JogMainViewController::sharedInstance();
    return (ui::Screen::mainScreenBounds().getWidth() - s.safeAreaLeft - s.safeAreaRight) / 667.0;
}

// The argument is not used. The dimming helper is made here because createJogPopHint needs it when
// the targets are complete.
PopHintBaseView::PopHintBaseView (int) : ui::View (ui::Screen::mainScreenBounds())
{
    commonDefinition() = std::make_shared<CommonDefinition>();
    setBackgroundColour (backgroundColour());
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The targets depend on the connection type read at opening, so a change of controller closes
    // the overlay instead of laying it out again. The callbacks hold a plain this, which is why
    // the destructor must remove them.
    for (const auto* name : { kConnected, kDisconnected })
        centre.addObserver (this, name, nullptr, [this] (const platform::Notification&) { pushEndPopHint(); });
}

PopHintBaseView::~PopHintBaseView()
{
    platform::NotificationCenter::defaultCenter().removeObserver (this);
}

// After the return the deck screen's view is what keeps the overlay alive. It must be owned by a
// shared_ptr, as here, since pushEndPopHint calls shared_from_this.
void PopHintBaseView::openOnDeckScreen (JogMainViewController& screen)
{
    auto overlay = std::make_shared<PopHintBaseView> (0);
    overlay->createPopHint (0, screen);
    screen.getView()->addSubview (overlay);
}

// Type 0 builds the deck screen's targets; any other type leaves just the quit button. The frame
// ends at the right safe area: with a width of 667, scale 1 and no inset it runs from 467 to 667.
// Without a jog header its height is 0.
void PopHintBaseView::createPopHint (int type, JogMainViewController& d)
{
    const double s = scale();
    closeButton = std::make_shared<ui::Button>();
    closeButton->identifier = "PopHintQuit";
    const double headerHeight = d.JogHeaderView_ != nullptr ? d.JogHeaderView_->height() : 0.0;
    closeButton->setFrame ({ width() - 200.0 * s - d.safeAreaRight, 0.0, 200.0 * s, headerHeight });
    closeButton->setBackgroundColour (juce::Colours::black);
    closeButton->borderWidth = 1.0;
    closeButton->borderColour = juce::Colour (103, 92, 255);
    closeButton->setTitle (platform::LocalizedString::get ("PopHint_Quit"));
    closeButton->setTitleColour (juce::Colour (200, 200, 200));
    // The scale may shrink the title but not enlarge it: 12 points is the upper limit.
    closeButton->setFont (ui::Font::system (std::min (12.0, 12.0 * s)));
    closeButton->addTarget (ui::Control::touchDown, [this] (ui::Control&, ui::Control::Event) { pushEndPopHint(); });

    if (type == 0)
        createJogPopHint();
    // Added after the targets, so that it lies above those it overlaps.
    addSubview (closeButton);
    controllerFilter (true);
    platform::NotificationCenter::defaultCenter().post (kDidEnter);
}

// Makes one touchable target. Its tag carries the hint id, which showPopHint hands on to the panel
// and willRemoveSubview uses to tell targets from other buttons.
void PopHintBaseView::createPopTarget (ui::Rect frame, int hintId)
{
    auto target = std::make_shared<ui::Button> (frame);
    target->tag = hintId;
    target->identifier = "PopHintTarget_" + juce::String (hintId);
    makePophintLayer (*target);
    // The callback takes a raw pointer: a shared one, stored in the button itself, would keep the
    // button alive for good.
    auto* raw = target.get();
    target->addTarget (ui::Control::touchDown, [this, raw] (ui::Control&, ui::Control::Event) { showPopHint (*raw); });
    addSubview (target);
}

namespace
{
// The frame of a target: a shape over its bounds, restyled when the button
// has one already; a button with more subviews keeps what it has.
void styleFrame (ui::Button& target, juce::Colour colour, double lineWidth, std::vector<float> dashes)
{
    const auto& children = target.subviews();
    if (children.size() > 1)
        return;
    std::shared_ptr<ui::ShapeView> shape;
    if (children.size() == 1)
        shape = std::dynamic_pointer_cast<ui::ShapeView> (children.front());
    if (shape == nullptr)
    {
        // A single subview that is no shape is the button's content, so it stays and no frame is
        // drawn.
        if (! children.empty())
            return;
        shape = std::make_shared<ui::ShapeView> (target.getBounds());
        // Touches must reach the button below the shape, or the target would not open its hint.
        shape->userInteractionEnabled = false;
        target.addSubview (shape);
    }
    shape->setFrame (target.getBounds());
    shape->path.edit().clear();
    shape->path.edit().addRectangle (target.getBounds().toFloat());
    shape->fillColour = juce::Colours::transparentBlack;
    shape->strokeColour = colour;
    shape->lineWidth = lineWidth;
    shape->dashLengths = std::move (dashes);
    shape->setNeedsDisplay();
}
} // namespace

void PopHintBaseView::makePophintLayer (ui::Button& target)
{
    styleFrame (target, juce::Colours::lightgrey, 0.5, { 2.0f, 2.0f });
}

void PopHintBaseView::makeSelectedPophintLayer (ui::Button& target)
{
    styleFrame (target, juce::Colours::white, 1.0, {});
}

// Looks up the control's rectangle by name, enlarges it for some hints and makes the target there.
// With cutOut the enlarged rectangle is also noted for the dimming, so that the opening matches
// the touch area.
void PopHintBaseView::jogTarget (const juce::String& name, int hintId, bool cutOut)
{
    const auto& d = *JogMainViewController::sharedInstance();
    const double s = scale(), grow = 4.0 * s;
    auto r = CommonDefinition::getRectTargetSearch (name);
    if (isSliderHint (hintId))
    {
        // A slider grows across its short side only. At scale 1 one of 100 by 10 becomes 100 by 18
        // and starts 4 higher; a square one grows on all four sides.
        if (r.getWidth() > r.getHeight())
            r = { r.getX(), r.getY() - grow, r.getWidth(), r.getHeight() + 2 * grow };
        else if (r.getHeight() > r.getWidth())
            r = { r.getX() - grow, r.getY(), r.getWidth() + 2 * grow, r.getHeight() };
        else
            r = r.expanded (grow);
    }
    else if (hintId == 1238)
    {
        // The origin stays, so the room is added at the right and the bottom.
        r = r.withSize (r.getWidth() + grow, r.getHeight() + grow);
    }
    else if (hintId == 1270 && d.ConnectDeviceType_ >= 1 && d.ConnectDeviceType_ <= 3)
    {
        // Grows to the left and downwards: x moves back by as much as the width gains, which
        // leaves the right edge in place.
        r = { r.getX() - grow, r.getY(), r.getWidth() + grow, r.getHeight() + grow };
    }
    createPopTarget (r, hintId);
    if (cutOut)
        cutOuts.add (CommonDefinition::stringFromRect (r));
}

// Picks the targets from what the deck screen shows now: first by connection type, then the common
// ones, then by open editor, layout and performance panel. Names are looked up as controls on
// screen, so a target belongs in the branch whose conditions match its control's display.
void PopHintBaseView::createJogPopHint()
{
    const auto& d = *JogMainViewController::sharedInstance();
    const auto type = d.ConnectDeviceType_;
    const bool compact = type == 1 || type == 2;
    // Deck 1's editors alone decide this, whereas the pads and performance views below are tested
    // on both decks.
    const bool tempoAndBpmHidden = hiddenOrAbsent (d.TempoEditView1_.get()) && hiddenOrAbsent (d.BpmEditView1_.get());
    const bool padsHidden = hiddenOrAbsent (d.JogWbView1_.get()) && hiddenOrAbsent (d.JogWbView2_.get());
    const bool noPerformance = ! d.PerformanceViewDisp1_ && ! d.PerformanceViewDisp2_;
    const auto layout = d.DisplayMode_;

    if (compact && tempoAndBpmHidden)
        jogTarget ("ControllerBtnL", 704);
    if (compact && padsHidden)
    {
        jogTarget ("Transition", 802);
        jogTarget ("TransitionE", 803);
    }
    if (type == 3)
    {
        jogTarget ("PadModeHotCueL", 904);
        jogTarget ("PadModeLoopL", 905);
        jogTarget ("PadModePadFxL", 906);
        jogTarget ("PadModeSamplerL", 907);
        jogTarget ("TransitionE", 803);
        if (tempoAndBpmHidden)
            jogTarget ("CfxSelect", 703);
    }
    if (! compact && type != 3)
    {
        jogTarget ("CueBtnL", 900);
        jogTarget ("PlayBtnL", 901);
        jogTarget ("SyncBtnL", 902);
        jogTarget ("Transition", 802);
        jogTarget ("TransitionE", 803);
        jogTarget ("CrossFader", 800);
    }
    for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>> {
             { "ChgDisplay", 500 }, { "Rec", 505 }, { "AutoMix", 504 }, { "Setting", 508 }, { "LevelMeter", 601 },
             { "HeadPhoneCueL", 602 }, { "SelectDeck_L", 603 }, { "PhraseSync", 611001 }, { "HotCueSync", 611002 },
             { "TempoBpm", 700 } })
        jogTarget (name, id);
    if (tempoAndBpmHidden)
    {
        jogTarget ("PerformP", 701);
        jogTarget ("SlipBtnL", 702);
    }
    if (padsHidden && ! hiddenOrAbsent (d.TempoEditView1_.get()))
        for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>> {
                 { "BendPlus", 1111 }, { "BendMinus", 1112 }, { "TempoSlider", 1113 }, { "TempoRange", 1114 },
                 { "MasterTempo", 1115 }, { "TempoBpmEdit", 1124 } })
            jogTarget (name, id);
    if (padsHidden && ! hiddenOrAbsent (d.BpmEditView1_.get()))
        for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>> {
                 { "TempoBpmEdit", 1124 }, { "BpmHalf", 1125 }, { "BpmDouble", 1126 }, { "Tap", 1127 }, { "BpmReset", 1128 } })
            jogTarget (name, id);
    if (padsHidden && noPerformance)
    {
        const int sync = PreferenceManager::sharedManager().pointSync();
        const juce::String countDown = layout == 0 ? "CountDownJ" : layout == 1 ? "CountDownH" : "CountDownV";
        // Point sync 0 and 1 each have their own count-down text, ids 112301 and 112302; any other
        // value gets no target.
        if (sync == 0 || sync == 1)
            jogTarget (countDown, sync == 0 ? 112301 : 112302);
        if (layout == 2)
            for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>> {
                     { "ShowGridPanelV", 1130 }, { "SlicerV", 1119 }, { "GridBtnL", 1129 }, { "ZoomInV", 1116 },
                     { "ZoomOutV", 1117 }, { "ZoomRstV", 1118 } })
                jogTarget (name, id);
        if (layout == 1)
            for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>> {
                     { "ShowGridPanelH", 1130 }, { "SlicerH", 1119 }, { "GridBtnU", 1129 }, { "ZoomInH", 1116 },
                     { "ZoomOutH", 1117 }, { "ZoomRstH", 1118 } })
                jogTarget (name, id);
    }

    // Only deck 1's first performance view gets targets. The array is tested before front(), which
    // is undefined on an empty vector.
    if (d.PerformanceViewDisp1_ && ! d.PerformanceViewArray1_.empty())
    {
        const auto& h = *d.PerformanceViewArray1_.front();
        const bool open = h.PullDwonListOpen_;
        const int panel = h.SelectPerformance_;
        // Names and ids count up together: row ("PerformP", 0, 8, 1201) runs from "PerformP_0"
        // with 1201 to "PerformP_7" with 1208. The ids of a row must therefore be consecutive.
        const auto row = [this] (const juce::String& stem, int first, int count, int firstId) {
            for (int i = 0; i < count; ++i)
                jogTarget (numbered (stem, first + i), firstId + i);
        };
        // The open pull-down list takes precedence over the panel selected beneath it.
        if (open)
            row ("PerformP", 0, 8, 1201);
        else if (panel == 0)
            for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>> {
                     { "ChFader", 1214 }, { "IsolatorL", 1213 }, { "IsolatorM", 1212 }, { "IsolatorH", 1211 }, { "TrimSlider", 1210 } })
                jogTarget (name, id);
        else if (panel == 1)
        {
            row ("HotCue_", 1, 8, 1216);
            jogTarget ("HotCueDelete", 1224);
        }
        else if (panel == 2)
        {
            row ("Loop_", 1, 8, 1262);
            if (type == 3)
                jogTarget ("SwitchLoop", 1276);
        }
        else if (panel == 3)
        {
            for (const auto& [name, id] : std::initializer_list<std::pair<const char*, int>> {
                     { "LoopIn", 1230 }, { "LoopOut", 1231 }, { "ReLoop", 1232 }, { "Loopx1_2", 1226 }, { "Loopx2", 1227 } })
                jogTarget (name, id);
            if (type == 3)
                jogTarget ("SwitchLoop", 1276);
        }

        // With connection types 1 to 3 the combo effect targets appear whatever panel is selected,
        // even with the list open; otherwise they need panel 4 and a closed list.
        if (compact || type == 3)
        {
            jogTarget ("ComboFx", 1236);
            jogTarget ("ComboFxHold", 1238, false);
            jogTarget ("ComboFxEdit", 1270, false);
            jogTarget ("PadFxTrimSlider", 1273);
            if (compact)
            {
                jogTarget ("PadFxChange", 1274);
                jogTarget ("PadFxSamplerVolume", 1275);
            }
        }
        else if (! open && panel == 4)
        {
            jogTarget ("ComboFx", 1236);
            jogTarget ("ComboFxHold", 1238, false);
            jogTarget ("ComboFxEdit", 1270);
        }
        if (! open && panel == 5)
        {
            row ("PadFx", 1, 8, 1241);
            jogTarget ("PadFxEdit", 1271);
        }
        if (! open && panel == 6)
        {
            row ("Sampler", 1, 8, 1253);
            jogTarget ("SamplerEdit", 1272);
            jogTarget ("SamplerSlider", 1251);
        }
    }

    // Comes last because cutOuts must hold the rectangles of all targets by now.
    if (commonDefinition() != nullptr)
        commonDefinition()->dimViewWithPosition (cutOuts, *this);
}

// Replaces the open panel with one for this target. The new panel starts at the target's frame and
// grows to its place in the other half of the screen.
void PopHintBaseView::showPopHint (ui::Button& target)
{
    const auto& d = *JogMainViewController::sharedInstance();
    auto& onScreen = popHintOnScreen();
    // Must come before the target is styled and disabled: removing the old panel resets the
    // targets through willRemoveSubview, which would undo both.
    if (onScreen != nullptr)
        onScreen->removeFromSuperview();
    onScreen = std::make_shared<PopHintView>();
    auto panel = onScreen;
    panel->tag = target.tag;

    makeSelectedPophintLayer (target);
    target.setEnabled (false);
    panel->setFrame (target.getFrame());

    double w = width() / 2.0 - d.safeAreaRight - 10.0;
    const auto heightOf = [] (const auto& v) { return v != nullptr ? v->height() : 0.0; };
    const double area = heightOf (d.JogaView_) + heightOf (d.JogbView_) + heightOf (d.JogcView_);
    panel->dispView ({ w, area });
    addSubview (panel);
    // A long title may widen the panel beyond its half. The sizes are read only after dispView has
    // been given the space to fill.
    w = std::max (w, panel->title->width() + 20.0);

    // A target starting right of the middle gets its panel at the left edge, any other at the
    // right. With a width of 667, no insets and w 323.5, the right-hand panel starts at 333.5.
    const double x = target.x() > width() / 2.0 ? d.safeAreaLeft + 10.0 : d.getView()->width() - 10.0 - (w + d.safeAreaRight);
    const double top = d.JogaView_ != nullptr ? d.JogaView_->y() : 0.0;
    double h = panel->title->height() + 5.0 + panel->body->height();
    if (panel->img->height() > 0.0)
        h += 10.0 + panel->img->height();
    // Centres h within the jog area, then adds 10 at the bottom: an area of 300 and h of 200 give
    // y = top + 50 and a height of 210. The block refers to locals, so it must run before this
    // method returns; the completion holds its own reference to the panel and shows the contents
    // at full size.
    ui::View::animate (0.2, 0.0, ui::View::Curve::easeOut, [&] { panel->setFrame ({ x, top + (area - h) / 2.0, w, h + 10.0 }); },
                       [panel] (bool) {
                           panel->borderWidth = 1.0;
                           panel->showContents();
                       });
}

// A touch on the overlay itself closes the panel. The superview test leaves alone a panel that is
// already gone or belongs to another overlay.
void PopHintBaseView::touchesBegan (const ui::TouchSet&)
{
    auto& onScreen = popHintOnScreen();
    if (onScreen != nullptr && onScreen->superview() == this)
        onScreen->removeFromSuperview();
}

// Puts the targets back to the dashed frame and enables them, which undoes the selection made by
// showPopHint. Restyling changes the subviews of a target, not those of this overlay, so the loop
// stays valid.
void PopHintBaseView::willRemoveSubview (ui::View*)
{
    for (const auto& child : subviews())
        if (auto* target = dynamic_cast<ui::Button*> (child.get()); target != nullptr && target->tag > 0)
        {
            target->setBackgroundColour (juce::Colours::transparentBlack);
            makePophintLayer (*target);
            target->setEnabled (true);
        }
}

void PopHintBaseView::pushEndPopHint()
{
    // Leaving the screen may release this overlay: keep it to the end.
    auto keep = shared_from_this();
    removeFromSuperview();
    // The exit notification goes out last, so its observers find the overlay off the screen and
    // the controller's input released.
    if (commonDefinition() != nullptr)
        commonDefinition()->removeLayer (*this);
    controllerFilter (false);
    platform::NotificationCenter::defaultCenter().post (kDidExit);
}

// Reads the connection type afresh on each call, so at the release it may differ from the one at
// opening.
void PopHintBaseView::controllerFilter (bool hold)
{
    auto& filter = djplay::MidiFilterManager::getInstance();
    const auto name = filteredController (JogMainViewController::sharedInstance()->ConnectDeviceType_);
    if (name.isNotEmpty())
    {
        if (hold)
            filter.enable (name, true);
        else
            filter.disable (name, true);
    }
    else if (! hold && filter.isActive())
    {
        // Without a name, as after a disconnect that reset the type, the filter set at opening
        // can't be addressed, so whatever is active is cleared.
        filter.clearActive();
    }
}

} // namespace shell
