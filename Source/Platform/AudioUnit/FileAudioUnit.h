#pragma once

#include "AudioComponent.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace platform
{

// Output unit for machines without a sound card: renders in real time on its
// own thread and writes the 16-bit frames into a WAV file, or discards them
// when no file is given (the null output). The file is written by a
// background writer thread, so the rendering thread does no file I/O.
//
// The file is created at the first start, at the session's sample rate and
// the stream's channel count; its header's sizes are brought up to date once
// a second while it is written (a killed run leaves a playable file) and
// when the unit is destroyed.
//
// Blocks are paced by the clock, one per period: a block that starts after
// its deadline is counted (LateBlockCounter); one later than a whole period
// restarts the pace from then, as a device does after an under-run. Frames
// that never reach the file (the writer's queue full, a write that failed)
// are counted there too.
//
// Threads: control calls on one thread; rendering on the unit's thread
// "FileOutputUnit" (real-time when RealtimeScheduling is on).
class FileAudioUnit : public OutputAudioUnit
{
public:
    explicit FileAudioUnit (juce::File wavFile);
    ~FileAudioUnit() override;

private:
    class RenderThread;

    AudioStatus startRendering() override;
    void stopRendering() override;
    void renderLoop (juce::Thread& thread);

    juce::File file;
    double sampleRate = 44100.0;
    std::uint32_t blockFrames = 0;
    std::vector<std::int16_t> streamBlock;
    juce::AudioBuffer<float> floatBlock;
    juce::TimeSliceThread writerThread { "WavOutputWriter" };
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> writer;
    std::unique_ptr<RenderThread> renderThread;
};

class FileAudioUnitBackend : public AudioUnitBackend
{
public:
    explicit FileAudioUnitBackend (juce::File wavFile) : file (std::move (wavFile)) {}
    std::unique_ptr<OutputAudioUnit> createOutputUnit() override { return std::make_unique<FileAudioUnit> (file); }

private:
    juce::File file;
};

} // namespace platform
