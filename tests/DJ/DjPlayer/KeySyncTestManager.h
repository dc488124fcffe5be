#pragma once

#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeySyncMasterManager.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeySyncSlaveManager.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/Master/DjKeySyncMasterBehavior.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/Slave/DjKeySyncSlaveBehaveDispatcher.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace decktest
{

// A key sync manager for tests (the system has none): the test names the
// master and sets every answer the slaves ask for; step() refreshes the key
// heads and runs each wired deck's key sync, as a manager would before a
// block. It records what the slaves tell it.
//
// Declare it before the rig whose decks it serves, so that it outlives them.
// Threads: the test thread (the rig's audio and message thread).
class KeySyncTestManager : public vqxfrm::IKeySyncMasterManager, public vqxfrm::IKeySyncSlaveManager
{
public:
    using Slave = vqxfrm::IKeySyncSlave;

    void wire (vqxfrm::DjPlayerUnit& deck)
    {
        deck.getKeySyncMasterBehavior()->setKeySyncMasterManager (this);
        deck.getKeySyncSlaveBehavior()->setKeySyncSlaveManager (this);
        decks.push_back (&deck);
    }

    void setMaster (vqxfrm::DjPlayerUnit* deck) { master = deck != nullptr ? deck->getKeySyncMasterBehavior() : nullptr; }

    void step()
    {
        for (auto* deck : decks)
            deck->getKeySyncMasterBehavior()->updateKeyHead();
        const vqxfrm::KeyHeadInfo* head = master != nullptr && withHead ? master->getKeyHead() : nullptr;
        for (auto* deck : decks)
        {
            auto* slave = deck->getKeySyncSlaveBehavior();
            if (static_cast<vqxfrm::IKeySyncMaster*> (deck->getKeySyncMasterBehavior()) == master)
                continue;
            slave->setMasterKeyHead (head);
            slave->doKeySync();
        }
    }

    // Answers.
    bool decides = false;
    bool follow = true;
    bool keySyncOn = true;
    bool waiting = false;
    bool withHead = true;
    std::vector<std::uint16_t> targets;

    // Records.
    std::vector<std::pair<Slave*, bool>> nominations;
    int syncedKeyChanges = 0;
    int statChanges = 0;
    int flagChanges = 0;

    bool isCurrentKeySyncMaster (vqxfrm::IKeySyncMaster* m) override { return m != nullptr && m == master; }
    void onSlaveStatChanged (Slave*, vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { ++statChanges; }
    void onSlaveFlagChanged (Slave*, vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*, int) override { ++flagChanges; }
    void nominateSlave (Slave* slave, bool nominated) override { nominations.emplace_back (slave, nominated); }
    void onSyncedKeyChanged (Slave*) override { ++syncedKeyChanges; }
    bool decidesForSlave (Slave*) override { return decides; }
    bool canSlaveFollow (Slave*) override { return follow; }
    bool isSlaveKeySyncOn (Slave*) override { return keySyncOn; }
    bool isSlaveWaiting (Slave*, const vqxfrm::KeyHeadInfo*) override { return waiting; }
    vqxfrm::KeySyncTargetKeyList getTargetKeyList (Slave*) override
    {
        return { targets.empty() ? nullptr : targets.data(), static_cast<int> (targets.size()) };
    }

private:
    std::vector<vqxfrm::DjPlayerUnit*> decks;
    vqxfrm::IKeySyncMaster* master = nullptr;
};

} // namespace decktest
