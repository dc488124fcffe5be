#pragma once

#include "Source/Audio/Sync/ISyncMaster.h"

#include <cstdint>

namespace synctest
{

constexpr double kRate = 44100.0;

// A stand-in for a deck's master behaviour: its record tells the sample
// position at the start of the block it was brought up to, and the beat
// position at its tempo. Its sub-priority is set by the test.
class TestMaster : public vqxfrm::ISyncMaster
{
public:
    explicit TestMaster (int subPriorityIn = 20, double bpmIn = 120.0) : subPriority (subPriorityIn), bpm (bpmIn)
    {
        record.source = this;
        fill();
    }

    ~TestMaster() override { unregisterFromSyncManager(); }

    const vqxfrm::PlayHeadInfo* getPlayHead() const override { return &record; }
    vqxfrm::PlayHeadInfo* getOwnPlayHead() override { return &record; }

    const vqxfrm::PlayHeadInfo* getPlayingPos (int numSamples) override
    {
        samples += numSamples;
        ++advances;
        lastAdvance = numSamples;
        fill();
        return &record;
    }

    int getSubPriorityAsSyncMaster (int, bool isCurrent, bool, bool) override
    {
        lastAskedAsCurrent = isCurrent;
        return subPriority;
    }

    bool isSameAsSlave (const vqxfrm::ISyncSlave* slave) const override
    {
        return slave != nullptr && slave == followerSide;
    }

    void fill()
    {
        record.bpm = bpm;
        record.bpmFloat = float (bpm);
        record.timeInSamples = samples;
        record.ppqPosition = double (samples) * bpm / (60.0 * kRate);
        record.isPlaying = record.masterRunning = record.running = true;
    }

    int subPriority;
    double bpm;
    std::int64_t samples = 0;
    int advances = 0;
    int lastAdvance = -1;
    bool lastAskedAsCurrent = false;
    const vqxfrm::ISyncSlave* followerSide = nullptr;
    vqxfrm::PlayHeadInfo record;
};

// A stand-in for a follower: remembers what it was handed.
class TestSlave : public vqxfrm::ISyncSlave
{
public:
    ~TestSlave() override { unregisterFromSyncManagers(); }

    bool isSyncEnabled() const override { return true; }

    void setMasterPlayHead (const vqxfrm::PlayHeadInfo* record) override
    {
        masterPlayHead = record;
        ++received;
    }

    void onAboutToBeSyncMaster() override { ++toldAboutToLead; }

    int received = 0;
    int toldAboutToLead = 0;
};

} // namespace synctest
