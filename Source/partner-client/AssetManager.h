#pragma once

#include "Asset.h"
#include "AssetDatabase.h"
#include "PlaybackAnalytics.h"
#include "TrackIdTable.h"

#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace beatport
{

class DataStore;
struct Response;

// The user's track files: one Asset per track in use, the download road
// (metadata request, then the file in blocks of 1024 bytes), a bounded
// cache that evicts the least-played closed track, the locker, the
// readers with their limit, and the reconciliation of files and tables when
// it is built. The size recorded for a complete track is the number of
// bytes written.
//
// Threads: every method with the client's lock held (client calls, and
// transport callbacks that take the lock with acquire-if-running).
class AssetManager
{
public:
    struct Grants
    {
        int cacheCapacity = 20;
        int lockerCapacity = 0;
        int readerLimit = 1;
        int qualityIndex = 0;
        bool fullTrack = false;
    };

    AssetManager (Services& services, DataStore& store, os::thread_synchronizer& clientLock, client* owner,
                  std::string trackFolder, Grants grants);
    ~AssetManager();

    AssetManager (const AssetManager&) = delete;
    AssetManager& operator= (const AssetManager&) = delete;

    void* open_reader (long long id, ReaderCallback callback, void* user);
    bool close_reader (void* handle);
    bool move_to_cache (long long id);
    PlayEventData play_event_data (void* handle);
    bool is_application_reader (void* handle) const { return applicationReaders.count (handle) != 0; }

    std::size_t open_assets() const { return assets.size(); }

    // The service's own text of a failed reply ("error", else "detail"),
    // or the status text.
    static std::string error_text (const Response& reply);
    const std::set<long long>& cache_ids() const { return cache.ids(); }

private:
    std::shared_ptr<Asset> make_asset (long long id);
    std::shared_ptr<Asset> get_asset (long long id);
    void verify_file (Asset& asset);
    bool fetch (const std::shared_ptr<Asset>& asset);
    bool make_room();
    void openInternalReader (const std::shared_ptr<Asset>& asset);
    bool download (std::weak_ptr<Asset> asset);
    void save_metadata_and_start_download (std::weak_ptr<Asset> asset, Response& reply);
    std::size_t write_bytes (std::weak_ptr<Asset> asset, const char* data, std::size_t length, std::size_t received, std::size_t total);
    void finish_download (std::weak_ptr<Asset> asset, int status, const std::string& text);
    void close_internal_readers (Asset& asset);
    void unregister (long long id);
    static int load_status_of (int replyStatus);
    std::string trackPath (long long id) const;

    void sync_files();
    void sync_tables();
    void sync_locker_files();
    void sync_cache_files();

    Services& services;
    DataStore& store;
    os::thread_synchronizer& clientLock;
    client* const owner;
    const std::string folder;
    const Grants grants;
    TrackStatements statements;
    TrackIdTable cache;
    TrackIdTable locker;
    std::unordered_map<long long, std::shared_ptr<Asset>> assets;
    std::unordered_map<void*, long long> applicationReaders;
    std::map<long long, std::set<AssetReader*>> internalReaders;
    // Set while the manager lives; transport callbacks that outlive it see it cleared.
    std::shared_ptr<bool> alive;
};

} // namespace beatport
