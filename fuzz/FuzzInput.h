#pragma once

#include "Source/Audio/AudioSource/reader/AbstractReader.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace fuzzing
{

// The fuzz input as a file the readers can open by location: an in-memory
// file named "/proc/self/fd/<n>". Closed by the destructor.
class InputFile
{
public:
    InputFile (const std::uint8_t* data, std::size_t size);
    ~InputFile();

    bool isValid() const noexcept { return descriptor >= 0; }
    juce::String location() const;

private:
    int descriptor = -1;
};

// Reads an opened reader the ways its users do: sequentially from before the
// start, across the end, and at a few jumps.
void exerciseReader (vqxfrm::AbstractReader& reader);

// A folder of the fuzzer's own for the files it writes, in memory where the
// machine has /dev/shm (saves flush to the disk); removed at exit.
juce::File makeWorkFolder (const char* prefix);

// Sends the readers' failure lines away from the fuzzer's output.
void silenceStandardOutput();

} // namespace fuzzing
