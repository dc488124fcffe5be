#pragma once

#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <memory>

namespace shell
{

// The panel of one pop-up hint: its title, its text and, for five hints, an
// illustration. The hint id is the view's tag. A touch on the panel closes
// it (it leaves its superview).
//
// Threads: the main thread only.
class PopHintView : public ui::View
{
public:
    PopHintView();

    // Fills the title and text of the hint for a panel `size.width` wide
    // (the height is not used) and sizes the labels and the illustration
    // (height 0 for hints without one): fonts at their design sizes scaled
    // down to a screen narrower than 667 points (less the deck screen's side
    // insets), the text 2 points under the title and as wide as a title
    // wider than the panel. The contents stay hidden until showContents.
    void dispView (ui::Size size);
    void dispView (double width, double usableScreenWidth);
    static double usableScreenWidth();
    static double fontSize (double designSize, double usableScreenWidth);
    static double illustrationHeight (long hintId);
    void showContents();

    // The illustration of a hint id, empty for none.
    static juce::String illustrationName (long hintId);

    std::shared_ptr<ui::Label> title, body;
    std::shared_ptr<ui::ImageView> img;

    void touchesBegan (const ui::TouchSet& touches) override;
    juce::String typeName() const override { return "PopHintView"; }
};

} // namespace shell
