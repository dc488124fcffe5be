#pragma once

#include "ArtworkView.h"
#include "CellLabel.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/ShapeViews.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace browser
{

// Told when the strip's deck button switched the target deck.
struct BaseItemViewDelegate
{
    virtual ~BaseItemViewDelegate() = default;
    virtual void onDeckChanged (int deckNumber) = 0;
};

// The strip over the suggestion list: the base track (the track on the
// other deck than the target deck: target 1 reads deck 2, anything else
// deck 1) with its artwork, title, artist, remaining time, BPM and key under
// a caption naming its deck, and, while a compact controller is connected,
// the deck button that swaps the target deck.
//
// Threads: the main thread.
class BaseItemView : public ui::View
{
public:
    BaseItemView();

    std::shared_ptr<ArtworkView> artworkView;
    std::shared_ptr<ui::ImageView> speakerImage, deckShiftImage1, deckShiftImage2;
    std::shared_ptr<CellLabel> titleLabel, artistLabel, timeLabel, bpmLabel, keyLabel, deckShiftLabel1, deckShiftLabel2, isPlayingLabel,
        remainHeaderLabel, bpmHeaderLabel, keyHeaderLabel;
    std::shared_ptr<ui::Button> deckShiftButton;
    BaseItemViewDelegate* delegate = nullptr; // not owned

    // The identity of the track loaded on the deck of that index (0 or 1):
    // the deck screen's UI player's (unset or none loaded: the empty
    // identity, type 0).
    static std::function<AudioID (int deckIndex)>& loadedTrack();
    // The base track of a target deck.
    static AudioID baseTrack (int deckNumber);

    int deckNumber() const { return deck; }
    void setDeckNumber (int number);
    // Fills the strip from the base track.
    void setItem();
    // The time left on a deck (ms): shown as "mm:ss" for the base track's
    // deck while the time shows; the target deck's is ignored.
    void setRemainTime (std::int64_t remainMs, int deckNo);
    void onTikoConnected (bool connected) { deckShiftButton->setHidden (! connected); }
    // Target 1 becomes 2, anything else 1; then the delegate hears of it.
    void onChangeDeckButtonPressed();

    // "%02d:%02d" of whole minutes and seconds of `ms`.
    static juce::String remainText (std::int64_t ms);
    // A BPM stored in hundredths as "%.2f".
    static juce::String bpmText (std::uint32_t hundredths);
    // The text colours of the deck screen's deck 1 and deck 2 numbers (the
    // screen's default deck colours when it has none).
    static std::pair<juce::Colour, juce::Colour> deckColours();

    void layoutSubviews() override;
    juce::String typeName() const override { return "BaseItemView"; }

private:
    // The deck button's halves take the deck colours.
    void tintDeckButton();

    int deck = 1;
};

} // namespace browser
