#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// Where a track's analysis files live: a per-track folder under
// ".BrenmarDJ/Analyze" named from a hash of the track's normalised location.
namespace db
{

// Values of the folder hash: locations spread over this many folders.
constexpr std::uint32_t kAnalyzeFolderCount = 200003;

// The folder hash h (below 200003) of a normalised location, over its UTF-16
// code units.
std::uint32_t analyzeFolderHash (const juce::String& normalisedLocation);

// The track's folder: analysisFolder + "/" + "Q%03X/%08X" from the hash.
juce::String makeAnalyzeSubPath (const juce::String& analysisFolder, const juce::String& normalisedLocation);

// The default analysis file of a track: its folder + "/ANLZ0000.DAT" for
// kind 0, "/ANLZ0000.EXT" for any other kind. -1 (result unchanged) for an
// empty location; nothing is created.
int makeAnalyzePath (const juce::String& location, juce::String& result, int kind);

} // namespace db

namespace analyzer_
{

// The store's key of an analysis file: h = h * 31 + c over the Unicode code
// points of its full path, in unsigned 32-bit arithmetic.
std::uint32_t analysisPathKey (const juce::String& path);

} // namespace analyzer_
