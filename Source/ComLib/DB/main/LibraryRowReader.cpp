/*
 * Turns the current row of a SQLite statement into typed values. The constructor matches the
 * statement's result columns to the known names once; the getters then go through the indexes
 * array to the typed helpers, which supply the fallback for a NULL or absent column. The caller
 * steps the statement, and the same reader then serves the next row, as it stores positions and no
 * values.
 */
#include "LibraryRowReader.h"

#include <sqlite3.h>

#include <cstdlib>

namespace db
{

LibraryRowReader::LibraryRowReader (sqlite3_stmt* s) : statement (s)
{
    // The order must be that of enum Column, whose values index this array; a name out of place
    // would make a getter read another column.
    static constexpr const char* names[columnCount] = {
        "uniqueID", "audioType", "audioTypeEx", "filePath", "analyzePath", "title", "artist", "album", "genreCategory", "bpm",
        "key", "gain", "peak", "analyzed", "analyzeStatus", "duration", "date", "itemOrder", "year", "month", "day", "name",
        "nameID", "extensionID", "imageURL", "mixcloudURL", "soundcloudURL"
    };
    indexes.fill (-1);
    const int count = sqlite3_column_count (statement);
    // The test for a negative index lets the first of several result columns with the same name
    // win, as in a join that returns uniqueID twice.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < columnCount; ++c)
            if (indexes[(size_t) c] < 0 && sqlite3_stricmp (sqlite3_column_name (statement, i), names[c]) == 0)
                indexes[(size_t) c] = i;
}

bool LibraryRowReader::isNull (int index) const
{
    // The index is tested first, so SQLite is not asked about column -1.
    return index < 0 || sqlite3_column_type (statement, index) == SQLITE_NULL;
}

juce::String LibraryRowReader::text (Column column, const char* fallback) const
{
    const int index = indexes[(size_t) column];
    if (isNull (index))
        return fallback;
    // The length in bytes keeps every byte, whatever the text holds.
    const auto* bytes = (const char*) sqlite3_column_text (statement, index);
    // Asked for after the text, since that call may convert the value and the length has to be
    // that of the UTF-8 form.
    const int length = sqlite3_column_bytes (statement, index);
    return juce::String::fromUTF8 (bytes, length);
}

std::int64_t LibraryRowReader::leadingInteger (Column column) const
{
    const int index = indexes[(size_t) column];
    // Reads the column as text and parses its leading digits, so a stored "12abc" gives 12 and 3.7
    // gives 3.
    return isNull (index) ? 0 : getIntegerValue ((const char*) sqlite3_column_text (statement, index));
}

std::int64_t LibraryRowReader::integer (Column column) const
{
    const int index = indexes[(size_t) column];
    return isNull (index) ? 0 : sqlite3_column_int64 (statement, index);
}

double LibraryRowReader::real (Column column, double fallback) const
{
    const int index = indexes[(size_t) column];
    return isNull (index) ? fallback : sqlite3_column_double (statement, index);
}

juce::String LibraryRowReader::getStringValue (const char* value) { return value != nullptr ? juce::String::fromUTF8 (value) : juce::String(); }

std::int64_t LibraryRowReader::getIntegerValue (const char* value)
{
    // Leading spaces and a sign are accepted, and a number beyond 64 bits stops at the nearest
    // limit.
    return value != nullptr ? std::strtoll (value, nullptr, 10) : 0;
}

juce::String LibraryRowReader::getUniqueID() const { return text (uniqueID, "0"); }
std::int64_t LibraryRowReader::getAudioType() const { return leadingInteger (audioType); }
std::int64_t LibraryRowReader::getAudioTypeEx() const { return leadingInteger (audioTypeEx); }
juce::String LibraryRowReader::getFilePath() const { return text (filePath, ""); }
juce::String LibraryRowReader::getAnalyzePath() const { return text (analyzePath, ""); }
juce::String LibraryRowReader::getTitle() const { return text (title, ""); }
juce::String LibraryRowReader::getArtist() const { return text (artist, ""); }
juce::String LibraryRowReader::getAlbum() const { return text (album, ""); }
std::int64_t LibraryRowReader::getGenreCategory() const { return integer (genreCategory); }
std::int32_t LibraryRowReader::getBPM() const { return (std::int32_t) integer (bpm); }
juce::String LibraryRowReader::getKey() const { return text (key, ""); }

float LibraryRowReader::getGain() const { return (float) real (gain, -1.0); }
float LibraryRowReader::getPeak() const { return (float) real (peak, -1.0); }
bool LibraryRowReader::getAnalyzed() const { return integer (analyzed) != 0; }
std::int64_t LibraryRowReader::getAnalyzeStatus() const { return integer (analyzeStatus); }

double LibraryRowReader::getDuration() const { return real (duration, 0.0); }
juce::String LibraryRowReader::getDate() const { return text (date, ""); }
std::int64_t LibraryRowReader::getItemOrder() const { return leadingInteger (itemOrder); }
std::int64_t LibraryRowReader::getYear() const { return leadingInteger (year); }
std::int64_t LibraryRowReader::getMonth() const { return leadingInteger (month); }
std::int64_t LibraryRowReader::getDay() const { return leadingInteger (day); }
juce::String LibraryRowReader::getName() const { return text (name, ""); }
std::int64_t LibraryRowReader::getNameID() const { return leadingInteger (nameID); }
juce::String LibraryRowReader::getExtensionID() const { return text (extensionID, ""); }

juce::MemoryBlock LibraryRowReader::getImageURL() const
{
    const int index = indexes[(size_t) imageURL];
    if (isNull (index))
        return {};
    // The pointer belongs to SQLite and does not outlast the row, so the bytes are copied. An
    // empty BLOB gives a null pointer with length 0 and ends as an empty block.
    const void* bytes = sqlite3_column_blob (statement, index);
    return juce::MemoryBlock (bytes, (size_t) sqlite3_column_bytes (statement, index));
}

juce::String LibraryRowReader::getMixcloudURL() const { return text (mixcloudURL, ""); }
juce::String LibraryRowReader::getSoundCloudURL() const { return text (soundcloudURL, ""); }

} // namespace db
