#pragma once

#include "ArtworkView.h"
#include "CellLabel.h"
#include "LoadableCell.h"

#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/ComLib/DB/main/Browser/TrackInfoContainer.h"
#include "Source/Platform/Foundation/OperationQueue.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"
#include "Source/Platform/UI/Button.h"

#include <functional>
#include <optional>

namespace browser
{

// The row of every track list: source icon, artwork, title, artist, length,
// BPM and key, the deck marks, the menu button (the track's context menu)
// and, while a tag list is being filled, the tag button. Its look tells
// whether the track is loaded on a deck (green), was played in this run
// (dark green) or is selected (white); a row that cannot be used is dimmed
// and its buttons disabled. BPM and key are read from the library in the
// background after the row is filled, and the artwork (a streamed track's
// download, a file's embedded picture) is fetched there too, kept in the
// shared image cache; both are dropped when the cell shows another row or
// track by then.
//
// Threads: the main thread; the lookups run on their queues and come back
// through the main queue.
class TrackCell : public LoadableCell
{
public:
    explicit TrackCell (const juce::String& reuseIdentifier);

    std::shared_ptr<ui::ImageView> trackTypeImage;
    std::shared_ptr<ArtworkView> artwork;
    std::shared_ptr<CellLabel> title, artist, time, bpm, key;
    std::shared_ptr<ui::Button> menu, tagButton;
    std::optional<juce::String> filePath;
    int tableType = 1;
    bool addTrackMode = false;

    void clear();
    void layoutSubviews() override;
    void layoutItems();

    void setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::TrackInfoContainer& trackInfo, int tableTypeIn);
    void setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const platform::MediaItem& item, int tableTypeIn);
    void setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::StreamTrack& streamTrack, int tableTypeIn);

    void updateCellColor (bool selected) override;
    void normalColor();
    void selectedColor();
    void playedColor();
    void playingColor();
    void setMenuImage (const juce::String& name);

    void onMenu();
    void onTag();
    void setAddTrackMode (bool on);

    // The track's context menu, shown by the menu button with the row's
    // identity, location and position (unset: the button shows nothing).
    using MenuPresenter = std::function<void (TrackCell& cell, const AudioID& track, const juce::String& filePath, ui::TableView::IndexPath path)>;
    static MenuPresenter& menuPresenter();

    // "%02d:%02d" of whole minutes and seconds.
    static juce::String timeText (double seconds);

    // The queues of the BPM and key reads and of the artwork fetches.
    static platform::OperationQueue& lookupQueue();
    static platform::OperationQueue& artworkQueue();

    juce::String typeName() const override { return "TrackCell"; }

private:
    void beginFill (ui::TableView::IndexPath path, bool editing, int tableTypeIn);
    // The texts and the location (none when empty).
    void setTexts (const juce::String& titleText, const juce::String& artistText, double seconds, const juce::String& location);
    void setSourceImage (const char* name);
    void setTagSelection();
    void applyUsable (bool usable);
    void lookupBpmAndKey();
    void fetchArtwork (const juce::String& address, std::int64_t uniqueId);
    void readEmbeddedArtwork (const juce::File& file);
    void applyLook (juce::Colour text, std::optional<juce::Colour> artistColour, const char* menuImage);
};

} // namespace browser
