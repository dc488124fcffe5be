#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace vqxfrm
{

// The play-head record a tempo master publishes once per block and every
// slave receives: the framework's position record (bpm, time signature,
// position in samples, seconds and beats ("ppq"), play and loop state) and a
// few fields of the engine's own.
//
// Threads: lives inside its producer, rewritten by it on the audio thread at
// the start of every block (inside the sync manager's broadcast); slaves read
// it on the audio thread during the same block.
struct PlayHeadInfo : public virtual ExistenceConfirmable, public juce::AudioPlayHead::CurrentPositionInfo
{
    // The object that produced the record (a clock ignores its own record;
    // a deck puts its follower side, its ISyncSlave, here, so that a deck
    // never follows itself).
    const void* source = nullptr;

    // The producer runs (a deck: it may lead now); a following clock treats
    // a record with this clear as no master at all.
    bool masterRunning = false;

    // A deck's loop whose beats are unevenly spaced (the phase is not
    // corrected against it).
    bool irregularBeats = false;

    // 5.0 minus the position inside the current beat.
    double phaseComplement = 0.0;

    // The tempo of the current beat alone (a deck: times its tempo).
    float bpmFloat = 0.0f;

    // A deck's own audible play position (samples), never the slip
    // background position.
    std::int32_t deckPosition = 0;

    // A deck's base tempo ratio difference (ratio - 1).
    float tempoRatio = 0.0f;

    // Second copy of the producer's running state (a deck: it plays forward
    // normally and has not reached its end).
    bool running = false;

    // A deck's vinyl start or stop ramp runs.
    bool speedRamping = false;
};

} // namespace vqxfrm
