/*
 * Writes a track to disk while it is still arriving and lets readers follow the growing file. An
 * Asset resets, completes or fails its download and passes each change to the database hooks;
 * notify_readers() then hands new byte counts to its AssetReaders. AssetWriter gathers bytes into
 * 1024-byte blocks, so finish() must come before Asset::complete(), which destroys the writer
 * together with a block not yet written.
 */
#include "Asset.h"

#include "FileHelpers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace beatport
{

AssetReader::AssetReader (const std::string& path, client* owner, ReaderCallback callback, void* user, long long trackId)
    : owner (owner), callback (callback), user (user), trackId (trackId)
{
    file = std::fopen (path.c_str(), "rb");
}

AssetReader::~AssetReader()
{
    if (file != nullptr)
        std::fclose (file);
}

// Returns the bytes copied, -1 for a missing or unreadable file, -3 for bad arguments, or -2 when
// nothing can be read at `offset` yet. Past the end of a complete file the result is also -2, but
// with `finished` set to 1, so a caller has to look at both. `finished` is not cleared here.
int AssetReader::read (void* destination, int offset, int length, unsigned char* finished)
{
    if (file == nullptr)
        return -1;
    if (destination == nullptr || offset < 0 || length < 0)
        return -3;
    const bool isComplete = complete.load (std::memory_order_acquire) != 0;
    const int availableBytes = available.load (std::memory_order_acquire);
    if (availableBytes - offset < 1)
    {
        if (isComplete && finished != nullptr)
            *finished = 1;
        return -2;
    }
    int remaining = std::min (length, availableBytes - offset);
    if (remaining == 0)
        return 0;
    auto* out = static_cast<char*> (destination);
    int copied = 0;
    while (remaining > 0)
    {
        const int blockNumber = offset / kBlock;
        if (blockNumber != cachedBlock)
        {
            // Forgotten before the read, because a failed or short fread leaves the buffer partly
            // overwritten.
            cachedBlock = -1;
            if (std::fseek (file, (long) blockNumber * kBlock, SEEK_SET) != 0)
                return -1;
            const auto got = std::fread (block, 1, kBlock, file);
            if (got < (std::size_t) kBlock)
            {
                if (! std::feof (file))
                    return -1;
                std::clearerr (file);
                if (isComplete)
                {
                    if (finished != nullptr)
                        *finished = 1;
                    break;
                }
                // `available` counts received bytes and can run ahead of the blocks on disk. With
                // 1500 received the file holds 1024: a read of 100 at offset 1000 copies 24, finds
                // block 1 short and returns -2, so the caller must repeat it from the same offset.
                return -2;
            }
            cachedBlock = blockNumber;
        }
        const int inBlock = offset % kBlock;
        const int take = std::min (remaining, kBlock - inBlock);
        std::memcpy (out + copied, block + inBlock, (std::size_t) take);
        copied += take;
        offset += take;
        remaining -= take;
    }
    if (isComplete && offset >= availableBytes && finished != nullptr)
        *finished = 1;
    return copied;
}

AssetWriter::AssetWriter (const std::string& path)
{
    os::write_file (path, {}); // creates it private (0600), empty
    file = std::fopen (path.c_str(), "wb");
}

AssetWriter::~AssetWriter()
{
    if (file != nullptr)
        std::fclose (file);
}

// Bytes reach the file only when a block fills: 1500 bytes put 1024 on disk and keep 476 for the
// next call or finish().
bool AssetWriter::write (const char* data, std::size_t length)
{
    if (file == nullptr)
        return false;
    while (length > 0)
    {
        const auto take = std::min (length, sizeof (block) - fill);
        std::memcpy (block + fill, data, take);
        fill += take;
        data += take;
        length -= take;
        written += take;
        if (fill == sizeof (block))
        {
            if (std::fwrite (block, 1, sizeof (block), file) != sizeof (block) || std::fflush (file) != 0)
                return false;
            fill = 0;
        }
    }
    return true;
}

bool AssetWriter::finish()
{
    if (file == nullptr)
        return false;
    if (fill > 0)
    {
        // Padding does not raise `written`: those 476 bytes get 548 zeros, the file grows to 2048,
        // and bytes() still gives 1500.
        std::memset (block + fill, 0, sizeof (block) - fill);
        if (std::fwrite (block, 1, sizeof (block), file) != sizeof (block) || std::fflush (file) != 0)
            return false;
        fill = 0;
    }
    return true;
}

Asset::Asset (long long trackId, std::string filePath, Hooks databaseHooks)
    : id (trackId), path (std::move (filePath)), hooks (std::move (databaseHooks))
{
}

void Asset::reset_download()
{
    state = 0;
    size = 0;
    total = 0;
    status = 14;
    text.clear();
    // The old writer closes its file first, as the new one truncates the same path.
    writer.reset();
    writer = std::make_unique<AssetWriter> (path);
    if (hooks.deletedAsset)
        hooks.deletedAsset (id);
}

void Asset::complete (std::size_t bytes)
{
    state = 3;
    status = 0;
    text = "Downloaded";
    size = bytes;
    writer.reset();
    if (hooks.downloadComplete)
        hooks.downloadComplete (id, (long long) bytes);
}

void Asset::fail (int code, const std::string& message)
{
    state = 4;
    size = 0;
    status = code;
    text = message;
    writer.reset();
    os::remove_file (path);
    if (hooks.deletedAsset)
        hooks.deletedAsset (id);
}

void Asset::notify_readers (int code, int availableBytes, int totalBytes)
{
    // The loop walks a copy of the pointers, so a callback that opens a reader or closes its own
    // does not disturb it.
    std::vector<AssetReader*> snapshot;
    for (auto& reader : readers)
        snapshot.push_back (reader.get());
    for (auto* reader : snapshot)
    {
        reader->available.store (availableBytes, std::memory_order_release);
        if (code == 0)
            reader->complete.store (1, std::memory_order_release);
        if (reader->callback != nullptr)
            reader->callback (reader->owner, reader->user, id, (load::status) code, totalBytes, availableBytes, reader);
    }
}

AssetReader* Asset::open_reader (client* owner, ReaderCallback callback, void* user)
{
    // The list owns the reader; the returned pointer is valid until close_reader() or the end of
    // the asset.
    readers.push_back (std::make_unique<AssetReader> (path, owner, callback, user, id));
    if (hooks.openedReader)
        hooks.openedReader (id);
    return readers.back().get();
}

void Asset::close_reader (AssetReader* reader)
{
    readers.remove_if ([reader] (const std::unique_ptr<AssetReader>& r) { return r.get() == reader; });
}

} // namespace beatport
