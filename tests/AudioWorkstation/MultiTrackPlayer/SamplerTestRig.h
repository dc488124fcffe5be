#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/IBeatGrid.h"
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/Audio/Sync/SyncManager.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"

#include "support/MessageThread.h"
#include "support/SimulatedAudioThread.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace samplertest
{

constexpr double kRate = 44100.0;
constexpr int kOutputs = 6;
constexpr int kLargestBlock = 2048;

// A tempo master standing in for a deck playing a click track: its beat
// position advances by the previous block's length, and a test may place
// the start of the next block at any beat.
class ClickMaster : public vqxfrm::ISyncMaster
{
public:
    explicit ClickMaster (double bpmIn = 120.0) : bpm (bpmIn)
    {
        record.source = this;
        fill();
    }
    ~ClickMaster() override { unregisterFromSyncManager(); }

    const vqxfrm::PlayHeadInfo* getPlayHead() const override { return &record; }
    vqxfrm::PlayHeadInfo* getOwnPlayHead() override { return &record; }

    const vqxfrm::PlayHeadInfo* getPlayingPos (int numSamples) override
    {
        if (nextBlockAt)
            ppq = *std::exchange (nextBlockAt, std::nullopt);
        else
            ppq += numSamples * bpm / (60.0 * kRate);
        fill();
        return &record;
    }

    int getSubPriorityAsSyncMaster (int, bool, bool, bool) override { return 100; }

    void fill()
    {
        record.bpm = bpm;
        record.bpmFloat = float (bpm);
        record.ppqPosition = ppq;
        record.isPlaying = record.masterRunning = record.running = running;
    }

    // Beats at a sample of the present block.
    double beatAt (int sampleInBlock) const { return ppq + sampleInBlock * bpm / (60.0 * kRate); }

    double bpm;
    double ppq = 0.0;
    bool running = true;
    std::optional<double> nextBlockAt;
    vqxfrm::PlayHeadInfo record;
};

// A stored grid with one beat every 60000 / bpm ms from 0.
class EvenBeatGrid : public vqxfrm::IBeatGrid
{
public:
    EvenBeatGrid (double bpmIn, int count) : bpm (bpmIn), beats (count) {}

    int getNumBeats (int* percent) const override
    {
        if (percent != nullptr)
            *percent = 100;
        return beats;
    }
    int getCompletePercent() const override { return 100; }
    int getBeats (int firstIndex, vqxfrm::FormattedBeat* destination, int maximum) const override
    {
        int written = 0;
        for (int i = firstIndex; i < beats && written < maximum; ++i, ++written)
            destination[written] = { float (bpm), std::uint16_t (i / 4), std::uint8_t (i % 4), i * 60000.0 / bpm };
        return written;
    }

private:
    double bpm;
    int beats;
};

// Writes a mono signal as a stereo 24-bit WAV file at 44.1 kHz.
juce::File writeClipFile (const testkit::TemporaryFolder& folder, const juce::String& name,
                          const std::vector<float>& signal);

// Writes two signals of equal length as the left and right channels of a
// 24-bit WAV file at 44.1 kHz.
juce::File writeClipFile (const testkit::TemporaryFolder& folder, const juce::String& name,
                          const std::vector<float>& left, const std::vector<float>& right);

// A clip description for a file, with a stored grid of `beats` beats at
// `gridBpm` when beats > 0.
vqxfrm::ClipInfoPtr makeClip (const juce::File& file, std::int32_t playMode, double gridBpm = 120.0, int beats = 0,
                              bool sync = true);

// The sampler beside the engine's sync manager and a click-track master, as
// in the DJ system: every block the manager elects the master and drives the
// sampler's local domain, whose clock follows the master (sync on) and leads
// the clip tracks; then the unit renders. Without `withMaster` no deck is
// registered and clips launch at once.
class SamplerRig
{
public:
    explicit SamplerRig (bool withMaster = true, vqxfrm::MultiTrackPlayerConfig config = defaultConfig(),
                         double masterBpm = 120.0, bool realtimeGuard = true);
    ~SamplerRig();

    static vqxfrm::MultiTrackPlayerConfig defaultConfig();

    // Renders one block on the simulated audio thread; the outputs stay in
    // `buffer`. `beforeBlock` runs on the audio thread after the sync
    // manager's block, before the unit's.
    const juce::AudioBuffer<float>& render (int numSamples, const std::function<void()>& beforeBlock = {});

    // Renders `count` blocks of `numSamples` back to back on the simulated
    // audio thread, handing each block's outputs to `afterBlock` there (which
    // must not allocate). Long offline renders use it: one hand-over for
    // all the blocks.
    void renderBlocks (int count, int numSamples, const std::function<void (const juce::AudioBuffer<float>&)>& afterBlock);

    // Renders `numSamples` in blocks of `blockSize`, appending output channel
    // `channel` to the result.
    std::vector<float> renderChannel (int channel, int numSamples, int blockSize = 256);

    vqxfrm::ClipTrackPlayerUnit& track (int index) { return *unit->getTrack (index); }

    vqxfrm::AudioThreadCallbacker callbacker { vqxfrm::AudioThreadCallbacker::kDefaultRingBytes };
    ClickMaster master;
    vqxfrm::SyncManager engine { &callbacker };
    std::unique_ptr<vqxfrm::MultiTrackPlayerUnit> unit;
    testkit::SimulatedAudioThread audio;
    juce::AudioBuffer<float> buffer { kOutputs, 8192 };
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> engineBuffer { 0, 8192 };
};

// Seconds a long render runs: the number in the environment variable
// `variable` (not below `minimum`), else `fallback`.
double secondsFromEnvironment (const char* variable, double fallback, double minimum);

// Index of the first sample whose magnitude exceeds `threshold`, or -1.
int firstAbove (const float* samples, int count, float threshold);

} // namespace samplertest
