#pragma once

#include "LibraryRowReader.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace db
{

// One row of any of the four library tables: the union of their columns.
// Which fields mean something depends on the table the record came from or
// is meant for. A record whose uniqueID is "0" and audioType 0 names no
// track; a gain or peak of -1 is absent.
//
// Threads: a plain value; one thread at a time.
struct LBDBData
{
    juce::String uniqueID { "0" };  // the track's unique id as "%llu" text
    std::int64_t audioType = 0;
    std::int64_t audioTypeEx = 0;
    juce::String filePath;
    juce::String analyzePath;
    juce::String title;
    juce::String artist;
    juce::String album;
    std::int64_t genreCategory = 0;
    std::int32_t bpm = 0;
    juce::String key;
    float gain = -1.0f;
    float peak = -1.0f;
    std::int64_t itemOrder = 0;
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    juce::String name;
    std::int64_t nameID = 0;
    bool analyzed = false;
    std::int64_t analyzeStatus = 0;
    double duration = 0.0;
    juce::String date;
    juce::String extensionID;
    juce::MemoryBlock imageURL;
    juce::String mixcloudURL;
    juce::String soundcloudURL;

    // Every field back to its value above.
    void clear() { *this = LBDBData(); }

    // A record filled from the row by the table's reader below; a table
    // outside 0..3 leaves it reset.
    static LBDBData fromResultRow (const LibraryRowReader& row, std::int64_t table);

    void initMainWithResultRow (const LibraryRowReader& row);
    void initTaglistWithResultRow (const LibraryRowReader& row);
    void initTagWithResultRow (const LibraryRowReader& row);
    void initHistoryWithResultRow (const LibraryRowReader& row);

    // A reset record carrying only a nameID (what playlist notifications
    // carry).
    static LBDBData withNameID (std::int64_t nameID);

    // The unique id as a number (0 when the text has no digits).
    std::uint64_t uniqueIDValue() const;
    static juce::String formatUniqueID (std::uint64_t uniqueID);

    // A listing of the main columns for logs.
    juce::String description() const;
};

} // namespace db
