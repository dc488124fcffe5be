/*
 * Thin helpers over LBDBManager that turn its rows into small value types and, for removals,
 * announce the change. They keep no state of their own, so each call asks the library afresh.
 */
#include "TagLists.h"

namespace db
{

std::vector<TaglistInfo> getTagLists (LBDBManager& library)
{
    std::vector<TaglistInfo> lists;
    for (const auto& row : library.getTagList())
        lists.push_back ({ row.name, row.nameID });
    return lists;
}

void removeTagEntries (LBDBManager& library, std::int64_t nameID, const std::vector<AudioID>& tracks)
{
    // A failed removal also returns here, so listeners are not told of a change that did not
    // happen.
    if (tracks.empty() || ! library.removeTagEntries (tracks, nameID))
        return;
    // The two arrays run in parallel: entry n of both describes the same track, so they must be
    // filled together and in the same order.
    juce::Array<juce::var> types, ids;
    for (const auto& track : tracks)
    {
        types.add (track.audioType);
        ids.add ((juce::int64) track.uniqueId);
    }
    juce::NamedValueSet info;
    info.set ("playlistID", (juce::int64) nameID);
    info.set ("audiotype", types);
    info.set ("uniqueID", ids);
    info.set ("add", false);
    library.postNotification (kNotificationPlaylistItem, info);
}

std::vector<AudioID> getHistoryTracks (LBDBManager& library, int year, int month, int day)
{
    std::vector<AudioID> tracks;
    // Values and column names pair up by place, so 2024, 5, 17 filter year, month and day in turn.
    for (const auto& row : library.getDataListNumberConditions (kTableHistory, { year, month, day }, { "year", "month", "day" },
                                                                "itemOrder", true))
    {
        AudioID id;
        id.audioType = (std::int32_t) row.audioType;
        id.uniqueId = (std::int64_t) row.uniqueIDValue();
        // Set to 1 for every track and not taken from the row.
        id.kind = 1;
        tracks.push_back (id);
    }
    return tracks;
}

juce::StringArray getFilePathsByAudioType (LBDBManager& library, std::int64_t audioType)
{
    juce::StringArray paths;
    for (const auto& row : library.getDataListNumberConditions (kTableMain, { (juce::int64) audioType }, { "audioType" }))
        paths.add (row.filePath);
    return paths;
}

// Turns it's into it''s; the enclosing quotes of the literal are left to the caller.
juce::String replaceSingleQuotation (const juce::String& text) { return text.replace ("'", "''"); }

} // namespace db
