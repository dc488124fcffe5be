/*
 * Builds the common record of the related-track search from a music-library item, a streaming
 * track or a library row. Each overload copies what its source offers and leaves the remaining
 * fields at their cleared defaults. Attributes carry the audio type of their track, and keys go
 * through one helper, so records from different sources have the same shape.
 */
#include "RelatedTrackItem.h"

#include "Source/ComLib/DB/main/GenreKeywordTable.h"
#include "Source/ComLib/DB/main/KeyNames.h"
#include "Source/ComLib/DB/main/LibraryCalendar.h"
#include "Source/ComLib/DB/main/LibraryTables.h"

namespace db
{
namespace
{
RelatedInfo attribute (std::uint16_t audioType, std::uint64_t id, const juce::String& name)
{
    return { { audioType, RelatedID::kKindAttribute, id, 0 }, name };
}

// Key index + 1 as the key's id (0 for a text that is no known key); the
// text is kept as stored. An empty text leaves the key unset.
void setKey (RelatedTrackInfo& record, std::uint16_t audioType, const juce::String& keyText)
{
    if (keyText.isEmpty())
        return;
    // Index 7 is stored as id 8 and an unknown key's -1 as 0, which keeps the first key, index 0,
    // apart from no key.
    const auto index = keyNameToIndex (keyText.toRawUTF8());
    record.key = attribute (audioType, (std::uint64_t) std::max<std::int32_t> (0, index + 1), keyText);
}
} // namespace

// Tags and persistent ids come from the item; category bits, key, tempo and date come from the
// row, which may be null.
std::unique_ptr<RelatedTrackInfo> RelatedTrackItem::createRelatedTrackInfo (const platform::MediaItem& item, const LBDBData* row)
{
    constexpr auto type = (std::uint16_t) kAudioTypeMusicLibrary;
    auto record = std::make_unique<RelatedTrackInfo>();
    record->id = { type, RelatedID::kKindTrack, item.persistentId, 0 };
    record->name = item.title;
    record->artist = attribute (type, item.artistPersistentId, item.artist);
    record->album = attribute (type, item.albumPersistentId, item.album);
    record->genre = attribute (type, item.genrePersistentId, item.genre);
    record->composer = attribute (type, item.composerPersistentId, item.composer);
    record->trackNumber = (std::uint32_t) std::max (0, item.trackNumber);
    // The limits apply before the narrowing cast, where a negative rating or year would turn into
    // a large unsigned number.
    record->rating = (std::uint16_t) juce::jlimit (0, 5, item.rating);
    record->year = (std::uint16_t) juce::jlimit (0, 9999, item.year);
    if (row != nullptr)
    {
        record->genreCategory = (std::uint64_t) row->genreCategory;
        setKey (*record, type, row->key);
        record->bpm = (std::uint32_t) std::max (0, row->bpm);
        record->date = row->date;
    }
    else
    {
        // Files carry no tempo tag the scan reads, and no date added.
        record->genreCategory = GenreKeywordTable::genreCategory (item.genre, 0);
    }
    return record;
}

std::unique_ptr<RelatedTrackInfo> RelatedTrackItem::createRelatedTrackInfo (const AudioID& track, const streaming::Track& stream)
{
    const auto type = (std::uint16_t) track.audioType;
    auto record = std::make_unique<RelatedTrackInfo>();
    // The identity takes its number from the streaming track; the AudioID supplies only the type.
    record->id = { type, RelatedID::kKindTrack, (std::uint64_t) stream.id, 0 };
    record->name = stream.title;
    // No attribute ids are filled in here, so two artists of the same audio type are equal exactly
    // when their names are.
    record->artist = attribute (type, 0, stream.artist);
    record->album = attribute (type, 0, stream.album);
    record->genre = attribute (type, 0, stream.genreName);
    record->genreCategory = GenreKeywordTable::genreCategory (stream.genreName, 0);
    setKey (*record, type, stream.key);
    record->bpm = (std::uint32_t) std::max (0, stream.bpm);
    // The current day stands in as the date, so date conditions treat a streaming track as new on
    // the day its record is built.
    record->date = LibraryCalendar::currentYMD();
    return record;
}

// Genre arrives as category bits alone; genre name, composer, rating, year and track number keep
// their defaults, so a condition on one of these fields sees an empty text or 0.
std::unique_ptr<RelatedTrackInfo> RelatedTrackItem::createRelatedTrackInfo (const LBDBData& row)
{
    const auto type = (std::uint16_t) row.audioType;
    auto record = std::make_unique<RelatedTrackInfo>();
    record->id = { type, RelatedID::kKindTrack, row.uniqueIDValue(), 0 };
    record->name = row.title;
    record->artist = attribute (type, 0, row.artist);
    record->album = attribute (type, 0, row.album);
    record->genreCategory = (std::uint64_t) row.genreCategory;
    setKey (*record, type, row.key);
    // A negative tempo becomes 0, the value for an absent one, instead of wrapping round in the
    // unsigned field.
    record->bpm = (std::uint32_t) std::max (0, row.bpm);
    record->date = row.date;
    return record;
}

} // namespace db
