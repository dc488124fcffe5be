/*
 * Maps a track location to its analysis folder and file by hashing, so the same normalised
 * location leads to the same path each time, without an index.
 */
#include "AnalyzePath.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/Platform/Foundation/AppDirectory.h"

namespace db
{

// Unsigned arithmetic wraps by design. Changing a constant would move tracks to other folders and
// leave their existing files unfound.
std::uint32_t analyzeFolderHash (const juce::String& normalisedLocation)
{
    std::uint32_t h = 0;
    const auto utf16 = normalisedLocation.toUTF16();
    for (auto p = utf16.getAddress(); *p != 0; ++p)
        h = h * 888492061u + static_cast<std::uint32_t> (*p) * 37814u;
    return h % kAnalyzeFolderCount;
}

juce::String makeAnalyzeSubPath (const juce::String& analysisFolder, const juce::String& normalisedLocation)
{
    const auto h = analyzeFolderHash (normalisedLocation);
    // Seven bits of h pick the first-level folder.
    static constexpr int sourceBits[] = { 0, 2, 6, 7, 9, 13, 16 };
    // Bit n of g is the bit of h named by sourceBits[n]: h = 0x45 has bits 0, 2 and 6 set, so g is
    // 7 and the name "Q007/00000045".
    std::uint32_t g = 0;
    for (int bit = 0; bit < 7; ++bit)
        g |= ((h >> sourceBits[bit]) & 1u) << bit;

    char name[32];
    std::snprintf (name, sizeof (name), "Q%03X%s%08X", g, "/", h);
    return analysisFolder + "/" + juce::String (name);
}

int makeAnalyzePath (const juce::String& location, juce::String& result, int kind)
{
    if (location.isEmpty())
        return -1;
    const auto folder = platform::DirectoryPath::directoryPath (platform::appDirAnalyze);
    result = makeAnalyzeSubPath (folder, vqxfrm::normaliseTrackLocation (location)) + (kind == 0 ? "/ANLZ0000.DAT" : "/ANLZ0000.EXT");
    return 0;
}

} // namespace db

namespace analyzer_
{

// Different paths can share a key, so a match must be confirmed by comparing paths.
std::uint32_t analysisPathKey (const juce::String& path)
{
    std::uint32_t h = 0;
    for (auto p = path.getCharPointer(); ! p.isEmpty();)
        h = h * 31u + static_cast<std::uint32_t> (p.getAndAdvance());
    return h;
}

} // namespace analyzer_
