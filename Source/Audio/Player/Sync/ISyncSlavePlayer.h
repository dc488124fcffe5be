#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

namespace vqxfrm
{

class AudioPlayerState;
class IControlClient;

// What a player that follows the tempo master offers the slave player
// functions: a deck's sync behaviours and the sampler's clip synchroniser
// implement it.
//
// Threads: the audio thread, inside the block in which the slave's sync
// behaviour is processed.
class ISyncSlavePlayer : public virtual ExistenceConfirmable
{
public:
    virtual ~ISyncSlavePlayer() = default;

    // Performs the slave's pending start: waits `wait` output samples within
    // the present block and starts `adjust` samples later than the requested
    // start position.
    virtual void triggerWithAdjust (IControlClient* client, int wait, int adjust) = 0;

    // Moves the play position (with the slave's own fades), playing
    // afterwards when `play` is set.
    virtual void movePlayingPos (IControlClient* client, int position, bool play) = 0;

    // Sets the speed so that the output tempo is `bpm`; the slave's own
    // tempo is that of the 4-beat section at its position (sectionTempo) or
    // of its current beat.
    virtual void setOutputBpm (bool sectionTempo, double bpm) = 0;

    // Samples still needed to fade out: output samples, or source samples.
    virtual int getSamplesToFadeOut (bool outputSamples) = 0;

    virtual double getOutputSampleRate() = 0;

    virtual AudioPlayerState* getPlayerState() = 0;

    virtual void resetPhaseOffset() { phaseOffset = 0.0; }

    // Beats, in (-0.5, 0.5]: the beat phase at which the slave was last
    // started; kept so that corrections hold that phase relation.
    double phaseOffset = 0.0;
};

} // namespace vqxfrm
