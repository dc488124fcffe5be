#include "TrackLocation.h"

#include "Source/Platform/Foundation/DocumentsFolder.h"

namespace vqxfrm
{

juce::String normaliseTrackLocation (const juce::String& location)
{
    if (location.startsWithIgnoreCase ("ipod-library://") || ! location.startsWithChar ('/')
        || location.startsWithIgnoreCase ("/v4"))
        return location;

    // Paths on this system are case-sensitive: only the documents folder as
    // written is inside it, so two different files never share a stored
    // location.
    const auto documents = platform::DocumentsFolder::get();
    if (location != documents && ! location.startsWith (documents + "/"))
        return location;

    // Positions count characters, not bytes.
    const auto folderName = documents.fromLastOccurrenceOf ("/", true, false);
    return location.substring (documents.length() - folderName.length());
}

} // namespace vqxfrm
