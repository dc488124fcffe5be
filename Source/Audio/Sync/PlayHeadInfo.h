#pragma once

#include "Source/Common/Tools/ExistenceConfirmable.h"

#include <juce_audio_basics/juce_audio_basics.h>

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
    // The object that produced the record (a clock ignores its own record).
    const void* source = nullptr;

    // The producer runs; a following clock treats a record with this clear
    // as no master at all.
    bool masterRunning = false;

    // 5.0 minus the position inside the current beat.
    double phaseComplement = 0.0;

    float bpmFloat = 0.0f;

    // Second copy of the producer's running state.
    bool running = false;
};

} // namespace vqxfrm
