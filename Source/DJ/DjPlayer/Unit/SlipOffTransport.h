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

    void triggerPlay (IControlClient* client, int position);
    void triggerPause (IControlClient* client);
    void triggerScratch (IControlClient* client, float speed);
    void triggerStopScratch (IControlClient* client, bool flag);
    void triggerBackToCurrentCue (IControlClient* client, bool keepPlaying);
    // Changes the play direction (reverse with slip off).
    void triggerReverse (IControlClient* client, bool forward);
    void setSlipModeForReverse (bool) {}
    // The sync-slave side of a tempo change with sync off.
    void reqSetBaseTempoRatio (IControlClient* client, float ratioDifference);

private:
    DjPlayerCore& core;
};

} // namespace vqxfrm
