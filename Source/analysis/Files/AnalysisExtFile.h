#pragma once

#include "AnalysisDatFile.h"

#include <optional>

// The ".EXT" analysis file: after "QMAI" and "QPTH" a free sequence of
// sections. The sections the system uses are interpreted (extended cues
// "QCO2", song structure "QSSI", colour overview "QWV4", ...); every other
// section, and later copies of those read only once, are kept byte for byte
// and written back after the interpreted ones.
namespace analyzer_
{

struct ExtCueList
{
    CueListHeader header;
    std::vector<CueEntry> entries;
};

struct ExtCue2List
{
    std::uint16_t value12 = 0;
    std::uint16_t listType = 0; // 1 hot cues, 0 memory cues
    std::uint16_t value18 = 0;
    std::vector<CUE_EXT_DATA> entries;
};

// A section carried with its fixed header as read and its body, of which
// only the lengths are recomputed when written.
struct CarriedSection
{
    std::vector<std::uint8_t> header; // the whole fixed header, tag included
    std::vector<std::uint8_t> body;
};

struct ColourOverviewSection // "QWV4" and "QWV5"
{
    static constexpr std::uint32_t kHeaderLength = 24;
    std::uint16_t entrySize = 6;
    std::uint32_t entryCount = 0;
    std::uint16_t value20 = 0;
    std::uint16_t value22 = 0;
    std::vector<std::uint8_t> entries; // entryCount x entrySize bytes
};

struct SongStructureSection // "QSSI"
{
    static constexpr std::uint32_t kHeaderLength = 32;
    static constexpr std::uint16_t kEntrySize = 24;
    std::uint16_t genre = 0;
    std::uint16_t songEndPosition = 0;
    std::uint8_t intonation = 0;
    std::uint8_t majorScale = 0;
    std::vector<std::array<std::uint16_t, 12>> phrases;
};

struct AnalysisExtRecord
{
    juce::String filePath;
    FileHeaderSection header;
    PathSection path;

    std::optional<CarriedSection> qwv3;
    std::vector<std::uint8_t> qkey; // the whole section as read
    std::optional<ExtCueList> hotCues, memoryCues;
    std::optional<ExtCue2List> hotCues2, memoryCues2;
    std::optional<CarriedSection> qqt2;
    std::optional<ColourOverviewSection> qwv5, qwv4;
    std::optional<CarriedSection> qvb2;
    std::optional<SongStructureSection> songStructure;
    std::vector<std::uint8_t> keptSections; // in the order met

    static AnalysisExtRecord makeNew (const juce::String& filePath);
};

// Reads a whole .EXT file; 0 or the negative code of the first fault.
int readExtFile (const juce::File& file, AnalysisExtRecord& record);

// The bytes of the file: missing cue lists are created empty in the record
// first, every length is recomputed from what is written.
int writeExtImage (AnalysisExtRecord& record, std::vector<std::uint8_t>& image);

// The image a "QWV4" section with these 1200 columns has in the file.
ColourOverviewSection makeColourOverview (const db::sWholeWaveInfo* columns, std::uint16_t value20 = 0, std::uint16_t value22 = 0);

} // namespace analyzer_
