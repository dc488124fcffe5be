#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace platform
{

// Replaces a file's contents so that a crash or power cut at any moment
// leaves either the old file or the new one, never a mixture: the bytes go to
// a temporary file beside the target, are flushed to the disk, and the
// temporary file is renamed over the target; the folder entry is flushed
// last. The temporary file's name is "." + the target's name + "." + six
// random characters, so listings by extension and name prefix never see it.
//
// A writer holds an exclusive lock (flock) on its temporary file from the
// moment it exists until it is renamed or removed. A process killed in the
// middle of a write loses that lock with its life, so a temporary file whose
// lock can be taken belongs to no live writer and is stale; every write
// removes the stale temporary files of its target first. Temporary files of
// other targets, and any of a live writer (in this or another process), are
// left alone.
//
// Threads: any thread except the audio thread (blocking file I/O).
struct AtomicFileWriter
{
    // Mode of the files the application writes: readable by everyone.
    static constexpr unsigned kPublicMode = 0644;
    // Mode of secrets (log-in tokens): the user alone reads and writes them.
    static constexpr unsigned kSecretMode = 0600;

    // True when the target now holds exactly these bytes, with `mode` as its
    // permission bits. The temporary file is created 0600 and takes `mode`
    // only once it is complete, so a secret is never readable by others, not
    // even for a moment. On failure the target is as it was and no temporary
    // file is left behind.
    static bool write (const juce::File& target, const void* data, std::size_t size,
                       unsigned mode = kPublicMode);

    // Removes the target's temporary files that no live writer holds; the
    // number removed.
    static int removeStaleTemporaries (const juce::File& target);

    // Prefix of every temporary file name this writer makes.
    static constexpr const char* temporaryPrefix = ".";
};

} // namespace platform
