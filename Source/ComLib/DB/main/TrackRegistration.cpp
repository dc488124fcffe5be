/*
 * Builds main-table rows for tracks that have no analysis yet and writes them through the library.
 * notYetAnalysedRow supplies identity and normalised paths, registerIPodTrack adds the texts of a
 * music library item, and the callers then insert the row or change the status bits of the one
 * already there.
 */
#include "TrackRegistration.h"

#include "GenreKeywordTable.h"
#include "Source/Audio/AudioSource/AudioSourceInfo/TrackLocation.h"
#include "Source/Platform/MediaLibrary/MediaLibrary.h"

namespace db
{
namespace
{
LBDBData notYetAnalysedRow (const AudioID& track, const juce::String& location, const juce::String& analyzePath)
{
    LBDBData row;
    row.uniqueID = LBDBData::formatUniqueID ((std::uint64_t) track.uniqueId);
    row.audioType = track.audioType;
    row.filePath = vqxfrm::normaliseTrackLocation (location);
    row.analyzePath = vqxfrm::normaliseTrackLocation (analyzePath);
    return row;
}
} // namespace

void registerIPodTrack (const AudioID& track, LBDBData& row)
{
    if (track.audioType != kAudioTypeMusicLibrary)
        return;
    // An item the media library does not find leaves the row as it was, and registration goes on
    // without its texts.
    if (const auto item = platform::MediaLibrary::getInstance().findItem ((std::uint64_t) track.uniqueId))
    {
        row.title = item->title;
        row.artist = item->artist;
        row.album = item->album;
        row.duration = item->duration;
        row.genreCategory = (std::int64_t) GenreKeywordTable::genreCategory (item->genre);
    }
}

void registerTrack (LBDBManager& library, const AudioID& track, const juce::String& location,
                    const juce::String& analyzePath, const juce::String& keyName, bool notify)
{
    auto row = notYetAnalysedRow (track, location, analyzePath);
    row.key = keyName;
    registerIPodTrack (track, row);
    // The insert itself refuses a second row of the same identity.
    if (! library.find (kTableMain, row))
        library.insert (kTableMain, row, notify);
}

std::uint64_t registerFile (LBDBManager& library, const juce::String& location, const juce::String& analyzePath,
                            std::int64_t audioType, double durationSeconds, bool* existing)
{
    AudioID track;
    track.audioType = (std::int32_t) audioType;
    auto row = notYetAnalysedRow (track, location, analyzePath);
    row.duration = durationSeconds;
    row.title = row.filePath.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".", false, false);
    // "/a/Set 1.wav" gives "Set 1". A name such as ".wav" has nothing before its dot, so the full
    // name is used instead of an empty title.
    if (row.title.isEmpty())
        row.title = row.filePath.fromLastOccurrenceOf ("/", false, false);
    bool found = false;
    // The final unique id is chosen in here; the one formatted from the default identity above is
    // not the file's.
    const auto id = library.insertWithNextUniqueID (row, true, &found);
    if (existing != nullptr)
        *existing = found;
    return id;
}

void markTrackAnalyzeState (LBDBManager& library, const AudioID& track, const juce::String& location,
                            const juce::String& analyzePath, bool starting, bool voided)
{
    const auto both = kStatusRunning | kStatusAttempted;
    // Starting sets 6 and clears nothing, ending sets 4 and clears 2, voiding sets nothing and
    // clears 6. A row at status 1 thus goes to 7, then to 5 when ended or back to 1 when voided.
    const std::int64_t set = starting ? both : (voided ? 0 : kStatusAttempted);
    const std::int64_t clear = starting ? 0 : (voided ? both : kStatusRunning);

    auto newRow = notYetAnalysedRow (track, location, analyzePath);
    newRow.analyzeStatus = set;
    registerIPodTrack (track, newRow);
    // newRow serves twice: its identity selects the row to change, and it is the row inserted when
    // there is none, which is why its status was given the set bits.
    library.changeAnalyzeStatus (newRow, set, clear, newRow);
}

void removeFileByPath (LBDBManager& library, const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        const auto stored = vqxfrm::normaliseTrackLocation (path);
        if (library.findStringCondition (kTableMain, stored, "filePath"))
            library.removeStringCondition (kTableMain, stored, "filePath");
    }
}

} // namespace db
