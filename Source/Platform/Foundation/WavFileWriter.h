#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>

namespace platform
{

// Writes a standard RIFF WAVE file without ever losing what was there.
//
// Two ways to write:
// - replace (the tools' output): the data goes to a temporary file in the
//   target's folder, which commit() renames over the target. On failure, or
//   when the writer is destroyed without commit(), the temporary file is
//   removed and any earlier file at the target is left untouched.
// - in place (a recording): the target itself is written, and the header's
//   sizes are brought up to date whenever refreshHeader() is called, so a
//   run that is killed leaves a file of its true length.
//
// Before anything is created, checkTarget refuses a target that is the input
// itself, that exists and is not a regular file (a device, a folder, a pipe)
// or whose folder does not exist.
//
// 16-bit data is written with the plain PCM format chunk; 32-bit float data
// with the extensible format chunk (WAVE_FORMAT_EXTENSIBLE, IEEE float
// sub-format) and a fact chunk, as readers such as libsndfile and SoX expect.
//
// Threads: one thread at a time; writing does file I/O, never on the audio
// thread.
class WavFileWriter
{
public:
    enum class Encoding
    {
        pcm16,
        float32
    };

    enum class Mode
    {
        replace,
        inPlace
    };

    WavFileWriter() = default;
    ~WavFileWriter();

    WavFileWriter (const WavFileWriter&) = delete;
    WavFileWriter& operator= (const WavFileWriter&) = delete;

    // Empty when `target` may be written (for a tool that reads `input`, if
    // given); otherwise the reason, e.g. "is the input file".
    static juce::String checkTarget (const juce::File& target, const juce::File& input = {});

    // Checks the target, then creates the file to write. False with the
    // reason in getError().
    bool open (const juce::File& target, double sampleRate, int channels, Encoding encoding, Mode mode = Mode::replace);

    // Appends frames. `interleaved` holds frames x channels samples. After a
    // failed write, getFramesWritten() counts only the frames the file holds.
    bool writeInterleaved (const float* interleaved, int frames);
    bool writeInterleaved (const std::int16_t* interleaved, int frames);

    // In place: writes the current sizes into the header and flushes, so the
    // file on disk is complete up to here.
    bool refreshHeader();

    // Completes the header and, when replacing, renames the file over the
    // target. False (and the temporary file removed) on failure.
    bool commit();

    // Stops writing: removes the temporary file (replace) or completes what
    // was written (in place).
    void abandon();

    bool isOpen() const noexcept { return file != nullptr; }
    std::int64_t getFramesWritten() const noexcept { return frames; }
    const juce::String& getError() const noexcept { return error; }

    // The largest number of data bytes a RIFF file holds.
    static constexpr std::int64_t kMaxDataBytes = 0xffffffffLL - 80;

private:
    bool fail (const juce::String& reason);
    bool writeHeader();
    bool writeBytes (const void* data, std::size_t size);
    // After a failed data write: the frame count falls back to what the file
    // holds. Always false.
    bool keepFramesOnDisk();
    void closeFile();
    std::uint32_t bytesPerSample() const noexcept { return encoding == Encoding::float32 ? 4u : 2u; }

    juce::File target;
    juce::String temporaryPath; // replace mode: the file being written
    juce::String error;
    std::FILE* file = nullptr;
    Mode mode = Mode::replace;
    Encoding encoding = Encoding::float32;
    int channels = 0;
    std::uint32_t sampleRate = 0;
    std::int64_t frames = 0;
    std::int64_t dataOffset = 0; // where the sample data starts
    std::vector<std::uint8_t> scratch;
};

} // namespace platform
