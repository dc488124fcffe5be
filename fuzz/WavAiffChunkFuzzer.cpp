// Feeds arbitrary bytes to the WAV and AIFF readers: the chunk walk, the
// format checks and the sample decoding must refuse or read any input
// without hanging or touching memory outside their buffers.

#include "FuzzInput.h"

#include "Source/Audio/AudioSource/reader/FileReader/FileReadAiff.h"
#include "Source/Audio/AudioSource/reader/FileReader/FileReadWav.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzzing::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const fuzzing::InputFile input (data, size);
    if (! input.isValid())
        return 0;

    vqxfrm::FileReadWav wav;
    if (wav.open (input.location()))
        fuzzing::exerciseReader (wav);

    vqxfrm::FileReadAiff aiff;
    if (aiff.open (input.location()))
        fuzzing::exerciseReader (aiff);
    return 0;
}
