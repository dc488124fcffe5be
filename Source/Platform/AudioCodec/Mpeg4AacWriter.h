#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform
{

// Encodes interleaved 16-bit stereo PCM as AAC-LC and writes it as
// fragmented MPEG-4 straight to a byte sink: the movie header first, then a
// fragment (its own sample tables and data) whenever flush() is called and
// at least every half second of audio. A file cut off after any fragment plays up
// to that fragment, so a recording killed mid-way is not lost. The sink is
// written in order and never asked to seek.
//
// Threads: one thread at a time (the thread that drives the writer).
class Mpeg4AacWriter
{
public:
    // Answers false when the bytes could not be written.
    using Sink = std::function<bool (const void* data, std::size_t size)>;

    Mpeg4AacWriter();
    ~Mpeg4AacWriter();

    Mpeg4AacWriter (const Mpeg4AacWriter&) = delete;
    Mpeg4AacWriter& operator= (const Mpeg4AacWriter&) = delete;

    // Sets up the encoder and writes the movie header. False with the reason
    // in getError().
    bool open (Sink sink, int sampleRate, int channels, int bitRate);

    // Encodes `frames` interleaved frames.
    bool write (const std::int16_t* interleaved, int frames);

    // Completes a fragment with everything encoded so far.
    bool flush();

    // Encodes what is left, writes the last fragment; nothing more can be
    // written. The destructor finishes an open writer.
    bool finish();

    bool isOpen() const noexcept;
    const std::string& getError() const noexcept { return error; }
    std::int64_t getFramesWritten() const noexcept { return framesIn; }

private:
    struct Impl;
    bool fail (const std::string& reason);

    std::unique_ptr<Impl> impl;
    std::string error;
    std::int64_t framesIn = 0;
};

} // namespace platform
