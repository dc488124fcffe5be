#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace vqxfrm
{
class ReaderSet;
}

namespace vqxfrm::tools
{

// Empty when `file` can be opened for reading; otherwise one of
// "no such file", "is a directory", "permission denied" or the system's
// reason, to be printed after the tool's name and before the path.
juce::String checkInputFile (const juce::File& file);

// Why the engine plays nothing of `file` although it is readable: no reader
// opens it, its sample rate is one the engine does not convert (with the
// rates it does), or it holds no audio frames. Empty when the track plays;
// `lengthMs` (when given) then takes its length in milliseconds.
juce::String describeUnplayableTrack (const juce::File& file, double* lengthMs = nullptr);

// Both checks: empty when the engine plays `file` (its length in `lengthMs`
// when given), else why not.
juce::String checkTrack (const juce::File& file, double* lengthMs = nullptr);

// What the reads of `set`'s reader so far could not decode, as "the file is
// truncated or damaged: SECONDS s from TIME on could not be decoded"; empty
// when every frame read decoded.
juce::String describeUnreadable (ReaderSet* set);

// The same for the whole track: decodes `file` once through at its own rate.
// Empty when every frame decoded or no reader opens the file.
juce::String describeUndecodedPart (const juce::File& file);

// "1:02.345" for a time in seconds.
juce::String formatTime (double seconds);

} // namespace vqxfrm::tools
