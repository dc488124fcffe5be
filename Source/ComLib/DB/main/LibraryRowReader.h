#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <array>

struct sqlite3_stmt;

namespace db
{

// The current row of a running query on a library file, read by column name
// with fixed values for missing (NULL) or absent columns. Valid only inside
// the unit of work that runs the query.
//
// Threads: the thread running that unit.
class LibraryRowReader
{
public:
    explicit LibraryRowReader (sqlite3_stmt* statement);

    juce::String getUniqueID() const;        // "0" when NULL
    std::int64_t getAudioType() const;
    std::int64_t getAudioTypeEx() const;
    juce::String getFilePath() const;
    juce::String getAnalyzePath() const;
    juce::String getTitle() const;
    juce::String getArtist() const;
    juce::String getAlbum() const;
    std::int64_t getGenreCategory() const;
    std::int32_t getBPM() const;
    juce::String getKey() const;
    float getGain() const;                   // -1 when NULL
    float getPeak() const;                   // -1 when NULL
    bool getAnalyzed() const;
    std::int64_t getAnalyzeStatus() const;
    double getDuration() const;
    juce::String getDate() const;
    std::int64_t getItemOrder() const;
    std::int64_t getYear() const;
    std::int64_t getMonth() const;
    std::int64_t getDay() const;
    juce::String getName() const;
    std::int64_t getNameID() const;
    juce::String getExtensionID() const;
    juce::MemoryBlock getImageURL() const;
    juce::String getMixcloudURL() const;
    juce::String getSoundCloudURL() const;

    // The text, or the empty text for none.
    static juce::String getStringValue (const char* text);
    // The text's leading decimal integer (0 when it has none), 0 for none.
    static std::int64_t getIntegerValue (const char* text);

    // The columns a library row can have.
    enum Column
    {
        uniqueID, audioType, audioTypeEx, filePath, analyzePath, title, artist, album, genreCategory, bpm, key, gain,
        peak, analyzed, analyzeStatus, duration, date, itemOrder, year, month, day, name, nameID, extensionID,
        imageURL, mixcloudURL, soundcloudURL, columnCount
    };

private:
    bool isNull (int index) const;
    juce::String text (Column column, const char* fallback) const;
    std::int64_t leadingInteger (Column column) const;
    std::int64_t integer (Column column) const;
    double real (Column column, double fallback) const;

    sqlite3_stmt* statement;
    // The result column of each library column, -1 when the query has none;
    // looked up once per query.
    std::array<int, columnCount> indexes;
};

} // namespace db
