#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace platform
{

// What a network stream raises when a block cannot be read: the HTTP status
// (400 or more), or -1 when no response arrived.
struct StreamError
{
    int status = -1;
};

// A buffered input stream over a resource of known length that is read from
// the network in blocks: every refill asks the subclass for one block at the
// read position (one request each), so a seek costs nothing until the next
// read. Reads inside the buffered block make no request.
//
// A block that fails raises StreamError out of read(); the buffer is marked
// empty first, so bytes of an older block are never served for the new
// position.
//
// Threads: one thread at a time (the thread that owns the stream); read()
// blocks it for the network.
class HttpInputStream : public juce::InputStream
{
public:
    static constexpr int kDefaultBlockBytes = 98304;

    explicit HttpInputStream (int blockBytes = kDefaultBlockBytes) : blockCapacity (blockBytes) {}

    juce::int64 getTotalLength() override { return totalLength; }
    bool isExhausted() override { return position >= totalLength; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destination, int bytes) override;

protected:
    // Sets the resource's length and sizes the buffer: the block size, or the
    // whole resource when it is shorter.
    void setTotalLength (juce::int64 length);

    // Reads up to `bytes` bytes of the resource from getPosition() into
    // `destination` with one request: the number read (short when the
    // connection ended early), or raises StreamError.
    virtual int readFromNetwork (char* destination, int bytes) = 0;

private:
    void ensureBuffered();

    const int blockCapacity;
    juce::int64 totalLength = 0;
    juce::int64 position = 0;
    juce::int64 bufferStart = 0;
    juce::int64 bufferedEnd = 0;
    std::vector<char> buffer;
};

} // namespace platform
