/*
 * Decodes a track while its bytes are still arriving. open requests the track, takes a stream on
 * the store and registers a Progress listener before it hands the stream to the MP4 decoder; read
 * then pulls frames through that decoder, with pre-roll after a jump. Of the download's state,
 * isReadable uses only the two atomics that the listener keeps up to date.
 */
#include "BeatportReader.h"

#include "Source/streaming/StreamingManager.h"

#include <algorithm>

namespace vqxfrm
{

// open passes the value to the stream it creates, so a change takes effect with the next open.
std::atomic<int> BeatportReader::readWaitMs { BeatportReader::kDefaultReadWaitMs };

void BeatportReader::Progress::refresh (const juce::String& key)
{
    playableTime.store (bytes.getPublishedSamples (key),
                        std::memory_order_relaxed);
}

void BeatportReader::Progress::dataUpdated (const juce::String& key)
{
    refresh (key);
}

void BeatportReader::Progress::downloadFinished (const juce::String& key, bool ok)
{
    if (! ok)
        failed.store (true, std::memory_order_relaxed);
    refresh (key);
}

BeatportReader::BeatportReader()
{
    scratch.resize (kDecodeChunkFrames);
}

BeatportReader::~BeatportReader()
{
    BeatportReader::close();
}

bool BeatportReader::open (const juce::String& location)
{
    close();
    auto* store = streaming::StreamingManager::getByteSource (streaming::StreamingManager::beatportService);
    if (store == nullptr)
        return false;
    store->requestTrack (location);

    auto stream = store->createReadStream (location, readWaitMs.load (std::memory_order_relaxed));
    if (stream == nullptr)
        return false;
    auto watcher = std::make_unique<Progress> (*store);
    // Registered before the refresh: in the other order, progress published in between would stay
    // unseen until the next callback.
    store->addListener (location, watcher.get());
    watcher->refresh (location);
    // Set before the decoder opens, so that close can unregister the watcher if that fails.
    bytes = store;
    progress = std::move (watcher);
    trackPath = location;
    currentFrame = -1;
    if (! openFromStream (location, std::move (stream)))
    {
        close();
        return false;
    }
    return true;
}

void BeatportReader::close()
{
    FileReadMp4::close();
    // The store must drop its pointer before the watcher is destroyed.
    if (progress != nullptr)
        bytes->removeListener (trackPath, progress.get());
    progress.reset();
    bytes = nullptr;
    trackPath = {};
}

bool BeatportReader::isReadable (std::int64_t start, std::int32_t count)
{
    const auto end = std::min<std::int64_t> (start + count, length);
    const auto* p = progress.get();
    const auto scale = getMediaTimeScale();
    if (end < 0 || p == nullptr || p->failed.load (std::memory_order_relaxed) || scale == 0)
        return false;
    const auto time = p->playableTime.load (std::memory_order_relaxed);
    // A time of 180000 at scale 90000 and 44100 Hz gives 88200 frames, so in a longer track a
    // range ending at 88200 is readable and one ending at 88201 is not.
    const auto frames = (std::int64_t) ((double) time * samplingRate / scale);
    return frames >= std::min<std::int64_t> (length, end);
}

void BeatportReader::read (std::int64_t start, Float2* destination, std::int32_t count)
{
    if (destination == nullptr || count <= 0)
        return;
    // Without a signed-in user a Beatport track is silence, also where its
    // bytes are in the store.
    if (progress == nullptr || ! bytes->isServing())
    {
        writeSilence (destination, count);
        currentFrame = -1;
        return;
    }
    if (start != currentFrame && start > 0)
    {
        // Decode from before the target and drop, so that the decoder's
        // history is that of a sequential read.
        const auto preroll = std::min<std::int64_t> (start, kPrerollFrames);
        // A jump to frame 1000 decodes 512 and then 488 frames from 0, after which the read below
        // continues in sequence at the target.
        for (auto at = start - preroll; at < start;)
        {
            const auto n = (std::int32_t) std::min<std::int64_t> (kDecodeChunkFrames, start - at);
            FileReadMp4::read (at, scratch.data(), n);
            at += n;
        }
    }
    FileReadMp4::read (start, destination, count);
    currentFrame = start + count;
}

AbstractReader* BeatportReaderFactory::createReader (const juce::String& location)
{
    if (streaming::StreamingManager::exists()
        && streaming::StreamingManager::getInstance().isServiceTrack (streaming::StreamingManager::beatportService, location))
        return new BeatportReader();
    return nullptr;
}

} // namespace vqxfrm
