#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace waveform
{

// What the two-deck zoom views read from and write to the deck screen, and
// the deck calls their touches make: the screen implements it over its own
// state and the engine facade; the per-deck flags the screen's panels set
// are kept here, index 0 for deck 1 and 1 for deck 2.
//
// Threads: the main thread.
class WaveZoomTwinHost
{
public:
    // One song phrase: "startPos" is a 1-based beat number, "songEndPos" the
    // song's last beat as the analysis reported it.
    struct Phrase
    {
        int startPos = 0, genre = 0, phraseID = 0, songEndPos = 0;
    };

    virtual ~WaveZoomTwinHost() = default;

    // 0 jog layout, 1 horizontal waveforms, 2 vertical waveforms.
    virtual int displayMode() const = 0;
    // 0 none, 1 and 2 a compact-family controller, 3 the entry controller, 4 another.
    virtual int connectDeviceType() const = 0;
    // Width of the screen area in points (the deck screen's screen size and
    // main screen width).
    virtual double screenWidth() const = 0;
    // The deck's beat entries (beat in bar in bits 0-15, BPM × 100 in 16-31,
    // time in ms in 32-63), a copy.
    virtual std::vector<std::uint64_t> beats (int deck) const = 0;
    // The engine deck's play mode and slip mode (deck index 0 or 1).
    virtual std::uint32_t playMode (int deck) const = 0;
    virtual bool isSlipMode (int deck) const = 0;

    // Touches on a lane: the UI player's jog touch (341 down, 342 up, 343
    // speed in thousandths) and the slicer slot touch.
    virtual void eventJogTouch (int deck, int code, int value) = 0;
    virtual void touchTwinWave (int deck, int slot, bool on) = 0;

    bool TikoConnect_ = false;
    // Hot cue states A..H per deck (1 hot cue, 2 hot loop).
    std::array<std::array<int, 8>, 2> HotCueOn {};
    std::array<bool, 2> isDisplayPhrase {}, NeedleSearching {}, JogTouchScrachSpining {}, GridViewDisp {},
        HorizontalBpmViewDisp {}, VerticalBpmViewDisp {}, WaveEditViewDisp {}, isScraching {};
    std::array<int, 2> SlicerBackGroundPlaying {};
    std::array<std::vector<Phrase>, 2> PhraseArray;
};

// The zoom-wave updater's face to the views: asked, from a running view's
// drawing step, to deliver one frame of both decks now (through the deck
// screen's zoom callbacks).
class ZoomFrameSource
{
public:
    virtual ~ZoomFrameSource() = default;
    virtual void notifyZoom() = 0;
};

} // namespace waveform
