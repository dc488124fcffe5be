#pragma once

#include "Source/waveform/views/WaveZoomTwinView.h"

#include <array>
#include <cstdint>
#include <memory>

namespace deck
{

class HorizontalWaveView;
class VerticalWaveView;
class JogMainViewController;

// The deck screen's zoom-waveform side: the state its zoom views and their
// touches read (as their host), the five zoom views of its layouts (jog, in
// the information bar; horizontal standard and compact; vertical standard
// and compact), each deck's zoom spans per layout and the play times passed
// with each frame.
// The deck calls go through the screen's engine facade. It is also the
// views' frame source: a running view's drawing step asks the facade's
// zoom-wave updater for a frame, which comes back through the screen's zoom
// callbacks.
//
// Threads: the main thread only.
class DeckZoomWaves : public waveform::WaveZoomTwinHost, public waveform::ZoomFrameSource
{
public:
    static constexpr unsigned kHorizontalDefaultSpan = 4500;
    static constexpr unsigned kVerticalDefaultSpan = 2500;
    // The zooms (ms across a lane) a deck takes; others leave its zoom.
    static constexpr int kMinZoom = 50, kMaxZoom = 36000;

    explicit DeckZoomWaves (JogMainViewController& screen);

    int displayMode() const override;
    int connectDeviceType() const override;
    double screenWidth() const override;
    std::vector<std::uint64_t> beats (int deck) const override;
    std::uint32_t playMode (int deck) const override;
    bool isSlipMode (int deck) const override;
    void eventJogTouch (int deck, int code, int value) override;
    void touchTwinWave (int deck, int slot, bool on) override;

    // One frame of both decks from the facade's zoom-wave updater (nothing
    // without a facade).
    void notifyZoom() override;

    // The deck's zoom (ms of track across the view) as its UI player's zoom
    // setting and into its zoomed-waveform holder; false without one or for
    // a zoom outside kMinZoom..kMaxZoom (the deck keeps its zoom).
    bool applyZoom (int deck, int zoom);
    // Sizes both decks' zoomed waveforms for a layout (0 jog, 1 horizontal,
    // 2 vertical): the holder's columns (the layout's data width in pixels),
    // the UI player's view width in pixels and the zoom from the deck's span
    // in that layout.
    void prepareLayout (int mode);
    // Whether the engine's other deck follows a zoom change of `deck`: a
    // sync master exists among the decks and the other one is in beat sync.
    bool otherDeckFollowsZoom (int deck) const;
    // Whether the deck has a loop running (the jog layout starts its view then).
    bool isLooping (int deck) const;
    // The deck's loaded track is one of the project's demo tracks (audio type 8).
    bool isDemoTrack (int deck) const;
    // The screen's zoom-view widths (its layouts' lane and data widths, in
    // points), as a zoom view is built with.
    waveform::WaveZoomTwinView::Widths viewWidths() const;

    JogMainViewController& screen;
    std::shared_ptr<waveform::WaveZoomTwinView> JogZoomTwinView_;
    std::shared_ptr<HorizontalWaveView> HorizontalWaveView_;
    std::shared_ptr<VerticalWaveView> VerticalWaveView_;
    // The vertical panel's two zoom views (null until the panel is built).
    std::shared_ptr<waveform::WaveZoomTwinView> VerticalZoomTwinView_, VerticalTikoZoomTwinView_;

    // Per deck (index 0 deck 1): the positions (ms) the jog timer records and
    // the background-play positions (0 when none), and the zoom spans (ms of
    // track across each layout's zoom view). The deck screen's fields of the
    // same names (PrevPlayTime1_ ...) are these.
    std::array<std::int64_t, 2> PrevPlayTime {}, BackPlayTime {};
    std::array<std::int64_t, 2> HorizontalZoomWaveTime { kHorizontalDefaultSpan, kHorizontalDefaultSpan };
    std::array<std::int64_t, 2> VerticalZoomWaveTime { kVerticalDefaultSpan, kVerticalDefaultSpan };
    std::array<std::int64_t, 2> JogZoomWaveTime { kHorizontalDefaultSpan, kHorizontalDefaultSpan };
    // Set when the screen closed the deck's edit panel while the slicer was
    // on: the panel then stays closed when the slicer goes off.
    std::array<bool, 2> isWaveEditPanelCloseFlag {};
};

} // namespace deck
