/*
 * Supplies the comparison values of the related-track search and collects the neighbours of a
 * track from the play history. Key, genre and date texts are turned into forms that compare
 * directly: a key code, a stripped name with category bits, and milliseconds. Unreadable input
 * gives a fixed neutral value instead of an error. The history search reports a bad call through
 * its return value and fills two lists that belong together index by index.
 */
#include "RelatedTrackInfo.h"

#include "Source/ComLib/DB/main/GenreKeywordTable.h"
#include "Source/ComLib/DB/main/KeyNames.h"
#include "Source/ComLib/DB/main/LBDBManager.h"
#include "Source/ComLib/DB/main/TagLists.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <cstdio>

namespace db
{

// Hides the inherited clear, which is not virtual: a call through a RelatedInfo reference empties
// the identity and title instead of these fields.
void RelatedTrackInfo::clear()
{
    rank = 0;
    artist.clear();
    album.clear();
    genre.clear();
    genreCategory = 0;
    key.clear();
    composer.clear();
    trackNumber = 0;
    rating = 0;
    year = 0;
    bpm = 0;
    date.clear();
    searchedIndex = -1;
}

juce::String RelatedTrackInfo::textOf (RelatedTrackField field) const
{
    switch (field)
    {
        case RelatedTrackField::title:    return name;
        case RelatedTrackField::artist:   return artist.name;
        case RelatedTrackField::album:    return album.name;
        case RelatedTrackField::genre:    return genre.name;
        case RelatedTrackField::key:      return key.name;
        case RelatedTrackField::composer: return composer.name;
        case RelatedTrackField::date:     return date;
        case RelatedTrackField::rating:
        case RelatedTrackField::year:
        case RelatedTrackField::bpm:
        default: break;
    }
    // Numeric and unknown fields end here; debug builds stop at the assertion, release builds go
    // on with the empty text.
    jassertfalse;
    return {};
}

std::uint16_t relatedKeyCodeForIndex (std::int32_t keyIndex) noexcept
{
    if (keyIndex < 0 || keyIndex > 23)
        return kRelatedNoKeyCode;
    // Index 7 gives letter 1 and number 7 / 2 + 1 = 4, so 0x0104; index 23 gives 0x010C. A real
    // key has a low byte of at least 1, so none can equal kRelatedNoKeyCode, whose low byte is 0.
    return (std::uint16_t) (((keyIndex % 2) << 8) | (keyIndex / 2 + 1));
}

std::uint16_t relatedKeyCode (const juce::String& keyText)
{
    return relatedKeyCodeForIndex (keyNameToIndex (keyText.toRawUTF8()));
}

GenreInfo GenreInfo::classify (const juce::String& genreName, std::uint64_t storedCategories)
{
    GenreInfo info;
    // "Hip-Hop / Rap" becomes "HipHopRap", so spellings that differ only in separators compare
    // equal; letter case is kept. The category lookup below gets the name unstripped.
    info.name = genreName.removeCharacters (" \t\r\n/-_");
    info.categories = GenreKeywordTable::genreCategory (genreName, storedCategories);
    return info;
}

std::int64_t relatedDateMilliseconds (const juce::String& date)
{
    int year = 0, month = 0, day = 0;
    // Text after the third number is ignored, so a time following the date does no harm.
    if (std::sscanf (date.toRawUTF8(), "%d-%d-%d", &year, &month, &day) != 3)
        return 0;
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return 0;
    // juce::Time counts months from 0. East of Greenwich, local midnight of 1970-01-01 is negative
    // and is turned into 0, the value for no date.
    const auto milliseconds = juce::Time (year, month - 1, day, 0, 0, 0, 0, true).toMilliseconds();
    return milliseconds > 0 ? milliseconds : 0;
}

bool getHistoryRelatedTracks (LBDBManager& library, const RelatedID& base, std::int32_t depth,
                              std::vector<RelatedID>& tracks, std::vector<std::int32_t>& distances)
{
    // The outputs must start empty because entry i of one describes entry i of the other.
    if (base.audioType == 0 || base.kind == 0 || base.uniqueID == 0 || depth < 1 || ! tracks.empty() || ! distances.empty())
    {
        VQX_CHECK_FAILED ("getHistoryRelatedTracks");
        return false;
    }
    for (const auto& play : library.getDataListForTrack (kTableHistory, LBDBData::formatUniqueID (base.uniqueID), base.audioType))
    {
        const auto day = getHistoryTracks (library, (int) play.year, (int) play.month, (int) play.day);
        std::int64_t position = -1;
        // The search ends at the first match, so later plays of the base on that day count as
        // ordinary neighbours.
        for (std::size_t i = 0; i < day.size() && position < 0; ++i)
            if ((std::uint64_t) day[i].uniqueId == base.uniqueID && day[i].audioType == base.audioType)
                position = (std::int64_t) i;
        if (position < 0)
        {
            VQX_CHECK_FAILED ("getHistoryRelatedTracks");
            continue;
        }
        // The window is cut at the ends of the day: with 10 plays, position 1 and depth 3 it runs
        // from 0 to 4 and gives the distances -1, 1, 2 and 3. Signed 64-bit values let position -
        // depth go below 0 before the cut.
        const auto first = std::max<std::int64_t> (0, position - depth);
        const auto last = std::min<std::int64_t> ((std::int64_t) day.size() - 1, position + depth);
        for (auto k = first; k <= last; ++k)
        {
            if (k == position)
                continue;
            RelatedID id;
            id.audioType = (std::uint16_t) day[(std::size_t) k].audioType;
            id.kind = (std::uint16_t) day[(std::size_t) k].kind;
            id.uniqueID = (std::uint64_t) day[(std::size_t) k].uniqueId;
            // Nothing is merged, so a track that was near the base more than once appears more
            // than once.
            tracks.push_back (id);
            distances.push_back ((std::int32_t) (k - position));
        }
    }
    if (tracks.size() != distances.size())
    {
        VQX_CHECK_FAILED ("getHistoryRelatedTracks");
        return false;
    }
    return true;
}

} // namespace db
