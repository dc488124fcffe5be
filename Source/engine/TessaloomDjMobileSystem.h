#pragma once

#include "DjSystem.h"

namespace vqxfrm
{

class MultiTrackPlayerUnit;
class PoolMessageQueueEmitter;

// The DJ system as the engine runs it: two decks (no key shift, no DVS),
// the mixer (14 inputs, 8 outputs), the recorder, the sampler and the sync
// manager in one graph, with the hooks run around every block:
//   pre-render: sync manager, master BPM checker, deck 0's and deck 1's BPM
//               managers (then any effect unit's);
//   post-render: pooled-message-queue emitter.
//
// connectNodes wires, from nothing: device inputs 0/1 and 2/3 into the
// decks, each deck into its mixer pair, the sampler's cue pair and its two
// master-out pairs into the mixer's sampler inputs, the mixer's headphone
// pair to device outputs 2/3, its recording pair into the recorder and,
// once the master channels are set, its master pair (and every preview
// player) to them.
//
// Threads: as DjSystem.
class TessaloomDjMobileSystem : public DjSystem
{
public:
    static constexpr int kNumDecks = 2;

    TessaloomDjMobileSystem();
    ~TessaloomDjMobileSystem() override;

    void connectNodes() override;

    MultiTrackPlayerUnit* getSampler() const noexcept { return samplers.empty() ? nullptr : samplers.front(); }

private:
    std::vector<MultiTrackPlayerUnit*> samplers;
    SyncManager* samplerSyncManager = nullptr; // the sampler's nested manager
};

} // namespace vqxfrm
