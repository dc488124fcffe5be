#pragma once

#include "Client.h"
#include "ThreadSynchronizer.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <list>
#include <memory>
#include <string>

namespace beatport
{

// A reader over a track file that may still be growing. The file is written
// in whole blocks of 1024 bytes before `available` is raised.
//
// Threads: read() on any one thread at a time, without a lock; the fields
// are set under the client's lock.
class AssetReader
{
public:
    static constexpr int kBlock = 1024;

    AssetReader (const std::string& path, client* owner, ReaderCallback callback, void* user, long long trackId);
    ~AssetReader();

    AssetReader (const AssetReader&) = delete;
    AssetReader& operator= (const AssetReader&) = delete;

    int read (void* destination, int offset, int length, unsigned char* finished);

    // The writer stores the count before the flag (release); read() loads
    // the flag first, then the count (acquire).
    std::atomic<int> available { 0 };
    std::atomic<unsigned char> complete { 0 };

    client* const owner;
    const ReaderCallback callback;
    void* const user;
    const long long trackId;

private:
    FILE* file = nullptr;
    int cachedBlock = -1;
    char block[kBlock] {};
};

// The file of a track being written: whole blocks of 1024 bytes, the last
// one padded with zeros when the download completes.
class AssetWriter
{
public:
    explicit AssetWriter (const std::string& path);
    ~AssetWriter();

    bool write (const char* data, std::size_t length);
    bool finish();
    std::size_t bytes() const { return written; }

private:
    FILE* file = nullptr;
    char block[AssetReader::kBlock] {};
    std::size_t fill = 0, written = 0;
};

// One track in use: its file, state (0 idle, 1 metadata asked, 2
// downloading, 3 downloaded, 4 failed), readers and database hooks.
//
// Threads: every method with the client's lock held; the asset's own lock
// guards progress reports and is closed when the last application reader
// of a fetching asset goes away.
class Asset
{
public:
    struct Hooks
    {
        std::function<void (long long)> openedReader;
        std::function<void (long long, long long)> downloadComplete;
        std::function<void (long long)> deletedAsset;
    };

    Asset (long long id, std::string path, Hooks hooks);

    void reset_download();
    void complete (std::size_t bytes);
    void fail (int code, const std::string& text);
    void notify_readers (int status, int availableBytes, int total);
    AssetReader* open_reader (client* owner, ReaderCallback callback, void* user);
    void close_reader (AssetReader* reader);

    const long long id;
    const std::string path;
    os::thread_synchronizer lock;
    int state = 0;
    std::size_t size = 0;
    std::size_t total = 0;
    int status = 14;
    std::string text;
    std::list<std::unique_ptr<AssetReader>> readers;
    std::unique_ptr<AssetWriter> writer;

private:
    Hooks hooks;
};

} // namespace beatport
