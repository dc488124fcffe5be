#pragma once

#include "AutoMixManager.h"

namespace deck
{

// The automix manager's way to the deck screen and, through the screen's
// engine facade, to the decks, the recorder and the transition effect.
// Steps whose part of the screen is absent do nothing.
//
// Threads: the main thread only.
class DeckScreenAutoMix : public AutoMixManager::DeckScreen
{
public:
    // The deck screen's load asks the manager from now on (whether a run
    // plays, a hand load, mix lengths and points).
    static void attach (AutoMixManager& manager);

    void changeAutoMixPlayingState (bool waiting) override;
    void initAutomixAutoCrosFaderTime() override;
    void showAutoMixPlaying (bool playing) override;
    AudioID loadedTrack (int deckNumber) override;
    std::optional<bool> isRecording() override;
    void stopRunningTransition() override;
    void autoMixStopped() override;
};

} // namespace deck
