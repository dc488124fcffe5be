#pragma once

#include "AnalysisRecords.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// The file header "QMAI" and path section "QPTH" that begin both analysis
// files, and the ".DAT" file: beat grid "QQTZ", the carried "QVBR", "QWAV"
// and "QWV2" blocks, and the hot and memory cue lists "QCOB". All numbers in
// the files are big-endian; records hold them in host form.
namespace analyzer_
{

struct FileHeaderSection
{
    static constexpr std::uint32_t kHeaderLength = 28;
    std::uint32_t fileLength = 0; // recomputed on every save
    std::array<std::uint16_t, 6> values { 0, 1, 1, 0, 1, 0 };
    std::uint32_t value24 = 0;
};

struct PathSection
{
    static constexpr std::uint32_t kHeaderLength = 16;
    // Paths longer than this are refused, so a "QPTH" section always fits
    // the store's 2048-byte working limit.
    static constexpr std::uint32_t kMaxPathBytes = 2032;

    std::uint16_t value12 = 0;
    std::vector<std::uint8_t> pathBytes; // as stored: UTF-16 big-endian with its terminating zero unit
    juce::String location;

    std::uint32_t totalLength() const noexcept { return kHeaderLength + static_cast<std::uint32_t> (pathBytes.size()); }

    // Stores the location with a terminating zero unit; false (nothing
    // changed) when it would exceed kMaxPathBytes.
    bool setLocation (const juce::String& newLocation);
};

struct OverviewBlock
{
    static constexpr std::uint32_t kHeaderLength = 20;
    std::uint16_t value12 = 0;
    std::uint16_t bodySize = 0; // kept as read
    std::uint16_t value16 = 1;
    std::vector<std::uint8_t> body; // always the block's fixed size
};

struct CueListHeader
{
    static constexpr std::uint32_t kHeaderLength = 24;
    std::uint16_t value12 = 0;
    std::uint16_t listType = 0; // 1 hot cues, 0 memory cues
    std::uint16_t value16 = 0;
    std::uint16_t count = 0;
    std::uint16_t firstIndex = kNoCueIndex;
    std::uint16_t lastIndex = kNoCueIndex;
};

// The in-memory .DAT file, with the full path of the file itself.
struct AnalysisDatRecord
{
    static constexpr int kMaxHotCues = 3;        // numbers 1 to 3
    static constexpr int kMaxOtherHotEntries = 3; // other numbers in the hot list
    static constexpr int kMemoryListLength = 10;

    juce::String filePath;
    // Only "QMAI" and "QPTH" were read: the other sections hold defaults, so
    // the record may only be saved in the same header-only form.
    bool headerOnly = false;
    FileHeaderSection header;
    PathSection path;

    struct Qvbr
    {
        std::uint16_t value12 = 0;
        std::uint32_t bodyLength = 1604; // 0, 4, 1600 or 1604
        std::array<std::uint32_t, 400> values {};
        std::uint32_t further = 0;
    } qvbr;

    struct BeatGrid
    {
        static constexpr std::uint16_t kEntrySize = 8;
        std::uint16_t value12 = 0;
        std::uint16_t value14 = 0;
        std::uint16_t value18 = 0;
        std::vector<db::sBeatInfo> entries;
    } beatGrid;

    OverviewBlock wave;      // "QWAV", 400-byte body
    OverviewBlock smallWave; // "QWV2", 100-byte body

    CueListHeader hotHeader;
    std::vector<CueEntry> hotCues;    // numbers 1 to 3, file order
    std::vector<CueEntry> otherCues;  // other numbers in the hot list
    CueListHeader memoryHeader;
    std::vector<CueEntry> memoryCues;     // up to ten, in list order
    std::vector<CueEntry> memoryOverflow; // beyond ten, in file order

    // A new file: empty path, zero blocks, empty cue lists.
    static AnalysisDatRecord makeNew (const juce::String& filePath);

    // Memory cues the reader counts (status bit 1 clear).
    int keptMemoryCueCount() const noexcept;
};

// Reads the header and path of any analysis file, then (unless headerOnly)
// the .DAT sections. Returns 0 or the negative code of the first fault.
int readDatFile (const juce::File& file, AnalysisDatRecord& record, bool headerOnly);

// The bytes of the file the record describes, lengths recomputed. With
// headerOnly only "QMAI" and "QPTH" are written.
int writeDatImage (const AnalysisDatRecord& record, bool headerOnly, std::vector<std::uint8_t>& image);


} // namespace analyzer_
