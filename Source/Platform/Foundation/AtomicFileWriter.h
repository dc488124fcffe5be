#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace platform
{

// Replaces a file's contents so that a crash or power cut at any moment
// leaves either the old file or the new one, never a mixture: the bytes go to
// a temporary file beside the target, are flushed to the disk, and the
// temporary file is renamed over the target; the folder entry is flushed
// last. The temporary file's name begins with "." and ends with a random
// suffix, so listings by extension and name prefix never see it.
//
// Threads: any thread except the audio thread (blocking file I/O).
struct AtomicFileWriter
{
    // True when the target now holds exactly these bytes. On failure the
    // target is as it was and no temporary file is left behind.
    static bool write (const juce::File& target, const void* data, std::size_t size);

    // Prefix of every temporary file name this writer makes.
    static constexpr const char* temporaryPrefix = ".";
};

} // namespace platform
