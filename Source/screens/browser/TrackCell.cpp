/*
 * Draws one track row and fills it from a library record, a streaming track or a music-library
 * item. Each fill sets the identity and texts at once, then starts background reads for tempo, key
 * and artwork. Results return on the main queue and are shown only if the cell still stands for
 * the same track, so audioID must be set before any read starts. Layout works in design units
 * scaled to the usable width, and the colours follow from playing, played and selected state.
 */
#include "TrackCell.h"

#include "Source/ComLib/DB/main/TrackInfoReader.h"

#include "BrowseParams.h"
#include "EditStateManager.h"

#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"
#include "Source/ComLib/DB/mediator/DatabaseIF.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NetworkReachability.h"
#include "Source/screens/shell/QamoImageCache.h"
#include "Source/screens/shell/UIImageQLVEX.h"
#include "Source/streaming/Facade/YvqStreamingManager.h"

namespace browser
{

namespace
{
// The title's left edge in design units. The deck icons start here too, and layoutSubviews moves
// the title right by the room they take.
constexpr double kTitleX = 100.0;
const juce::Colour kNormalText (230, 230, 230), kNormalArtist (128, 128, 128), kSelectedText (255, 255, 255),
    kPlayedText (75, 124, 54), kPlayingText (80, 248, 0);

// A stored location names the documents folder by its own name: it is put
// back under the documents folder before it is looked for.
bool isLocalFileGone (const juce::String& stored)
{
    const auto path = db::expandStoredLocation (stored);
    // Only an absolute path can be reported as gone. Anything else, such as a web address, is not
    // looked for on disk.
    return juce::File::isAbsolutePath (path) && ! juce::File (path).existsAsFile();
}
} // namespace

TrackCell::TrackCell (const juce::String& reuseIdentifier) : LoadableCell (reuseIdentifier)
{
    trackTypeImage = std::make_shared<ui::ImageView>();
    trackTypeImage->mode = ui::ImageView::Mode::aspectFit;
    trackTypeImage->userInteractionEnabled = false;
    addSubview (trackTypeImage);

    title = std::make_shared<CellLabel> (fontSizeLarge, juce::Justification::centredLeft);
    artist = std::make_shared<CellLabel> (fontSizeSmall, juce::Justification::centredLeft);
    time = std::make_shared<CellLabel> (fontSizeSmall, juce::Justification::centred);
    bpm = std::make_shared<CellLabel> (fontSizeSmall, juce::Justification::centred);
    key = std::make_shared<CellLabel> (fontSizeSmall, juce::Justification::centred);
    for (auto& label : { title, artist, time, bpm, key })
        addSubview (label);

    menu = std::make_shared<ui::Button>();
    menu->setBackgroundColour (juce::Colours::transparentBlack);
    menu->identifier = "BrowseTrackMenu";
    menu->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onMenu(); });
    addSubview (menu);
    tagButton = createTagButton();
    tagButton->addTarget (ui::Control::touchUpInside, [this] (ui::Control&, ui::Control::Event) { onTag(); });
    addSubview (tagButton);

    artwork = std::make_shared<ArtworkView>();
    addSubview (artwork);
    createAndAddPlayingIcons();
    createAndAddOverlayViews();
    // Comes last, since it colours the labels and sets the menu's image, which must exist by then.
    normalColor();
}

// One presenter serves all cells. It is returned by reference so that it can be assigned from
// outside, and it is empty until then, which onMenu checks.
TrackCell::MenuPresenter& TrackCell::menuPresenter()
{
    static MenuPresenter presenter;
    return presenter;
}

// Separate from the artwork queue, so that a slow picture download does not hold up tempo and key.
platform::OperationQueue& TrackCell::lookupQueue()
{
    static platform::OperationQueue queue ("TrackCellLookup");
    return queue;
}

platform::OperationQueue& TrackCell::artworkQueue()
{
    static platform::OperationQueue queue ("TrackCellArtwork");
    return queue;
}

juce::String TrackCell::timeText (double seconds)
{
    // Fractions are cut off and zero or negative lengths show 00:00. 245.9 becomes 245 and shows
    // 04:05; there is no hour field, so 3661 shows 61:01.
    const auto whole = seconds > 0.0 ? (unsigned) seconds : 0u;
    return juce::String::formatted ("%02d:%02d", (int) (whole / 60), (int) (whole % 60));
}

void TrackCell::clear()
{
    BaseTableViewCell::clear();
    updateCellColor (false);
    artwork->clear();
    title->setText ({});
    artist->setText ({});
    key->setText ({});
    bpm->setText ({});
    time->setText ({});
    filePath.reset();
    // A former row that was not usable may have left the button disabled.
    menu->setEnabled (true);
    // Any value but 0 gives the normal columns in layoutItems; beginFill sets the real type
    // afterwards.
    tableType = 1;
}

void TrackCell::setAddTrackMode (bool on)
{
    // Takes effect at the next layout, where it hides the menu button.
    addTrackMode = on;
    setNeedsLayout();
}

// ---- looks ------------------------------------------------------------------

void TrackCell::applyLook (juce::Colour text, std::optional<juce::Colour> artistColour, const char* menuImage)
{
    for (auto& label : { title, time, bpm, key })
        label->setTextColour (text);
    // Without an artist colour the label keeps the one it has; the selected look relies on this.
    if (artistColour)
        artist->setTextColour (*artistColour);
    if (menuImage != nullptr)
        setMenuImage (menuImage);
}

void TrackCell::normalColor() { applyLook (kNormalText, kNormalArtist, "btn_brws_menu_1nrm"); }
void TrackCell::selectedColor() { applyLook (kSelectedText, std::nullopt, "btn_brws_menu_2slc"); }
void TrackCell::playedColor() { applyLook (kPlayedText, kPlayedText, "btn_brws_menu_played_1nrm"); }
void TrackCell::playingColor() { applyLook (kPlayingText, kPlayingText, "btn_brws_menu_play_1nrm"); }

void TrackCell::setMenuImage (const juce::String& name)
{
    menu->setImage (shell::UIImageQLVEX::checkImageName (name));
}

void TrackCell::updateCellColor (bool selected)
{
    BaseTableViewCell::updateCellColor (selected);
    // During the base constructor's call the members of this class are not ready, so neither the
    // labels nor the menu may be touched before this check.
    if (title == nullptr)
        return; // the base constructor's call, before the labels exist
    // The order is the priority: playing on either deck wins over played, and played over
    // selected, so a selected row that is playing keeps the playing look.
    if (isPlayingAt (0, audioID) || isPlayingAt (1, audioID))
        playingColor();
    else if (isPlayed (audioID))
        playedColor();
    else if (selected)
        selectedColor();
    else
        normalColor();
}

// ---- layout -----------------------------------------------------------------

void TrackCell::layoutItems()
{
    // Scales horizontal places and text widths only; the pictures keep their size in points. At
    // half the design width the title starts at 50 and is 84.5 wide, while the artwork is still 38
    // by 38.
    const double s = usableWidth() / kDesignWidth, h = height();
    trackTypeImage->setFrame ({ 12.0 * s, 14.0, 24.0, 24.0 });
    artwork->setFrame ({ 49.0 * s, 7.0, 38.0, 38.0 });
    menu->setFrame ({ 599.5 * s, 0.0, 52.0 * s, h });
    // Lies exactly over the menu button, so layoutSubviews must show at most one of the two.
    tagButton->setFrame ({ 599.5 * s, 0.0, 52.0 * s, h });
    // While editing, the columns move closer together. At scale 1 they start at 49 + 38 + 12 = 99,
    // the artist follows at 264, and the key ends at 571 where the normal layout ends at 598. Each
    // gap belongs to the column before it, so both arrays must keep the same length and order.
    if (cellEditing && tableType == 0)
    {
        double x = artwork->getFrame().getRight() + 12.0 * s;
        const std::pair<CellLabel*, double> columns[] = { { title.get(), 148.0 }, { artist.get(), 122.0 }, { time.get(), 50.0 },
                                                          { bpm.get(), 46.0 }, { key.get(), 35.0 } };
        const double gaps[] = { 17.0, 18.0, 18.0, 18.0, 0.0 };
        for (size_t i = 0; i < std::size (columns); ++i)
        {
            columns[i].first->setFrame ({ x, 0.0, columns[i].second * s, h });
            x += (columns[i].second + gaps[i]) * s;
        }
        return;
    }
    title->setFrame ({ kTitleX * s, 0.0, 169.0 * s, h });
    artist->setFrame ({ 280.5 * s, 0.0, 136.5 * s, h });
    time->setFrame ({ 432.0 * s, 0.0, 51.5 * s, h });
    bpm->setFrame ({ 503.0 * s, 0.0, 42.0 * s, h });
    key->setFrame ({ 566.5 * s, 0.0, 31.5 * s, h });
}

void TrackCell::layoutSubviews()
{
    LoadableCell::layoutSubviews();
    // Puts the title back at its base frame each time. Without this the shift for the deck icons
    // below would add up from one layout to the next.
    layoutItems();
    // While tracks are picked for a list, the tag button replaces the menu. Otherwise the menu
    // shows unless the row is being edited, and add mode hides it in either case, so that test has
    // to stay last.
    if (EditStateManager::sharedManager().isEditing())
    {
        tagButton->setHidden (false);
        menu->setHidden (true);
    }
    else
    {
        tagButton->setHidden (true);
        menu->setHidden (cellEditing);
    }
    if (addTrackMode)
        menu->setHidden (true);

    const auto bounds = getBounds();
    // The second icon starts where the first one ended, and p is the place after both, in design
    // units. If p is 130 at scale 1, the title moves by 30: it starts at 130 and shrinks from 169
    // to 139, so its right edge stays put.
    double p = layoutDeckIcon1 (audioID, kTitleX, bounds);
    p = layoutDeckIcon2 (audioID, p, bounds);
    const double d = (p - kTitleX) / kDesignWidth * usableWidth();
    if (d > 0.0)
    {
        const auto frame = title->getFrame();
        title->setFrame ({ frame.getX() + d, frame.getY(), std::max (0.0, frame.getWidth() - d), frame.getHeight() });
    }
    // The masks are added once the frames are final, since the title may just have become
    // narrower.
    title->addGradientMask();
    artist->addGradientMask();
}

// ---- filling ----------------------------------------------------------------

void TrackCell::beginFill (ui::TableView::IndexPath path, bool editing, int tableTypeIn)
{
    // The editing state and the table type come before the layout, because layoutItems chooses the
    // columns by them.
    setProperty (path.section, path.row, editing);
    tableType = tableTypeIn;
    layoutItems();
}

void TrackCell::setTexts (const juce::String& titleText, const juce::String& artistText, double seconds, const juce::String& location)
{
    title->setText (titleText);
    artist->setText (artistText);
    time->setText (timeText (seconds));
    // An empty location is kept as no value, so the fills can tell a row without a file by
    // has_value and make it unusable.
    if (location.isNotEmpty())
        filePath = location;
    else
        filePath.reset();
}

void TrackCell::setSourceImage (const char* name)
{
    // A reused cell may have had the image hidden by a music-library item. A null name clears the
    // picture but leaves the view visible.
    trackTypeImage->setHidden (false);
    trackTypeImage->image = name != nullptr ? shell::UIImageQLVEX::checkImageName (name) : ui::Image();
    trackTypeImage->setNeedsDisplay();
}

void TrackCell::setTagSelection()
{
    // A list id of 0 or less means that no list is being filled; the button is then unselected and
    // the database is not asked. Needs audioID to be that of the new row.
    const auto list = BrowseParams::sharedInstance().taglistID;
    auto* library = list > 0 ? db::DatabaseIF::getInstance() : nullptr;
    tagButton->setSelected (library != nullptr && library->isInTagList (list, audioID));
}

void TrackCell::applyUsable (bool usable)
{
    // Shows the menu for now; the layout that each fill requests at its end hides it again where
    // the mode demands it.
    menu->setHidden (false);
    setUsable (usable);
    menu->setEnabled (usable);
    tagButton->setEnabled (usable);
}

void TrackCell::setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const platform::MediaItem& item, int tableTypeIn)
{
    beginFill (path, editing, tableTypeIn);
    trackTypeImage->setHidden (true);
    // Set before the reads below, which copy it to recognise this track when their results arrive.
    audioID = { 1, (std::int64_t) item.persistentId, 1 };
    readEmbeddedArtwork (item.file);
    setTexts (item.title, item.artist, item.duration, item.assetUrl);
    setTagSelection();
    // The row needs both an address and a file that is really there.
    applyUsable (filePath.has_value() && item.file.existsAsFile());
    updateCellColor (isSelected());
    lookupBpmAndKey();
    setNeedsLayout();
}

void TrackCell::setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::StreamTrack& streamTrack, int tableTypeIn)
{
    beginFill (path, editing, tableTypeIn);
    const bool beatport = streamTrack.serviceID == 1;
    setSourceImage (beatport ? "icon_brws_media_beatport" : "icon_brws_media_SoundCloud");
    // Service 1 gives audio type 2 with the Beatport icon; every other service is treated as
    // SoundCloud, type 6.
    audioID = { beatport ? 2 : 6, streamTrack.trackID, 1 };
    setTexts (streamTrack.name, streamTrack.artist, streamTrack.duration, streamTrack.url);
    setTagSelection();
    fetchArtwork (streamTrack.artworkUrl, streamTrack.trackID);
    lookupBpmAndKey();
    // The tracks are streamed, so the row is usable only with a connection and an address to load
    // from.
    applyUsable (platform::NetworkReachability::system().isInternetReachable() && filePath.has_value());
    updateCellColor (isSelected());
    setNeedsLayout();
}

void TrackCell::setItemRowAtIndexPath (ui::TableView::IndexPath path, bool editing, const db::TrackInfoContainer& trackInfo, int tableTypeIn)
{
    beginFill (path, editing, tableTypeIn);
    const auto type = trackInfo.audioID().audioType;
    bool usable = true;
    // Takes the streaming service's number, which is not the audio type: type 2 asks for service 1
    // and type 6 for service 0.
    const auto streamUsable = [] (int service) {
        return platform::NetworkReachability::system().isInternetReachable()
               && streaming::YvqStreamingManager::sharedManager().canUseStreaming (service);
    };
    if (type == 7 || type == 8)
        setSourceImage ("icon_brws_media_file");
    else if (type == 2)
    {
        setSourceImage ("icon_brws_media_beatport");
        usable = streamUsable (1);
    }
    else if (type == 6)
    {
        setSourceImage ("icon_brws_media_SoundCloud");
        usable = streamUsable (0);
    }
    else
        setSourceImage (nullptr);
    audioID = trackInfo.audioID();
    setTexts (trackInfo.title(), trackInfo.artist(), trackInfo.duration(), trackInfo.filePath());
    setTagSelection();
    // Streamed tracks get their picture from an address, all others from the file itself.
    if (type == 2 || type == 6)
        fetchArtwork (trackInfo.imageUrl(), audioID.uniqueId);
    else
        readEmbeddedArtwork (ArtworkView::filesFolderFile (trackInfo));
    // Three conditions must hold: the service is available if there is one, a location is stored,
    // and an absolute path still leads to a file.
    applyUsable (usable && filePath.has_value() && ! isLocalFileGone (*filePath));
    updateCellColor (isSelected());
    lookupBpmAndKey();
    setNeedsLayout();
}

// ---- background reads -----------------------------------------------------

void TrackCell::lookupBpmAndKey()
{
    // The place and the track are copied now, on the main thread, because the cell may be refilled
    // while the database is read. The record is read on the queue; the labels are touched only
    // back on the main queue.
    const int shownSection = section, shownRow = row;
    const auto track = audioID;
    std::weak_ptr<ui::View> weak = weak_from_this();
    lookupQueue().addOperation ([weak, track, shownSection, shownRow] (const platform::Operation&) {
        auto record = std::make_shared<db::TrackInfoContainer> (db::TrackInfoContainer::withAudioID (db::LBDBManager::sharedManager(), track));
        platform::MainQueue::dispatchAsync ([weak, track, shownSection, shownRow, record] {
            auto cell = std::static_pointer_cast<TrackCell> (weak.lock());
            // A cell reused for another row (or another track at the same
            // place, after the list changed) keeps what it shows.
            if (cell == nullptr || cell->section != shownSection || cell->row != shownRow || ! cell->audioID.sameTrack (track))
                return;
            // Tempo is stored in hundredths, so 12850 shows as 128.50. Until the track is analysed
            // the field stays empty, while the key is shown as stored.
            if (record->analyzed())
                cell->bpm->setText (juce::String::formatted ("%.2f", (double) ((float) record->bpm() * 0.01f)));
            else
                cell->bpm->setText ({});
            cell->key->setText (record->key());
        });
    });
}

void TrackCell::fetchArtwork (const juce::String& address, std::int64_t uniqueId)
{
    if (address.isEmpty())
        return;
    // Held weakly, so that the last reference to the cell is never dropped
    // off the main thread.
    std::weak_ptr<ui::View> weak = weak_from_this();
    artworkQueue().addOperation ([weak, address, uniqueId] (const platform::Operation&) {
        auto& cache = shell::QamoImageCache::sharedManager().cache();
        // The address is the key, so rows with the same picture share one download. Only decoded
        // pictures are stored; after a failed download the next fill of the row tries again.
        auto image = cache.objectForKey (address);
        if (! image)
        {
            juce::MemoryBlock data;
            if (juce::URL (address).readEntireBinaryStream (data))
                if (auto decoded = ArtworkView::decodePicture (data.getData(), data.getSize()); ! decoded.isNull())
                {
                    image = std::make_shared<const ui::Image> (std::move (decoded));
                    cache.setObject (address, image);
                }
        }
        if (! image)
            return;
        // The cell and its identity are read on the main queue: the cell
        // may have been refilled meanwhile.
        platform::MainQueue::dispatchAsync ([weak, uniqueId, shown = *image] {
            auto cell = std::static_pointer_cast<TrackCell> (weak.lock());
            // The id alone is not enough, since a local track could carry the same number; the
            // type must be one of the two streamed ones as well.
            if (cell != nullptr && cell->audioID.uniqueId == uniqueId && (cell->audioID.audioType == 2 || cell->audioID.audioType == 6))
                cell->artwork->show (shown);
        });
    });
}

void TrackCell::readEmbeddedArtwork (const juce::File& file)
{
    // A default File stands for no file at all, so nothing is queued or cached for it.
    if (file == juce::File())
        return;
    // Read on the artwork queue, so that no frame waits for a file; a file
    // without a picture is kept as a null image, so it is read once.
    const auto key = "file:" + file.getFullPathName();
    const auto track = audioID;
    std::weak_ptr<ui::View> weak = weak_from_this();
    // Used both for a cache hit and for a finished read, and has to run on the main thread because
    // it locks and changes the cell. A null image leaves the artwork as it is.
    const auto apply = [weak, track] (const ui::Image& image) {
        auto cell = std::static_pointer_cast<TrackCell> (weak.lock());
        if (cell != nullptr && cell->audioID.sameTrack (track) && ! image.isNull())
            cell->artwork->show (image);
    };
    // The same cache holds streamed pictures under their addresses; the file: prefix of the key
    // keeps the two kinds apart.
    auto& cache = shell::QamoImageCache::sharedManager().cache();
    // A hit is shown within the same call, so a known picture appears without delay. A stored null
    // image is a hit too and ends here without another read.
    if (const auto cached = cache.objectForKey (key))
    {
        apply (*cached);
        return;
    }
    artworkQueue().addOperation ([file, key, apply] (const platform::Operation&) {
        auto image = std::make_shared<const ui::Image> (ArtworkView::embeddedPicture (file));
        // Stored before the cell is told, so the result is kept for later rows even if this cell
        // has moved on.
        shell::QamoImageCache::sharedManager().cache().setObject (key, image);
        platform::MainQueue::dispatchAsync ([apply, image] { apply (*image); });
    });
}

// ---- buttons ----------------------------------------------------------------

void TrackCell::onMenu()
{
    // The location is passed as an empty string when the row has none; the presenter has to cope
    // with that.
    if (auto& presenter = menuPresenter())
        presenter (*this, audioID, filePath.value_or (juce::String()), { section, row });
}

void TrackCell::onTag()
{
    auto* library = db::DatabaseIF::getInstance();
    const auto list = BrowseParams::sharedInstance().taglistID;
    if (library == nullptr)
        return;
    // The button's state decides the direction. Removing unselects at once, whereas adding selects
    // only after the database has accepted the track, so a refused track does not look added.
    if (tagButton->isSelected())
    {
        tagButton->setSelected (false);
        library->removeFromTagList (list, audioID);
    }
    else if (library->addToTagList (list, audioID, filePath.value_or (juce::String())))
        tagButton->setSelected (true);
}

} // namespace browser
