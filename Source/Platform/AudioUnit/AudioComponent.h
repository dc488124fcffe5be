#pragma once

#include "OutputAudioUnit.h"

#include <memory>

namespace platform
{

// What an output back-end supplies: new instances of its output unit.
class AudioUnitBackend
{
public:
    virtual ~AudioUnitBackend() = default;

    // A new, uninitialised unit; null when the back-end cannot make one.
    virtual std::unique_ptr<OutputAudioUnit> createOutputUnit() = 0;
};

// The one audio component of the process: the remote output unit of the
// back-end installed at start-up.
//
// Threads: any control thread.
class AudioComponent
{
public:
    // Installs the back-end whose units instantiate() makes (once at
    // start-up; tests install their own). Null uninstalls.
    static void install (std::shared_ptr<AudioUnitBackend> backend);

    // The first component after `previous` (null: from the start) that
    // matches the description; only the remote output unit exists, and only
    // while a back-end is installed. A mask of 0 compares type, sub-type and
    // manufacturer; zero fields match anything.
    static AudioComponent* findNext (AudioComponent* previous, const AudioComponentDescription& description);

    // A new unit of the installed back-end into `unit`; kAudioNoError, or an error
    // with `unit` null.
    AudioStatus instantiate (std::unique_ptr<OutputAudioUnit>& unit);

private:
    AudioComponent() = default;
};

} // namespace platform
