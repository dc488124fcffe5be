#pragma once

#include "IClipTrackPlayer.h"
#include "IClipTrackStatListener.h"
#include "MultiTrackPlayerConfig.h"

#include <utility>

namespace vqxfrm
{

class FlexibleClockGenerator;
class ISyncMaster;

// The sampler as the rest of the system sees it: its clip tracks, its master
// volume and quantise policy, its clock and its part in the tempo-master
// election. Output channels: 0 and 1 the cue monitor, 2i + 2 and 2i + 3
// master-out pair i.
//
// Threads: any control thread; commands run on the audio thread at the
// start of the next block. Listeners on the message thread.
class IMultiTrackPlayer : public ISyncSlave
{
public:
    using ChannelPair = std::pair<int, int>;

    ~IMultiTrackPlayer() override = default;

    virtual void loadClips() = 0;
    virtual void switchClipSlots (int slot, bool launchIfStopped) = 0;
    virtual void setMasterVolume (float volume) = 0;
    virtual float getMasterVolume() = 0;
    virtual bool isMasterVolumeOn() = 0;
    virtual void setQuantizePolicy (const ClipQuantizePolicy& policy) = 0;
    virtual void getQuantizePolicy (ClipQuantizePolicy& policy) = 0;
    virtual bool setBpm (double bpm) = 0;
    virtual double getBpm() = 0;
    virtual void nominateAsSyncMaster (bool nominate) = 0;
    virtual bool isNominatedAsMaster() = 0;
    virtual ChannelPair getMonitorCueChannelIndex() = 0;
    virtual ChannelPair getMasterOutChannelIndex (int pair) = 0;
    virtual int getNumMasterOuts() = 0;
    virtual int getNumClipTracks() = 0;
    virtual IClipTrackPlayer* getClipTrackPlayer (int index) = 0;
    virtual int indexOfClipTrackPlayer (const IClipTrackPlayer* track) = 0;
    virtual FlexibleClockGenerator* getClockGenerator() = 0;
    virtual operator ISyncMaster*() = 0;
    virtual operator ISyncSlave*() = 0;
    virtual void addListener (IMultiTrackPlayerStatListener* listener, bool alsoToTracks) = 0;
    virtual void removeListener (IMultiTrackPlayerStatListener* listener) = 0;
};

} // namespace vqxfrm
