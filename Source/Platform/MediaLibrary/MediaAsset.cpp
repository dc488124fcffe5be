/*
 * Implements rational media times, and assets that pair a library item with its decoder. A reader
 * is used in order: an accepted addTrackOutput(), optionally setTimeRange(), startReading(), then
 * copyNextSampleBuffer() until it returns 0.
 */
#include "MediaAsset.h"

#include <algorithm>

namespace platform
{

MediaTime MediaTime::operator- (const MediaTime& other) const noexcept
{
    if (timescale == other.timescale)
        return { value - other.value, timescale };
    // A common timescale of the two.
    const std::int64_t scale = std::int64_t (timescale) * other.timescale;
    // Cross-multiplying brings both values to the product timescale: 1/2 - 1/3 becomes (3 - 2)/6.
    return { value * other.timescale - other.value * timescale,
             std::int32_t (std::clamp<std::int64_t> (scale, 1, INT32_MAX)) };
}

int MediaTime::compare (const MediaTime& other) const noexcept
{
    // Compares by cross-multiplication, without rounding: 1/2 against 2/4 gives 4 and 4, so 0. A
    // 64-bit value times a 32-bit timescale can exceed 64 bits, hence the wider type. The order
    // holds for positive timescales.
    const auto a = (__int128) value * other.timescale;
    const auto b = (__int128) other.value * timescale;
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::shared_ptr<MediaAsset> MediaAsset::createWithUrl (const juce::String& url)
{
    auto& library = MediaLibrary::getInstance();
    const auto item = library.findItemForAssetUrl (url);
    if (! item)
        return nullptr;

    std::shared_ptr<MediaAssetDecoder> decoder = library.createDecoder (item->file);
    if (decoder == nullptr)
        return nullptr;

    auto asset = std::make_shared<MediaAsset>();
    // A copy, so a later rescan of the library leaves this asset's item unchanged.
    asset->item = *item;
    asset->decoder = decoder;
    asset->duration = MediaTime::make (decoder->getLengthInFrames(), kOutputRate);
    asset->formatId = decoder->getFormatId();
    return asset;
}

std::unique_ptr<MediaAssetReader> MediaAssetReader::create (std::shared_ptr<MediaAsset> asset, juce::String& error)
{
    if (asset == nullptr)
    {
        error = "no asset";
        return nullptr;
    }
    auto reader = std::make_unique<MediaAssetReader>();
    reader->asset = std::move (asset);
    return reader;
}

bool MediaAssetReader::addTrackOutput (std::int32_t sampleRate, int channels, int bitDepth, bool isFloat)
{
    // The latest call decides: refused settings also withdraw an earlier acceptance.
    hasOutput = sampleRate == MediaAsset::kOutputRate && channels == 2 && bitDepth == 32 && isFloat;
    return hasOutput;
}

void MediaAssetReader::setTimeRange (MediaTime start)
{
    const double seconds = std::max (0.0, start.seconds());
    // Rounds to the nearest frame: 0.5 s gives 22050. A negative start was raised to 0 above. The
    // new position takes effect at the next startReading().
    startFrame = std::int64_t (seconds * MediaAsset::kOutputRate + 0.5);
}

bool MediaAssetReader::startReading()
{
    reading = hasOutput && asset != nullptr;
    // Every start goes back to the start frame, also after a cancel or a partial read.
    nextFrame = startFrame;
    return reading;
}

void MediaAssetReader::cancelReading()
{
    reading = false;
}

int MediaAssetReader::copyNextSampleBuffer (std::vector<float>& buffer)
{
    if (! reading)
        return 0;
    const std::int64_t remaining = asset->getDecoder().getLengthInFrames() - nextFrame;
    // With 10000 frames left, successive calls return 4096, 4096, 1808 and then 0. A start beyond
    // the end makes the remainder negative, which the clamp turns into 0; the buffer is then left
    // as it was.
    const int frames = int (std::clamp<std::int64_t> (remaining, 0, kBufferFrames));
    if (frames == 0)
        return 0;
    buffer.resize (size_t (frames) * 2);
    asset->getDecoder().read (nextFrame, buffer.data(), frames);
    nextFrame += frames;
    return frames;
}

} // namespace platform
