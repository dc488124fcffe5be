#pragma once

#include "DrawColor.h"
#include "MetalDrawer.h"
#include "MetalTexture.h"
#include "Source/Platform/UI/Image.h"
#include "Source/Platform/UI/View.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace render
{

class RenderEncoder;

// The client of a MetalView: makes its textures and drawers when the view
// builds its pipeline, forgets them when it is released, and (optionally)
// refills its drawers before each continuous frame.
class DrawerDelegate
{
public:
    virtual ~DrawerDelegate() = default;
    virtual void initializeTextureAndDrawer() = 0;
    virtual void finalizeTextureAndDrawer() = 0;
    virtual bool respondsToDoDraw() const { return false; }
    virtual void doDraw() {}
};

// Font and colour of a text texture.
struct TextAttributes
{
    juce::Font font;
    juce::Colour colour = juce::Colours::white;
};

// A retained 2D renderer in a view: numbered drawers (lines, filled
// triangles, textured quads) and numbered textures, drawn in creation order
// into the view's drawable, an image of the view's size in pixels that the
// view shows. Geometry stays in a drawer until cleared.
//
// Frames: in continuous mode (not paused) each display-link tick on the
// clock asks the delegate to refill (doDraw) and renders, unless the drawers
// then hold, byte for byte, what the frame shown was drawn from (a still
// picture costs no frame and no paint); when paused,
// onDraw() asks for one frame, rendered as the drawers stand at the next
// paint. Frames are drawn by JUCE's software renderer (GraphicsEncoder); a
// test may render into a RecordingEncoder instead.
//
// Textures: ids are the smallest free integer from 1. Releasing a texture
// also drops the quads that draw it.
//
// Threads: the main thread. The pipeline build and release and the delegate
// calls take the view's recursive lock.
class MetalView : public ui::View
{
public:
    explicit MetalView (ui::Rect frame = {});
    ~MetalView() override;

    void setDrawerDelegate (DrawerDelegate* delegate);
    void releaseDrawerDelegate (DrawerDelegate* delegate);
    void setDrawerBackgroundColor (const DrawColor* colour);
    // The clear colour of the frames, each component 0 to 1.
    std::array<double, 4> clearColour() const;

    int createLineDrawer();
    int createFillDrawer();
    int createTextureDrawer();
    void clearDrawer();
    void clearDrawer (int drawer);

    void drawLine (int drawer, float x0, float y0, const DrawColor* c0, float x1, float y1, const DrawColor* c1);
    void drawLine (int drawer, float x0, float y0, float x1, float y1, const DrawColor* colour);
    void drawTriangle (int drawer, float x0, float y0, const DrawColor* c0, float x1, float y1, const DrawColor* c1,
                       float x2, float y2, const DrawColor* c2);
    void drawTriangle (int drawer, float x0, float y0, float x1, float y1, float x2, float y2, const DrawColor* colour);
    void drawRect (int drawer, float x, float y, float w, float h, const DrawColor* colour);
    void drawHorizontalGradientRect (int drawer, float x, float y, float w, float h, const DrawColor* left, const DrawColor* right);
    void drawVerticalGradientRect (int drawer, float x, float y, float w, float h, const DrawColor* top, const DrawColor* bottom);
    void drawTexture (int drawer, int textureId, float x, float y, float scaleX, float scaleY, int rotation);
    void drawTexture (int drawer, int textureId, float x, float y, float scaleX, float scaleY);
    void drawTexture (int drawer, int textureId, float x, float y, int rotation);
    void drawTexture (int drawer, int textureId, float x, float y);

    int createTexture (const std::uint8_t* rgba, int width, int height);
    int createTexture (const ui::Image& image);
    int createTexture (const juce::String& text, const TextAttributes& attributes);
    void releaseTexture (int textureId);
    int getTextureWidth (int textureId) const;
    int getTextureHeight (int textureId) const;

    // Paused: frames only on request (onDraw); running: at every display
    // tick whose drawers changed since the frame shown (the view asks for a
    // paint only then).
    bool isPaused() const { return paused; }
    void setPaused (bool shouldPause);
    void onDraw();

    bool createRenderPipeline();
    void releaseRenderPipeline();
    bool hasPipeline() const { return pipelineReady; }

    // Renders one frame from the drawers into the drawable.
    void doDrawCurrent();
    // Renders the drawers into any encoder (no clearing, no drawable).
    void renderDrawers (RenderEncoder& encoder);

    const juce::Image& drawable() const { return drawableImage; }
    std::int64_t framesRendered() const { return frames; }
    int drawerCount() const { return (int) drawers.size(); }
    std::array<float, 2> viewportSize() const { return { viewport[0], viewport[1] }; }

    void setFrame (ui::Rect newFrame) override;
    void draw (juce::Graphics& g) override;
    juce::String typeName() const override { return "MetalView"; }

protected:
    // With an opaque clear colour the frames cover the view opaque.
    bool drawsOpaque() const override;
    void willMoveToSuperview (ui::View* newSuperview) override;

private:
    MetalDrawer* drawerAt (int index) const;
    const MetalTexture* textureAt (int id) const;
    void displayTick();
    // Whether the drawable shows what the drawers, textures and clear colour
    // hold now, at the viewport's size.
    bool showsCurrentDrawers() const;
    double screenScale() const;

    float viewport[2] { 0.0f, 0.0f };
    DrawColor background;
    std::map<int, std::unique_ptr<MetalTexture>> textures;
    std::vector<std::unique_ptr<MetalDrawer>> drawers;
    DrawerDelegate* delegate = nullptr;
    std::recursive_mutex lock;

    bool pipelineReady = false;
    bool paused = false;
    bool frameRequested = false;
    // No drawer, texture or the clear colour was made, released or set since
    // the drawable was rendered (the drawers' contents are compared apart).
    bool shownIsCurrent = false;
    int displayLinkId = 0;
    std::int64_t frames = 0;
    juce::Image drawableImage;
    juce::Image opaqueDrawable; // the drawable's pixels seen as opaque
};

} // namespace render
