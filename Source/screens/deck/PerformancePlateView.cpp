#include "PerformancePlateView.h"

#include "Source/Platform/UI/Window.h"

#include <cmath>
#include <cstdint>

namespace deck
{

namespace
{
// The flat part lies at least this far (points) inside the bounds: the
// plate's edge line and the antialiasing of its outline stay outside it.
constexpr int kFlatInset = 2;

// Whether `t` takes `r` to whole device pixels, unturned.
bool onWholePixels (juce::Rectangle<int> r, const juce::AffineTransform& t)
{
    if (t.mat01 != 0.0f || t.mat10 != 0.0f)
        return false;
    for (const auto corner : { r.getTopLeft(), r.getBottomRight() })
    {
        const auto p = corner.toFloat().transformedBy (t);
        if (p.x != std::floor (p.x) || p.y != std::floor (p.y))
            return false;
    }
    return true;
}

// Whether every pixel of `area` (pixels) is `colour`, premultiplied ARGB.
bool allPixelsAre (const juce::Image::BitmapData& data, juce::Rectangle<int> area, std::uint32_t colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB() != colour)
                return false;
    return true;
}
} // namespace

int PerformancePlateView::cornerSide() const { return std::max (kFlatInset, (int) std::ceil (cornerRadius)); }

const juce::RectangleList<int>& PerformancePlateView::flatPart (double scale)
{
    const auto bounds = getBounds();
    const auto& pixels = image->shownPixels (bounds, scale, std::nullopt);
    if (flat.has_value() && flat->pixels.getPixelData() == pixels.getPixelData() && flat->bounds == bounds && flat->scale == scale
        && flat->cornerRadius == cornerRadius)
        return flat->area;
    flat = Flat { pixels, bounds, scale, cornerRadius, {}, {} };

    // The bounds' whole points kFlatInset inside their edges, less the
    // squares of the rounded corners (where the clip is not whole).
    const int width = (int) std::floor (bounds.getWidth()), height = (int) std::floor (bounds.getHeight());
    const int corner = cornerSide();
    if (width <= 2 * corner || height <= 2 * corner || pixels.getFormat() != juce::Image::ARGB
        || pixels.getWidth() != bounds.getWidth() * scale || pixels.getHeight() != bounds.getHeight() * scale)
        return flat->area;
    juce::RectangleList<int> area;
    area.add ({ kFlatInset, corner, width - 2 * kFlatInset, height - 2 * corner });
    area.add ({ corner, kFlatInset, width - 2 * corner, height - 2 * kFlatInset });

    const juce::Image::BitmapData data (pixels, juce::Image::BitmapData::readOnly);
    std::optional<juce::PixelARGB> colour;
    for (const auto& r : area)
    {
        const auto inPixels = r.toDouble() * scale;
        if (inPixels != inPixels.toNearestInt().toDouble())
            return flat->area;
        const auto p = inPixels.toNearestInt();
        const auto first = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (p.getX(), p.getY()));
        if (! colour.has_value())
            colour = *first;
        if (first->getAlpha() != 0xff || ! allPixelsAre (data, p, colour->getNativeARGB()))
            return flat->area;
    }
    flat->colour = juce::Colour (*colour);
    flat->area = area;
    return flat->area;
}

juce::Path PerformancePlateView::outline() const
{
    juce::Path path;
    path.addRoundedRectangle (getBounds().toFloat(), (float) cornerRadius);
    return path;
}

bool PerformancePlateView::drawsOpaque() const
{
    const auto* shownIn = window();
    if (! image.get() || mode != Mode::scaleToFill || tintColour->has_value() || shownIn == nullptr)
        return false;
    // Copied pixel for pixel, and cut to the rounded outline (its own cut or
    // a clip to the bounds), which leaves whole every pixel outside the
    // corners' squares.
    const auto bounds = getBounds();
    const double scale = shownIn->getScale();
    const auto size = ui::Image::pixelSize (bounds, scale);
    if (! landsOnDevicePixels (bounds, size))
        return false;
    const auto& pixels = image->shownPixels (bounds, scale, std::nullopt);
    if (opacity.has_value() && opacity->pixels.getPixelData() == pixels.getPixelData() && opacity->bounds == bounds
        && opacity->scale == scale && opacity->cornerRadius == cornerRadius)
        return opacity->opaque;
    opacity = Opacity { pixels, bounds, scale, cornerRadius, false };
    if (pixels.getWidth() != size.x || pixels.getHeight() != size.y || ! pixels.isARGB())
        return false;
    const int w = size.x, h = size.y, corner = (int) std::ceil (std::max (0.0, cornerRadius.get()) * scale);
    if (w <= 2 * corner || h <= 2 * corner)
        return false;
    const juce::Image::BitmapData data (pixels, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
    {
        // The whole row between the corners' squares, else their inside.
        const int from = y < corner || y >= h - corner ? corner : 0;
        for (int x = from; x < w - from; ++x)
            if (reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getAlpha() != 0xff)
                return false;
    }
    opacity->opaque = true;
    return true;
}

void PerformancePlateView::draw (juce::Graphics& g)
{
    // Cut here (no clip of the view's own): its subviews stay unclipped.
    const bool cut = ! clipsToBounds && cornerRadius > 0.0;
    const auto drawImage = [this, &g, cut]
    {
        juce::Graphics::ScopedSaveState saved (g);
        if (cut)
            g.reduceClipRegion (outline());
        ImageView::draw (g);
    };
    const auto* shownIn = window();
    const auto bounds = getBounds();
    if (! image.get() || mode != Mode::scaleToFill || tintColour->has_value() || shownIn == nullptr
        || bounds.getWidth() != std::floor (bounds.getWidth()) || bounds.getHeight() != std::floor (bounds.getHeight()))
    {
        drawImage();
        return;
    }
    const double scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto& part = flatPart (scale);
    const auto toDevice = transformToWindow().followedBy (juce::AffineTransform::scale ((float) shownIn->getScale()));
    const juce::Rectangle<int> whole (0, 0, (int) bounds.getWidth(), (int) bounds.getHeight());
    bool onPixels = ! part.isEmpty() && landsOnDevicePixels (bounds, ui::Image::pixelSize (bounds, scale)) && onWholePixels (whole, toDevice);
    for (const auto& r : part)
        onPixels = onPixels && onWholePixels (r, toDevice);
    if (! onPixels)
    {
        drawImage();
        return;
    }

    // The image around the flat part: its corners' squares under the
    // rounded outline, the rest in whole pixels. Each part is drawn as the
    // pixels under it, copied where the whole image would be: the renderer
    // then goes through that part's lines only, where the whole image
    // through a clip of the part costs every line of the image.
    const auto& pixels = image->shownPixels (bounds, scale, std::nullopt);
    const auto size = ui::Image::pixelSize (bounds, scale);
    const auto pixelsToPoints = juce::AffineTransform::scale ((float) (bounds.getWidth() / size.x), (float) (bounds.getHeight() / size.y));
    g.setOpacity (1.0f);
    const auto drawPixelsOf = [&] (juce::Rectangle<int> r) {
        g.drawImageTransformed (pixels.getClippedImage ((r.toDouble() * scale).toNearestInt()),
                                pixelsToPoints.translated ((float) r.getX(), (float) r.getY()), false);
    };
    juce::RectangleList<int> edge (whole);
    edge.subtract (part);
    if (cut)
    {
        const int side = cornerSide(), right = whole.getRight() - side, bottom = whole.getBottom() - side;
        for (const juce::Rectangle<int> corner : { juce::Rectangle<int> (0, 0, side, side), { right, 0, side, side }, { 0, bottom, side, side },
                                                   { right, bottom, side, side } })
        {
            edge.subtract (corner);
            juce::Graphics::ScopedSaveState saved (g);
            // The outline first, as a clip to the bounds takes it: the
            // renderer measures its edges over the clip it meets, here the
            // corner's rows (each measured alone) a point past both sides,
            // as the renderer ends an edge at the clip's right edge short.
            g.reduceClipRegion (juce::Rectangle<int> (-1, corner.getY(), whole.getWidth() + 2, side));
            g.reduceClipRegion (outline());
            g.reduceClipRegion (corner);
            drawPixelsOf (corner);
        }
    }
    for (const auto& r : edge)
        drawPixelsOf (r);
    g.setColour (flat->colour);
    for (const auto& r : part)
        g.fillRect (r);
}

} // namespace deck
