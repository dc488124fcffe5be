#include "OutlineRecorder.h"

#include <cmath>

namespace ui
{

OutlineRecorder::OutlineRecorder (juce::Rectangle<float> drawingArea, float scale) : area (drawingArea), pixelsPerUnit (scale)
{
    filled.setUsingNonZeroWinding (false);
}

std::optional<OutlineRecorder::Outline> OutlineRecorder::outline() const
{
    if (unshowable || ! colour.has_value() || filled.isEmpty())
        return std::nullopt;
    return Outline { filled, *colour };
}

void OutlineRecorder::setOrigin (juce::Point<int> origin)
{
    addTransform (juce::AffineTransform::translation ((float) origin.x, (float) origin.y));
}

void OutlineRecorder::addTransform (const juce::AffineTransform& t)
{
    state.transform = t.followedBy (state.transform);
}

float OutlineRecorder::getPhysicalPixelScaleFactor()
{
    return pixelsPerUnit * std::sqrt (std::abs (state.transform.getDeterminant()));
}

// A clip would cut the fills the path cannot cut: the drawing has no outline.
bool OutlineRecorder::clipToRectangle (const juce::Rectangle<int>&)
{
    unshowable = true;
    return true;
}

bool OutlineRecorder::clipToRectangleList (const juce::RectangleList<int>&)
{
    unshowable = true;
    return true;
}

void OutlineRecorder::excludeClipRectangle (const juce::Rectangle<int>&)
{
    unshowable = true;
}

void OutlineRecorder::clipToPath (const juce::Path&, const juce::AffineTransform&)
{
    unshowable = true;
}

void OutlineRecorder::clipToImageAlpha (const juce::Image&, const juce::AffineTransform&)
{
    unshowable = true;
}

juce::Rectangle<int> OutlineRecorder::getClipBounds() const
{
    // The drawing's area in the current coordinates, so a fill of the whole
    // clip fills the area.
    return area.transformedBy (state.transform.inverted()).getSmallestIntegerContainer();
}

void OutlineRecorder::saveState()
{
    saved.push_back (state);
}

void OutlineRecorder::restoreState()
{
    if (saved.empty())
        return;
    state = saved.back();
    saved.pop_back();
}

void OutlineRecorder::beginTransparencyLayer (float)
{
    unshowable = true;
}

void OutlineRecorder::endTransparencyLayer() {}

void OutlineRecorder::setFill (const juce::FillType& fill)
{
    state.fill = fill;
}

void OutlineRecorder::setOpacity (float opacity)
{
    // As the renderer does: the opacity replaces the brush's alpha.
    state.fill.setOpacity (opacity);
}

void OutlineRecorder::fillRect (const juce::Rectangle<int>& r, bool)
{
    fillRect (r.toFloat());
}

void OutlineRecorder::fillRect (const juce::Rectangle<float>& r)
{
    juce::Path p;
    p.addRectangle (r);
    fillPath (p, {});
}

void OutlineRecorder::fillRectList (const juce::RectangleList<float>& list)
{
    juce::Path p;
    for (const auto& r : list)
        p.addRectangle (r);
    fillPath (p, {});
}

void OutlineRecorder::fillPath (const juce::Path& path, const juce::AffineTransform& t)
{
    juce::Path placed (path);
    placed.applyTransform (t.followedBy (state.transform));
    add (placed);
}

void OutlineRecorder::drawImage (const juce::Image&, const juce::AffineTransform&)
{
    unshowable = true;
}

void OutlineRecorder::drawLine (const juce::Line<float>&)
{
    unshowable = true;
}

void OutlineRecorder::drawGlyph (int, const juce::AffineTransform&)
{
    unshowable = true;
}

void OutlineRecorder::add (const juce::Path& path)
{
    if (! state.fill.isColour() || state.fill.isInvisible())
    {
        // An invisible fill draws nothing; any other brush has no one colour.
        unshowable = unshowable || ! state.fill.isColour();
        return;
    }
    if (colour.has_value() && *colour != state.fill.colour)
        unshowable = true;
    colour = state.fill.colour;
    // A nonzero-winding path of several turns in one direction differs
    // under the even-odd rule: the check against the pixels finds it.
    filled.addPath (path);
}

} // namespace ui
