#pragma once

#include "LibraryTestSupport.h"
#include "Source/ComLib/DB/main/LibraryCalendar.h"
#include "Source/ComLib/DB/main/RelatedTracks/RelatedTrackInfo.h"

#include <memory>
#include <vector>

namespace librarytest
{

// The audio type of imported files, the usual source of test records.
constexpr std::uint16_t kFile = 7;

// A related-track record of the given source and id with a title.
inline db::RelatedTrackInfo relatedTrack (std::uint16_t audioType, std::uint64_t uniqueID, const juce::String& title = {})
{
    db::RelatedTrackInfo track;
    track.id = { audioType, db::RelatedID::kKindTrack, uniqueID, 0 };
    track.name = title;
    return track;
}

// An attribute of a track from a file or a streaming service: its name only.
inline db::RelatedInfo namedAttribute (std::uint16_t audioType, const juce::String& name)
{
    return { { audioType, db::RelatedID::kKindAttribute, 0, 0 }, name };
}

// Owned candidate records and the pointer list the searches take.
struct CandidateList
{
    std::vector<std::unique_ptr<db::RelatedTrackInfo>> owned;
    std::vector<const db::RelatedTrackInfo*> pointers;

    db::RelatedTrackInfo& add (const db::RelatedTrackInfo& track)
    {
        owned.push_back (std::make_unique<db::RelatedTrackInfo> (track));
        pointers.push_back (owned.back().get());
        return *owned.back();
    }
};

// Files plays of the tracks on one day, in order.
inline void playOnDay (db::LBDBManager& library, const db::LibraryDate& day, const std::vector<db::RelatedID>& tracks)
{
    db::LibraryCalendar::setToday (day);
    for (const auto& track : tracks)
    {
        db::LBDBData row;
        row.uniqueID = db::LBDBData::formatUniqueID (track.uniqueID);
        row.audioType = track.audioType;
        library.insert (db::kTableHistory, row, false);
    }
    db::LibraryCalendar::setToday (std::nullopt);
}

} // namespace librarytest
