#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>

namespace vqxfrm
{

// Reads a local file with C stdio, unbuffered (the page-buffered stream on
// top of it does all buffering), and seeks lazily: a position change is
// applied to the file only when the next read needs it.
//
// Threads: one thread at a time (the page-buffered stream's read-ahead thread
// once that stream owns it).
class LocalInputStream : public juce::InputStream
{
public:
    // Takes the file's size from the file system now (0 when unknown); the
    // file itself is opened by openForReading.
    explicit LocalInputStream (const juce::String& location);
    ~LocalInputStream() override;

    // Opens the file in binary read mode, unbuffered. False when it cannot be
    // opened or is not a regular file.
    bool openForReading();

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return position >= totalLength; }
    juce::int64 getPosition() override { return position; }

    // Clamps to 0 .. total length.
    bool setPosition (juce::int64 newPosition) override;

    // Reads up to `maxBytesToRead` bytes from the position; 0 when the
    // pending seek fails (it is retried by the next read).
    int read (void* destination, int maxBytesToRead) override;

private:
    juce::String location;
    std::FILE* file = nullptr;
    std::int64_t position = 0;
    std::int64_t totalLength = 0;
    bool needsSeek = true;

    JUCE_DECLARE_NON_COPYABLE (LocalInputStream)
};

} // namespace vqxfrm
