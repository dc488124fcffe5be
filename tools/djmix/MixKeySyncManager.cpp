/*
 * Elects a key sync master among the wired decks and makes the others follow it. addDeck installs
 * this object as manager on both key sync faces of a deck; setKeySyncOn flips a deck's switch, and
 * step reads the switches to decide who may lead. Switches and the elected master are atomics,
 * because commands and queries may come from other threads than the one running step. A deck's
 * index is the order in which it was added.
 */
#include "MixKeySyncManager.h"

#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/Master/DjKeySyncMasterBehavior.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/Slave/DjKeySyncSlaveBehaveDispatcher.h"

namespace vqxfrm
{

MixKeySyncManager::MixKeySyncManager()
    : IAudioProcessUnit (BusesProperties())
{
}

MixKeySyncManager::~MixKeySyncManager() = default;

bool MixKeySyncManager::addDeck (DjPlayerUnit& deck)
{
    auto* master = deck.getKeySyncMasterBehavior();
    auto* slave = deck.getKeySyncSlaveBehavior();
    // Both faces are checked before either is wired, so a refused deck keeps its managers and
    // takes no slot.
    if (deckCount >= kMaxDecks || ! ExistenceConfirmable::confirm (master) || ! ExistenceConfirmable::confirm (slave))
        return false;
    master->setKeySyncMasterManager (this);
    slave->setKeySyncSlaveManager (this);
    decks[static_cast<std::size_t> (deckCount++)] = &deck;
    return true;
}

int MixKeySyncManager::indexOf (const IKeySyncSlave* slave) const noexcept
{
    for (int i = 0; i < deckCount; ++i)
        if (static_cast<const IKeySyncSlave*> (decks[static_cast<std::size_t> (i)]->getKeySyncSlaveBehavior()) == slave)
            return i;
    return -1;
}

// The index is not checked here; callers pass one below deckCount. Managers are compared on every
// call because another one may take a deck over at any time.
bool MixKeySyncManager::managesDeck (int index) const
{
    auto* deck = decks[static_cast<std::size_t> (index)];
    auto* master = deck->getKeySyncMasterBehavior();
    auto* slave = deck->getKeySyncSlaveBehavior();
    return ExistenceConfirmable::confirm (master) && ExistenceConfirmable::confirm (slave)
        && master->getKeySyncMasterManager() == this && slave->getKeySyncSlaveManager() == this;
}

bool MixKeySyncManager::setKeySyncOn (DjPlayerUnit& deck, bool on)
{
    auto* slave = deck.getKeySyncSlaveBehavior();
    const int index = indexOf (slave);
    if (index < 0 || ! managesDeck (index))
        return false;
    // Stored before the nomination, so that a slave asking isSlaveKeySyncOn while being nominated
    // already reads the new state.
    keySyncOn[static_cast<std::size_t> (index)].store (on);
    slave->nominateAsKeySyncSlave (on);
    return true;
}

bool MixKeySyncManager::isKeySyncOn (int deckIndex) const noexcept
{
    return deckIndex >= 0 && deckIndex < deckCount && keySyncOn[static_cast<std::size_t> (deckIndex)].load();
}

bool MixKeySyncManager::isSlaveKeySyncOn (IKeySyncSlave* slave)
{
    return isKeySyncOn (indexOf (slave));
}

void MixKeySyncManager::step()
{
    // Heads as the decks stand, the election, then the heads again so that
    // their master flags follow the new master.
    IKeySyncMaster* best = nullptr;
    std::int32_t bestPriority = -1, bestSub = 0;
    for (int i = 0; i < deckCount; ++i)
    {
        if (! managesDeck (i))
            continue;
        auto* master = decks[static_cast<std::size_t> (i)]->getKeySyncMasterBehavior();
        master->updateKeyHead();
        if (isKeySyncOn (i) || ! master->canBeKeySyncMaster())
            continue;
        const auto priority = master->getPriorityAsKeySyncMaster();
        const auto sub = master->getSubPriorityAsKeySyncMaster();
        // Strict comparisons keep the earlier deck on a full tie. With priority and sub-priority
        // (2, 1), (2, 3), (2, 3), the second deck replaces the first and the third changes
        // nothing.
        if (best == nullptr || priority > bestPriority || (priority == bestPriority && sub > bestSub))
        {
            best = master;
            bestPriority = priority;
            bestSub = sub;
        }
    }
    // Published before the second refresh, since isCurrentKeySyncMaster answers from this value.
    // With no candidate it becomes null, so the previous master does not linger.
    current.store (best);

    for (int i = 0; i < deckCount; ++i)
        if (managesDeck (i))
            decks[static_cast<std::size_t> (i)]->getKeySyncMasterBehavior()->updateKeyHead();

    // Without a master the slaves are handed null, which replaces the head they got in the
    // previous round.
    const KeyHeadInfo* head = best != nullptr ? best->getKeyHead() : nullptr;
    for (int i = 0; i < deckCount; ++i)
    {
        if (! managesDeck (i))
            continue;
        auto* slave = decks[static_cast<std::size_t> (i)]->getKeySyncSlaveBehavior();
        slave->setMasterKeyHead (head);
        slave->doKeySync();
    }
}

} // namespace vqxfrm
