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

    // Fills the title and text of the hint for a panel `size.width` wide and
    // an area `size.height` high, and sizes the labels and the illustration
    // (height 0 for hints without one). The contents stay hidden until
    // showContents.
    void dispView (ui::Size size);
    void showContents();

    // The illustration of a hint id, empty for none.
    static juce::String illustrationName (long hintId);

    std::shared_ptr<ui::Label> title, body;
    std::shared_ptr<ui::ImageView> img;

    void touchesBegan (const ui::TouchSet& touches) override;
    juce::String typeName() const override { return "PopHintView"; }
};

} // namespace shell
