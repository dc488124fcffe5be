#pragma once

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"

#include <vector>

namespace vqxfrm
{

class BPMManager;
class DjSystem;

// Decides, once per block before the graph renders, which deck gives the
// effects their tempo: of the decks the mixer hears and that have a tempo,
// the one that became audible first. A deck stays in the audible list for
// 4 s after it falls silent and in the tempo list for 10 s after its tempo
// went to 0; a deck that loses its tempo for 10 s leaves both lists and
// rejoins the audible list at its end.
//
// The registered BPM managers of the first group follow that deck's clock
// (source 0); without a master deck they go automatic (source 2). The
// second group does the same only when it follows; otherwise it is always
// automatic. A manager in source 1 (tapped) is never changed.
//
// Threads: construction and registration on the message thread before
// rendering; prepareToPlay with rendering stopped; processBlock on the
// audio thread (no allocation, no lock).
class MasterBPMChecker : public IAudioProcessUnit
{
public:
    static constexpr int kMaxDecks = 8;
    static constexpr int kAudibleHoldSeconds = 4;
    static constexpr int kTempoHoldSeconds = 10;

    explicit MasterBPMChecker (DjSystem* system);
    ~MasterBPMChecker() override;

    const juce::String getName() const override { return "MasterBPMChecker"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    // Registration (message thread, before rendering): group 0 or 1.
    void addBpmManager (BPMManager* manager, int group);
    void setSecondGroupFollows (bool follows) noexcept { secondGroupFollows = follows; }

    // The deck chosen by the last block, -1 for none.
    int getMasterDeck() const noexcept { return masterDeck.load (std::memory_order_relaxed); }
    // The lists as they stand (audio thread, or with rendering stopped).
    const std::vector<int>& getAudibleDecks() const noexcept { return audibleDecks; }
    const std::vector<int>& getDecksWithTempo() const noexcept { return decksWithTempo; }
    int getAudibleHoldTime() const noexcept { return audibleHoldTime; }
    int getTempoHoldTime() const noexcept { return tempoHoldTime; }

private:
    struct Follower
    {
        BPMManager* manager = nullptr;
        ISyncMaster* followed = nullptr;
        bool told = false;
    };

    static void appendOnce (std::vector<int>& list, int deck) noexcept;
    static void removeFirst (std::vector<int>& list, int deck) noexcept;
    static bool contains (const std::vector<int>& list, int deck) noexcept;
    static void follow (Follower& follower, ISyncMaster* master) noexcept;
    static void goAutomatic (Follower& follower) noexcept;

    DjSystem* system;
    int audibleHold[kMaxDecks];
    std::vector<int> audibleDecks;
    int tempoHold[kMaxDecks];
    std::vector<int> decksWithTempo;
    std::vector<Follower> firstGroup, secondGroup;
    int audibleHoldTime = 4 * 44100;
    int tempoHoldTime = 10 * 44100;
    bool secondGroupFollows = false;
    std::atomic<int> masterDeck { -1 };
};

} // namespace vqxfrm
