/*
 * Reads the current state of a JUCE software renderer and, where drawing an image amounts to a
 * plain pixel copy, writes the pixels straight into the renderer's target. All conditions are
 * checked before the first write, so on false the caller can draw the usual way. The copy then
 * runs row by row inside each clip rectangle.
 */
#include "OpaqueCopy.h"

#include <cstdint>

namespace render
{
namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using StateStack = juce::RenderingHelpers::SavedStateStack<SavedState>;
using RectangleListRegion = SavedState::RectangleListRegionType;

// The software renderer keeps its state stack for derived classes; a
// pointer to that member, named through a derived class, reads it from any
// renderer.
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static SavedState& of (juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        constexpr StateStack juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<SavedState>::* stackMember
            = &RendererState::stack;
        // Dereferencing the stack gives the state now in force.
        return *(renderer.*stackMember);
    }
};

// The cast drops the fraction: 3.0 passes, while 3.5 becomes 3 and fails.
bool isWhole (float v) { return v == (float) (int) v; }
} // namespace

bool OpaqueCopy::into (juce::Graphics& g, const juce::Image& opaque, const juce::AffineTransform& transform)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || opaque.getFormat() != juce::Image::ARGB)
        return false;
    auto& state = RendererState::of (*renderer);
    const auto* rectangles = dynamic_cast<const RectangleListRegion*> (state.clip.get());
    if (state.clip == nullptr || rectangles == nullptr || state.image.getFormat() != juce::Image::ARGB
        || state.fillType.colour.getAlpha() != 255)
        return false;
    // Both transforms count together: an image scaled by 0.5 passes if the context scales by 2.
    const auto t = state.transform.getTransformWith (transform);
    if (t.mat00 != 1.0f || t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat11 != 1.0f || ! isWhole (t.mat02) || ! isWhole (t.mat12))
        return false;

    const juce::Rectangle<int> area ((int) t.mat02, (int) t.mat12, opaque.getWidth(), opaque.getHeight());
    const auto shown = area.getIntersection (state.image.getBounds());
    // Nothing is visible, which counts as drawn; false would send the caller to the slower path.
    if (shown.isEmpty())
        return true;
    const juce::Image::BitmapData to (state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (opaque, juce::Image::BitmapData::readOnly);
    constexpr std::uint32_t opaqueAlpha = 0xff000000u; // PixelARGB's native alpha bits
    for (const auto& r : rectangles->clip)
    {
        const auto part = r.getIntersection (shown);
        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            auto* d = reinterpret_cast<std::uint32_t*> (to.getLinePointer (y)) + part.getX();
            // With the area at x 10 and a part starting at 12, source pixel 2 goes to target pixel
            // 12.
            const auto* s = reinterpret_cast<const std::uint32_t*> (from.getLinePointer (y - area.getY())) + (part.getX() - area.getX());
            for (int x = 0; x < part.getWidth(); ++x)
                d[x] = s[x] | opaqueAlpha;
        }
    }
    return true;
}

} // namespace render
