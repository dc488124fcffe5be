#pragma once

#include "Source/Platform/UI/Label.h"
#include "Source/Platform/UI/ShapeViews.h"
#include "Source/Platform/UI/Timer.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace waveform
{

class WaveLoudWaveView;
class WaveZoomTwinView;

// The track-load animation of a deck's jog: the deck takes its colour
// (the artwork's dominant colour with the cover-art setting on, else its
// palette colour) on its jog rings, deck number, crossfader side and
// waveforms; a monochrome copy of the cover art grows from 0.2 to full size
// (0.5 s), is wiped away clockwise from twelve o'clock in 45 steps of 8°
// every 0.03 s to reveal the coloured art, and a white flash (two 0.5 s
// steps) ends it while the rings settle to the angle of the play position.
// A new load of the deck stops its running wipe and flash and starts again.
//
// The deck screen owns it and gives it its views and the calls it makes on
// the screen (Hooks).
//
// Threads: the main thread only.
class DeckLoadAnimation
{
public:
    // One deck's jog views (any may be null).
    struct DeckViews
    {
        ui::ImageView* coverArt = nullptr;   // the coloured cover art
        ui::ImageView* monochrome = nullptr; // its monochrome copy on top
        std::array<ui::ImageView*, 3> rings {}; // inner ring, outer ring, marker (tinted)
        ui::Label* deckNumber = nullptr;
    };
    struct Hooks
    {
        std::function<DeckViews (int deckIndex)> views;
        // The crossfader's colour for the deck's side.
        std::function<void (int deckIndex, juce::Colour)> setCrossFaderColor;
        // The deck's waveform views: its whole-track overview and the
        // two-deck zoom views of every layout.
        std::function<WaveLoudWaveView* (int deckIndex)> overview;
        std::function<std::vector<WaveZoomTwinView*>()> zoomViews;
        // The deck's elapsed play time (ms).
        std::function<double (int deckIndex)> elapsedMs;
        // The animation shows: the screen lifts its launch cover as its rule
        // for that deck says.
        std::function<void (int deckIndex)> removeLaunchCover;
    };

    static constexpr int kFlashTag = -97;
    static constexpr double kWipeStepDegrees = 8.0;
    static constexpr double kWipeInterval = 0.03;
    // The rings' angle (radians) per 10 ms of play: one turn in 20000/11 ms.
    static constexpr double kRadiansPer10Ms = 0.03455751918948772;

    explicit DeckLoadAnimation (Hooks hooks);
    ~DeckLoadAnimation();

    // Prepares the deck's colour and images for a loaded track (deck number
    // 1 or 2; an invalid artwork: none) and returns the deck's colour.
    juce::Colour getCoverArtColor (const juce::Image& artwork, int deckNumber);
    // Gives the colour to the deck's waveform views (deck index 0 or 1).
    void setWaveCoverArtColor (int deckIndex, juce::Colour colour);
    // Starts the visible animation of the deck (index 0 or 1); the screen has
    // set the monochrome view's transform to a 0.2 scale.
    void loadAnimation (int deckIndex);
    // One wipe step of the deck.
    void cericleCreate (int deckIndex);
    // The monochrome art of the deck cut to the disc without the sector from
    // `startAngle` over `angle` (radians, clockwise, y down) about `centre`.
    ui::Image drawFunShapeWithCenter (ui::Point centre, double radius, double startAngle, double angle, int deckIndex) const;
    // The closing flash of the deck.
    void loadAnimationFinish (int deckIndex);

    // Per deck (index 0 deck 1): the wipe angle (degrees), the artwork the
    // deck's art was made from (the track's, or the 336 × 336 placeholder)
    // and its monochrome copy.
    std::array<double, 2> setEndAngle_ {};
    std::array<ui::Image, 2> CoverArt_;
    std::array<std::optional<ui::Image>, 2> MonoArt_;

    bool isWiping (int deckIndex) const;

private:
    DeckViews viewsOf (int deckIndex) const;
    // Stops the deck's wipe timer and flash (a new load).
    void stop (int deckIndex);

    Hooks hooks;
    std::array<std::shared_ptr<ui::Timer>, 2> wipeTimers;
    // Counts each deck's loads: steps left from an earlier load do nothing.
    std::array<int, 2> generation {};
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

} // namespace waveform
