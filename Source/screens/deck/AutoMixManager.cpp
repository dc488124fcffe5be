/*
 * Turns a chosen music source into a queue of tracks and hands them to the deck screen one by one.
 * setAutomixTarget picks the source, startAutomix loads it into items and fills unPlayed with
 * indexes into that list, and getNext moves entries from unPlayed to played until none can be
 * used, which ends the run. Shuffle is decided at the pick, so unPlayed itself stays in list
 * order. Manual loads, shuffle changes and playlist edits go through takeOutOfQueue or
 * updatePlayList, which must keep the indexes valid for items. Settings sit in the user defaults,
 * the menu rows supplying their fallbacks.
 */
#include "AutoMixManager.h"

#include "AutoMixStreaming.h"
#include "DeckScreenAutoMix.h"

#include "Source/ComLib/DB/main/Browser/ContentsLoader.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/Platform/Foundation/StringComparison.h"
#include "Source/screens/shell/Texts.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace deck
{
namespace
{
// Observers are matched by these exact strings, so the code that posts the changes has to use the
// same text.
constexpr const char* kNotificationTaglist = "DBNotificationUpdateTaglistDB";
constexpr const char* kNotificationPlaylistItem = "DBNotificationUpdatePlaylistItem";
constexpr const char* kNotificationPlaylistEdit = "DBNotificationPlaylistEdit";

// Music-library tab types of the content queries.
constexpr int kTabAllSongs = 0;
constexpr int kTabAlbum = 2;
constexpr int kTabPlaylist = 6;

// getNextTransitionFX draws 0 to 10 from this count; raising it hands the deck screen new type
// numbers.
constexpr int kTransitionTypes = 11;
// Serves twice: as the menu's default for "Life" and as the fallback in getNextMixLength when the
// stored step is out of range.
constexpr int kDefaultLifeStep = 2;

// Streaming service ids and the audio types of their tracks.
constexpr int kSoundCloud = 0;
constexpr int kBeatport = 1;
// These must agree with the audioType in the records the queue hands out, because isSameSong and
// the streaming checks compare against them.
constexpr std::int32_t kAudioTypeMediaItem = 1;
constexpr std::int32_t kAudioTypeBeatport = 2;
constexpr std::int32_t kAudioTypeSoundCloud = 6;

// The index letter of a title: its first character upper-cased, "#" for an
// empty title and for anything outside A to Z.
juce::String indexLetter (const juce::String& title)
{
    if (title.isEmpty())
        return "#";
    const auto letter = title.substring (0, 1).toUpperCase();
    // The range test uses the localized comparison, not character codes, so a letter that it sorts
    // between A and Z keeps a group of its own even when it is not one of the 26.
    if (platform::StringComparison::localizedCaseInsensitiveCompare (letter, "A") < 0
        || platform::StringComparison::localizedCaseInsensitiveCompare (letter, "Z") > 0)
        return "#";
    return letter;
}

std::int64_t int64Of (const juce::var& value)
{
    // Goes through juce::int64 because juce::var converts to that type, which is not the same C++
    // type as std::int64_t on every platform. A void value gives 0.
    return (juce::int64) value;
}
} // namespace

AutoMixManager::AutoMixManager (Services servicesIn) : services (servicesIn)
{
    // The menu map is sorted by its keys, so the order of the categories is kept here. kKeyTimmer
    // has a menu entry but is not among them.
    categoryKeys = { kKeyPlaylist, kKeyShuffle, kKeyMix, kKeyLife, kKeyTransition };
    // Has to run before restoreAutomixTarget: savedValue takes its fallbacks from the menu, and
    // without them an unset setting would read as void.
    createDetailInfo();
    auto& centre = services.centre;
    // The callbacks capture this, so they may not outlive the manager; the destructor removes all
    // three through the same observer pointer.
    centre.addObserver (this, kNotificationTaglist, nullptr, [this] (const platform::Notification& n) { notificationUpdateTagListDB (n); });
    centre.addObserver (this, kNotificationPlaylistItem, nullptr, [this] (const platform::Notification& n) { notificationUpdatePlaylistItem (n); });
    centre.addObserver (this, kNotificationPlaylistEdit, nullptr, [this] (const platform::Notification& n) { notificationPlaylistEdit (n); });
    restoreAutomixTarget();
}

AutoMixManager::~AutoMixManager()
{
    services.centre.removeObserver (this);
    // The alert is shared and can live longer than the manager, so its pointer back is cut here.
    if (alert != nullptr)
        alert->delegate = nullptr;
}

namespace
{
std::atomic<AutoMixManager*> sharedAutoMix { nullptr };
} // namespace

AutoMixManager& AutoMixManager::sharedManager()
{
    static std::once_flag once;
    // Creation runs once, even when several threads arrive together. Code reached from inside must
    // not call sharedManager, since re-entering the same once_flag cannot complete.
    std::call_once (once, []
    {
        static DeckScreenAutoMix screen;
        static AutoMixStreaming streamingServices;
        // Never deleted, so the pointer stays valid for the rest of the process and
        // existingManager can return it without ownership.
        auto* made = new AutoMixManager ({ db::LBDBManager::sharedManager(), platform::MediaLibrary::getInstance(),
                                           platform::UserDefaults::standard(), platform::NotificationCenter::defaultCenter(),
                                           &screen, &streamingServices });
        DeckScreenAutoMix::attach (*made);
        // Published last: until the manager is built and attached, existingManager still returns
        // null.
        sharedAutoMix.store (made);
    });
    return *sharedAutoMix.load();
}

AutoMixManager* AutoMixManager::existingManager()
{
    return sharedAutoMix.load();
}

void AutoMixManager::clearSharedManager()
{
    if (auto* manager = existingManager())
        manager->clear();
}

void AutoMixManager::createDetailInfo()
{
    using shell::Texts;
    // Fields follow MenuItem's order: title, subtitle, default, stored values with labels, cell
    // style. The default is what savedValue returns for an unset key, so a change here alters the
    // behaviour of users who never touched that setting.
    menu[kKeyPlaylist] = { Texts::get ("Automix_AutomixPlaylist"), {}, 0,
                           { { 0, Texts::get ("Automix_AllTracks") }, { 1, Texts::get ("Automix_Playlist") }, { 2, Texts::get ("Automix_Album") } },
                           1 };
    menu[kKeyShuffle] = { Texts::get ("Automix_Shuffle"), {}, true, { { false, "OFF" }, { true, "ON" } }, 0 };
    // The void default marks a heading row; the key has no value list to choose from.
    menu[kKeyMix] = { Texts::get ("Automix_Mix"), Texts::get ("Automix_MixTiming"), {}, {}, 1 };
    menu[kKeyTimmer] = { {}, {}, 1,
                         { { 0, Texts::get ("Automix_MixTimingMiddle") }, { 1, Texts::get ("Automix_MixTimingLatterHalf") },
                           { 2, Texts::get ("Automix_MixTimingLastHotCue") } },
                         1 };
    menu[kKeyLife] = { {}, Texts::get ("Automix_MixLength"), kDefaultLifeStep, { { 0, {} }, { 1, {} }, { 2, {} }, { 3, {} }, { 4, {} } }, 0 };
    menu[kKeyTransition] = { {}, Texts::get ("Automix_MixTransitionFx"), true, { { false, "OFF" }, { true, "ON" } }, 0 };
}

// ---- settings -------------------------------------------------------------------

juce::var AutoMixManager::savedValue (const juce::String& key)
{
    // Looked up with find, because operator[] would add an empty row to the menu for an unknown
    // key. Such a key falls back to void, which intValue reads as 0 and boolValue as false.
    const auto item = menu.find (key);
    const juce::var fallback = item != menu.end() ? item->second.defaultValue : juce::var();
    return services.defaults.objectForKey (key, fallback);
}

int AutoMixManager::intValue (const juce::String& key) { return (int) savedValue (key); }
bool AutoMixManager::boolValue (const juce::String& key) { return (bool) savedValue (key); }

bool AutoMixManager::isOnShuffle() { return boolValue (kKeyShuffle); }

void AutoMixManager::setShuffle (bool on)
{
    // Stored before the queue is adjusted, because takeOutOfQueue reads the setting to choose its
    // method.
    services.defaults.setObject (on, kKeyShuffle);
    // Turning shuffle off resumes the list after the last played track. With A B C D, and C then A
    // played, the queue becomes B C D, so C comes up again. With nothing played yet the queue is
    // left as it is.
    if (const auto last = lastPlayed())
        handleManualLoad ({ last->audioType, last->uniqueID, 1 });
}

int AutoMixManager::mixTiming() { return intValue (kKeyTimmer); }

void AutoMixManager::setMixTiming (int timing)
{
    if (isValidMixTiming (timing))
        services.defaults.setObject (timing, kKeyTimmer);
}

int AutoMixManager::mixLength() { return intValue (kKeyLife); }

void AutoMixManager::setMixLength (int step)
{
    if (isValidMixLength (step))
        services.defaults.setObject (step, kKeyLife);
}

int AutoMixManager::mixTarget() { return intValue (kKeyPlaylist); }

void AutoMixManager::setMixTarget (int target)
{
    if (isValidMixTarget (target))
        services.defaults.setObject (target, kKeyPlaylist);
}

bool AutoMixManager::isOnTransition() { return boolValue (kKeyTransition); }

void AutoMixManager::setTransition (bool on) { services.defaults.setObject (on, kKeyTransition); }

// ---- source ---------------------------------------------------------------------

void AutoMixManager::restoreAutomixTarget()
{
    auto& defaults = services.defaults;
    // kKeyTarget holds the last source that was stored for the next launch, while kKeyPlaylist
    // holds the current one. They differ after a streamed playlist was chosen, so the current one
    // is overwritten from the stored one here.
    const int target = (int) defaults.objectForKey (kKeyTarget, juce::var (0));
    setMixTarget (target);
    section = (int) defaults.objectForKey (kKeySectionID, juce::var (0));
    itemID = int64Of (defaults.objectForKey (kKeyItemID, juce::var (0)));
    // Passes mixTarget() and not the raw number: if setMixTarget refused an out-of-range value,
    // the target already in force is used.
    setAutomixTarget (mixTarget(), section, itemID);
}

void AutoMixManager::setAutomixTarget (int target, int sectionIDIn, std::int64_t itemIDIn)
{
    // The target, section and item id are set before the title lookup, since getAutomixListTitle
    // reads those and takes no arguments.
    setMixTarget (target);
    section = sectionIDIn;
    itemID = itemIDIn;
    listTitle = getAutomixListTitle();
    if (target != 0 && listTitle.isEmpty())
    {
        // An empty title means the source was not found. The nested call goes one level deep at
        // most, because target 0 skips this test.
        setAutomixTarget (0, 0, 0);
        return;
    }
    // Streamed playlists are not kept from one launch to the next.
    if (target == 1 && (section == 2 || section == 3))
        return;
    // Reached by sources that can be restored later. A streamed playlist returns above and leaves
    // the previous source's three keys in place, to be restored at the next launch. The cast picks
    // a juce::var constructor without ambiguity.
    services.defaults.setObject ((juce::int64) target, kKeyTarget);
    services.defaults.setObject (section, kKeySectionID);
    services.defaults.setObject ((juce::int64) itemID, kKeyItemID);
}

juce::String AutoMixManager::getAutomixListTitle()
{
    db::ContentsLoader loader (services.library, services.media, services.defaults);
    const int target = mixTarget();
    if (target == 2)
    {
        // itemID carries the unsigned persistent id as a signed number. Casting back restores the
        // same bits, so ids of 2^63 and above still match.
        for (const auto& album : loader.iPodAlbum())
            if (album.representativeItem().albumPersistentId == (std::uint64_t) itemID)
                return album.representativeItem().album;
        return {};
    }
    // All tracks has no title of its own; setAutomixTarget therefore does not treat the empty
    // result as a missing source when the target is 0.
    if (target != 1)
        return {};
    juce::String title;
    switch (section)
    {
        case 0:
            for (const auto& list : db::getTagLists (services.library))
                if (list.nameID == itemID)
                    return list.name;
            break;
        case 1:
            for (const auto& list : loader.iPodPlaylist())
                if (list.persistentId == (std::uint64_t) itemID)
                    title = list.name;
            break;
        case 2:
        case 3:
        {
            const int service = section == 2 ? kBeatport : kSoundCloud;
            // A service that can't stream yields no title, so setAutomixTarget drops the playlist
            // and falls back to all tracks.
            if (! streamingService().canUseStreaming (service))
                return {};
            // Looks at cached playlists alone and starts no fetch; a playlist that is not in the
            // cache counts as not found.
            for (const auto& list : streamingService().getCachedPlaylists (service))
                if (list.playlistID == itemID)
                    title = list.name;
            break;
        }
        default:
            break;
    }
    return title;
}

void AutoMixManager::setAutomixItemList()
{
    db::ContentsLoader loader (services.library, services.media, services.defaults);
    // From here until refreshUnplayedItems the indexes in unPlayed do not fit items, so nothing in
    // between may read the queue.
    items.clear();
    const auto addMedia = [this] (const std::vector<platform::MediaItem>& media)
    {
        for (const auto& item : media)
            items.emplace_back (item);
    };
    const int target = mixTarget();
    if (target == 0)
        addMedia (getAllTracks());
    else if (target == 2)
        addMedia (loader.tracks (kTabAlbum, (std::uint64_t) itemID, {}));
    else if (target == 1 && section == 0)
    {
        for (const auto& song : loader.taglistSongInfo (itemID))
            items.emplace_back (song);
    }
    else if (target == 1 && section == 1)
        addMedia (loader.tracks (kTabPlaylist, (std::uint64_t) itemID, {}));
    else if (target == 1 && (section == 2 || section == 3))
    {
        const int service = section == 2 ? kBeatport : kSoundCloud;
        const auto tracks = streamingService().getCachedTracksInPlaylist (service, itemID);
        // The fetch is queued and not waited for: the list stays empty this time, startAutomix
        // reports no tracks, and a later start can find them in the cache.
        if (tracks.empty())
            streamingService().requestTracks (service, itemID);
        for (const auto& track : tracks)
            items.emplace_back (track);
    }
    refreshUnplayedItems (items.size());
}

std::vector<platform::MediaItem> AutoMixManager::getAllTracks()
{
    db::ContentsLoader loader (services.library, services.media, services.defaults);
    return sortWithTitle (loader.tracks (kTabAllSongs, 0, {}));
}

std::vector<platform::MediaItem> AutoMixManager::sortWithTitle (const std::vector<platform::MediaItem>& tracks)
{
    // Grouping by index letter first keeps digits and symbols together under "#" at the end, where
    // a plain sort by title could put them ahead of A.
    std::map<juce::String, std::vector<platform::MediaItem>> groups;
    for (const auto& item : tracks)
        groups[indexLetter (item.title)].push_back (item);

    using platform::StringComparison;
    const auto byTitleThenArtist = [] (const platform::MediaItem& a, const platform::MediaItem& b)
    {
        if (const int t = StringComparison::localizedCaseInsensitiveCompare (a.title, b.title); t != 0)
            return t < 0;
        return StringComparison::localizedCaseInsensitiveCompare (a.artist, b.artist) < 0;
    };
    juce::StringArray letters;
    for (auto& [letter, group] : groups)
    {
        // A stable sort keeps tracks with equal title and artist in the order the library gave
        // them.
        std::stable_sort (group.begin(), group.end(), byTitleThenArtist);
        if (letter != "#")
            letters.add (letter);
    }
    std::sort (letters.begin(), letters.end(), [] (const juce::String& a, const juce::String& b)
               { return StringComparison::localizedCaseInsensitiveCompare (a, b) < 0; });
    // Added after the sort so that it stays last. If no title fell under "#", the lookup below
    // finds no group and skips it.
    letters.add ("#");

    std::vector<platform::MediaItem> sorted;
    for (const auto& letter : letters)
        if (const auto group = groups.find (letter); group != groups.end())
            sorted.insert (sorted.end(), group->second.begin(), group->second.end());
    return sorted;
}

void AutoMixManager::refreshUnplayedItems (std::size_t count)
{
    unPlayed.clear();
    for (std::size_t i = 0; i < count; ++i)
        unPlayed.push_back (i);
}

// ---- run ----------------------------------------------------------------------------

bool AutoMixManager::startAutomix()
{
    // Stopping first clears both queues, so tracks played in the earlier run are not taken for
    // this one's.
    if (playing)
        stopAutomix();
    // The flag goes up before the list is loaded; an empty source takes it down again through
    // stopAutomix, which also resets the buttons on the screen.
    setAutoMixPlaying (true);
    setAutomixItemList();
    if (unPlayed.empty())
    {
        stopAutomix();
        showAlert (shell::Texts::get ("Caution_NoTracksInAutomixPlaylist"));
        return false;
    }
    // Copied for the run and set before the screen is called, because the screen reads timmerType
    // when it places the mix points. A later change of the setting takes effect at the next start.
    timmer = mixTiming();
    if (services.screen != nullptr)
    {
        // The screen answers by calling getNext, which needs the playing flag and a filled queue,
        // so this call comes after both.
        services.screen->changeAutoMixPlayingState (false);
        services.screen->initAutomixAutoCrosFaderTime();
    }
    return true;
}

void AutoMixManager::stopAutomix()
{
    setAutoMixPlaying (false);
    // A manual load still pending must not carry over into the next run. The items list is kept;
    // startAutomix reloads it.
    openManulLoad = false;
    played.clear();
    unPlayed.clear();
}

void AutoMixManager::setAutoMixPlaying (bool on)
{
    playing = on;
    if (services.screen == nullptr)
        return;
    services.screen->showAutoMixPlaying (on);
    if (! on)
    {
        services.screen->stopRunningTransition();
        services.screen->autoMixStopped();
    }
}

void AutoMixManager::clear()
{
    played.clear();
    unPlayed.clear();
    items.clear();
}

std::optional<db::BrowseSongInfo> AutoMixManager::getNext (int deck)
{
    auto song = getNextSongInfo (deck);
    // Nothing returned means the queue ran out or every remaining entry was unusable, and in both
    // cases the run is over.
    if (! song.has_value())
        stopAutomix();
    return song;
}

std::optional<db::BrowseSongInfo> AutoMixManager::getNextSongInfo (int /*deck*/)
{
    if (! playing || unPlayed.empty())
        return std::nullopt;

    if (openManulLoad)
    {
        // Lowered before the load is handled, so one manual load adjusts the queue once.
        openManulLoad = false;
        // The track the user loaded is on the deck of the manual load, not
        // necessarily on the deck about to be loaded.
        const AudioID loaded = services.screen != nullptr ? services.screen->loadedTrack (deckNumber) : AudioID { 0, 0, 1 };
        handleManualLoad (loaded);
        // The manual load may have been the last track of the list, which leaves nothing to follow
        // it.
        if (unPlayed.empty())
            return std::nullopt;
    }

    const bool shuffle = isOnShuffle();
    // Counted beforehand because the loop shrinks the queue. A pass either returns a track or
    // drops one entry, so a queue of 5 unusable entries ends after 5 passes.
    const std::size_t attempts = unPlayed.size();
    for (std::size_t attempt = 0; attempt < attempts && ! unPlayed.empty(); ++attempt)
    {
        // Shuffle draws a position in the queue, list order takes the front. The position indexes
        // unPlayed, whose value in turn indexes items: with unPlayed 2, 5, 7, position 1 means
        // items[5].
        const std::size_t position = shuffle ? (std::size_t) randomInt ((int) unPlayed.size()) : 0;
        const auto dropEntry = [this, position] { unPlayed.erase (unPlayed.begin() + (std::ptrdiff_t) position); };
        auto song = createBrowseSongInfo (items[unPlayed[position]]);
        // An entry without a record would come up first at every request:
        // it is passed over for good, as unusable streams are.
        if (! song.has_value())
        {
            dropEntry();
            continue;
        }
        const auto type = song->audioID.audioType;
        if (type == kAudioTypeBeatport || type == kAudioTypeSoundCloud)
        {
            const bool beatport = type == kAudioTypeBeatport;
            if (! streamingService().canUseStreaming (beatport ? kBeatport : kSoundCloud))
            {
                dropEntry();
                continue;
            }
            // Streamed tracks are skipped while recording. A recorder that can't be reached counts
            // as not recording.
            const auto recording = isRecording();
            if (recording.value_or (false))
            {
                // showAlert ignores calls while an alert is up, so several skipped tracks in a row
                // lead to one message.
                showAlert (shell::Texts::get (beatport ? "Caution_SkipBeatportTracksDuringRec" : "Caution_SkipSoundCloudTracksDuringRec"));
                dropEntry();
                continue;
            }
        }
        // Identity goes to played before the caller loads the track, so lastPlayed already names
        // it if shuffle is switched in the meantime.
        played.push_back ({ song->audioID.audioType, song->audioID.uniqueId });
        dropEntry();
        return song;
    }
    return std::nullopt;
}

int AutoMixManager::getNextMixLength()
{
    int step = mixLength();
    if (! isValidMixLength (step))
        step = kDefaultLifeStep;
    // The random bit gives 1 or 2, and the shift doubles it once per step: step 0 gives 1 or 2
    // beats, step 2 gives 4 or 8, step 4 gives 16 or 32.
    return (1 + randomInt (2)) << step;
}

int AutoMixManager::getNextTransitionFX() { return randomInt (kTransitionTypes); }

int AutoMixManager::randomInt (int count)
{
    // Also guards the distribution, whose upper bound may not be below its lower one, as it would
    // be for a count of 0. No number is drawn here, so a seeded sequence does not advance.
    if (count <= 1)
        return 0;
    std::uniform_int_distribution<int> draw (0, count - 1);
    return draw (random);
}

// ---- queues ----------------------------------------------------------------------

std::optional<db::SongInfo> AutoMixManager::lastPlayed() const
{
    if (played.empty())
        return std::nullopt;
    return played.back();
}

void AutoMixManager::handleManualLoad (const AudioID& track)
{
    if (mixTarget() == 0)
        handleManualAllTracksLoad (track);
    else
        takeOutOfQueue (track);
}

void AutoMixManager::handleManualAllTracksLoad (const AudioID& track)
{
    // The all-tracks list holds media items alone, so a streamed or other track can't be in it.
    // Passing one on would clear played in list order without finding a match.
    if (track.audioType == kAudioTypeMediaItem)
        takeOutOfQueue (track);
}

void AutoMixManager::takeOutOfQueue (const AudioID& track)
{
    if (isOnShuffle())
    {
        for (auto entry = unPlayed.begin(); entry != unPlayed.end(); ++entry)
        {
            const auto song = createSongInfo (items[*entry]);
            if (song.has_value() && isSameSong (*song, track))
            {
                played.push_back (*song);
                // Erasing invalidates the iterator, so the loop must end here. A track that is no
                // longer waiting changes nothing.
                unPlayed.erase (entry);
                return;
            }
        }
        return;
    }
    // In list order: everything up to the track counts as played, the run
    // goes on after it.
    played.clear();
    std::vector<db::SongInfo> collected;
    for (std::size_t k = 0; k < items.size(); ++k)
    {
        const auto song = createSongInfo (items[k]);
        if (! song.has_value())
            continue;
        collected.push_back (*song);
        if (isSameSong (*song, track))
        {
            // With A B C D and B loaded, played becomes A B and unPlayed becomes 2, 3. The first
            // match in the list counts. For the last track unPlayed ends up empty.
            played = std::move (collected);
            unPlayed.clear();
            for (std::size_t i = k + 1; i < items.size(); ++i)
                unPlayed.push_back (i);
            return;
        }
    }
}

bool AutoMixManager::isSameSong (const db::SongInfo& song, const AudioID& track)
{
    // Types are compared by their low 16 bits, so 1 and 65537 count as equal. The third field of
    // AudioID takes no part.
    return (std::uint16_t) song.audioType == (std::uint16_t) track.audioType && song.uniqueID == track.uniqueId;
}

std::optional<db::BrowseSongInfo> AutoMixManager::createBrowseSongInfo (const Item& item)
{
    if (const auto* media = std::get_if<platform::MediaItem> (&item))
        return db::BrowseSongInfo::fromMediaItem (*media);
    if (const auto* stream = std::get_if<db::StreamTrack> (&item))
        return db::BrowseSongInfo::fromStreamTrack (*stream);
    // std::get can't throw here, as the two other alternatives have returned above.
    const auto& song = std::get<db::SongInfo> (item);
    db::ContentsLoader loader (services.library, services.media, services.defaults);
    auto record = db::BrowseSongInfo::fromAudioID ({ song.audioType, song.uniqueID, 1 }, loader, services.library);
    // A track that is gone (or a music library that gives no answer) leaves
    // the record without a location.
    if (record.filePath.isEmpty())
        return std::nullopt;
    return record;
}

std::optional<db::SongInfo> AutoMixManager::createSongInfo (const Item& item)
{
    if (const auto* media = std::get_if<platform::MediaItem> (&item))
        return db::SongInfo { kAudioTypeMediaItem, (std::int64_t) media->persistentId };
    // Service 0 maps to type 6 and any other service id to type 2.
    if (const auto* stream = std::get_if<db::StreamTrack> (&item))
        return db::SongInfo { stream->serviceID != kSoundCloud ? kAudioTypeBeatport : kAudioTypeSoundCloud, stream->trackID };
    return std::get<db::SongInfo> (item);
}

// ---- tag-list changes --------------------------------------------------------------

void AutoMixManager::notificationUpdateTagListDB (const platform::Notification& n)
{
    if (mixTarget() != 1 || int64Of (n.userInfo["nameID"]) != itemID)
        return;
    // During an edit the check is put off; notificationPlaylistEdit makes it up when the edit ends
    // with mode 2.
    if (isPlaylistEditing)
        updateAutomixPlaylist = true;
    else
        automixPlaylistEdited();
}

void AutoMixManager::automixPlaylistEdited()
{
    listTitle = getAutomixListTitle();
    // The list was renamed or removed. A new name is simply taken over, while a missing one ends
    // the run before the source switches to all tracks.
    if (listTitle.isEmpty())
    {
        stopAutomix();
        setAutomixTarget (0, 0, 0);
    }
    updateAutomixPlaylist = false;
}

void AutoMixManager::notificationUpdatePlaylistItem (const platform::Notification& n)
{
    if (playing && isTagListSource() && int64Of (n.userInfo["playlistID"]) == itemID)
        updatePlayList();
}

void AutoMixManager::notificationPlaylistEdit (const platform::Notification& n)
{
    switch ((int) n.userInfo["mode"])
    {
        case 1:
            isPlaylistEditing = true;
            break;
        case 0:
            isPlaylistEditing = false;
            break;
        case 2:
            // Lowered before updatePlayList, which returns at once while an edit is open.
            isPlaylistEditing = false;
            // Only a tag-list source is made of a tag list: any other run
            // keeps its list.
            if (isTagListSource())
                updatePlayList();
            if (updateAutomixPlaylist)
                automixPlaylistEdited();
            break;
        default:
            break;
    }
}

void AutoMixManager::updatePlayList()
{
    if (isPlaylistEditing)
        return;
    db::ContentsLoader loader (services.library, services.media, services.defaults);
    std::vector<Item> list;
    for (const auto& song : loader.taglistSongInfo (itemID))
        list.emplace_back (song);
    // Every index is put back first; the code below then removes what has already been played.
    refreshUnplayedItems (list.size());
    items = std::move (list);
    if (isOnShuffle())
    {
        // Each index is visited once and unPlayed starts complete, so the find always succeeds.
        // With A B C D and B, D played, 0 and 2 remain. A song listed twice loses both entries
        // once it has been played.
        for (std::size_t i = items.size(); i-- > 0;)
        {
            const auto& song = std::get<db::SongInfo> (items[i]);
            const bool wasPlayed = std::any_of (played.begin(), played.end(), [&song] (const db::SongInfo& p)
                                                { return p.audioType == song.audioType && p.uniqueID == song.uniqueID; });
            if (wasPlayed)
                unPlayed.erase (std::find (unPlayed.begin(), unPlayed.end(), i));
        }
        return;
    }
    // In list order the queue continues after the last played track's place in the new list. If
    // nothing has been played, the whole list stays queued.
    if (const auto last = lastPlayed())
        handleManualLoad ({ last->audioType, last->uniqueID, 1 });
}

// ---- alerts --------------------------------------------------------------------------

void AutoMixManager::showAlert (const juce::String& message)
{
    if (alert != nullptr)
        return;
    auto shown = std::make_shared<AutomixAlert> (juce::String(), message);
    shown->delegate = this;
    shown->addAction ({ shell::Texts::get ("CommonButtunOK"), ui::AlertController::ActionStyle::cancel, [this]
                        {
                            // Moved into a local and cleared before it runs, so the block runs
                            // once and may itself set a new one. The alert still counts as showing
                            // during the call, so a showAlert from inside the block is ignored.
                            if (auto block = std::move (alertBlock))
                            {
                                alertBlock = nullptr;
                                block();
                            }
                            alert = nullptr;
                        } });
    // Kept before the alert is presented, so isShowingMessage is already true while it comes up.
    alert = shown;
    ui::showAlertController (shown);
}

void AutoMixManager::onAlertWillDisappear()
{
    // Covers the alert going away by whatever route: the pointer back is cut and the slot freed,
    // so the next showAlert is not ignored. alertBlock is not run here.
    if (alert != nullptr)
        alert->delegate = nullptr;
    alert = nullptr;
}

} // namespace deck
