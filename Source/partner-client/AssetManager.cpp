/*
 * Opens track files for the application, fetches those not on disk, and keeps the files, the
 * tables and the cache and locker lists in step. open_reader() finds or creates the Asset of an
 * id; if it is idle, fetch() sees that the id is in one of the lists and download() asks for
 * metadata, whose reply starts the file transfer. Bytes arrive through write_bytes() and the end
 * through finish_download(), which informs the readers. These callbacks take the client's lock and
 * hold the asset weakly, so an asset dropped meanwhile is passed over. An internal reader keeps an
 * asset registered during its download, even with no application reader left.
 */
#include "AssetManager.h"

#include "DataStore.h"
#include "FileHelpers.h"
#include "Json.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <stdexcept>
#include <vector>

namespace beatport
{

namespace
{
// Prefixes compared with the `stream_quality` of cached tracks in sync_tables(), indexed by
// grants.qualityIndex.
constexpr const char* kQualityTexts[4] = { "unknown", ".128k.", ".256k.", "lossless" };
} // namespace

AssetManager::AssetManager (Services& s, DataStore& dataStore, os::thread_synchronizer& lock, client* clientOwner, std::string trackFolder,
                            Grants userGrants)
    : services (s), store (dataStore), clientLock (lock), owner (clientOwner), folder (std::move (trackFolder)), grants (userGrants),
      statements (dataStore), cache (dataStore, "track_cache", userGrants.cacheCapacity),
      locker (dataStore, "track_locker", userGrants.lockerCapacity), alive (std::make_shared<bool> (true))
{
    if (! os::is_folder (folder))
        os::make_folder (folder);
    // The lists are loaded first, because the sync passes ask what they contain. sync_files() then
    // deletes stray files, sync_tables() drops or refetches by what the rows say, and the last two
    // look for files still missing. A track that sync_tables() has begun to fetch already has an
    // empty file from its AssetWriter, so sync_locker_files() does not start it a second time.
    cache.load();
    locker.load();
    sync_files();
    sync_tables();
    sync_locker_files();
    sync_cache_files();
}

// The http callbacks read the flag while holding the client's lock, so destruction needs that lock
// as well, or a lock already stopped.
AssetManager::~AssetManager()
{
    *alive = false;
    assets.clear();
}

std::string AssetManager::trackPath (long long id) const { return fmt::format ("{}/{}.trk", folder, id); }

// The hooks capture `this`, so an asset must not use them after the manager is gone. A failed
// database update is only logged and stops neither the reader nor the download.
std::shared_ptr<Asset> AssetManager::make_asset (long long id)
{
    Asset::Hooks hooks;
    hooks.openedReader = [this] (long long trackId) {
        if (const auto [ok, error] = statements.increment_plays (trackId); ! ok)
            services.logger->warn ("Database hook 'opened_reader' failed: {}", error);
    };
    hooks.downloadComplete = [this] (long long trackId, long long size) {
        if (const auto [ok, error] = statements.set_size (trackId, size); ! ok)
            services.logger->warn ("Database hook 'download_complete' failed: {}", error);
    };
    hooks.deletedAsset = [this] (long long trackId) {
        if (const auto [ok, error] = statements.clear_size (trackId); ! ok)
            services.logger->warn ("Database hook 'deleted_asset' failed: {}", error);
    };
    return std::make_shared<Asset> (id, trackPath (id), std::move (hooks));
}

// Creating an asset touches the disk: verify_file() either marks the existing file complete or
// starts it over as an empty one.
std::shared_ptr<Asset> AssetManager::get_asset (long long id)
{
    if (const auto found = assets.find (id); found != assets.end())
        return found->second;
    auto asset = make_asset (id);
    assets[id] = asset;
    verify_file (*asset);
    return asset;
}

void AssetManager::verify_file (Asset& asset)
{
    long long recorded = 0;
    std::string error;
    if (! statements.recorded_size (asset.id, recorded, error))
    {
        services.logger->warn ("Failed to get size of asset {}: {}", asset.id, error);
        recorded = 0;
    }
    const auto length = (long long) os::file_size (asset.path);
    // A complete file is padded to a whole block, so it may exceed the recorded size by up to one
    // block. With 1500 recorded, 2048 on disk passes (limit 2524), while 1024 is too short and the
    // file is started over. A recorded 0 means no complete file and does not pass.
    if (recorded >= 1 && length >= recorded && length <= recorded + AssetReader::kBlock)
        asset.complete ((std::size_t) recorded);
    else
    {
        services.logger->debug ("File of asset {} not downloaded.", asset.id);
        asset.reset_download();
    }
}

// The asset owns its readers, so the application handles for this id are dropped along with it;
// left in the map they would point at destroyed readers. Only the map's reference to the asset
// goes: a caller holding a shared_ptr can still finish its work.
void AssetManager::unregister (long long id)
{
    for (auto it = applicationReaders.begin(); it != applicationReaders.end();)
        it = it->second == id ? applicationReaders.erase (it) : std::next (it);
    assets.erase (id);
}

// The limit counts application readers across all tracks, not internal ones. What happens next
// depends on the asset's state: a finished or failed one is reported through the callback at once,
// an idle one is fetched, and for one already being fetched the reader just waits for the next
// notification.
void* AssetManager::open_reader (long long id, ReaderCallback callback, void* user)
{
    if ((int) applicationReaders.size() >= grants.readerLimit)
    {
        services.logger->warn ("Too many assets open");
        if (callback != nullptr)
            callback (owner, user, id, load::tooManyReaders, -1, -1, nullptr);
        return nullptr;
    }
    auto asset = get_asset (id);
    AssetReader* reader = asset->open_reader (owner, callback, user);
    applicationReaders[reader] = id;
    services.logger->debug ("Opened reader {} for asset {}.", (void*) reader, id);
    switch (asset->state)
    {
        case 3:
            // The count goes in before the flag, the order read() depends on; otherwise it could
            // see a complete file with 0 bytes and report the end.
            reader->available.store ((int) asset->size, std::memory_order_release);
            reader->complete.store (1, std::memory_order_release);
            if (callback != nullptr)
                callback (owner, user, id, load::complete, (int) asset->size, (int) asset->size, reader);
            break;
        case 4:
            // A failed track is not fetched again while its asset stays registered. Once the last
            // reader has closed and the asset is dropped, the next open starts afresh.
            reader->available.store (0, std::memory_order_release);
            if (asset->status == 0)
                reader->complete.store (1, std::memory_order_release);
            if (callback != nullptr)
                callback (owner, user, id, (load::status) asset->status, 0, 0, reader);
            break;
        case 0:
            // When the fetch cannot start, the callback gets a null reader, but the handle is
            // still returned and registered, so it counts towards the limit until closed.
            if (! fetch (asset) && callback != nullptr)
                callback (owner, user, id, load::diskFailure, -1, -1, nullptr);
            break;
        default: break;
    }
    return reader;
}

// Returns true in every case; an unknown handle is only logged. The asset is dropped once no
// reader of either kind is left.
bool AssetManager::close_reader (void* handle)
{
    const auto found = applicationReaders.find (handle);
    if (found == applicationReaders.end())
    {
        services.logger->warn ("Attempted to close unopened reader {}.", handle);
        return true;
    }
    const long long id = found->second;
    services.logger->debug ("Closing reader {} for asset {}.", handle, id);
    applicationReaders.erase (found);
    // Tested with count() first, because operator[] alone would insert an empty entry for a
    // missing id.
    const auto asset = assets.count (id) != 0 ? assets[id] : nullptr;
    if (asset == nullptr)
        return true;
    asset->close_reader (static_cast<AssetReader*> (handle));
    for (const auto& [reader, trackId] : applicationReaders)
        if (trackId == id)
            return true;
    // The last application reader has gone, so progress reports stop. The download itself goes on,
    // as its internal reader keeps the asset registered and the file is completed for later use.
    if (asset->state == 1 || asset->state == 2)
        asset->lock.stop();
    if (asset->readers.empty())
    {
        services.logger->debug ("Closing asset {}.", id);
        unregister (id);
    }
    return true;
}

// An id has to be in the locker or the cache before its download starts, because sync_files()
// deletes files found in neither. False means no place could be had, and nothing was requested.
bool AssetManager::fetch (const std::shared_ptr<Asset>& asset)
{
    const long long id = asset->id;
    if (! locker.contains (id) && ! cache.contains (id))
    {
        // A full cache gives up one track for the new one. A limit of 0 counts as full even when
        // the cache is empty, so make_room() then finds nothing to remove and the fetch fails.
        if ((int) cache.ids().size() == cache.limit())
        {
            services.logger->debug ("Cache full.");
            if (! make_room())
            {
                services.logger->error ("Failed to make room in cache.");
                return false;
            }
        }
        if (! cache.add (id))
        {
            services.logger->warn ("Failed to add {} to cache: {}", id, store.error_text());
            return false;
        }
    }
    openInternalReader (asset);
    return true;
}

void AssetManager::openInternalReader (const std::shared_ptr<Asset>& asset)
{
    services.logger->debug ("Opening internal reader for asset {}.", asset->id);
    // This reader has no owner or callback and is not in `applicationReaders`; it is there to keep
    // asset->readers from becoming empty until close_internal_readers() runs.
    internalReaders[asset->id].insert (asset->open_reader (nullptr, nullptr, nullptr));
    download (asset);
}

// Removes one cached track, the least played that is not in use. With play counts 2, 5 and 9 and
// the first one open, the track with 5 goes. The inner join passes over cached ids without a row
// in `tracks`.
bool AssetManager::make_room()
{
    std::vector<long long> candidates;
    try
    {
        auto* select = store.prepare ("SELECT a.id,a.num_plays FROM tracks a INNER JOIN track_cache c ON a.id = c.id ORDER BY a.num_plays ASC");
        int code;
        while ((code = sqlite3_step (select)) == SQLITE_ROW)
        {
            const auto id = sqlite3_column_int64 (select, 0);
            if (id == 0)
                break;
            candidates.push_back (id);
        }
        // SQLITE_ROW is no failure here, as the loop also stops early on an id of 0, which is what
        // SQLite returns for a NULL as well.
        const bool failed = code != SQLITE_ROW && code != SQLITE_DONE;
        const auto error = store.error_text();
        DataStore::finalize (select);
        if (failed)
            throw std::runtime_error (error);
    }
    catch (const std::exception& failure)
    {
        services.logger->error ("Failed to select a track for removal: {}", failure.what());
        return false;
    }
    if (candidates.empty())
    {
        services.logger->error ("No cached tracks available to be removed");
        return false;
    }
    for (const auto id : candidates)
    {
        // A registered asset has readers or a download under way, so its file must stay.
        if (assets.count (id) != 0)
            continue;
        auto temporary = make_asset (id);
        services.logger->debug ("Making room in cache by removing {}.", id);
        // Empties the file and, through the deletedAsset hook, clears its recorded size. The empty
        // file itself stays until sync_files() finds it in neither list at a later start.
        temporary->reset_download();
        return cache.remove (id);
    }
    services.logger->error ("Failed to select a track for removal: Found none ({} open)", assets.size());
    return false;
}

// False means only that the id was not in the locker. Otherwise the id leaves the locker even when
// the cache has no room for it, and true is returned.
bool AssetManager::move_to_cache (long long id)
{
    services.logger->debug ("Removing asset {} from locker.", id);
    if (! locker.contains (id))
        return false;
    locker.remove (id);
    if ((int) cache.ids().size() < cache.limit())
    {
        services.logger->debug ("Moving asset {} to cache.", id);
        if (cache.add (id))
            return true;
        services.logger->warn ("Failed to move {} to cache: {}", id, store.error_text());
    }
    // Without a place in the cache the file no longer counts as downloaded; sync_files() deletes
    // it at a later start.
    statements.clear_size (id);
    return true;
}

// Turns the status of a failed reply into the code readers receive; a status not listed here
// becomes load::failed.
int AssetManager::load_status_of (int replyStatus)
{
    switch (replyStatus)
    {
        case 23: return load::aborted;
        case 401:
        case 403: return load::refused;
        case 404: return load::notFound;
        default: return load::failed;
    }
}

// Prefers the "error" text of a JSON body, then "detail", and falls back to the status text when
// the body is not JSON or has neither.
std::string AssetManager::error_text (const Response& reply)
{
    json_unique_ptr root (json_parse (reply.body.c_str()));
    if (root != nullptr)
    {
        if (const json* error = json_get_string (root.get(), "error"))
            return error->stringValue;
        if (const json* detail = json_get_string (root.get(), "detail"))
            return detail->stringValue;
    }
    return reply.status_text;
}

// Sends the metadata request and returns without waiting for the reply. The callback gets only a
// weak pointer, so a pending request does not keep a closed asset alive.
bool AssetManager::download (std::weak_ptr<Asset> weak)
{
    const auto asset = weak.lock();
    if (asset == nullptr)
        return false;
    // Set before the request goes out, so that a second open_reader() finds the track being
    // fetched and does not request it again.
    asset->state = 1;
    std::unique_ptr<request> metadata;
    if (grants.fullTrack)
    {
        services.logger->info ("Downloading full track");
        metadata = std::make_unique<request> (fmt::format ("/catalog/tracks/{}/download/", asset->id));
        metadata->add_param ("meta", "true");
    }
    else
    {
        services.logger->info ("Downloading preview");
        metadata = std::make_unique<request> (fmt::format ("/catalog/tracks/{}/", asset->id));
    }
    std::weak_ptr<bool> living = alive;
    services.http.send (std::move (metadata), [this, weak, living] (request*, Response& reply) {
        auto guard = clientLock.acquire_if_running();
        if (guard && living.lock() != nullptr && *living.lock())
            save_metadata_and_start_download (weak, reply);
    });
    return true;
}

// Every early exit goes through finish_download(), so readers hear of the failure and the id
// leaves both lists.
void AssetManager::save_metadata_and_start_download (std::weak_ptr<Asset> weak, Response& reply)
{
    const auto asset = weak.lock();
    if (asset == nullptr)
        return;
    if (! reply.ok)
        return finish_download (weak, load_status_of (reply.status), error_text (reply));
    json_unique_ptr root (json_parse (reply.body.c_str()));
    if (root == nullptr)
        return finish_download (weak, load::failed, "Failed to parse metadata response");
    std::string url;
    if (grants.fullTrack)
    {
        const json* location = json_get_string (root.get(), "location");
        if (location == nullptr)
            return finish_download (weak, load::failed, "No 'location'");
        // save_metadata() checks these fields too, but by throwing, which would reach the readers
        // as a disk failure instead of load::failed.
        if (json_get_int (root.get(), "length_ms") == nullptr || json_get_string (root.get(), "stream_quality") == nullptr)
            return finish_download (weak, load::failed, "Not available for streaming");
        // Copied into a string now, because save_metadata() removes "location" from this tree.
        url = location->stringValue;
    }
    else
    {
        const json* sample = json_get_string (root.get(), "sample_url");
        if (sample == nullptr)
            return finish_download (weak, load::failed, "No sample url");
        url = sample->stringValue;
    }
    try
    {
        statements.save_metadata (asset->id, root.get(), grants.fullTrack);
    }
    catch (const std::exception& failure)
    {
        services.logger->error ("Failed to write to disk: {}", failure.what());
        return finish_download (weak, load::diskFailure, "Failed to write metadata to disk");
    }
    asset->state = 2;
    asset->status = 1;
    asset->text = "Downloading";
    std::weak_ptr<bool> living = alive;
    auto isAlive = [living] {
        const auto flag = living.lock();
        return flag != nullptr && *flag;
    };
    services.http.download (
        std::make_unique<request> (url),
        [this, weak, isAlive] (const char* data, std::size_t size, std::size_t received, std::size_t total) -> std::size_t {
            auto guard = clientLock.acquire_if_running();
            if (! guard || ! isAlive())
                return 0;
            return write_bytes (weak, data, size, received, total);
        },
        [this, weak, isAlive] (request*, Response& done) {
            auto guard = clientLock.acquire_if_running();
            if (! guard || ! isAlive())
                return;
            if (done.ok)
                finish_download (weak, load::complete, done.status_text);
            else
                finish_download (weak, load_status_of (done.status), error_text (done));
        });
}

// Returns `length` when the bytes were taken and 0 when they were not.
std::size_t AssetManager::write_bytes (std::weak_ptr<Asset> weak, const char* data, std::size_t length, std::size_t received, std::size_t total)
{
    const auto asset = weak.lock();
    if (asset == nullptr)
        return 0;
    // Keeps the first announced length that is not 0; readers get 0 as the total until one is
    // known.
    if (asset->total == 0)
        asset->total = total;
    // Written before the readers are told, so the count they receive covers bytes already handed
    // to the writer.
    const bool written = asset->writer != nullptr && asset->writer->write (data, length);
    auto assetGuard = asset->lock.acquire_if_running();
    if (written)
    {
        if (assetGuard)
            asset->notify_readers (load::progress, (int) received, (int) asset->total);
        return length;
    }
    // A closed lock only silences progress; the failure is recorded either
    // way, so later readers of the track see it.
    asset->fail (load::diskFailure, "Failed to write bytes to disk");
    return 0;
}

// Ends a download, good or bad, and is also called when the metadata step fails. Success still
// turns into a failure if the writer is gone or the last block cannot be written.
void AssetManager::finish_download (std::weak_ptr<Asset> weak, int status, const std::string& text)
{
    const auto asset = weak.lock();
    if (asset == nullptr)
        return;
    if (status == load::complete)
    {
        if (asset->writer == nullptr || ! asset->writer->finish())
            asset->fail (load::diskFailure, "Failed to write final bytes to disk");
        else
        {
            services.logger->info ("Track {} downloaded", asset->id);
            // The bytes written, whatever length was announced (none, or a
            // wrong one after a refused HEAD).
            const auto bytes = asset->writer->bytes();
            // The byte count is read first because complete() destroys the writer, and complete()
            // comes before the notification so that a callback sees the asset as downloaded.
            asset->complete (bytes);
            asset->notify_readers (load::complete, (int) bytes, (int) bytes);
            close_internal_readers (*asset);
            return;
        }
    }
    else if (asset->state != 4)
    {
        // Skipped in state 4, so a failure already recorded by write_bytes() keeps its own status
        // and text.
        auto assetGuard = asset->lock.acquire_if_running();
        asset->fail (status, text);
    }
    services.logger->warn ("Track {} - {}", asset->id, asset->text);
    // A failed track leaves both lists, which frees its place and keeps the next start from
    // fetching it again.
    cache.remove (asset->id);
    locker.remove (asset->id);
    // A code of 0 would make notify_readers() mark the readers complete, so it is not sent for a
    // failure.
    if (asset->status != 0)
        asset->notify_readers (asset->status, 0, 0);
    close_internal_readers (*asset);
}

// Closing the last reader unregisters the asset, which may drop the map's reference while `asset`
// is still in use here. The caller must therefore hold a shared_ptr of its own.
void AssetManager::close_internal_readers (Asset& asset)
{
    const auto id = asset.id;
    const auto found = internalReaders.find (id);
    if (found != internalReaders.end())
    {
        const auto readers = found->second;
        for (auto* reader : readers)
        {
            services.logger->debug ("Closing internal reader {} for asset {}.", (void*) reader, id);
            asset.close_reader (reader);
            if (asset.readers.empty())
            {
                services.logger->debug ("Closing asset {}.", id);
                unregister (id);
            }
        }
        internalReaders.erase (id);
    }
}

// Only handles from open_reader() are known here. An unknown handle, or a track without a stored
// quality, gives default data without `success` being set.
PlayEventData AssetManager::play_event_data (void* handle)
{
    const auto found = applicationReaders.find (handle);
    if (found == applicationReaders.end())
        return {};
    PlayEventData data;
    std::string error;
    if (! statements.play_data (found->second, data.quality, data.length_ms, error))
    {
        services.logger->error ("Analytics failed to add metadata to track {}: {}.", found->second, error);
        return {};
    }
    data.success = true;
    data.id = found->second;
    return data;
}

// Deletes track files whose name holds no id or whose id is in neither list. In the second case
// the recorded size is cleared too, so a remaining row does not claim a complete file.
void AssetManager::sync_files()
{
    for (const auto& name : os::list_folder (folder))
    {
        if (! os::ends_with (name, "trk"))
            continue;
        const auto id = os::id_from_file_name (name);
        const auto path = os::join (folder, name);
        if (id == 0)
        {
            services.logger->error ("Failed to get ID from filename {}", name);
            os::remove_file (path);
        }
        else if (! cache.contains (id) && ! locker.contains (id))
        {
            statements.clear_size (id);
            os::remove_file (path);
        }
    }
}

// Cached tracks are expendable and locker tracks are not: an incomplete or undescribed track is
// dropped from the cache but fetched again for the locker. A failed query throws out of the
// constructor.
void AssetManager::sync_tables()
{
    std::vector<long long> drop, refetch;
    const auto collect = [&] (const std::string& sql, const char* failure, const std::function<void (sqlite3_stmt*)>& row) {
        auto* select = store.prepare (sql);
        int code;
        while ((code = sqlite3_step (select)) == SQLITE_ROW)
            row (select);
        const auto error = store.error_text();
        DataStore::finalize (select);
        if (code != SQLITE_DONE)
            throw std::runtime_error (fmt::format (fmt::runtime (failure), error));
    };
    collect ("SELECT t.id,t.size FROM tracks t LEFT JOIN track_cache tc ON tc.id = t.id LEFT JOIN track_locker tl ON tl.id = t.id "
             "WHERE (tc.id IS NOT NULL OR tl.id IS NOT NULL) AND t.size IS NULL",
             "Failed to sync local assets: {}", [&] (sqlite3_stmt* row) {
                 const auto id = sqlite3_column_int64 (row, 0);
                 // The cache is asked first. An id that is in both lists loses its file below, and
                 // sync_locker_files() then finds it missing and fetches it.
                 if (cache.contains (id))
                     drop.push_back (id);
                 else if (locker.contains (id))
                     openInternalReader (get_asset (id));
             });
    collect ("SELECT c.id FROM track_cache c LEFT JOIN tracks t ON t.id = c.id WHERE t.id IS NULL", "Failed to sync cache: {}",
             [&] (sqlite3_stmt* row) { drop.push_back (sqlite3_column_int64 (row, 0)); });
    // Drops cached tracks of another quality: index 2 keeps rows starting with ".256k." and drops
    // ".128k." ones. The index is clamped to 0 to 3, so 7 is read as 3. The "2_min_preview" stored
    // for previews matches none of the texts, so cached previews are dropped too.
    collect (fmt::format ("SELECT c.id FROM track_cache c LEFT JOIN tracks t ON t.id = c.id WHERE t.id IS NOT NULL AND t.stream_quality NOT LIKE '{}%'",
                          kQualityTexts[std::min (std::max (grants.qualityIndex, 0), 3)]),
             "Failed to sync cache: {}", [&] (sqlite3_stmt* row) { drop.push_back (sqlite3_column_int64 (row, 0)); });
    collect ("SELECT l.id FROM track_locker l LEFT JOIN tracks t ON t.id = l.id WHERE t.id IS NULL", "Failed to sync locker: {}",
             [&] (sqlite3_stmt* row) { refetch.push_back (sqlite3_column_int64 (row, 0)); });
    // Handled only now, when the selects are finalized, since removing and fetching change the
    // tables they read.
    for (const auto id : drop)
    {
        cache.remove (id);
        os::remove_file (trackPath (id));
    }
    for (const auto id : refetch)
        fetch (get_asset (id));
}

void AssetManager::sync_locker_files()
{
    for (const auto id : locker.ids())
        if (! os::is_file (trackPath (id)))
        {
            auto asset = get_asset (id);
            asset->reset_download();
            openInternalReader (asset);
        }
}

void AssetManager::sync_cache_files()
{
    // Collected first, so that cache.remove() does not run while cache.ids() is being walked.
    std::vector<long long> missing;
    for (const auto id : cache.ids())
        if (! os::is_file (trackPath (id)))
        {
            // Clears the recorded size through the hook; the asset is then unregistered, as nobody
            // has it open.
            get_asset (id)->reset_download();
            unregister (id);
            missing.push_back (id);
        }
    for (const auto id : missing)
        cache.remove (id);
}

} // namespace beatport
