#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

namespace ui
{

// A graphics context that draws nothing: it collects what a drawing fills,
// in the drawing's own coordinates, as one path under the even-odd rule,
// with the one colour it is all filled in. A drawing that does anything
// else (an image, text, a gradient, a clip, a layer, a second colour) has
// no outline.
//
// The even-odd path shows what the drawing shows only where its fills do
// not overlap; Image checks that against the drawing's pixels before it
// uses the outline.
//
// Threads: whichever thread draws into it.
class OutlineRecorder : public juce::LowLevelGraphicsContext
{
public:
    // `area`: what the drawing may fill, for a fill of the whole clip.
    // `pixelsPerUnit`: the finest scale the outline will be shown at, so
    // strokes are flattened finely enough for it.
    OutlineRecorder (juce::Rectangle<float> area, float pixelsPerUnit);

    struct Outline
    {
        juce::Path path; // even-odd
        juce::Colour colour;
    };
    // What was filled; none when nothing was, or when the drawing did
    // something an outline cannot show.
    std::optional<Outline> outline() const;

    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> origin) override;
    void addTransform (const juce::AffineTransform& t) override;
    float getPhysicalPixelScaleFactor() override;
    bool clipToRectangle (const juce::Rectangle<int>&) override;
    bool clipToRectangleList (const juce::RectangleList<int>&) override;
    void excludeClipRectangle (const juce::Rectangle<int>&) override;
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override;
    bool isClipEmpty() const override { return false; }
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float) override;
    void endTransparencyLayer() override;
    void setFill (const juce::FillType& fill) override;
    void setOpacity (float opacity) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>& r, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>& r) override;
    void fillRectList (const juce::RectangleList<float>& list) override;
    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void setFont (const juce::Font& f) override { state.font = f; }
    const juce::Font& getFont() override { return state.font; }
    void drawGlyph (int, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        juce::Font font;
    };
    // Adds a fill of the current brush, already in the drawing's coordinates.
    void add (const juce::Path& path);

    juce::Rectangle<float> area;
    float pixelsPerUnit;
    State state;
    std::vector<State> saved;
    juce::Path filled;
    std::optional<juce::Colour> colour;
    bool unshowable = false;
};

} // namespace ui
