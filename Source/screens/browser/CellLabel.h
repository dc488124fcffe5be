#pragma once

#include "Source/Platform/UI/Label.h"

namespace browser
{

// The label of the browser's rows: the application font (id 1) at a design
// size, shrunk with a usable width below 667 points, one line cut at its end.
// With its fade-out (addGradientMask) a text that reaches the last 12 points
// fades out over them instead of ending in an ellipsis.
//
// Threads: the main thread.
class CellLabel : public ui::Label
{
public:
    static constexpr double kFadeWidth = 12.0;

    CellLabel (double fontSize, juce::Justification alignment);

    // Fades the text out over the last 12 points of the width; callers set
    // it after each layout.
    void addGradientMask();
    bool hasGradientMask() const { return fadesOut; }
    // Where the fade runs: from the width less 12 to the width (clamped at 0).
    juce::Range<double> fadeRange() const { return { std::max (0.0, width() - kFadeWidth), width() }; }

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "CellLabel"; }

private:
    juce::Justification alignment;
    bool fadesOut = false;
};

} // namespace browser
