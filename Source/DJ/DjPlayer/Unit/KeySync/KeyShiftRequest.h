#pragma once

namespace vqxfrm
{

class DjPlayerCore;

// The key shift of key sync: asks the deck's stretch behaviour, from the
// message thread, for a shift of whole semitones with master tempo forced
// on, so the tempo stays. The stretch behaviour applies it within the deck's
// key-shift limits (a deck without the pitch shifter refuses it) at its next
// block.
//
// Threads: any. From the audio thread the request travels in the deck's
// audio-to-message-thread callback buffer, built in place: nothing is
// allocated there.
class KeyShiftRequest
{
public:
    // False when the request could not be handed over (no stretch
    // behaviour, a full callback buffer).
    static bool post (DjPlayerCore& core, int semitones);
};

} // namespace vqxfrm
