/*
 * Draws a fraction as a bar that ignores touches; setProgress() just stores the value and requests
 * layout, and layoutSubviews() turns it into the fill's width.
 */
#include "StreamingProgressView.h"

#include "Source/screens/shell/Palette.h"

namespace deck
{

StreamingProgressView::StreamingProgressView()
{
    setBackgroundColour (juce::Colour (40, 40, 42));
    userInteractionEnabled = false;
    fill = std::make_shared<ui::View>();
    fill->setBackgroundColour (shell::Palette::accent);
    fill->userInteractionEnabled = false;
    addSubview (fill);
}

void StreamingProgressView::setProgress (double value)
{
    progress = juce::jlimit (0.0, 1.0, value);
    setNeedsLayout();
}

void StreamingProgressView::layoutSubviews()
{
    // At progress 0.25 a 200-point bar gets a 50-point fill.
    fill->setFrame ({ 0.0, 0.0, width() * progress, height() });
}

} // namespace deck
