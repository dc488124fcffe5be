/*
 * Builds records by reading the library's main table once, by identity or by file path, and
 * keeping the row found. The analysis variant starts from the identity read and adds the file
 * contents. Failed lookups return a record without a row, so callers test isValid().
 */
#include "TrackInfoContainer.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/ComLib/DB/main/TrackInfoReader.h"

namespace db
{

TrackInfoContainer TrackInfoContainer::withAudioID (LBDBManager& library, const AudioID& track)
{
    TrackInfoContainer record;
    auto rows = library.getDataListForTrack (kTableMain, LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId),
                                             track.audioType);
    // Several matching rows leave the record invalid, just as none does.
    if (rows.size() == 1)
        record.row = std::move (rows.front());
    return record;
}

TrackInfoContainer TrackInfoContainer::withAnalysis (LBDBManager& library, const AudioID& track)
{
    auto record = withAudioID (library, track);
    // Without a row the analysis files are not read, so analysis stays null.
    if (record.isValid())
        record.analysis = readTrackInfo (library, track, true, true, true);
    return record;
}

TrackInfoContainer TrackInfoContainer::withFilePath (LBDBManager& library, const juce::String& filePath)
{
    TrackInfoContainer record;
    if (filePath.isEmpty())
        return record;
    auto rows = library.getDataListStringCondition (kTableMain, vqxfrm::normaliseTrackLocation (filePath), "filePath");
    // Unlike the identity lookup, several matches are accepted and the first row is taken.
    if (! rows.empty())
        record.row = std::move (rows.front());
    return record;
}

AudioID TrackInfoContainer::audioID() const
{
    AudioID track;
    track.audioType = row ? (std::int32_t) row->audioType : 1;
    track.uniqueId = row ? (std::int64_t) row->uniqueIDValue() : 0;
    track.kind = 1;
    return track;
}

std::optional<juce::String> TrackInfoContainer::valueForKeyPath (const juce::String& key) const
{
    if (key == "title")
        return title();
    if (key == "artist")
        return artist();
    // This key yields the album title, not a number.
    if (key == "albumTrackNumber")
        return album();
    return std::nullopt;
}

} // namespace db
