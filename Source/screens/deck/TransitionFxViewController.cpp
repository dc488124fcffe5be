/*
 * Applies a transition effect by number and runs the full-screen page on which the user picks one.
 * The static functions do the shared work: a name is looked up in the table, and chgEffect writes
 * it on the deck screen's transition buttons and passes the number to the engine. The page holds
 * no selection of its own, because resizeObject reads the centre panel's button title back through
 * indexOf to mark the current effect. presentChooser wraps the page in a navigation controller,
 * viewDidLoad builds the controls, and resizeObject places them. A touch on an effect applies it,
 * stores its name and closes the page.
 */
#include "TransitionFxViewController.h"

#include "DeckButton_Common.h"
#include "JogMainViewController.h"
#include "layouts/JogcView.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiTransitionFx.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Image.h"
#include "Source/screens/shell/SizeCompatibility.h"

namespace deck
{
namespace
{
// The page size that the coordinates in this namespace and in resizeObject are written for;
// scaled() hands it on with each rectangle.
const ui::Size kDesign { 667.0, 375.0 };
// The height of the compact landscape navigation bar, in points.
constexpr double kCompactBarHeight = 32.0;

ui::Rect scaled (double x, double y, double w, double h)
{
    return shell::SizeCompatibility::RectMake_XY ((float) x, (float) y, (float) w, (float) h, kDesign, true, true);
}

// Falls back to JUCE's default typeface at the unscaled size when FontSize yields no font, so a
// label or button still gets a usable one.
juce::Font chooserFont (const char* name, float size)
{
    return shell::SizeCompatibility::FontSize (name, size).value_or (juce::Font (size));
}

// The axis arrows: a line with a head at each end.
void registerChooserImages()
{
    // The initialiser of a function-local static runs once, so the first chooser registers both
    // pictures and later ones reuse them.
    static const bool registered = [] {
        using Area = juce::Rectangle<float>;
        for (const bool horizontal : { true, false })
            ui::Image::registerNamed (horizontal ? "img_trasition_arrow_h" : "img_trasition_arrow_v",
                                      horizontal ? ui::Size { 482.0, 24.0 } : ui::Size { 24.0, 262.0 },
                                      [horizontal] (juce::Graphics& g, Area a) {
                                          const auto c = a.getCentre();
                                          // The axis runs through the middle of the area from edge
                                          // to edge. An area of 482 by 24 at the origin gives a
                                          // line from (0, 12) to (482, 12).
                                          juce::Line<float> axis = horizontal ? juce::Line<float> (a.getX(), c.y, a.getRight(), c.y)
                                                                              : juce::Line<float> (c.x, a.getY(), c.x, a.getBottom());
                                          juce::Path path;
                                          path.addArrow (axis, 2.0f, 12.0f, 10.0f);
                                          // addArrow puts a head only at the end of its line, so
                                          // the same line is added again reversed to get the head
                                          // at the start.
                                          path.addArrow (juce::Line<float> (axis.getEnd(), axis.getStart()), 2.0f, 12.0f, 10.0f);
                                          g.setColour (juce::Colour (112, 112, 112));
                                          g.fillPath (path);
                                      });
        return true;
    }();
    juce::ignoreUnused (registered);
}

// The grid of the effect buttons (design points), by effect number.
constexpr std::array<std::array<double, 2>, TransitionFxViewController::kCount> kButtonOrigins { {
    { 142.0, 75.5 }, { 142.0, 115.5 }, { 142.0, 155.5 },
    { 385.0, 75.5 }, { 385.0, 115.5 }, { 385.0, 155.5 },
    { 142.0, 220.0 }, { 142.0, 260.0 },
    { 385.0, 220.0 }, { 385.0, 260.0 }, { 385.0, 300.0 },
} };
} // namespace

const std::array<const char*, TransitionFxViewController::kCount>& TransitionFxViewController::names()
{
    return djplay::transitionFxNames;
}

int TransitionFxViewController::indexOf (const juce::String& name)
{
    const auto& table = names();
    // The comparison is exact and case-sensitive, so a name has to be spelled as in the table to
    // be found.
    for (int i = 0; i < kCount; ++i)
        if (name == table[(std::size_t) i])
            return i;
    return -1;
}

void TransitionFxViewController::chgEffect (JogMainViewController& screen, int index)
{
    // Raised to 0 before the upper check, so that the cast to an unsigned table index below cannot
    // see a negative number.
    index = std::max (0, index);
    if (index >= kCount)
        return;
    // The title is more than a caption: resizeObject turns the centre panel's title back into a
    // number to find the effect to mark.
    for (auto* button : screen.transitionButtons())
        button->setTitle (names()[(std::size_t) index]);
    // With no facade or no transition driver the titles have still changed, and the engine is
    // simply not told.
    if (auto* facade = screen.getDJSystemFunction_())
        if (auto* transition = facade->getUiManager().getTransition())
            transition->selectTransitionFx (index);
}

void TransitionFxViewController::applySavedEffect (JogMainViewController& screen)
{
    auto& defaults = platform::UserDefaults::standard();
    int index = indexOf (defaults.stringForKey (kSavedEffectKey));
    if (index < 0)
    {
        // A name this table does not know (an older or damaged store):
        // the default effect, kept so that the next start agrees.
        index = kDefaultIndex;
        defaults.setObject (names()[(std::size_t) index], kSavedEffectKey);
    }
    // Uses the same path as a tap, so the titles and the engine agree after a start as well.
    chgEffect (screen, index);
}

std::shared_ptr<ui::NavigationController> TransitionFxViewController::presentChooser (JogMainViewController& screen)
{
    // Checked before anything is built, so a second request while a page is open has no effect.
    if (screen.presentedViewController() != nullptr)
        return nullptr;
    auto chooser = std::make_shared<TransitionFxViewController> (screen);
    auto navigation = std::make_shared<ui::NavigationController> (chooser);
    // The link can only be set now, since the navigation controller takes the chooser in its
    // constructor. It is weak because the navigation controller holds its page, and two strong
    // references would keep both alive for good.
    chooser->navigation = navigation;
    // The navigation controller passes no appearance on to its pages: its
    // own hook lays the chooser out and marks the effect as it shows.
    navigation->willShowViewController = [] (ui::NavigationController&, ui::ViewController& page, bool) {
        if (auto* shown = dynamic_cast<TransitionFxViewController*> (&page))
            shown->resizeObject();
    };
    navigation->presentationStyle = ui::ViewController::PresentationStyle::fullScreen;
    screen.present (navigation, true);
    return navigation;
}

TransitionFxViewController::TransitionFxViewController (JogMainViewController& screen) : jmvc (screen)
{
    // Has to come before viewDidLoad, which fetches the arrows by name.
    registerChooserImages();
    title = "TRANSITION FX";
}

std::shared_ptr<ui::Button> TransitionFxViewController::createBtn (ui::View& parent, ui::Rect rect, const ui::Image& image)
{
    auto button = std::make_shared<ui::Button> (rect);
    button->setImage (image);
    parent.addSubview (button);
    return button;
}

void TransitionFxViewController::viewDidLoad()
{
    auto& root = *getView();
    root.setBackgroundColour (juce::Colour (15, 15, 15));
    if (auto nav = navigation.lock(); nav != nullptr && nav->navigationBar != nullptr)
        nav->navigationBar->setBackgroundColour (juce::Colour (28, 28, 32));

    // Also serves as the sign that the page has been built: resizeObject does nothing while this
    // is null.
    backgroudView = std::make_shared<ui::View> (root.getBounds());
    backgroudView->setBackgroundColour (juce::Colours::transparentBlack);
    root.addSubview (backgroudView);

    closeButton = std::make_shared<ui::Button> (ui::Rect (0.0, 0.0, 44.0, 32.0));
    closeButton->identifier = "transitionfx.close";
    closeButton->setImage (ui::Image::named ("btn_brws_navi_cancel_1nrm_"));
    closeButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { closePopup(); });
    // The close button sits in the navigation bar and not in backgroudView, so resizeObject does
    // not place it.
    if (auto nav = navigation.lock())
        nav->setRightBarItems (*this, { closeButton });

    BorderHorizontal_ = std::make_shared<ui::ImageView>();
    BorderHorizontal_->image = ui::Image::named ("img_trasition_arrow_h");
    BorderVertical_ = std::make_shared<ui::ImageView>();
    BorderVertical_->image = ui::Image::named ("img_trasition_arrow_v");
    backgroudView->addSubview (BorderHorizontal_);
    backgroudView->addSubview (BorderVertical_);

    // Labels are made without a frame; resizeObject gives them their places.
    const auto axisLabel = [this] (const char* text) {
        auto label = std::make_shared<ui::Label>();
        label->setText (text);
        label->setTextColour (juce::Colours::white);
        label->setJustification (juce::Justification::centred);
        label->setFont (chooserFont ("HelveticaNeue-Bold", 16.0f));
        backgroudView->addSubview (label);
        return label;
    };
    lbl_BuildUp = axisLabel ("BUILD UP");
    lbl_Mix = axisLabel ("MIX");
    lbl_BrakeDown = axisLabel ("BRAKE DOWN");
    lbl_Cutin = axisLabel ("CUT IN");

    // Emptied first so that position i in the list is always effect i, which resizeObject relies
    // on, even if the view is loaded again.
    tfxBtns.clear();
    for (int i = 0; i < kCount; ++i)
    {
        auto button = createBtn (*backgroudView, {}, {});
        button->setBackgroundImage (ui::Image::named ("btn_general_1nrm"));
        button->setBackgroundImage (ui::Image::named ("btn_general_2slc"), ui::Control::selected);
        button->setTitle (names()[(std::size_t) i]);
        button->setFont (chooserFont ("HelveticaNeue-Medium", 12.0f));
        button->setTitleColour (juce::Colour (112, 112, 112));
        button->setTitleColour (juce::Colour (103, 92, 255), ui::Control::selected);
        // The effect number travels in the tag; effectBtnTap reads nothing else from the button.
        button->tag = i;
        button->identifier = "transitionfx." + juce::String (i);
        // The choice is made on touch down, not on release. The common press handling runs first,
        // because effectBtnTap already starts closing the page.
        button->addTarget (ui::Control::touchDown, [this] (ui::Control& c, ui::Control::Event) {
            if (jmvc.DeckBtnCommon != nullptr)
                jmvc.DeckBtnCommon->btnTouchDwon (c);
            effectBtnTap (static_cast<ui::Button&> (c));
        });
        // All three ways a touch can end are covered, so each press reported to DeckBtnCommon gets
        // its matching release.
        button->addTarget (ui::Control::touchUpInside | ui::Control::touchUpOutside | ui::Control::touchCancel,
                           [this] (ui::Control& c, ui::Control::Event) {
                               if (jmvc.DeckBtnCommon != nullptr)
                                   jmvc.DeckBtnCommon->btnTouchUp (c);
                           });
        tfxBtns.push_back (button);
    }
    // Must stay last: resizeObject uses both arrows, the four labels and all kCount buttons
    // without checking them.
    resizeObject();
}

void TransitionFxViewController::viewWillAppear (bool animated)
{
    ui::ViewController::viewWillAppear (animated);
    // Laid out again because the bar height or the chosen effect may have changed since the view
    // was loaded.
    resizeObject();
}

void TransitionFxViewController::resizeObject()
{
    if (backgroudView == nullptr)
        return;
    // The standard height stands in when there is no navigation bar to measure.
    double barHeight = ui::NavigationController::kBarHeight;
    if (auto nav = navigation.lock(); nav != nullptr && nav->navigationBar != nullptr)
        barHeight = nav->navigationBar->height();
    // Only a bar of exactly 32 points puts the page at 0; with any other height, such as 44, it
    // starts 5.5 design points lower.
    const double top = barHeight == kCompactBarHeight ? 0.0 : 5.5;
    backgroudView->setFrame (shell::SizeCompatibility::RectMake_SafeArea (0.0f, (float) top, 667.0f, 375.0f, kDesign));

    // The arrows keep a 24-point thickness on any screen, on the placed
    // rectangle's middle line.
    const auto horizontal = scaled (92.5, 191.5, 482.0, 24.0);
    // If scaling gave a height of 48 from y 383, the middle line would be 407 and the arrow would
    // run from 395 to 419.
    BorderHorizontal_->setFrame (horizontal.withY (horizontal.getCentreY() - 12.0).withHeight (24.0));
    const auto vertical = scaled (321.5, 72.5, 24.0, 262.0);
    BorderVertical_->setFrame (vertical.withX (vertical.getCentreX() - 12.0).withWidth (24.0));

    // The labels are centred on the arrows' axes. BUILD UP spans 273.5 to 393.5, so its middle is
    // 333.5, the same as the vertical arrow's 321.5 + 12. CUT IN starts left of the page at -13.5,
    // which puts its centred text at 46.5.
    lbl_BuildUp->setFrame (scaled (273.5, 37.5, 120.0, 30.0));
    lbl_Mix->setFrame (scaled (560.5, 188.5, 120.0, 30.0));
    lbl_BrakeDown->setFrame (scaled (273.5, 338.5, 120.0, 30.0));
    lbl_Cutin->setFrame (scaled (-13.5, 188.5, 120.0, 30.0));

    // Stays -1, which marks no button, when there is no centre panel or transition button or when
    // its title is not in the table.
    int chosen = -1;
    if (auto* panel = jmvc.centrePanel(); panel != nullptr && panel->TransitionBtn_ != nullptr)
        chosen = indexOf (panel->TransitionBtn_->currentTitle());
    for (int i = 0; i < kCount; ++i)
    {
        auto& button = *tfxBtns[(std::size_t) i];
        // The grid leaves room for the arrows: the left column ends at 142 + 140 = 282 and the
        // right one starts at 385, with the vertical arrow between 321.5 and 345.5. The third row
        // ends at 187.5 and the next starts at 220, around the horizontal arrow.
        button.setFrame (scaled (kButtonOrigins[(std::size_t) i][0], kButtonOrigins[(std::size_t) i][1], 140.0, 32.0));
        button.setSelected (i == chosen);
    }
}

void TransitionFxViewController::closePopup()
{
    // Does nothing once the navigation controller is gone.
    if (auto nav = navigation.lock())
        nav->dismiss (true);
}

void TransitionFxViewController::effectBtnTap (ui::Button& sender)
{
    const int index = sender.tag;
    if (index < 0 || index >= kCount)
        return;
    chgEffect (jmvc, index);
    // Stored as a name and not as a number, so a stored choice still finds its effect if the table
    // is reordered.
    platform::UserDefaults::standard().setObject (names()[(std::size_t) index], kSavedEffectKey);
    closePopup();
}

} // namespace deck
