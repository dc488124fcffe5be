#pragma once

#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeyMasterSlavePlayer.h"
#include "Source/DJ/DjPlayer/Unit/KeySync/IKeySyncMaster.h"

#include <atomic>

namespace vqxfrm
{

class DjPlayerUnitSourceLoader;

// A deck's key sync master face: publishes the deck's key state as a key
// head for the key sync manager and answers its election questions; also
// shifts the deck's own key on request (the key shift a load carries).
//
// The head copies two flags from two parts of the deck (the flag sources,
// counted): the first raises the deck's sub-priority, the second is there
// for the manager.
//
// Threads: updateKeyHead, the priority queries and isCurrentKeySyncMaster
// on the thread that runs the key sync manager (the audio thread in the
// engine; they allocate nothing); the setters while the deck is wired;
// reqShiftPlayKeySemitone from any thread.
class DjKeySyncMasterBehavior : public DjPlayerCore::Behavior, public IKeySyncMaster, public IKeyMasterSlavePlayer
{
public:
    static constexpr std::int32_t kPriorityPlaying = 100;
    static constexpr std::int32_t kPriorityPaused = 0;
    static constexpr std::int32_t kCannotLead = -1;
    static constexpr std::int32_t kSubPriorityFirstFlag = 1000;

    // `loader` gives the key shift reserved for a track being loaded.
    DjKeySyncMasterBehavior (DjPlayerCore& core, DjPlayerUnitSourceLoader* loader);
    ~DjKeySyncMasterBehavior() override;

    // Both must pass their liveness tests for the head to be updated.
    void setFlagSources (FlagSource* first, FlagSource* second);
    void setOwnerToken (std::uintptr_t token) noexcept { ownerToken = token; }
    IKeySyncMasterManager* getKeySyncMasterManager() const noexcept { return manager.load(); }

    // IKeySyncMaster
    KeyHeadInfo* getKeyHead() override { return &head; }
    KeyHeadInfo* updateKeyHead() override;
    bool isOwnerToken (std::uintptr_t token) const override { return token == ownerToken; }
    std::uintptr_t getOwnerToken() const override { return ownerToken; }
    bool isCurrentKeySyncMaster() override;
    std::int32_t getPriorityAsKeySyncMaster() override;
    std::int32_t getSubPriorityAsKeySyncMaster() override;
    bool getSecondFlag() override;
    void reapplyKeyShift() override;
    // Null unwires; a manager that fails its test is not stored.
    void setKeySyncMasterManager (IKeySyncMasterManager* manager) override;

    // IKeyMasterSlavePlayer
    void reqShiftPlayKeySemitone (int semitones) override;

private:
    DjPlayerUnitSourceLoader* loader;
    RefCountedObjExPtr<FlagSource> firstFlag;
    RefCountedObjExPtr<FlagSource> secondFlag;
    std::atomic<IKeySyncMasterManager*> manager { nullptr };
    std::uintptr_t ownerToken = 0;
    KeyHeadInfo head;
};

} // namespace vqxfrm
