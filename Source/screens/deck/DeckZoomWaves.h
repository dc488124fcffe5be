#pragma once

#include "Source/waveform/views/WaveZoomTwinView.h"

#include <array>
#include <memory>

namespace deck
{

class HorizontalWaveView;
class JogMainViewController;

// The deck screen's zoom-waveform side: the state its zoom views and their
// touches read (as their host), the five zoom views of its layouts (jog,
// horizontal standard and compact, vertical standard and compact), each
// deck's zoom spans per layout and the play times passed with each frame.
// The deck calls go through the screen's engine facade.
//
// Threads: the main thread only.
class DeckZoomWaves : public waveform::WaveZoomTwinHost
{
public:
    static constexpr unsigned kHorizontalDefaultSpan = 4500;
    static constexpr unsigned kVerticalDefaultSpan = 2500;

    explicit DeckZoomWaves (JogMainViewController& screen);

    int displayMode() const override;
    int connectDeviceType() const override;
    double screenWidth() const override;
    std::vector<std::uint64_t> beats (int deck) const override;
    std::uint32_t playMode (int deck) const override;
    bool isSlipMode (int deck) const override;
    void eventJogTouch (int deck, int code, int value) override;
    void touchTwinWave (int deck, int slot, bool on) override;

    // The deck's zoom (columns across the view) into its UI player's
    // zoomed-waveform holder; false without one.
    bool applyZoom (int deck, int zoom);
    // Whether the engine's other deck follows a zoom change of `deck`: a
    // sync master exists among the decks and the other one is in beat sync.
    bool otherDeckFollowsZoom (int deck) const;
    // Whether the deck has a loop running (the jog layout starts its view then).
    bool isLooping (int deck) const;
    // The deck's loaded track is one of the project's demo tracks (audio type 8).
    bool isDemoTrack (int deck) const;

    JogMainViewController& screen;
    std::shared_ptr<waveform::WaveZoomTwinView> JogZoomTwinView_;
    std::shared_ptr<HorizontalWaveView> HorizontalWaveView_;
    std::shared_ptr<waveform::WaveZoomTwinView> VerticalZoomTwinView_, VerticalTikoZoomTwinView_;

    std::array<int, 2> PrevPlayTime {}, BackPlayTime {};
    std::array<unsigned, 2> HorizontalZoomWaveTime { kHorizontalDefaultSpan, kHorizontalDefaultSpan };
    std::array<unsigned, 2> VerticalZoomWaveTime { kVerticalDefaultSpan, kVerticalDefaultSpan };
    std::array<unsigned, 2> JogZoomWaveTime { kHorizontalDefaultSpan, kHorizontalDefaultSpan };
    float m_VdataWidth = 0, m_Vwidth = 0, m_VTikodataWidth = 0, m_VTikowidth = 0;
};

} // namespace deck
