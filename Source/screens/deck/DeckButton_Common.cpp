/*
 * Lays translucent subviews over a button and takes them off again. Nothing is remembered here: a
 * look counts as on when a direct child of the button carries its tag, so each method asks the
 * view tree first. The down methods share addPressed, and the disable methods first let
 * resizeDisabled adapt an overlay that is already there. The two looks have separate tags, so
 * removing one leaves the other in place.
 */
#include "DeckButton_Common.h"

#include "JogMainViewController.h"

#include "Source/Platform/UI/View.h"

namespace deck
{

namespace
{
constexpr double kPressedAlpha = 0.15, kDisabledAlpha = 0.8, kCornerRadius = 3.0;

std::shared_ptr<ui::View> overlayView (ui::Rect frame, int tag, juce::Colour colour, double alpha, double radius)
{
    auto overlay = std::make_shared<ui::View> (frame);
    overlay->tag = tag;
    overlay->setBackgroundColour (colour);
    overlay->setAlpha (alpha);
    overlay->cornerRadius = radius;
    overlay->clipsToBounds = true;
    overlay->userInteractionEnabled = false;
    return overlay;
}
} // namespace

ui::View* DeckButton_Common::overlayOf (const ui::View& button, int tag)
{
    for (const auto& child : button.subviews())
        if (child->tag == tag)
            return child.get();
    return nullptr;
}

void DeckButton_Common::removeOverlay (ui::View& button, int tag)
{
    if (auto* overlay = overlayOf (button, tag))
        overlay->removeFromSuperview();
}

void DeckButton_Common::addPressed (ui::View& button, double inset, double radius)
{
    if (overlayOf (button, kPressedTag) != nullptr)
        return;
    const double w = button.width(), h = button.height();
    ui::Rect frame { 0.0, 0.0, w, h };
    // Only btnTouchDwon passes an inset, so the two tags have no effect on the square and circular
    // looks. With a box 1334 wide and 750 high, a and b are both about 2, and a left-inset button
    // gets an overlay at (8, 8), 8 narrower and 8 lower than itself.
    if (inset > 0.0 && (button.tag == kInsetLeftTag || button.tag == kInsetRightTag))
    {
        // One design point of the 667 × 375 design space, in points of the
        // deck screen's 16:9 box (single-precision factors).
        const double a = (float) jmvc.geometry().mainScreenWidth * 0.0014992504f;
        const double b = (float) jmvc.geometry().mainScreenHeight * 0.0026666666f;
        frame = { button.tag == kInsetLeftTag ? inset * a : 0.0, inset * b, w - inset * a, h - inset * b };
    }
    button.addSubview (overlayView (frame, kPressedTag, juce::Colours::white, kPressedAlpha, radius));
}

void DeckButton_Common::btnTouchDwon (ui::View& button)
{
    addPressed (button, 4.0, kCornerRadius);
}

void DeckButton_Common::btnSquareTouchDwon (ui::View& button)
{
    addPressed (button, 0.0, 0.0);
}

void DeckButton_Common::btnCircleTouchDwon (ui::View& button)
{
    addPressed (button, 0.0, button.width() / 2.0);
}

bool DeckButton_Common::resizeDisabled (ui::View& button)
{
    auto* overlay = overlayOf (button, kDisabledTag);
    if (overlay == nullptr)
        return false;
    if (overlay->size() != button.size())
        overlay->setSize (button.size());
    return true;
}

void DeckButton_Common::btnDisable (ui::View& button)
{
    if (! resizeDisabled (button))
        button.addSubview (overlayView (button.getBounds(), kDisabledTag, juce::Colours::black, kDisabledAlpha, kCornerRadius));
}

void DeckButton_Common::btnCircleDisable (ui::View& button)
{
    if (resizeDisabled (button))
        return;
    const double w = button.width(), h = button.height();
    auto holder = overlayView (button.getBounds(), kDisabledTag, juce::Colours::transparentBlack, 1.0, 0.0);
    // The holder carries the tag, so removing it takes the dot away too. The dot is centred (0.28
    // + 0.44 + 0.28 = 1), and its radius is half its width.
    holder->clipsToBounds = false;
    holder->addSubview (overlayView ({ 0.28 * w, 0.28 * h, 0.44 * w, 0.44 * h }, 0, juce::Colours::black, kDisabledAlpha, 0.22 * w));
    button.addSubview (holder);
}

} // namespace deck
