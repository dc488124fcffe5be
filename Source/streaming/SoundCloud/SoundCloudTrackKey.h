#pragma once

#include <juce_core/juce_core.h>

namespace soundcloud
{

// The key of a SoundCloud track everywhere in the system: its location
// "soundcloud:tracks:" followed by the decimal track id.
constexpr const char* kTrackPrefix = "soundcloud:tracks:";

// The track id a key spells; -1 when the text is not a track key.
inline juce::int64 trackIdFromKey (const juce::String& key)
{
    if (! key.startsWith (kTrackPrefix))
        return -1;
    return key.fromFirstOccurrenceOf (kTrackPrefix, false, false).getLargeIntValue();
}

} // namespace soundcloud
