/*
 * Turns result rows of the four library tables into plain records, and converts unique ids between
 * number and text. fromResultRow picks a reader by table, and each reader copies just the columns
 * its table has, so the other fields keep their defaults from the header. Nothing here writes to
 * the database.
 */
#include "LBDBData.h"

#include "LibraryTables.h"

#include <cstdlib>

namespace db
{

// Starts from a default record, so a taglist row, which carries no track, still ends with uniqueID
// "0" and audioType 0.
LBDBData LBDBData::fromResultRow (const LibraryRowReader& row, std::int64_t table)
{
    LBDBData data;
    switch (table)
    {
        case kTableMain: data.initMainWithResultRow (row); break;
        case kTableTaglist: data.initTaglistWithResultRow (row); break;
        case kTableTag: data.initTagWithResultRow (row); break;
        case kTableHistory: data.initHistoryWithResultRow (row); break;
        default: break;
    }
    return data;
}

void LBDBData::initMainWithResultRow (const LibraryRowReader& row)
{
    uniqueID = row.getUniqueID();
    audioType = row.getAudioType();
    audioTypeEx = row.getAudioTypeEx();
    filePath = row.getFilePath();
    analyzePath = row.getAnalyzePath();
    title = row.getTitle();
    artist = row.getArtist();
    album = row.getAlbum();
    genreCategory = row.getGenreCategory();
    bpm = row.getBPM();
    key = row.getKey();
    gain = row.getGain();
    peak = row.getPeak();
    analyzed = row.getAnalyzed();
    analyzeStatus = row.getAnalyzeStatus();
    duration = row.getDuration();
    date = row.getDate();
    extensionID = row.getExtensionID();
    imageURL = row.getImageURL();
    mixcloudURL = row.getMixcloudURL();
    soundcloudURL = row.getSoundCloudURL();
}

void LBDBData::initTaglistWithResultRow (const LibraryRowReader& row)
{
    itemOrder = row.getItemOrder();
    name = row.getName();
    nameID = row.getNameID();
}

// An entry holds no title or path; uniqueID together with audioType leads to its row in main, and
// nameID to its playlist.
void LBDBData::initTagWithResultRow (const LibraryRowReader& row)
{
    uniqueID = row.getUniqueID();
    audioType = row.getAudioType();
    audioTypeEx = row.getAudioTypeEx();
    itemOrder = row.getItemOrder();
    nameID = row.getNameID();
}

void LBDBData::initHistoryWithResultRow (const LibraryRowReader& row)
{
    uniqueID = row.getUniqueID();
    audioType = row.getAudioType();
    audioTypeEx = row.getAudioTypeEx();
    year = row.getYear();
    month = row.getMonth();
    day = row.getDay();
    name = row.getName();
    nameID = row.getNameID();
}

LBDBData LBDBData::withNameID (std::int64_t id)
{
    LBDBData data;
    data.nameID = id;
    return data;
}

// Reads leading decimal digits and stops at the first other character: "12ab" gives 12. Text
// beyond 64 bits gives the largest value.
std::uint64_t LBDBData::uniqueIDValue() const { return std::strtoull (uniqueID.toRawUTF8(), nullptr, 10); }

// Tag queries compare uniqueID with this text, so entries have to be written in the same plain
// decimal form.
juce::String LBDBData::formatUniqueID (std::uint64_t id) { return juce::String (id); }

// Analyzed is printed as 1 or 0. The image data, duration and dates are among the fields left out.
juce::String LBDBData::description() const
{
    juce::String text;
    text << "{ uniqueID = " << uniqueID << "; audioType = " << audioType << "; filePath = " << filePath
         << "; title = " << title << "; artist = " << artist << "; album = " << album
         << "; genreCategory = " << genreCategory << "; bpm = " << bpm << "; key = " << key
         << "; gain = " << gain << "; peak = " << peak << "; analyzed = " << (analyzed ? 1 : 0)
         << "; analyzeStatus = " << analyzeStatus << "; extensionID = " << extensionID
         << "; mixcloudURL = " << mixcloudURL << "; soundcloudURL = " << soundcloudURL << "; }";
    return text;
}

} // namespace db
