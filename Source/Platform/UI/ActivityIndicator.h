#pragma once

#include "View.h"

namespace ui
{

// An activity indicator: twelve spokes fading round its centre, white (the
// large style) unless given another colour; shown while it turns, hidden
// when stopped. It is made 37 points square.
//
// Threads: the main thread.
class ActivityIndicator : public View
{
public:
    static constexpr double kSide = 37.0;

    ActivityIndicator();

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating; }

    // The spokes' stroke (points), and how far they reach out, as a share of
    // half the bounds' shorter side.
    Drawn<float> lineWidth { this, 3.0f }, reach { this, 1.0f };
    Drawn<juce::Colour> colour { this, juce::Colours::white };

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "ActivityIndicator"; }

private:
    bool animating = false;
};

} // namespace ui
