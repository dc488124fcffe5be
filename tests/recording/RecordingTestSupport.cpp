/*
 * Drives a recorder from a test and reads back what it wrote. A rig owns the recorder unit and a
 * simulated audio thread, feeds signals through it block by block, and slows down when the
 * recorder's ring fills faster than the writer empties it. Results reach a collector while the
 * message loop is pumped, so a test has to wait through the collector to see them. A wrapping WAV
 * writer can hold up its caller on request through flags shared with the test.
 */
#include "RecordingTestSupport.h"

#include "support/MessageThread.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace rectest
{

// Results are kept for the collector's lifetime, so one that came before the call counts too, and
// the first with this code is returned. The pointer leads into the vector: a later result may move
// the storage and leave it dangling.
const vqxfrm::RecResult* ResultCollector::waitFor (int code, int timeoutMs)
{
    testkit::pumpMessagesUntil ([&] { return has (code); }, timeoutMs);
    for (const auto& r : results)
        if (r.result == code)
            return &r;
    return nullptr;
}

bool ResultCollector::has (int code) const
{
    return std::any_of (results.begin(), results.end(), [code] (const auto& r) { return r.result == code; });
}

namespace
{
// Passes everything to a WAV writer, waiting first while the probe stalls.
class StallingWriter : public juce::AudioFormatWriter
{
public:
    // The base class gets a null stream because the inner writer owns the real one; passing it to
    // both would delete it twice.
    StallingWriter (juce::AudioFormatWriter* inner, std::shared_ptr<ProbeFormat::Shared> s)
        : juce::AudioFormatWriter (nullptr, "probe", inner->getSampleRate(), (unsigned int) inner->getNumChannels(),
                                   (unsigned int) inner->getBitsPerSample()),
          wav (inner),
          shared (std::move (s))
    {
        // This must match the inner writer: the base class converts samples to float or integer by
        // this flag before calling write, which passes the raw pointers on.
        usesFloatingPointData = wav->isFloatingPoint();
    }

    bool write (const int** samples, int count) override
    {
        while (shared->stall.load())
        {
            shared->stalled.store (true);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        shared->stalled.store (false);
        return wav->write (samples, count);
    }

    bool flush() override { return wav->flush(); }

private:
    std::unique_ptr<juce::AudioFormatWriter> wav;
    std::shared_ptr<ProbeFormat::Shared> shared;
};
} // namespace

juce::AudioFormatWriter* ProbeFormat::createWriterFor (juce::OutputStream* stream, double sampleRate,
                                                       unsigned int channels, int bits,
                                                       const juce::StringPairArray& metadata, int quality)
{
    // The qualified call reaches the base class; an unqualified one would call this override again
    // without end.
    auto* wav = juce::WavAudioFormat::createWriterFor (stream, sampleRate, channels, bits, metadata, quality);
    return wav == nullptr ? nullptr : new StallingWriter (wav, shared);
}

RecorderRig::RecorderRig (double r, int b, bool guardRealtime)
    : rate (r),
      block (b),
      unit (std::make_unique<vqxfrm::GainAdjustableRecorderUnit> (r, b)),
      audio (std::make_unique<testkit::SimulatedAudioThread> (guardRealtime)),
      buffer (2, b)
{
    recorder().addListener (&results);
}

RecorderRig::~RecorderRig()
{
    // The listener goes while the recorder still exists, and the audio thread goes before the unit
    // it renders through.
    recorder().removeListener (&results);
    audio.reset();
    unit.reset();
}

bool RecorderRig::start (juce::AudioFormat* format, const vqxfrm::RecInfo& info)
{
    recorder().startRecording (format, info);
    return results.waitFor (vqxfrm::kRecStarted) != nullptr;
}

void RecorderRig::play (const std::vector<float>& left, const std::vector<float>& right, bool pace)
{
    const std::size_t total = std::min (left.size(), right.size());
    std::size_t position = 0;
    std::size_t sincePace = 0;
    while (position < total)
    {
        const int n = (int) std::min<std::size_t> ((std::size_t) block, total - position);
        audio->renderBlock ([&] (int) {
            // The view shares the buffer's memory and is only as long as this block: 1000 frames
            // in blocks of 512 give 512 and then 488.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
            std::copy (left.begin() + (long) position, left.begin() + (long) position + n, view.getWritePointer (0));
            std::copy (right.begin() + (long) position, right.begin() + (long) position + n, view.getWritePointer (1));
            unit->processBlock (view, midi);
        });
        position += (std::size_t) n;
        sincePace += (std::size_t) n;
        // The ring is looked at after each half second of frames. The wait is bounded to 5000
        // sleeps of a millisecond, after which playing goes on even if the ring is still full.
        if (pace && sincePace >= (std::size_t) rate / 2)
        {
            sincePace = 0;
            for (int i = 0; i < 5000 && recorder().getFramesInRing() > (int) rate; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
}

void RecorderRig::playSilence (std::size_t frames, bool pace)
{
    const std::vector<float> zeros (frames, 0.0f);
    play (zeros, zeros, pace);
}

void RecorderRig::waitForWriter()
{
    // After 10000 sleeps this returns without a report, so a caller that depends on an empty ring
    // has to check it.
    for (int i = 0; i < 10000 && recorder().getFramesInRing() > 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

vqxfrm::RecInfo wavInfo (const juce::File& file, int rate)
{
    vqxfrm::RecInfo info;
    info.filePath = file.getFullPathName();
    info.sampleRate = rate;
    return info;
}

juce::AudioBuffer<float> readWav (const juce::File& file, double* rate)
{
    juce::AudioBuffer<float> audio;
    juce::WavAudioFormat format;
    // The reader takes over the stream, and `true` has the stream deleted if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return audio;
    if (rate != nullptr)
        *rate = reader->sampleRate;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

} // namespace rectest
