#pragma once

namespace vqxfrm
{

class DjPlayerCore;
class IControlClient;

// What the deck's sync-slave dispatcher does with sync off: play and tempo
// go straight on to the stretch behaviour. The slip behaviour starts play
// through it, as it would through the dispatcher.
//
// Threads: any (the stretch behaviour's requests run at once on the audio
// thread and are queued elsewhere).
class SlipOffTransport
{
public:
    explicit SlipOffTransport (DjPlayerCore& core) noexcept : core (core) {}

    // Play from where the deck stands.
    bool onPlayWithSyncReq (IControlClient* client);
    // The sync-slave side of a tempo change with sync off.
    bool reqSetBaseTempoRatio (IControlClient* client, float ratioDifference);

private:
    DjPlayerCore& core;
};

} // namespace vqxfrm
