// Feeds arbitrary bytes to the FLAC reader: libFLAC's decoder over our input
// stream, the block copies and the seek-and-skip must cope with any input.

#include "FuzzInput.h"

#include "Source/Audio/AudioSource/reader/FileReader/FileReadFlac.h"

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

    vqxfrm::FileReadFlac flac;
    if (flac.open (input.location()))
        fuzzing::exerciseReader (flac);
    return 0;
}
