#pragma once

#include "Source/Platform/UI/View.h"

namespace browser
{

// The large white activity indicator of the browser's pages: shown while it
// turns, hidden when stopped. It keeps its size (37 points square).
//
// Threads: the main thread.
class ActivityIndicator : public ui::View
{
public:
    static constexpr double kSide = 37.0;

    ActivityIndicator();

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating; }

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "ActivityIndicator"; }

private:
    bool animating = false;
};

} // namespace browser
