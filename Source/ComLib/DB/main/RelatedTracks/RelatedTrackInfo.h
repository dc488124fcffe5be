#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace db
{

class LBDBManager;

// The identity of a related-track candidate or of one of its attribute
// values (artist, album, genre, key, composer).
struct RelatedID
{
    static constexpr std::uint16_t kKindTrack = 1;
    static constexpr std::uint16_t kKindAttribute = 2;

    std::uint16_t audioType = 0; // 1 music library, 2 Beatport, 5 recording, 6 SoundCloud, 7 imported file, 8 demo track
    std::uint16_t kind = 0;      // kKindTrack or kKindAttribute; 0 not set
    std::uint64_t uniqueID = 0;  // track: the source's id; attribute: its persistent id (key: index + 1)
    std::uint64_t reserved = 0;

    void clear() noexcept { *this = RelatedID(); }
    bool isValid() const noexcept { return audioType != 0 && kind != 0 && uniqueID != 0; }
    bool sameTrack (const RelatedID& other) const noexcept { return audioType == other.audioType && uniqueID == other.uniqueID; }
};

// One identified text.
struct RelatedInfo
{
    RelatedID id;
    juce::String name;

    // Same unique id and audio type (kind not compared) and names equal
    // character for character.
    bool operator== (const RelatedInfo& other) const
    {
        return id.uniqueID == other.id.uniqueID && id.audioType == other.id.audioType && name == other.name;
    }
    void clear()
    {
        id.clear();
        name.clear();
    }
};

// Field kinds of a related-track record, as the filter criteria name them.
enum class RelatedTrackField : std::int32_t
{
    title = 1,
    artist = 2,
    album = 3,
    genre = 4,
    key = 5,
    composer = 6,
    rating = 7,
    year = 8,
    bpm = 9,
    date = 10
};

// Everything the related-track search compares of one track, whatever its
// source: the base track and each candidate become one of these. `id` is
// the track's identity (kind 1), `name` its title. Equality (inherited)
// looks at the identity and title only.
//
// Threads: a plain value; one thread at a time.
struct RelatedTrackInfo : RelatedInfo
{
    std::int32_t rank = 0;            // place in a suggestion result, 1 for the best
    RelatedInfo artist, album, genre;
    std::uint64_t genreCategory = 0;  // genre category bits (GenreKeywordTable)
    RelatedInfo key;                  // id.uniqueID: key index + 1 (0 when unknown); name: the key text as stored
    RelatedInfo composer;
    std::uint32_t trackNumber = 0;
    std::uint16_t rating = 0;         // 0..5
    std::uint16_t year = 0;           // 0 when absent
    std::uint32_t bpm = 0;            // hundredths of a BPM; 0 when absent
    juce::String date;                // "year-month-day"; empty when absent
    std::int32_t searchedIndex = -1;  // position in the latest streaming suggestion list; -1 none

    // Everything but the identity and title back to the cleared state.
    void clear();

    // The text of a text field (title, artist, album, genre, key, composer,
    // date); a numeric or unknown kind is a programming error and gives the
    // empty text.
    juce::String textOf (RelatedTrackField field) const;
};

// Key codes of the related-track search: low byte the wheel number 1..12
// (key index / 2 + 1), high byte the letter (index mod 2: 0 "A", 1 "B").
constexpr std::uint16_t kRelatedNoKeyCode = 0x0100;
std::uint16_t relatedKeyCodeForIndex (std::int32_t keyIndex) noexcept;
// The code of a key text; kRelatedNoKeyCode for a text that is no known key.
std::uint16_t relatedKeyCode (const juce::String& keyText);

// A genre as the genre criteria compare it: the name without blanks, "/",
// "-" and "_", and its category bits (the stored ones when not 0).
struct GenreInfo
{
    juce::String name;
    std::uint64_t categories = 0;

    static GenreInfo classify (const juce::String& genreName, std::uint64_t storedCategories);
};

// The midnight (local time) of a "%d-%d-%d" date text in milliseconds since
// 1970; 0 when the text is not three numbers or the day is not after 1970.
std::int64_t relatedDateMilliseconds (const juce::String& date);

// The tracks played near the base track: for each day of the play history
// on which the base was played, the tracks up to `depth` plays before and
// after its first play that day, with the signed distance in plays. False
// (logged) for an invalid base, a depth below 1, non-empty outputs or lists
// of different length; a day on which the base cannot be found is logged
// and passed over.
bool getHistoryRelatedTracks (LBDBManager& library, const RelatedID& base, std::int32_t depth,
                              std::vector<RelatedID>& tracks, std::vector<std::int32_t>& distances);

} // namespace db
