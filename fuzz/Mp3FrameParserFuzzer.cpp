// Feeds arbitrary bytes to the MPEG audio frame scanner and the MP3 reader:
// tags, false headers and frames of any size must be refused or read without
// hanging or touching memory outside the reader's buffers.

#include "FuzzInput.h"

#include "Source/Audio/AudioSource/reader/FileReader/MpegFrameScanner.h"
#include "Source/Audio/AudioSource/reader/FileReader/iOSFileReadMp3.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    {
        juce::MemoryInputStream stream (data, size, false);
        std::vector<vqxfrm::PacketEntry> table;
        vqxfrm::MpegStreamInfo info;
        vqxfrm::MpegFrameScanner::scan (stream, table, info);
    }

    const fuzzing::InputFile input (data, size);
    if (! input.isValid())
        return 0;

    iOSFileReadMp3 reader;
    if (reader.open (input.location()))
        fuzzing::exerciseReader (reader);
    return 0;
}
