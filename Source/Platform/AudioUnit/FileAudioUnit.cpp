#include "FileAudioUnit.h"

#include "LateBlockCounter.h"
#include "Source/Platform/Foundation/RealtimeScheduling.h"
#include "Source/Platform/AudioSession/AudioSession.h"
#include "Source/Platform/Foundation/WavFileWriter.h"

#include <chrono>
#include <thread>

namespace platform
{

namespace
{
// The background writer's end: 16-bit frames into the WAV file, written in
// place, with the header's sizes brought up to date once a second so that a
// run that is killed leaves a file of its true length.
class RecordingWriter : public juce::AudioFormatWriter
{
public:
    RecordingWriter (std::unique_ptr<WavFileWriter> fileIn, double rate, unsigned int channels)
        : juce::AudioFormatWriter (nullptr, "WAV file", rate, channels, 16), file (std::move (fileIn))
    {
    }

    ~RecordingWriter() override { file->commit(); }

    // A write that fails (a full disk) ends the file's writing: the file
    // keeps the frames it holds, and every frame it never got is counted as
    // lost, so that the status says so.
    bool write (const int** samples, int numSamples) override
    {
        if (failed)
        {
            LateBlockCounter::device().noteLostFrames ((std::uint64_t) numSamples);
            return false;
        }
        const auto channels = (int) numChannels;
        interleaved.resize ((size_t) numSamples * (size_t) channels);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < numSamples; ++i)
                interleaved[(size_t) (i * channels + c)] = samples[c] != nullptr ? (std::int16_t) (samples[c][i] >> 16) : 0;
        const auto before = file->getFramesWritten();
        bool written = file->writeInterleaved (interleaved.data(), numSamples);
        const auto now = std::chrono::steady_clock::now();
        if (written && now - lastRefresh >= std::chrono::seconds (1))
        {
            lastRefresh = now;
            written = file->refreshHeader();
        }
        if (! written)
        {
            // Frames the C library had taken before this write can be lost
            // with it: count from what the file still holds.
            failed = true;
            LateBlockCounter::device().noteLostFrames ((std::uint64_t) (before + numSamples - file->getFramesWritten()));
        }
        return written;
    }

private:
    std::unique_ptr<WavFileWriter> file;
    std::vector<std::int16_t> interleaved;
    std::chrono::steady_clock::time_point lastRefresh = std::chrono::steady_clock::now();
    bool failed = false;
};
} // namespace

class FileAudioUnit::RenderThread : public juce::Thread
{
public:
    explicit RenderThread (FileAudioUnit& u) : juce::Thread ("FileOutputUnit"), unit (u) {}
    void run() override { unit.renderLoop (*this); }

private:
    FileAudioUnit& unit;
};

FileAudioUnit::FileAudioUnit (juce::File wavFile) : file (std::move (wavFile)) {}

FileAudioUnit::~FileAudioUnit()
{
    stop();
    writer.reset(); // flushes what is left in its FIFO, then closes the file
    writerThread.stopThread (2000);
}

AudioStatus FileAudioUnit::startRendering()
{
    const auto rate = AudioSession::shared().getSampleRate();
    const int channels = getStreamChannels();
    std::uint32_t frames = 0;
    getMaximumFramesPerSlice (frames);
    if (rate <= 0.0 || channels <= 0 || frames == 0)
        return kAudioUnitErr_FormatNotSupported;

    sampleRate = rate;
    blockFrames = frames;
    streamBlock.assign ((size_t) frames * (size_t) channels, 0);
    floatBlock.setSize (channels, (int) frames);

    if (writer == nullptr && file != juce::File())
    {
        auto wavFile = std::make_unique<WavFileWriter>();
        if (! wavFile->open (file, rate, channels, WavFileWriter::Encoding::pcm16, WavFileWriter::Mode::inPlace))
            return kAudioUnitErr_CannotDoInCurrentContext;
        auto wavWriter = std::make_unique<RecordingWriter> (std::move (wavFile), rate, (unsigned int) channels);

        writerThread.startThread();
        // One second of frames may wait for the disk.
        writer = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (wavWriter.release(), writerThread,
                                                                             (int) rate);
    }

    renderThread = std::make_unique<RenderThread> (*this);
    renderThread->startThread (juce::Thread::Priority::highest);
    return kAudioNoError;
}

void FileAudioUnit::stopRendering()
{
    if (renderThread != nullptr)
        renderThread->stopThread (5000);
    renderThread.reset();
}

void FileAudioUnit::renderLoop (juce::Thread& thread)
{
    RealtimeScheduling::promoteAudioThread();

    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockFrames / sampleRate));
    const int channels = getStreamChannels();
    auto& lateBlocks = LateBlockCounter::device();
    auto deadline = Clock::now();

    while (! thread.threadShouldExit())
    {
        std::this_thread::sleep_until (deadline);
        const auto started = Clock::now();
        lateBlocks.noteBlockStart (started - deadline, period);
        // A block later than a whole period would have run a device dry: the
        // device starts again from now, as after an under-run, rather than
        // rushing out the blocks it missed.
        if (started - deadline > period)
            deadline = started;

        renderBlock (streamBlock.data(), blockFrames);

        if (writer != nullptr)
        {
            for (int c = 0; c < channels; ++c)
            {
                auto* out = floatBlock.getWritePointer (c);
                for (std::uint32_t f = 0; f < blockFrames; ++f)
                    out[f] = streamBlock[(size_t) f * (size_t) channels + (size_t) c] / 32768.0f;
            }
            // A full queue (the disk a second behind) refuses the block.
            if (! writer->write (floatBlock.getArrayOfReadPointers(), (int) blockFrames))
                lateBlocks.noteLostFrames (blockFrames);
        }

        deadline += period;
    }
}

} // namespace platform
