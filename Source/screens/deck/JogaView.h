#pragma once

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <array>
#include <memory>

namespace waveform
{
class LevelMeterView;
class WaveZoomTwinView;
}

namespace deck
{

class JogMainViewController;
class StreamingProgressView;

// The information bar across the top of the deck screen: for each deck its
// number, the track title (or "Tap to LOAD" with its pulsing hint), the
// play time (elapsed or remaining), the key, the headphone-cue button and
// the whole-track overview; between the decks the point-sync button and the
// two channel level meters; under them in the overview row, the zoomed
// waveform of both decks behind an opaque cover per deck that the deck
// screen fades out while the deck scratches. Laid out on a 667 × 57 design
// base; deck 2's title row is mirrored (its key and time at the inner edge).
//
// The deck screen fills the texts and overviews; the view handles the
// time-mode, cover-art, headphone-cue and point-sync buttons and refreshes
// the level meters.
//
// Threads: the main thread only.
class JogaView : public ui::ImageView
{
public:
    static constexpr double designHeight = 57.0;

    explicit JogaView (JogMainViewController& screen);
    ~JogaView() override;

    // Makes every element once, then lays them out (resizeObject NO, YES).
    void createView();
    // Lays out every element; with `load` also the cover-art buttons, the
    // overviews with their marker views and the headphone-cue images.
    void resizeObject (bool unused, bool load);
    // The zoom view's drawing context, once (later calls do nothing).
    void createWave();

    // Toggles a deck's time between elapsed and remaining (deck number 1, or
    // 2 for any other), stored under DECK1_TIME_MODE / DECK2_TIME_MODE.
    void btnPlayTimeDidPush (int deckNumber);
    void btnCoverArtDidPush (int deckNumber);
    void btnHeadPhoneCueDidPush (int deckNumber);
    void btnPointSyncDidPush();
    // Reads deck `deckNumber`'s channel level (dB, left and right) and shows
    // it on that deck's meter.
    void updatePeaklevel (int deckNumber);

    // Elements, deck 1 and deck 2.
    std::array<std::shared_ptr<ui::Label>, 2> DeckNumberLabel_, TapLoadLabel_, MusicLabel_, MusicScrollLabel_, TimeLabel_,
        RemainTimeLabel_, KeyLabel_;
    std::array<std::shared_ptr<ui::ImageView>, 2> CoverArtAnimation_, HeadPhoneCueView_;
    std::array<std::shared_ptr<ui::Button>, 2> HeadPhoneCueBtn_, CoverArtBtn_, RemainBtn_;
    std::array<std::shared_ptr<ui::View>, 2> MusicLabelView_, BorderVertical_, ZoomViewCover_, topBorder_, rowBorder_;
    std::array<std::shared_ptr<waveform::LevelMeterView>, 2> levelMeterView_;
    std::array<bool, 2> PlayTimeRemain_ { { false, false } };
    // Each deck's streamed-track download: the bar and its percent label,
    // over the overview and hidden while no fetch runs.
    std::array<std::shared_ptr<StreamingProgressView>, 2> StreamingLoadProgressView_;
    std::array<std::shared_ptr<ui::Label>, 2> StreamingLoadPercentLabel_;
    std::shared_ptr<ui::Button> PointSyncBtn_;
    std::shared_ptr<ui::Label> PointSyncLabel_;
    std::shared_ptr<ui::View> centreBackground_;
    // The zoomed waveform of both decks (the jog layout's zoom view, tag 0),
    // also the deck screen's zoomWaves.JogZoomTwinView_.
    std::shared_ptr<waveform::WaveZoomTwinView> ZoomTwinView_;
    bool isCreateWave = false;

    // The deck's name for the deck-number form the screens use (1, 2).
    ui::Label& TimeLabel (int deckNumber) { return *TimeLabel_[index (deckNumber)]; }
    ui::Label& KeyLabel (int deckNumber) { return *KeyLabel_[index (deckNumber)]; }
    bool PlayTimeRemain (int deckNumber) const { return PlayTimeRemain_[index (deckNumber)]; }
    void setPlayTimeRemain (int deckNumber, bool remain) { PlayTimeRemain_[index (deckNumber)] = remain; }

    juce::String typeName() const override { return "JogaView"; }

private:
    static std::size_t index (int deckNumber) { return deckNumber == 1 ? 0 : 1; }
    ui::Rect design (double x, double y, double w, double h) const;
    void applyHeadphoneCueRule();
    void placeTimeLabel (int deckNumber);
    // The zoomed waveform's frame (design 45, 31, 577, 26, width in whole
    // points) and its frame and lane rectangle set.
    ui::Rect zoomFrame() const;
    void placeZoomView();

    JogMainViewController& jmvc;
    bool created = false;
};

} // namespace deck
