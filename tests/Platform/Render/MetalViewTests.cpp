/*
 * Exercises a drawing view by queueing lines, triangles and textured quads in its drawers and
 * reading the result back in one of two ways. Batching and geometry are checked on the calls that
 * a recording encoder collects from renderDrawers; colours and coverage are checked on pixels
 * after onDraw and a render of the headless screen. Many tests share a fixture whose view starts
 * paused, so frames come on request until a test unpauses it. Drawer indices come from the
 * delegate, which stores them when the view calls it to initialise, so a view must have its
 * delegate and its window before anything is queued. The last test leaves the view out and checks
 * how a vertex drawer detects changes.
 */
#include "Source/Platform/Render/MetalArrayDrawer.h"
#include "Source/Platform/Render/MetalTextureDrawer.h"
#include "Source/Platform/Render/MetalView.h"
#include "Source/Platform/Render/RecordingEncoder.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Font.h"
#include "support/ui/HeadlessScreen.h"
#include "support/ui/Snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using render::DrawColor;
using render::MetalView;

namespace
{
// A delegate that logs its calls and makes one drawer of each kind.
struct LoggingDelegate : render::DrawerDelegate
{
    // Holds a reference only, so the view has to outlive the delegate.
    explicit LoggingDelegate (MetalView& v) : view (v) {}

    void initializeTextureAndDrawer() override
    {
        // The log keeps the order of init and final calls, which the frame change test compares
        // exactly.
        log.push_back ("init");
        lines = view.createLineDrawer();
        fills = view.createFillDrawer();
        quads = view.createTextureDrawer();
    }
    void finalizeTextureAndDrawer() override { log.push_back ("final"); }
    bool respondsToDoDraw() const override { return true; }
    void doDraw() override
    {
        // Counted before refill runs, so a refill that reads doDraws sees 1 on the first tick, 2
        // on the second and so on.
        ++doDraws;
        if (refill)
            refill();
    }

    MetalView& view;
    std::vector<std::string> log;
    // Until init has run the indices are -1, which the view treats as out of range: drawing with
    // them adds nothing.
    int lines = -1, fills = -1, quads = -1, doDraws = 0;
    // What doDraw puts into the drawers (nothing: they stay as they are).
    std::function<void()> refill;
};

// A MetalView of 200 x 100 points in a headless window, its delegate set.
struct Fixture
{
    Fixture()
    {
        // Paused first, so that advancing the clock draws no frame unless a test asks for one.
        view->setPaused (true);
        view->setDrawerDelegate (&delegate);
        screen.rootView().addSubview (view);
    }
    // The delegate is destroyed before the view, as it is declared after it, so the view has to
    // let go of it here while both still exist.
    ~Fixture() { view->releaseDrawerDelegate (&delegate); }

    // Starts from an empty encoder on each call, so call and pipeline counts belong to that one
    // pass. It needs no paint of the screen.
    render::RecordingEncoder record()
    {
        render::RecordingEncoder encoder;
        view->renderDrawers (encoder);
        return encoder;
    }

    // The order of these three members matters: the delegate is built from *view, and destruction
    // runs the other way, with the screen last.
    testkit::HeadlessScreen screen { 300, 200 };
    std::shared_ptr<MetalView> view = std::make_shared<MetalView> (ui::Rect (0, 0, 200, 100));
    LoggingDelegate delegate { *view };
};

// Gives w * h pixels of four bytes each, in the order red, green, blue, alpha, with no padding
// between rows; alpha is 255 throughout.
std::vector<std::uint8_t> solidRgba (int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < w * h; ++i)
        bytes.insert (bytes.end(), { r, g, b, 255 });
    return bytes;
}

const DrawColor white { 255, 255, 255, 255 }, black { 0, 0, 0, 255 }, red { 255, 0, 0, 255 };
} // namespace

TEST (MetalView, BatchesSplitIntoUploadsOfAtMost4096Bytes)
{
    Fixture f;
    // 130 lines are 260 vertices of 32 bytes. An upload of 4096 bytes holds 128 of them, which
    // gives 128 + 128 + 4.
    for (int i = 0; i < 130; ++i)
        f.view->drawLine (f.delegate.lines, (float) i, 0, (float) i, 50, &white);
    for (int i = 0; i < 43; ++i)
        f.view->drawTriangle (f.delegate.fills, 0, 0, 10, 0, 0, 10, &red);

    // 43 triangles are 129 vertices. Although 128 would fit into one upload, that is no multiple
    // of 3 and would cut a triangle in two, so the first upload stops at 126 vertices (42
    // triangles, 4032 bytes) and the last triangle goes into a second one.
    const auto encoder = f.record();
    struct Expected { render::PrimitiveType type; int vertices; std::size_t bytes; };
    const Expected expected[] = {
        { render::PrimitiveType::line, 128, 4096 }, { render::PrimitiveType::line, 128, 4096 }, { render::PrimitiveType::line, 4, 128 },
        { render::PrimitiveType::triangle, 126, 4032 }, { render::PrimitiveType::triangle, 3, 96 },
    };
    // Stops the test on a mismatch, because the loop below indexes expected by the number of
    // recorded calls.
    ASSERT_EQ (encoder.calls.size(), std::size (expected));
    for (size_t i = 0; i < encoder.calls.size(); ++i)
    {
        EXPECT_EQ (encoder.calls[i].type, expected[i].type) << i;
        EXPECT_EQ (encoder.calls[i].vertexCount, expected[i].vertices) << i;
        EXPECT_EQ (encoder.calls[i].vertexBytes, expected[i].bytes) << i;
        EXPECT_EQ (encoder.calls[i].viewport[0], 200.0f);
        EXPECT_EQ (encoder.calls[i].viewport[1], 100.0f);
    }
    // One pipeline change per drawer that holds something; the empty
    // texture drawer sets none and draws nothing.
    EXPECT_EQ (encoder.pipelineChanges, 2);

    // Without an index, clearDrawer empties the drawers of each kind, so neither lines nor
    // triangles may be left.
    f.view->clearDrawer();
    EXPECT_TRUE (f.record().calls.empty());
    EXPECT_EQ (f.record().pipelineChanges, 0);
}

TEST (MetalView, OutOfRangeDrawersAndUnknownTexturesChangeNothing)
{
    Fixture f;
    // The count is the first index past the end, so -1 and count probe both sides of the valid
    // range.
    const int count = f.view->drawerCount();
    f.view->drawLine (-1, 0, 0, 10, 10, &white);
    f.view->drawLine (count, 0, 0, 10, 10, &white);
    f.view->drawRect (count, 0, 0, 10, 10, &white);
    // Here the drawer is valid and the texture id is not; no quad may be queued for it.
    f.view->drawTexture (f.delegate.quads, 99, 0, 0);
    f.view->clearDrawer (count);
    EXPECT_TRUE (f.record().calls.empty());
    // A size of 0 is how the view reports an id without a texture; other tests rely on it to see
    // that a texture is gone.
    EXPECT_EQ (f.view->getTextureWidth (99), 0);
    EXPECT_EQ (f.view->getTextureHeight (99), 0);
}

TEST (MetalView, TextureIdsAreTheSmallestFree)
{
    Fixture f;
    const auto pixels = solidRgba (4, 4, 0, 0, 255);
    // Ids start at 1. Releasing 1 while 2 lives leaves a gap, which the next texture fills before
    // 3 is handed out, so an id kept after its release can come to mean another texture.
    EXPECT_EQ (f.view->createTexture (pixels.data(), 4, 4), 1);
    EXPECT_EQ (f.view->createTexture (pixels.data(), 4, 4), 2);
    f.view->releaseTexture (1);
    EXPECT_EQ (f.view->getTextureWidth (1), 0);
    EXPECT_EQ (f.view->createTexture (pixels.data(), 4, 4), 1);
    EXPECT_EQ (f.view->createTexture (pixels.data(), 4, 4), 3);
}

TEST (MetalView, QuadRotationsAndTheirBoundingBoxes)
{
    Fixture f;
    const auto pixels = solidRgba (40, 20, 0, 0, 255);
    const int id = f.view->createTexture (pixels.data(), 40, 20);

    // Queues one quad at (10, 10) and returns its first four vertices as x, y pairs, in the order
    // they are uploaded. Comparing two results therefore compares the order of the corners as well
    // as their places.
    auto cornersFor = [&] (int rotation, float sx, float sy)
    {
        render::MetalTextureDrawer drawer;
        // Removes the quad of the previous call, so that exactly one draw call is recorded. The
        // quad of the last call stays queued, and the pixel checks at the end of the test draw it.
        f.view->clearDrawer (f.delegate.quads);
        f.view->drawTexture (f.delegate.quads, id, 10, 10, sx, sy, rotation);
        const auto calls = f.record().calls;
        EXPECT_EQ (calls.size(), 1u);
        std::vector<float> xy;
        const auto* v = reinterpret_cast<const render::TextureVertex*> (calls.front().bytes.data());
        for (int i = 0; i < 4; ++i)
        {
            xy.push_back (v[i].x);
            xy.push_back (v[i].y);
        }
        return xy;
    };

    struct Case { int given, drawnAs; };
    // Angles wrap into 0 to 359: 450 - 360 = 90 and -90 + 360 = 270. One that is no multiple of
    // 90, such as 45, is drawn unturned.
    for (auto c : { Case { 450, 90 }, Case { -90, 270 }, Case { 45, 0 }, Case { 720, 0 }, Case { -180, 180 } })
        EXPECT_EQ (cornersFor (c.given, 1, 1), cornersFor (c.drawnAs, 1, 1)) << c.given;

    // 40 x 20 at scales (2, 1) is 80 x 20; turned by 90 it is 20 wide, 80 tall.
    const auto turned = cornersFor (90, 2, 1);
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (size_t i = 0; i < turned.size(); i += 2)
    {
        minX = std::min (minX, turned[i]);
        maxX = std::max (maxX, turned[i]);
        minY = std::min (minY, turned[i + 1]);
        maxY = std::max (maxY, turned[i + 1]);
    }
    // The turned box keeps its top left corner at (10, 10), so it spans x 10 to 10 + 20 and y 10
    // to 10 + 80.
    EXPECT_EQ (minX, 10.0f);
    EXPECT_EQ (maxX, 30.0f);
    EXPECT_EQ (minY, 10.0f);
    EXPECT_EQ (maxY, 90.0f);

    // And the pixels land there.
    f.view->onDraw();
    const auto image = f.screen.render();
    // The first three points lie in the middle of the box and just inside two opposite corners;
    // the last two lie just past its right edge at 30 and its bottom edge at 90. Unturned, the
    // quad would end at y = 30 and miss (20, 50).
    EXPECT_EQ (image.getPixelAt (20, 50), juce::Colour (0xff0000ff));
    EXPECT_EQ (image.getPixelAt (11, 11), juce::Colour (0xff0000ff));
    EXPECT_EQ (image.getPixelAt (28, 88), juce::Colour (0xff0000ff));
    EXPECT_NE (image.getPixelAt (32, 50), juce::Colour (0xff0000ff));
    EXPECT_NE (image.getPixelAt (20, 92), juce::Colour (0xff0000ff));
}

TEST (MetalView, ReleasingATextureDropsTheQuadsThatDrawIt)
{
    Fixture f;
    const auto pixels = solidRgba (8, 8, 255, 255, 0);
    const int a = f.view->createTexture (pixels.data(), 8, 8);
    const int b = f.view->createTexture (pixels.data(), 8, 8);
    // Quads of a stand on both sides of the one of b, so the release has to remove entries from
    // both ends of the queue and keep the middle one, recognised by its x of 20.
    f.view->drawTexture (f.delegate.quads, a, 0, 0);
    f.view->drawTexture (f.delegate.quads, b, 20, 0);
    f.view->drawTexture (f.delegate.quads, a, 40, 0);
    f.view->releaseTexture (a);

    const auto calls = f.record().calls;
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (reinterpret_cast<const render::TextureVertex*> (calls[0].bytes.data())->x, 20.0f);
    f.view->onDraw();
    f.screen.render(); // draws without touching the released texture
}

TEST (MetalView, PausedViewsDrawOneFrameOnRequestAndRunningViewsEveryTick)
{
    Fixture f;
    f.view->drawRect (f.delegate.fills, 0, 0, 10, 10, &red);

    // Time passing and a paint of the screen are both not enough to make a paused view draw a
    // frame.
    f.screen.advance (0.5);
    f.screen.render();
    EXPECT_EQ (f.view->framesRendered(), 0);

    // One request gives one frame, however many paints and ticks follow. That frame shows the
    // drawers as they stand, so doDraw is not called for it.
    f.view->onDraw();
    f.screen.render();
    f.screen.render();
    f.screen.advance (0.5);
    EXPECT_EQ (f.view->framesRendered(), 1);
    EXPECT_EQ (f.delegate.doDraws, 0);

    // A picture that moves at every tick.
    f.delegate.refill = [&f] {
        // The rectangle's x is the tick count, so no two ticks queue the same vertices; with a
        // fixed x the later ticks would draw no frame.
        f.view->clearDrawer (f.delegate.fills);
        f.view->drawRect (f.delegate.fills, (float) f.delegate.doDraws, 0, 10, 10, &red);
    };
    f.view->setPaused (false);
    f.view->onDraw(); // no effect while running
    f.screen.advance (10 * ui::Clock::frameInterval);
    // The one frame from the paused phase plus ten ticks. A request honoured while running would
    // have made it 12.
    EXPECT_EQ (f.view->framesRendered(), 11);
    EXPECT_EQ (f.delegate.doDraws, 10);
}

// A running view whose drawers are refilled with the same primitives draws no
// frame and asks for no paint; any change of a vertex, colour, texture or the
// clear colour draws one again, and the paint shows it.
TEST (MetalView, RunningViewsWhosePictureStaysDrawNoFrame)
{
    Fixture f;
    const DrawColor background { 0, 0, 0, 255 };
    f.view->setDrawerBackgroundColor (&background);
    const auto pixels = solidRgba (4, 4, 0, 0, 255);
    int texture = f.view->createTexture (pixels.data(), 4, 4);
    float x = 0.0f;
    DrawColor colour = red;
    // Captures by reference, so assigning to x, colour or texture further down changes what the
    // next tick queues.
    f.delegate.refill = [&] {
        f.view->clearDrawer();
        f.view->drawRect (f.delegate.fills, x, 0, 10, 10, &colour);
        f.view->drawLine (f.delegate.lines, 0, 50, 100, 50, &white);
        f.view->drawTexture (f.delegate.quads, texture, 150, 50);
    };
    int repaints = 0;
    // The handler already installed is kept and still called, so whatever it does on a repaint
    // goes on while the test counts.
    const auto audited = f.screen.window().onRepaint;
    f.screen.window().onRepaint = [&repaints, audited] (ui::Rect area) {
        ++repaints;
        if (audited)
            audited (area);
    };
    f.view->setPaused (false);
    f.screen.advance (ui::Clock::frameInterval);
    ASSERT_EQ (f.view->framesRendered(), 1);
    EXPECT_EQ (repaints, 1);

    // Runs 30 ticks and is true if they brought neither a frame nor a repaint. doDraw still
    // refills the drawers in that time, so equal content has to be recognised by comparison, not
    // by the absence of calls.
    const auto still = [&] {
        const auto frames = f.view->framesRendered();
        repaints = 0;
        f.screen.advance (30 * ui::Clock::frameInterval);
        return f.view->framesRendered() == frames && repaints == 0;
    };
    // Expects one frame and one repaint from a single tick, then stillness again, which shows that
    // the new picture has become the one later ticks are compared with.
    const auto drawsOnce = [&] (const char* change) {
        const auto frames = f.view->framesRendered();
        repaints = 0;
        f.screen.advance (ui::Clock::frameInterval);
        EXPECT_EQ (f.view->framesRendered(), frames + 1) << change;
        EXPECT_EQ (repaints, 1) << change;
        EXPECT_TRUE (still()) << change;
    };
    EXPECT_TRUE (still());

    x = 1.0f;
    drawsOnce ("vertex");
    colour = white;
    drawsOnce ("colour");
    // The pixels are the same but the id is new, since the first texture is still held; a
    // different id alone counts as a change.
    texture = f.view->createTexture (pixels.data(), 4, 4);
    drawsOnce ("texture");
    const DrawColor grey { 40, 40, 40, 255 };
    f.view->setDrawerBackgroundColor (&grey);
    drawsOnce ("clear colour");
    // Comes last because a new frame size also drops the textures: from here on the id in texture
    // is unknown and refill queues no quad for it.
    f.view->setFrame ({ 0, 0, 220, 100 });
    drawsOnce ("size");

    // What is shown is what a frame of the drawers as they stand draws.
    const auto shown = f.screen.render();
    // Pausing and requesting a frame forces a full draw of the same drawers. Zero differing pixels
    // means that the skipped frames left nothing stale on the screen.
    f.view->setPaused (true);
    f.view->onDraw();
    EXPECT_EQ (testkit::compareImages (shown, f.screen.render(), 0).pixelsOff, 0);
    // The counting handler refers to repaints, which goes out of scope before the fixture's screen
    // does, so the former handler has to be put back.
    f.screen.window().onRepaint = audited;
}

TEST (MetalView, ClearColourIsTheBackgroundOver255)
{
    Fixture f;
    // The tolerance lets the expected values be written short: 128 / 255 is 0.5019608, less than
    // 1e-5 away from 0.50196.
    auto near = [] (std::array<double, 4> got, std::array<double, 4> want)
    {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs (got[i] - want[i]) > 1e-5)
                return false;
        return true;
    };
    // Before a background is set the view clears to transparent black, with alpha 0 as well.
    EXPECT_TRUE (near (f.view->clearColour(), { 0, 0, 0, 0 }));
    const DrawColor opaqueBlack { 0, 0, 0, 255 }, orange { 255, 128, 0, 255 };
    f.view->setDrawerBackgroundColor (&opaqueBlack);
    EXPECT_TRUE (near (f.view->clearColour(), { 0, 0, 0, 1 }));
    f.view->setDrawerBackgroundColor (&orange);
    EXPECT_TRUE (near (f.view->clearColour(), { 1.0, 0.50196, 0.0, 1.0 }));

    // Nothing is queued, so the frame consists of the clear colour alone and one pixel in the
    // middle can stand for it.
    f.view->onDraw();
    f.screen.render();
    EXPECT_EQ (f.view->drawable().getPixelAt (100, 50), juce::Colour (255, 128, 0));
}

TEST (MetalView, GradientRectanglesStartWithTheirFirstColour)
{
    Fixture f;
    f.view->drawVerticalGradientRect (f.delegate.fills, 0, 0, 100, 100, &white, &black);
    f.view->drawHorizontalGradientRect (f.delegate.fills, 100, 0, 100, 100, &red, &black);
    f.view->onDraw();
    f.screen.render();
    const auto& image = f.view->drawable();
    // Pixels are sampled at their centres, half a pixel into the gradient.
    EXPECT_GE (image.getPixelAt (50, 0).getBrightness(), 0.99f);
    // Row 99 is sampled at 99.5 of 100, which leaves 0.005 of the white. Row 50 is sampled at
    // 50.5, giving 255 * 0.495, about 126, hence the margin of 4 around 128.
    EXPECT_LT (image.getPixelAt (50, 99).getBrightness(), 0.05f);
    EXPECT_NEAR (image.getPixelAt (50, 50).getRed(), 128, 4);
    // The second rectangle begins at x = 100, so column 100 is its first: 255 * 0.995 is about
    // 254. Column 199 is its last, with about 1 left.
    EXPECT_GE (image.getPixelAt (100, 50).getRed(), 252);
    EXPECT_EQ (image.getPixelAt (100, 50).getGreen(), 0);
    EXPECT_LT (image.getPixelAt (199, 50).getRed(), 8);
}

TEST (MetalView, ShadedColumnLinesBlendAlongTheirLength)
{
    Fixture f;
    const DrawColor blue { 0, 0, 255, 255 }, shade { 0, 0, 0, 128 }, clear { 255, 255, 255, 0 };
    f.view->setDrawerBackgroundColor (&blue);
    // x = 5.5 is the centre of column 5, so the line should fill that column and leave columns 4
    // and 6 in the background blue.
    f.view->drawLine (f.delegate.lines, 5.5f, 0.0f, &black, 5.5f, 100.0f, &white);
    // From y = 10 to y = 30 the line covers rows 10 to 29; the end row is not included. Only the
    // alpha matters much here, as it falls from 128 to 0.
    f.view->drawLine (f.delegate.lines, 20.0f, 10.0f, &shade, 20.0f, 30.0f, &clear);
    f.view->drawLine (f.delegate.lines, 40.0f, 7.0f, &black, 90.0f, 7.0f, &red);
    f.view->onDraw();
    f.screen.render();
    const auto& image = f.view->drawable();

    EXPECT_LE (image.getPixelAt (5, 0).getRed(), 3);
    EXPECT_GE (image.getPixelAt (5, 99).getRed(), 252);
    // Row 50 is sampled at 50.5 of 100, so its red is about 255 * 0.505 = 129.
    EXPECT_NEAR (image.getPixelAt (5, 50).getRed(), 128, 2);
    EXPECT_EQ (image.getPixelAt (6, 50), juce::Colour (0xff0000ff));
    EXPECT_EQ (image.getPixelAt (4, 50), juce::Colour (0xff0000ff));

    // Half-transparent black over blue, fading out; nothing beyond the ends.
    EXPECT_NEAR (image.getPixelAt (20, 10).getBlue(), 131, 3); // alpha 125 at the first centre
    EXPECT_GE (image.getPixelAt (20, 29).getBlue(), 240);
    EXPECT_EQ (image.getPixelAt (20, 9), juce::Colour (0xff0000ff));
    EXPECT_EQ (image.getPixelAt (20, 30), juce::Colour (0xff0000ff));

    // Along a row the same way.
    EXPECT_LE (image.getPixelAt (40, 7).getRed(), 6);
    // Column 89 is the last of the 50 covered, sampled at 49.5 / 50 = 0.99 of the way, so red is
    // about 252.
    EXPECT_GE (image.getPixelAt (89, 7).getRed(), 249);
    EXPECT_EQ (image.getPixelAt (89, 8), juce::Colour (0xff0000ff));
}

TEST (MetalView, TextTexturesAreMeasuredInPixels)
{
    testkit::HeadlessScreen screen (300, 200, 2.0);
    auto view = std::make_shared<MetalView> (ui::Rect (0, 0, 100, 50));
    screen.rootView().addSubview (view);
    const auto font = *ui::Font::named ("HelveticaNeue-Medium", 14.0);
    const int id = view->createTexture ("128.00", { font, juce::Colours::white });
    // The scale is applied before rounding up: a width of 40.3 points would give 81 pixels at
    // scale 2, not 2 * 41 = 82.
    EXPECT_EQ (view->getTextureWidth (id), (int) std::ceil (font.getStringWidthFloat ("128.00") * 2.0));
    EXPECT_EQ (view->getTextureHeight (id), (int) std::ceil (font.getHeight() * 2.0));
    // The viewport is in pixels too: 100 points at scale 2.
    EXPECT_EQ (view->viewportSize()[0], 200.0f);
}

TEST (MetalView, AFrameChangeRebuildsTexturesAndDrawers)
{
    Fixture f;
    EXPECT_EQ (f.delegate.log, std::vector<std::string> { "init" });
    const auto pixels = solidRgba (2, 2, 1, 2, 3);
    const int id = f.view->createTexture (pixels.data(), 2, 2);
    f.view->setFrame ({ 0, 0, 120, 60 });
    // The old set is finalised before the new one is made. The extra parentheses keep the macro
    // from splitting its arguments at the commas in the braces.
    EXPECT_EQ (f.delegate.log, (std::vector<std::string> { "init", "final", "init" }));
    EXPECT_EQ (f.view->getTextureWidth (id), 0);
    // Still three, so the former drawers were dropped before the delegate made its new ones;
    // otherwise there would be six.
    EXPECT_EQ (f.view->drawerCount(), 3);
    EXPECT_EQ (f.view->viewportSize()[0], 120.0f);

    // Leaving the window finalises without a new init, so no drawers remain.
    f.view->removeFromSuperview();
    EXPECT_EQ (f.delegate.log.back(), "final");
    EXPECT_EQ (f.view->drawerCount(), 0);
}

// An opaque frame landing 1:1 on the screen's pixels is copied there, and
// what lies under it is not drawn; both leave the picture as blending the
// frame over everything draws it. Translucent frames and resampled ones
// blend as before.
TEST (MetalView, AnOpaqueFrameShowsAsBlendedAndHidesWhatIsUnderIt)
{
    // Records whether its drawing could reach the probe's pixels.
    struct Probe : ui::View
    {
        using ui::View::View;
        juce::Rectangle<int> probe;
        // Stays false too if draw is not called at all, which counts as hidden just as a clip that
        // misses the probe does.
        bool reached = false;
        void draw (juce::Graphics& g) override { reached = g.clipRegionIntersects (probe); }
    };
    struct Case
    {
        const char* name;
        double scale;
        ui::Rect frame;
        DrawColor clear;
        bool hides;
    };
    const Case cases[] = {
        { "opaque, whole points", 1.0, { 20, 10, 200, 100 }, { 15, 15, 15, 255 }, true },
        { "opaque, scale 2", 2.0, { 20, 10, 200, 100 }, { 15, 15, 15, 255 }, true },
        { "opaque, resampled", 1.0, { 20.5, 10.25, 200, 100 }, { 15, 15, 15, 255 }, true },
        { "translucent", 1.0, { 20, 10, 200, 100 }, { 15, 15, 15, 200 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testkit::HeadlessScreen screen (300, 200, c.scale);
        screen.rootView().setBackgroundColour (juce::Colours::black);
        auto under = std::make_shared<Probe> (ui::Rect (0, 0, 300, 200));
        under->setBackgroundColour (juce::Colours::orange);
        // Lies well inside the area the frame covers, x 20 to 220 and y 10 to 110, so it can be
        // reached only if drawing under the frame is not cut out.
        under->probe = { 100, 50, 4, 4 };
        screen.rootView().addSubview (under);
        auto view = std::make_shared<MetalView> (c.frame);
        view->setPaused (true);
        LoggingDelegate delegate { *view };
        view->setDrawerDelegate (&delegate);
        under->addSubview (view);
        view->setDrawerBackgroundColor (&c.clear);
        const DrawColor shade { 0, 0, 0, 128 }, clear { 255, 255, 255, 0 }, blue { 40, 90, 255, 255 };
        // Opaque, half-transparent and fully transparent colours are mixed, so the comparison also
        // covers pixels blended inside the frame itself.
        view->drawLine (delegate.lines, 5.5f, 0.0f, &black, 5.5f, 100.0f, &white);
        view->drawLine (delegate.lines, 20.0f, 10.0f, &shade, 20.0f, 90.0f, &clear);
        view->drawRect (delegate.fills, 50, 20, 60, 30, &blue);
        view->onDraw();

        const auto shown = screen.render();
        // The first and last cases get here; the other two are judged by their picture alone.
        if (c.scale == 1.0 && c.frame.getX() == std::floor (c.frame.getX()))
        {
            EXPECT_EQ (! under->reached, c.hides);
        }

        // The same picture drawn straight: the frame blended over the rest.
        juce::Image direct (juce::Image::ARGB, shown.getWidth(), shown.getHeight(), true);
        {
            // The inner block ends the graphics context before the image is compared.
            juce::Graphics g (direct);
            g.addTransform (juce::AffineTransform::scale ((float) c.scale));
            g.fillAll (juce::Colours::black);
            g.setColour (juce::Colours::orange);
            g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, 300.0f, 200.0f));
            // The drawable is in pixels while this context counts in points. At scale 2 a frame
            // 200 points wide is 400 pixels wide: halved here and doubled by the context's
            // transform, it lands 1:1 at the frame's origin.
            g.drawImageTransformed (view->drawable(), juce::AffineTransform::scale ((float) (1.0 / c.scale))
                                                          .translated ((float) c.frame.getX(), (float) c.frame.getY()));
        }
        const auto d = testkit::compareImages (shown, direct, 0);
        EXPECT_EQ (d.pixelsOff, 0) << "largest difference " << d.largest;
        // The delegate is local to this pass and is destroyed before the view, so it has to be
        // detached first.
        view->releaseDrawerDelegate (&delegate);
    }
}

TEST (MetalArrayDrawer, ChangedSinceShownComparesWithTheShownVerticesHoweverTheyAreKept)
{
    using Drawer = render::MetalArrayDrawer;
    // Both lines depend on x, so a different x moves vertices in each of them while their number
    // stays the same. A comparison of counts alone would miss that.
    const auto two = [] (Drawer& d, float x) {
        d.addLine (x, 0, white, x, 10, red);
        d.addLine (0, x, black, 10, x, white);
    };
    struct Case
    {
        const char* name;
        // Runs after the lines for x = 1 have been marked as shown; changed is the answer expected
        // afterwards.
        std::function<void (Drawer&)> afterShown;
        bool changed;
    };
    // The second clear finds the drawer already empty and must not lose the shown vertices. In the
    // last two cases markShown runs again, so the comparison is with x = 2, and going back to x =
    // 1 counts as a change.
    const Case cases[] = {
        { "untouched", [] (Drawer&) {}, false },
        { "refilled the same", [&] (Drawer& d) { d.clear(); two (d, 1); }, false },
        { "cleared twice, refilled the same", [&] (Drawer& d) { d.clear(); d.clear(); two (d, 1); }, false },
        { "refilled moved", [&] (Drawer& d) { d.clear(); two (d, 2); }, true },
        { "cleared", [] (Drawer& d) { d.clear(); }, true },
        { "added to", [] (Drawer& d) { d.addLine (0, 0, white, 1, 1, white); }, true },
        { "added to, then refilled the same", [&] (Drawer& d) { d.addLine (0, 0, white, 1, 1, white); d.clear(); two (d, 1); }, false },
        { "refilled, shown, refilled the first", [&] (Drawer& d) { d.clear(); two (d, 2); d.markShown(); d.clear(); two (d, 1); }, true },
        { "refilled, shown, refilled the same", [&] (Drawer& d) { d.clear(); two (d, 2); d.markShown(); d.clear(); two (d, 2); }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<Drawer> drawer (Drawer::lines());
        two (*drawer, 1);
        // A filled drawer that has never been marked as shown counts as changed, so a first
        // picture is not skipped.
        EXPECT_TRUE (drawer->changedSinceShown());
        drawer->markShown();
        EXPECT_FALSE (drawer->changedSinceShown());
        c.afterShown (*drawer);
        EXPECT_EQ (drawer->changedSinceShown(), c.changed);
    }
}
