/*
 * Draws paths, linear gradients and images into their views' bounds, and reports what an image
 * view covers. ImageView::draw() works out the image's area and its placement on the device
 * pixels. The area and parts queries repeat those tests, so a change to how draw() chooses a
 * placement has to be made in them too. They answer only for a turned image that fills the bounds,
 * and give nullopt otherwise.
 */
#include "ShapeViews.h"

#include "Window.h"

#include <typeinfo>

namespace ui
{

void ShapeView::draw (juce::Graphics& g)
{
    auto shape = path.get();
    shape.setUsingNonZeroWinding (! evenOdd);
    if (! fillColour->isTransparent())
    {
        g.setColour (fillColour);
        g.fillPath (shape);
    }
    if (! strokeColour->isTransparent() && lineWidth > 0.0)
    {
        g.setColour (strokeColour);
        const juce::PathStrokeType stroke ((float) lineWidth);
        if (dashLengths->empty())
        {
            g.strokePath (shape, stroke);
        }
        else
        {
            juce::Path dashed;
            stroke.createDashedStroke (dashed, shape, dashLengths->data(), (int) dashLengths->size());
            // createDashedStroke() yields the outline of the dashes at full line width, so it is
            // filled, not stroked again.
            g.fillPath (dashed);
        }
    }
}

void GradientView::draw (juce::Graphics& g)
{
    const auto& colours = this->colours.get();
    const auto& locations = this->locations.get();
    const Point startPoint = this->startPoint, endPoint = this->endPoint;
    if (colours.empty())
        return;
    const auto b = getBounds();
    // Unit coordinates become points: in bounds of 200 by 100, a start of (0.5, 0) is (100, 0) and
    // an end of (0.5, 1) is (100, 100).
    const auto from = Point (b.getWidth() * startPoint.x, b.getHeight() * startPoint.y).toFloat();
    const auto to = Point (b.getWidth() * endPoint.x, b.getHeight() * endPoint.y).toFloat();
    // One colour needs no gradient, and returning here keeps the even spacing below from dividing
    // by zero.
    if (colours.size() == 1)
    {
        g.setColour (colours.front());
        g.fillRect (b.toFloat());
        return;
    }
    // Before the first location the first colour holds, after the last one
    // the last colour: the gradient always has stops at 0 and 1.
    juce::ColourGradient gradient (colours.front(), from, colours.back(), to, false);
    for (size_t i = 0; i < colours.size(); ++i)
    {
        // Colours without a location of their own fall at even steps: three colours with the
        // single location 0.2 sit at 0.2, 0.5 and 1.
        const double at = i < locations.size() ? locations[i] : (double) i / (double) (colours.size() - 1);
        if (at > 0.0 && at < 1.0)
            gradient.addColour (at, colours[i]);
    }
    g.setGradientFill (gradient);
    g.fillRect (b.toFloat());
}

void ImageView::draw (juce::Graphics& g)
{
    const auto& image = this->image.get();
    const auto& tintColour = this->tintColour.get();
    if (! image)
        return;
    const auto b = getBounds();
    const auto s = image.size();
    Rect area = b;
    if (mode != Mode::scaleToFill && s.width > 0 && s.height > 0)
    {
        const double fit = std::min (b.getWidth() / s.width, b.getHeight() / s.height);
        const double fill = std::max (b.getWidth() / s.width, b.getHeight() / s.height);
        // An image of 200 by 100 in bounds of 100 by 100 has fit 0.5 and fill 1: it is drawn 100
        // by 50 when fitted and 200 by 100 when filling, centred either way.
        const double k = mode == Mode::aspectFit ? fit : mode == Mode::aspectFill ? fill : 1.0;
        area = b.withSizeKeepingCentre (s.width * k, s.height * k);
    }
    const auto placement = landsOnDevicePixels (area, Image::pixelSize (area, g.getInternalContext().getPhysicalPixelScaleFactor()))
                             ? Image::Placement::onDevicePixels
                         : treeIsUpright() ? Image::Placement::resampled
                                           : Image::Placement::turned;
    if (tintColour.has_value())
        image.drawTintedIn (g, area, *tintColour, placement, placement == Image::Placement::turned ? coveredAbove (g) : nullptr);
    else
        image.drawIn (g, area, 1.0f, placement);
}

std::optional<Rect> ImageView::drawnAreaThrough (const juce::AffineTransform& toSuperview) const
{
    // A subclass may draw more.
    if (typeid (*this) != typeid (ImageView))
        return std::nullopt;
    return imageAreaThrough (toSuperview);
}

std::optional<Rect> ImageView::imageAreaThrough (const juce::AffineTransform& toSuperview) const
{
    // As draw() places it: filled as its outline only when turned.
    const auto* shownIn = window();
    // In scaleToFill the image's area is the bounds, so getBounds() stands for the area draw()
    // uses. Without a window there is no scale to test the device pixels with.
    if (! image.get() || mode != Mode::scaleToFill || shownIn == nullptr || treeIsUpright()
        || landsOnDevicePixels (getBounds(), Image::pixelSize (getBounds(), shownIn->getScale())))
        return std::nullopt;
    return image->keptOutlineBounds (getBounds(), toSuperview);
}

std::optional<std::vector<Rect>> ImageView::drawnPartsThrough (const juce::AffineTransform& toWindow, double band, double margin) const
{
    // As imageAreaThrough: only a turned outline is known to stay in them.
    const auto* shownIn = window();
    if (typeid (*this) != typeid (ImageView) || ! image.get() || mode != Mode::scaleToFill || shownIn == nullptr || treeIsUpright()
        || landsOnDevicePixels (getBounds(), Image::pixelSize (getBounds(), shownIn->getScale())))
        return std::nullopt;
    return image->keptOutlineParts (getBounds(), toWindow, band, margin);
}

// A plain image view filling its bounds draws nothing but its image; a
// subclass may draw more.
const Image* ImageView::soleImage (std::optional<juce::Colour>& tint) const
{
    // The tint is written only on success. The pointer is to the image this view holds, so it is
    // good only while the view keeps that image.
    if (typeid (*this) != typeid (ImageView) || ! image.get() || mode != Mode::scaleToFill)
        return nullptr;
    tint = tintColour;
    return &image.get();
}

} // namespace ui
