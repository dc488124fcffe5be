#pragma once

#include "Source/engine/TessaloomDjMobileSystem.h"
#include "tools/djmix/MixRenderer.h"
#include "tools/djmix/MixRunner.h"

#include "support/TemporaryFolder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform
{
class OfflineAudioUnit;
class OfflineAudioUnitBackend;
class ScriptedAudioSession;
} // namespace platform

namespace enginetest
{

// The DJ system on the offline output device at 44,100 Hz, the master on
// device outputs 0/1: the test pulls device blocks and reads what the device
// played (16-bit). The device manager is process-wide and made once, so a
// test process holds one rig (ctest runs every test in its own process).
class EngineRig : public vqxfrm::MixRenderer
{
public:
    // With `throughFacade` the system is the engine facade's (built by
    // DjEngineIF::getInstance and deleted with it).
    explicit EngineRig (int blockFrames = 256, bool routeMaster = true, bool throughFacade = false,
                        bool connectDevice = true);
    ~EngineRig() override;

    int getBlockFrames() const override { return block; }
    vqxfrm::DjPlayerUnit& getDeck (int index) override { return *engine->getDeck (index); }
    vqxfrm::DjMixerUnit* getMixer() override { return engine->getMixer(); }
    vqxfrm::MultiTrackPlayerUnit* getSampler() override { return engine->getSampler(); }
    // One device block (the device's 16-bit output as floats).
    bool renderBlock (float* left, float* right) override;
    vqxfrm::MixRunner& runner() { return *mixRunner; }

    vqxfrm::TessaloomDjMobileSystem& system() { return *engine; }
    // Null when the device did not open (another rig ran in this process).
    platform::OfflineAudioUnit* output() const { return unit; }
    int blockFrames() const { return block; }

    // Renders `blocks` device blocks, appending both channels when asked.
    // The rig's thread is the audio thread while it renders.
    bool render (int blocks, std::vector<float>* left = nullptr, std::vector<float>* right = nullptr);
    // Renders until `ms` of audio have passed.
    bool renderMs (double ms, std::vector<float>* left = nullptr, std::vector<float>* right = nullptr);

    // A 16-bit stereo WAV of `mono` in the rig's folder.
    std::string writeTrack (const std::string& name, const std::vector<float>& mono);
    // Loads a track onto a deck with a tempo (and a uniform grid from the
    // first sample), renders until it is loaded and its start is buffered.
    void loadDeck (int deck, const std::string& path, double bpm);

    // The audio session the device runs on (routes, rates).
    platform::ScriptedAudioSession& audioSession() { return *session; }

    testkit::TemporaryFolder folder;

private:
    const int block;
    const bool facade;
    std::shared_ptr<platform::ScriptedAudioSession> session;
    std::shared_ptr<platform::OfflineAudioUnitBackend> units;
    std::unique_ptr<vqxfrm::TessaloomDjMobileSystem> ownedEngine;
    vqxfrm::TessaloomDjMobileSystem* engine = nullptr;
    platform::OfflineAudioUnit* unit = nullptr;
    std::vector<std::int16_t> frames;
    std::unique_ptr<vqxfrm::MixRunner> mixRunner;
    std::int64_t blocksRendered = 0;
};

} // namespace enginetest
