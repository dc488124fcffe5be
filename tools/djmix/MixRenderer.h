#pragma once

#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform
{
class OfflineAudioUnit;
class OfflineAudioUnitBackend;
class ScriptedAudioSession;
} // namespace platform

namespace vqxfrm
{

class DjMixerUnit;
class MixKeySyncManager;
class MultiTrackPlayerUnit;
class SyncManager;

// The mixer output pair a renderer plays: the master (mixer outputs 0/1),
// the headphones (2/3) or the recorder feed, the master before its volume
// (4/5).
enum class MixOutput
{
    master,
    headphones,
    recorder
};

// Two decks and a way to render one block of their sum at 44,100 Hz.
//
// Threads: one thread builds it, renders and commands the decks; rendering
// makes it the engine's audio thread, so the decks' requests made on it run
// at once, between blocks.
class MixRenderer
{
public:
    static constexpr int kDecks = 2;
    static constexpr double kRate = 44100.0;

    virtual ~MixRenderer() = default;

    virtual int getBlockFrames() const = 0;
    virtual DjPlayerUnit& getDeck (int index) = 0;
    // The mixer the decks play through; null when they are summed directly.
    virtual DjMixerUnit* getMixer() { return nullptr; }
    // The sampler on the mixer's sampler input; null without a mixer.
    virtual MultiTrackPlayerUnit* getSampler() { return nullptr; }
    // The key sync manager that runs before every block, wired to both
    // decks (key sync follows only decks switched to it); null where the
    // system supplies none.
    virtual MixKeySyncManager* getKeySyncManager() { return nullptr; }
    // The engine's sync manager: it runs first in every block, elects the
    // tempo master among the decks and hands its play head to both; it is
    // in the deck repository's list of sync managers while it lives.
    virtual SyncManager* getSyncManager() { return nullptr; }
    // One block, getBlockFrames() samples per channel. False when the
    // renderer cannot render.
    virtual bool renderBlock (float* left, float* right) = 0;

    // What arrives on a deck's input (the turntable of a timecode deck):
    // writes `frames` samples of each channel, called on the rendering
    // thread once per block. The device of this system records nothing, so
    // renderers feed decks' inputs from these.
    using InputFeed = std::function<void (float* left, float* right, int frames)>;
    // False when the renderer cannot feed that deck (set before rendering).
    virtual bool setDeckInput (int, InputFeed) { return false; }
};

// The decks called directly, one block each, summed (float precision).
class DirectMixRenderer : public MixRenderer
{
public:
    DirectMixRenderer (const DjPlayerConfig& config, int blockFrames);
    ~DirectMixRenderer() override;

    int getBlockFrames() const override { return blockFrames; }
    DjPlayerUnit& getDeck (int index) override { return *decks[static_cast<std::size_t> (index)]; }
    MixKeySyncManager* getKeySyncManager() override { return keySync.get(); }
    SyncManager* getSyncManager() override { return syncManager.get(); }
    bool renderBlock (float* left, float* right) override;
    bool setDeckInput (int deck, InputFeed feed) override;
    // The sync manager's step of one block alone (renderBlock runs it
    // first); for callers that render the decks one by one.
    void runSyncManager();

private:
    const int blockFrames;
    std::unique_ptr<MixKeySyncManager> keySync; // outlives the decks
    std::vector<std::unique_ptr<DjPlayerUnit>> decks;
    InputFeed inputs[kDecks];
    std::unique_ptr<SyncManager> syncManager;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

// The decks and the DJ mixer as nodes of the engine's audio graph on the
// offline output device at 44,100 Hz, wired as the DJ system wires them:
// deck d into mixer inputs 2d/2d+1, the sampler's two master-out pairs and
// its cue pair into the six inputs after the decks'; one mixer output pair
// (`out`) goes to the device's 16-bit frames. One may exist in a process, once (the device
// manager is process-wide).
class OfflineMixRenderer : public MixRenderer
{
public:
    OfflineMixRenderer (const DjPlayerConfig& config, int blockFrames, MixOutput out = MixOutput::master);
    // Each deck from its own configuration (e.g. one with timecode control).
    OfflineMixRenderer (const DjPlayerConfig& first, const DjPlayerConfig& second, int blockFrames,
                        MixOutput out = MixOutput::master);
    ~OfflineMixRenderer() override;

    // Empty when the device renders; otherwise why not.
    juce::String getError() const { return error; }

    int getBlockFrames() const override { return blockFrames; }
    DjPlayerUnit& getDeck (int index) override { return *decks[static_cast<std::size_t> (index)]; }
    DjMixerUnit* getMixer() override { return mixer; }
    MultiTrackPlayerUnit* getSampler() override { return sampler; }
    MixKeySyncManager* getKeySyncManager() override { return keySync; }
    SyncManager* getSyncManager() override { return syncManager; }
    bool renderBlock (float* left, float* right) override;
    // Only for decks built with timecode control, which take an input.
    bool setDeckInput (int deck, InputFeed feed) override;

private:
    class DeckGraph;
    class InputFeedUnit;

    bool preRoll();

    const int blockFrames;
    juce::String error;
    std::shared_ptr<platform::ScriptedAudioSession> session;
    std::shared_ptr<platform::OfflineAudioUnitBackend> units;
    std::unique_ptr<DeckGraph> graph;
    DjPlayerUnit* decks[kDecks] = { nullptr, nullptr };
    DjMixerUnit* mixer = nullptr;
    MultiTrackPlayerUnit* sampler = nullptr;
    MixKeySyncManager* keySync = nullptr; // a client of the graph's pre-render hook
    platform::OfflineAudioUnit* output = nullptr;
    SyncManager* syncManager = nullptr; // a client of the graph's pre-render hook, which owns it
    std::vector<std::int16_t> frames;
};

} // namespace vqxfrm
