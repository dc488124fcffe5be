/*
 * Works out whether a track is loaded on a deck or has been played, and places the deck marks in a
 * row accordingly. Each layout pass first collapses both marks in layoutSubviews();
 * layoutDeckIcon1() and layoutDeckIcon2() then give a frame only to the mark whose deck holds the
 * track, so they must run after it. Loaded tracks are read from the deck screen's players, played
 * ones from the library mediator.
 */
#include "LoadableCell.h"

#include "BrowseParams.h"

#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/DJSystemFunction/UI/djplay_UiPlayer.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/shell/UIImageQLVEX.h"

#include <algorithm>

namespace browser
{

namespace
{
// In screen points: the mark keeps its size on every screen width, while its left edge scales.
constexpr double kMark = 17.0;
} // namespace

LoadableCell::LoadableCell (const juce::String& reuseIdentifier) : BaseTableViewCell (reuseIdentifier) {}

void LoadableCell::createAndAddPlayingIcons()
{
    // Both marks are made together, so the first one stands for the pair here and in
    // layoutSubviews().
    if (playingIconDeck1 != nullptr)
        return;
    const auto make = [this] (const char* name) {
        auto icon = std::make_shared<ui::ImageView>();
        icon->mode = ui::ImageView::Mode::aspectFit;
        icon->userInteractionEnabled = false;
        icon->image = shell::UIImageQLVEX::checkImageName (name);
        addSubview (icon);
        return icon;
    };
    playingIconDeck1 = make ("icon_brws_playdeck1");
    playingIconDeck2 = make ("icon_brws_playdeck2");
}

double LoadableCell::usableWidth()
{
    const auto& params = BrowseParams::sharedInstance();
    return ui::Screen::mainScreenBounds().getWidth() - (double) params.safeAreaL - (double) params.safeAreaR;
}

bool LoadableCell::isPlayingAt (int deckIndex, const AudioID& track)
{
    if ((deckIndex != 0 && deckIndex != 1) || track.audioType == 0 || track.kind != 1 || track.uniqueId == 0)
        return false;
    auto* system = deck::JogMainViewController::sharedInstance()->getDJSystemFunction_();
    auto* player = system != nullptr ? system->getPlayer (deckIndex) : nullptr;
    const auto* record = player != nullptr ? player->getTrackRecord() : nullptr;
    // A deck with no player or record compares as this blank id. The guard above has already
    // turned away tracks with audioType 0 or uniqueId 0.
    const AudioID loaded = record != nullptr ? record->id : AudioID { 0, 0, 1 };
    return loaded.sameTrack (track);
}

bool LoadableCell::isPlayed (const AudioID& track)
{
    auto* library = db::DatabaseIF::getInstance();
    if (library == nullptr)
        return false;
    const auto& played = library->getMediator().getPlayedList();
    // Walks the played list on each call, so the cost grows with the number of tracks played.
    return std::any_of (played.begin(), played.end(), [&] (const AudioID& entry) { return entry.sameTrack (track); });
}

double LoadableCell::layoutDeckIcon (int deckIndex, ui::ImageView& icon, const AudioID& track, double pos, ui::Rect rect)
{
    // An unloaded track returns the position unchanged, so whatever follows takes the mark's place
    // without a gap.
    if (! isPlayingAt (deckIndex, track))
        return pos;
    const double w = usableWidth();
    // Position 48 on a usable width of 1334 gives x = 96; in a rect 50 high the mark's top is 25 -
    // 8.5 = 16.5.
    icon.setFrame ({ pos / kDesignWidth * w, rect.getHeight() / 2.0 - kMark / 2.0, kMark, kMark });
    return pos + kMark + 5.0 * w / kDesignWidth;
}

double LoadableCell::layoutDeckIcon1 (const AudioID& track, double pos, ui::Rect rect)
{
    createAndAddPlayingIcons();
    return layoutDeckIcon (0, *playingIconDeck1, track, pos, rect);
}

double LoadableCell::layoutDeckIcon2 (const AudioID& track, double pos, ui::Rect rect)
{
    createAndAddPlayingIcons();
    return layoutDeckIcon (1, *playingIconDeck2, track, pos, rect);
}

void LoadableCell::layoutSubviews()
{
    BaseTableViewCell::layoutSubviews();
    if (playingIconDeck1 != nullptr)
    {
        // An empty frame makes a mark vanish, so a reused row does not keep the mark of a track
        // that is no longer loaded.
        playingIconDeck1->setFrame ({});
        playingIconDeck2->setFrame ({});
    }
}

} // namespace browser
