/*
 * Darkens a view except for some clear rectangles, and finds where the deck screen's controls
 * stand so that such rectangles can be placed over them. The two halves meet in rectangles: a
 * search returns one, stringFromRect writes it as text, and dimViewWithPosition reads such texts
 * back. The search looks at the live view tree and stores nothing, so its answer holds only until
 * the views move. The dimming shape in bgLayer is the only state an object keeps.
 */
#include "CommonDefinition.h"

#include "Source/Platform/UI/Control.h"
#include "Source/screens/deck/HorizontalWaveView.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/deck/PerformanceHeaderView.h"
#include "Source/screens/deck/PopupDisplaySelectBtn.h"

#include <optional>
#include <typeinfo>

namespace shell
{

namespace
{
using deck::JogMainViewController;
using deck::PerformanceHeaderView;

// A screen's own panel: a view of a class of its own (or an image view), as
// opposed to a plain container view or a control. Only such views are
// searched into.
bool isPanel (const ui::View& v)
{
    // typeid compares the exact class, so a plain ui::View fails while a class derived from it
    // passes; the cast then rules out controls of any derived class.
    return typeid (v) != typeid (ui::View) && dynamic_cast<const ui::Control*> (&v) == nullptr;
}

// The first direct subview of `container` named `name`, skipping hidden ones
// when asked.
ui::View* findChild (const ui::View& container, const juce::String& name, bool skipHidden)
{
    // The pointer returned is borrowed: the container owns the child.
    for (const auto& child : container.subviews())
        if (child->identifier == name && ! (skipHidden && child->isHidden()))
            return child.get();
    return nullptr;
}

ui::Rect offsetBy (ui::Rect r, ui::Point by)
{
    return r.translated (by.x, by.y);
}

PerformanceHeaderView* header (const std::vector<std::shared_ptr<PerformanceHeaderView>>& views)
{
    // Only the first header of an array counts. An empty array gives null, which shows and
    // pullDownOpen take as "no".
    return views.empty() ? nullptr : views.front().get();
}

bool shows (const PerformanceHeaderView* h, int panel)
{
    return h != nullptr && h->SelectPerformance_ == panel;
}

bool pullDownOpen (const PerformanceHeaderView* h)
{
    return h != nullptr && h->PullDwonListOpen_;
}

// The view whose origin places a match found in a performance panel, or
// nothing when the match is not to be reported. A fresh header stands at
// (0, 0).
std::optional<ui::Point> performanceReference (const JogMainViewController& s, const ui::View& n, const juce::String& name)
{
    const auto* h1 = header (s.PerformanceViewArray1_);
    const auto* h2 = header (s.PerformanceViewArray2_);
    const auto originOf = [] (const ui::View* v) { return v != nullptr ? v->origin() : ui::Point(); };

    // With these device types, a match inside either of the two views is placed by that view's own
    // origin, before any rule by name applies.
    if ((s.ConnectDeviceType_ == 1 || s.ConnectDeviceType_ == 2)
        && (&n == s.PerformanceTikoView1_.get() || &n == s.PerformanceTikoView2_.get()))
        return n.origin();
    if (name.startsWith ("Loop_"))
    {
        // The first header wins only while it shows panel 2 with its list closed; with the list
        // open the choice passes to the second header, and to (0, 0) if that one shows another
        // panel.
        if (shows (h1, 2) && ! pullDownOpen (h1))
            return originOf (h1);
        return shows (h2, 2) ? originOf (h2) : ui::Point();
    }
    if (name == "LoopIn" || name == "LoopOut" || name == "ReLoop" || name == "Loopx1_2" || name == "Loopx2")
        return shows (h1, 3) ? originOf (h1) : shows (h2, 3) ? originOf (h2) : ui::Point();
    // Unlike the names above, this one falls back to the second header without asking which panel
    // it shows.
    if (name == "SwitchLoop")
        return shows (h1, 3) || shows (h1, 2) ? originOf (h1) : originOf (h2);

    const bool panelName = name.startsWith ("PerformP");
    if (&n == h1)
    {
        // Returning nothing does not end the search: the caller goes on to its other tests and the
        // next views.
        if (panelName && ! pullDownOpen (h1))
            return std::nullopt;
        return originOf (h1);
    }
    if (&n == h2)
    {
        // A match in the second header is placed by the first one when both show the same panel
        // with closed lists, or when a "PerformP" name is sought while the first one's list is
        // open.
        const bool samePanelBothClosed = h1 != nullptr && h1->SelectPerformance_ == h2->SelectPerformance_
                                         && ! pullDownOpen (h1) && ! pullDownOpen (h2);
        if ((panelName && pullDownOpen (h1)) || samePanelBothClosed)
            return originOf (h1);
        return originOf (h2);
    }
    return n.origin();
}

bool isZoomBackPlate (const JogMainViewController& s, const ui::View& c)
{
    if (s.DisplayMode_ != 1 && s.DisplayMode_ != 2)
        return false;
    const auto& panel = s.zoomWaves.HorizontalWaveView_;
    return panel != nullptr && &c == panel->ZoomViewBtnBack_[0].get();
}
} // namespace

juce::Colour CommonDefinition::dimmingColour()
{
    static const auto colour = juce::Colour (20, 20, 20).withAlpha (0.92f);
    return colour;
}

juce::String CommonDefinition::stringFromRect (ui::Rect r)
{
    // Zeros are trimmed before the point: 12.500000 becomes "12.5", and 10.000000 becomes "10."
    // and then "10". The point stops the first trim, so the zero of the 10 itself survives.
    const auto n = [] (double v) { return juce::String (v, 6, false).trimCharactersAtEnd ("0").trimCharactersAtEnd ("."); };
    return "{{" + n (r.getX()) + ", " + n (r.getY()) + "}, {" + n (r.getWidth()) + ", " + n (r.getHeight()) + "}}";
}

ui::Rect CommonDefinition::rectFromString (const juce::String& text)
{
    juce::StringArray numbers;
    // Without braces and spaces, "{{10, 20}, {30, 40}}" is "10,20,30,40" and splits into four
    // numbers; any other count gives the zero rectangle.
    numbers.addTokens (text.removeCharacters ("{} "), ",", {});
    if (numbers.size() != 4)
        return {};
    return { numbers[0].getDoubleValue(), numbers[1].getDoubleValue(), numbers[2].getDoubleValue(), numbers[3].getDoubleValue() };
}

void CommonDefinition::dimViewWithPosition (const juce::StringArray& positions, ui::View& view)
{
    // The view's own background has to be clear, or the even darkness that removeLayer leaves
    // behind would show through the cut-outs.
    view.setBackgroundColour (juce::Colours::transparentBlack);
    juce::Path path;
    path.addRectangle (view.getBounds().toFloat());
    for (const auto& position : positions)
        path.addRectangle (rectFromString (position).toFloat());
    if (auto* parent = view.superview())
        parent->clipsToBounds = true;

    // An earlier shape that was not removed stays where it is.
    bgLayer = std::make_shared<ui::ShapeView> (view.getBounds());
    bgLayer->identifier = "GuideDimming";
    bgLayer->path = path;
    // A point outside the cut-outs lies in one rectangle, the outer one, and is filled; a point
    // inside one cut-out lies in two and stays clear.
    bgLayer->evenOdd = true;
    bgLayer->fillColour = dimmingColour();
    bgLayer->userInteractionEnabled = false;
    view.addSubview (bgLayer);
    // The shape was added last and so lies on top; this lifts the other subviews over it again.
    pickupSubview (view);
}

void CommonDefinition::removeLayer (ui::View& view)
{
    // bgLayer still holds the shape after it is taken out, until the next dimming replaces it.
    if (bgLayer != nullptr)
        bgLayer->removeFromSuperview();
    view.setBackgroundColour (dimmingColour());
    view.borderColour = juce::Colours::transparentBlack;
    view.borderWidth = 0.0;
}

void CommonDefinition::pickupSubview (ui::View& view)
{
    // The dimming shape is the view's own drawing, not one of its subviews:
    // everything else goes above it.
    const auto order = view.subviews();
    // The loop walks a copy, because bringing a view forward reorders the real list. Going in the
    // old order keeps the children's order among themselves: A, shape, B becomes shape, A, B.
    for (const auto& child : order)
        if (child != bgLayer)
            view.bringSubviewToFront (child.get());
}

// Walks the root's panels, their children, and the children of those where a rule below allows it.
// The first hit ends the search, so the order of the tests matters.
ui::Rect CommonDefinition::getRectTargetSearch (const juce::String& name)
{
    // The local shared pointer keeps the screen alive while `s` refers to it.
    const auto screen = JogMainViewController::sharedInstance();
    const auto& s = *screen;
    const auto* root = s.getView();
    if (root == nullptr)
        return {};
    const bool pullDownShown = s.JogHeaderView_ != nullptr && s.JogHeaderView_->PopupDisplaySelectBtn_ != nullptr
                               && ! s.JogHeaderView_->PopupDisplaySelectBtn_->isHidden();

    for (const auto& nPtr : root->subviews())
    {
        const auto& n = *nPtr;
        if (! isPanel (n) || n.isHidden() || nPtr == s.TempoEditView2_ || nPtr == s.BpmEditView2_)
            continue;
        for (const auto& cPtr : n.subviews())
        {
            const auto& c = *cPtr;
            // Frames are relative to the parent, so the plate's and the panel's origins are both
            // added to get root coordinates.
            if (isZoomBackPlate (s, c))
                if (auto* match = findChild (c, name, false))
                    return c.isHidden() ? ui::Rect() : offsetBy (offsetBy (match->getFrame(), c.origin()), n.origin());

            // Hidden matches are passed over here. The sum is match, panel and reference: a match
            // at (5, 5) in a panel at (10, 40) with the reference (0, 300) lands at (15, 345), its
            // size unchanged.
            if ((s.PerformanceViewDisp1_ || s.PerformanceViewDisp2_) && isPanel (c))
                if (auto* match = findChild (c, name, true))
                    if (const auto reference = performanceReference (s, n, name))
                        return offsetBy (match->getFrame(), offsetBy (c.getFrame(), *reference).getPosition());

            // A hidden child with the right name ends the search with the zero rectangle; later
            // views are not tried.
            if (c.identifier == name)
                return c.isHidden() ? ui::Rect() : offsetBy (c.getFrame(), n.origin());
            if (pullDownShown && isPanel (c))
                if (auto* match = findChild (c, name, false))
                    return offsetBy (match->getFrame(), n.origin());
        }
    }
    return {};
}

ui::Rect CommonDefinition::getTargetKeyTagRect (const juce::String& key, long n)
{
    return getRectTargetSearch (key + "_" + juce::String ((juce::int64) n));
}

ui::Rect CommonDefinition::getPerformancePanelRect (long n)
{
    // For n = 2 the name is "PerformP_2", which the "PerformP" rules in performanceReference then
    // apply to.
    return getTargetKeyTagRect ("PerformP", n);
}

} // namespace shell
