#pragma once

#include "Audio/AudioSource/reader/AudioFileWriters.h"
#include "Audio/AudioSource/reader/ReaderTestSupport.h"

#include "Source/Audio/AudioSource/IStereoAudioSource.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace pagingtest
{

enum class FileKind
{
    wav,
    flac
};

// Interleaved 16-bit stereo samples in which every frame differs from its
// neighbours and from any frame a short distance away, so a misplaced frame
// shows: the left lane steps through a long non-repeating sequence, the right
// lane is a sine at 997 Hz.
std::vector<std::int32_t> identifyingSamples (int frames, int rate);

// A full-scale 16-bit stereo sine.
std::vector<std::int32_t> sineSamples (int frames, int rate, double frequency, double amplitude = 1.0);

// Writes a 16-bit stereo file of `samples` at `rate` and returns it.
juce::File writeTrack (const testfiles::TempFolder& folder, const juce::String& name, FileKind kind, int rate,
                       const std::vector<std::int32_t>& samples);

// Every frame of `file` decoded by a fresh reader and, when the file's rate
// differs from `outputRate`, converted to it: what a paging source at that
// rate must deliver.
std::vector<vqxfrm::Float2> decodeReference (const juce::File& file, int outputRate);

// Polls (sleeping 1 ms) until `done` or the timeout; true when done.
bool waitUntil (const std::function<bool()>& done, int timeoutMs = 10000);

// True when the source's buffered ranges hold frames [start, end).
bool isBuffered (vqxfrm::IStereoAudioSource& source, int start, int end);

// Index of the first frame where `actual` differs from reference[first ..],
// or -1 when they agree (frames beyond the reference must be silence).
long firstMismatch (const vqxfrm::Float2* actual, int count, const std::vector<vqxfrm::Float2>& reference, int first);

} // namespace pagingtest
