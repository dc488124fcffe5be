#pragma once

#include <juce_core/juce_core.h>

namespace vqxfrm
{

// The stored form of a track location, used by the library database and the
// analysis layer before they store, look up or delete a track by its path:
// a path inside the application's documents folder keeps only its last
// folder name ("/Documents") and what follows, so stored locations and
// analysis folder names stay the same when the folder moves. Music-library
// addresses ("ipod-library://"), streaming locations ("soundcloud:tracks:",
// "/v4/catalog/tracks/"), relative paths and paths outside the documents
// folder are kept whole. Never answers an empty text for a non-empty one.
//
// Threads: any thread except the audio thread (reads DocumentsFolder).
juce::String normaliseTrackLocation (const juce::String& location);

} // namespace vqxfrm
