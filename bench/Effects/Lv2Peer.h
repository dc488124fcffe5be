#pragma once

// A small LV2 host for benchmark peers: finds an installed plug-in by URI
// through lilv, instantiates it at the benchmark's rate, connects each
// control input to a given value or its default, control outputs to
// scratch values, atom ports to an empty event sequence (in) and a scratch
// buffer (out), and audio ports to one block's buffers; then runs it one
// block at a time. The only host feature offered is URID mapping.

#include "EffectBenchSupport.h"

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fxbench
{

class Lv2Peer
{
public:
    // `controlValues` sets control inputs by port symbol; the others take
    // their defaults (their minimum when the plug-in gives no default).
    Lv2Peer (const std::string& uri, double sampleRate, int blockSize,
             const std::map<std::string, float>& controlValues = {});
    ~Lv2Peer();

    Lv2Peer (const Lv2Peer&) = delete;
    Lv2Peer& operator= (const Lv2Peer&) = delete;

    // False when the plug-in is not installed, needs a feature this host
    // does not offer, has a port it cannot connect, or did not instantiate;
    // error() then says which.
    bool isReady() const { return instance != nullptr; }
    const std::string& error() const { return failure; }

    int audioInputCount() const { return (int) audioIns.size(); }
    int audioOutputCount() const { return (int) audioOuts.size(); }
    float* input (int channel) { return audioIns[(size_t) channel].data(); }
    const float* output (int channel) const { return audioOuts[(size_t) channel].data(); }

    // Runs one block of `blockSize` frames on the input buffers.
    void run();

private:
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri);
    LV2_URID idOf (const char* uri);
    bool preparePorts (const LilvPlugin* plugin, const std::map<std::string, float>& controlValues);
    void resetAtomBuffers();

    int frames = 0;
    std::string failure;

    std::vector<std::string> uris; // URID n is uris[n - 1]
    LV2_URID_Map uridMap {};
    LV2_Feature uridFeature {};

    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;

    std::vector<float> controls; // one per port index, controls only used
    std::vector<std::vector<float>> audioIns, audioOuts;
    std::vector<std::vector<uint64_t>> atomIns, atomOuts; // 8-byte aligned atom buffers
    std::vector<void*> portBuffers;                      // by port index, into the lists above
    LV2_URID sequenceType = 0, chunkType = 0;
};

// Times an LV2 plug-in, found by URI, in 512-frame blocks on the benchmark
// music (a mono plug-in twice, once per channel); its block costs go to
// costs[name]. Skipped, with the reason, when the plug-in cannot be run.
void runLv2 (benchmark::State& state, std::map<std::string, Cost>& costs, const std::string& uri,
             const std::string& name, const std::map<std::string, float>& controlValues = {});

} // namespace fxbench
