#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "LBDBManager.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace db
{

// One playlist: its name and id.
struct TaglistInfo
{
    juce::String name;
    std::int64_t nameID = 0;
};

// Every playlist in its position order.
std::vector<TaglistInfo> getTagLists (LBDBManager& library);

// Removes the playlist's entries of these tracks (one statement per 500
// tracks, all in one transaction), renumbers the rest and posts
// "DBNotificationUpdatePlaylistItem" ("playlistID", "audiotype" and
// "uniqueID" lists, "add" false). Nothing happens for an empty list.
void removeTagEntries (LBDBManager& library, std::int64_t nameID, const std::vector<AudioID>& tracks);

// The tracks played on that day, in play order.
std::vector<AudioID> getHistoryTracks (LBDBManager& library, int year, int month, int day);

// The stored location of every main row of the audio type.
juce::StringArray getFilePathsByAudioType (LBDBManager& library, std::int64_t audioType);

// The text with every single quote doubled, for an SQL text literal. The
// library binds its values and never needs it; kept for callers that write
// SQL texts of their own.
juce::String replaceSingleQuotation (const juce::String& text);

} // namespace db
