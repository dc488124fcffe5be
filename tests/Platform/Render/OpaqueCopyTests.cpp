/*
 * Checks a direct pixel copy against the ordinary renderer, byte for byte. The first test draws
 * one opaque image both ways into equal targets under various rectangular clips and expects the
 * same result. The second sets up states in which the copy has to refuse, and expects it to return
 * false with the target untouched, so that a caller can still draw in the ordinary way.
 */
#include "Source/Platform/Render/OpaqueCopy.h"
#include "Source/Platform/Render/OpaquePixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// An image of `w` x `h` with every pixel's colour different and, for an
// opaque one, alpha 255 (else alpha varying as well).
juce::Image patterned (juce::Image::PixelFormat format, int w, int h, int seed, bool opaque)
{
    // The memory is not cleared, as the loops below set each pixel. The software image type is
    // asked for explicitly.
    juce::Image image (format, w, h, false, juce::SoftwareImageType());
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    juce::Random random (seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                  (juce::uint8) random.nextInt (256),
                                                  (juce::uint8) (opaque ? 255 : random.nextInt (256))));
    return image;
}

bool sameBytes (const juce::Image& a, const juce::Image& b)
{
    // Both images must have the same size and format, since a's width and pixel stride are used
    // for the two. Only the pixels of a row are compared, not any padding after them.
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;
    return true;
}

constexpr int kTargetW = 96, kTargetH = 64;
} // namespace

TEST (OpaqueCopy, AnOpaqueImageGetsTheRenderersPixelsThroughRectangleClips)
{
    struct Case
    {
        const char* name;
        juce::Point<int> at;
        std::function<void (juce::Graphics&)> clip;
    };
    const auto none = [] (juce::Graphics&) {};
    const Case cases[] = {
        { "inside, whole target", { 30, 20 }, none },
        { "over the top left edge", { -7, -5 }, none },
        { "over the bottom right edge", { 80, 55 }, none },
        { "wholly outside", { 200, 10 }, none },
        { "one clip rectangle", { 10, 8 }, [] (juce::Graphics& g) { g.reduceClipRegion (20, 12, 25, 30); } },
        { "clip with holes", { 10, 8 }, [] (juce::Graphics& g) {
              // The source covers x 10 to 50 and y 8 to 36. The first hole runs out past its
              // bottom edge, the second cuts it across its full width, and the third is a single
              // pixel above it.
              g.excludeClipRegion ({ 15, 10, 6, 40 });
              g.excludeClipRegion ({ 0, 30, 96, 3 });
              g.excludeClipRegion ({ 40, 0, 1, 1 });
          } },
        { "origin moved, clipped", { 5, 4 }, [] (juce::Graphics& g) {
              // With the origin at (7, 3) the image lands at (12, 7) and the clip at (9, 5), 30 x
              // 9 in size, so 27 x 7 pixels are left to copy.
              g.setOrigin ({ 7, 3 });
              g.reduceClipRegion (2, 2, 30, 9);
          } },
    };
    const auto source = patterned (juce::Image::ARGB, 41, 29, 7, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto transform = juce::AffineTransform::translation ((float) c.at.x, (float) c.at.y);
        // The target has varied colours and alpha, so a pixel that is blended instead of replaced,
        // or written outside the clip, shows as a difference.
        auto drawn = patterned (juce::Image::ARGB, kTargetW, kTargetH, 3, false);
        auto copied = drawn.createCopy();
        {
            juce::Graphics g (drawn);
            c.clip (g);
            g.drawImageTransformed (render::OpaquePixels::of (source), transform);
        }
        {
            juce::Graphics g (copied);
            c.clip (g);
            // True is expected even for the image wholly outside the target: having nothing to
            // copy is not a refusal.
            EXPECT_TRUE (render::OpaqueCopy::into (g, source, transform));
        }
        EXPECT_TRUE (sameBytes (drawn, copied));
    }
}

TEST (OpaqueCopy, DrawsNothingWhereTheRendererWouldNotCopy)
{
    struct Case
    {
        const char* name;
        juce::Image::PixelFormat target;
        juce::AffineTransform transform;
        // Applied to the context before the attempt; it stays empty where the transform or the
        // target's format is the reason to refuse.
        std::function<void (juce::Graphics&)> state;
    };
    const auto none = [] (juce::Graphics&) {};
    const Case cases[] = {
        { "scaled", juce::Image::ARGB, juce::AffineTransform::scale (0.5f).translated (3.0f, 4.0f), none },
        { "between pixels", juce::Image::ARGB, juce::AffineTransform::translation (3.5f, 4.0f), none },
        { "translucent", juce::Image::ARGB, juce::AffineTransform::translation (3.0f, 4.0f),
          [] (juce::Graphics& g) { g.setOpacity (0.5f); } },
        { "rounded clip", juce::Image::ARGB, juce::AffineTransform::translation (3.0f, 4.0f), [] (juce::Graphics& g) {
              juce::Path p;
              p.addRoundedRectangle (2.0f, 2.0f, 60.0f, 40.0f, 8.0f);
              g.reduceClipRegion (p);
          } },
        { "RGB target", juce::Image::RGB, juce::AffineTransform::translation (3.0f, 4.0f), none },
    };
    const auto source = patterned (juce::Image::ARGB, 41, 29, 7, true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto target = patterned (c.target, kTargetW, kTargetH, 3, false);
        // A real copy is needed: assigning a juce::Image shares its pixels, and the comparison
        // below would then pass whatever was drawn.
        const auto before = target.createCopy();
        {
            juce::Graphics g (target);
            c.state (g);
            EXPECT_FALSE (render::OpaqueCopy::into (g, source, c.transform));
        }
        EXPECT_TRUE (sameBytes (target, before));
    }
}
