/*
 * Builds the setup the sampler tests share: WAV clips written to disk, clip infos that point at
 * them, and a multi-track unit registered with an engine as both sync master and sync slave. Each
 * rendered block goes through the engine first and then the unit, inside the callback of `audio`.
 * The result lands in one member buffer, which the next render overwrites, so callers copy what
 * they want to keep.
 */
#include "SamplerTestRig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace samplertest
{

juce::File writeClipFile (const testkit::TemporaryFolder& folder, const juce::String& name,
                          const std::vector<float>& signal)
{
    return writeClipFile (folder, name, signal, signal);
}

// The buffer takes its length from `left`, so `right` must hold exactly as many samples.
juce::File writeClipFile (const testkit::TemporaryFolder& folder, const juce::String& name,
                          const std::vector<float>& left, const std::vector<float>& right)
{
    const juce::File file = folder.file (name);
    juce::WavAudioFormat wav;
    // The writer takes over the stream, and its destructor completes the WAV header on return,
    // before the caller can open the file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), kRate, 2, 24, {}, 0));
    juce::AudioBuffer<float> data (2, int (left.size()));
    data.copyFrom (0, 0, left.data(), int (left.size()));
    data.copyFrom (1, 0, right.data(), int (right.size()));
    writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    return file;
}

vqxfrm::ClipInfoPtr makeClip (const juce::File& file, std::int32_t playMode, double gridBpm, int beats, bool sync)
{
    auto* clip = new vqxfrm::AudioClipInfo();
    vqxfrm::ClipInfoPtr held (clip);
    clip->name = file.getFileNameWithoutExtension();
    clip->location = file.getFullPathName();
    clip->playMode = playMode;
    clip->syncEnabled = sync;
    if (beats > 0)
        clip->beatGridData = new EvenBeatGrid (gridBpm, beats);
    return held;
}

vqxfrm::MultiTrackPlayerConfig SamplerRig::defaultConfig()
{
    return vqxfrm::MultiTrackPlayerConfig();
}

SamplerRig::SamplerRig (bool withMaster, vqxfrm::MultiTrackPlayerConfig config, double masterBpm, bool realtimeGuard)
    : master (masterBpm), audio (realtimeGuard)
{
    // Replaces any callbacker the caller put in `config`.
    config.callbacker = &callbacker;
    unit = std::make_unique<vqxfrm::MultiTrackPlayerUnit> (config,
                                                           std::make_unique<vqxfrm::LocalSyncManager> (&callbacker));
    unit->initialize();
    // As the engine's graph prepares its units for the device's block size.
    unit->prepareToPlay (kRate, kLargestBlock);
    if (withMaster)
        engine.addSyncMaster (&master);
    engine.addSyncMaster (static_cast<vqxfrm::ISyncMaster*> (*unit));
    engine.addSyncSlave (static_cast<vqxfrm::ISyncSlave*> (*unit));
    unit->enableSync (true);
}

SamplerRig::~SamplerRig()
{
    // The unit goes while the engine, master and callbacker it was wired to still exist. A test
    // may already have reset it; a second reset does nothing.
    unit.reset();
}

const juce::AudioBuffer<float>& SamplerRig::render (int numSamples, const std::function<void()>& beforeBlock)
{
    buffer.setSize (kOutputs, numSamples, false, false, true);
    buffer.clear();
    audio.renderBlock ([&] (int) {
        engineBuffer.setSize (0, numSamples, false, false, true);
        engine.processBlock (engineBuffer, midi);
        // A command sent here comes after the engine's pass but before the unit renders the same
        // block.
        if (beforeBlock)
            beforeBlock();
        unit->processBlock (buffer, midi);
    });
    return buffer;
}

// Sizes both buffers once, ahead of the callbacks. `afterBlock` runs inside the callback and must
// not be empty.
void SamplerRig::renderBlocks (int count, int numSamples,
                               const std::function<void (const juce::AudioBuffer<float>&)>& afterBlock)
{
    buffer.setSize (kOutputs, numSamples, false, false, true);
    engineBuffer.setSize (0, numSamples, false, false, true);
    audio.renderBlocks (count, [&] (int) {
        buffer.clear();
        engine.processBlock (engineBuffer, midi);
        unit->processBlock (buffer, midi);
        afterBlock (buffer);
    });
}

std::vector<float> SamplerRig::renderChannel (int channel, int numSamples, int blockSize)
{
    std::vector<float> out;
    out.reserve (std::size_t (numSamples));
    // The last block is cut to fit: 1000 samples in blocks of 512 render as 512 and 488.
    // `blockSize` must be positive, or the loop never ends.
    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int count = std::min (blockSize, numSamples - done);
        render (count);
        out.insert (out.end(), buffer.getReadPointer (channel), buffer.getReadPointer (channel) + count);
    }
    return out;
}

double secondsFromEnvironment (const char* variable, double fallback, double minimum)
{
    // Text that isn't a number reads as 0 and so gives `minimum`; `fallback` is returned without
    // that limit.
    if (const char* text = std::getenv (variable))
        return std::max (minimum, std::atof (text));
    return fallback;
}

// A sample equal to `threshold` doesn't count; -1 means none exceeded it.
int firstAbove (const float* samples, int count, float threshold)
{
    for (int i = 0; i < count; ++i)
        if (std::abs (samples[i]) > threshold)
            return i;
    return -1;
}

} // namespace samplertest
