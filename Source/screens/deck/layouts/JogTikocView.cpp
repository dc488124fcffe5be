/*
 * Lays out the strip's two transition buttons, which JogcView's shared maker builds once and hands
 * back through the pointers passed in; layout does nothing until they exist, and creating again
 * only lays out again.
 */
#include "JogTikocView.h"

#include "JogcView.h"

#include "Source/screens/shell/SizeCompatibility.h"

namespace deck
{

void JogTikocView::createView()
{
    if (TransitionBtn_ == nullptr)
        JogcView::createTransitionButtons (jmvc, *this, TransitionBtn_, TransitionEditBtn_);
    resizeObject();
}

void JogTikocView::resizeObject()
{
    if (TransitionBtn_ == nullptr)
        return;
    const auto onStrip = [] (float x, float y, float w, float h) {
        return shell::SizeCompatibility::RectMake_XY (x, y, w, h, { 667.0, 37.0 }, true, true);
    };
    TransitionBtn_->setFrame (onStrip (257.0f, 0.0f, 109.0f, 32.0f));
    TransitionEditBtn_->setFrame (onStrip (372.0f, 0.0f, 38.0f, 32.0f));
}

} // namespace deck
