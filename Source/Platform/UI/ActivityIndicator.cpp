/*
 * Draws a ring of spokes and ties visibility to the animating flag; it starts hidden and lets
 * touches pass.
 */
#include "ActivityIndicator.h"

namespace ui
{

ActivityIndicator::ActivityIndicator() : View ({ 0.0, 0.0, kSide, kSide })
{
    userInteractionEnabled = false;
    setHidden (true);
}

void ActivityIndicator::startAnimating()
{
    animating = true;
    setHidden (false);
}

void ActivityIndicator::stopAnimating()
{
    animating = false;
    setHidden (true);
}

void ActivityIndicator::draw (juce::Graphics& g)
{
    // Twelve spokes fading round the circle.
    const auto centre = juce::Point<float> ((float) width() / 2.0f, (float) height() / 2.0f);
    // At the default 37 points a spoke runs from about 8.3 to 18.5 from the centre.
    const float outer = reach * (float) std::min (width(), height()) / 2.0f, inner = outer * 0.45f;
    for (int i = 0; i < 12; ++i)
    {
        // Spoke 0 points up at a quarter of the alpha, spoke 3 right at about 0.45, spoke 11 has
        // it all.
        const float angle = juce::MathConstants<float>::twoPi * (float) i / 12.0f;
        const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
        g.setColour (colour->withMultipliedAlpha (0.25f + 0.75f * (float) i / 11.0f));
        g.drawLine ({ centre + direction * inner, centre + direction * outer }, lineWidth);
    }
}

} // namespace ui
