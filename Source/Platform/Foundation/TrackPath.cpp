/*
 * Sorts a location into three cases, in order: empty, streamed, and the rest, which juce::File
 * resolves.
 */
#include "TrackPath.h"

namespace platform
{

juce::String TrackPath::parseAbsolutePath (const juce::String& location)
{
    if (location.isEmpty())
        return {};

    if (location.startsWith (soundCloudTrackPrefix))
        return location;

    return juce::File (location).getFullPathName();
}

} // namespace platform
