/*
 * Streams one media item as stereo float frames from a platform asset reader that is consumed
 * front to back. Loading starts the reader at or before readPosition_ and records in dummySamples_
 * how many frames to drop; reading discards those, fills the request and keeps any surplus in
 * cacheLR. Seeking therefore discards cache and reader and loads again, while the asset is kept
 * until unload. readPosition_ is where the last load aimed, not a running cursor, as reading does
 * not advance it.
 */
#include "iPodAssetReader.h"

#include <algorithm>

// The caller must check empty() first: popping an empty cache would return a stale frame and move
// the read index past the write index.
vqxfrm::Float2 iPodAssetReader::FrameCache::pop() noexcept
{
    const auto frame = storage[size_t (readIndex)];
    readIndex = (readIndex + 1) % std::int32_t (storage.size());
    return frame;
}

void iPodAssetReader::FrameCache::push (vqxfrm::Float2 frame)
{
    const auto capacity = std::int32_t (storage.size());
    storage[size_t (writeIndex)] = frame;
    writeIndex = (writeIndex + 1) % capacity;
    // Equal indices mean empty, so a ring that has just become full must grow at once or its
    // contents would seem to vanish. Starting empty, the 8,192nd push fills the first ring and
    // leaves 16,384 slots with the write index at 8,192.
    if (writeIndex != readIndex)
        return;

    // Full: twice the room, the frames in order from the read index.
    std::vector<vqxfrm::Float2> grown (size_t (capacity) * 2);
    for (std::int32_t i = 0; i < capacity; ++i)
        grown[size_t (i)] = storage[size_t ((readIndex + i) % capacity)];
    storage = std::move (grown);
    readIndex = 0;
    writeIndex = capacity;
}

iPodAssetReader::iPodAssetReader (float sampleRate, int bitDepth, int channel)
    : sampleRate_ (sampleRate), bitDepth_ (bitDepth), channel_ (channel)
{
}

iPodAssetReader::~iPodAssetReader()
{
    unload();
}

void iPodAssetReader::log (const char* text) const
{
    juce::Logger::writeToLog (text);
}

bool iPodAssetReader::loadWithURL (const juce::String& location)
{
    strURL_ = location;
    const auto timescale = std::int32_t (sampleRate_);

    // After a seek the asset is still present and is reused; only unload forces it to be created
    // and its format examined again.
    if (urlAsset_ == nullptr)
    {
        auto asset = platform::MediaAsset::createWithUrl (location);
        if (asset == nullptr)
        {
            log ("load error 1");
            return false;
        }

        const std::uint32_t format = asset->getAudioTrackFormatId();
        if (format == 0)
            return false;
        // For a 10-second MP3 item the flag keeps startFrame at 0, so everything before the
        // requested frame is decoded and dropped. It stays set across seeks because this block is
        // then skipped.
        if (format == kMp3Format && asset->getDuration().compare (platform::MediaTime::make (11, 1)) < 0)
        {
            disableSeek_ = true;
            asset = platform::MediaAsset::createWithUrl (location);
        }
        formatID_ = format;

        if (asset == nullptr)
        {
            log ("load error 7");
            return false;
        }
        urlAsset_ = asset;
        duration = asset->getDuration();
    }

    juce::String error;
    assetReader = platform::MediaAssetReader::create (urlAsset_, error);
    if (assetReader == nullptr)
    {
        log ("load error 2");
        return false;
    }

    if (urlAsset_->getAudioTrackFormatId() == 0)
    {
        assetReader.reset();
        log ("load error 5");
        return false;
    }
    assetReader->addTrackOutput (timescale, channel_, bitDepth_, true);

    std::int64_t startFrame = 0;
    if (! disableSeek_)
    {
        // A target of 5,000 starts at 3,976 and drops 1,024 frames; a target of 500 starts at 0
        // and drops 500.
        startFrame = readPosition_ > kPreRollFrames ? readPosition_ - kPreRollFrames : 0;
        if (formatID_ == kMp3Format)
        {
            // Never start an MP3 item within its last four seconds.
            const auto latest = duration - platform::MediaTime::make (4, 1);
            if (latest.compare (platform::MediaTime::make (0, 1)) > 0
                && latest.compare (platform::MediaTime::make (readPosition_, timescale)) < 0)
            {
                // For a 60-second item at 44,100 Hz and a target of 58 s (frame 2,557,800), the
                // latest start is 56 s, or frame 2,469,600. Less the pre-roll, decoding starts at
                // 2,468,576 and 89,224 frames are dropped.
                const auto frames = std::int64_t (latest.seconds() * sampleRate_);
                startFrame = frames > kPreRollFrames ? frames - kPreRollFrames : 0;
            }
        }
    }
    // Must follow every adjustment of startFrame, since this difference is what makes the first
    // delivered frame the requested one.
    dummySamples_ = readPosition_ - startFrame;

    assetReader->setTimeRange (platform::MediaTime::make (startFrame, timescale));
    if (! assetReader->startReading())
    {
        assetReader.reset();
        log ("load error 6");
        return false;
    }
    return true;
}

int iPodAssetReader::read (vqxfrm::Float2* out, int count)
{
    if (assetReader == nullptr)
        return -1;

    int delivered = 0;
    // Cached frames precede anything the asset reader still has to deliver, so they must go out
    // first.
    while (delivered < count && ! cacheLR.empty())
        out[delivered++] = cacheLR.pop();

    while (delivered < count)
    {
        const int frames = assetReader->copyNextSampleBuffer (sampleBuffer);
        if (frames <= 0)
            break;
        for (int i = 0; i < frames; ++i)
        {
            const vqxfrm::Float2 frame (sampleBuffer[size_t (2 * i)], sampleBuffer[size_t (2 * i + 1)]);
            // The order of the tests matters: pre-roll is dropped before anything is delivered or
            // cached. With 1,024 frames to drop, a request for 512 and a buffer of 8,192, 6,656
            // frames go to the cache.
            if (dummySamples_ > 0)
                --dummySamples_;
            else if (delivered < count)
                out[delivered++] = frame;
            else
                cacheLR.push (frame);
        }
    }

    std::fill (out + delivered, out + count, vqxfrm::Float2());
    return count;
}

bool iPodAssetReader::seek (std::int64_t frame)
{
    // After a failed load there is no asset reader, so seeks keep returning false until a load
    // succeeds.
    if (assetReader == nullptr)
        return false;
    cacheLR.clear();
    assetReader->cancelReading();
    assetReader.reset();
    readPosition_ = frame;
    return loadWithURL (strURL_);
}

bool iPodAssetReader::reload()
{
    // unload leaves strURL_ and readPosition_ alone, so the same item is loaded again at the last
    // load position.
    unload();
    return loadWithURL (strURL_);
}

void iPodAssetReader::unload()
{
    if (assetReader != nullptr)
    {
        cacheLR.clear();
        assetReader->cancelReading();
        assetReader.reset();
    }
    disableSeek_ = false;
    urlAsset_.reset();
    formatID_ = 0;
}
