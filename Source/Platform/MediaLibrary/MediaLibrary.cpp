/*
 * Builds the library's item list by scanning a folder, on request or on a warm-up thread, and
 * looks items up by id or asset location. A scan works on private data and takes the lock only to
 * read the folder and to publish its result. Lookups go through getItems(), which joins a warm-up
 * first and scans if nothing has been published. One mutex guards the folder, items and decoder
 * factory, another the warm-up thread; where both are needed, the thread's is taken first.
 */
#include "MediaLibrary.h"

#include "MediaTagReader.h"

#include <algorithm>
#include <set>

namespace platform
{

MediaLibrary& MediaLibrary::getInstance()
{
    static MediaLibrary instance;
    return instance;
}

MediaLibrary::MediaLibrary() : musicFolder (defaultMusicFolder()) {}

// Destroying a std::thread that is still joinable ends the process, so the warm-up is joined
// first.
MediaLibrary::~MediaLibrary() { waitForWarmUp(); }

void MediaLibrary::startWarmUp()
{
    const std::lock_guard<std::mutex> guard (warmUpLock);
    {
        const std::lock_guard<std::mutex> itemsGuard (lock);
        // A finished thread stays joinable until joined, so a second call cannot overwrite it.
        if (scanned || warmUp.joinable())
            return;
    }
    warmUp = std::thread ([this] { scan(); });
}

void MediaLibrary::waitForWarmUp()
{
    const std::lock_guard<std::mutex> guard (warmUpLock);
    // Joins while holding warmUpLock. This cannot deadlock because scan() never takes that lock;
    // it must not start to.
    if (warmUp.joinable())
        warmUp.join();
}

juce::File MediaLibrary::defaultMusicFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("Music");
}

void MediaLibrary::setMusicFolder (const juce::File& folder)
{
    // Has to come before taking the lock: the running scan needs that lock to finish, so waiting
    // with it held would deadlock.
    waitForWarmUp();
    const std::lock_guard<std::mutex> guard (lock);
    musicFolder = folder;
    items.clear();
    scanned = false;
}

juce::File MediaLibrary::getMusicFolder() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return musicFolder;
}

const juce::StringArray& MediaLibrary::audioFileExtensions()
{
    static const juce::StringArray extensions { ".mp3", ".m4a", ".mp4", ".wav", ".aif", ".aiff", ".flac", ".fla", ".ogg" };
    return extensions;
}

std::uint64_t MediaLibrary::attributeIdFor (const juce::String& text)
{
    // The hash of an empty text is not 0, so "no tag" needs its own case.
    return text.isEmpty() ? 0 : persistentIdFor (text);
}

std::uint64_t MediaLibrary::persistentIdFor (const juce::String& relativePath)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char* c = relativePath.toRawUTF8(); *c != 0; ++c)
    {
        // The cast keeps bytes above 127 from being sign-extended, which would flip the hash's
        // upper bits.
        hash ^= std::uint8_t (*c);
        hash *= 0x100000001b3ull;
    }
    // 0 is reserved for "no id", so a hash of 0 becomes 1.
    return hash != 0 ? hash : 1;
}

juce::String MediaLibrary::assetUrlFor (std::uint64_t persistentId, const juce::String& extension)
{
    return juce::String (assetUrlPrefix) + "item/item" + extension.toLowerCase() + "?id=" + juce::String (persistentId);
}

void MediaLibrary::scan()
{
    // The folder is copied so that the slow walk and tag reading run without the lock.
    const juce::File folder = getMusicFolder();
    std::vector<MediaItem> found;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        const auto& file = entry.getFile();
        if (! audioFileExtensions().contains (file.getFileExtension().toLowerCase()))
            continue;
        MediaItem item;
        item.file = file;
        // The file name is set before the tags are read, as the title to fall back on.
        item.title = file.getFileNameWithoutExtension();
        MediaTagReader::read (file, item);
        // These ids hash the tag texts, so they can only be computed after the tags are read.
        item.artistPersistentId = attributeIdFor (item.artist);
        item.albumPersistentId = attributeIdFor (item.album);
        item.genrePersistentId = attributeIdFor (item.genre);
        item.composerPersistentId = attributeIdFor (item.composer);
        found.push_back (item);
    }
    // Directory order is not fixed; sorting first makes the collision handling below repeatable.
    std::sort (found.begin(), found.end(), [] (const MediaItem& a, const MediaItem& b)
               { return a.file.getFullPathName() < b.file.getFullPathName(); });

    // Ids follow the relative path; the rare collision takes the next free
    // value, in path order, so ids stay the same from one scan to the next.
    std::set<std::uint64_t> taken;
    for (auto& item : found)
    {
        std::uint64_t id = persistentIdFor (item.file.getRelativePathFrom (folder));
        // If two paths both hash to 7, the first in path order keeps 7 and the second gets 8. The
        // test for 0 covers the increment wrapping around.
        while (id == 0 || ! taken.insert (id).second)
            ++id;
        item.persistentId = id;
        item.assetUrl = assetUrlFor (id, item.file.getFileExtension());
    }

    const std::lock_guard<std::mutex> guard (lock);
    // If the folder was changed during the walk, the result belongs to the old one and is
    // discarded.
    if (musicFolder == folder)
    {
        items = std::move (found);
        scanned = true;
    }
}

std::vector<MediaItem> MediaLibrary::getItems()
{
    waitForWarmUp();
    {
        const std::lock_guard<std::mutex> guard (lock);
        if (scanned)
            return items;
    }
    // The lock is released by now; scan() takes it itself, and the mutex is not recursive.
    scan();
    const std::lock_guard<std::mutex> guard (lock);
    return items;
}

std::optional<MediaItem> MediaLibrary::findItem (std::uint64_t persistentId)
{
    for (auto& item : getItems())
        if (item.persistentId == persistentId)
            return item;
    return std::nullopt;
}

std::optional<MediaItem> MediaLibrary::findItemForAssetUrl (const juce::String& assetUrl)
{
    if (! assetUrl.startsWith (assetUrlPrefix))
        return std::nullopt;
    const auto query = assetUrl.fromFirstOccurrenceOf ("?", false, false);
    for (const auto& pair : juce::StringArray::fromTokens (query, "&", ""))
        if (pair.upToFirstOccurrenceOf ("=", false, false) == "id")
        {
            const auto value = pair.fromFirstOccurrenceOf ("=", false, false);
            // strtoull alone would accept signs and leading blanks and stop quietly at other
            // characters, reading "12abc" as 12. The first "id" pair decides; later ones are not
            // looked at.
            if (value.isEmpty() || ! value.containsOnly ("0123456789"))
                return std::nullopt;
            return findItem (std::uint64_t (std::strtoull (value.toRawUTF8(), nullptr, 10)));
        }
    return std::nullopt;
}

void MediaLibrary::setDecoderFactory (DecoderFactory factory)
{
    const std::lock_guard<std::mutex> guard (lock);
    decoderFactory = std::move (factory);
}

std::unique_ptr<MediaAssetDecoder> MediaLibrary::createDecoder (const juce::File& file)
{
    DecoderFactory factory;
    {
        const std::lock_guard<std::mutex> guard (lock);
        // The factory is copied and called outside the lock, so it may take its time or call back
        // into the library without a deadlock.
        factory = decoderFactory;
    }
    return factory ? factory (file) : nullptr;
}

} // namespace platform
