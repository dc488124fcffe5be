#pragma once

#include "Image.h"
#include "View.h"

#include <optional>

namespace ui
{

// A path filled and/or stroked, with the non-zero or the even-odd rule.
class ShapeView : public View
{
public:
    using View::View;

    Drawn<juce::Path> path { this };
    Drawn<bool> evenOdd { this, false };
    Drawn<juce::Colour> fillColour { this, juce::Colours::black };
    Drawn<juce::Colour> strokeColour { this, juce::Colours::transparentBlack };
    Drawn<double> lineWidth { this, 1.0 };
    // Lengths of the stroke's dashes and gaps, in turn (points); empty: solid.
    Drawn<std::vector<float>> dashLengths { this };

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "ShapeView"; }
};

// A linear gradient across the bounds: colours at locations 0..1 from
// startPoint to endPoint (unit coordinates of the bounds).
class GradientView : public View
{
public:
    using View::View;

    Drawn<std::vector<juce::Colour>> colours { this };
    Drawn<std::vector<double>> locations { this }; // empty: evenly spread
    Drawn<Point> startPoint { this, { 0.5, 0.0 } }, endPoint { this, { 0.5, 1.0 } };

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "GradientView"; }
};

// An image stretched, fitted or centred in the bounds.
class ImageView : public View
{
public:
    enum class Mode { scaleToFill, aspectFit, aspectFill, centre };

    using View::View;

    Drawn<Image> image { this };
    Drawn<Mode> mode { this, Mode::scaleToFill };
    // Set: the image is a template, drawn as its alpha in this colour.
    Drawn<std::optional<juce::Colour>> tintColour { this };

    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "ImageView"; }

protected:
    const Image* soleImage (std::optional<juce::Colour>& tint) const override;
    // Turned, its image's outline once kept (imageAreaThrough).
    std::optional<Rect> drawnAreaThrough (const juce::AffineTransform& toSuperview) const override;
    // Where draw() puts the image's pixels, as drawnAreaThrough tells it:
    // for a subclass that draws nothing more.
    std::optional<Rect> imageAreaThrough (const juce::AffineTransform& toSuperview) const;
    // Turned, its image's outline once kept, in bands (keptOutlineParts).
    std::optional<std::vector<Rect>> drawnPartsThrough (const juce::AffineTransform& toWindow, double band, double margin) const override;
};

} // namespace ui
