#pragma once

#include "../AbstractReader.h"
#include "../SampleRateConverter/SampleRateConverter.h"

#include "Source/Platform/MediaLibrary/MediaLibrary.h"

#include <memory>
#include <vector>

namespace vqxfrm
{

// Decodes a music-library file for the platform's asset reader through this
// system's own readers (the reader factory), converted to 44,100 Hz by the
// reader sample-rate converter when the file has another rate.
//
// Threads: one thread at a time (the asset reader's).
class LibraryAssetDecoder : public platform::MediaAssetDecoder
{
public:
    // Installs the factory of these decoders in the music library, once.
    static void install();

    // A decoder for `file`, or null when no reader opens it.
    static std::unique_ptr<platform::MediaAssetDecoder> open (const juce::File& file);

    std::int64_t getLengthInFrames() override { return length; }
    std::uint32_t getFormatId() override { return formatId; }
    void read (std::int64_t startFrame, float* interleavedStereo, int frames) override;

private:
    static constexpr std::int32_t kOutputRate = 44100;
    static constexpr int kBlockFrames = 4096;

    AbstractReaderPtr reader;
    RefCountedObjExPtr<SampleRateConverter> converter; // null when the file is at 44,100 Hz
    std::int64_t length = 0;
    std::uint32_t formatId = 0;
    std::vector<Float2> block;
};

} // namespace vqxfrm
