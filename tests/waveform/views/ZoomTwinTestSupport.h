/*
 * Gives zoom view tests a headless setup and ways to look at what was drawn. A rig places the view
 * on a fake screen with a host whose answers are plain fields and which records the calls made to
 * it; column data built here can be handed to the view as a deck's frame. The helpers then render
 * the view's Metal view into a recording encoder and turn the recorded calls into shapes, label
 * quads or counts. Each helper given a view renders it afresh, so two helpers called in a row
 * examine two separate renders.
 */
#pragma once

#include "Source/Platform/Render/RecordingEncoder.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/waveform/views/WaveZoomTwinView.h"

#include "support/ui/HeadlessScreen.h"

#include <tuple>
#include <vector>

namespace zoomtest
{

// The deck screen's side of the zoom views, kept in fields; the deck calls
// are recorded.
struct Host : waveform::WaveZoomTwinHost
{
    int displayMode() const override { return mode; }
    int connectDeviceType() const override { return type; }
    double screenWidth() const override { return width; }
    // The deck indexes arrays of two in all these per-deck answers, so it must be 0 or 1.
    std::vector<std::uint64_t> beats (int deck) const override { return beatList[deck]; }
    std::uint32_t playMode (int deck) const override { return modes[deck]; }
    bool isSlipMode (int deck) const override { return slip[deck]; }
    void eventJogTouch (int deck, int code, int value) override { jog.push_back ({ deck, code, value }); }
    void touchTwinWave (int deck, int slot, bool on) override { slots.push_back ({ deck, slot, on }); }

    int mode = 1, type = 0;
    double width = 667.0;
    std::vector<std::uint64_t> beatList[2];
    std::uint32_t modes[2] = { 0x1010, 0x1010 };
    bool slip[2] = { false, false };
    std::vector<std::tuple<int, int, int>> jog;
    std::vector<std::tuple<int, bool, bool>> slotsUnused;
    std::vector<std::tuple<int, int, bool>> slots;
};

// One primitive of a frame as the drawers hand it over.
struct Primitive
{
    render::PrimitiveType type;
    std::vector<render::ArrayVertex> v;

    // True only when every vertex has the colour, compared as whole numbers; a shape shaded
    // between two colours therefore matches neither.
    bool hasColour (int r, int g, int b, int a) const
    {
        for (const auto& p : v)
            if ((int) p.r != r || (int) p.g != g || (int) p.b != b || (int) p.a != a)
                return false;
        return true;
    }
    // The four bounds start from the first vertex and so need at least one; primitives() supplies
    // two or three.
    float minX() const { float m = v[0].x; for (auto& p : v) m = std::min (m, p.x); return m; }
    float maxX() const { float m = v[0].x; for (auto& p : v) m = std::max (m, p.x); return m; }
    float minY() const { float m = v[0].y; for (auto& p : v) m = std::min (m, p.y); return m; }
    float maxY() const { float m = v[0].y; for (auto& p : v) m = std::max (m, p.y); return m; }
};

// Renders once and cuts each array call into its single lines or triangles, in drawing order.
inline std::vector<Primitive> primitives (render::MetalView& view)
{
    render::RecordingEncoder encoder;
    view.renderDrawers (encoder);
    std::vector<Primitive> out;
    for (const auto& call : encoder.calls)
    {
        // Calls of other pipelines are passed over because the cast below reads the bytes as
        // ArrayVertex.
        if (call.pipeline != render::Pipeline::array)
            continue;
        const auto* vertices = reinterpret_cast<const render::ArrayVertex*> (call.bytes.data());
        // A type other than line is cut as separate triangles: 6 vertices give two primitives, (0,
        // 1, 2) and (3, 4, 5).
        const int per = call.type == render::PrimitiveType::line ? 2 : 3;
        // The bound drops an incomplete group at the end: of 7 triangle vertices the last is left
        // out, as 6 + 3 > 7.
        for (int i = 0; i + per <= call.vertexCount; i += per)
            out.push_back ({ call.type, std::vector<render::ArrayVertex> (vertices + i, vertices + i + per) });
    }
    return out;
}

inline std::vector<Primitive> withColour (const std::vector<Primitive>& all, int r, int g, int b, int a)
{
    std::vector<Primitive> out;
    for (const auto& p : all)
        if (p.hasColour (r, g, b, a))
            out.push_back (p);
    return out;
}

// Texture quads drawn in a frame: (texture width, height, first vertex).
inline int textureQuads (render::MetalView& view)
{
    // The count goes up by one per texture call, whatever number of vertices the call holds.
    render::RecordingEncoder encoder;
    view.renderDrawers (encoder);
    int n = 0;
    for (const auto& call : encoder.calls)
        n += call.pipeline == render::Pipeline::texture ? 1 : 0;
    return n;
}

// The label quads drawn in a frame: each quad's texture and its corners in
// the order of the texture's (0, 0), (1, 0), (0, 1) and (1, 1).
struct LabelQuad
{
    // Taken from the recorded call and not owned, so the texture must still be alive when a test
    // reads it. The vertices are copied, since the call's bytes go with the encoder.
    const render::MetalTexture* texture;
    std::vector<render::TextureVertex> v;
    // Whether the texture's rows run down the screen (turned 90 degrees).
    bool turned() const { return v[1].x == v[0].x && v[1].y > v[0].y; }
};

inline std::vector<LabelQuad> labelQuads (render::MetalView& view)
{
    render::RecordingEncoder encoder;
    view.renderDrawers (encoder);
    std::vector<LabelQuad> out;
    for (const auto& call : encoder.calls)
        if (call.pipeline == render::Pipeline::texture)
        {
            const auto* vertices = reinterpret_cast<const render::TextureVertex*> (call.bytes.data());
            out.push_back ({ call.texture, std::vector<render::TextureVertex> (vertices, vertices + call.vertexCount) });
        }
    return out;
}

// The colour of a label texture's most opaque pixel (its text colour).
inline juce::Colour labelColour (const render::MetalTexture& texture)
{
    // Only a strictly higher alpha replaces the best so far, so the first of equally opaque pixels
    // wins, row by row from the top. An image with no visible pixel gives transparent black.
    juce::Colour best = juce::Colours::transparentBlack;
    const auto& image = texture.getImage();
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > best.getAlpha())
                best = c;
    return best;
}

// A deck's frame of `n` columns: every column the given peak and levels.
struct Columns
{
    // Rows 0 and 1 mirror each other as peak and -peak, row 2 is 1 throughout, rows 3 to 5 hold
    // the levels and row 6 stays 0.
    explicit Columns (int n, int peak = 0, int low = 0, int mid = 0, int high = 0)
        : data (7, std::vector<int> ((size_t) n, 0))
    {
        std::fill (data[0].begin(), data[0].end(), peak);
        std::fill (data[1].begin(), data[1].end(), -peak);
        std::fill (data[2].begin(), data[2].end(), 1);
        std::fill (data[3].begin(), data[3].end(), low);
        std::fill (data[4].begin(), data[4].end(), mid);
        std::fill (data[5].begin(), data[5].end(), high);
    }
    // The frame points into `data`, so this object must outlive it, as must the array behind
    // `pos`; a frame taken from a temporary Columns would dangle.
    waveform::WaveZoomTwinView::DeckFrame frame (const int* pos, int back = 0) const
    {
        waveform::WaveZoomTwinView::DeckFrame f;
        for (int k = 0; k < 7; ++k)
            f.arrays[k] = data[(size_t) k].data();
        f.pos = pos;
        f.backPlayTime = back;
        return f;
    }
    std::vector<std::vector<int>> data;
};

// A headless 667 × 375 screen at `scale` with its design geometry, and a
// standard horizontal zoom view (50, 5, 567, 208) in it.
struct Rig
{
    explicit Rig (int mode = 1, double scale = 1.0, ui::Rect frame = { 50, 5, 567, 208 }, int viewTag = 1)
        : screen (667, 375, scale)
    {
        geometry.screenSize = { 667, 375 };
        geometry.mainScreenWidth = 667;
        geometry.mainScreenHeight = 375;
        // Hands over the address of a member, which is why the destructor has to withdraw it
        // before the rig's memory goes.
        shell::SizeCompatibility::useGeometry (&geometry);
        // Set before the view is built, so the host already answers with the chosen mode when the
        // view receives it.
        host.mode = mode;
        waveform::WaveZoomTwinView::Widths w;
        // The vertical data widths follow the frame's height, 208 for the default frame, while the
        // horizontal ones stay fixed whatever frame is passed.
        w.Hwidth = 567, w.HdataWidth = 567, w.Jwidth = 225, w.JdataWidth = 225, w.VdataWidth = frame.getHeight(), w.VTikodataWidth = frame.getHeight();
        view = std::make_shared<waveform::WaveZoomTwinView> (frame, &host, w);
        view->setZoomViewTag (viewTag);
        view->setFrame (frame);
        view->setWaveViewRect_ (frame);
        // Leaves drawing to the helpers' explicit renderDrawers calls.
        view->getMetalView().setPaused (true);
        screen.rootView().addSubview (view);
    }
    ~Rig() { shell::SizeCompatibility::useGeometry (nullptr); }

    std::vector<Primitive> frame() { return primitives (view->getMetalView()); }

    testkit::HeadlessScreen screen;
    shell::ScreenGeometry geometry;
    Host host;
    std::shared_ptr<waveform::WaveZoomTwinView> view;
};

} // namespace zoomtest
