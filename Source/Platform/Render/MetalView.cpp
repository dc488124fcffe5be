/*
 * Keeps numbered drawers and textures, renders them by software into an image of the view's size
 * in pixels, and paints that image. Attaching to a superview or resizing there rebuilds everything
 * and has the delegate make its textures and drawers anew. While running, each clock tick lets the
 * delegate refill the drawers, then renders and asks for a paint if the result would differ from
 * the frame shown. While paused, onDraw sets a flag that the next paint turns into a frame.
 * Changed drawer contents are found by comparing bytes, other changes through shownIsCurrent.
 */
#include "MetalView.h"

#include "GraphicsEncoder.h"
#include "MetalArrayDrawer.h"
#include "MetalTextureDrawer.h"
#include "OpaqueCopy.h"
#include "OpaquePixels.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace render
{
namespace
{
// Unpacks an image into RGBA rows without gaps, the layout MetalTexture reads. getPixelColour
// undoes the premultiplication, which MetalTexture then applies again.
std::vector<std::uint8_t> rgbaFrom (const juce::Image& image)
{
    std::vector<std::uint8_t> bytes ((size_t) image.getWidth() * (size_t) image.getHeight() * 4);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            auto* p = bytes.data() + ((size_t) y * (size_t) image.getWidth() + (size_t) x) * 4;
            p[0] = c.getRed();
            p[1] = c.getGreen();
            p[2] = c.getBlue();
            p[3] = c.getAlpha();
        }
    return bytes;
}
} // namespace

MetalView::MetalView (ui::Rect initialFrame) : ui::View (initialFrame) {}

MetalView::~MetalView()
{
    if (displayLinkId != 0)
        ui::Clock::shared().removeFrameListener (displayLinkId);
    // A delegate still set gets its finalize call from here, so it must outlive the view or be
    // withdrawn with releaseDrawerDelegate first.
    releaseRenderPipeline();
}

double MetalView::screenScale() const { return ui::Screen::scale(); }

void MetalView::setDrawerDelegate (DrawerDelegate* newDelegate)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Setting a delegate does not call it: one set after the pipeline was built makes its textures
    // and drawers at the next build.
    delegate = newDelegate;
}

void MetalView::releaseDrawerDelegate (DrawerDelegate* old)
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // A late release by a former delegate leaves its successor in place.
    if (delegate == old)
        delegate = nullptr;
}

void MetalView::setDrawerBackgroundColor (const DrawColor* colour)
{
    if (colour == nullptr)
        return;
    const auto& c = *colour;
    // Setting the same colour again, perhaps before each frame, must not force a render.
    if (c.r != background.r || c.g != background.g || c.b != background.b || c.a != background.a)
        shownIsCurrent = false;
    background = c;
}

std::array<double, 4> MetalView::clearColour() const
{
    return { background.r / 255.0, background.g / 255.0, background.b / 255.0, background.a / 255.0 };
}

// Drawers ---------------------------------------------------------------------

int MetalView::createLineDrawer()
{
    drawers.emplace_back (MetalArrayDrawer::lines());
    shownIsCurrent = false;
    // The index is the position in the list, which is also the drawing order. Drawers are not
    // removed singly, so it holds until the pipeline is released.
    return (int) drawers.size() - 1;
}

int MetalView::createFillDrawer()
{
    drawers.emplace_back (MetalArrayDrawer::fills());
    shownIsCurrent = false;
    return (int) drawers.size() - 1;
}

int MetalView::createTextureDrawer()
{
    drawers.emplace_back (new MetalTextureDrawer());
    shownIsCurrent = false;
    return (int) drawers.size() - 1;
}

MetalDrawer* MetalView::drawerAt (int index) const
{
    // A bad index gives null, which the drawing and clearing calls treat as nothing to do.
    return index >= 0 && index < (int) drawers.size() ? drawers[(size_t) index].get() : nullptr;
}

const MetalTexture* MetalView::textureAt (int id) const
{
    auto found = textures.find (id);
    return found == textures.end() ? nullptr : found->second.get();
}

void MetalView::clearDrawer()
{
    // shownIsCurrent is left alone: drawers cleared and refilled with the same bytes before the
    // next tick still match the frame shown.
    for (auto& drawer : drawers)
        drawer->clear();
}

void MetalView::clearDrawer (int index)
{
    if (auto* drawer = drawerAt (index))
        drawer->clear();
}

void MetalView::drawLine (int index, float x0, float y0, const DrawColor* c0, float x1, float y1, const DrawColor* c1)
{
    // A drawer of another kind ignores the line, since the base class's addLine is empty.
    if (auto* drawer = drawerAt (index); drawer != nullptr && c0 != nullptr && c1 != nullptr)
        drawer->addLine (x0, y0, *c0, x1, y1, *c1);
}

void MetalView::drawLine (int index, float x0, float y0, float x1, float y1, const DrawColor* colour)
{
    drawLine (index, x0, y0, colour, x1, y1, colour);
}

void MetalView::drawTriangle (int index, float x0, float y0, const DrawColor* c0, float x1, float y1, const DrawColor* c1,
                              float x2, float y2, const DrawColor* c2)
{
    if (auto* drawer = drawerAt (index); drawer != nullptr && c0 != nullptr && c1 != nullptr && c2 != nullptr)
        drawer->addTriangle (x0, y0, *c0, x1, y1, *c1, x2, y2, *c2);
}

void MetalView::drawTriangle (int index, float x0, float y0, float x1, float y1, float x2, float y2, const DrawColor* colour)
{
    drawTriangle (index, x0, y0, colour, x1, y1, colour, x2, y2, colour);
}

void MetalView::drawRect (int index, float x, float y, float w, float h, const DrawColor* colour)
{
    const float x1 = x + w, y1 = y + h;
    // Both triangles share the diagonal from (x, y) to (x1, y1).
    drawTriangle (index, x, y, colour, x1, y, colour, x1, y1, colour);
    drawTriangle (index, x, y, colour, x, y1, colour, x1, y1, colour);
}

void MetalView::drawHorizontalGradientRect (int index, float x, float y, float w, float h, const DrawColor* left, const DrawColor* right)
{
    const float x1 = x + w, y1 = y + h;
    // Colours belong to corners, so both triangles have the same colours at the ends of the shared
    // diagonal and the gradient runs on across it.
    drawTriangle (index, x, y, left, x1, y, right, x1, y1, right);
    drawTriangle (index, x, y, left, x, y1, left, x1, y1, right);
}

void MetalView::drawVerticalGradientRect (int index, float x, float y, float w, float h, const DrawColor* top, const DrawColor* bottom)
{
    const float x1 = x + w, y1 = y + h;
    drawTriangle (index, x, y, top, x1, y, top, x1, y1, bottom);
    drawTriangle (index, x, y, top, x, y1, bottom, x1, y1, bottom);
}

void MetalView::drawTexture (int index, int textureId, float x, float y, float scaleX, float scaleY, int rotation)
{
    auto* drawer = drawerAt (index);
    const auto* texture = textureAt (textureId);
    if (drawer != nullptr && texture != nullptr)
        drawer->addTexture (texture, rotation, x, y, scaleX, scaleY);
}

void MetalView::drawTexture (int index, int textureId, float x, float y, float scaleX, float scaleY)
{
    drawTexture (index, textureId, x, y, scaleX, scaleY, 0);
}

void MetalView::drawTexture (int index, int textureId, float x, float y, int rotation)
{
    drawTexture (index, textureId, x, y, 1.0f, 1.0f, rotation);
}

void MetalView::drawTexture (int index, int textureId, float x, float y) { drawTexture (index, textureId, x, y, 1.0f, 1.0f, 0); }

// Textures --------------------------------------------------------------------

int MetalView::createTexture (const std::uint8_t* rgba, int w, int h)
{
    // With 1 and 3 in use the new id is 2. A released id is given out again, so an id kept after
    // its release may come to name another texture.
    int id = 1;
    while (textures.count (id) > 0)
        ++id;
    textures[id] = std::make_unique<MetalTexture> (rgba, w, h);
    shownIsCurrent = false;
    return id;
}

int MetalView::createTexture (const ui::Image& image)
{
    const auto pixels = image.rasterize (screenScale());
    const auto bytes = rgbaFrom (pixels);
    return createTexture (bytes.data(), pixels.getWidth(), pixels.getHeight());
}

int MetalView::createTexture (const juce::String& text, const TextAttributes& attributes)
{
    const ui::Size size { (double) attributes.font.getStringWidthFloat (text), (double) attributes.font.getHeight() };
    const auto pixels = ui::renderImage (size, screenScale(), false, [&] (juce::Graphics& g)
    {
        g.setFont (attributes.font);
        g.setColour (attributes.colour);
        // The y given here is the baseline, so the rounded ascent puts the top of the line at the
        // top of the image.
        g.drawSingleLineText (text, 0, juce::roundToInt (attributes.font.getAscent()));
    });
    const auto bytes = rgbaFrom (pixels);
    return createTexture (bytes.data(), pixels.getWidth(), pixels.getHeight());
}

void MetalView::releaseTexture (int textureId)
{
    auto found = textures.find (textureId);
    if (found == textures.end())
        return;
    // No quad may go on drawing a texture that is gone.
    for (auto& drawer : drawers)
        if (auto* quads = dynamic_cast<MetalTextureDrawer*> (drawer.get()))
            quads->removeQuadsUsing (found->second.get());
    textures.erase (found);
    // A drawer's shown list may still hold the erased pointer, and a later texture could get the
    // same address. Equal lists would then not prove equal pixels, so the flag forces a render.
    shownIsCurrent = false;
}

int MetalView::getTextureWidth (int textureId) const
{
    const auto* texture = textureAt (textureId);
    return texture == nullptr ? 0 : texture->getWidth();
}

int MetalView::getTextureHeight (int textureId) const
{
    const auto* texture = textureAt (textureId);
    return texture == nullptr ? 0 : texture->getHeight();
}

// Pipeline and frames ---------------------------------------------------------

bool MetalView::createRenderPipeline()
{
    // The lock has to be recursive: releaseRenderPipeline takes it again, and the delegate, called
    // while it is held, may set or release itself.
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // The delegate hears finalize for the old pipeline before initialize for the new one. Drawer
    // indices start again at 0 and texture ids at 1.
    releaseRenderPipeline();
    viewport[0] = (float) (width() * screenScale());
    viewport[1] = (float) (height() * screenScale());
    // Set before setPaused, which registers the frame listener only for a ready pipeline.
    pipelineReady = true;
    setPaused (paused); // starts the display link when running
    // Called last, so the delegate can already read the new viewport size while it makes its
    // drawers.
    if (delegate != nullptr)
        delegate->initializeTextureAndDrawer();
    return true;
}

void MetalView::releaseRenderPipeline()
{
    const std::lock_guard<std::recursive_mutex> guard (lock);
    // Remembered because the flag is cleared before the delegate is told; releasing twice in a row
    // thus gives one finalize call.
    const bool hadPipeline = pipelineReady;
    textures.clear();
    drawers.clear();
    pipelineReady = false;
    // The drawable itself is kept, so a paint before the next frame still shows the last picture.
    shownIsCurrent = false;
    if (displayLinkId != 0)
        ui::Clock::shared().removeFrameListener (std::exchange (displayLinkId, 0));
    if (hadPipeline && delegate != nullptr)
        delegate->finalizeTextureAndDrawer();
}

void MetalView::setPaused (bool shouldPause)
{
    paused = shouldPause;
    // A listener is registered just while the view runs and has a pipeline. Without a pipeline
    // only the wish is recorded, and createRenderPipeline calls here again to act on it.
    const bool running = ! paused && pipelineReady;
    if (running && displayLinkId == 0)
        displayLinkId = ui::Clock::shared().addFrameListener ([this] (double) { displayTick(); });
    else if (! running && displayLinkId != 0)
        ui::Clock::shared().removeFrameListener (std::exchange (displayLinkId, 0));
}

void MetalView::displayTick()
{
    // The refill comes before the comparison, which must see the new contents.
    if (delegate != nullptr && delegate->respondsToDoDraw())
        delegate->doDraw();
    // The drawers refilled with what the shown frame was drawn from draw
    // the same pixels: no frame is rendered and none is asked for.
    if (showsCurrentDrawers())
        return;
    doDrawCurrent();
    setNeedsDisplay();
}

bool MetalView::showsCurrentDrawers() const
{
    if (! shownIsCurrent || drawableImage.getWidth() != (int) std::ceil (viewport[0])
        || drawableImage.getHeight() != (int) std::ceil (viewport[1]))
        return false;
    // With no drawers this is true: the cleared frame already shown still stands.
    return std::none_of (drawers.begin(), drawers.end(), [] (const auto& drawer) { return drawer->changedSinceShown(); });
}

void MetalView::onDraw()
{
    // While running, the ticks look for changes themselves, so a request is dropped.
    if (! paused)
        return;
    // Several requests before one paint give a single frame.
    frameRequested = true;
    setNeedsDisplay();
}

void MetalView::renderDrawers (RenderEncoder& encoder)
{
    for (auto& drawer : drawers)
        drawer->render (encoder, viewport);
}

void MetalView::doDrawCurrent()
{
    // Rounded up so that a partly covered pixel is included: 100.3 points at scale 1.5 are 150.45
    // pixels, which need 151.
    const int w = (int) std::ceil (viewport[0]), h = (int) std::ceil (viewport[1]);
    if (! pipelineReady || w <= 0 || h <= 0)
        return;
    if (drawableImage.getWidth() != w || drawableImage.getHeight() != h)
    {
        // Left uncleared, since the fill below writes every pixel.
        drawableImage = juce::Image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
        // This refers to the pixels of the drawable just made, so the two must be replaced
        // together.
        opaqueDrawable = OpaquePixels::of (drawableImage);
    }

    // Cleared word by word, as Image::clear sets each pixel, without a
    // renderer and its clip: the clear colour's native word filled as plain
    // 32-bit words, which the compiler stores several at a time (a pixel at
    // a time, the clear took a tenth of the zoom view's frame).
    const auto c = clearColour();
    const auto clearPixel = juce::Colour::fromFloatRGBA ((float) c[0], (float) c[1], (float) c[2], (float) c[3]).getPixelARGB();
    {
        // The block ends this access before a Graphics draws into the same image.
        const juce::Image::BitmapData pixels (drawableImage, juce::Image::BitmapData::writeOnly);
        const std::uint32_t word = clearPixel.getNativeARGB();
        for (int y = 0; y < h; ++y)
            std::fill_n (reinterpret_cast<std::uint32_t*> (pixels.getLinePointer (y)), w, word);
    }
    juce::Graphics g (drawableImage);
    GraphicsEncoder encoder (g, drawableImage);
    renderDrawers (encoder);
    // Marked only once rendered, so the contents kept for comparison are those the frame was drawn
    // from.
    for (auto& drawer : drawers)
        drawer->markShown();
    shownIsCurrent = true;
    ++frames;
}

void MetalView::draw (juce::Graphics& g)
{
    if (frameRequested)
    {
        frameRequested = false;
        doDrawCurrent();
    }
    if (! drawableImage.isValid())
        return;
    const auto s = screenScale();
    // An opaque frame landing 1:1 on the device's pixels is copied rather
    // than blended (the same pixels). Resampled, it blends as it is.
    const bool copy = background.a >= 255
                   && landsOnDevicePixels ({ 0.0, 0.0, drawableImage.getWidth() / s, drawableImage.getHeight() / s },
                                           { drawableImage.getWidth(), drawableImage.getHeight() });
    // The drawable is measured in pixels and the view in points: at scale 2 a 200 pixel wide image
    // is drawn 100 points wide.
    const auto toView = juce::AffineTransform::scale ((float) (1.0 / s));
    // Copied into a software renderer's ARGB target, the pixels go word by
    // word instead of through the renderer's pixel-by-pixel RGB row copy.
    if (copy && OpaqueCopy::into (g, drawableImage, toView))
        return;
    // Seen as RGB, the frame has no alpha to blend with; a translucent or resampled one keeps its
    // alpha.
    g.drawImageTransformed (copy ? opaqueDrawable : drawableImage, toView);
}

bool MetalView::drawsOpaque() const
{
    // Every pixel of a frame starts at the clear colour and is blended
    // over; the frame covers the bounds once it is as large as they are.
    if (background.a < 255)
        return false;
    const auto s = screenScale();
    // A pending request counts, because draw renders a full frame before it paints, even if the
    // present drawable is too small or does not exist yet.
    if (frameRequested && pipelineReady && viewport[0] > 0.0f && viewport[1] > 0.0f)
        return true;
    return drawableImage.isValid() && drawableImage.getWidth() >= (int) std::ceil (width() * s)
        && drawableImage.getHeight() >= (int) std::ceil (height() * s);
}

void MetalView::willMoveToSuperview (ui::View* newSuperview)
{
    if (newSuperview != nullptr)
        createRenderPipeline();
    else
        releaseRenderPipeline();
}

void MetalView::setFrame (ui::Rect newFrame)
{
    // The base call goes first, as createRenderPipeline reads the new width and height.
    ui::View::setFrame (newFrame);
    // Off a superview nothing is built; attaching does that later. An equal frame rebuilds too, as
    // the old one is not compared.
    if (superview() != nullptr)
        createRenderPipeline();
}

} // namespace render
