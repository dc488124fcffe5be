#pragma once

#include "SyncManager.h"

namespace vqxfrm
{

// A sync domain nested inside another one (the sampler's): inside, a full
// sync manager with its own masters, slaves and a contest every block;
// outside, the whole domain is one master and one slave of the engine's
// manager. Its followers (the sampler's clock) receive the outer master's
// record; its slaves (the clip tracks) receive the local master's record.
//
// Threads: the outer manager drives it on the audio thread (setMasterPlayHead,
// getPlayingPos, getSubPriorityAsSyncMaster, onAboutToBeSyncMaster), inside
// its own broadcast; the local broadcast runs within getPlayingPos.
// enableSync and isSyncEnabled come from any thread and only forward to the
// followers, whose requests are latched on the audio thread. addFollower and
// addAboutToBeTarget while the engine is built. Registration and destruction
// as SyncManager.
class LocalSyncManager : public SyncManager, public ISyncMaster, public ISyncSlave
{
public:
    explicit LocalSyncManager (AudioThreadCallbacker* callbacker);
    ~LocalSyncManager() override;

    using SyncManager::isCurrentSyncMaster;
    using ISyncMaster::isCurrentSyncMaster;

    int isLocalManager() const override { return 1; }
    bool recontestsEveryBlock() const override { return true; }
    void broadcastSyncMasterPlayHead (int numSamples) override;
    void unregisterSyncSlave (ISyncSlave* slave) override;

    // A slave that receives the outer master's record (the sampler's clock).
    void addFollower (ISyncSlave* follower);

    // A slave told when the domain is about to lead outside.
    void addAboutToBeTarget (ISyncSlave* target);

    // ISyncSlave side (towards the outer manager); setMasterPlayHead keeps
    // the outer record as the upstream record (masterPlayHead).
    void enableSync (bool enable) override;
    bool isSyncEnabled() const override;
    void onAboutToBeSyncMaster() override;

    // ISyncMaster side (towards the outer manager).
    const PlayHeadInfo* getPlayHead() const override;
    PlayHeadInfo* getOwnPlayHead() override;
    const PlayHeadInfo* getPlayingPos (int numSamples) override;
    bool isSameAsSlave (const ISyncSlave* slave) const override;
    int getSubPriorityAsSyncMaster (int isLocalManager, bool isCurrentMaster, bool nominated,
                                    bool restricted) override;

private:
    // Live current local master, or null (reporting `method` when dead).
    ISyncMaster* liveLocalMaster (const char* method) const;

    synclists::List<ISyncSlave> followers;
    synclists::List<ISyncSlave> aboutToBeTargets;
};

} // namespace vqxfrm
