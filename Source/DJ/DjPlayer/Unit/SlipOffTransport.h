#pragma once

namespace vqxfrm
{

class DjPlayerCore;
class IControlClient;

// What the deck's slip behaviour and sync-slave dispatcher do with slip and
// sync off: hand play, pause, scratch, reverse, back cue and tempo straight
// on to the stretch and cue behaviours. Those behaviours call back here
// where they would call the slip behaviour.
//
// Threads: the trigger... operations from any thread (they pass on through
// the behaviours' requests); the do... operations on the audio thread.
class SlipOffTransport
{
public:
    explicit SlipOffTransport (DjPlayerCore& core) noexcept : core (core) {}

    bool triggerPlay (IControlClient* client, int position);
    bool triggerPause (IControlClient* client);
    bool triggerScratch (IControlClient* client, bool touching, float speed, bool exitBackCue);
    bool triggerStopScratch (IControlClient* client, bool flag);
    bool triggerBackToCurrentCue (IControlClient* client, bool keepPlaying);
    // Changes the play direction (reverse with slip off).
    bool triggerReverse (IControlClient* client, bool forward);
    void setSlipModeForReverse (bool) {}
    // The sync-slave side of a tempo change with sync off.
    bool reqSetBaseTempoRatio (IControlClient* client, float ratioDifference);

private:
    DjPlayerCore& core;
};

} // namespace vqxfrm
