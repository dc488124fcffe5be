/*
 * Supplies library files as interleaved stereo floats at 44,100 Hz, using whichever reader the
 * reader factory returns. Opening picks the reader, derives a format id from its type and puts a
 * rate converter in front only when the rates differ. Reading then pulls blocks from the converter
 * or directly from the reader into one scratch block and interleaves them for the caller. That
 * block is shared by all reads of an instance, so they must not overlap.
 */
#include "LibraryAssetDecoder.h"

#include "../AudioReaderFactory.h"
#include "../FileReader/FileReadAlac.h"
#include "../FileReader/FileReadMp4.h"
#include "../FileReader/iOSFileReadMp3.h"

#include "Source/Platform/AudioCodec/AudioCodecTypes.h"

#include <algorithm>
#include <mutex>

namespace vqxfrm
{

void LibraryAssetDecoder::install()
{
    static std::once_flag once;
    // Both iPodReader and its factory call this from their constructors, so repeated and
    // concurrent calls must be harmless.
    std::call_once (once, [] { platform::MediaLibrary::getInstance().setDecoderFactory (&LibraryAssetDecoder::open); });
}

std::unique_ptr<platform::MediaAssetDecoder> LibraryAssetDecoder::open (const juce::File& file)
{
    const auto path = file.getFullPathName();
    // iPodReaderFactory claims locations with this prefix; only plain files are decoded here.
    if (path.startsWith (platform::MediaLibrary::assetUrlPrefix))
        return nullptr;

    auto decoder = std::make_unique<LibraryAssetDecoder>();
    decoder->reader = AudioReaderFactory::getInstance().createReaderFor (path);
    if (! decoder->reader)
        return nullptr;

    auto* reader = decoder->reader.get();
    // An .mp3 extension is enough whichever reader opened the file, and linear PCM is the fallback
    // for reader types not tested here.
    if (dynamic_cast<iOSFileReadMp3*> (reader) != nullptr || file.hasFileExtension (".mp3"))
        decoder->formatId = platform::kAudioFormatMPEGLayer3;
    else if (dynamic_cast<FileReadMp4*> (reader) != nullptr)
        decoder->formatId = platform::kAudioFormatMPEG4AAC;
    else if (dynamic_cast<FileReadAlac*> (reader) != nullptr)
        decoder->formatId = platform::kAudioFormatAppleLossless;
    else
        decoder->formatId = platform::kAudioFormatLinearPCM;

    if (reader->getSamplingRate() == kOutputRate)
    {
        decoder->length = reader->getLength();
    }
    else
    {
        decoder->converter = new SampleRateConverter();
        decoder->converter->Init (decoder->reader, kOutputRate);
        // A converter length of zero or less makes opening fail, just as a missing reader does.
        decoder->length = std::max (decoder->converter->getLength(), 0);
        if (decoder->length == 0)
            return nullptr;
    }
    decoder->block.resize (kBlockFrames);
    return decoder;
}

void LibraryAssetDecoder::read (std::int64_t startFrame, float* interleavedStereo, int frames)
{
    while (frames > 0)
    {
        const int n = std::min (frames, kBlockFrames);
        // The converter takes 32-bit positions, so a block reaching outside that range becomes
        // silence instead of being read from a wrapped position. The plain reader takes the 64-bit
        // start unchanged.
        if (converter)
        {
            // Positions of the converter are 32-bit output frames.
            if (startFrame >= 0 && startFrame + n <= std::int64_t (INT32_MAX))
                converter->fileRead (std::int32_t (startFrame), block.data(), n);
            else
                std::fill (block.begin(), block.begin() + n, Float2());
        }
        else
        {
            reader->read (startFrame, block.data(), n);
        }
        for (int i = 0; i < n; ++i)
        {
            interleavedStereo[2 * i] = block[size_t (i)].left;
            interleavedStereo[2 * i + 1] = block[size_t (i)].right;
        }
        // The output moves by two floats per frame, the position by one.
        interleavedStereo += 2 * n;
        startFrame += n;
        frames -= n;
    }
}

} // namespace vqxfrm
