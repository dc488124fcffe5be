#pragma once

#include "BaseTableViewCell.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Platform/UI/ShapeViews.h"

namespace browser
{

// A row that holds a track which can be loaded: its identity, and the two
// deck marks ("icon_brws_playdeck1", "icon_brws_playdeck2") shown in front
// of the title while the track is loaded on deck 1 or 2. It answers whether
// its track is loaded on a deck (the deck screen's UI players) or has been
// played in this run (the library mediator's played list).
//
// Threads: the main thread.
class LoadableCell : public BaseTableViewCell
{
public:
    // The design width the rows' positions are given in.
    static constexpr double kDesignWidth = 667.0;

    explicit LoadableCell (const juce::String& reuseIdentifier);

    std::shared_ptr<ui::ImageView> playingIconDeck1, playingIconDeck2;
    AudioID audioID { 1, 0, 1 };

    void createAndAddPlayingIcons();
    // Deck index 0 or 1; a track of no source, another kind or unique id 0
    // is loaded nowhere.
    static bool isPlayingAt (int deckIndex, const AudioID& track);
    static bool isPlayed (const AudioID& track);
    // Places the deck's mark at design position `pos` (of 667) in `rect`
    // when the track is loaded there; the position after it.
    double layoutDeckIcon1 (const AudioID& track, double pos, ui::Rect rect);
    double layoutDeckIcon2 (const AudioID& track, double pos, ui::Rect rect);

    void layoutSubviews() override;
    juce::String typeName() const override { return "LoadableCell"; }

    // The width the row's design width of 667 points stands for: the main
    // screen's less the browser's left and right safe areas.
    static double usableWidth();

private:
    double layoutDeckIcon (int deckIndex, ui::ImageView& icon, const AudioID& track, double pos, ui::Rect rect);
};

} // namespace browser
