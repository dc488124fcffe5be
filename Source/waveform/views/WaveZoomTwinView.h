#pragma once

#include "WaveZoomTwinColor.h"
#include "WaveZoomTwinHost.h"
#include "WaveZoomTwinTouchView.h"

#include "Source/Platform/Render/MetalView.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace waveform
{

// Both decks' scrolling zoom waveforms in one view: per deck the columns
// coloured by frequency, the beat grid, phrases, cue, hot cues, loop,
// slicer slots and the play needles, drawn through its own MetalView; and a
// touch layer over each deck's lane. The view tag is its layout (0 jog, 1
// horizontal, 2 vertical); the drawing follows the deck screen's layout.
//
// A frame comes in through onZoom (both decks, a deck with a null frame
// record is left as it was), is built into the drawers from scratch, and
// shown by onZoomDraw. While running (startZoomWaveUpdate) each display tick
// pulls a frame from the frame source.
//
// Geometry is in drawable pixels (points × the screen scale s); t runs
// along the time axis, u across it (transposed in the vertical layout).
//
// Threads: the main thread only.
class WaveZoomTwinView : public ui::View, public render::DrawerDelegate
{
public:
    // The frame record: play position, start and end time of the lane, its
    // span, slicer state (4 or 8 on), nine slicer slot boundaries (ms).
    enum { kPlay = 0, kStart = 1, kEnd = 2, kSpan = 3, kSlicer = 4, kSlot0 = 5 };

    // Widths are the deck screen's at construction (points).
    struct Widths
    {
        float Hwidth = 0, HdataWidth = 0, Jwidth = 0, JdataWidth = 0, VdataWidth = 0, VTikodataWidth = 0;
    };

    WaveZoomTwinView (ui::Rect frame, WaveZoomTwinHost* host, const Widths& widths);
    ~WaveZoomTwinView() override;

    void setZoomViewTag (int viewTag) { tag = viewTag; }
    void setFrame (ui::Rect newFrame) override;
    void setWaveViewRect_ (ui::Rect r) { waveViewRect_ = r; }
    ui::Rect getWaveViewRect_() const { return waveViewRect_; }
    void setZoomHalf (int arrangement);
    int getZoomHalf() const { return m_zoomHalf; }
    void setZoomColor (int mode) { m_zoomColor = mode; }
    int getZoomColor() const { return m_zoomColor; }
    // The preference "waveColor" as a colour mode: 0 → 1, 1 → 0, others as they are.
    static int zoomColorForPreference (int preference) { return preference == 0 ? 1 : preference == 1 ? 0 : preference; }
    void createWaveContext() {}
    void setFrameSource (ZoomFrameSource* source) { frameSource = source; }

    // Count labels of the owning layout view that setZoomHalf moves.
    void setCountLabels (ui::View* label1, ui::View* label2) { countLabels = { label1, label2 }; }

    // Frame input. arrays: maximum, minimum, one-colour, low, mid, high, beat
    // (each with a column per pixel) ; pos the frame record.
    struct DeckFrame
    {
        const int* arrays[7] = {};
        const int* pos = nullptr;
        int backPlayTime = 0;
    };
    void onZoom (const DeckFrame& deck0, const DeckFrame& deck1);
    void onZoomBack();
    void onZoomPhrase (const int* pos0, const int* pos1);
    void onZoomPos (const int* pos0, const int* pos1);
    void onZoomDraw();
    void onZoomClear();

    void variableValueInit (int deckNumber);
    void startZoomWaveUpdate();
    void stopZoomWaveUpdate();
    bool isUpdating() const { return ! metalView->isPaused(); }
    // Frames built into the drawers so far (a frame the same as the last
    // built one is not built).
    std::int64_t framesBuilt() const { return builds; }

    // Markers (ms; -1 none) and the frame values, per deck 0 and 1.
    struct DeckMarkers
    {
        int CueInTime = -1;
        std::array<int, 8> HotCueInTime { -1, -1, -1, -1, -1, -1, -1, -1 };
        std::array<int, 8> HotCueOutTime { -1, -1, -1, -1, -1, -1, -1, -1 };
        int LoopInTime = -1, LoopOutTime = -1;
        bool LoopActive = false;
        int widthWaveMsec = 0, startWaveMsec = 0, endWaveMsec = 0, PlayTime = 0, BackPlayTime = 0;
        bool hasCoverArtColor = false;
        GLESTwinColor coverArtColor;
    };
    std::array<DeckMarkers, 2> decks;

    float DistanceBetweenWave_ = 1.0f;
    Widths widths;

    // Drawers and textures (the Metal view's).
    void initializeTextureAndDrawer() override;
    void finalizeTextureAndDrawer() override;
    bool respondsToDoDraw() const override { return true; }
    void doDraw() override;

    // Drawing entries and primitives (pixels).
    void waveWrite (int deck, const int* monoMax, const int* monoMin, const int* hpn, const int* low, const int* mid, const int* high);
    void beatWrite (int deck, const int* beat);
    void phraseDisplay (int deck, bool isBarDraw);
    void cueDisplay (int deck);
    void hotCueDisplay (int deck);
    void loopDisplay (int deck);
    void slicerMode (int deck, const int* pos);

    void setColor (const GLESTwinColor& colour, int deck);
    const render::DrawColor& drawColor (int deck) const { return m_drawColor[deck != 0 ? 1 : 0]; }
    enum RectDrawer { phraseRects, loopRects, gridRects, hotcueRects, slicerRects, needleRects };
    enum TriangleDrawer { gridTriangles, phraseTriangles, cueTriangles, hotcueTriangles };
    void fillRect (float t, float u, float w, float h, int deck, bool direct, RectDrawer index);
    void fillTriangle (float t0, float u0, float t1, float u1, float t2, float u2, int deck, bool direct, TriangleDrawer index);
    void fillRectSimpleColor (float t, float u, float w, float h, const GLESTwinColor& colour, int deck, bool direct);

    render::MetalView& getMetalView() { return *metalView; }
    WaveZoomTwinTouchView& touchView (int deck) { return *(deck == 0 ? touchView0 : touchView1); }
    WaveZoomTwinColor& colours() { return colour; }

    juce::String typeName() const override { return "WaveZoomTwinView"; }

private:
    int layout() const;
    // The lanes' rectangle: the wave rectangle, or the bounds before one is set.
    ui::Rect waveRect() const { return waveViewRect_.isEmpty() ? getBounds() : waveViewRect_; }
    bool direct() const { return layout() != 2; }
    double scale() const;
    // The wave length L (points) for the columns and markers, and for the needles.
    float waveLength() const;
    float needleWaveLength() const;
    int px (int deck, double timeMs, float length) const;
    int pixelColumns() const;
    float deckOffset (int deck) const;
    void layoutTouchViews();
    void gradientColumn (float t, float u, float h, int deck, bool direct);
    void bandColumn (float t, const float u[3], const float h[3], const WaveZoomTwinColor::Bands& bands, int deck, bool direct);
    void hotCueCalc (int deck, int index, int inTime);
    void hotcueRender (const juce::String& text, float t, float u, float w, float h, bool direct, bool loop);
    void slicerDisplay (int deck, int play, int start, int end);
    void playNeedle (int deck, const int* pos, float needle);
    void backgroundPlayNeedle (int deck);

    struct Lane
    {
        float u = 0, length = 0;
    };
    Lane markerLane (int deck) const;
    Lane hotCueLane (int deck) const;
    Lane needleLane (int deck) const;

    WaveZoomTwinHost* host;
    ZoomFrameSource* frameSource = nullptr;
    int m_zoomColor = 1;
    int m_zoomHalf = 1;
    WaveZoomTwinColor colour;
    std::array<render::DrawColor, 2> m_drawColor {};
    ui::Rect waveViewRect_;
    std::array<ui::View*, 2> countLabels { nullptr, nullptr };

    std::shared_ptr<render::MetalView> metalView;
    std::shared_ptr<WaveZoomTwinTouchView> touchView0, touchView1;

    // What the drawers were last built from: the frame, the markers, the
    // screen's flags, the geometry and the colours' carried state. A frame
    // with all of these the same would build the same drawers: it is not
    // built again (a still deck's frames, 60 a second).
    bool sameAsBuilt (const DeckFrame* frames[2]);
    std::vector<std::int64_t> builtFrom, nextFrom;
    WaveZoomTwinColor::Carry builtCarry;
    bool built = false;
    std::int64_t builds = 0;

    std::array<int, 28> m_textureID {};
    int lineDrawerWave = -1, textureDrawerPhrase = -1, textureDrawerHotcue = -1;
    std::array<int, 6> rectDrawers { -1, -1, -1, -1, -1, -1 };
    std::array<int, 4> triangleDrawers { -1, -1, -1, -1 };
};

} // namespace waveform
