#include "FileAudioUnit.h"

#include "Source/Platform/AudioSession/AudioSession.h"

#include <chrono>
#include <thread>

namespace platform
{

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
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        if (! stream->openedOk())
            return kAudioUnitErr_CannotDoInCurrentContext;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> wavWriter (
            wav.createWriterFor (stream.get(), rate, (unsigned int) channels, 16, {}, 0));
        if (wavWriter == nullptr)
            return kAudioUnitErr_FormatNotSupported;
        stream.release(); // owned by the writer now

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
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockFrames / sampleRate));
    const int channels = getStreamChannels();
    auto deadline = Clock::now();

    while (! thread.threadShouldExit())
    {
        renderBlock (streamBlock.data(), blockFrames);

        if (writer != nullptr)
        {
            for (int c = 0; c < channels; ++c)
            {
                auto* out = floatBlock.getWritePointer (c);
                for (std::uint32_t f = 0; f < blockFrames; ++f)
                    out[f] = streamBlock[(size_t) f * (size_t) channels + (size_t) c] / 32768.0f;
            }
            writer->write (floatBlock.getArrayOfReadPointers(), (int) blockFrames);
        }

        deadline += period;
        std::this_thread::sleep_until (deadline);
    }
}

} // namespace platform
