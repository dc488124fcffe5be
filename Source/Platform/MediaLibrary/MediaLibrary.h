#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform
{

// One track of the music library.
struct MediaItem
{
    std::uint64_t persistentId = 0; // stable while the file keeps its place in the music folder; never 0
    juce::File file;
    juce::String assetUrl;          // "ipod-library://item/item.<ext>?id=<persistent id>"
    juce::String title;             // the title tag; the file name without its extension when it has none
    juce::String artist;
    juce::String album;
    juce::String genre;
    juce::String composer;
    int year = 0;                   // 0 when unknown
    int trackNumber = 0;            // the album track number; 0 when unknown
    double duration = 0.0;          // seconds; 0 when unknown
    // Ids of the artist, album, genre and composer: one text, one id
    // (MediaLibrary::attributeIdFor); 0 when the tag is empty.
    std::uint64_t artistPersistentId = 0;
    std::uint64_t albumPersistentId = 0;
    std::uint64_t genrePersistentId = 0;
    std::uint64_t composerPersistentId = 0;
    int rating = 0;                 // 0..5; files carry none
};

// Decodes one library file to interleaved 32-bit float stereo at 44,100 Hz.
// The platform layer has no decoder of its own above the codec layer: the
// engine installs the factory that makes these (MediaLibrary::
// setDecoderFactory), so that library files go through the same readers as
// every other file.
class MediaAssetDecoder
{
public:
    virtual ~MediaAssetDecoder() = default;

    // Frames at 44,100 Hz.
    virtual std::int64_t getLengthInFrames() = 0;

    // The format of the file's audio (four-character code: '.mp3' for MPEG
    // layer III, 'aac ' for AAC, 'lpcm' for PCM ...).
    virtual std::uint32_t getFormatId() = 0;

    // Writes `frames` stereo frames from `startFrame` on; frames outside the
    // track are 0.
    virtual void read (std::int64_t startFrame, float* interleavedStereo, int frames) = 0;
};

// The items of the music library that share one artist or one album title,
// as the library's artist and album queries group them.
struct MediaItemCollection
{
    std::uint64_t persistentId = 0; // MediaLibrary::persistentIdFor of the grouping text; never 0
    juce::String name;              // the artist or album title (empty for items without one)
    std::vector<MediaItem> items;   // never empty, in the library's (path) order

    const MediaItem& representativeItem() const { return items.front(); }
};

// A playlist of the music library: an M3U file (".m3u" or ".m3u8") in the
// music folder. Each line that is neither empty nor a "#" directive names a
// file, relative to the playlist's folder or absolute; lines naming no item
// of the library are left out.
struct MediaPlaylist
{
    std::uint64_t persistentId = 0; // MediaLibrary::persistentIdFor of the file's relative path
    juce::String name;              // the file name without its extension
    juce::File file;
    std::vector<MediaItem> items;   // in the file's order; an item may stand more than once
};

// The item texts a search looks in.
enum class MediaProperty
{
    title,
    artist,
    albumTitle
};

// The device music library on Linux: the audio files of a music folder
// (default ~/Music; a setting) scanned into items with stable 64-bit
// persistent ids and "ipod-library://" asset locations. Tests point it at a
// temporary folder they fill.
//
// Threads: every method may be called from any thread; the item list is
// guarded by a lock and rebuilt by scan.
class MediaLibrary
{
public:
    static constexpr const char* assetUrlPrefix = "ipod-library://";

    using DecoderFactory = std::function<std::unique_ptr<MediaAssetDecoder> (const juce::File&)>;

    // The process-wide library, created on first use.
    static MediaLibrary& getInstance();

    // $HOME/Music.
    static juce::File defaultMusicFolder();

    // Points the library at another folder and forgets the items found so far.
    void setMusicFolder (const juce::File& folder);
    juce::File getMusicFolder() const;

    // Scans the music folder (recursively) for audio files and reads their
    // tags; the items sorted by path.
    void scan();

    // Starts the first scan on a background thread, so the library's items
    // are ready before anyone asks for them; getItems waits for it. Does
    // nothing when a scan was made or is running.
    void startWarmUp();

    // The items of the last scan (scanning first when none was made since
    // the folder was set).
    std::vector<MediaItem> getItems();

    std::optional<MediaItem> findItem (std::uint64_t persistentId);

    // The item an asset location names (by its "id" query value), when the
    // library holds it.
    std::optional<MediaItem> findItemForAssetUrl (const juce::String& assetUrl);

    // Whether the music folder can be read now: it exists, is readable and
    // holds at least one entry (an unmounted mount point is empty). While it
    // is unavailable, the library answers no item list at all, which callers
    // must not take for "the item is gone".
    bool isAvailable() const;

    // The items of this persistent id (none or one); no list at all when the
    // library is unavailable.
    std::optional<std::vector<MediaItem>> queryItems (std::uint64_t persistentId);

    // The items grouped by artist and by album title, the groups in the
    // user's-locale order of their names.
    std::vector<MediaItemCollection> getArtists();
    std::vector<MediaItemCollection> getAlbums();

    // The M3U playlists of the music folder, in path order.
    std::vector<MediaPlaylist> getPlaylists();

    // The items whose text contains `text`, ignoring case, diacritics and
    // character width, in their order; none for an empty text.
    static std::vector<MediaItem> itemsContaining (const std::vector<MediaItem>& items, MediaProperty property,
                                                   const juce::String& text);

    // The persistent id of a file with this path relative to the music
    // folder: 64-bit FNV-1a of its UTF-8 text, never 0.
    static std::uint64_t persistentIdFor (const juce::String& relativePath);

    // The id of an artist, album, genre or composer text: the same hash as
    // persistentIdFor; 0 for the empty text.
    static std::uint64_t attributeIdFor (const juce::String& text);

    static juce::String assetUrlFor (std::uint64_t persistentId, const juce::String& extension);

    // Extensions (with the dot, lower case) of the files a scan takes in.
    static const juce::StringArray& audioFileExtensions();

    void setDecoderFactory (DecoderFactory factory);

    // A decoder for a library file, or null when none is installed or the
    // file cannot be decoded.
    std::unique_ptr<MediaAssetDecoder> createDecoder (const juce::File& file);

    ~MediaLibrary();

private:
    MediaLibrary();
    void waitForWarmUp();

    mutable std::mutex lock;
    juce::File musicFolder;
    bool scanned = false;
    std::vector<MediaItem> items;
    DecoderFactory decoderFactory;
    std::thread warmUp;
    std::mutex warmUpLock; // guards warmUp (start and join)
};

} // namespace platform
