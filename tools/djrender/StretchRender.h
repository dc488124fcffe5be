#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace vqxfrm
{

// How djrender plays a track through the stretchable player core.
struct StretchSettings
{
    enum class Mode
    {
        normal, // master tempo when it is on, else varispeed
        scratch,
        scan
    };

    double tempo = 1.0;      // playback speed; pitch follows unless master tempo is on
    int keySemitones = 0;    // key shift; needs master tempo, which it switches on
    bool masterTempo = false;
    Mode mode = Mode::normal;
};

// Plays `file` from `startMs` for `lengthMs` (to the end when not positive)
// through a stretchable player core on the calling thread, which acts as the
// audio thread, at the engine's rate of 44,100 Hz in blocks of `blockFrames`.
// Every block waits for the track's buffering and the stretcher's worker, so
// the result does not depend on the machine's speed. `write` receives each
// block as interleaved 16-bit stereo frames and returns false to stop.
// Returns false with the reason in `error`.
bool renderStretched (const juce::File& file, const StretchSettings& settings, int startMs, int lengthMs, int blockFrames,
                      const std::function<bool (const std::int16_t* interleaved, int frames)>& write, juce::String& error);

} // namespace vqxfrm
