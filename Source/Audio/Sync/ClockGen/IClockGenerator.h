#pragma once

#include "Source/Audio/Sync/ISyncMaster.h"

namespace vqxfrm
{

// A tempo source without a track: a beat counter that runs at a BPM and
// publishes a play-head record each block. It can lead (sync master) and
// follow the elected master (sync slave).
//
// Threads: the requests (start, stop, setBpm, setBpmForced, resetPosition,
// the loop requests, enableSync) from any thread, latched at the next update
// on the audio thread; the queries (isRunning, getBpm, ...) from any thread;
// refresh, updatePlayHead, getPlayHeadRecord and the sync operations on the
// audio thread, inside the sync manager's broadcast.
class IClockGenerator : public ISyncSlave, public ISyncMaster
{
public:
    ~IClockGenerator() override = default;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual bool isAdvancing() const = 0;
    virtual bool setBpm (double bpm) = 0;
    virtual bool setBpmForced (double bpm) = 0;
    virtual double getBpm() const = 0;
    virtual void resetPosition() = 0;
    virtual void refresh() = 0;
    virtual void setLoopLength (double beats) = 0;
    virtual double getLoopLength() const = 0;
    virtual void enableLoopAt (double startBeat) = 0;
    virtual void disableLoop() = 0;
    virtual bool isLoopEnabled() const = 0;
    virtual PlayHeadInfo* getPlayHeadRecord() = 0;

    // Advances by numSamples and returns the refreshed record.
    virtual PlayHeadInfo* updatePlayHead (int numSamples) = 0;

    // Sub-priority as sync master: a running clock 20 (40 following a
    // master), 50 (60) while it leads; a stopped clock cannot take the lead
    // (-1) and keeps it at 10 (30).
    int getSubPriorityAsSyncMaster (int isLocalManager, bool isCurrentMaster, bool nominated,
                                    bool restricted) override;

    bool isSameAsSlave (const ISyncSlave* slave) const override
    {
        return slave == static_cast<const ISyncSlave*> (this);
    }

    PlayHeadInfo* getOwnPlayHead() override { return getPlayHeadRecord(); }
    const PlayHeadInfo* getPlayHead() const override
    {
        return const_cast<IClockGenerator*> (this)->getPlayHeadRecord();
    }
    const PlayHeadInfo* getPlayingPos (int numSamples) override { return updatePlayHead (numSamples); }
};

} // namespace vqxfrm
