#pragma once

#include "AutomixAlert.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/ComLib/DB/main/Browser/BrowserRecords.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <variant>
#include <vector>

namespace deck
{

// The model behind automatic mixing. It keeps the automix settings (in the
// user defaults), the source list (every track of the music library, a
// playlist of one of four kinds, or an album), the queue of tracks still to
// come and the tracks already handed out, and answers the deck screen at
// every hand-over: which track comes next, how many beats the mix lasts and
// which transition effect it uses. It does not mix: the deck screen loads
// what it hands out and drives the crossfade.
//
// Sources: target 0 all tracks, 1 a playlist (section 0 the library's own
// tag list, 1 a music-library playlist, 2 a Beatport and 3 a SoundCloud
// playlist), 2 an album (by its album persistent id). A source whose name
// can no longer be found falls back to all tracks; streamed playlists are
// never stored.
//
// Every random choice (shuffle, mix length, transition effect, and the
// deck screen's mix-point bit) comes from one generator that a test can
// seed.
//
// Threads: the main thread only, the observed library notifications
// included; sharedManager may be called from any thread once its first
// call (which attaches it to the deck screen) has run on the main thread.
class AutoMixManager : private AutomixAlertDelegate
{
public:
    // What the manager needs of the deck screen and the engine bridge.
    class DeckScreen
    {
    public:
        virtual ~DeckScreen() = default;
        // A run starts (waiting false): the screen loads its idle decks by
        // asking getNext.
        virtual void changeAutoMixPlayingState (bool waiting) = 0;
        // The screen places each loaded deck's mix point and crossfade
        // length (timmerType and getNextMixLength).
        virtual void initAutomixAutoCrosFaderTime() = 0;
        // The header's and the settings sheet's automix buttons show the
        // running state.
        virtual void showAutoMixPlaying (bool playing) = 0;
        // The identity of the track loaded on deck number 1 or 2; the empty
        // identity (type 0, kind 1, id 0) for another number or an empty
        // deck.
        virtual AudioID loadedTrack (int deckNumber) = 0;
        // Whether a recording runs; nothing when the recorder can't be
        // reached.
        virtual std::optional<bool> isRecording() = 0;
        // Ends a running transition effect and marks it not running.
        virtual void stopRunningTransition() = 0;
        // The run stopped: controls an automatic crossfade holds come back
        // once no crossfade moves the crossfader.
        virtual void autoMixStopped() {}
    };

    // The streaming services as the manager uses them (service 0
    // SoundCloud, 1 Beatport). This base is the stand-in for a system
    // without a usable service: nothing can be streamed, so streamed
    // entries are passed over and streamed playlists have no name.
    class Streaming
    {
    public:
        virtual ~Streaming() = default;
        virtual bool canUseStreaming (int /*serviceID*/) { return false; }
        virtual std::vector<db::StreamPlaylist> getCachedPlaylists (int /*serviceID*/) { return {}; }
        virtual std::vector<db::StreamTrack> getCachedTracksInPlaylist (int /*serviceID*/, std::int64_t /*playlistID*/) { return {}; }
        // Queues a fetch of the playlist's tracks.
        virtual void requestTracks (int /*serviceID*/, std::int64_t /*playlistID*/) {}
    };

    // Where the manager's collaborators are (none owned; all outlive it).
    struct Services
    {
        db::LBDBManager& library;
        platform::MediaLibrary& media;
        platform::UserDefaults& defaults;
        platform::NotificationCenter& centre;
        DeckScreen* screen = nullptr;       // null: nothing to tell
        Streaming* streaming = nullptr;     // null: the stand-in above
    };

    // One row of the settings sheet, its key being the user-defaults key.
    struct MenuItem
    {
        juce::String title, subTitle;
        juce::var defaultValue;                                // void: a heading row
        std::vector<std::pair<juce::var, juce::String>> valueList; // stored value, label
        int cellStyle = 0;
    };

    // A source entry: a music-library item, a tag-list entry or a streamed
    // track.
    using Item = std::variant<platform::MediaItem, db::SongInfo, db::StreamTrack>;

    explicit AutoMixManager (Services services);
    ~AutoMixManager() override;

    AutoMixManager (const AutoMixManager&) = delete;
    AutoMixManager& operator= (const AutoMixManager&) = delete;

    // The application's manager over the shared library, music library,
    // settings and the deck screen, made on first use and kept for the run;
    // made, it attaches itself to the deck screen's loads.
    static AutoMixManager& sharedManager();
    // The application's manager when one was made, else null.
    static AutoMixManager* existingManager();
    // At shut-down: empties the application manager's lists, if one was
    // made (none is made for it).
    static void clearSharedManager();

    // ---- settings ------------------------------------------------------------
    static constexpr const char* kKeyPlaylist = "AUTOMIX PLAYLIST";
    static constexpr const char* kKeyShuffle = "Shuffle";
    static constexpr const char* kKeyMix = "Mix";
    static constexpr const char* kKeyTimmer = "Timmer";
    static constexpr const char* kKeyLife = "Life";
    static constexpr const char* kKeyTransition = "Transition FX";
    static constexpr const char* kKeyTarget = "AutomixTarget";
    static constexpr const char* kKeySectionID = "AutomixSectionID";
    static constexpr const char* kKeyItemID = "AutomixItemID";

    // The stored value, or the item's default when nothing is stored.
    juce::var savedValue (const juce::String& key);
    int intValue (const juce::String& key);
    bool boolValue (const juce::String& key);

    bool isOnShuffle();
    // Stores the setting, then re-synchronises the queue with the last
    // played track.
    void setShuffle (bool on);
    // 0 middle, 1 latter half, 2 last hot cue; other values are not stored.
    int mixTiming();
    void setMixTiming (int timing);
    static bool isValidMixTiming (int timing) { return timing >= 0 && timing <= 2; }
    // Mix length step 0..4; other values are not stored.
    int mixLength();
    void setMixLength (int step);
    static bool isValidMixLength (int step) { return step >= 0 && step <= 4; }
    // 0 all tracks, 1 playlist, 2 album; other values are not stored.
    int mixTarget();
    void setMixTarget (int target);
    static bool isValidMixTarget (int target) { return target >= 0 && target <= 2; }
    bool isOnTransition();
    void setTransition (bool on);

    const std::map<juce::String, MenuItem>& menuItems() const { return menu; }
    const juce::StringArray& categorys() const { return categoryKeys; }

    // ---- source ----------------------------------------------------------------
    void setAutomixTarget (int target, int sectionID, std::int64_t itemID);
    void restoreAutomixTarget();
    const juce::String& automixListTitle() const { return listTitle; }
    juce::String getAutomixListTitle();
    int sectionID() const { return section; }
    std::int64_t automixItemID() const { return itemID; }
    // Loads the source list of the current source and fills the queue.
    void setAutomixItemList();
    // Every music-library track in the all-tracks order.
    std::vector<platform::MediaItem> getAllTracks();
    // Grouped by the title's first letter (A to Z, the letters in the
    // user's order; everything else under "#", last), each group by title,
    // then artist.
    static std::vector<platform::MediaItem> sortWithTitle (const std::vector<platform::MediaItem>& items);
    // The queue becomes every index of a list of `count` entries.
    void refreshUnplayedItems (std::size_t count);

    // ---- run ---------------------------------------------------------------------
    // False (with the no-tracks alert) when the source holds nothing.
    bool startAutomix();
    void stopAutomix();
    void setAutoMixPlaying (bool playing);
    bool autoMixPlaying() const { return playing; }
    // Empties both queues and the source list; settings and flag stay.
    void clear();

    // The next track, or nothing (the run then stops). `deck` is the deck
    // about to be loaded; a pending manual load is read from deckNumber.
    std::optional<db::BrowseSongInfo> getNext (int deck);
    // The same without stopping the run.
    std::optional<db::BrowseSongInfo> getNextSongInfo (int deck);
    // Beats of the next mix: 1 or 2 (one random bit) times 2 ^ the "Life"
    // step (a step outside 0..4 counts as 2).
    int getNextMixLength();
    // A transition-effect type 0..10.
    int getNextTransitionFX();
    int timmerType() const { return timmer; }

    bool openManulLoad = false;
    // The deck (1 or 2) the user loaded into by hand.
    int deckNumber = 0;

    // The one random source: a uniformly drawn integer 0..count-1.
    int randomInt (int count);
    void setRandomSeed (std::uint64_t seed) { random.seed (seed); }

    // ---- queues --------------------------------------------------------------------
    const std::vector<db::SongInfo>& playedItems() const { return played; }
    const std::vector<std::size_t>& unPlayedItems() const { return unPlayed; }
    const std::vector<Item>& autoMixItems() const { return items; }

    void handleManualLoad (const AudioID& track);
    void handleManualAllTracksLoad (const AudioID& track);
    static bool isSameSong (const db::SongInfo& song, const AudioID& track);
    // A deck record of a source entry; nothing when none can be made.
    std::optional<db::BrowseSongInfo> createBrowseSongInfo (const Item& item);
    static std::optional<db::SongInfo> createSongInfo (const Item& item);
    void updatePlayList();
    void automixPlaylistEdited();

    // ---- alerts ----------------------------------------------------------------------
    // Shows the message with an OK button unless an automix alert is up.
    void showAlert (const juce::String& message);
    bool isShowingMessage() const { return alert != nullptr; }
    // Runs once when the user dismisses the current alert.
    void setAlertBlock (std::function<void()> block) { alertBlock = std::move (block); }
    AutomixAlert* currentAlert() const { return alert.get(); }

    // Whether the deck screen records; nothing when it can't tell.
    std::optional<bool> isRecording() const { return services.screen != nullptr ? services.screen->isRecording() : std::nullopt; }

private:
    void onAlertWillDisappear() override;
    void createDetailInfo();
    void notificationUpdateTagListDB (const platform::Notification& n);
    void notificationUpdatePlaylistItem (const platform::Notification& n);
    void notificationPlaylistEdit (const platform::Notification& n);
    bool isTagListSource() { return mixTarget() == 1 && section == 0; }
    // Re-synchronises the queue with a track loaded outside the queue's
    // order (shuffle: it is taken out; list order: the run goes on after it).
    void takeOutOfQueue (const AudioID& track);
    std::optional<db::SongInfo> lastPlayed() const;
    Streaming& streamingService() { return services.streaming != nullptr ? *services.streaming : standIn; }

    Services services;
    Streaming standIn;
    int section = 0;
    std::int64_t itemID = 0;
    bool isPlaylistEditing = false;
    bool updateAutomixPlaylist = false;
    std::shared_ptr<AutomixAlert> alert;
    std::function<void()> alertBlock;
    bool playing = false;
    int timmer = 0;
    juce::StringArray categoryKeys;
    std::map<juce::String, MenuItem> menu;
    juce::String listTitle;
    std::vector<db::SongInfo> played;
    std::vector<std::size_t> unPlayed; // indexes into items, ascending
    std::vector<Item> items;
    std::mt19937_64 random { std::random_device {}() };
};

} // namespace deck
