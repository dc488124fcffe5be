#pragma once

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeySyncMasterManager.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeySyncSlaveManager.h"

#include <array>
#include <atomic>

namespace vqxfrm
{

class DjPlayerUnit;
class IKeySyncMaster;

// The key sync manager of djmix (the system supplies none). Decks whose key
// sync is switched on follow; among the others, the one that may lead with
// the highest priority (a playing deck before a paused one), then the
// highest sub-priority, then the first, is the key sync master. Before
// every block it refreshes the key heads, elects the master and hands its
// head to every deck's slave face, whose doKeySync then runs. Offers no
// target list and never says a slave waits; the slaves choose by their own
// state and nomination.
//
// Decks are wired with addDeck; a deck whose faces another manager has
// since taken over is left alone.
//
// Threads: addDeck while the renderer is built; step (and processBlock) on
// the audio thread, allocating nothing; setKeySyncOn on the thread that
// commands the decks; the slave notifications on the message thread.
class MixKeySyncManager : public IAudioProcessUnit, public IKeySyncMasterManager, public IKeySyncSlaveManager
{
public:
    static constexpr int kMaxDecks = 4;

    MixKeySyncManager();
    ~MixKeySyncManager() override;

    // False when the deck's key sync faces are missing or the table is full.
    bool addDeck (DjPlayerUnit& deck);
    // The deck's key sync switch: on, it follows (and is nominated).
    bool setKeySyncOn (DjPlayerUnit& deck, bool on);
    bool isKeySyncOn (int deckIndex) const noexcept;

    // One election and one key sync round.
    void step();
    // The master elected last (null when none).
    IKeySyncMaster* getCurrentMaster() const noexcept { return current.load(); }

    // As a pre-render hook client: a block is one step.
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override { step(); }
    using IAudioProcessUnit::processBlock;

    // IKeySyncMasterManager
    bool isCurrentKeySyncMaster (IKeySyncMaster* master) override { return master != nullptr && master == current.load(); }

    // IKeySyncSlaveManager
    void onSlaveStatChanged (IKeySyncSlave*, IControlClient*, IDjPlayerState*) override {}
    void onSlaveFlagChanged (IKeySyncSlave*, IControlClient*, IDjPlayerState*, int) override {}
    void nominateSlave (IKeySyncSlave*, bool) override {}
    void onSyncedKeyChanged (IKeySyncSlave*) override {}
    bool decidesForSlave (IKeySyncSlave*) override { return false; }
    bool canSlaveFollow (IKeySyncSlave*) override { return true; }
    bool isSlaveKeySyncOn (IKeySyncSlave* slave) override;
    bool isSlaveWaiting (IKeySyncSlave*, const KeyHeadInfo*) override { return false; }
    KeySyncTargetKeyList getTargetKeyList (IKeySyncSlave*) override { return {}; }

private:
    int indexOf (const IKeySyncSlave* slave) const noexcept;
    bool managesDeck (int index) const;

    std::array<DjPlayerUnit*, kMaxDecks> decks {};
    int deckCount = 0;
    std::array<std::atomic<bool>, kMaxDecks> keySyncOn {};
    std::atomic<IKeySyncMaster*> current { nullptr };
};

} // namespace vqxfrm
