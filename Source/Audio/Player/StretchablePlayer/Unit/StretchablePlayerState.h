#pragma once

#include "Source/Audio/Player/AudioPlayer/Unit/AudioPlayerState.h"

#include <atomic>

namespace vqxfrm
{

class StretchableAudioSource;

// The published state of a stretchable player core: the player state plus
// the stretch source, the master-tempo type, the key shift and the speed.
//
// Threads: as AudioPlayerState. The core writes on the audio thread; any
// thread reads (relaxed atomics, a value of the previous block is fine).
class StretchablePlayerState : public AudioPlayerState
{
public:
    StretchablePlayerState() = default;
    ~StretchablePlayerState() override = default;

    // Reverse whenever the speed is not at least 0 (negative or not a number).
    bool isReverse() override;

    // The stretch source's speed (tempo, bend and direction together,
    // negative in reverse); 0 without a live stretch source.
    float getXSpeed();

    StretchableAudioSource* stretchSource = nullptr; // set once by the core's constructor
    std::atomic<int> masterTempoType { 0 };          // 0 off, above 0 on
    std::atomic<int> keyShift { 0 };                 // semitones
    std::atomic<bool> masterTempoForcedByKeyShift { false };
};

} // namespace vqxfrm
